/*
 * Turns the store's payment record into StorePaymentSettings and back, makes the key kept in
 * shetabKey, and builds the address that goes with it. Everything is a free function without
 * shared state: read() takes the record's data, the caller edits the struct, and putBody() writes
 * it out under the same ten key names. The random source can be passed in as a Draw, which makes
 * key generation repeatable.
 */
#include "features/order_documents/store_payment_record.h"

#include "core/l10n/app_formatters.h"

#include <QRandomGenerator>
#include <QUrl>

#ifndef ORVANTA_SHETAB_APP_URL
#define ORVANTA_SHETAB_APP_URL "https://cafebazaar.ir/app/ir.orvanta.shetab"
#endif

namespace orvanta::order_documents::store_payment {

namespace {

// A missing key, null, 1 or the string "true" all give false; only a JSON boolean true turns the
// switch on.
bool exactlyTrue(const Json& data, const char* key)
{
    const Json& value = json::field(data, key);
    return value.is_boolean() && value.get<bool>();
}

// The mirror of exactlyTrue(): a missing key, null or a value of another type gives true. A record
// with card_enabled null therefore reads as on, and putBody() then sends a real true.
bool unlessFalse(const Json& data, const char* key)
{
    const Json& value = json::field(data, key);
    return !(value.is_boolean() && !value.get<bool>());
}

std::string trimmedText(const QString& text)
{
    return text.trimmed().toStdString();
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The array also holds a terminating zero, hence the minus one. generateApiKey() has 62 and 61
// written in, so a changed alphabet must fail here first.
static_assert(sizeof kAlphabet - 1 == 62);

} // namespace

StorePaymentSettings read(const Json& data)
{
    StorePaymentSettings s;
    s.cardEnabled = unlessFalse(data, "card_enabled");
    s.cardNumber = json::text(data, "card_number");
    s.cardHolder = json::text(data, "card_holder");
    s.cardBank = json::text(data, "card_bank");
    s.receiptNote = json::text(data, "receipt_note");
    s.shetabEnabled = exactlyTrue(data, "shetab_verify_enabled");
    s.shetabKey = json::text(data, "shetab_verify_api_key");
    s.zarinpalEnabled = exactlyTrue(data, "zarinpal_enabled");
    s.merchantId = json::text(data, "zarinpal_merchant_id");
    s.sandbox = exactlyTrue(data, "zarinpal_sandbox");
    return s;
}

Json putBody(const StorePaymentSettings& s)
{
    Json body = Json::object();
    body["card_enabled"] = s.cardEnabled;
    body["card_number"] = AppFormatters::toEnDigits(s.cardNumber).trimmed().toStdString();
    body["card_holder"] = trimmedText(s.cardHolder);
    body["card_bank"] = trimmedText(s.cardBank);
    body["receipt_note"] = trimmedText(s.receiptNote);
    body["shetab_verify_enabled"] = s.shetabEnabled;
    body["shetab_verify_api_key"] = trimmedText(s.shetabKey);
    body["zarinpal_enabled"] = s.zarinpalEnabled;
    body["zarinpal_merchant_id"] = trimmedText(s.merchantId);
    body["zarinpal_sandbox"] = s.sandbox;
    return body;
}

QString generateApiKey(const Draw& draw)
{
    QString key;
    key.reserve(kApiKeyLength);
    for (int i = 0; i < kApiKeyLength; ++i) {
        const int index = draw ? draw(62) : int(QRandomGenerator::system()->bounded(62));
        // The clamp keeps a caller's Draw inside the alphabet: -1 picks 'A' and 62 picks '9'.
        key.append(QLatin1Char(kAlphabet[qBound(0, index, 61)]));
    }
    return key;
}

bool ensureApiKey(QString& key, bool force, const Draw& draw)
{
    // A key of spaces counts as blank, since putBody() would trim it to nothing. A kept key is
    // left exactly as typed.
    if (!force && !key.trimmed().isEmpty())
        return false;
    key = generateApiKey(draw);
    return true;
}

QString endpointUrl(const QString& apiBase, const Json& currentStore)
{
    QString base = apiBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString slug = json::text(currentStore, "slug").trimmed();
    if (slug.isEmpty())
        return base + QStringLiteral("/shetab-verify/{store_slug}");
    // One path segment, whatever the slug holds; a Persian slug stays
    // readable (an address takes its letters as they are), only the ASCII
    // characters that would end or change the segment are encoded.
    QString segment;
    // "a/b" becomes "a%2Fb" and stays one segment. Units from 0x80 up are copied one by one, which
    // keeps surrogate pairs together.
    for (const QChar c : slug) {
        if (c.unicode() < 0x80)
            segment += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        else
            segment += c;
    }
    return base + QStringLiteral("/shetab-verify/") + segment;
}

QString readerAppUrl()
{
    return QStringLiteral(ORVANTA_SHETAB_APP_URL);
}

} // namespace orvanta::order_documents::store_payment
