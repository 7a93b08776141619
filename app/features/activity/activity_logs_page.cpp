/*
 * Fetches activity log entries through the session's API one page at a time and shows them as
 * cards in an endlessly scrolling list under a count line. load replaces the rows and loadMore
 * appends to them; both go through the PageState with the same request, so the actor filter stays
 * fixed while pages accumulate. Both also keep m_total, which render writes out. The constructor
 * builds the list, its delegate and the width watcher before applyWidth, which reads them, and
 * starts the first reload last.
 */
#include "features/activity/activity_logs_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/activity/activity_row_delegate.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::activity {

namespace {

constexpr int perPage = 20;
constexpr int loadMoreWithin = 420;

} // namespace

ActivityLogsPage::ActivityLogsPage(SessionState& session, std::optional<qint64> actorUserId, const QString& actorName,
                                   bool embedded, QWidget* parent)
    : AppPage(titleFor(actorName), parent)
    , m_session(session)
    , m_actorUserId(actorUserId)
{
    setObjectName(QStringLiteral("activityLogsPage"));
    setEmbedded(embedded);
    // An embedded page gets no refresh button: m_refresh stays null, so refreshButton() returns
    // null there.
    if (!embedded) {
        m_refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("بارگذاری دوباره"));
        m_refresh->setObjectName(QStringLiteral("refreshButton"));
        connect(m_refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::loud); });
        appBar()->addActionWidget(m_refresh);
    }

    auto* body = new QWidget;
    // Persian texts in every language: the body reads right to left.
    body->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_count = ui::mutedLabel({}, ui::TextStyle::bodySmall, body);
    m_count->setObjectName(QStringLiteral("activityCount"));
    // AlignAbsolute is needed because Qt mirrors a plain AlignRight in a right-to-left widget,
    // which would put the count on the left.
    m_count->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(m_count);
    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("activityList"));
    m_rows = new ActivityRowDelegate;
    // Tests whether an id was given, not its value: an id of 0 would hide the actor too.
    m_rows->setShowsActor(!actorUserId);
    m_list->setRowDelegate(m_rows);
    m_list->setLoadMoreThreshold(loadMoreWithin);
    m_list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore()); });
    column->addWidget(m_list, 1);
    setContent(new AppContentFrame(body, 1280));

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { applyWidth(); });
    connect(&state(), &PageState::changed, this, [this] {
        if (m_refresh)
            m_refresh->setEnabled(!state().isFetching());
    });
    // Run once by hand so that the delegate has its mode and row gap before the first entries
    // arrive.
    applyWidth();
    reload();
}

ActivityLogsPage::~ActivityLogsPage() = default;

// With page 2 and actor 7 this gives page=2, per_page=20, actor_user_id=7. Without an actor the
// last key is left out, not sent empty.
Query ActivityLogsPage::query(int page, std::optional<qint64> actorUserId)
{
    Query q{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("per_page"), QString::number(perPage)}};
    if (actorUserId)
        q.append({QStringLiteral("actor_user_id"), QString::number(*actorUserId)});
    return q;
}

// The name alone decides: a page opened with an actor id but an empty name gets the general title.
QString ActivityLogsPage::titleFor(const QString& actorName)
{
    return actorName.isEmpty() ? QStringLiteral("رصد فعالیت\u200cها") : QStringLiteral("فعالیت\u200cهای ") + actorName;
}

const Json& ActivityLogsPage::entries() const
{
    return m_list->records()->records();
}

PageState::PageRequest ActivityLogsPage::request() const
{
    // Values only: the request may outlive the page.
    return [session = &m_session, actor = m_actorUserId](int page) {
        // The actor is a copy but the session is held by pointer, so the session must outlive any
        // request still running.
        return session->api().get(QStringLiteral("/activity-logs"), GetOptions{.query = query(page, actor)});
    };
}

OwnedTask<> ActivityLogsPage::load(LoadMode mode)
{
    // Paging is switched off before the fetch, so that scrolling the old rows does not ask for a
    // next page while they are being replaced.
    m_list->setCanLoadMore(false);
    m_list->setLoadingMore(false);
    co_await state().loadList(mode, request(), [this](answer::ListPage&& page) {
        // Without a total from the server the size of this page stands in: 12 items show as 12. It
        // must be read before the items are moved away on the next line.
        m_total = page.total.value_or(qint64(page.items.size()));
        m_list->records()->setRecords(std::move(page.items));
        m_list->scrollToTop();
    });
}

OwnedTask<> ActivityLogsPage::loadMore()
{
    const bool appended = co_await state().loadMore(request(), [this](answer::ListPage&& page) {
        // A later page without a total keeps the earlier count; its own size would be wrong here,
        // as rows are already loaded.
        if (page.total)
            m_total = *page.total;
        m_list->records()->appendRecords(std::move(page.items));
    });
    if (!appended) {
        // A failed page is asked for again on the next scroll near the end.
        m_list->setLoadingMore(false);
        m_list->setCanLoadMore(state().canLoadMore());
    }
}

void ActivityLogsPage::render()
{
    const bool empty = m_list->records()->rowCount() == 0;
    m_count->setVisible(!empty);
    m_count->setText(AppFormatters::integer(m_total) + QStringLiteral(" فعالیت"));
    if (empty) {
        // An empty state already on show is kept, so repeated renders do not build a new widget
        // each time.
        if (!qobject_cast<AppEmptyState*>(m_list->stateWidget()))
            m_list->showEmpty(new AppEmptyState(QStringLiteral("هنوز فعالیتی ثبت نشده است."), QStringLiteral("history")));
    } else
        m_list->showContent();
    m_list->setLoadingMore(state().isLoadingMore());
    m_list->setCanLoadMore(state().canLoadMore());
}

void ActivityLogsPage::applyWidth()
{
    const auto widthClass = m_watcher->widthClass();
    const QMargins padding = AppSpacing::pagePadding(widthClass);
    // On the body, not the list: a list's own margins are its frame's and
    // gave way, so its cards touched the window's edge.
    if (QLayout* column = m_list->parentWidget()->layout())
        column->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
    // The space above and below the count belongs to the label itself, so it goes away when render
    // hides the label.
    m_count->setContentsMargins(0, 12, 0, 8);
    m_rows->setDesktop(widthClass == AppBreakpoints::WidthClass::Desktop);
    m_rows->setRowGap(AppSpacing::gutter(widthClass));
    // Comes last: the mode set above changes what rowHeight returns, so rows must be laid out
    // again afterwards.
    m_list->relayoutRows();
}

} // namespace orvanta::activity
