/*
 * Reports which routes are registered and opens them with a filled RouteArgs. print() completes
 * only when the opened route does, while open() hands the task to launch() and returns without
 * waiting for it.
 */
#include "features/orders/order_links.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"

#include <QWidget>

namespace orvanta::orders {

// Takes a new snapshot on each call. It does not follow later registrations, so call it again and
// compare with == to notice a change.
OrderLinks OrderLinks::current()
{
    OrderLinks links;
    links.printInvoices = Routes::has(RouteId::printInvoices);
    links.printLabels = Routes::has(RouteId::printLabels);
    links.labelSettings = Routes::has(RouteId::shippingLabelSettings);
    links.shippingSettings = Routes::has(RouteId::shippingMethods);
    links.invoiceSettings = Routes::has(RouteId::invoiceSettings);
    links.customerPage = Routes::has(RouteId::customerDetail);
    links.channelsPage = Routes::has(RouteId::channelsHub);
    links.instagramConnectPage = Routes::has(RouteId::instagramConnect);
    return links;
}

QCoro::Task<> OrderLinks::print(RouteId sheet, QWidget* context, SessionState& session, QList<qint64> ids,
                                std::optional<Json> order)
{
    RouteArgs args;
    // Only the address is passed on, so the session must outlive the opened sheet.
    args.session = &session;
    args.context = context;
    args.ids = std::move(ids);
    args.record = std::move(order);
    co_await Routes::open(sheet, std::move(args));
}

void OrderLinks::open(RouteId page, QWidget* context, SessionState& session, qint64 id)
{
    RouteArgs args;
    args.session = &session;
    args.context = context;
    // Stays 0 for pages opened without a record.
    args.id = id;
    launch(context, Routes::open(page, std::move(args)),
           {.context = QStringLiteral("open a page from the orders")});
}

} // namespace orvanta::orders
