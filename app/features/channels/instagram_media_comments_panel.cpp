/*
 * Shows the comments under one Instagram post and lets the user answer them. Loaded pages gather
 * in m_comments, render() flattens them into list rows, and opening a row puts a composer under
 * the list in split view or in a sheet otherwise. A reply travels from the composer through
 * sendThen to sendReply, which posts it and supplies findReply as the way to look for it when the
 * answer is lost. m_selected ties the chosen comment to its highlighted row and inline composer.
 * The composer's callbacks hold the panel through QPointer, because a request may outlast it.
 */
#include "features/channels/instagram_media_comments_panel.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/inbox_quick_replies_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/keyword_form_parts.h"
#include "features/channels/instagram_comment_composer.h"
#include "features/channels/widgets/instagram_comment_row_delegate.h"
#include "features/channels/widgets/instagram_cursor_paging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <vector>

namespace orvanta::channels {

namespace {

using keyword_text::pick;

// Turns empty text into no value, so callers can try another source or leave a field out.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

namespace instagram_comment {

// The name inside "from" wins over the one on the comment itself. Blank text counts as missing in
// both places, so a "from" with a username of spaces still falls through to the outer name.
std::optional<QString> username(const Json& comment)
{
    const Json& from = json::field(comment, "from");
    if (from.is_object()) {
        if (auto name = nonEmpty(json::text(from, "username").trimmed()))
            return name;
    }
    return nonEmpty(json::text(comment, "username").trimmed());
}

QString author(const Json& comment)
{
    const std::optional<QString> name = username(comment);
    return name ? QStringLiteral("@") + *name : pick(QStringLiteral("کاربر ناشناس"), QStringLiteral("Unknown user"));
}

// Has no fallback: the comment's own id names the comment, not its writer, so it must not stand in
// here.
std::optional<QString> fromId(const Json& comment)
{
    const Json& from = json::field(comment, "from");
    return from.is_object() ? nonEmpty(json::text(from, "id").trimmed()) : std::nullopt;
}

// Puts each comment's replies directly after it, one level deep. A comment with two replies
// becomes three rows with indent false, true, true. Replies that are not objects are skipped here,
// while top-level entries are not checked until openComment.
Json flatten(const Json& comments)
{
    Json rows = Json::array();
    for (const Json& comment : comments) {
        rows.push_back(Json{{"comment", comment}, {"indent", false}});
        const Json& replies = json::field(comment, "replies");
        if (!replies.is_array())
            continue;
        for (const Json& reply : replies) {
            if (reply.is_object())
                rows.push_back(Json{{"comment", reply}, {"indent", true}});
        }
    }
    return rows;
}

// The writer's id and name are left out when unknown, rather than sent as empty text.
Json replyBody(const Json& comment, const QString& message, const QString& mode)
{
    Json body{{"message", message.toStdString()}, {"mode", mode.toStdString()}};
    if (const auto id = fromId(comment))
        body["from_id"] = id->toStdString();
    if (const auto name = username(comment))
        body["username"] = name->toStdString();
    return body;
}

} // namespace instagram_comment

namespace {

// Parameters are taken by value because the coroutine may still be suspended when the composer,
// and the callback that started it, are gone.
QCoro::Task<bool> sendThen(QPointer<InstagramMediaCommentsPanel> panel, Json comment, QString message, QString mode,
                           std::function<void()> after)
{
    if (!panel)
        co_return false;
    // The panel can be destroyed during this wait, so it is tested again before the follow-up step
    // runs. That step may be empty: the inline composer passes none.
    const bool sent = co_await panel->sendReply(std::move(comment), std::move(message), std::move(mode));
    if (sent && panel && after)
        after();
    co_return sent;
}

// A public reply of this text under the comment, not among the replies it
// had before: read back through the post's comments after its answer was
// lost. A private reply goes to a chat this panel cannot read, so alone it
// stays unknown.
QCoro::Task<std::optional<Json>> findReply(ApiClient& api, QString mediaPath, QString commentId, QString message, QString mode,
                                           QStringList known)
{
    if (mode == QLatin1String("private"))
        answer::cannotTell();
    // Cursor of the page to read next; empty asks for the first one. Eight pages of 25 put at most
    // 200 comments within the search.
    QString after;
    // The comment is on one of the first pages, where the panel found it.
    for (int page = 0; page < 8; ++page) {
        Query query{{QStringLiteral("limit"), QStringLiteral("25")}};
        if (!after.isEmpty())
            query.append({QStringLiteral("after"), after});
        const answer::ListPage comments = answer::listPage(co_await api.get(mediaPath, {.query = query}));
        for (const Json& comment : comments.items) {
            if (json::text(comment, "id") != commentId)
                continue;
            const Json& replies = json::field(comment, "replies");
            // A candidate is a reply whose id was not known before sending and whose trimmed text
            // equals the message, which sendReply has trimmed as well. With r1 known, and both r1
            // and r2 saying "Thanks", only r2 qualifies. Without the known ids an older identical
            // reply would pass for the new one.
            std::vector<Json> candidates;
            for (const Json& reply : replies.is_array() ? replies : Json::array()) {
                if (reply.is_object() && !known.contains(json::text(reply, "id")) && json::text(reply, "text").trimmed() == message)
                    candidates.push_back(reply);
            }
            // Two new replies of this text (another member's too) cannot be told apart.
            const answer::Sighting seen = answer::sighting(candidates);
            // Wrapped in a "data" object because announceSent reads answers in that shape. It
            // holds no message and no private conversation, so announceSent would use its default
            // text without a chat button.
            if (seen.kind == answer::Sighting::Kind::found)
                co_return Json{{"data", {{"public", seen.record}}}};
            // The comment was found, so the search ends here whatever the outcome; further pages
            // cannot hold its replies.
            co_return seen.answer();
        }
        if (comments.after.isEmpty())
            break;
        after = comments.after;
    }
    // Reached when the pages ran out without showing the comment. That says nothing about whether
    // the reply arrived, so it must not be reported as a reply that is absent.
    answer::cannotTell();
}

// Like editRepliesOf below, this is a free coroutine that owns its arguments, so it does not
// depend on the lambda that started it staying alive.
QCoro::Task<std::optional<QString>> draftFor(QPointer<InstagramMediaCommentsPanel> panel, QString text, QString mode)
{
    if (!panel)
        co_return std::nullopt;
    co_return co_await panel->suggestAiDraft(std::move(text), std::move(mode));
}

QCoro::Task<> editRepliesOf(QPointer<InstagramMediaCommentsPanel> panel)
{
    if (panel)
        co_await panel->editQuickReplies();
}

} // namespace

// inSplitView decides where a composer opens and whether a row can be highlighted. Comments,
// settings and drafts each have their own PageState, so a failed settings load or draft request
// does not replace the comment list with an error; the list is drawn from m_state alone.
InstagramMediaCommentsPanel::InstagramMediaCommentsPanel(SessionState& session, QString mediaId, std::optional<QString> caption,
                                                         std::optional<QString> thumbUrl, bool inSplitView, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_mediaId(std::move(mediaId))
    , m_inSplitView(inSplitView)
    , m_state(new PageState(this))
    , m_settingsState(new PageState(this))
    , m_draftState(new PageState(this))
    , m_actions(new PageActions(this))
{
    // A reply's reload: a sent one already closed its composer; one whose
    // outcome is not known keeps it, with what was typed.
    m_actions->setReload([this] { return load(false); });
    // A draft is asked for while the comments show; a failed one is told, the comments stay.
    m_draftState->setContent();
    connect(m_draftState, &PageState::notice, this, [this](const QString& message) { tell(message); });
    setObjectName(QStringLiteral("mediaCommentsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("postHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    // Trimmed first, so a blank address creates no image and the caption gets the whole row.
    const QString thumb = thumbUrl.value_or(QString()).trimmed();
    if (!thumb.isEmpty()) {
        auto* image = new AppCachedImage(thumb,
                                         {.fit = ImageFit::Cover,
                                          .width = 56,
                                          .height = 56,
                                          .errorView = [] { return new QLabel(QStringLiteral("⊘")); },
                                          .decodeWidth = 112,
                                          .decodeHeight = 112,
                                          .cornerRadius = 8},
                                         header);
        image->setFixedSize(56, 56);
        headerRow->addWidget(image, 0, Qt::AlignTop);
    }
    const QString text = caption.value_or(QString()).trimmed();
    QLabel* captionLabel = ui::label(text.isEmpty() ? pick(QStringLiteral("بدون کپشن"), QStringLiteral("No caption")) : text,
                                     ui::TextStyle::bodyMedium, header);
    captionLabel->setObjectName(QStringLiteral("postCaption"));
    captionLabel->setWordWrap(true);
    // Leaves room for three lines and 4 pixels more: with a line spacing of 18 the limit is 58
    // pixels. Longer captions are cut off there.
    captionLabel->setMaximumHeight(captionLabel->fontMetrics().lineSpacing() * 3 + 4);
    headerRow->addWidget(captionLabel, 1);
    QToolButton* refresh = ui::iconButton(QStringLiteral("refresh"), pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")), header);
    refresh->setObjectName(QStringLiteral("commentsRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { launch(this, load()); });
    headerRow->addWidget(refresh, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(ui::divider(this));

    m_list = new RecordListView(this);
    m_list->setObjectName(QStringLiteral("commentList"));
    m_delegate = new InstagramCommentRowDelegate(m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows are identified by "place", the index render() writes into them, not by the comment's
    // id. This stays unique even if ids are missing or repeated, but the same number can mean
    // another comment after a reload.
    m_list->records()->setIdReader([](const Json& row) { return json::count(json::field(row, "place")); });
    // The composer under the list takes most of its height: the list shrinks
    // after a comment is chosen, and the chosen one stays in sight.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_selected)
            keepSelectedInView();
    });
    column->addWidget(m_list, 1);
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) { launch(this, openComment(row)); });
    // Clicking a part of a row does the same as activating the row; which part was hit is ignored.
    connect(m_list, &RecordListView::rowPartClicked, this, [this](int row, int) { launch(this, openComment(row)); });

    m_loadMore = ui::button(pick(QStringLiteral("کامنت‌های بیشتر"), QStringLiteral("Load more comments")), ui::ButtonKind::tonal, {}, this);
    m_loadMore->setObjectName(QStringLiteral("loadMoreComments"));
    connect(m_loadMore, &QPushButton::clicked, this, [this] { launch(this, loadMore()); });
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);

    m_hint = ui::mutedLabel(pick(QStringLiteral("برای پاسخ، یک کامنت را انتخاب کنید"), QStringLiteral("Select a comment to reply")),
                            ui::TextStyle::bodySmall, this);
    m_hint->setObjectName(QStringLiteral("selectCommentHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);
    auto* composerHost = new QWidget(this);
    m_composerArea = new QVBoxLayout(composerHost);
    m_composerArea->setContentsMargins(0, 0, 0, 0);
    column->addWidget(composerHost);

    connect(m_state, &PageState::changed, this, [this] { render(); });
    connect(m_state, &PageState::notice, this, [this](const QString& message) { tell(message); });
    // Sets the first visibility of the list, button and hint, so it needs all of them built and
    // has to come before the loads report anything. The two loads then run independently: a
    // composer opened before the settings arrive has no canned replies to offer.
    render();
    launch(this, loadSettings());
    launch(this, load());
}

InstagramMediaCommentsPanel::~InstagramMediaCommentsPanel() = default;

void InstagramMediaCommentsPanel::tell(const QString& text)
{
    SnackBarHost::of(this)->show(text);
}

std::optional<QString> InstagramMediaCommentsPanel::selectedId() const
{
    if (!m_selected)
        return std::nullopt;
    return json::text(*m_selected, "id");
}

// The page number only decides whether a cursor is sent. The cursor is the one left by the last
// loaded page, so pages can be fetched in sequence but not picked freely. Page 1 ignores it, which
// lets a refresh start from the top.
QCoro::Task<Json> InstagramMediaCommentsPanel::fetch(int page)
{
    Query query{{QStringLiteral("limit"), QStringLiteral("25")}};
    if (page > 1 && !m_after.isEmpty())
        query.append({QStringLiteral("after"), m_after});
    // The id is percent-encoded so that a slash or question mark in it cannot change the path. The
    // encoded bytes are plain ASCII, so Latin-1 conversion loses nothing.
    const QString path = QStringLiteral("/channels/instagram/media/") + QString::fromLatin1(QUrl::toPercentEncoding(m_mediaId)) + QStringLiteral("/comments");
    const Json answer = co_await m_session.api().get(path, {.query = query});
    co_return withCursorPaging(answer, page);
}

OwnedTask<> InstagramMediaCommentsPanel::load(bool fresh)
{
    // A fresh load drops the selection and the inline composer with its typed text. The reload
    // given to m_actions passes false to keep both.
    if (fresh) {
        m_selected.reset();
        showComposer(std::nullopt);
    }
    co_await m_state->loadList(LoadMode::loud, [this](int page) { return fetch(page); }, [this](answer::ListPage&& page) {
        // A first page replaces the list and the cursor together; a cursor left from the old list
        // would make loadMore continue from the wrong place.
        m_comments = std::move(page.items);
        m_after = page.after;
        render();
    });
}

OwnedTask<> InstagramMediaCommentsPanel::loadMore()
{
    co_await m_state->loadMore([this](int page) { return fetch(page); }, [this](answer::ListPage&& page) {
        for (Json& comment : page.items)
            m_comments.push_back(std::move(comment));
        // The cursor moves on with the appended comments. Left unchanged, the next request would
        // fetch the same page and add its comments twice.
        m_after = page.after;
        render();
    });
}

OwnedTask<> InstagramMediaCommentsPanel::loadSettings()
{
    // A failure leaves no settings: the composer then offers no canned replies.
    co_await m_settingsState->load(
        LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/channels/instagram/inbox-settings")); },
        [](const Json& answer) {
            // Null data or an empty object counts as settings that hold nothing yet. Data of
            // another kind, such as a list or text, is treated as an unreadable answer.
            const Json& data = json::field(answer, "data");
            if (!data.is_null() && !data.is_object())
                answer::throwUnreadable();
            return data.is_object() && !data.empty() ? InboxSettings::fromJson(data) : InboxSettings::empty();
        },
        [this](InboxSettings&& settings) {
            m_settings = std::move(settings);
            render();
        });
}

// Rebuilds the rows from m_comments each time instead of patching them, so call it after changing
// the comments or the selection. It is also run on each change of m_state, which decides the
// list's placeholder and the button below it.
void InstagramMediaCommentsPanel::render()
{
    Json rows = instagram_comment::flatten(m_comments);
    const std::optional<QString> selected = selectedId();
    for (size_t i = 0; i < rows.size(); ++i) {
        Json& row = rows[i];
        const Json comment = row["comment"];
        // Without a usable like_count the number is 0, and 0 or less leaves the text empty; 1
        // gives "1 like" and 5 gives "5 likes".
        const int likes = int(json::wholePart(json::field(comment, "like_count")).value_or(0));
        row["place"] = i;
        // "@name" keeps its "@" in front in a right-to-left row (a left-to-right
        // mark ahead: the painted row showed "name@" with an isolate around it).
        const QString author = instagram_comment::author(comment);
        row["author"] = (author.startsWith(QLatin1Char('@')) ? QChar(0x200E) + author : author).toStdString();
        row["text"] = json::text(comment, "text").toStdString();
        const QString timestamp = json::text(comment, "timestamp");
        row["date"] = timestamp.isEmpty() ? std::string() : AppFormatters::dateFromIso(timestamp, true).toStdString();
        row["likes"] = likes > 0 ? (AppFormatters::integer(qint64(likes)) + pick(QStringLiteral(" لایک"), likes == 1 ? QStringLiteral(" like") : QStringLiteral(" likes"))).toStdString()
                                 : std::string();
        // Matched by id rather than position, so the highlight stays with its comment when a
        // reload moves it. In sheet mode nothing is highlighted.
        row["selected"] = m_inSplitView && selected && json::text(comment, "id") == *selected;
    }
    m_list->records()->setRecords(rows);
    m_list->showState(*m_state, [this] { launch(this, load()); },
                      {.message = pick(QStringLiteral("کامنتی برای این پست نیست"), QStringLiteral("No comments on this post")),
                       .icon = QStringLiteral("chat_bubble_outline"),
                       .objectName = QStringLiteral("noComments")});
    const bool content = m_state->hasContent();
    // The button stays visible while a page is loading, but disabled and showing "…", so a second
    // click cannot ask for the same page.
    m_loadMore->setVisible(content && (m_state->canLoadMore() || m_state->isLoadingMore()));
    m_loadMore->setEnabled(!m_state->isLoadingMore());
    m_loadMore->setText(m_state->isLoadingMore() ? QStringLiteral("…") : pick(QStringLiteral("کامنت‌های بیشتر"), QStringLiteral("Load more comments")));
    m_hint->setVisible(m_inSplitView && content && !m_selected && !m_comments.empty());
}

// Looks for the "selected" mark that render() writes, so it must run after a render that knows the
// current selection. EnsureVisible scrolls no further than needed, and without a marked row
// nothing moves.
void InstagramMediaCommentsPanel::keepSelectedInView()
{
    RecordListModel* rows = m_list->records();
    for (int i = 0; i < rows->rowCount(); ++i) {
        if (json::field(rows->record(i), "selected") == Json(true)) {
            m_list->scrollTo(rows->index(i), QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

OwnedTask<> InstagramMediaCommentsPanel::openComment(int row)
{
    const Json& record = m_list->records()->record(row);
    const Json& comment = json::field(record, "comment");
    // flatten lets through top-level entries that are not objects; they have nothing to reply to,
    // so opening one does nothing.
    if (!comment.is_object())
        co_return;
    if (m_inSplitView) {
        // The comment may still live in the list's records, which render() replaces. It is
        // therefore copied into m_selected and the composer first and not read after the render.
        // The row is scrolled to last, once it carries its mark.
        m_selected = comment;
        showComposer(comment);
        render();
        keepSelectedInView();
        co_return;
    }
    co_await openComposerSheet(comment);
}

// Returns a composer without a parent; the caller must hand it to a layout or a sheet. The
// callbacks keep a copy of the comment, so a reload of the list does not change which comment is
// answered.
InstagramCommentComposer* InstagramMediaCommentsPanel::makeComposer(const Json& comment, bool inlineForm, std::function<void()> onCancel,
                                                                    std::function<void()> afterSent)
{
    // The callbacks hand their values to coroutines of their own: a composer
    // that goes while a reply is on its way takes its callbacks with it.
    InstagramCommentComposer::Callbacks callbacks;
    QPointer<InstagramMediaCommentsPanel> self(this);
    callbacks.onSend = [self, comment, afterSent](QString message, QString mode) {
        return sendThen(self, comment, std::move(message), std::move(mode), afterSent);
    };
    callbacks.onSuggestAi = [self, comment](QString mode) { return draftFor(self, json::text(comment, "text"), std::move(mode)); };
    callbacks.onEditQuickReplies = [self]() { return editRepliesOf(self); };
    callbacks.onCancel = std::move(onCancel);
    // Read once, when the composer is made. Later edits reach an open inline composer only through
    // setQuickReplies in editQuickReplies.
    const QList<InboxQuickReply> replies = m_settings ? m_settings->quickReplies : QList<InboxQuickReply>();
    return new InstagramCommentComposer(instagram_comment::author(comment), json::text(comment, "text"), replies, std::move(callbacks),
                                        inlineForm);
}

void InstagramMediaCommentsPanel::showComposer(const std::optional<Json>& comment)
{
    if (m_composer) {
        // This can run from inside the composer's own cancel callback, so deleting it at once
        // would destroy the code being executed. deleteLater waits for the event loop, hide()
        // makes it vanish now, and clearing m_composer keeps others from using it meanwhile.
        m_composer->hide();
        m_composer->deleteLater();
        m_composer = nullptr;
    }
    if (!comment)
        return;
    // Cancelling clears the selection before render(), so the highlight goes and the hint comes
    // back in one pass. The after-sent step is empty because sendReply removes the inline composer
    // itself.
    m_composer = makeComposer(
        *comment, true,
        [this] {
            m_selected.reset();
            showComposer(std::nullopt);
            render();
        },
        {});
    m_composerArea->addWidget(m_composer);
}

OwnedTask<> InstagramMediaCommentsPanel::openComposerSheet(Json comment)
{
    // The callbacks may outlive this coroutine (a reply still on its way): they share the pointer, not this frame.
    const auto composer = std::make_shared<QPointer<InstagramCommentComposer>>();
    *composer = makeComposer(
        comment, false,
        [composer] {
            if (*composer)
                closeSheet(*composer);
        },
        [composer] {
            // The user may have closed the sheet while the reply was on its way; only one that is
            // still open is closed here.
            if (*composer && isSheetOpen(*composer))
                closeSheet(*composer, true);
        });
    auto* frame = new AppFormSheet(pick(QStringLiteral("پاسخ به کامنت"), QStringLiteral("Reply to comment")), *composer);
    frame->setObjectName(QStringLiteral("commentReplySheet"));
    co_await showAppFormSheet(this, frame);
}

OwnedTask<bool> InstagramMediaCommentsPanel::sendReply(Json comment, QString message, QString mode)
{
    // Without an id there is no address to post to. Returning false also keeps sendThen from
    // closing the sheet.
    const QString id = json::text(comment, "id");
    if (id.isEmpty())
        co_return false;
    const QString path = QStringLiteral("/channels/instagram/comments/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/reply");
    const Json body = instagram_comment::replyBody(comment, message, mode);
    // Ids of the replies the comment had when its composer was opened. findReply counts others as
    // new, so the list has to come from this copy and not from a later reload.
    QStringList known;
    const Json& replies = json::field(comment, "replies");
    for (const Json& reply : replies.is_array() ? replies : Json::array())
        known << json::text(reply, "id");
    const QString mediaPath =
        QStringLiteral("/channels/instagram/media/") + QString::fromLatin1(QUrl::toPercentEncoding(m_mediaId)) + QStringLiteral("/comments");
    // A reply whose answer was lost is looked for, never sent twice; one
    // that did not arrive stays in the composer, as a refused one does.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [this, path, body] { return m_session.api().post(path, body); },
         .onSuccess =
             [this, mode](const Json& reply) {
                 announceSent(reply, mode);
                 // Only the split view has something to clear here; the sheet is closed by the
                 // after-sent step in sendThen. The row's highlight lasts until the next render,
                 // since none is asked for at this point.
                 m_selected.reset();
                 showComposer(std::nullopt);
             },
         .lookup = [api = &m_session.api(), mediaPath, id, message = message.trimmed(), mode,
                    known] { return findReply(*api, mediaPath, id, message, mode, known); },
         .writeKey = QStringLiteral("reply:") + id,
         .sent = body});
    // No answer counts as not sent, so the after-sent step is skipped and a sheet stays open with
    // its text.
    co_return answer.has_value();
}

void InstagramMediaCommentsPanel::announceSent(const Json& answer, const QString& mode)
{
    // An answer with data.private.conversation_id 42 makes the message offer a button that opens
    // chat 42. An id that is not a number is ignored, and the plain message is shown.
    const Json& conversation = json::field(json::field(json::field(answer, "data"), "private"), "conversation_id");
    const std::optional<qint64> conversationId = conversation.is_number() ? json::truncated(conversation.get<double>()) : std::nullopt;
    const Json& said = json::field(answer, "message");
    const QString text = said.is_null() ? pick(QStringLiteral("پاسخ ارسال شد"), QStringLiteral("Reply sent")) : json::text(said);
    // The button needs a conversation id, a mode other than "public" and a registered conversation
    // route; lacking one of them, the text appears alone.
    if (conversationId && mode != QLatin1String("public") && Routes::has(RouteId::conversationDetail)) {
        // The message stays until dismissed and may outlive this panel. Its action therefore
        // captures the session and a guarded pointer to the window instead of the panel, and does
        // nothing once the window is gone.
        SessionState* session = &m_session;
        QPointer<QWidget> context(window());
        const qint64 chat = *conversationId;
        SnackBarHost::of(this)->show(text, SnackBarHost::untilDismissed,
                                     {pick(QStringLiteral("باز کردن چت"), QStringLiteral("Open chat")), [session, context, chat] {
                                          if (context)
                                              Routes::open(RouteId::conversationDetail, {.session = session, .context = context, .id = chat});
                                      }});
    } else {
        tell(text);
    }
}

OwnedTask<std::optional<QString>> InstagramMediaCommentsPanel::suggestAiDraft(QString commentText, QString mode)
{
    const QString text = commentText.trimmed();
    if (text.isEmpty()) {
        tell(pick(QStringLiteral("اول متن پیام یا کامنت مشتری لازم است."), QStringLiteral("Customer message or comment text is required first.")));
        co_return std::nullopt;
    }
    // Only the mode "public" asks for a public comment draft; other values are sent as
    // comment_private.
    const Json body{{"text", text.toStdString()}, {"channel", mode == QLatin1String("public") ? "comment_public" : "comment_private"}};
    std::optional<QString> draft;
    // The last callback writes to the local draft by reference. That works because this coroutine
    // waits for the load, which keeps its frame alive. If the request fails or the draft is blank,
    // the result stays without a value.
    co_await m_draftState->load(
        LoadMode::background, [this, body] { return m_session.api().post(QStringLiteral("/channels/instagram/smart-assistant/draft"), body); },
        [](const Json& answer) { return json::field(answer, "data"); },
        [this, &draft](Json&& data) {
            const QString made = json::text(data, "draft").trimmed();
            if (made.isEmpty())
                return;
            // A missing cost is shown as 0. The cost is told only for a draft that has text, since
            // a blank one returned above.
            const std::optional<double> cost = json::number(json::field(data, "cost_toman"));
            tell(pick(QStringLiteral("هزینه: "), QStringLiteral("Cost: ")) + AppFormatters::money(cost.value_or(0)));
            draft = made;
        });
    co_return draft;
}

OwnedTask<> InstagramMediaCommentsPanel::editQuickReplies()
{
    const QList<InboxQuickReply> current = m_settings ? m_settings->quickReplies : QList<InboxQuickReply>();
    const std::optional<QList<InboxQuickReply>> edited = co_await showInboxQuickRepliesSheet(this, current, m_session);
    // No value means the sheet ended without a new list, so the settings stay as they were. An
    // empty list is a value and does replace the old one.
    if (!edited)
        co_return;
    // Settings that never loaded start from empty ones here, so the edited replies are still kept
    // for composers made later.
    m_settings = (m_settings ? *m_settings : InboxSettings::empty()).withQuickReplies(*edited);
    // The composer beside the list offers the new list and keeps what was typed and the mode.
    if (m_composer)
        m_composer->setQuickReplies(m_settings->quickReplies);
    render();
}

} // namespace orvanta::channels
