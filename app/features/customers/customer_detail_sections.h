#pragma once

#include "core/json.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// The parts of the customer page, built from the customer record: the
// summary card (profile and wallet), the loyalty card and the three tabs.
namespace orvanta::customers::customer_detail {

struct Handlers
{
    std::function<void()> edit;
    std::function<void(const QString& uri)> call;
    std::function<void(const QString& text, const QString& done)> copy;
    std::function<void()> linkIdentity;
    std::function<void()> clearMemory;
    std::function<void(bool credit)> adjustWallet;
    std::function<void()> createOrder; // empty: no order form to open
    std::function<void(qint64 id)> openOrder;
    std::function<void()> openAllOrders;
    std::function<void(const Json& topup, bool approve)> reviewTopup;
    std::function<void(const QString& url)> openReceipt;
    std::function<void()> reload;
    // Registers a control that changes the record (disabled while a change runs).
    std::function<void(QWidget*)> guard;
};

// A small muted line that wraps.
QLabel* muted(const QString& text, QWidget* parent);

// What the page reads of the record.
QStringList metaList(const Json& meta, const char* key);
// The assistant's memory as lines (summary, brands); empty without content.
QStringList memoryLines(const Json& customer);
// One identity's line: channel label, name and external id, the non-empty ones.
QString identityLine(const Json& identity);
// "+" and the money form for 0 and above, "−" and that of the absolute value below.
QString signedMoney(double amount);
QString topupStatusLabel(const Json& status);
QString transactionTypeLabel(const Json& type);

QWidget* summary(const Json& customer, bool desktop, const Handlers& on);
QWidget* loyaltyCard(const Json& standing, const Handlers& on);
QWidget* ordersTab(const Json& customer, const Handlers& on);
QWidget* topupsTab(const Json& customer, const Handlers& on);
QWidget* transactionsTab(const Json& customer);

} // namespace orvanta::customers::customer_detail
