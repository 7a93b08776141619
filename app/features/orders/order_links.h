#pragma once

#include "core/json.h"
#include "core/widgets/routes.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::orders {

// Which pages and sheets of other areas the order screens can open right
// now, read from the route registry: a button whose route nobody registered
// stays hidden.
struct OrderLinks
{
    bool printInvoices = false;
    bool printLabels = false;
    bool labelSettings = false;
    bool shippingSettings = false;
    bool invoiceSettings = false;
    bool customerPage = false;
    bool channelsPage = false;
    bool instagramConnectPage = false;

    bool canPrint() const { return printInvoices && printLabels; }
    bool hasSettings() const { return labelSettings || shippingSettings || invoiceSettings; }
    friend bool operator==(const OrderLinks&, const OrderLinks&) = default;

    static OrderLinks current();

    // Opens a print sheet for the ids (and the order shown, to prefill from);
    // completes when it closes.
    static QCoro::Task<> print(RouteId sheet, QWidget* context, SessionState& session, QList<qint64> ids,
                               std::optional<Json> order);
    // Pushes a page (settings, a customer, the channels) on the context's navigator.
    static void open(RouteId page, QWidget* context, SessionState& session, qint64 id = 0);
};

} // namespace orvanta::orders
