// What staff do in a chat: send text and media (each shown at once as a
// temporary message the server's copy then replaces), pick media, take the
// assistant's draft and pending replies, resume the automation, and turn the
// chat into a support ticket or an order.
#include "features/inbox/inbox_chat_panel.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/widgets/app_context.h"
#include "core/inbox/smart_assistant_requests.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "features/inbox/chat_composer.h"
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/inbox_dialogs.h"
#include "features/inbox/inbox_models.h"
#include "features/inbox/pending_reply_banner.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta::inbox {

namespace {

constexpr std::chrono::milliseconds longNotice{4000};

// The spinner of a button for as long as its work runs, also when the
// panel goes meanwhile.
class Spinner final
{
public:
    // Takes the setter as a member pointer, so one class serves the sending, picking and drafting
    // spinners. As a local of a coroutine it lives in the coroutine's frame, across each co_await,
    // and switches off on every way out.
    Spinner(ChatComposer* composer, void (ChatComposer::*set)(bool))
        : m_composer(composer)
        , m_set(set)
    {
        (m_composer->*m_set)(true);
    }
    ~Spinner()
    {
        // The QPointer turns null when the composer is destroyed, which can happen while the
        // coroutine is suspended.
        if (m_composer)
            (m_composer.data()->*m_set)(false);
    }
    // A copy would switch the spinner off when it is destroyed, while the first one's work is
    // still running.
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

private:
    QPointer<ChatComposer> m_composer;
    void (ChatComposer::*m_set)(bool);
};

QString wordOf(const QString& type)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    if (type == QLatin1String("video"))
        return l10n.pick(QStringLiteral("ویدئو"), QStringLiteral("Video"));
    if (type == QLatin1String("audio"))
        return l10n.pick(QStringLiteral("صدا"), QStringLiteral("Audio"));
    if (type == QLatin1String("file"))
        return l10n.pick(QStringLiteral("فایل"), QStringLiteral("File"));
    // An unknown type reads as a photo, in line with normalisedType, which turns it into an image,
    // and with the .jpg name in defaultFilename.
    return l10n.pick(QStringLiteral("تصویر"), QStringLiteral("Photo"));
}

QString defaultFilename(const QString& type)
{
    if (type == QLatin1String("video"))
        return QStringLiteral("video.mp4");
    if (type == QLatin1String("audio"))
        return QStringLiteral("voice.m4a");
    if (type == QLatin1String("file"))
        return QStringLiteral("file.bin");
    return QStringLiteral("message.jpg");
}

QString normalisedType(const QString& type)
{
    if (type == QLatin1String("video") || type == QLatin1String("audio") || type == QLatin1String("file"))
        return type;
    return QStringLiteral("image");
}

// The answer's value of a key, or the fallback when it is missing or null.
Json keptOr(const Json& data, const char* key, const Json& fallback)
{
    const Json& value = json::field(data, key);
    return value.is_null() ? fallback : value;
}

Json dataOf(const Json& answer)
{
    // A missing, null or non-object value becomes an empty object, so callers can look up keys
    // without checking first. The result is a copy and does not depend on the answer staying
    // alive.
    const Json& data = json::field(answer, "data");
    return data.is_object() ? data : Json::object();
}

} // namespace

QCoro::Task<std::optional<Json>> findSentMessage(ApiClient& api, QString path, std::optional<qint64> lastKnown,
                                                 std::function<std::optional<bool>(const Json&)> isSent)
{
    // The path and the predicate are taken by value because this coroutine suspends and the
    // caller's temporaries could be gone by then; api is a reference and must outlive the lookup.
    // The predicate has three answers: true for surely the sent message, false for surely another,
    // and null when it cannot be told.
    GetOptions options;
    if (lastKnown)
        options.query = Query{{QStringLiteral("after_id"), QString::number(*lastKnown)}};
    const Json received = answer::dataList(co_await api.get(path, std::move(options)));
    std::vector<Json> sure;
    bool unsure = false;
    for (const Json& message : received) {
        // Skips what cannot be the lost send: messages without an id, those already known, inbound
        // ones and the assistant's own replies. With lastKnown 50, message 50 is skipped and 51 is
        // looked at.
        const std::optional<qint64> id = json::readId(json::field(message, "id"));
        if (!id || (lastKnown && *id <= *lastKnown) || json::text(message, "direction") != QLatin1String("outbound")
            || json::text(json::field(message, "meta"), "source") == QLatin1String("smart_assistant"))
            continue;
        const std::optional<bool> sent = isSent(message);
        if (!sent)
            unsure = true;
        else if (*sent)
            sure.push_back(message);
    }
    // Comes before the sure matches are weighed: a single message that might be the sent one makes
    // the whole lookup undecided, even if another one matched.
    if (unsure)
        answer::cannotTell();
    co_return answer::sighting(sure).answer();
}

Json InboxChatPanel::temporaryMessage(const QString& type, const QString& body, Json meta)
{
    // The negated clock gives a negative id such as -1700000000000. The message is only built
    // here; the caller adds it to the list and keeps the id to replace or drop it later.
    qint64 id = -QDateTime::currentMSecsSinceEpoch();
    // Two sends within one millisecond still get ids of their own.
    const auto taken = [this](qint64 candidate) {
        for (const Json& message : messages()) {
            if (messageId(message) == candidate)
                return true;
        }
        return false;
    };
    // Steps downwards: if -1000 is taken, -1001 is tried next. A send one millisecond earlier or
    // later can hold that one too, so each candidate is checked against the whole list.
    while (taken(id))
        --id;
    return Json{{"id", id},
                {"direction", "outbound"},
                {"type", type.toStdString()},
                {"body", body.toStdString()},
                {"meta", std::move(meta)},
                {"sent_at", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString()}};
}

void InboxChatPanel::replaceTemporary(qint64 temporaryId, Json replacement)
{
    // The preview is keyed by the temporary id, which leaves the list with the next line, so it is
    // dropped here while the id is still at hand.
    m_bubbles->dropLocalPreview(temporaryId);
    setMessages(withReplacement(messages(), temporaryId, std::move(replacement)));
    render();
}

void InboxChatPanel::dropTemporary(qint64 temporaryId)
{
    m_bubbles->dropLocalPreview(temporaryId);
    setMessages(withoutMessage(messages(), temporaryId));
    render();
}

OwnedTask<> InboxChatPanel::sendFromReplyBox()
{
    // Picked media goes first, and whatever is typed then travels as its caption, not as a message
    // of its own.
    if (m_pendingMedia)
        co_await sendMedia();
    else
        co_await sendText(m_composer->text(), true);
}

OwnedTask<> InboxChatPanel::sendText(QString text, bool fromReplyBox)
{
    // The trimmed body is what is sent and compared, while text keeps the user's spacing for
    // putting it back after a failed send.
    const QString body = text.trimmed();
    if (body.isEmpty())
        co_return;
    // Held until the outcome is known: a send whose answer was lost is looked
    // for before anything is offered again.
    auto busy = m_actions->hold();
    // Another action is running: nothing has been changed yet, so the typed text stays in the box.
    if (!busy)
        co_return;
    // Read before the temporary message joins the list, so its made-up id cannot influence the
    // point from which a lookup starts.
    const std::optional<qint64> lastKnown = pollCursor(messages());
    const Json temporary = temporaryMessage(QStringLiteral("text"), body, nullptr);
    const qint64 temporaryId = *messageId(temporary);
    m_list->records()->appendRecords(Json::array({temporary}));
    render();
    // Text that came from elsewhere must not wipe a reply the user is still typing.
    if (fromReplyBox)
        m_composer->clearText();
    scrollToNewest(true);
    bool reloadNeeded = false;
    std::optional<ApiException> failed;
    // Tells afterwards whether the lookup ran. It is shared because the lookup lambda holds copies
    // and no references to this coroutine's locals.
    const auto looked = std::make_shared<bool>(false);
    // The same text whose earlier send is not known to have arrived is looked for first.
    const QString writeKey = QStringLiteral("text:") + body;
    // Read before the run, which may settle the key and so lose the fact that an earlier send was
    // in doubt.
    const bool wasUnsettled = m_actions->isUnsettled(writeKey);
    // Lives to the end of this coroutine, so the button also spins during a quiet reload after the
    // send.
    const Spinner spinner(m_composer, &ChatComposer::setSending);
    ApiClient* api = &m_session.api();
    // Three outcomes are told apart below: sent holds the answer on success, failed holds the
    // error on failure, and both are empty when the user chose not to send again. In the captures,
    // the path on the left is a new string and the path(...) on the right is the panel's method.
    const std::optional<Json> sent = co_await m_actions->run(
        {.request = [api, path = path(QStringLiteral("/messages")), body] {
             return api->post(path, Json{{"body", body.toStdString()}});
         },
         .onSuccess =
             [&](const Json& answer) {
                 // The callbacks capture by reference, which works because this coroutine's frame
                 // stays alive while it awaits the run.
                 const Json data = dataOf(answer);
                 // Without its id the message could not be told from a poll's copy.
                 if (!messageId(data)) {
                     dropTemporary(temporaryId);
                     reloadNeeded = true;
                     return;
                 }
                 // Starts from the temporary message, so direction, type and meta carry over and
                 // only what the server decides is overwritten. A body or time that the answer
                 // leaves out keeps its temporary value.
                 Json replaced = temporary;
                 replaced["id"] = data["id"];
                 replaced["body"] = keptOr(data, "body", temporary["body"]);
                 replaced["sent_at"] = keptOr(data, "sent_at", temporary["sent_at"]);
                 replaceTemporary(temporaryId, std::move(replaced));
             },
         .reload = false,
         .onFailure =
             [&](const ApiException& failure) {
                 dropTemporary(temporaryId);
                 failed = failure;
             },
         .lookup = [api, path = path(QStringLiteral("/messages")), lastKnown, body, looked] {
             *looked = true;
             return findSentMessage(*api, path, lastKnown, [body](const Json& message) -> std::optional<bool> {
                 // Text can be compared exactly, so the answer is a plain yes or no and never
                 // "cannot tell". Both sides are compared without outer spaces.
                 return json::text(message, "type") == QLatin1String("text") && json::text(message, "body").trimmed() == body;
             });
         },
         .writeKey = writeKey},
        busy);
    // Not sent after all: the user kept the earlier send, which may have arrived.
    if (!sent && !failed)
        dropTemporary(temporaryId);
    // What was typed comes back unless it is known to have arrived (or
    // something new was typed meanwhile); sent again, it is looked for first.
    if (!sent && fromReplyBox && m_composer->text().trimmed().isEmpty())
        m_composer->setText(text);
    // An ordinary success or a clear refusal passes false and adds no notice here. It is true when
    // a lookup ran, when the same text was already in doubt, or when this failure left the outcome
    // open.
    tellLostSend(*looked || wasUnsettled || (failed && failed->outcomeUnknown()), sent.has_value(), failed, QStringLiteral("text"));
    // Given back before the reload, so other actions of the chat need not wait for it.
    busy.release();
    if (!sent)
        co_return;
    if (reloadNeeded)
        co_await load(LoadMode::quiet);
    changed();
}

OwnedTask<> InboxChatPanel::sendMedia()
{
    // Without picked media, or with an empty file, nothing is sent and the composer stays as it
    // is.
    if (!m_pendingMedia || m_pendingMedia->bytes.isEmpty())
        co_return;
    auto busy = m_actions->hold();
    if (!busy)
        co_return;
    // A copy, since the pending media is cleared below while the upload still needs the bytes, and
    // a failed send puts them back.
    const PickedInstagramMedia media = *m_pendingMedia;
    const QString typed = m_composer->text();
    const QString caption = typed.trimmed();
    const QString type = normalisedType(media.type);
    const QString filename = media.filename.isEmpty() ? defaultFilename(type) : media.filename;
    const std::optional<qint64> lastKnown = pollCursor(messages());
    // The bubble's body is only the kind's word, and the caption is not part of it. The url is
    // null as there is no server address yet.
    const Json temporary = temporaryMessage(type, wordOf(type), Json{{"url", nullptr}, {"local_preview", true}});
    const qint64 temporaryId = *messageId(temporary);
    if (type == QLatin1String("image")) {
        QImage picture;
        // Bytes that do not decode as a picture only cost the preview; the upload goes on.
        if (picture.loadFromData(media.bytes))
            m_bubbles->setLocalPreview(temporaryId, picture);
    }
    m_list->records()->appendRecords(Json::array({temporary}));
    setPendingMedia(std::nullopt);
    m_composer->clearText();
    render();
    scrollToNewest(true);
    bool reloadNeeded = false;
    std::optional<ApiException> failed;
    std::optional<Json> sent;
    const auto looked = std::make_shared<bool>(false);
    // Made from the filename, so sending the media again after it was put back yields the same
    // key, and the earlier attempt is looked for first.
    const QString writeKey = QStringLiteral("media:") + filename;
    const bool wasUnsettled = m_actions->isUnsettled(writeKey);
    {
        // The inner block ends the spinner before the outcome is told and before any reload or
        // poll.
        const Spinner spinner(m_composer, &ChatComposer::setSending);
        ApiClient* api = &m_session.api();
        MultipartOptions options;
        options.bytes = media.bytes;
        options.filename = filename;
        // The caption field is left out altogether when there is nothing to say.
        if (!caption.isEmpty())
            options.fields.append({QStringLiteral("caption"), caption});
        sent = co_await m_actions->run(
            {.request = [api, path = path(QStringLiteral("/media")), options] { return api->postMultipart(path, QStringLiteral("file"), options); },
             .onSuccess =
                 [&](const Json& answer) {
                     const Json data = dataOf(answer);
                     // An answer without an id cannot take the temporary message's place, so that
                     // message is dropped and the chat is reloaded once the send has finished.
                     if (!messageId(data)) {
                         dropTemporary(temporaryId);
                         reloadNeeded = true;
                         return;
                     }
                     // From now on the bubble draws the server's media.
                     Json replaced{{"direction", "outbound"}};
                     // Built anew instead of from the temporary message, so that the server's meta
                     // takes the place of the local one with its null url. A key the answer lacks
                     // falls back to the temporary value.
                     for (const char* key : {"id", "type", "body", "meta", "sent_at"})
                         replaced[key] = keptOr(data, key, temporary[key]);
                     replaceTemporary(temporaryId, std::move(replaced));
                 },
             .reload = false,
             .onFailure =
                 [&](const ApiException& failure) {
                     dropTemporary(temporaryId);
                     failed = failure;
                 },
             // A media message of its own: the message carries nothing of the
             // file, so another outbound one of its type (a colleague's) may be
             // it or not, unless it carries the caption sent.
             .lookup = [api, path = path(QStringLiteral("/messages")), lastKnown, type, caption, looked] {
                 *looked = true;
                 return findSentMessage(*api, path, lastKnown, [type, caption](const Json& message) -> std::optional<bool> {
                     // For an image sent with the caption "Red": an outbound video is ruled out,
                     // an image whose body is "Red" is a match, and an image with another body
                     // stays undecided. Without a caption, every outbound image after the last
                     // known message is undecided.
                     if (json::text(message, "type") != type)
                         return false;
                     if (!caption.isEmpty() && json::text(message, "body").trimmed() == caption)
                         return true;
                     return std::nullopt;
                 });
             },
             .writeKey = writeKey},
            busy);
    }
    if (!sent && !failed)
        dropTemporary(temporaryId);
    // The media and its caption come back unless they are known to have
    // arrived (or new ones were chosen or typed); sent again, they are looked
    // for first.
    if (!sent) {
        // Media and text are checked separately, so a newly picked file is kept even when the old
        // caption comes back, and the other way round.
        if (!m_pendingMedia)
            setPendingMedia(media);
        if (m_composer->text().trimmed().isEmpty())
            m_composer->setText(typed);
    }
    tellLostSend(*looked || wasUnsettled || (failed && failed->outcomeUnknown()), sent.has_value(), failed, type);
    busy.release();
    if (!sent)
        co_return;
    // A full reload brings the caption's message too, so the extra poll is only needed without
    // one.
    if (reloadNeeded)
        co_await load(LoadMode::quiet);
    else if (!caption.isEmpty())
        // The caption arrives as a message of its own: fetch it now.
        co_await m_poll->pollNow(true);
    changed();
}

void InboxChatPanel::tellLostSend(bool lost, bool arrived, const std::optional<ApiException>& failure, const QString& type)
{
    // Not sent after the question whether to send again: nothing to tell.
    if (!lost || (!arrived && !failure))
        return;
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    const bool text = type == QLatin1String("text");
    // For text this is "Message", for media the word of its kind, and both are capitalised because
    // they usually start the sentence. The English wording for an unknown outcome has it in the
    // middle and lowers it, as in "whether the photo arrived".
    const QString what = text ? l10n.pick(QStringLiteral("پیام"), QStringLiteral("Message")) : wordOf(type);
    QString told;
    // Arrival is tested first. After the check at the top, either arrived or failure is set, so
    // one of the three branches fills told.
    if (arrived)
        told = l10n.pick(QStringLiteral("%1 ارسال شد"), QStringLiteral("%1 sent")).arg(what);
    else if (failure && failure->outcomeUnknown())
        told = l10n.pick(QStringLiteral("معلوم نیست %1 رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید."),
                         QStringLiteral("Not known whether the %1 arrived; refresh the chat before sending it again."))
                   .arg(l10n.isFa() ? what : what.toLower());
    else if (failure)
        told = l10n.pick(QStringLiteral("%1 ارسال نشد: %2"), QStringLiteral("%1 was not sent: %2")).arg(what, failure->message());
    // In place of the lost answer's notice: what is known now.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->replace(told);
}

void InboxChatPanel::setPendingMedia(std::optional<PickedInstagramMedia> media)
{
    // The panel's copy decides what is sent and the composer's what is shown, so both change
    // together here and nowhere else in these methods.
    m_pendingMedia = std::move(media);
    m_composer->setPendingMedia(m_pendingMedia);
}

void InboxChatPanel::clearPendingMedia()
{
    setPendingMedia(std::nullopt);
}

OwnedTask<> InboxChatPanel::pickMedia()
{
    // Held for as long as the sheet is open, so no send can start and read the pending media while
    // another file is being chosen.
    auto busy = m_actions->hold();
    if (!busy)
        co_return;
    const Spinner spinner(m_composer, &ChatComposer::setPicking);
    std::optional<PickedInstagramMedia> picked = co_await pickInstagramMediaFromSheet(this);
    // Closing the sheet without a choice leaves earlier picked media in place; a new choice
    // replaces it.
    if (picked)
        setPendingMedia(std::move(picked));
}

OwnedTask<> InboxChatPanel::suggestDraft()
{
    // The draft answers the customer's last text. Without one the user is told so, and no request
    // is made.
    const std::optional<QString> text = lastInboundText(messages());
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    if (!text) {
        tell(l10n.pick(QStringLiteral("اول متن پیام یا کامنت مشتری لازم است."), QStringLiteral("Customer message or comment text is required first.")));
        co_return;
    }
    // Checked before the spinner is created, so a busy chat does not show drafting that never
    // starts.
    if (m_actions->isBusy())
        co_return;
    const Spinner spinner(m_composer, &ChatComposer::setDrafting);
    ApiClient* api = &m_session.api();
    co_await m_actions->run(
        {.request = [api, text = *text, id = m_id] { return smart_assistant::requestDraft(*api, text, QStringLiteral("dm"), id); },
         .onSuccess =
             [this](const Json& answer) {
                 const smart_assistant::Draft draft = smart_assistant::draftOf(answer);
                 // An empty draft changes nothing: what the user has typed stays, and no cost is
                 // told.
                 if (draft.text.isEmpty())
                     return;
                 // The draft replaces the whole field and is not sent; sending stays a step for
                 // the user.
                 m_composer->replaceText(draft.text);
                 const AppLocalizations& l10n = AppContext::of(this).l10n();
                 tell(l10n.pick(QStringLiteral("پیش\u200cنویس در فیلد قرار گرفت؛ ویرایش کنید و ارسال کنید."),
                                QStringLiteral("Draft placed in the field — edit and send."))
                      + QLatin1Char(' ') + l10n.pick(QStringLiteral("هزینه: "), QStringLiteral("Cost: ")) + AppFormatters::money(draft.costToman));
             },
         .reload = false});
}

OwnedTask<> InboxChatPanel::loadPendingReply()
{
    Json answer;
    try {
        // Goes to the server without the action runner, so it can run while the chat is busy and a
        // failure shows no notice.
        answer = co_await smart_assistant::fetchPendingReplies(m_session.api(), m_id);
    } catch (const std::exception&) {
        // The banner stays as it was; the next load asks again.
        co_return;
    }
    const Json replies = smart_assistant::pendingRepliesOf(answer);
    // The banner holds one reply, the first of the list. An empty value clears it when nothing is
    // pending.
    m_pendingBanner->setReply(replies.empty() ? Json() : replies.front());
}

OwnedTask<> InboxChatPanel::approvePendingReply(bool edited)
{
    // Read once before the request, since a load may put another reply in the banner while the
    // request is under way.
    const std::optional<qint64> replyId = m_pendingBanner->replyId();
    if (!replyId)
        co_return;
    // The banner's text is passed on only when the user edited it; otherwise no text goes along
    // and the id alone names the reply.
    const std::optional<QString> text = edited ? std::optional<QString>(m_pendingBanner->text()) : std::nullopt;
    ApiClient* api = &m_session.api();
    const std::optional<Json> sent =
        co_await m_actions->run({.request = [api, id = *replyId, text] { return smart_assistant::approve(*api, id, text); }, .reload = false});
    if (!sent)
        co_return;
    // Cleared only after a success, so a failed approval leaves the reply there to try again. The
    // quiet load then brings the chat up to date.
    m_pendingBanner->setReply(Json());
    co_await load(LoadMode::quiet);
    changed();
}

OwnedTask<> InboxChatPanel::rejectPendingReply()
{
    const std::optional<qint64> replyId = m_pendingBanner->replyId();
    if (!replyId)
        co_return;
    ApiClient* api = &m_session.api();
    // Rejecting adds no message to the chat, so unlike approving it neither reloads nor reports a
    // change.
    const std::optional<Json> rejected =
        co_await m_actions->run({.request = [api, id = *replyId] { return smart_assistant::reject(*api, id); }, .reload = false});
    // Another pending reply of the chat shows with the next load or new message.
    if (rejected)
        m_pendingBanner->setReply(Json());
}

OwnedTask<> InboxChatPanel::resumeAutomation()
{
    ApiClient* api = &m_session.api();
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [api, path = path(QStringLiteral("/resume-automation"))] { return api->post(path); },
         .successText = AppContext::of(this).l10n().pick(QStringLiteral("اتوماسیون دوباره فعال شد"), QStringLiteral("Automation resumed")),
         .onSuccess =
             [this](const Json& answer) {
                 // Starts from a copy of the conversation, so fields that the answer does not
                 // mention, such as the customer, are kept while its own keys overwrite the old
                 // ones.
                 Json merged = m_conversation.is_object() ? m_conversation : Json::object();
                 // Named so that it lives through the loop: items() refers to the object it was
                 // called on, and a temporary could be gone before the first step.
                 const Json data = dataOf(answer);
                 for (const auto& [key, value] : data.items())
                     merged[key] = value;
                 // Set after the merge, so it holds whatever the answer says or leaves out: an
                 // empty answer still turns a paused chat into a running one.
                 merged["automation_paused"] = false;
                 m_conversation = std::move(merged);
                 render();
             },
         .reload = false});
    if (answer)
        changed();
}

OwnedTask<> InboxChatPanel::createSupportTicket()
{
    ApiClient* api = &m_session.api();
    co_await m_actions->run({.request = [api, path = path(QStringLiteral("/support-ticket"))] { return api->post(path, Json::object()); },
                             .onSuccess =
                                 [this](const Json& answer) {
                                     const Json data = dataOf(answer);
                                     const Json& number = json::field(data, "number");
                                     // The ticket exists even when the answer names no number, so
                                     // success is told without one.
                                     if (number.is_null()) {
                                         tell(QStringLiteral("تیکت پشتیبانی ساخته شد"));
                                         return;
                                     }
                                     // A whole number is written as a count in the current
                                     // language; any other value, such as a code with letters, is
                                     // shown as its text.
                                     const std::optional<qint64> whole = json::integer(number);
                                     const QString shown =
                                         whole ? plainCount(*whole, AppContext::of(this).l10n()) : json::text(number);
                                     tell(QStringLiteral("تیکت #") + shown + QStringLiteral(" ساخته شد"));
                                 },
                             .reload = false,
                             // A ticket made from a chat names no chat the help desk's
                             // records show: when its answer is lost, nothing tells
                             // whether it was made, and making it again asks.
                             .lookup = []() -> QCoro::Task<std::optional<Json>> {
                                 answer::cannotTell();
                                 // The co_return also makes this lambda a coroutine, which its
                                 // Task return type needs.
                                 co_return std::nullopt;
                             },
                             .writeKey = QStringLiteral("supportTicket"),
                             .sent = Json::object()});
}

OwnedTask<> InboxChatPanel::createOrder()
{
    const Json& customer = customerOf(m_conversation);
    // An order needs a customer the server knows, so a missing record and one without an id both
    // stop here, with a notice that stays for four seconds.
    if (!customer.is_object() || json::field(customer, "id").is_null()) {
        tell(QStringLiteral("مشتری این گفتگو پیدا نشد"), longNotice);
        co_return;
    }
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    // The fields are copied before the form opens. Nothing of customer is used after the await, as
    // m_conversation can be replaced while the form is open.
    args.record = Json{{"id", json::field(customer, "id")},
                       {"name", json::field(customer, "name")},
                       {"phone", json::field(customer, "phone")},
                       {"channel", "instagram"},
                       {"username", json::field(customer, "username")}};
    args.conversationId = m_id;
    const QVariant saved = co_await Routes::open(RouteId::orderForm, std::move(args));
    // Only a 64-bit integer counts as the new order's number. Any other result, such as an empty
    // QVariant, tells nothing.
    if (saved.typeId() == QMetaType::LongLong)
        tell(QStringLiteral("سفارش #") + plainCount(saved.toLongLong(), AppContext::of(this).l10n()) + QStringLiteral(" ثبت شد"));
}

OwnedTask<> InboxChatPanel::openCustomer()
{
    const std::optional<qint64> id = customerId(m_conversation);
    // Without a customer id there is no page to open, and the call ends without a notice.
    if (!id)
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = *id;
    co_await Routes::open(RouteId::customerDetail, std::move(args));
}

OwnedTask<> InboxChatPanel::deleteConversation()
{
    // The question comes before the action runner is used, so the chat is not held busy while the
    // user decides.
    if (!co_await confirmDeleteChat(this))
        co_return;
    ApiClient* api = &m_session.api();
    const std::optional<Json> deleted = co_await m_actions->run(
        {.request = [api, path = path()] { return api->del(path); },
         .successText = AppContext::of(this).l10n().pick(QStringLiteral("گفتگو حذف شد"), QStringLiteral("Chat deleted")),
         .reload = false});
    if (!deleted)
        co_return;
    // The callback is optional. It runs before the page is popped, while the panel and its
    // surroundings still exist.
    if (m_callbacks.onDeleted)
        m_callbacks.onDeleted();
    // In the split view the panel stays where it is, and reacting to the deletion is left to the
    // callback.
    if (!m_panelEmbedded) {
        // Back to the inbox: the page around the panel goes.
        for (QWidget* page = parentWidget(); page; page = page->parentWidget()) {
            // Climbs from the panel to the nearest detail page and stops there, so pages further
            // out are never popped. Without such a page or a navigator nothing happens.
            if (auto* detail = qobject_cast<ConversationDetailPage*>(page)) {
                if (Navigator* navigator = Navigator::of(detail))
                    navigator->popPage(detail);
                break;
            }
        }
    }
}

OwnedTask<> InboxChatPanel::showAiUsage()
{
    Json answer;
    try {
        answer = co_await m_session.api().get(path(QStringLiteral("/ai-usage")));
    } catch (const ApiException& e) {
        // A failed read ends with the error's message, and no dialog opens.
        tell(e.message());
        co_return;
    }
    const Json usage = dataOf(answer);
    // A missing or non-numeric value counts as 0, and a fraction is cut off: 12.7 becomes 12.
    const auto whole = [&usage](const char* key) { return json::truncated(json::number(json::field(usage, key)).value_or(0)).value_or(0); };
    const qint64 replies = whole("replies");
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    QString text;
    // The number of replies alone decides: with none, the dialog says that nothing was recorded,
    // whatever the other fields hold.
    if (replies == 0) {
        text = l10n.pick(QStringLiteral("هنوز مصرفی برای این گفتگو ثبت نشده."), QStringLiteral("No assistant usage recorded for this chat yet."));
    } else {
        const QString cost = AppFormatters::money(json::number(json::field(usage, "total_cost_toman")).value_or(0));
        // Input and output tokens are shown as one sum: 3 replies with 1200 and 340 tokens read "3
        // replies · 1540 tokens · " followed by the cost.
        const qint64 tokens = whole("total_input_tokens") + whole("total_output_tokens");
        // The counts are bare ASCII figures in both languages, as on the
        // assistant's bubbles.
        text = QString::number(replies) + l10n.pick(QStringLiteral(" پاسخ · "), QStringLiteral(" replies · ")) + QString::number(tokens)
               + l10n.pick(QStringLiteral(" توکن · "), QStringLiteral(" tokens · ")) + cost;
    }
    co_await showUsageDialog(this, text);
}

} // namespace orvanta::inbox
