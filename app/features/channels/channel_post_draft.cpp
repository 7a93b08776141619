/*
 * Converts a channel post between the backend's JSON, an editable draft and the two request forms.
 * fromPost fills a draft from a stored post and replaces a button type the composer could not
 * offer. refusal judges the draft, saveBody turns it into JSON, and formFields flattens that JSON
 * into text fields. saveBody does not run the checks itself, so callers need to ask refusal first;
 * both pass chat ids through chatId, so the value checked is the value sent.
 */
#include "features/channels/channel_post_draft.h"

#include "core/l10n/app_formatters.h"

#include <QUrl>

namespace orvanta::channels {

const QString ChannelPostDraft::customChannel = QStringLiteral("__custom__");

namespace {

QString textOr(const Json& post, const char* key)
{
    return json::text(post, key);
}

} // namespace

// Fields missing from the post keep the draft's defaults or become empty text, so a partial post
// still gives a usable draft.
ChannelPostDraft ChannelPostDraft::fromPost(const Json& post)
{
    ChannelPostDraft d;
    d.title = textOr(post, "title");
    d.body = textOr(post, "body");
    d.telegramChat = textOr(post, "telegram_chat_id");
    d.baleChat = textOr(post, "bale_chat_id");
    const Json& targets = json::field(post, "target_channels");
    // Only a missing or non-array target list falls back to Telegram. An empty array is kept as it
    // is and selects neither channel, which refusal then reports.
    const Json list = targets.is_array() ? targets : Json::array({"telegram"});
    d.toTelegram = std::find(list.begin(), list.end(), Json("telegram")) != list.end();
    d.toBale = std::find(list.begin(), list.end(), Json("bale")) != list.end();
    const Json& product = json::field(post, "product");
    // An embedded product object wins over the bare product_id, which is read only without one.
    // Name and image stay unset when empty, so callers can tell "none" from a blank string.
    if (product.is_object()) {
        d.productId = json::readId(json::field(product, "id"));
        const QString name = json::text(product, "name");
        if (!name.isEmpty())
            d.productName = name;
        const QString image = json::text(product, "primary_image_url");
        if (!image.isEmpty())
            d.productImage = image;
    } else {
        d.productId = json::readId(json::field(post, "product_id"));
    }
    const QString type = json::text(post, "cta_button_type");
    // A post without a type is first taken as buy_product and then checked against the product:
    // with product 7 it stays, without a product it ends as bot_home. The check therefore has to
    // follow the reading of productId.
    d.buttonType = type.isEmpty() ? QStringLiteral("buy_product") : type;
    // The type menu offers buying only with a product.
    if (d.buttonType == QLatin1String("buy_product") && !d.productId)
        d.buttonType = QStringLiteral("bot_home");
    // The draft holds one picture, so only the first entry is read; saveBody writes at most one as
    // well.
    const Json& media = json::field(post, "media_urls");
    if (media.is_array() && !media.empty() && !json::text(media.front()).isEmpty())
        d.imageUrl = json::text(media.front());
    // Any non-null schedule switches off immediate publishing, even when the date cannot be
    // parsed. Such a draft has no time, and refusal asks for one instead of letting the post go
    // out at once.
    if (const Json& when = json::field(post, "scheduled_at"); !when.is_null()) {
        d.scheduledAt = AppFormatters::tryParseDate(when);
        d.publishNow = false;
    }
    const Json& buttons = json::field(post, "custom_buttons");
    if (buttons.is_array() && !buttons.empty()) {
        d.buttonText = json::text(buttons.front(), "text");
        d.buttonLink = json::text(buttons.front(), "url");
    }
    return d;
}

const QList<ChannelPostChoice>& ChannelPostDraft::templates()
{
    static const QList<ChannelPostChoice> list{
        {QStringLiteral("sale"), QStringLiteral("فروش ویژه / حراج")},
        {QStringLiteral("new"), QStringLiteral("محصول جدید")},
        {QStringLiteral("restock"), QStringLiteral("شارژ مجدد")},
        {QStringLiteral("simple"), QStringLiteral("متن ساده")},
    };
    return list;
}

// Built anew on each call because the first entry depends on the product. Positions shift with it:
// bot_home is at index 1 with a product and 0 without, so select by value, not by index.
QList<ChannelPostChoice> ChannelPostDraft::buttonTypes(bool withProduct)
{
    QList<ChannelPostChoice> list;
    if (withProduct)
        list.append({QStringLiteral("buy_product"), QStringLiteral("🛍 خرید مستقیم محصول در ربات (دیپ\u200Cلینک هوشمند)")});
    list.append({QStringLiteral("bot_home"), QStringLiteral("🏪 ورود به فروشگاه در ربات")});
    list.append({QStringLiteral("custom"), QStringLiteral("🔗 دکمه دلخواه (متن و لینک اختصاصی)")});
    list.append({QStringLiteral("none"), QStringLiteral("بدون دکمه شیشه\u200Cای")});
    return list;
}

QString ChannelPostDraft::previewButtonLabel() const
{
    if (buttonType == QLatin1String("buy_product"))
        return QStringLiteral("🛍 خرید سریع در ربات");
    if (buttonType == QLatin1String("bot_home"))
        return QStringLiteral("🏪 ورود به ربات فروشگاه");
    // An unnamed custom button shows a placeholder in the preview only; saveBody drops a button
    // without text.
    if (buttonType == QLatin1String("custom"))
        return buttonText.isEmpty() ? QStringLiteral("دکمه دلخواه") : buttonText;
    return {};
}

QString ChannelPostDraft::chatId(const QString& typed)
{
    return AppFormatters::toEnDigits(typed.trimmed());
}

bool ChannelPostDraft::isAllowedLink(const QString& link)
{
    // Strict parsing makes malformed input invalid instead of having Qt correct it silently.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return false;
    if (scheme == QLatin1String("tg"))
        return !url.path().isEmpty() || !url.host().isEmpty() || url.hasQuery();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString ChannelPostDraft::scheduleWire(const QDateTime& when)
{
    // Times with a zone are normalised to UTC: 12:00 at +03:30 becomes 08:30 with "Z". Local times
    // go out as they read on the clock, with no suffix.
    if (when.timeSpec() == Qt::UTC || when.timeSpec() == Qt::OffsetFromUTC)
        return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QString> ChannelPostDraft::refusal(const QDateTime& now) const
{
    if (body.trimmed().isEmpty())
        return QStringLiteral("متن پست نمی\u200Cتواند خالی باشد.");
    if (!toTelegram && !toBale)
        return QStringLiteral("حداقل یک کانال مقصد (تلگرام یا بله) را انتخاب کنید.");
    if (toTelegram && chatId(telegramChat).isEmpty())
        return QStringLiteral("شناسه یا آیدی کانال تلگرام را وارد کنید.");
    if (toBale && chatId(baleChat).isEmpty())
        return QStringLiteral("شناسه یا آیدی کانال بله را وارد کنید.");
    // An empty link is accepted for a custom button; saveBody then sends the post without a
    // button.
    if (buttonType == QLatin1String("custom") && !buttonLink.trimmed().isEmpty() && !isAllowedLink(buttonLink))
        return QStringLiteral("لینک دکمه باید با http://، https:// یا tg:// شروع شود.");
    if (!publishNow) {
        if (!scheduledAt)
            return QStringLiteral("تاریخ و ساعت ارسال را انتخاب کنید.");
        // A time equal to now is refused too. now is a parameter, so the caller decides which
        // clock counts.
        if (*scheduledAt <= now)
            return QStringLiteral("زمان ارسال باید در آینده باشد.");
    }
    return std::nullopt;
}

Json ChannelPostDraft::saveBody() const
{
    Json targets = Json::array();
    if (toTelegram)
        targets.push_back("telegram");
    if (toBale)
        targets.push_back("bale");
    Json media = Json::array();
    if (imageUrl && !imageUrl->isEmpty())
        media.push_back(imageUrl->toStdString());
    Json buttons = Json::array();
    const QString text = buttonText.trimmed();
    const QString link = buttonLink.trimmed();
    // Both parts are required, and text left over from an earlier choice is ignored once the type
    // is no longer custom.
    if (buttonType == QLatin1String("custom") && !text.isEmpty() && !link.isEmpty())
        buttons.push_back(Json{{"text", text.toStdString()}, {"url", link.toStdString()}});
    Json body = Json::object();
    body["title"] = title.trimmed().toStdString();
    // The local JSON object hides the member of the same name, hence this->body for the post's
    // text.
    body["body"] = this->body.trimmed().toStdString();
    body["target_channels"] = std::move(targets);
    body["telegram_chat_id"] = chatId(telegramChat).toStdString();
    body["bale_chat_id"] = chatId(baleChat).toStdString();
    body["cta_button_type"] = buttonType.toStdString();
    body["product_id"] = productId ? Json(*productId) : Json();
    body["media_urls"] = std::move(media);
    body["custom_buttons"] = std::move(buttons);
    body["publish_now"] = publishNow;
    // scheduled_at is left out entirely for an immediate post, even if the draft still holds a
    // time.
    if (!publishNow && scheduledAt)
        body["scheduled_at"] = scheduleWire(*scheduledAt).toStdString();
    return body;
}

QList<std::pair<QString, QString>> ChannelPostDraft::formFields(const Json& body)
{
    QList<std::pair<QString, QString>> fields;
    // Buttons become indexed pairs, nulls are skipped, other arrays are joined by commas and the
    // rest is sent as text. An empty media list still yields a field with an empty value, while an
    // empty button list yields none.
    for (const auto& [key, value] : body.items()) {
        const QString name = QString::fromStdString(key);
        if (key == "custom_buttons") {
            int index = 0;
            for (const Json& button : value) {
                const QString prefix = QStringLiteral("custom_buttons[%1]").arg(index++);
                fields.append({prefix + QStringLiteral("[text]"), json::text(button, "text")});
                fields.append({prefix + QStringLiteral("[url]"), json::text(button, "url")});
            }
        } else if (value.is_null()) {
            continue;
        } else if (value.is_array()) {
            QStringList parts;
            for (const Json& item : value)
                parts.append(json::text(item));
            fields.append({name, parts.join(QLatin1Char(','))});
        } else {
            fields.append({name, json::text(value)});
        }
    }
    return fields;
}

} // namespace orvanta::channels
