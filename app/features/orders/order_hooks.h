#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QWidget;

namespace orvanta {

class SessionState;

// Pages of other areas that the order screens open. Each area installs its
// entry when it is built; a button whose entry is missing stays hidden.
struct OrderHooks
{
    // The invoice and shipping-label print sheets: the ids, the session and,
    // for one order, the order to prefill from. Complete when the sheet closes.
    std::function<QCoro::Task<>(QWidget* context, QList<qint64> ids, SessionState& session, std::optional<Json> initialOrder)>
        printInvoices;
    std::function<QCoro::Task<>(QWidget* context, QList<qint64> ids, SessionState& session, std::optional<Json> initialOrder)>
        printLabels;
    // Settings pages, pushed as routes.
    std::function<QWidget*(SessionState& session)> labelSettingsPage;
    std::function<QWidget*(SessionState& session)> shippingSettingsPage;
    std::function<QWidget*(SessionState& session)> invoiceSettingsPage;
    // One customer.
    std::function<QWidget*(SessionState& session, qint64 customerId)> customerPage;
    // Where a store without orders connects a sales channel.
    std::function<QWidget*(SessionState& session)> channelsPage;
    std::function<QWidget*(SessionState& session)> instagramConnectPage;

    bool canPrint() const { return printInvoices && printLabels; }
    bool hasSettings() const { return labelSettingsPage || shippingSettingsPage || invoiceSettingsPage; }

    static OrderHooks& current();
};

} // namespace orvanta
