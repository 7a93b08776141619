#pragma once

#include "core/api/answer_reader.h"
#include "core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace orvanta {
class ApiClient;
}

// Finding the manual order the form sent after its answer was lost. An
// order record names no variant id and nothing of who made it, so the order
// is known by what the form sent: its lines (each variant's SKU, quantity
// and price), customer, address, amounts and payment, made after the send.
namespace orvanta::orders::order_lookup {

struct SentOrder
{
    // The body as posted.
    Json body;
    // Each line's variant SKU, in the body's order; none where the form does
    // not know it (that line then matches on quantity and price alone).
    QList<std::optional<QString>> skus;
    // When it went out, by this device's clock.
    QDateTime sentAt;
};

// How far this device's clock may be ahead of the backend's: an order made
// earlier than the send less this is an older one, not the one sent.
inline constexpr std::chrono::minutes clockSlack{10};

// The orders the look-up reads: the newest manual orders, one page.
inline constexpr int pageSize = 20;

// Whether an order record carries everything the form sent.
bool carries(const Json& order, const SentOrder& sent);

// The one sent among `orders` (newest first; `morePages`: the page did not
// hold them all). Found only when exactly one order made since the send
// carries it, and it names a customer or an address: a bare order of the
// same lines may be anyone's. None carries it, on a page that reaches back
// past the send: absent. Otherwise the records cannot tell.
answer::Sighting sight(const Json& orders, bool morePages, const SentOrder& sent);

// Reads the newest manual orders and sights the one sent (a look-up of the
// form's save).
QCoro::Task<std::optional<Json>> find(ApiClient& api, SentOrder sent);

} // namespace orvanta::orders::order_lookup
