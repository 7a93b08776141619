/*
 * Composes the Persian texts for product, category and channel links, and reads loosely typed
 * numbers and ids into checked values. The functions keep no state, and the two readers answer
 * unusable input with an empty optional instead of an error. Only the payment pair is linked:
 * withPaymentHint puts the text from paymentFailureText into a new exception.
 */
#include "features/inbox/inbox_selling.h"

#include "core/l10n/app_formatters.h"

#include <QStringList>

namespace orvanta::inbox::selling {

QString productLinkText(LinkKind kind, const QString& name, const QString& link)
{
    const QString line = kind == LinkKind::telegram ? QStringLiteral("🔗 خرید در تلگرام:")
                         : kind == LinkKind::bale   ? QStringLiteral("🔗 خرید در بله:")
                                                    : QStringLiteral("🔗 مشاهده در سایت:");
    return (QStringLiteral("🛍 ") + (name.isEmpty() ? QStringLiteral("محصول") : name) + QLatin1Char('\n') + line + QLatin1Char('\n') + link)
        .trimmed();
}

QString categoryText(const Json& category, const InboxChannelLinks& links)
{
    QString name = json::text(category, "name");
    // Only a null name gets the fallback word; an empty string would leave the quotes empty.
    if (json::field(category, "name").is_null())
        name = QStringLiteral("دسته");
    QStringList lines{QStringLiteral("📂 دسته «") + name + QStringLiteral("»")};
    if (links.telegramShop)
        lines << QStringLiteral("🤖 تلگرام: ") + *links.telegramShop;
    if (links.baleShop)
        lines << QStringLiteral("💬 بله: ") + *links.baleShop;
    if (links.website)
        lines << QStringLiteral("🌐 سایت: ") + *links.website;
    // The header alone splits into one part, which brings in the invitation. A link line counts
    // even when its link is empty, because its label survives the trim.
    if (lines.join(QLatin1Char('\n')).trimmed().split(QLatin1Char('\n')).size() < 2)
        lines << QStringLiteral("برای مشاهده محصولات این دسته از فروشگاه ما دیدن کنید.");
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString channelLinkText(const QString& label, const QString& link)
{
    return (QStringLiteral("🔗 ") + label + QStringLiteral(":\n") + link).trimmed();
}

NumberField readNumberField(const QString& text)
{
    const QString ascii = AppFormatters::toEnDigits(text).trimmed();
    NumberField field;
    // A fraction: a decimal mark (".", or the Arabic one) between digits.
    for (qsizetype i = 1; i + 1 < ascii.size(); ++i) {
        const QChar c = ascii[i];
        if ((c == QLatin1Char('.') || c == QChar(0x066B)) && ascii[i - 1].isDigit() && ascii[i + 1].isDigit())
            field.decimal = true;
    }
    // The decimal mark is dropped like any separator: "12.5" gives 125 with `decimal` set, so
    // check the flag before using the value.
    QString digits;
    for (const QChar c : ascii) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // Fifteen digits always fit a qint64, so the conversion below cannot overflow. Leading zeros
    // count towards the limit, and `decimal` may be set even when no value is returned.
    if (digits.isEmpty() || digits.size() > 15)
        return field;
    field.value = digits.toLongLong();
    return field;
}

QString paymentFailureText(const QString& message)
{
    // The refusal is recognised by its wording alone, so a message phrased differently passes
    // through without the hint.
    if (message.contains(QStringLiteral("پیکربندی")) || message.contains(QStringLiteral("فعال نیست")))
        return message + QStringLiteral(" از منو → تنظیمات فروشگاه و کانال\u200Cها → پرداخت فروشگاه تنظیم کنید.");
    return message;
}

ApiException withPaymentHint(const ApiException& failure)
{
    ApiException hinted(paymentFailureText(failure.message()), failure.statusCode(), failure.outcomeUnknown());
    // The constructor does not take these two, so they are copied one by one or the new exception
    // would lose them.
    hinted.setFieldErrors(failure.fieldErrors());
    hinted.setReason(failure.reason());
    return hinted;
}

std::optional<qint64> showcaseId(const Json& product)
{
    const Json& id = json::field(product, "id");
    std::optional<qint64> value;
    if (id.is_number())
        value = json::wholePart(id);
    else
        value = json::integer(Json(json::text(id).trimmed().toStdString()));
    // Tested after the cut to a whole number, so 0.5 becomes 0 and is refused.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace orvanta::inbox::selling
