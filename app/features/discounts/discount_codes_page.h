/*
 * Declares the page that lists discount codes. load() and render() are the hooks it overrides from
 * AppPage, while the public coroutines cover filtering, templates and opening, creating, editing
 * or deleting a code. The report and the templates start as an empty object and an empty array, so
 * their accessors return the right shape from the start. The widget pointers start as null.
 */
#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/app_page.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class AppFilterButton;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::discounts {

class DiscountRowDelegate;

// The store's discount codes: an overall report, the codes with a search and
// a status filter, and the way to create (blank or from a template), open,
// edit and delete them.
class DiscountCodesPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountCodesPage)

public:
    explicit DiscountCodesPage(SessionState& session, QWidget* parent = nullptr);
    ~DiscountCodesPage() override;

    void setStatusFilter(std::optional<QString> status);
    OwnedTask<> openFilters();
    OwnedTask<> showTemplates();
    OwnedTask<> openCreate(std::optional<Json> defaults = std::nullopt);
    // The record is taken by value, as in openDetail() and remove(): the copy lives in the
    // coroutine, so the caller's record may change or go away while it is suspended.
    OwnedTask<> openEdit(Json code);
    OwnedTask<> openDetail(Json code);
    OwnedTask<> remove(Json code);

    const Json& codes() const;
    const Json& report() const { return m_report; }
    const Json& templates() const { return m_templates; }
    const std::optional<QString>& statusFilter() const { return m_status; }
    bool isBusy() const;

    QLineEdit* searchField() const { return m_search; }
    AppFilterButton* filterButton() const { return m_filterButton; }
    QWidget* reportCard() const { return m_reportCard; }
    QWidget* activeChip() const { return m_chip; }
    RecordListView* list() const { return m_list; }
    QToolButton* templatesButton() const { return m_templatesButton; }
    QPushButton* createButton() const { return m_create; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    void renderReport();
    void renderChip();

    // Held by reference, so the session must outlive the page.
    SessionState& m_session;
    // An empty optional is what listQuery() takes as no status filter.
    std::optional<QString> m_status;
    Json m_report = Json::object();
    Json m_templates = Json::array();

    QWidget* m_reportCard = nullptr;
    QLineEdit* m_search = nullptr;
    AppFilterButton* m_filterButton = nullptr;
    QWidget* m_chip = nullptr;
    RecordListView* m_list = nullptr;
    DiscountRowDelegate* m_delegate = nullptr;
    QToolButton* m_templatesButton = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace orvanta::discounts
