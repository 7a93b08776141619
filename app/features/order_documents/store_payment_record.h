#pragma once

#include "core/json.h"

#include <QString>

#include <functional>

namespace orvanta::order_documents {

// The store's payment settings, shared by every sales channel.
struct StorePaymentSettings
{
    bool cardEnabled = true;
    QString cardNumber;
    QString cardHolder;
    QString cardBank;
    QString receiptNote;
    bool shetabEnabled = false;
    QString shetabKey;
    bool zarinpalEnabled = false;
    QString merchantId;
    bool sandbox = false;
};

namespace store_payment {

inline constexpr int kApiKeyLength = 40;

// The record's "data" by the read rules: card-to-card is on unless exactly
// false, the other switches only when exactly true, texts empty when absent.
StorePaymentSettings read(const Json& data);

// All ten keys for the PUT, texts trimmed, the card number in ASCII digits.
Json putBody(const StorePaymentSettings& settings);

// A draw of a whole number in [0, bound); the system's secure generator by default.
using Draw = std::function<int(int bound)>;
// A new key: 40 characters of the 62 ASCII letters and digits, each drawn afresh.
QString generateApiKey(const Draw& draw = {});

// Fills the key with a new one when it is blank, or always with force.
// Whether it changed.
bool ensureApiKey(QString& key, bool force = false, const Draw& draw = {});

// The address the SMS-reader app calls: the API base without trailing "/",
// "/shetab-verify/" and the store's slug, or the literal placeholder when the
// store has none.
QString endpointUrl(const QString& apiBase, const Json& currentStore);

// The SMS-reader app's page in the Android app store (a build setting).
QString readerAppUrl();

} // namespace store_payment

} // namespace orvanta::order_documents
