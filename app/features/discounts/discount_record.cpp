/*
 * Turns stored discount records into display text, list queries and form values, and turns form
 * values back into a request body. These are free functions that share no changing state. Numbers
 * that were typed or stored as text go through parseNumber(), on which parseInt(), idList(),
 * optionalNumberText(), checkForm() and formBody() build. A form is filled by formValues(), judged
 * by checkForm() and written by formBody(). formBody() refuses nothing and puts null or a default
 * in place of unreadable input, so checkForm() has to come first.
 */
#include "features/discounts/discount_record.h"

#include "core/l10n/app_formatters.h"

#include <QTimeZone>

#include <cmath>

namespace orvanta::discounts {

namespace {

// Null is settled here, so the list label for a null status is an empty string.
QString statusText(const Json& status)
{
    return status.is_null() ? QString() : json::text(status);
}

// A value that cannot be read as a number counts as 0, so the money and percent figures have
// something to format.
double numberOf(const Json& value)
{
    return json::number(value).value_or(0);
}

} // namespace

const QStringList& statuses()
{
    // Built on the first call and kept, so the returned reference stays valid for later use.
    static const QStringList list{QStringLiteral("active"), QStringLiteral("scheduled"), QStringLiteral("expired"),
                                  QStringLiteral("depleted"), QStringLiteral("inactive")};
    return list;
}

QString listStatusLabel(const Json& status)
{
    const QString s = statusText(status);
    if (s == QLatin1String("active"))
        return QStringLiteral("فعال");
    if (s == QLatin1String("scheduled"))
        return QStringLiteral("آینده");
    if (s == QLatin1String("expired"))
        return QStringLiteral("منقضی");
    if (s == QLatin1String("depleted"))
        return QStringLiteral("پر شده");
    if (s == QLatin1String("inactive"))
        return QStringLiteral("غیرفعال");
    // An unknown status shows its raw text. An empty result lets summary() leave the part out.
    return s;
}

QString detailStatusLabel(const Json& status)
{
    // Null has to be caught before the fall-through below, because the list's wording for it is an
    // empty string and not a dash.
    if (status.is_null())
        return QStringLiteral("-");
    const QString s = statusText(status);
    if (s == QLatin1String("scheduled"))
        return QStringLiteral("زمان\u200Cبندی\u200Cشده");
    if (s == QLatin1String("depleted"))
        return QStringLiteral("ظرفیت تمام");
    // Only two statuses are worded differently here, so a new status needs its label in
    // listStatusLabel() alone.
    return listStatusLabel(status);
}

QString typeLabel(const Json& type)
{
    const QString t = json::text(type);
    if (t == QLatin1String("fixed"))
        return QStringLiteral("مبلغ ثابت");
    if (t == QLatin1String("free_shipping"))
        return QStringLiteral("ارسال رایگان");
    // Any other type reads as a percentage, in line with the last branch of summary() and with the
    // default formValues() gives a null type.
    return QStringLiteral("درصدی");
}

QString channelLabel(const Json& channel)
{
    const QString c = json::text(channel);
    if (c == QLatin1String("telegram"))
        return QStringLiteral("تلگرام");
    if (c == QLatin1String("bale"))
        return QStringLiteral("بله");
    if (c == QLatin1String("instagram"))
        return QStringLiteral("اینستاگرام");
    if (c == QLatin1String("hub"))
        return QStringLiteral("پنل");
    // "all" and any unknown channel share this label.
    return QStringLiteral("همه");
}

QueryList listQuery(const QString& search, const std::optional<QString>& status)
{
    QueryList query;
    // Digits are converted first, so a code typed as "۱۲" is searched as "12". A search of blanks
    // alone adds no "q".
    const QString q = AppFormatters::toEnDigits(search).trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    if (status)
        query.append({QStringLiteral("status"), *status});
    return query;
}

namespace {

qint64 usedCount(const Json& record)
{
    const std::optional<double> used = json::number(json::field(record, "used_count"));
    // A count that is missing or unreadable shows as 0 and does not blank the whole usage text.
    return used ? json::truncated(*used).value_or(0) : 0;
}

// "∞" without a limit, "-" for one no number can be (1e300).
QString limitText(const Json& maxUses)
{
    if (maxUses.is_null())
        return QStringLiteral("∞");
    return json::text(maxUses).isEmpty() ? QStringLiteral("-") : json::text(maxUses);
}

} // namespace

QString usage(const Json& record)
{
    // The stored figures as they are: plain ASCII digits, never grouped.
    return QStringLiteral("مصرف: ") + QString::number(usedCount(record)) + QStringLiteral(" / ")
           + limitText(json::field(record, "max_uses"));
}

QString usageFigures(const Json& record)
{
    const Json& maxUses = json::field(record, "max_uses");
    const std::optional<double> limit = json::number(maxUses);
    // A numeric limit is formatted like the used count. Only when max_uses is no number does
    // limitText() choose between the infinity sign, the dash and the raw text.
    return AppFormatters::integer(usedCount(record)) + QStringLiteral(" / ")
           + (limit ? AppFormatters::integer(*limit) : limitText(maxUses));
}

// Collects the parts in display order and joins them at the end. A 20 percent code used 3 times
// out of 10 gives its title, the 20 with a percent sign, "3 / 10" behind the usage label, and the
// status. The amount and the usage are added unconditionally, so a code without title or status
// still has a subtitle.
QString summary(const Json& code)
{
    QStringList parts;
    const QString title = json::text(code, "title");
    if (!title.isEmpty())
        parts << title;
    const QString type = json::text(code, "type");
    const double value = numberOf(json::field(code, "value"));
    if (type == QLatin1String("free_shipping"))
        parts << QStringLiteral("ارسال رایگان");
    else if (type == QLatin1String("fixed"))
        parts << AppFormatters::money(value);
    else
        parts << AppFormatters::integer(value) + QStringLiteral("٪");
    parts << usage(code);
    const QString status = listStatusLabel(json::field(code, "status"));
    if (!status.isEmpty())
        parts << status;
    return AppFormatters::joined(parts);
}

QString rowTitle(const Json& code)
{
    return json::text(code, "code") + QStringLiteral(" · ") + typeLabel(json::field(code, "type"));
}

QList<std::pair<QString, QString>> reportFigures(const Json& report)
{
    // The server's counts as they are: plain ASCII digits, never grouped.
    const auto plain = [&report](const char* key) {
        const Json& value = json::field(report, key);
        // A count the report lacks shows as 0, so the card keeps its four figures.
        return value.is_null() ? QStringLiteral("0") : json::text(value);
    };
    return {{QStringLiteral("کدها"), plain("codes_total")},
            {QStringLiteral("فعال"), plain("codes_active")},
            {QStringLiteral("تخفیف داده\u200Cشده"), AppFormatters::money(numberOf(json::field(report, "total_discount_given")))},
            {QStringLiteral("سفارش با تخفیف"), plain("orders_with_discount")}};
}

// The code goes on the first line exactly as passed, and the second line says where to enter it.
// "all" and unknown channels get the sentence that names Telegram, Bale and Instagram together.
QString invitationText(const QString& code, const QString& channel)
{
    QString sentence;
    if (channel == QLatin1String("instagram"))
        sentence = QStringLiteral("در دایرکت اینستاگرام هنگام پرداخت وارد کنید.");
    else if (channel == QLatin1String("hub"))
        sentence = QStringLiteral("در پنل هنگام ثبت سفارش وارد کنید.");
    else if (channel == QLatin1String("telegram"))
        sentence = QStringLiteral("در ربات تلگرام هنگام پرداخت وارد کنید.");
    else if (channel == QLatin1String("bale"))
        sentence = QStringLiteral("در ربات بله هنگام پرداخت وارد کنید.");
    else
        sentence = QStringLiteral("در تلگرام، بله یا دایرکت اینستاگرام هنگام پرداخت وارد کنید.");
    return QStringLiteral("کد تخفیف فروشگاه ما: ") + code + QLatin1Char('\n') + sentence;
}

// Yields a JSON integer or a JSON real depending on whether a point was typed: "۱۲,۵۰۰" becomes
// the integer 12500 and "12.5" the real 12.5. "1e3" has no point, so it is tried as an integer and
// gives none.
std::optional<Json> parseNumber(const QString& text)
{
    QString t = AppFormatters::toEnDigits(text);
    // The conversions below reject grouping marks, so the Latin comma, the Arabic comma and spaces
    // go first. Their positions are not checked: "1,2,3" reads as 123.
    t.remove(QLatin1Char(',')).remove(QChar(0x060C)).remove(QLatin1Char(' '));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (!t.contains(QLatin1Char('.'))) {
        const qint64 whole = t.toLongLong(&ok);
        // The cast comes before std::abs because the smallest qint64 has no positive counterpart.
        // A whole number beyond the limit gives none and is not retried as a real.
        if (ok && std::abs(static_cast<double>(whole)) <= json::kMaxMagnitude)
            return Json(whole);
        return std::nullopt;
    }
    const double real = t.toDouble(&ok);
    // NaN compares false with any limit, so the magnitude test alone would let it through.
    if (!ok || !std::isfinite(real) || std::abs(real) > json::kMaxMagnitude)
        return std::nullopt;
    return Json(real);
}

std::optional<qint64> parseInt(const QString& text)
{
    const std::optional<Json> number = parseNumber(text);
    if (!number)
        return std::nullopt;
    // Integers and reals both pass through double here, so a typed fraction is handed to
    // truncated() and not refused.
    return json::truncated(number->get<double>());
}

QString optionalNumberText(const Json& value)
{
    if (value.is_null())
        return {};
    // The stored text is parsed again to bring it to one plain form: "12,500" is shown as "12500".
    // Text that cannot be parsed is returned unchanged, so the user sees what is stored.
    const std::optional<Json> parsed = parseNumber(json::text(value));
    if (!parsed)
        return json::text(value);
    if (parsed->is_number_integer())
        return QString::number(parsed->get<qint64>());
    return json::decimalText(parsed->get<double>());
}

QList<qint64> idList(const Json& value)
{
    QList<qint64> ids;
    if (!value.is_array())
        return ids;
    for (const Json& item : value) {
        // An unreadable item becomes 0 and is dropped by the same test as zero and negative ids.
        // Duplicates stay: 3, -1, 3 gives 3, 3.
        const qint64 id = parseInt(json::text(item)).value_or(0);
        if (id > 0)
            ids << id;
    }
    return ids;
}

std::optional<qint64> idOfOption(const Json& option)
{
    const std::optional<qint64> id = parseInt(json::text(option, "id"));
    // Follows the rule of idList(): an id of 0 or below counts as no id.
    return id && *id > 0 ? id : std::nullopt;
}

// Maps a record to the form's texts and flags. Null fields take the defaults that FormValues
// declares, so a template holding only a few keys still fills a usable form.
FormValues formValues(const Json& record)
{
    FormValues v;
    v.title = json::text(record, "title");
    v.code = json::text(record, "code");
    const Json& type = json::field(record, "type");
    v.type = type.is_null() ? QStringLiteral("percent") : json::text(type);
    // Free shipping has no amount, so a stored figure is ignored here, and formBody() sends 0 for
    // it as well.
    v.value = v.type == QLatin1String("free_shipping") ? QStringLiteral("0") : json::text(record, "value");
    v.maxDiscount = optionalNumberText(json::field(record, "max_discount_amount"));
    v.maxUses = optionalNumberText(json::field(record, "max_uses"));
    const std::optional<double> perUser = json::number(json::field(record, "max_uses_per_user"));
    // A missing or unreadable limit per user becomes 1, the same fallback formBody() uses.
    v.perUser = QString::number(perUser ? json::truncated(*perUser).value_or(1) : 1);
    v.minAmount = optionalNumberText(json::field(record, "min_order_amount"));
    const Json& channel = json::field(record, "channel");
    v.channel = channel.is_null() ? QStringLiteral("all") : json::text(channel);
    v.firstOrderOnly = json::field(record, "first_order_only") == Json(true);
    // The comparisons differ on purpose of the default: stackable and is_active stay on unless the
    // record holds a real false, while first_order_only and auto_suggest need a real true.
    v.stackable = json::field(record, "stackable") != Json(false);
    v.autoSuggest = json::field(record, "auto_suggest") == Json(true);
    v.successMessage = json::text(record, "success_message");
    v.conditionsHint = json::text(record, "conditions_hint");
    v.internalNote = json::text(record, "internal_note");
    v.productIds = idList(json::field(record, "product_ids"));
    v.categoryIds = idList(json::field(record, "category_ids"));
    v.customerIds = idList(json::field(record, "customer_ids"));
    v.startsAt = AppFormatters::tryParseDate(json::field(record, "starts_at"));
    v.expiresAt = AppFormatters::tryParseDate(json::field(record, "expires_at"));
    v.isActive = json::field(record, "is_active") != Json(false);
    return v;
}

// Qt prints no offset for a plain local date-time in this format, so the value is first turned
// into one with a fixed offset. 10:30 picked at +03:30 ends in "T10:30:00.000+03:30".
QString isoWithOffset(const QDateTime& value)
{
    // Written with its offset, so the backend reads the moment that was picked.
    const QDateTime fixed = value.toOffsetFromUtc(value.offsetFromUtc());
    return fixed.toString(Qt::ISODateWithMs);
}

// Writes every key on each call. An optional field left blank is sent as null, not left out.
Json formBody(const FormValues& v)
{
    const auto textOrNull = [](const QString& text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? Json() : Json(t.toStdString());
    };
    const auto numberOrNull = [](const QString& text) { return parseNumber(text).value_or(Json()); };
    const auto ids = [](const QList<qint64>& list) {
        Json out = Json::array();
        for (const qint64 id : list)
            out.push_back(id);
        return out;
    };
    const auto date = [](const std::optional<QDateTime>& when) { return when ? Json(isoWithOffset(*when).toStdString()) : Json(); };
    // Decides the value below, so text still in the amount field after a change of type is not
    // sent.
    const bool freeShipping = v.type == QLatin1String("free_shipping");
    const std::optional<qint64> maxUses = parseInt(v.maxUses);
    Json body = Json::object();
    body["title"] = textOrNull(v.title);
    body["code"] = v.code.trimmed().toStdString();
    body["type"] = v.type.toStdString();
    body["value"] = freeShipping ? Json(0) : parseNumber(v.value).value_or(Json(0));
    // A cap only means something for a percentage.
    body["max_discount_amount"] = v.type == QLatin1String("percent") ? numberOrNull(v.maxDiscount) : Json();
    // parseInt() is used for the counts so that they go out as integers, while amounts may keep
    // their decimals.
    body["max_uses"] = maxUses ? Json(*maxUses) : Json();
    body["max_uses_per_user"] = parseInt(v.perUser).value_or(1);
    body["min_order_amount"] = numberOrNull(v.minAmount);
    body["channel"] = v.channel.toStdString();
    body["first_order_only"] = v.firstOrderOnly;
    body["stackable"] = v.stackable;
    body["auto_suggest"] = v.autoSuggest;
    body["success_message"] = textOrNull(v.successMessage);
    body["conditions_hint"] = textOrNull(v.conditionsHint);
    body["internal_note"] = textOrNull(v.internalNote);
    body["product_ids"] = ids(v.productIds);
    body["category_ids"] = ids(v.categoryIds);
    body["customer_ids"] = ids(v.customerIds);
    body["starts_at"] = date(v.startsAt);
    body["expires_at"] = date(v.expiresAt);
    body["is_active"] = v.isActive;
    return body;
}

// Stops at the first problem found, so at most one message is set. A missing code is reported by
// the flag with no message.
FormCheck checkForm(const FormValues& v)
{
    FormCheck check;
    check.codeMissing = v.code.trimmed().isEmpty();
    if (check.codeMissing)
        return check;
    if (v.type != QLatin1String("free_shipping")) {
        // Unreadable text counts as 0 and so fails the same test as a typed zero or a negative
        // amount.
        const double value = parseNumber(v.value).value_or(Json(0)).get<double>();
        if (value <= 0) {
            check.message = QStringLiteral("مقدار تخفیف معتبر وارد کنید.");
            return check;
        }
        // The upper bound holds for percentages only: 100 passes and 100.5 does not, while a fixed
        // amount has no bound here.
        if (v.type == QLatin1String("percent") && value > 100) {
            check.message = QStringLiteral("درصد تخفیف نمی\u200Cتواند بیشتر از ۱۰۰ باشد.");
            return check;
        }
    }
    // Applies to free shipping too. Equal moments are refused, and a range open at either side
    // passes.
    if (v.startsAt && v.expiresAt && *v.expiresAt <= *v.startsAt)
        check.message = QStringLiteral("تاریخ پایان باید بعد از تاریخ شروع باشد.");
    return check;
}

QString previewChannel(const QString& channel)
{
    return channel == QLatin1String("all") ? QStringLiteral("telegram") : channel;
}

} // namespace orvanta::discounts
