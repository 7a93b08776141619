/*
 * Translates code words into Persian or English labels by scanning small constant tables. The Json
 * and C string overloads turn their argument into an optional string with codeOf and pass it to
 * the optional overload, which hands lookup its own table and placeholder. The language is read at
 * the moment of a match, so text already returned does not follow a later switch. Nothing here is
 * mutable, and a new code needs just a new row.
 */
#include "core/l10n/app_labels.h"

#include "core/l10n/app_localizations.h"

#include <QStringView>

#include <span>

namespace orvanta {

namespace {

// One table row, filled by position: code, Persian, English. The views point at string literals,
// which live as long as the program, so the tables can be constexpr and a QString is made just for
// the label returned.
struct Label
{
    QStringView code;
    QStringView fa;
    QStringView en;
};

// Persian texts carry the zero-width non-joiner (U+200C) where two parts are
// written joined.
constexpr Label orderChannelLabels[] = {
    {u"telegram", u"تلگرام", u"Telegram"},
    {u"bale", u"بله", u"Bale"},
    {u"instagram", u"اینستاگرام", u"Instagram"},
    {u"wordpress", u"وردپرس", u"WordPress"},
    {u"mixin", u"میکسین", u"Mixin"},
    {u"shopfa", u"شاپفا", u"Shopfa"},
    {u"portal", u"پرتال", u"Portal"},
    {u"sazito", u"سازیتو", u"Sazito"},
    {u"manual", u"دستی", u"Manual"},
};

constexpr Label orderStatusLabels[] = {
    {u"pending", u"در انتظار", u"Pending"},
    {u"confirmed", u"تأیید شده", u"Confirmed"},
    {u"paid", u"پرداخت شده", u"Paid"},
    {u"fulfilled", u"ارسال شده", u"Fulfilled"},
    {u"cancelled", u"لغو شده", u"Cancelled"},
};

constexpr Label syncStatusLabels[] = {
    {u"success", u"موفق", u"Success"},
    {u"failed", u"ناموفق", u"Failed"},
    {u"running", u"در حال اجرا", u"Running"},
    {u"queued", u"در صف", u"Queued"},
    {u"paused", u"متوقف\u200Cشده", u"Paused"},
    {u"cancelled", u"لغو شده", u"Cancelled"},
    {u"partial", u"ناقص", u"Partial"},
};

constexpr Label productStatusLabels[] = {
    {u"active", u"فعال", u"Active"},
    {u"draft", u"پیش\u200Cنویس", u"Draft"},
    {u"archived", u"بایگانی", u"Archived"},
};

constexpr Label productTypeLabels[] = {
    {u"simple", u"ساده", u"Simple"},
    {u"variable", u"متغیر", u"Variable"},
};

// "wallet" and "bale_wallet" are separate methods, kept apart because lookup compares whole codes.
constexpr Label paymentMethodLabels[] = {
    {u"cod", u"پرداخت در محل", u"Cash on delivery"},
    {u"wallet", u"کیف پول", u"Wallet"},
    {u"shetab", u"تأیید خودکار شتاب", u"Shetab auto-confirm"},
    {u"card_to_card", u"کارت\u200Cبه\u200Cکارت", u"Card to card"},
    {u"bale_wallet", u"کیف\u200Cپول بله", u"Bale wallet"},
    {u"zarinpal", u"زرین\u200Cپال", u"Zarinpal"},
};

// Tables are kept per kind because codes repeat: "active" is "Active hold" here but "Active" for a
// product.
constexpr Label reservationStatusLabels[] = {
    {u"active", u"رزرو فعال", u"Active hold"},
    {u"consumed", u"مصرف\u200Cشده", u"Consumed"},
    {u"released", u"آزاد\u200Cشده", u"Released"},
};

// Scans from the top and takes the first match, so a code repeated within a table would never
// reach its second row.
QString lookup(std::span<const Label> table, const std::optional<QString>& code, QStringView missing)
{
    if (!code)
        return missing.toString();
    for (const Label& label : table) {
        if (label.code == *code)
            return (AppLocalizations::current().isFa() ? label.fa : label.en).toString();
    }
    // An unknown code stays visible instead of vanishing: "refunded" as an order status is shown
    // as "refunded".
    return *code;
}

std::optional<QString> codeOf(const Json& code)
{
    // A discarded value is what nlohmann's parser yields for bad input when exceptions are off; it
    // counts as nothing, like null.
    if (code.is_null() || code.is_discarded())
        return std::nullopt;
    // The type check must come first, since get_ref throws on another type; the reference avoids
    // copying the string before its UTF-8 is converted.
    if (code.is_string())
        return QString::fromStdString(code.get_ref<const std::string&>());
    return json::text(code);
}

std::optional<QString> codeOf(const char* code)
{
    // Tested before the conversion so that a null pointer stays nothing; fromUtf8 would make an
    // empty string of it, and lookup would then return that instead of the placeholder.
    if (!code)
        return std::nullopt;
    return QString::fromUtf8(code);
}

constexpr QStringView hyphen = u"-";
constexpr QStringView emDash = u"\u2014";

} // namespace

QString AppLabels::orderChannel(const std::optional<QString>& code)
{
    return lookup(orderChannelLabels, code, hyphen);
}

QString AppLabels::orderChannel(const Json& code)
{
    // codeOf returns an optional, so this call selects the overload above and not itself; the
    // other Json and C string forms work the same way.
    return orderChannel(codeOf(code));
}

QString AppLabels::orderChannel(const char* code)
{
    return orderChannel(codeOf(code));
}

QString AppLabels::orderStatus(const std::optional<QString>& code)
{
    return lookup(orderStatusLabels, code, hyphen);
}

QString AppLabels::orderStatus(const Json& code)
{
    return orderStatus(codeOf(code));
}

QString AppLabels::orderStatus(const char* code)
{
    return orderStatus(codeOf(code));
}

QString AppLabels::syncStatus(const std::optional<QString>& code)
{
    return lookup(syncStatusLabels, code, hyphen);
}

QString AppLabels::syncStatus(const Json& code)
{
    return syncStatus(codeOf(code));
}

QString AppLabels::syncStatus(const char* code)
{
    return syncStatus(codeOf(code));
}

QString AppLabels::productStatus(const std::optional<QString>& code)
{
    return lookup(productStatusLabels, code, hyphen);
}

QString AppLabels::productStatus(const Json& code)
{
    return productStatus(codeOf(code));
}

QString AppLabels::productStatus(const char* code)
{
    return productStatus(codeOf(code));
}

QString AppLabels::productType(const std::optional<QString>& code)
{
    return lookup(productTypeLabels, code, hyphen);
}

QString AppLabels::productType(const Json& code)
{
    return productType(codeOf(code));
}

QString AppLabels::productType(const char* code)
{
    return productType(codeOf(code));
}

QString AppLabels::paymentMethod(const std::optional<QString>& code)
{
    // Caught before lookup, which would hand the empty text back unchanged and leave the field
    // blank.
    if (code && code->isEmpty())
        return emDash.toString();
    // An unlisted method still comes back as its code; the em dash stands just for nothing.
    return lookup(paymentMethodLabels, code, emDash);
}

QString AppLabels::paymentMethod(const Json& code)
{
    return paymentMethod(codeOf(code));
}

QString AppLabels::paymentMethod(const char* code)
{
    return paymentMethod(codeOf(code));
}

QString AppLabels::reservationStatus(const std::optional<QString>& code)
{
    return lookup(reservationStatusLabels, code, hyphen);
}

QString AppLabels::reservationStatus(const Json& code)
{
    return reservationStatus(codeOf(code));
}

QString AppLabels::reservationStatus(const char* code)
{
    // An empty C string becomes an empty code, not nothing, so the result is empty text and not
    // the hyphen.
    return reservationStatus(codeOf(code));
}
} // namespace orvanta
