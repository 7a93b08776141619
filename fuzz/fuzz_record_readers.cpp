// Backend records through the readers the pages use: the answer is decoded as
// the client decodes it, then every object in it is read as an order, a line
// and a message, and every value through the JSON helpers. Under UBSan a bad
// cast is a crash; a reader that hands out a value out of its range is one too.
#include "core/api/api_decode.h"
#include "core/api/api_exception.h"
#include "core/json.h"
#include "features/orders/order_record.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using namespace orvanta;

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void readValue(const Json& value)
{
    if (const auto id = json::readId(value))
        check(*id > 0 && *id <= qint64(json::kMaxMagnitude));
    if (const auto n = json::count(value))
        check(*n >= 0 && *n <= qint64(json::kMaxMagnitude));
    if (const auto whole = json::integer(value))
        check(std::llabs(*whole) <= qint64(json::kMaxMagnitude));
    if (const auto d = json::number(value)) {
        check(std::isfinite(*d) && std::fabs(*d) <= json::kMaxMagnitude);
        check(json::truncated(*d).has_value());
    }
    (void)json::text(value);
    const double amount = order_record::amount(value);
    check(std::isfinite(amount));
    (void)order_record::quantity(value);
}

void readRecord(const Json& record)
{
    for (const char* key : {"id", "total", "subtotal", "discount_amount", "shipping_amount", "unit_price",
                            "line_total", "quantity", "last_page", "current_page", "per_page", "price"}) {
        readValue(json::field(record, key));
        (void)json::text(record, key);
    }
    (void)order_record::id(record);
    (void)order_record::displayId(record);
    check(std::isfinite(order_record::lineTotal(record)));
    (void)order_record::status(record);
    (void)order_record::channel(record);
    (void)order_record::paymentMethod(record);
    (void)order_record::canMessageCustomer(record);
    (void)order_record::isCashOnDelivery(record);
    (void)order_record::receiptUrl(record);
    (void)order_record::wooCommerceNumber(record);
    (void)order_record::recipientPhone(record);
    (void)order_record::messageKind(record);
    for (const char* key : {"customer", "payment_meta", "sms", "messaging"})
        (void)order_record::text(order_record::object(record, key), "name");
    for (const char* key : {"items", "reservations", "staff_messages"})
        (void)order_record::list(record, key).size();
}

// Every value once, up to a budget: a deep or wide body stays quick.
void visit(const Json& value, int& budget)
{
    if (--budget < 0)
        return;
    readValue(value);
    if (value.is_object())
        readRecord(value);
    if (value.is_structured()) {
        for (const Json& child : value)
            visit(child, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HttpAnswer answer;
    answer.status = 200;
    answer.contentType = "application/json";
    answer.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    Json payload;
    try {
        payload = decodeJsonAnswer(answer);
    } catch (const ApiException&) {
        return 0;
    }
    int budget = 4096;
    visit(payload, budget);
    return 0;
}
