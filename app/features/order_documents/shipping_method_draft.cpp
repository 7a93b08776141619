/*
 * Turns a shipping method from a stored JSON record into editable texts and back into the JSON a
 * save sends. fromMap reads a record, with numText making its price a field text. saveBody goes
 * the other way: it checks names, parses the texts through cleanAmount and parseAmount, and calls
 * toJson per method with its list position. Amounts stay text in between, so half-typed input
 * survives until a save judges it. The ready methods, tracking services and cost types are static
 * lists handed out by reference.
 */
#include "features/order_documents/shipping_method_draft.h"

#include "core/l10n/app_formatters.h"

#include <cmath>

namespace orvanta::order_documents {

namespace {

QString textOrEmpty(const Json& method, const char* key)
{
    return json::text(method, key);
}

// Keeps a null field apart from an empty text: null becomes no value, which toJson later leaves
// out (id) or writes as null (tracking provider).
std::optional<QString> textOrNone(const Json& method, const char* key)
{
    const Json& value = json::field(method, key);
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

// True unless the value is exactly false.
bool unlessFalse(const Json& method, const char* key)
{
    const Json& value = json::field(method, key);
    // A null, the number 0 and the text "false" all count as true here.
    return !(value.is_boolean() && !value.get<bool>());
}

QString numberText(double value)
{
    return json::decimalText(value);
}

} // namespace

ShippingMethodDraft ShippingMethodDraft::fromMap(const Json& method)
{
    ShippingMethodDraft d;
    d.id = textOrNone(method, "id");
    d.name = textOrEmpty(method, "name");
    d.price = shipping::numText(json::field(method, "price"));
    d.costType = textOrNone(method, "cost_type").value_or(QStringLiteral("fixed"));
    d.freeShippingEligible = unlessFalse(method, "free_shipping_eligible");
    // Assigned even when none, or the struct's default "post" would stand in for a record that has
    // no provider.
    d.trackingProvider = textOrNone(method, "tracking_provider");
    d.eta = textOrEmpty(method, "eta_text");
    d.isActive = unlessFalse(method, "is_active");
    return d;
}

ShippingMethodDraft ShippingMethodDraft::empty()
{
    return ShippingMethodDraft{};
}

ShippingMethodDraft ShippingMethodDraft::preset(const QString& costType, const QString& eta, bool eligible,
                                                const QString& name, qint64 price, std::optional<QString> provider)
{
    // The id stays unset, so a method made from a preset is saved without one.
    ShippingMethodDraft d;
    d.costType = costType;
    d.eta = eta;
    d.freeShippingEligible = eligible;
    d.name = name;
    d.price = QString::number(price);
    d.trackingProvider = std::move(provider);
    return d;
}

Json ShippingMethodDraft::toJson(int sort, double parsedPrice) const
{
    Json method = Json::object();
    if (id && !id->isEmpty())
        method["id"] = id->toStdString();
    method["name"] = name.trimmed().toStdString();
    method["price"] = shipping::amountJson(costType == QLatin1String("fixed") ? parsedPrice : 0.0);
    method["cost_type"] = costType.toStdString();
    method["free_shipping_eligible"] = freeShippingEligible;
    // No provider is sent as an explicit null, unlike the id, whose key is left out.
    method["tracking_provider"] = trackingProvider ? Json(trackingProvider->toStdString()) : Json();
    method["eta_text"] = eta.trimmed().toStdString();
    method["is_active"] = isActive;
    // The list order reaches the backend through this number, counted from 0.
    method["sort"] = sort;
    return method;
}

void ShippingMethodDraft::setCostType(const QString& type)
{
    costType = type;
    // The old price is not kept: 65000 switched to "cod" and back to "fixed" shows 0.
    if (type == QLatin1String("cod") || type == QLatin1String("free"))
        price = QStringLiteral("0");
}

namespace shipping {

QString numText(const Json& value)
{
    if (value.is_number()) {
        const auto number = json::number(value);
        return number ? numberText(*number) : QStringLiteral("0");
    }
    if (!value.is_string())
        return QStringLiteral("0");
    const QString text = json::text(value);
    // Checked before parsing because parseAmount gives none for blank and for malformed text
    // alike. Blank text, or a lone ",", becomes "0"; "12a" goes on and is kept.
    if (cleanAmount(text).isEmpty())
        return QStringLiteral("0");
    if (const auto number = parseAmount(text))
        return numberText(*number);
    return text.trimmed();
}

QString thresholdText(const Json& value)
{
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()))
        return {};
    return numText(value);
}

QString cleanAmount(const QString& text)
{
    QString clean = AppFormatters::toEnDigits(text).trimmed();
    // Commas go wherever they stand and never act as a decimal point: "6,5" becomes "65".
    clean.remove(QLatin1Char(','));
    clean.remove(QChar(0x066C)); // Arabic thousands separator
    return clean;
}

std::optional<double> parseAmount(const QString& text)
{
    const QString clean = cleanAmount(text);
    if (clean.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > json::kMaxMagnitude)
        return std::nullopt;
    return value;
}

Json amountJson(double amount)
{
    // Comparing back finds a lost fraction: 65000.0 equals its truncated 65000 and goes out as an
    // integer, while 12.5 differs from 12 and stays a double.
    if (const auto whole = json::truncated(amount); whole && double(*whole) == amount)
        return Json(*whole);
    return Json(amount);
}

SaveBody saveBody(bool enabled, const QString& threshold, const QList<const ShippingMethodDraft*>& methods)
{
    SaveBody out;
    for (qsizetype i = 0; i < methods.size(); ++i) {
        // A name of blanks counts as blank. The first one ends the check before any amount is
        // parsed, so blankName and badAmounts are never both filled.
        if (methods.at(i)->name.trimmed().isEmpty()) {
            out.blankName = int(i) + 1;
            return out;
        }
    }
    // Stays null when the threshold field is blank, and is sent that way.
    Json thresholdValue;
    if (!cleanAmount(threshold).isEmpty()) {
        if (const auto parsed = parseAmount(threshold))
            thresholdValue = amountJson(*parsed);
        else
            out.badAmounts.append(-1);
    }
    Json list = Json::array();
    // Goes on after a bad price so that all of them are reported together. The threshold was
    // checked first, so its -1 leads badAmounts.
    for (qsizetype i = 0; i < methods.size(); ++i) {
        const ShippingMethodDraft& method = *methods.at(i);
        double price = 0;
        // A blank fixed price counts as 0. For other cost types the text is not parsed, so
        // leftovers there cannot stop a save.
        if (method.costType == QLatin1String("fixed") && !cleanAmount(method.price).isEmpty()) {
            const auto parsed = parseAmount(method.price);
            if (!parsed)
                out.badAmounts.append(int(i));
            price = parsed.value_or(0);
        }
        list.push_back(method.toJson(int(i), price));
    }
    if (!out.badAmounts.isEmpty())
        return out;
    Json body = Json::object();
    body["enabled"] = enabled;
    body["free_shipping_min"] = std::move(thresholdValue);
    body["methods"] = std::move(list);
    out.body = std::move(body);
    return out;
}

const QList<Preset>& presets()
{
    // The page's chips refer to these entries by position.
    static const QList<Preset> list = {
        {QStringLiteral("پست پیشتاز"),
         ShippingMethodDraft::preset(QStringLiteral("fixed"), QStringLiteral("۲ تا ۴ روز کاری"), true,
                                     QStringLiteral("پست پیشتاز (سراسر کشور)"), 65000, QStringLiteral("post"))},
        {QStringLiteral("تیپاکس (پس\u200Cکرایه)"),
         ShippingMethodDraft::preset(QStringLiteral("cod"), QStringLiteral("۱ تا ۳ روز کاری"), true,
                                     QStringLiteral("تیپاکس (پس\u200Cکرایه - پرداخت در مقصد)"), 0, QStringLiteral("tipax"))},
        {QStringLiteral("پیک موتوری فوری"),
         ShippingMethodDraft::preset(QStringLiteral("fixed"), QStringLiteral("تحویل همان روز"), false,
                                     QStringLiteral("پیک موتوری (تحویل فوری شهر)"), 90000, QStringLiteral("snapp"))},
        {QStringLiteral("چاپار"),
         ShippingMethodDraft::preset(QStringLiteral("fixed"), QStringLiteral("۲ تا ۳ روز کاری"), true,
                                     QStringLiteral("چاپار (اکسپرس)"), 75000, QStringLiteral("chapar"))},
        {QStringLiteral("تحویل حضوری"),
         ShippingMethodDraft::preset(QStringLiteral("free"), QStringLiteral("با هماهنگی قبلی"), true,
                                     QStringLiteral("تحویل حضوری در فروشگاه"), 0, std::nullopt)},
    };
    return list;
}

const QList<std::pair<std::optional<QString>, QString>>& trackingProviders()
{
    static const QList<std::pair<std::optional<QString>, QString>> list = {
        {QStringLiteral("post"), QStringLiteral("شرکت ملی پست ایران (کد رهگیری ۲۴ رقمی)")},
        {QStringLiteral("tipax"), QStringLiteral("تیپاکس (استعلام با بارکد تیپاکس)")},
        {QStringLiteral("chapar"), QStringLiteral("کالارسان چاپار")},
        {QStringLiteral("mahex"), QStringLiteral("سریع ترابری ماهکس")},
        {QStringLiteral("snapp"), QStringLiteral("اسنپ\u200Cباکس / پیک درون\u200Cشهری")},
        {std::nullopt, QStringLiteral("سایر / بدون لینک خودکار")},
    };
    return list;
}

const QList<std::pair<QString, QString>>& costTypes()
{
    // toJson, setCostType, saveBody and iconFor compare against these ids, so a new or renamed
    // type has to be handled there too.
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("fixed"), QStringLiteral("هزینه ثابت")},
        {QStringLiteral("cod"), QStringLiteral("پس\u200Cکرایه (مقصد)")},
        {QStringLiteral("free"), QStringLiteral("رایگان")},
    };
    return list;
}

QString iconFor(const ShippingMethodDraft& method)
{
    // The provider is looked at before the cost type: a "free" method with "post" gets the
    // mailbox, and one without a provider the storefront. "chapar" has no case of its own and
    // falls through to the cost type.
    const QString provider = method.trackingProvider.value_or(QString());
    if (provider == QLatin1String("post"))
        return QStringLiteral("markunread_mailbox");
    if (provider == QLatin1String("tipax") || provider == QLatin1String("mahex"))
        return QStringLiteral("local_shipping");
    if (provider == QLatin1String("snapp"))
        return QStringLiteral("two_wheeler");
    if (method.costType == QLatin1String("free"))
        return QStringLiteral("storefront");
    return QStringLiteral("local_shipping");
}

} // namespace shipping

} // namespace orvanta::order_documents
