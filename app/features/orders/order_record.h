#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Reading an order as the backend sends it. The record stays the decoded
// Json; these functions read its keys tolerantly, in one place.
namespace orvanta::orders::order_record {

// The object under key; missing, null or not an object reads as {}.
Json object(const Json& record, const char* key);
// The list under key; missing, null or not a list reads as [].
Json list(const Json& record, const char* key);

// The text under key, trimmed ("" when missing or null).
QString text(const Json& record, const char* key);

// An amount: a number as it is, else its text parsed as a number, else 0.
double amount(const Json& value);
double amount(const Json& record, const char* key);
// A quantity: a number cut to an integer, else its text parsed as an integer, else 0.
qint64 quantity(const Json& value);
// "line_total", or unit_price x quantity when it is missing or does not parse.
double lineTotal(const Json& line);

// The order's id (a number cut, a text parsed); nothing when neither works.
std::optional<qint64> id(const Json& order);
// The id for display: as an amount (0 when it does not parse).
qint64 displayId(const Json& order);

QString status(const Json& order);
QString channel(const Json& order);
QString paymentMethod(const Json& order);

// The customer can be messaged only in the chat channels.
bool canMessageCustomer(const Json& order);
// The order ships cash on delivery (the method's name, is_cod or cost_type says so).
bool isCashOnDelivery(const Json& order);
// The receipt: "receipt_url", else payment_meta.receipt_url when the order's key is missing or null.
QString receiptUrl(const Json& order);
// For a WooCommerce order: payment_meta.wc_order_number, else external_id (both trimmed); "" when neither.
QString wooCommerceNumber(const Json& order);
// The recipient's phone: payment_meta.recipient_phone, else payment_meta.phone when it is absent.
QString recipientPhone(const Json& order);
// The kind of a staff message; "custom" when missing.
QString messageKind(const Json& message);

} // namespace orvanta::orders::order_record
