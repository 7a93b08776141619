#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"

#include <optional>

class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::customers {

namespace customer_detail {
struct Handlers;
} // namespace customer_detail

// One customer: profile, linked identities, the assistant's memory, the
// store-credit wallet with its top-ups and transactions, the loyalty
// standing and the recent orders; from here the profile is edited, the
// wallet credited or debited, receipts reviewed and identities linked.
class CustomerDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDetailPage)

public:
    CustomerDetailPage(SessionState& session, qint64 customerId, QWidget* parent = nullptr);
    ~CustomerDetailPage() override;

    OwnedTask<> editCustomer();
    OwnedTask<> createOrder();
    OwnedTask<> linkIdentity();
    OwnedTask<> clearMemory();
    OwnedTask<> adjustWallet(bool credit);
    OwnedTask<> reviewTopup(Json topup, bool approve);
    OwnedTask<> openOrder(qint64 id);
    OwnedTask<> openAllOrders();

    const std::optional<Json>& customer() const { return m_customer; }
    const std::optional<Json>& loyalty() const { return m_loyalty; }
    qint64 customerId() const { return m_id; }
    QTabWidget* tabs() const { return m_tabs; }
    QToolButton* newOrderButton() const { return m_newOrder; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* refreshButton() const { return m_refresh; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    // Static: the page may be closed between its two requests, and the second
    // must not read the page to build its path.
    static QCoro::Task<Json> fetch(SessionState& session, qint64 id);
    QString path(const QString& suffix = {}) const;
    static QString customerPath(qint64 id, const QString& suffix = {});
    customer_detail::Handlers handlers();
    void refreshBar();
    void copy(const QString& text, const QString& done);

    SessionState& m_session;
    qint64 m_id;
    std::optional<Json> m_customer;
    std::optional<Json> m_loyalty;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_newOrder = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_refresh = nullptr;
    int m_tabIndex = 0;
};

} // namespace orvanta::customers
