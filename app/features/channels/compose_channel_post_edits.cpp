// The composer's edits and its save: what was typed and chosen against what
// it opened with (leaving asks once something changed), and the post sent.
#include "features/channels/compose_channel_post_page.h"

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
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvanta::channels {

void ComposeChannelPostPage::bindForm()
{
    m_edits = new EditSession(this);
    m_edits->bind(QStringLiteral("title"), m_form->title);
    m_edits->bind(QStringLiteral("body"), m_form->body);
    m_edits->bind(QStringLiteral("telegram_chat_id"), m_form->telegram.field);
    m_edits->bind(QStringLiteral("bale_chat_id"), m_form->bale.field);
    m_edits->bind(QStringLiteral("button_text"), m_form->buttonText);
    m_edits->bind(QStringLiteral("button_link"), m_form->buttonLink);
    m_edits->bind(QStringLiteral("choices"),
                  EditSession::Binding{nullptr, [this] { return choicesValue(); }, [this](const Json& value) { setChoices(value); }});
    connect(m_edits, &EditSession::changed, this, [this] { render(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { render(); });
}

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
    m_draft.toTelegram = json::field(value, "to_telegram") == true;
    m_draft.toBale = json::field(value, "to_bale") == true;
    m_draft.buttonType = json::text(value, "cta_button_type");
    m_draft.publishNow = json::field(value, "publish_now") == true;
    const Json& when = json::field(value, "scheduled_at");
    m_draft.scheduledAt = when.is_string() ? std::optional(QDateTime::fromString(json::text(when), Qt::ISODateWithMs)) : std::nullopt;
    const Json& image = json::field(value, "image_url");
    m_draft.imageUrl = image.is_string() ? std::optional(json::text(image)) : std::nullopt;
    if (json::field(value, "photo").is_null() && m_photo) {
        m_photo.reset();
        m_form->photo->setImage({});
    }
    render();
}

bool ComposeChannelPostPage::isSaving() const
{
    return m_edits->isSaving();
}

bool ComposeChannelPostPage::isGenerating() const
{
    return m_productDraft->isFetching();
}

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
    if (actions().isBusy() || !state().hasContent())
        co_return;
    const ChannelPostDraft d = draft();
    if (const std::optional<QString> refusal = d.refusal(QDateTime::currentDateTime())) {
        showSnack(*refusal);
        co_return;
    }
    const Json body = d.saveBody();
    QString path = m_post ? channel_post::path(*m_post) : QString();
    if (path.isEmpty())
        path = QStringLiteral("/channel-posts");
    std::optional<MultipartOptions> photo;
    if (m_photo) {
        photo.emplace();
        photo->filePath = m_photo->path;
        photo->fields = ChannelPostDraft::formFields(body);
    }
    const bool saved = co_await m_edits->save(
        {.request = [this, path, body, photo](const Json&) {
             return photo ? m_session.api().postMultipart(path, QStringLiteral("photo"), *photo) : m_session.api().post(path, body);
         },
         .successText = QStringLiteral("پست ذخیره شد.")});
    if (!saved)
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, QVariant(true));
}

} // namespace orvanta::channels
