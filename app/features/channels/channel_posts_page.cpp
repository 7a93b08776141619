/*
 * Shows the channel posts of one status at a time as a list of cards and runs what can be done to
 * a post. The end of the constructor, a tab change and a saved composer lead to load(), which asks
 * for the current tab's posts and keeps them in m_posts; render() puts them into the list's model
 * or shows the empty state. An activated card goes through onActivated(), which opens either the
 * menu filled by fillMenu() or the composer. The menu's entries start coroutines with their own
 * copy of the post, and publishing, unscheduling and deleting run through actions().
 */
#include "features/channels/channel_posts_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/press_tracker.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "features/channels/channel_post_record.h"
#include "features/channels/channel_post_row_delegate.h"
#include "features/channels/compose_channel_post_page.h"
#include "features/channels/widgets/thumbnail_cache.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

namespace orvanta::channels {

namespace {

// A publish whose answer was lost, told by the post's status: published, or
// failed where it had not failed before, it was tried; as it was, it was not.
QCoro::Task<std::optional<Json>> findPublish(ApiClient& api, qint64 id, channel_post::Status before)
{
    using Status = channel_post::Status;
    // Asked without a status filter, since the publish may have moved the post to another status.
    const Json posts = answer::dataList(co_await api.get(QStringLiteral("/channel-posts?page=1")));
    const std::optional<Json> post =
        answer::sighting(answer::matching(posts, [&](const Json& p) { return json::readId(json::field(p, "id")) == id; })).found();
    // Off the first page, the list cannot show it.
    if (!post)
        answer::cannotTell();
    // From here the status now is compared with the one before the request. Scheduled then and
    // published now was tried; scheduled both times was not.
    const Status now = channel_post::statusOf(*post);
    if (now == Status::published || (now == Status::failed && before != Status::failed))
        co_return answer::recordAnswer(*post);
    // Failed both times stays undecided: a second failure looks just like the first one. The same
    // goes for a change to some other status, say from scheduled to draft.
    if (now == before && now != Status::failed)
        co_return std::nullopt;
    // The coroutine has no value to return at this point, so it relies on cannotTell() not coming
    // back, as the use of *post above does.
    answer::cannotTell();
}

constexpr int cardGap = 12;
// Room after the last card for the floating button.
constexpr int listEndPadding = 88;

// In the same order as tabValues(): a tab's index is the only link between its label and its
// value, so an entry added or moved here must be added or moved there too.
const QStringList tabLabels{QStringLiteral("همه"), QStringLiteral("زمان\u200Cبندی"), QStringLiteral("منتشرشده"),
                            QStringLiteral("پیش\u200Cنویس")};

// The posts of an answer; a missing "data" is no posts.
Json postsOf(const Json& answer)
{
    // Only an object gets this leniency; an answer of another shape goes on to dataList().
    if (answer.is_object() && json::field(answer, "data").is_null())
        return Json::array();
    return answer::dataList(answer);
}

} // namespace

// The position of a value is the index of its tab, and the first value is what currentTab() falls
// back to.
const QStringList& ChannelPostsPage::tabValues()
{
    static const QStringList values{QStringLiteral("all"), QStringLiteral("scheduled"), QStringLiteral("published"),
                                    QStringLiteral("draft")};
    return values;
}

ChannelPostsPage::ChannelPostsPage(SessionState& session, const QString& initialTab, QWidget* parent)
    : AppPage(QStringLiteral("پست\u200Cگذاری و زمان\u200Cبندی کانال\u200Cها"), parent)
    , m_session(session)
    , m_tabs(new QTabBar)
    , m_list(new RecordListView)
    , m_thumbnails(new ThumbnailCache(QSize(ChannelPostRowDelegate::thumbSize, ChannelPostRowDelegate::thumbSize), this))
{
    setObjectName(QStringLiteral("channelPostsPage"));
    const AppColors& c = AppContext::of(this).colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs->setObjectName(QStringLiteral("postStatusTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    for (const QString& label : tabLabels)
        m_tabs->addTab(label);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 12px 16px; border: none; color: %1; background: transparent;"
                                         " border-bottom: 2px solid transparent; min-height: 24px; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; }"
                                         "QTabBar::tab:hover { background: %3; }")
                              .arg(c.onSurfaceVariant.name(), c.primary.name(), c.surfaceContainerHigh.name()));
    // indexOf() gives -1 for an unknown tab, which becomes 0, the "all" tab. The index is set
    // before currentChanged is connected, so the initial choice does not start a load of its own
    // beside the one at the end.
    const int initial = tabValues().indexOf(initialTab);
    m_tabs->setCurrentIndex(initial < 0 ? 0 : initial);
    column->addWidget(m_tabs);
    column->addWidget(ui::divider(content));

    m_delegate = new ChannelPostRowDelegate(m_thumbnails);
    m_delegate->setRowGap(cardGap);
    m_list->setRowDelegate(m_delegate);
    m_list->setObjectName(QStringLiteral("postList"));
    m_list->setEndPadding(listEndPadding);
    auto* listColumn = new QWidget;
    auto* listLayout = new QVBoxLayout(listColumn);
    const QMargins padding = AppSpacing::pagePadding(this);
    // No bottom margin: the list reaches the page's lower edge and keeps its own room there
    // through the end padding.
    listLayout->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    listLayout->addWidget(m_list);
    column->addWidget(new AppContentFrame(listColumn, 1280), 1);
    setContent(content);

    // The tracker is given m_press by address; onActivated() reads it to tell a press on the menu
    // button from one elsewhere on the card.
    trackPresses(m_list, &m_press);
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) { onActivated(row); });
    // The record is looked up by row when the menu is asked for, so it comes from the list as it
    // stands then.
    m_list->setContextMenu([this](QMenu& menu, int row) { fillMenu(menu, m_list->records()->record(row)); });
    // Rows ask for their pictures while being painted, so a change in the cache needs another
    // paint to show. The overload picked is update() without arguments, which repaints the whole
    // viewport.
    connect(m_thumbnails, &ThumbnailCache::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    // The loading state comes first, so the former tab's posts do not stand under the new tab
    // while the request runs. selectTab() reaches this too, through the tab bar's signal.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        m_list->showLoading();
        reload(LoadMode::quiet);
    });

    m_fab = ui::button(QStringLiteral("پست جدید"), ui::ButtonKind::filled, QStringLiteral("add"));
    m_fab->setObjectName(QStringLiteral("newPostButton"));
    connect(m_fab, &QPushButton::clicked, this, [this] { launch(this, openComposer(std::nullopt)); });
    scaffold()->setFloatingActionButton(m_fab);
    // Last, because load() reads the current tab and render() fills the list, both of which are
    // set up above.
    reload();
}

ChannelPostsPage::~ChannelPostsPage() = default;

// An index outside the list, such as the tab bar's -1 for no tab, reads as "all".
QString ChannelPostsPage::currentTab() const
{
    return tabValues().value(m_tabs->currentIndex(), tabValues().first());
}

// An unknown value leaves the tab as it is. Choosing the tab already shown changes no index, so it
// does not load again.
void ChannelPostsPage::selectTab(const QString& value)
{
    const int index = tabValues().indexOf(value);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

OwnedTask<> ChannelPostsPage::load(LoadMode mode)
{
    // Only the first page of each status is shown.
    QString path = QStringLiteral("/channel-posts?page=1");
    // The "all" tab sends no status; the "draft" tab asks for
    // "/channel-posts?page=1&status=draft".
    if (const QString tab = currentTab(); tab != QLatin1String("all"))
        path += QStringLiteral("&status=") + tab;
    SessionState& session = m_session;
    // The path is copied into the request, so a tab change while it runs cannot alter what was
    // asked. The answer passes through postsOf() before the last step moves the posts into
    // m_posts.
    co_await state().load(
        mode, [&session, path] { return session.api().get(path); }, [](const Json& answer) { return postsOf(answer); },
        [this](Json&& posts) { m_posts = std::move(posts); });
}

void ChannelPostsPage::render()
{
    // The model is set in the empty case as well, so no rows of an earlier load stay behind the
    // empty state.
    m_list->records()->setRecords(m_posts);
    if (!m_posts.empty()) {
        m_list->showContent();
        return;
    }
    m_list->showEmpty(new AppEmptyState(
        QStringLiteral("هنوز پستی ثبت نشده است.\nمی\u200Cتوانید با دکمه «پست جدید» اولین محتوای کانال خود را بسازید یا "
                       "زمان\u200Cبندی کنید."),
        QStringLiteral("campaign"),
        {QStringLiteral("ساخت پست جدید"), [this] { launch(this, openComposer(std::nullopt)); }}));
}

void ChannelPostsPage::onActivated(int row)
{
    const Json post = m_list->records()->record(row);
    const bool rtl = m_list->layoutDirection() == Qt::RightToLeft;
    // QPoint(-1, -1) stands for no press, in which case the activation opens the post. The press
    // is tested against the menu button's place in this row's rectangle, which moves to the other
    // side with the layout direction.
    if (m_press != QPoint(-1, -1) && m_delegate->menuRect(m_list->rowRect(row), rtl).contains(m_press)) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(*menu, post);
        // popup() returns at once, so the menu must outlive this method; it deletes itself on
        // closing. The press is in viewport coordinates and is mapped to the screen from there.
        menu->popup(m_list->viewport()->mapToGlobal(m_press));
        return;
    }
    launch(this, openComposer(post));
}

// Serves both the list's context menu and the card's menu button. Each entry's handler captures
// the post by value, so a reload while the menu is open does not change which post it acts on.
void ChannelPostsPage::fillMenu(QMenu& menu, const Json& post)
{
    menu.setToolTip(QStringLiteral("عملیات"));
    const channel_post::Status status = channel_post::statusOf(post);
    if (channel_post::canPublishNow(status)) {
        connect(menu.addAction(AppAssets::icon(QStringLiteral("send")), QStringLiteral("ارسال فوری به کانال\u200Cها")),
                &QAction::triggered, this, [this, post] { launch(this, publishNow(post)); });
    }
    if (channel_post::canCancelSchedule(status)) {
        connect(menu.addAction(AppAssets::icon(QStringLiteral("alarm_off")), QStringLiteral("لغو زمان\u200Cبندی")),
                &QAction::triggered, this, [this, post] { launch(this, cancelSchedule(post)); });
    }
    connect(menu.addAction(AppAssets::icon(QStringLiteral("edit")), QStringLiteral("ویرایش")), &QAction::triggered, this,
            [this, post] { launch(this, openComposer(post)); });
    menu.addSeparator();
    const QColor error = AppContext::of(this).colors().error;
    connect(menu.addAction(AppAssets::icon(QStringLiteral("delete"), AppAssets::IconStyle::Outlined, error),
                           QStringLiteral("حذف")),
            &QAction::triggered, this, [this, post] { launch(this, deletePost(post)); });
    // Decided once, as the menu is filled: while an action is running the entries are shown but
    // cannot be chosen.
    for (QAction* action : menu.actions())
        action->setEnabled(action->isSeparator() || !actions().isBusy());
}

// Without a post the composer starts a new one. The post is taken by value because the coroutine
// goes on after the caller has returned.
OwnedTask<> ChannelPostsPage::openComposer(std::optional<Json> post)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* composer = new ComposeChannelPostPage(m_session, std::move(post));
    // Only the "all" tab's posts are of mixed status; the other tabs hold a single status, so
    // their posts are not handed over as the known ones.
    if (currentTab() == QLatin1String("all") && state().hasContent())
        composer->setKnownPosts(m_posts);
    // Resumes when the composer hands back its result; one that does not read as true leaves the
    // list without a new request.
    const QVariant saved = co_await navigator->push(composer);
    if (saved.toBool())
        co_await load(LoadMode::quiet);
}

// The post is the copy the menu was filled with. Its status there is the "before" that
// findPublish() compares with, so it has to be read from this copy and not from a later load.
OwnedTask<> ChannelPostsPage::publishNow(Json post)
{
    // An empty path means there is nothing to send to, so it ends before the question is shown.
    const QString path = channel_post::path(post, QStringLiteral("/publish"));
    if (path.isEmpty())
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("publishPostDialog"),
                                                 QStringLiteral("ارسال فوری پست به کانال\u200Cها")));
    dialog->addText(QStringLiteral("آیا می\u200Cخواهید پست «") + channel_post::title(post)
                    + QStringLiteral("» همین حالا ارسال شود؟"));
    dialog->addConfirmActions(QStringLiteral("ارسال فوری"));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Publishing posts to the channels: once.
    const std::optional<qint64> id = json::readId(json::field(post, "id"));
    // The lookup settles a request whose answer was lost, in place of sending it again. For post
    // 42 the key is "publish 42" and the sent record is {"publish": 42}, so the publishes of two
    // posts have different keys.
    co_await actions().run({.request = [&session = m_session, path] { return session.api().post(path); },
                            .successText = QStringLiteral("پست ارسال شد."),
                            .preferAnswerMessage = true,
                            .lookup = [api = &m_session.api(), id = id.value_or(0), before = channel_post::statusOf(post)] {
                                return findPublish(*api, id, before);
                            },
                            .writeKey = QStringLiteral("publish ") + QString::number(id.value_or(0)),
                            .sent = Json{{"publish", id.value_or(0)}}});
}

// Runs without a question first and, unlike publishNow(), gives no lookup for a lost answer.
OwnedTask<> ChannelPostsPage::cancelSchedule(Json post)
{
    const QString path = channel_post::path(post, QStringLiteral("/cancel-schedule"));
    if (path.isEmpty())
        co_return;
    co_await actions().run({.request = [&session = m_session, path] { return session.api().post(path); },
                            .successText = QStringLiteral("زمان\u200Cبندی لغو شد."),
                            .preferAnswerMessage = true});
}

OwnedTask<> ChannelPostsPage::deletePost(Json post)
{
    // The path without a suffix is the post itself, which the DELETE request below is sent to.
    const QString path = channel_post::path(post);
    if (path.isEmpty())
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("deletePostDialog"), QStringLiteral("حذف پست")));
    dialog->addText(QStringLiteral("آیا از حذف این پست اطمینان دارید؟"));
    AppDialogActions* buttons = dialog->addConfirmActions(QStringLiteral("حذف"));
    const AppColors& c = AppContext::of(this).colors();
    // The error colours set the confirm button of a deletion apart from that of a publish.
    buttons->confirmButton()->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; }").arg(c.error.name(), c.onError.name()));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    co_await actions().run({.request = [&session = m_session, path] { return session.api().del(path); },
                            .successText = QStringLiteral("پست با موفقیت حذف شد.")});
}

} // namespace orvanta::channels
