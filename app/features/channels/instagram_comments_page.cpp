/*
 * Lists the account's recent Instagram posts and opens the comments of a chosen one, beside the
 * list on a wide window or on a pushed page on a narrow one. Posts come in through fetch(), a
 * cursor-paged request: load() replaces `m_posts`, loadMore() adds to it, and render() turns them
 * into list rows. showPanel() brings the side area into line with `m_selectedId` and `m_split`, so
 * code that changes either of them calls it afterwards.
 */
#include "features/channels/instagram_comments_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/keyword_form_parts.h"
#include "features/channels/instagram_media_comments_panel.h"
#include "features/channels/widgets/instagram_cursor_paging.h"
#include "features/channels/widgets/instagram_post_row_delegate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

constexpr int compactWidth = 320;

using keyword_text::pick;

// Null becomes no value, while an empty caption stays a present, empty text.
std::optional<QString> captionOf(const Json& post)
{
    const Json& caption = json::field(post, "caption");
    return caption.is_null() ? std::nullopt : std::optional(json::text(caption));
}

} // namespace

QString InstagramCommentsPage::captionLine(const Json& post, int limit)
{
    const QString caption = instagram_post::cutCaption(post, limit);
    return caption.isEmpty() ? pick(QStringLiteral("بدون کپشن"), QStringLiteral("No caption")) : caption;
}

// applyWidth() runs before the first reload() and goes on to showPanel() and render(), so the
// widgets those touch all have to exist by then.
InstagramCommentsPage::InstagramCommentsPage(SessionState& session)
    : AppPage(pick(QStringLiteral("پاسخ دستی کامنت‌ها"), QStringLiteral("Manual comment replies")))
    , m_session(session)
{
    setObjectName(QStringLiteral("instagramCommentsPage"));
    m_refresh = ui::iconButton(QStringLiteral("refresh"), pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")));
    m_refresh->setObjectName(QStringLiteral("postsRefresh"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    appBar()->addActionWidget(m_refresh);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    const QMargins pad = AppSpacing::pagePadding(this);
    outer->setContentsMargins(pad);
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("commentsFrame"));
    auto* row = new QHBoxLayout(m_frame);
    // One pixel on each side keeps the columns off the 1px border that applyWidth() draws around
    // the frame.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    m_listColumn = new QWidget(m_frame);
    auto* listColumn = new QVBoxLayout(m_listColumn);
    listColumn->setContentsMargins(8, 8, 8, 8);
    m_list = new RecordListView(m_listColumn);
    m_list->setObjectName(QStringLiteral("postList"));
    m_delegate = new InstagramPostRowDelegate(m_list, InstagramPostRowDelegate::Style::wide);
    m_delegate->setRowGap(6);
    m_list->setRowDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    listColumn->addWidget(m_list, 1);
    m_loadMore = ui::button(pick(QStringLiteral("پست‌های بیشتر"), QStringLiteral("Load more posts")), ui::ButtonKind::tonal);
    m_loadMore->setObjectName(QStringLiteral("loadMorePosts"));
    connect(m_loadMore, &QPushButton::clicked, this, [this] { launch(this, loadMore()); });
    listColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    // The row number is used as an index into `m_posts`, which works because render() makes one
    // row per post in the same order.
    connect(m_list, &RecordListView::rowActivated, this, [this](int r) { launch(this, openPost(r)); });
    row->addWidget(m_listColumn);

    m_divider = new QFrame(m_frame);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFixedWidth(1);
    row->addWidget(m_divider);
    m_side = new QStackedWidget(m_frame);
    m_empty = new AppEmptyState(pick(QStringLiteral("یک پست را از لیست انتخاب کنید"), QStringLiteral("Select a post from the list")),
                                QStringLiteral("chat_bubble_outline"));
    m_empty->setObjectName(QStringLiteral("selectPostHint"));
    m_side->addWidget(m_empty);
    row->addWidget(m_side, 1);
    auto* framed = new AppContentFrame(m_frame, 1280);
    outer->addWidget(framed, 1);
    setContent(content);
    setStatesInContent(true);
    applyWidth();
    reload();
}

InstagramCommentsPage::~InstagramCommentsPage() = default;

QWidget* InstagramCommentsPage::selectHint() const
{
    return m_side->currentWidget() == m_empty ? m_empty : nullptr;
}

// Asks for 20 posts at a time. Page 1 leaves the saved cursor out and so starts over; later pages
// continue from `m_after`, which comes from the answer before, so pages have to be fetched in
// order.
QCoro::Task<Json> InstagramCommentsPage::fetch(int page)
{
    Query query{{QStringLiteral("limit"), QStringLiteral("20")}};
    if (page > 1 && !m_after.isEmpty())
        query.append({QStringLiteral("after"), m_after});
    const Json answer = co_await m_session.api().get(QStringLiteral("/channels/instagram/recent-media"), {.query = query});
    co_return withCursorPaging(answer, page);
}

OwnedTask<> InstagramCommentsPage::load(LoadMode mode)
{
    co_await state().loadList(mode, [this](int page) { return fetch(page); }, [this](answer::ListPage&& page) {
        m_posts = std::move(page.items);
        m_after = page.after;
        // A selected post that is missing from the new list loses its selection, and showPanel()
        // then goes back to the hint.
        if (m_selectedId) {
            bool found = false;
            for (const Json& post : m_posts)
                found = found || json::text(post, "id") == *m_selectedId;
            if (!found)
                m_selectedId.reset();
        }
        showPanel();
    });
}

// Adds at the end, which leaves earlier row numbers and the selection valid, and moves the cursor
// on for the next page.
OwnedTask<> InstagramCommentsPage::loadMore()
{
    co_await state().loadMore([this](int page) { return fetch(page); }, [this](answer::ListPage&& page) {
        for (Json& post : page.items)
            m_posts.push_back(std::move(post));
        m_after = page.after;
        render();
    });
}

// Rebuilds the rows from the current posts, selection and state, so it can follow any change to
// them. Captions are cut at 80 characters in the split layout and at 120 when the list has the
// whole width.
void InstagramCommentsPage::render()
{
    const int limit = m_split ? 80 : 120;
    Json rows = Json::array();
    for (size_t i = 0; i < m_posts.size(); ++i) {
        const Json& post = m_posts[i];
        QString type = instagram_post::typeLabel(post, false);
        const QString timestamp = json::text(post, "timestamp");
        // A new line keeps a Persian date away from the separator.
        if (!timestamp.isEmpty())
            type += QStringLiteral("  ") + AppFormatters::dateFromIso(timestamp);
        rows.push_back(Json{{"place", i},
                            {"id", json::text(post, "id").toStdString()},
                            {"label", captionLine(post, limit).toStdString()},
                            {"type", type.toStdString()},
                            {"thumbnail_url", post.value("thumbnail_url", Json())},
                            {"media_url", post.value("media_url", Json())}});
    }
    // An empty id stands for no selection. openPost() turns away posts with an empty id, so the
    // two do not get mixed up.
    m_delegate->setSelectedId(m_selectedId.value_or(QString()));
    m_list->records()->setRecords(rows);
    m_list->showState(state(), [this] { reload(); },
                      {.message = pick(QStringLiteral("پستی یافت نشد"), QStringLiteral("No posts found")),
                       .icon = QStringLiteral("photo_library"),
                       .objectName = QStringLiteral("noPosts")});
    // The selected id sits in the delegate, outside the records, so a repaint is asked for
    // explicitly.
    m_list->viewport()->update();
    m_refresh->setEnabled(!state().isLoading());
    // Stays visible while more posts load, showing "…" and refusing a second press; it hides when
    // nothing is listed or no further page is left.
    m_loadMore->setVisible(state().hasContent() && (state().canLoadMore() || state().isLoadingMore()));
    m_loadMore->setEnabled(!state().isLoadingMore());
    m_loadMore->setText(state().isLoadingMore() ? QStringLiteral("…") : pick(QStringLiteral("پست‌های بیشتر"), QStringLiteral("Load more posts")));
}

void InstagramCommentsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    applyWidth();
}

// `m_widthApplied` lets the first call through: on a narrow window the computed value equals the
// initial `m_split` of false, and the early return would leave row style, divider and side area
// unset. Later calls do work only when the window crosses the desktop limit, not on each resize
// step.
void InstagramCommentsPage::applyWidth()
{
    const bool split = AppBreakpoints::isDesktop(this);
    if (m_widthApplied && split == m_split)
        return;
    m_widthApplied = true;
    m_split = split;
    m_delegate->setStyle(split ? InstagramPostRowDelegate::Style::compact : InstagramPostRowDelegate::Style::wide);
    if (split) {
        // 320 + 16 = 336 pixels: the column's layout has margins of 8 on the left and right, which
        // leaves 320 for the list.
        m_listColumn->setFixedWidth(compactWidth + 16);
    } else {
        // setFixedWidth() sets minimum and maximum together, so both are undone here to let the
        // list fill the frame again.
        m_listColumn->setMinimumWidth(0);
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_divider->setVisible(split);
    m_side->setVisible(split);
    m_frame->setStyleSheet(split ? QStringLiteral("QFrame#commentsFrame { border: 1px solid palette(mid); border-radius: 12px; }") : QString());
    m_list->relayoutRows();
    showPanel();
}

// Without a selection, or on a narrow window, the panel goes and the hint becomes current.
// `m_selectedId` itself is kept when the window narrows, so widening it again brings back the same
// post's comments.
void InstagramCommentsPage::showPanel()
{
    const QString current = m_panel ? m_panel->mediaId() : QString();
    if (!m_selectedId || !m_split) {
        if (m_panel) {
            // The old panel lives until control returns to the event loop, so a call that came
            // from it can still finish; the pointer is cleared right away.
            m_panel->deleteLater();
            m_panel = nullptr;
        }
        m_side->setCurrentWidget(m_empty);
        render();
        return;
    }
    // The post is the one already shown: its panel is kept, so a list refresh or a second click
    // does not throw away what is open in it.
    if (m_panel && current == *m_selectedId)
        return;
    if (m_panel)
        m_panel->deleteLater();
    const Json* chosen = nullptr;
    for (const Json& post : m_posts) {
        if (json::text(post, "id") == *m_selectedId)
            chosen = &post;
    }
    if (!chosen)
        return;
    m_panel = new InstagramMediaCommentsPanel(m_session, *m_selectedId, captionOf(*chosen), instagram_post::thumbUrl(*chosen), true);
    m_side->addWidget(m_panel);
    m_side->setCurrentWidget(m_panel);
    render();
}

// Rows outside the list and posts without an id are ignored. The narrow path leaves `m_selectedId`
// as it was, so widening the window later does not bring the pushed post up beside the list.
OwnedTask<> InstagramCommentsPage::openPost(int row)
{
    if (row < 0 || row >= int(m_posts.size()))
        co_return;
    const Json post = m_posts[size_t(row)];
    const QString id = json::text(post, "id");
    if (id.isEmpty())
        co_return;
    if (m_split) {
        m_selectedId = id;
        showPanel();
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new InstagramMediaCommentsPage(m_session, id, captionOf(post), instagram_post::thumbUrl(post)));
}

// The panel is made in the initializer list, before the body wraps it in the page's content. The
// class overrides neither load() nor render(), so reload() runs the ones of AppPage.
InstagramMediaCommentsPage::InstagramMediaCommentsPage(SessionState& session, const QString& mediaId, std::optional<QString> caption,
                                                       std::optional<QString> thumbUrl)
    : AppPage(pick(QStringLiteral("کامنت‌ها"), QStringLiteral("Comments")))
    , m_panel(new InstagramMediaCommentsPanel(session, mediaId, std::move(caption), std::move(thumbUrl), false))
{
    setObjectName(QStringLiteral("mediaCommentsPage"));
    setContent(new AppContentFrame(m_panel, 1280));
    // The panel loads and shows its own states; the page itself has nothing
    // to load and would otherwise spin over it for ever.
    reload();
}

} // namespace orvanta::channels
