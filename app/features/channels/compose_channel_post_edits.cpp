// The composer's edits and its save: what was typed and chosen against what
// it opened with (leaving asks once something changed), and the post sent.
#include "features/channels/compose_channel_post_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_post_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <utility>

namespace orvanta::channels {

namespace {

// Sorted so that two lists compare equal whatever their order: "telegram, bale" matches "bale,
// telegram". Repeated entries are kept and count as a difference. Anything but an array gives an
// empty list.
QStringList textsOf(const Json& list)
{
    QStringList texts;
    if (list.is_array()) {
        for (const Json& item : list)
            texts << json::text(item);
    }
    texts.sort();
    return texts;
}

// Compares moments rather than spellings: 10:00Z and 13:30+03:30 on the same day are equal. A
// missing or unreadable time on either side counts as a match, so it cannot rule a post out by
// itself.
bool sameTime(const Json& stored, const Json& sent)
{
    const QDateTime a = QDateTime::fromString(json::text(stored), Qt::ISODateWithMs);
    const QDateTime b = QDateTime::fromString(json::text(sent), Qt::ISODateWithMs);
    // A time written in a form this client does not read tells nothing.
    return !a.isValid() || !b.isValid() || a == b;
}

// Whether a post of the list is the one this body made: its texts, targets
// and their chats, button, product, schedule and whether it has a picture.
bool isPostSent(const Json& post, const Json& body, bool withPicture)
{
    using answer::sameText;
    // Each check below can only rule the post out; what passes them all is taken as the one sent.
    if (!sameText(json::field(post, "title"), json::text(body, "title")) || !sameText(json::field(post, "body"), json::text(body, "body")))
        return false;
    const QStringList targets = textsOf(json::field(body, "target_channels"));
    if (textsOf(json::field(post, "target_channels")) != targets)
        return false;
    for (const auto& [platform, chat] : {std::pair{"telegram", "telegram_chat_id"}, std::pair{"bale", "bale_chat_id"}}) {
        // A chat counts only for a platform the post was sent to; one left over for an unticked
        // platform is ignored.
        if (targets.contains(QLatin1String(platform)) && !sameText(json::field(post, chat), json::text(body, chat)))
            return false;
    }
    // The type is compared only when the list gives it as a string; a post without it is not ruled
    // out here.
    if (const Json& type = json::field(post, "cta_button_type"); type.is_string() && json::text(type) != json::text(body, "cta_button_type"))
        return false;
    if (const std::optional<qint64> product = json::readId(json::field(body, "product_id"))) {
        const Json& linked = json::field(post, "product");
        // The linked product may come as a nested object with its own id or as a plain product_id;
        // either is read as an id before comparing.
        const Json& id = linked.is_object() ? json::field(linked, "id") : json::field(post, "product_id");
        if (json::readId(id) != product)
            return false;
    }
    // A body without a schedule has no time to compare, so the stored time is then ignored.
    if (json::field(body, "scheduled_at").is_string() && !sameTime(json::field(post, "scheduled_at"), json::field(body, "scheduled_at")))
        return false;
    // Rules out a picture where none was sent and a missing one where one was: an empty list with
    // withPicture true, or a filled list with it false. A post without a media list passes.
    if (const Json& media = json::field(post, "media_urls"); media.is_array() && media.empty() == withPicture)
        return false;
    const Json& buttons = json::field(body, "custom_buttons");
    if (!buttons.empty()) {
        const Json& stored = json::field(post, "custom_buttons");
        // Only the first button is compared. When nothing is stored, the conditional yields a null
        // value, and the const reference keeps that temporary alive for the checks below.
        const Json& first = stored.is_array() && !stored.empty() ? stored.front() : Json();
        if (!sameText(json::field(first, "text"), json::text(buttons.front(), "text"))
            || !sameText(json::field(first, "url"), json::text(buttons.front(), "url")))
            return false;
    }
    return true;
}

// A new post whose answer was lost, among the first page of the posts, where
// the list shows a post just made: one that page did not hold before.
QCoro::Task<std::optional<Json>> findPost(ApiClient& api, Json before, Json body, bool withPicture)
{
    // Without the list from before the send there is nothing to hold the page against: a post with
    // the same texts may have been there already.
    if (!before.is_array())
        answer::cannotTell();
    const Json posts = answer::dataList(co_await api.get(QStringLiteral("/channel-posts?page=1")));
    const auto isSent = [&](const Json& post) { return isPostSent(post, body, withPicture); };
    // A post whose id cannot be read counts as id 0.
    const auto id = [](const Json& post) { return Json(json::readId(json::field(post, "id")).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, posts, isSent, id)).answer();
}

} // namespace

// Needs m_form and has to run before the first render(), which reads m_edits. The texts are bound
// to their widgets one by one.
void ComposeChannelPostPage::bindForm()
{
    m_edits = new EditSession(this);
    m_edits->bind(QStringLiteral("title"), m_form->title);
    m_edits->bind(QStringLiteral("body"), m_form->body);
    m_edits->bind(QStringLiteral("telegram_chat_id"), m_form->telegram.field);
    m_edits->bind(QStringLiteral("bale_chat_id"), m_form->bale.field);
    m_edits->bind(QStringLiteral("button_text"), m_form->buttonText);
    m_edits->bind(QStringLiteral("button_link"), m_form->buttonLink);
    // The remaining choices live in m_draft and m_photo, not in one widget, so they are bound as a
    // single JSON value with its own getter and setter.
    m_edits->bind(QStringLiteral("choices"),
                  EditSession::Binding{nullptr, [this] { return choicesValue(); }, [this](const Json& value) { setChoices(value); }});
    connect(m_edits, &EditSession::changed, this, [this] { render(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { render(); });
}

// The counterpart of setChoices(): a key added here has to be read there too. An unset optional is
// written as null, so the keys are the same in every snapshot. The photo stands as its path, which
// makes another file another value.
Json ComposeChannelPostPage::choicesValue() const
{
    const auto optionalText = [](const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); };
    return Json{{"to_telegram", m_draft.toTelegram},
                {"to_bale", m_draft.toBale},
                {"cta_button_type", m_draft.buttonType.toStdString()},
                {"publish_now", m_draft.publishNow},
                {"scheduled_at", m_draft.scheduledAt ? Json(m_draft.scheduledAt->toString(Qt::ISODateWithMs).toStdString()) : Json()},
                {"image_url", optionalText(m_draft.imageUrl)},
                {"photo", m_photo ? Json(m_photo->path.toStdString()) : Json()}};
}

void ComposeChannelPostPage::setChoices(const Json& value)
{
    // Comparing with true turns a missing or non-boolean value into false.
    m_draft.toTelegram = json::field(value, "to_telegram") == true;
    m_draft.toBale = json::field(value, "to_bale") == true;
    m_draft.buttonType = json::text(value, "cta_button_type");
    m_draft.publishNow = json::field(value, "publish_now") == true;
    const Json& when = json::field(value, "scheduled_at");
    m_draft.scheduledAt = when.is_string() ? std::optional(QDateTime::fromString(json::text(when), Qt::ISODateWithMs)) : std::nullopt;
    const Json& image = json::field(value, "image_url");
    m_draft.imageUrl = image.is_string() ? std::optional(json::text(image)) : std::nullopt;
    // The value carries only the path of a photo, not its picture. So null drops the picked photo,
    // while a path leaves m_photo as it is.
    if (json::field(value, "photo").is_null() && m_photo) {
        m_photo.reset();
        m_form->photo->setImage({});
    }
    render();
}

// A true result means the posts may have changed: a post was recorded while the form went on
// changing, or the edit session still counts as unsettled. Otherwise the result is an invalid
// QVariant.
QVariant ComposeChannelPostPage::popResult() const
{
    return m_recorded || m_edits->isUnsettled() ? QVariant(true) : QVariant();
}

bool ComposeChannelPostPage::isSaving() const
{
    return m_edits->isSaving();
}

bool ComposeChannelPostPage::isGenerating() const
{
    return m_productDraft->isFetching();
}

// The texts live in the widgets and the choices in m_draft, whose own text fields may be stale
// after applyPost(). Saving and the preview therefore go through this merged copy, not through
// m_draft.
ChannelPostDraft ComposeChannelPostPage::draft() const
{
    ChannelPostDraft d = m_draft;
    d.title = m_form->title->text();
    d.body = m_form->body->toPlainText();
    d.telegramChat = m_form->telegram.field->text();
    d.baleChat = m_form->bale.field->text();
    d.buttonText = m_form->buttonText->text();
    d.buttonLink = m_form->buttonLink->text();
    return d;
}

OwnedTask<> ComposeChannelPostPage::save()
{
    // The form's save button is disabled only while an action is busy, so this check is also what
    // holds it back until load() has set the content.
    if (actions().isBusy() || !state().hasContent())
        co_return;
    // Taken once, so the refusal check and the body are based on the same state of the form.
    const ChannelPostDraft d = draft();
    if (const std::optional<QString> refusal = d.refusal(QDateTime::currentDateTime())) {
        showSnack(*refusal);
        co_return;
    }
    const Json body = d.saveBody();
    // An opened post is written to its own path; a new one, or a record that yields an empty path,
    // goes to the collection.
    QString path = m_post ? channel_post::path(*m_post) : QString();
    if (path.isEmpty())
        path = QStringLiteral("/channel-posts");
    // A picked file needs a multipart request, so the body is turned into form fields beside it;
    // without one the body goes out as JSON.
    std::optional<MultipartOptions> photo;
    if (m_photo) {
        photo.emplace();
        photo->filePath = m_photo->path;
        photo->fields = ChannelPostDraft::formFields(body);
    }
    // A new post (which may publish at once) goes out once; an opened one is
    // written whole again, which is safe to repeat.
    PageActions::Lookup lookup;
    if (!m_post) {
        // A picture is either the picked file or an address in media_urls; both should show up in
        // the stored post's media list.
        const bool withPicture = photo.has_value() || !json::field(body, "media_urls").empty();
        // The body and the known posts are copied, so the search is for what was sent even if the
        // form changes meanwhile.
        lookup = [api = &m_session.api(), before = m_knownPosts, body, withPicture] { return findPost(*api, before, body, withPicture); };
    }
    const bool saved = co_await m_edits->save(
        {.request = [this, path, body, photo](const Json&) {
             return photo ? m_session.api().postMultipart(path, QStringLiteral("photo"), *photo) : m_session.api().post(path, body);
         },
         .successText = QStringLiteral("پست ذخیره شد."),
         .lookup = std::move(lookup),
         // The post sent before the form changed is recorded: the list reads
         // again when the page closes; the change stays on the form.
         .onEarlier = [this](const Json&) { m_recorded = true; }});
    // The page stays open with its form when the save did not go through.
    if (!saved)
        co_return;
    // The pop comes last, as the page is finished after it; true is the same result popResult()
    // gives for a recorded post.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, QVariant(true));
}

} // namespace orvanta::channels
