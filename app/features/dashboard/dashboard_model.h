#pragma once

#include "core/json.h"
#include "core/widgets/routes.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What the store dashboard shows, worked out from the summary record without
// any widget, so that the rules can be checked on their own.
namespace orvanta::dashboard {

// The eight capability names the page reads.
inline constexpr const char* capabilityNames[] = {"orders",    "finance",       "support", "inbox",
                                                  "inventory", "warehouse",     "catalog_write", "manage"};

// The summary's own capabilities when they are an object, else the store's, else none.
Json capabilitiesInForce(const Json& summary, const Json& store);
// Granted only by the boolean true.
bool granted(const Json& caps, const char* name);
// Owner or admin of the current store.
bool canManage(const Json& store);

// The summary's sections: an object (or a list where the record has one) or nothing.
const Json& section(const Json& summary, const char* key);
bool hasObject(const Json& summary, const char* key);

// The wallet merge applies only when the summary reply itself grants finance.
bool walletMergeApplies(const Json& summary);
// Replaces the summary's wallet figures by those of "/sms-wallet" (its data).
void mergeWallet(Json& summary, const Json& smsWallet);
qint64 walletBalance(const Json& wallet);
bool walletIsLow(const Json& wallet);

// A whole number out of a count field (missing or unreadable: 0; fractions cut).
qint64 countOf(const Json& object, const char* key);
// A number, or numeric text when `text` is allowed; otherwise 0.
double numberOf(const Json& value, bool text);
// "+12٪", "-5٪": rounded, with the sign and the percent sign.
QString signedPercent(double value);

// One metric card of the summary tab or the action queue.
struct KpiFigure
{
    QString key; // a stable name for tests and object names
    QString title;
    QString value;
    QString subtitle;
    QString icon;
    bool highlight = false;
    bool emphasise = false;
    // Where a tap leads; none: the card is not tappable.
    std::optional<RouteId> route;
    QString routeSection; // the queue or filter the page opens on
};

QList<KpiFigure> summaryCards(const Json& summary, const Json& caps);
QList<KpiFigure> actionQueueCards(const Json& summary, const Json& caps);

struct WorkToday
{
    qint64 unpaid = 0;
    qint64 unshipped = 0;
    qint64 unanswered = 0;
    qint64 expiringSoon = 0;
    bool orderTiles = false;
    bool inboxTiles = false;
};
// Nothing when the section does not apply.
std::optional<WorkToday> workToday(const Json& summary, const Json& caps);

struct ReportFlags
{
    bool orders = false;
    bool revenue = false;
    bool tickets = false;
    bool inbox = false;
    bool wallet = false;
    bool inventory = false;
    bool any() const { return orders || revenue || tickets || inbox || wallet || inventory; }
    bool actionQueue() const { return tickets || inbox || wallet || inventory; }
};
ReportFlags reportFlags(const Json& summary, const Json& caps);
// The object the order status chart plots.
Json statusChartInput(const Json& orders);

// Widths of n cards in a grid W wide, in reading order (last row filled).
int gridColumns(int width);
QList<int> gridWidths(int count, int width);

// ---- Charts -------------------------------------------------------------

// The trend chart's y axis top: 1.15 × the largest revenue (1 when none above 0).
double trendAxisTop(const QList<double>& revenues);
// The bar chart's y axis top: 1.2 × the largest count.
double barAxisTop(qint64 largest);
// The bottom label step of a series of n points.
int labelStep(int count);
bool labelShown(int index, int count);
bool showDots(int count);
// A status label longer than 5 characters keeps its first 4.
QString cutAxisLabel(const QString& label);
// 2.4M, 13K, 999: ASCII digits, no unit.
QString shortMoney(double amount);
// The text a pie section carries: its share and "٪" from 8 % up, else nothing.
QString pieLabel(double revenue, double total);
QColor channelColor(int index);
inline constexpr const char* chartStatuses[] = {"pending", "confirmed", "paid", "fulfilled", "cancelled"};

// ---- Channel health ---------------------------------------------------------

struct HealthBanner
{
    bool down = false;
    QString title;
    QString body;
};
QString channelTitle(const Json& channel);
// Nothing when no banner is due.
std::optional<HealthBanner> healthBanner(const Json& health, bool fa);

} // namespace orvanta::dashboard
