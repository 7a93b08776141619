// The rule editor's post scope: which posts a comment rule answers under.
#include "features/channels/widgets/instagram_keyword_rule_editor.h"

#include "core/api/answer_reader.h"
#include "core/widgets/app_context.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/form_section_title.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_cursor_paging.h"
#include "features/channels/widgets/instagram_post_row_delegate.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

using keyword_text::pick;

// Shortens an id for labels: "17900001234567" shows as "01234567", and ids of eight characters or
// fewer stay whole.
QString lastEight(const QString& id)
{
    return id.size() <= 8 ? id : id.right(8);
}

} // namespace

// Creates the widgets and connections but fills in no posts; refreshPosts() does that from the
// draft and the loaded media. The connection to m_media needs the page state to exist before this
// runs.
void InstagramKeywordRuleEditor::buildPostScope(QVBoxLayout* column)
{
    column->addWidget(ui::label(pick(QStringLiteral("فقط روی این پست‌ها"), QStringLiteral("Only on these posts")), ui::TextStyle::titleSmall, m_more));
    QLabel* note = ui::mutedLabel(pick(QStringLiteral("اگر خالی بماند، قانون روی کامنت همهٔ پست‌ها کار می‌کند. پست را جستجو یا از لیست انتخاب کنید."),
                                       QStringLiteral("If empty, the rule applies to comments on all posts. Search or pick from the list.")),
                                  ui::TextStyle::bodySmall, m_more);
    note->setWordWrap(true);
    column->addWidget(note);
    m_selectedLine = ui::label({}, ui::TextStyle::labelLarge, m_more);
    m_selectedLine->setObjectName(QStringLiteral("selectedPosts"));
    column->addWidget(m_selectedLine);
    auto* chips = new QWidget(m_more);
    m_selectedChips = new FlowLayout(chips);
    column->addWidget(chips);
    m_mediaSearch = new SearchField(pick(QStringLiteral("جستجو در کپشن پست"), QStringLiteral("Search post captions")), m_more);
    m_mediaSearch->setObjectName(QStringLiteral("postSearch"));
    m_mediaSearch->setToolTip(pick(QStringLiteral("مثلاً تخفیف یا اسم محصول"), QStringLiteral("e.g. discount or product name")));
    // Typing filters the posts already loaded and sends no request.
    connect(m_mediaSearch, &QLineEdit::textChanged, this, [this] { refreshPosts(); });
    // Clearing the field changes its text, so the connection above redraws the list as well.
    connect(m_mediaSearch, &SearchField::clearRequested, this, [this] { m_mediaSearch->clear(); });
    column->addWidget(m_mediaSearch);
    m_mediaProgress = new ProgressRing(20, 2, m_more);
    column->addWidget(m_mediaProgress, 0, Qt::AlignHCenter);
    m_postMessage = ui::label({}, ui::TextStyle::bodySmall, m_more);
    m_postMessage->setObjectName(QStringLiteral("postMessage"));
    m_postMessage->setWordWrap(true);
    column->addWidget(m_postMessage);
    m_postList = new RecordListView(m_more);
    m_postList->setObjectName(QStringLiteral("postList"));
    // The delegate holds the ticks, which refreshPosts() hands it from the draft. The records
    // themselves carry no selected flag.
    m_postDelegate = new InstagramPostRowDelegate(m_postList, InstagramPostRowDelegate::Style::tick);
    m_postList->setRowDelegate(m_postDelegate);
    m_postList->setMaximumHeight(280);
    m_postList->setMinimumHeight(120);
    m_postList->setFrameShape(QFrame::StyledPanel);
    // The row number counts filtered rows, so the id is read from the list's own records and not
    // from m_recentMedia.
    connect(m_postList, &RecordListView::rowActivated, this, [this](int row) {
        togglePost(json::text(m_postList->records()->record(row), "id"));
    });
    column->addWidget(m_postList);
    m_loadMore = ui::button(pick(QStringLiteral("بارگذاری پست‌های بیشتر"), QStringLiteral("Load more posts")), ui::ButtonKind::text,
                            QStringLiteral("expand_more"), m_more);
    m_loadMore->setObjectName(QStringLiteral("loadMorePosts"));
    connect(m_loadMore, &QPushButton::clicked, this, [this] { launch(this, loadMoreMedia()); });
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    // Each change of the load state redraws this part, which is how the ring, the error text and
    // the load button follow a request.
    connect(m_media, &PageState::changed, this, [this] { refreshPosts(); });

    // The way to scope a rule to a post that no loaded page contains. Ids added here join the same
    // draft list as the ticked rows.
    auto* manual = new ExpansionSection(pick(QStringLiteral("شناسه دستی پست"), QStringLiteral("Manual post ID")),
                                        pick(QStringLiteral("فقط اگر پست در لیست نبود"), QStringLiteral("Only if the post isn’t in the list")), m_more);
    manual->setObjectName(QStringLiteral("manualPost"));
    manual->body()->addWidget(ui::fieldLabel(pick(QStringLiteral("شناسه پست اینستاگرام"), QStringLiteral("Instagram post ID")), manual));
    auto* row = new QHBoxLayout;
    m_manualId = new QLineEdit(manual);
    m_manualId->setObjectName(QStringLiteral("manualPostId"));
    m_manualId->setPlaceholderText(pick(QStringLiteral("عدد یکتای پست"), QStringLiteral("Unique post number")));
    QPushButton* add = ui::button(pick(QStringLiteral("افزودن"), QStringLiteral("Add")), ui::ButtonKind::tonal, {}, manual);
    add->setObjectName(QStringLiteral("manualPostAdd"));
    connect(add, &QPushButton::clicked, this, &InstagramKeywordRuleEditor::addManualPostId);
    row->addWidget(m_manualId, 1);
    row->addWidget(add);
    manual->body()->addLayout(row);
    QLabel* hint = ui::mutedLabel(pick(QStringLiteral("همان کد یکتای پست؛ معمولاً از لیست بالا انتخاب کافی است."),
                                       QStringLiteral("The unique post code; picking from the list above is usually enough.")),
                                  ui::TextStyle::bodySmall, manual);
    hint->setWordWrap(true);
    manual->body()->addWidget(hint);
    column->addWidget(manual);
}

// A caption longer than 80 characters is cut to 80 plus an ellipsis. Without a caption the end of
// the id tells such posts apart, and a post with neither gets the plain wording.
QString InstagramKeywordRuleEditor::postListLabel(const Json& post)
{
    const QString caption = json::text(post, "caption").trimmed();
    if (!caption.isEmpty())
        return caption.size() > 80 ? caption.left(80) + QStringLiteral("…") : caption;
    const QString id = json::text(post, "id");
    if (id.isEmpty())
        return pick(QStringLiteral("پست بدون کپشن"), QStringLiteral("Post without caption"));
    return pick(QStringLiteral("پست بدون کپشن (%1)"), QStringLiteral("Post without caption (%1)")).arg(lastEight(id));
}

// Looks the post up among the loaded ones. A chosen id may be absent there, for example when it
// was typed by hand or its page is not loaded yet, and the chip then shows the end of the id.
QString InstagramKeywordRuleEditor::postChipLabel(const QString& id) const
{
    for (const Json& post : m_recentMedia) {
        if (json::text(post, "id") != id)
            continue;
        const QString caption = json::text(post, "caption").trimmed();
        if (!caption.isEmpty())
            return caption.size() > 24 ? caption.left(24) + QStringLiteral("…") : caption;
        // The post was found but has no caption, so there is no point in searching on; the id
        // label below is used.
        break;
    }
    return pick(QStringLiteral("پست "), QStringLiteral("Post ")) + lastEight(id);
}

Json InstagramKeywordRuleEditor::filteredPosts() const
{
    // The search field exists only once the post scope is built; without it nothing is filtered.
    // The search text is trimmed and lower-cased, and matches inside the caption or the id.
    const QString search = m_mediaSearch ? m_mediaSearch->text().trimmed().toLower() : QString();
    Json out = Json::array();
    for (const Json& post : m_recentMedia) {
        if (search.isEmpty() || json::text(post, "caption").toLower().contains(search) || json::text(post, "id").toLower().contains(search))
            out.push_back(post);
    }
    return out;
}

void InstagramKeywordRuleEditor::togglePost(const QString& id)
{
    // A post without an id cannot be stored in the rule, so activating its row does nothing.
    if (id.isEmpty())
        return;
    if (m_draft.mediaIds.contains(id))
        m_draft.mediaIds.removeAll(id);
    else
        m_draft.mediaIds.append(id);
    // The draft is changed first, then the chips, the count and the ticks are all rebuilt from it,
    // so they cannot drift apart.
    refreshPosts();
}

void InstagramKeywordRuleEditor::addManualPostId()
{
    if (!m_manualId)
        return;
    // Digits are converted before the id is compared and stored, so an id typed on a Persian
    // keyboard can match the same id from the list. A blank or already chosen id adds nothing, yet
    // the field is still cleared.
    const QString id = AppFormatters::toEnDigits(m_manualId->text()).trimmed();
    if (!id.isEmpty() && !m_draft.mediaIds.contains(id))
        m_draft.mediaIds.append(id);
    m_manualId->clear();
    refreshPosts();
}

// Redraws the whole post part from the draft, the loaded posts and the load state. It can be
// called repeatedly, and returns at once when the post scope was not built.
void InstagramKeywordRuleEditor::refreshPosts()
{
    if (!m_postList)
        return;
    const int count = int(m_draft.mediaIds.size());
    m_selectedLine->setVisible(count > 0);
    m_selectedLine->setText(pick(QStringLiteral("انتخاب‌شده (%1)"), QStringLiteral("Selected (%1)")).arg(AppFormatters::integer(qint64(count))));
    // takeAt() gives up the layout item but does not delete its widget, so both are deleted here
    // before the chips are built again.
    while (QLayoutItem* item = m_selectedChips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& id : m_draft.mediaIds) {
        m_selectedChips->addWidget(ui::removableChip(postChipLabel(id), this, [this, id] {
            m_draft.mediaIds.removeAll(id);
            // The refresh deletes every chip, including the one whose click is still being
            // handled, so it is queued to run after that handler returns. The id is removed from
            // the draft right away.
            QMetaObject::invokeMethod(this, [this] { refreshPosts(); }, Qt::QueuedConnection);
        }));
    }
    // Tells the first load from loading a further page: the first hides the list behind the ring,
    // the second keeps the loaded posts on screen.
    const bool firstLoading = m_media->isFetching() && !m_media->isLoadingMore();
    m_mediaProgress->setVisible(firstLoading);
    // Each row carries the ready label and type text next to the id and image addresses. A key
    // missing from the post is passed on as null.
    Json rows = Json::array();
    for (const Json& post : filteredPosts())
        rows.push_back(Json{{"id", post.value("id", Json())},
                            {"label", postListLabel(post).toStdString()},
                            {"type", instagram_post::typeLabel(post, true).toStdString()},
                            {"thumbnail_url", post.value("thumbnail_url", Json())},
                            {"media_url", post.value("media_url", Json())}});
    m_postDelegate->setTicked(QSet<QString>(m_draft.mediaIds.begin(), m_draft.mediaIds.end()));
    QString message;
    QString messageColor;
    // An error takes precedence over the empty-list texts, and nothing is shown during a first
    // load. When no row is left, the text depends on whether posts are loaded but filtered out by
    // the search, or none came at all.
    if (!firstLoading && m_media->hasError()) {
        message = m_media->errorMessage();
        messageColor = QStringLiteral("error");
    } else if (!firstLoading && m_media->hasContent() && rows.empty()) {
        message = !m_recentMedia.empty()
                      ? pick(QStringLiteral("با این جستجو پستی در لیست بارگذاری‌شده نیست. «بیشتر» را بزنید یا شناسه را دستی وارد کنید."),
                             QStringLiteral("No posts in the loaded list match this search. Tap “More” or enter an ID manually."))
                      : pick(QStringLiteral("پستی پیدا نشد. شناسه را دستی وارد کنید یا دوباره تلاش کنید."),
                             QStringLiteral("No posts found. Enter an ID manually or try again."));
    }
    m_postMessage->setText(message);
    m_postMessage->setStyleSheet(messageColor.isEmpty() ? QString()
                                                        : QStringLiteral("color: %1;").arg(AppContext::of(this).colors().error.name()));
    m_postMessage->setVisible(!message.isEmpty());
    m_postList->records()->setRecords(rows);
    m_postList->setVisible(!firstLoading && !m_media->hasError() && !rows.empty());
    // A changed tick alone alters the delegate and not the records, so the view is told to
    // repaint.
    m_postList->viewport()->update();
    // The button stays visible but disabled while a further page loads, which prevents a second
    // click and leaves room for the loading text.
    const bool more = m_mediaHasMore || m_media->isLoadingMore();
    m_loadMore->setVisible(!firstLoading && more);
    m_loadMore->setEnabled(!m_media->isLoadingMore());
    m_loadMore->setText(m_media->isLoadingMore() ? pick(QStringLiteral("در حال بارگذاری…"), QStringLiteral("Loading…"))
                                                 : pick(QStringLiteral("بارگذاری پست‌های بیشتر"), QStringLiteral("Load more posts")));
}

// Can be called repeatedly: it does nothing without a post scope, while a request runs, or once
// posts are loaded. After a failed or empty first load the list is still empty, so the next call
// asks again.
OwnedTask<> InstagramKeywordRuleEditor::ensureRecentMedia()
{
    if (!m_options.showPostScope || !m_recentMedia.empty() || m_media->isFetching())
        co_return;
    co_await fetchMedia(true);
}

// Needs both the flag and a cursor from the previous page, since the next request is built from
// that cursor. Calls made during a running request are dropped, not queued.
OwnedTask<> InstagramKeywordRuleEditor::loadMoreMedia()
{
    if (m_media->isFetching() || m_media->isLoadingMore() || !m_mediaHasMore || m_mediaAfter.isEmpty())
        co_return;
    co_await fetchMedia(false);
}

// Loads the first or the next page through m_media, which runs the request and passes the page to
// the handler. Both cases share the request and the merging step, and differ in whether the old
// posts are replaced.
OwnedTask<> InstagramKeywordRuleEditor::fetchMedia(bool first)
{
    // A lambda coroutine reads its captures through the lambda object, so that object has to
    // outlive the request.
    const auto request = [this](int page) -> QCoro::Task<Json> {
        Query query{{QStringLiteral("limit"), QStringLiteral("20")}};
        // The first page is asked for without a cursor. Later ones send the cursor saved by the
        // previous page; the page number itself is not sent.
        if (page > 1)
            query.append({QStringLiteral("after"), m_mediaAfter});
        const Json answer = co_await m_session.api().get(QStringLiteral("/channels/instagram/recent-media"), {.query = query});
        co_return withCursorPaging(answer, page);
    };
    const auto take = [this](answer::ListPage&& page, bool replace) {
        // A page that claims more but brings no cursor counts as the last one, because there would
        // be nothing to continue from.
        const bool more = page.hasMore && !page.after.isEmpty();
        if (replace)
            m_recentMedia = Json::array();
        // Cursor pages can overlap, so the ids already loaded are collected first. With posts A
        // and B loaded, a next page of B and C appends only C.
        QSet<QString> seen;
        for (const Json& post : m_recentMedia)
            seen.insert(json::text(post, "id"));
        for (const Json& post : page.items) {
            const QString id = json::text(post, "id");
            // A further page skips repeated posts and those without an id, which cannot be checked
            // for repeats. A first page is taken as it comes.
            if (!replace && (id.isEmpty() || seen.contains(id)))
                continue;
            seen.insert(id);
            m_recentMedia.push_back(post);
        }
        // The cursor and the flag are set together, so an empty cursor goes with no further pages.
        // The redraw follows them because the load button depends on the flag.
        m_mediaAfter = more ? page.after : QString();
        m_mediaHasMore = more;
        refreshPosts();
    };
    // The old cursor is dropped before a first load, so a failed one leaves no stale cursor to
    // continue from. The old posts stay until the new page arrives and replaces them.
    if (first) {
        m_mediaAfter.clear();
        m_mediaHasMore = false;
        co_await m_media->loadList(LoadMode::loud, request, [take](answer::ListPage&& page) { take(std::move(page), true); });
    } else {
        co_await m_media->loadMore(request, [take](answer::ListPage&& page) { take(std::move(page), false); });
    }
}

} // namespace orvanta::channels
