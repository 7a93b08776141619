/*
 * Describes the invoice and label layouts as two constant records and converts a layout between
 * the backend's JSON and LayoutSettings. `read` is lenient: a missing or mistyped theme, size,
 * scale or flag falls back to a default. `patchBody` goes the other way and takes the sizes as
 * they are, so callers run `parseSize` and `bounded` first. Flags travel as a plain list of bools
 * matched to the kind's `flags` by position, so both sides must walk that list in the same order.
 * The slider helpers map the font scale to whole steps and back.
 */
#include "features/order_documents/layout_settings_kind.h"

#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvanta::order_documents {

namespace {

LayoutSettingsKind makeInvoice()
{
    LayoutSettingsKind s;
    s.objectName = QStringLiteral("invoiceSettingsPage");
    s.path = QStringLiteral("/order-invoice/settings");
    s.title = QStringLiteral("فاکتور سفارش");
    s.intro = QStringLiteral("طرح، سایز و اطلاعات فروشنده برای چاپ تکی و دسته\u200Cای فاکتور سفارش\u200Cها.");
    s.layoutHeading = QStringLiteral("طرح فاکتور");
    s.defaultTheme = QStringLiteral("classic");
    s.themeNote = QStringLiteral("طرح\u200Cهای دارای لوگو از تصویر فروشگاه در تنظیمات اطلاعات فروشگاه استفاده می\u200Cکنند.");
    s.defaultWidth = 210;
    s.defaultHeight = 297;
    s.maxWidth = 210;
    s.maxHeight = 297;
    s.accentHint = QStringLiteral("#0B5C3B");
    s.flags = {{"show_payment_method", QStringLiteral("نمایش روش پرداخت")},
               {"show_order_status", QStringLiteral("نمایش وضعیت سفارش")},
               {"show_customer_note", QStringLiteral("نمایش یادداشت مشتری")}};
    // Differs from the screen order above: the customer note is written before the order status.
    // Each key here must also stand in `flags`, or patchBody finds no value for it and leaves it
    // out.
    s.writtenFlagOrder = {"show_payment_method", "show_customer_note", "show_order_status"};
    s.partyKey = "seller";
    s.partyHeading = QStringLiteral("فروشنده پیش\u200Cفرض");
    s.savedMessage = QStringLiteral("تنظیمات فاکتور ذخیره شد");
    // The page shows these until an answer brings labels of its own. The default theme has to be
    // among them, because the theme box falls back to it when the current theme is not listed.
    s.builtInThemes = {
        {QStringLiteral("classic"), QStringLiteral("کلاسیک رسمی")},
        {QStringLiteral("modern"), QStringLiteral("مدرن")},
        {QStringLiteral("compact"), QStringLiteral("فشرده")},
        {QStringLiteral("boutique"), QStringLiteral("بوتیک / فروشگاهی")},
        {QStringLiteral("branded"), QStringLiteral("برند با لوگو")},
        {QStringLiteral("logo_banner"), QStringLiteral("بنر لوگو")},
        {QStringLiteral("logo_sidebar"), QStringLiteral("نوار لوگو")},
    };
    return s;
}

LayoutSettingsKind makeLabel()
{
    LayoutSettingsKind s;
    s.objectName = QStringLiteral("labelSettingsPage");
    s.path = QStringLiteral("/shipping-label/settings");
    s.title = QStringLiteral("برچسب پستی");
    s.intro = QStringLiteral("طرح، سایز و اطلاعات فرستنده برای چاپ تکی و دسته\u200Cای برچسب سفارش\u200Cها.");
    s.layoutHeading = QStringLiteral("طرح برچسب");
    s.defaultTheme = QStringLiteral("iran_post");
    s.themeNote = QStringLiteral("طرح\u200Cهای «برند با لوگو»، «بنر لوگو» و «مهر لوگو» از تصویر فروشگاه در تنظیمات "
                                 "اطلاعات فروشگاه استفاده می\u200Cکنند.");
    s.defaultWidth = 90;
    s.defaultHeight = 145;
    s.maxWidth = 210;
    s.maxHeight = 210;
    s.accentHint = QStringLiteral("#1F4E3D");
    s.flags = {{"show_order_id", QStringLiteral("نمایش شماره سفارش")},
               {"show_tracking", QStringLiteral("نمایش کد رهگیری")},
               {"show_barcode", QStringLiteral("نمایش کد سفارش")}};
    s.writtenFlagOrder = {"show_order_id", "show_tracking", "show_barcode"};
    s.partyKey = "sender";
    s.partyHeading = QStringLiteral("فرستنده پیش\u200Cفرض");
    s.savedMessage = QStringLiteral("تنظیمات برچسب ذخیره شد");
    s.builtInThemes = {
        {QStringLiteral("iran_post"), QStringLiteral("ایران\u200Cپست (رسمی)")},
        {QStringLiteral("classic"), QStringLiteral("کلاسیک دو قاب")},
        {QStringLiteral("express"), QStringLiteral("پیک / اکسپرس")},
        {QStringLiteral("card"), QStringLiteral("کارت کدپستی")},
        {QStringLiteral("split"), QStringLiteral("نوار کناری")},
        {QStringLiteral("minimal"), QStringLiteral("مینیمال شیک")},
        {QStringLiteral("boutique"), QStringLiteral("بوتیک / فروشگاهی")},
        {QStringLiteral("branded"), QStringLiteral("برند با لوگو")},
        {QStringLiteral("logo_banner"), QStringLiteral("بنر لوگو")},
        {QStringLiteral("logo_seal"), QStringLiteral("مهر لوگو")},
    };
    return s;
}

// Returns a reference, so the empty object is static and outlives the call. In the other case the
// result refers to the caller's value and is good only as long as that value is.
const Json& objectOr(const Json& value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// A stored size as a whole number, its fraction dropped.
std::optional<qint64> wholeNumber(const Json& value)
{
    return value.is_number() ? json::wholePart(value) : std::nullopt;
}

// Not held to the kind's limits, so the form shows what is stored, even a width of 20. A string
// such as "90" is no number and gives the fallback. The clamp comes before the cast because
// 5000000000 would not fit an int; it becomes 1000000.
int storedSize(const Json& value, int fallback)
{
    const auto whole = wholeNumber(value);
    if (!whole)
        return fallback;
    // Past an int it is no size; the bounds of the next save apply anyway.
    return int(std::clamp<qint64>(*whole, -1000000, 1000000));
}

// Only null takes the fallback. An empty string is a stored value and does not bring the default
// back.
QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const Json& value = json::field(object, key);
    return value.is_null() ? fallback : json::text(value);
}

} // namespace

const LayoutSettingsKind& LayoutSettingsKind::invoice()
{
    static const LayoutSettingsKind kind = makeInvoice();
    return kind;
}

const LayoutSettingsKind& LayoutSettingsKind::label()
{
    static const LayoutSettingsKind kind = makeLabel();
    return kind;
}

namespace layout_settings {

// With an empty `data` object each field takes its default, which is how a layout that was never
// set becomes a form ready to save.
LayoutSettings read(const LayoutSettingsKind& kind, const Json& data, const Json& answer)
{
    const Json& party = objectOr(json::field(data, kind.partyKey));

    LayoutSettings s;
    s.theme = textOr(data, "theme", kind.defaultTheme);
    s.width = storedSize(json::field(data, "width_mm"), kind.defaultWidth);
    s.height = storedSize(json::field(data, "height_mm"), kind.defaultHeight);
    // The scale is not limited to the slider's range: a stored 2.0 stays 2.0 and is written back
    // as such unless the user moves the slider.
    const Json& scale = json::field(data, "font_scale");
    s.fontScale = scale.is_number() ? json::number(scale).value_or(1.0) : 1.0;
    s.accent = textOr(data, "accent_color", kDefaultAccent);
    for (const LayoutFlag& flag : kind.flags) {
        const Json& value = json::field(data, flag.key);
        // Only an explicit false switches a flag off; an absent key, null or 0 leaves it on. One
        // entry is appended per flag, which keeps the positions in step with `kind.flags`.
        s.flags.append(!(value.is_boolean() && !value.get<bool>()));
    }
    s.party = {json::text(party, "name"), json::text(party, "phone"), json::text(party, "address"),
               json::text(party, "postal_code")};

    const Json& presets = json::field(answer, "presets");
    if (presets.is_array()) {
        for (const Json& preset : presets) {
            // Entries that are not objects are dropped, so a preset's index counts the kept ones,
            // not the positions in the answer.
            if (preset.is_object())
                s.presets.append({json::text(preset, "label"), wholeNumber(json::field(preset, "width_mm")),
                                  wholeNumber(json::field(preset, "height_mm"))});
        }
    }
    const Json& labels = json::field(answer, "theme_labels");
    if (labels.is_object()) {
        for (const auto& [key, value] : labels.items())
            s.themeLabels.append({QString::fromStdString(key), json::text(value)});
    }
    return s;
}

std::optional<qint64> parseSize(const QString& text)
{
    // Fifteen digits at most always fit a qint64, so the conversion below cannot overflow. "۱۴۵ "
    // gives 145, while "14.5" and an empty text give none. "-5" is accepted as a number and raised
    // to the minimum later by `bounded`.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,15}$"));
    const QString ascii = AppFormatters::toEnDigits(text).trimmed();
    if (!whole.match(ascii).hasMatch())
        return std::nullopt;
    return ascii.toLongLong();
}

// The maximum must not be below minSize, as std::clamp requires. With a maximum of 210, 500
// becomes 210 and 12 becomes 40. Clamping as qint64 first keeps a huge typed number from wrapping
// in the cast.
int bounded(qint64 value, int maximum)
{
    return int(std::clamp<qint64>(value, LayoutSettingsKind::minSize, maximum));
}

Json patchBody(const LayoutSettingsKind& kind, const LayoutSettings& settings)
{
    Json body = Json::object();
    body["theme"] = settings.theme.toStdString();
    body["width_mm"] = settings.width;
    body["height_mm"] = settings.height;
    body["font_scale"] = settings.fontScale;
    body["accent_color"] = settings.accent.trimmed().toStdString();
    // The outer loop sets the order of writing, the inner one finds the flag's position in screen
    // order. For the invoice the second key written, show_customer_note, takes its value from
    // position 2. The keys are compared by content because equal literals need not share an
    // address.
    for (const char* key : kind.writtenFlagOrder) {
        for (qsizetype i = 0; i < kind.flags.size(); ++i) {
            if (qstrcmp(kind.flags.at(i).key, key) == 0)
                body[key] = settings.flags.value(i, true);
        }
    }
    Json party = Json::object();
    const char* keys[] = {"name", "phone", "address", "postal_code"};
    for (int i = 0; i < 4; ++i) {
        // `value(i)` yields an empty string past the end, so the four keys are written even for a
        // short list. Digits are converted for the phone and postal code alone; name and address
        // keep the script they were typed in.
        QString text = settings.party.value(i).trimmed();
        // Phone numbers and postal codes go out in ASCII digits.
        if (i == 1 || i == 3)
            text = AppFormatters::toEnDigits(text);
        party[keys[i]] = text.toStdString();
    }
    body[kind.partyKey] = std::move(party);
    return body;
}

QString fontScaleText(double scale)
{
    return QString::number(scale, 'f', 2);
}

// Gives the nearest step: 1.0 is 0.25 above the minimum, so step 5, and 2.0 is held at step 15.
// Rounding is needed because the division may land just below a whole number, which the cast would
// cut to the step before. A scale that is not finite cannot be cast to int and gets step 5, that
// is 1.0.
int sliderPosition(double scale)
{
    const double steps = (scale - LayoutSettingsKind::minFontScale) / 0.05;
    if (!std::isfinite(steps))
        return 5;
    return int(qBound(0.0, std::round(steps), double(LayoutSettingsKind::fontScaleSteps)));
}

double scaleAt(int position)
{
    // Rounded to the step, so 0.75 + 5 × 0.05 is written 1.0, not 1.0000000000000002.
    return std::round((LayoutSettingsKind::minFontScale + position * 0.05) * 100.0) / 100.0;
}

} // namespace layout_settings

} // namespace orvanta::order_documents
