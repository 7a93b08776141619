#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/search_field.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class AppDialogActions;
class PageState;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::customers {

// Picks another customer of the store who is the same buyer on another
// channel: a channel, a search, a row. Returns the chosen id; the customer
// page does the linking.
class LinkIdentitySheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkIdentitySheet)

public:
    LinkIdentitySheet(SessionState& session, qint64 customerId, QWidget* parent = nullptr);
    ~LinkIdentitySheet() override;

    void selectChannel(const QString& code);
    OwnedTask<> load();
    OwnedTask<> loadMore();
    void clearSearch();

    const std::optional<QString>& channel() const { return m_channel; }
    std::optional<qint64> selectedId() const;
    const Json& rows() const;
    int page() const;
    int lastPage() const;
    bool isSearchPending() const { return m_debounce.isActive(); }
    SearchField* searchField() const { return m_search; }
    RecordListView* list() const { return m_list; }
    QPushButton* linkButton() const;
    QList<std::pair<QString, QString>> query(int page) const;

private:
    void refresh();

    SessionState& m_session;
    qint64 m_customerId;
    std::optional<QString> m_channel;
    // The channel's customers, a page at a time: the latest search wins.
    PageState* m_state;
    QTimer m_debounce;
    QList<QPushButton*> m_chips;
    SearchField* m_search = nullptr;
    RecordListView* m_list = nullptr;
    QLabel* m_hint = nullptr;
    AppDialogActions* m_actions = nullptr;
};

// Opens the sheet over the context; completes with the chosen customer's id.
QCoro::Task<std::optional<qint64>> showLinkIdentitySheet(QWidget* context, qint64 customerId, SessionState& session);

} // namespace orvanta::customers
