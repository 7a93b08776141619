#pragma once

#include "core/api/api_exception.h"
#include "core/inbox/inbox_settings.h"
#include "core/json.h"

#include <QString>

#include <optional>

// The texts staff send when they sell inside a chat, and the reading of the
// payment dialog's fields.
namespace orvanta::inbox::selling {

enum class LinkKind { telegram, bale, website };

// "🛍 " and the name (or "محصول"), the line of the kind, then the link.
QString productLinkText(LinkKind kind, const QString& name, const QString& link);
// The category's header, one line per store link that is set (an empty one
// too), and the invitation when there is no link at all.
QString categoryText(const Json& category, const InboxChannelLinks& links);
// "🔗 " and the label and ":", then the link.
QString channelLinkText(const QString& label, const QString& link);

// A field of the payment dialog read as a whole number: digits in any script
// become ASCII, then everything but digits goes (separators, a unit, "#").
// None when no digit is left; `decimal` is set when the text holds a
// fraction, which an amount in Toman never has.
struct NumberField
{
    std::optional<qint64> value;
    bool decimal = false;
};
NumberField readNumberField(const QString& text);

// The text of a payment request's failure: the hint to set up store payment
// follows a refusal for a method that is not configured or not active.
QString paymentFailureText(const QString& message);
// The same refusal with that text: status, outcome and fields kept.
ApiException withPaymentHint(const ApiException& failure);

// The product id of a showcase pick: a number cut to a whole one, else its
// text read; none unless above zero.
std::optional<qint64> showcaseId(const Json& product);

} // namespace orvanta::inbox::selling
