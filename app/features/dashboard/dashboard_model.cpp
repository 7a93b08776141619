/*
 * Holds the dashboard's rules without any widgets: what a set of capabilities lets the user see,
 * which figures go on which card, and how axes, labels and grid widths are worked out. Input is
 * the summary JSON; the readers near the top turn missing or mistyped fields into false or 0, so
 * the card builders need no error path. A caller settles the capabilities with
 * capabilitiesInForce() and passes them on to summaryCards(), actionQueueCards(), workToday() and
 * reportFlags(). No state is kept between calls, and only mergeWallet() changes its argument.
 */
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/fa_text.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/store_roles.h"

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

namespace {

QString integerText(qint64 value)
{
    return AppFormatters::integer(value);
}

// Strict on purpose of type: the number 1 or the text "true" does not count as true.
bool isTrue(const Json& value)
{
    return value.is_boolean() && value.get<bool>();
}

} // namespace

// The first object found wins as a whole; the two sources are not merged. An empty object in the
// summary therefore grants nothing, whatever the store says, and with neither present the result
// is an empty object.
Json capabilitiesInForce(const Json& summary, const Json& store)
{
    const Json& own = json::field(summary, "capabilities");
    if (own.is_object())
        return own;
    const Json& fromStore = json::field(store, "capabilities");
    if (fromStore.is_object())
        return fromStore;
    return Json::object();
}

bool granted(const Json& caps, const char* name)
{
    return isTrue(json::field(caps, name));
}

bool canManage(const Json& store)
{
    return StoreRoles::canManage(store);
}

const Json& section(const Json& summary, const char* key)
{
    return json::field(summary, key);
}

bool hasObject(const Json& summary, const char* key)
{
    return section(summary, key).is_object();
}

// Looks at the summary's own capabilities only. The store's, which capabilitiesInForce() would
// fall back on, do not count here.
bool walletMergeApplies(const Json& summary)
{
    const Json& caps = json::field(summary, "capabilities");
    return caps.is_object() && granted(caps, "finance");
}

// Writes the SMS wallet's figures into the summary in the shape walletBalance() and walletIsLow()
// read. An unreadable balance becomes 0 and a missing flag becomes not low, replacing what the
// summary held.
void mergeWallet(Json& summary, const Json& smsWallet)
{
    const qint64 balance = json::readId(json::field(smsWallet, "balance")).value_or(0);
    const bool low = isTrue(json::field(json::field(smsWallet, "low_balance"), "is_low"));
    // Starting from a copy of the existing wallet keeps its other fields, such as pending_topups,
    // which the cards still read. A wallet that is not an object is replaced.
    Json wallet = hasObject(summary, "wallet") ? summary["wallet"] : Json::object();
    const Json lowBalance{{"is_low", low}};
    wallet["balance"] = balance;
    wallet["low_balance"] = lowBalance;
    // The same figures are repeated under sms_wallet, so readers of either place agree.
    wallet["sms_wallet"] = Json{{"balance", balance}, {"low_balance", lowBalance}};
    summary["wallet"] = std::move(wallet);
}

// A readable own balance wins even when it is 0; the nested SMS balance is used only if the own
// one cannot be read.
qint64 walletBalance(const Json& wallet)
{
    if (const auto own = json::readId(json::field(wallet, "balance")))
        return *own;
    return json::readId(json::field(json::field(wallet, "sms_wallet"), "balance")).value_or(0);
}

bool walletIsLow(const Json& wallet)
{
    const Json& own = json::field(wallet, "low_balance");
    // The choice falls on the whole low_balance object, not on the flag. An own object without
    // is_low means not low, and the nested one is then not consulted.
    const Json& low = own.is_object() ? own : json::field(json::field(wallet, "sms_wallet"), "low_balance");
    return low.is_object() && isTrue(json::field(low, "is_low"));
}

// Numeric text is not accepted, unlike in numberOf() with text: a count sent as "5" reads as 0.
qint64 countOf(const Json& object, const char* key)
{
    const Json& value = json::field(object, key);
    return value.is_number() ? json::wholePart(value).value_or(0) : 0;
}

// A number, or with `text` also numeric text; 0 when it is none or past
// what a record holds (1e19 as a percentage).
double numberOf(const Json& value, bool text)
{
    if (!value.is_number() && !(text && value.is_string()))
        return 0;
    return json::number(value).value_or(0);
}

// The sign is put in front by hand, so zero gets a plus. -12.6 rounds to -13 and shows as minus
// 13; -0.4 rounds to 0 and shows as plus 0.
QString signedPercent(double value)
{
    // numberOf() keeps it within 2^53, where rounding to 64 bits is defined.
    const qint64 rounded = json::truncated(std::round(value)).value_or(0);
    const QString magnitude = integerText(rounded < 0 ? -rounded : rounded);
    return (rounded < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude + fa(u"٪");
}

QList<KpiFigure> summaryCards(const Json& summary, const Json& caps)
{
    QList<KpiFigure> cards;
    if (granted(caps, "orders") && hasObject(summary, "orders")) {
        // The keyed access on a const Json must find its key, so hasObject() has to come first in
        // the condition; the same holds for the sections below.
        const Json& o = summary["orders"];
        cards.append({"orders", fa(u"سفارش\u200Cها"), integerText(countOf(o, "needs_action")),
                      AppFormatters::mendSeparators(fa(u"نیازمند اقدام · امروز ")) + integerText(countOf(o, "today_count")), "receipt", false, false,
                      RouteId::orders, {}});
    }
    if (granted(caps, "finance") && hasObject(summary, "revenue")) {
        const Json& r = summary["revenue"];
        // Only a JSON number counts as growth here; text reads as 0.
        const double delta = numberOf(json::field(r, "delta_percent"), false);
        cards.append({"revenue", fa(u"فروش بازه"), AppFormatters::money(numberOf(json::field(r, "total"), true)),
                      fa(u"نسبت به قبل ") + signedPercent(delta), "payments", true, true, std::nullopt, {}});
    }
    if (granted(caps, "support") && hasObject(summary, "tickets")) {
        const Json& t = summary["tickets"];
        cards.append({"tickets", fa(u"تیکت\u200Cهای باز"), integerText(countOf(t, "open")),
                      AppFormatters::mendSeparators(fa(u"بدون مسئول ") + integerText(countOf(t, "unassigned")) + fa(u" · من ")
                                                    + integerText(countOf(t, "mine"))),
                      "support_agent", false, false, RouteId::support, {}});
    }
    if (granted(caps, "inbox") && hasObject(summary, "inbox")) {
        const Json& i = summary["inbox"];
        const QString subtitle = isTrue(json::field(i, "connected"))
            ? fa(u"پنجره باز ") + integerText(countOf(i, "open_conversations"))
            : fa(u"اینستاگرام متصل نیست");
        cards.append({"inbox", AppFormatters::isFa() ? fa(u"اینباکس") : QStringLiteral("Inbox"),
                      integerText(countOf(i, "unread_total")), subtitle, "inbox", false, false, RouteId::inbox, {}});
    }
    if (granted(caps, "finance") && hasObject(summary, "wallet")) {
        const Json& w = summary["wallet"];
        cards.append({"wallet", fa(u"موجودی کیف پول"), AppFormatters::money(walletBalance(w)),
                      walletIsLow(w) ? fa(u"موجودی کم است — برای شارژ بزنید") : fa(u"پیامک و دستیار هوشمند"),
                      "account_balance_wallet", true, true, RouteId::smsWallet, {}});
        // Waiting top-ups come with the wallet section, so they need the finance capability too,
        // and get a card of their own only when there are some.
        const qint64 pending = countOf(w, "pending_topups");
        if (pending > 0)
            cards.append({"pendingTopups", fa(u"واریزی\u200Cهای در انتظار تأیید"), integerText(pending),
                          fa(u"شارژ کیف پول مشتری"), "pending_actions", false, false, RouteId::customers, {}});
    }
    // Either capability is enough, since both kinds of user deal with stock.
    if ((granted(caps, "inventory") || granted(caps, "warehouse")) && hasObject(summary, "inventory")) {
        cards.append({"inventory", fa(u"کم\u200Cموجودی"), integerText(countOf(summary["inventory"], "low_stock_count")),
                      fa(u"نسبت به آستانه هشدار"), "warning", false, false, RouteId::stocks, {}});
    }
    if (hasObject(summary, "customers"))
        cards.append({"customers", fa(u"مشتریان"), integerText(countOf(summary["customers"], "total")),
                      fa(u"کل مشتریان فروشگاه"), "people", false, false, RouteId::customers, {}});
    if (hasObject(summary, "todos")) {
        const Json& t = summary["todos"];
        cards.append({"todos", fa(u"کارهای باز"), integerText(countOf(t, "open")),
                      fa(u"محول\u200Cشده به من ") + integerText(countOf(t, "mine")), "checklist", false, false,
                      RouteId::todos, {}});
    }
    if ((granted(caps, "catalog_write") || granted(caps, "manage")) && hasObject(summary, "catalog")) {
        const Json& c = summary["catalog"];
        // The active and draft figures sit one level deeper than the total.
        const Json& counts = json::field(c, "status_counts");
        cards.append({"catalog", fa(u"محصولات"), integerText(countOf(c, "total")),
                      AppFormatters::mendSeparators(fa(u"فعال ") + integerText(countOf(counts, "active")) + fa(u" · پیش\u200Cنویس ")
                                                    + integerText(countOf(counts, "draft"))),
                      "inventory_2", false, false, RouteId::products, {}});
    }
    return cards;
}

// The same sections as some summary cards, but with other figures in front: tickets lead with the
// unassigned ones here and with the open ones there. Each flag already includes the check that its
// section is an object, so the keyed access inside each branch finds its key.
QList<KpiFigure> actionQueueCards(const Json& summary, const Json& caps)
{
    const ReportFlags flags = reportFlags(summary, caps);
    QList<KpiFigure> cards;
    if (flags.tickets) {
        const Json& t = summary["tickets"];
        cards.append({"queueTickets", fa(u"تیکت"), integerText(countOf(t, "unassigned")),
                      fa(u"بدون مسئول · انتظار مشتری ") + integerText(countOf(t, "waiting_customer")), "mark_chat_unread",
                      false, false, std::nullopt, {}});
    }
    if (flags.inbox) {
        const Json& i = summary["inbox"];
        const QString subtitle = isTrue(json::field(i, "connected"))
            ? fa(u"خوانده\u200Cنشده · پنجره باز ") + integerText(countOf(i, "open_conversations"))
            : fa(u"اینستاگرام متصل نیست");
        cards.append({"queueInbox", AppFormatters::isFa() ? fa(u"اینباکس") : QStringLiteral("Inbox"),
                      integerText(countOf(i, "unread_total")), subtitle, "inbox", false, false, RouteId::inbox, {}});
    }
    if (flags.wallet) {
        const Json& w = summary["wallet"];
        // Read once because it decides both the wording and one of the card's flags.
        const bool low = walletIsLow(w);
        QString subtitle = low ? fa(u"موجودی کم") : fa(u"موجودی فعلی");
        const qint64 pending = json::readId(json::field(w, "pending_topups")).value_or(0);
        // Here waiting top-ups only lengthen the wallet card's subtitle; summaryCards() gives them
        // a separate card.
        if (pending >= 1)
            subtitle += fa(u" · ") + QString::number(pending) + fa(u" واریزی مشتری در انتظار");
        cards.append({"queueWallet", fa(u"کیف پول فروشگاه"), AppFormatters::money(walletBalance(w)), subtitle,
                      "account_balance_wallet", false, low, RouteId::smsWallet, {}});
    }
    if (flags.inventory)
        cards.append({"queueInventory", fa(u"انبار"), integerText(countOf(summary["inventory"], "low_stock_count")),
                      fa(u"اقلام کم\u200Cموجود"), "inventory", false, false, std::nullopt, {}});
    return cards;
}

// Nothing is returned when the section is missing or when there is nothing to show.
std::optional<WorkToday> workToday(const Json& summary, const Json& caps)
{
    const Json& w = section(summary, "work_today");
    if (!w.is_object())
        return std::nullopt;
    WorkToday work{countOf(w, "unpaid"), countOf(w, "unshipped"), countOf(w, "unanswered"), countOf(w, "expiring_soon"),
                   granted(caps, "orders"), granted(caps, "inbox")};
    const bool allZero = !work.unpaid && !work.unshipped && !work.unanswered && !work.expiringSoon;
    // All zeros are dropped only if neither tile group is granted. With orders or inbox granted
    // the zeros are returned, and a count above zero is returned even without either.
    if (allZero && !work.orderTiles && !work.inboxTiles)
        return std::nullopt;
    return work;
}

// The values fill the struct by position, so their order must follow its members.
ReportFlags reportFlags(const Json& summary, const Json& caps)
{
    return ReportFlags{
        granted(caps, "orders") && hasObject(summary, "orders"),
        granted(caps, "finance") && hasObject(summary, "revenue"),
        granted(caps, "support") && hasObject(summary, "tickets"),
        granted(caps, "inbox") && hasObject(summary, "inbox"),
        granted(caps, "finance") && hasObject(summary, "wallet"),
        (granted(caps, "inventory") || granted(caps, "warehouse")) && hasObject(summary, "inventory"),
    };
}

// The period's counts come first, even when that object is empty; the all-time counts stand in
// only if there is no period object. The result is an object in any case.
Json statusChartInput(const Json& orders)
{
    const Json& period = json::field(orders, "by_status_period");
    if (period.is_object())
        return period;
    const Json& all = json::field(orders, "by_status");
    return all.is_object() ? all : Json::object();
}

int gridColumns(int width)
{
    return width >= 1200 ? 4 : width >= 750 ? 3 : 2;
}

// Full rows share the width among all columns, and a last short row spreads its cards over the
// whole width. With 8 cards at 1000 px there are 3 columns: six cards of (1000 - 32) / 3 = 322 px,
// then two of (1000 - 16) / 2 = 492 px. Integer division may leave a few pixels unused.
QList<int> gridWidths(int count, int width)
{
    QList<int> widths;
    if (count <= 0)
        return widths;
    const int columns = gridColumns(width);
    const int rest = count % columns;
    const int full = count - rest;
    const int wide = (width - 16 * (columns - 1)) / columns;
    for (int i = 0; i < full; ++i)
        widths.append(wide);
    if (rest) {
        const int last = (width - 16 * (rest - 1)) / rest;
        for (int i = 0; i < rest; ++i)
            widths.append(last);
    }
    return widths;
}

// Leaves 15% of room above the highest point: 200 gives about 230. Negative revenues do not count,
// and an empty or all-zero list gives 1.15, so the axis never collapses to zero height.
double trendAxisTop(const QList<double>& revenues)
{
    double largest = 0;
    for (double r : revenues)
        largest = std::max(largest, r);
    return 1.15 * (largest > 0 ? largest : 1);
}

// Leaves 20% above the tallest bar. Zero would give an axis without height, so OrderStatusBarChart
// turns that case away beforehand.
double barAxisTop(qint64 largest)
{
    return 1.2 * double(largest);
}

int labelStep(int count)
{
    // Without this, std::clamp would get an upper bound below its lower one, which is undefined.
    if (count <= 0)
        return 1;
    // A quarter of the count, rounded up: 30 points give (30 + 3) / 4 = 8.
    return std::clamp((count + 3) / 4, 1, count);
}

// The last point is labelled as well as each step, which makes five labels at most. For 30 points
// they are 0, 8, 16, 24 and 29.
bool labelShown(int index, int count)
{
    return index % labelStep(count) == 0 || index == count - 1;
}

bool showDots(int count)
{
    return count < 15;
}

QString cutAxisLabel(const QString& label)
{
    // Five characters still pass whole; from six on, the first four remain.
    return label.size() > 5 ? label.left(4) : label;
}

// 2,340,000 becomes 2.3M, 45,600 becomes 46K and 999 stays 999. Negative amounts fail both tests
// and are written out in full.
QString shortMoney(double amount)
{
    if (amount >= 1000000)
        return QString::number(amount / 1000000, 'f', 1) + QLatin1Char('M');
    if (amount >= 1000)
        return QString::number(amount / 1000, 'f', 0) + QLatin1Char('K');
    return QString::number(amount, 'f', 0);
}

QString pieLabel(double revenue, double total)
{
    if (total <= 0)
        return {};
    // Revenues of either sign may leave a tiny total and a share of any size.
    const std::optional<qint64> share = json::truncated(std::round(revenue / total * 100));
    // Shares that round to less than 8% get no label: 74 of 1000 stays blank, 76 of 1000 shows 8.
    // The same goes for a negative share or one too large to convert.
    return share && *share >= 8 ? QString::number(*share) + fa(u"٪") : QString();
}

QColor channelColor(int index)
{
    static const QRgb colors[] = {0xFF0B5C3B, 0xFF1D4ED8, 0xFFB45309, 0xFF7C3AED, 0xFFBE123C};
    // Five colours repeat, so index 5 looks like index 0; std::abs keeps a negative index inside
    // the table.
    return QColor::fromRgba(colors[std::abs(index) % 5]);
}

// Trimming comes before the tests, so a label of blanks falls back to the channel type and a name
// of blanks adds no brackets. Label "Shop" with name "Main" gives "Shop (Main)".
QString channelTitle(const Json& channel)
{
    QString title = json::text(channel, "label").trimmed();
    if (title.isEmpty())
        title = AppLabels::orderChannel(json::field(channel, "type"));
    const QString name = json::text(channel, "name").trimmed();
    if (!name.isEmpty())
        title += QStringLiteral(" (") + name + QLatin1Char(')');
    return title;
}

// Two conditions must hold for a banner: a positive down or warning count, and at least one listed
// channel whose status is not "ok". The counts choose between the down and warning wording, while
// the list supplies the names and messages.
std::optional<HealthBanner> healthBanner(const Json& health, bool isFa)
{
    const qint64 down = countOf(health, "down");
    const qint64 warning = countOf(health, "warning");
    if (down <= 0 && warning <= 0)
        return std::nullopt;
    QList<const Json*> kept;
    const Json& channels = json::field(health, "channels");
    if (channels.is_array()) {
        for (const Json& c : channels) {
            // A channel object without a status differs from "ok" and is kept as well.
            if (c.is_object() && json::field(c, "status") != "ok")
                kept.append(&c);
        }
    }
    if (kept.isEmpty())
        return std::nullopt;
    HealthBanner banner;
    banner.down = down > 0;
    const int k = int(kept.size());
    if (k == 1) {
        const QString title = channelTitle(*kept.front());
        banner.title = banner.down ? title + (isFa ? fa(u" قطع است") : QStringLiteral(" is down"))
                                   : (isFa ? fa(u"هشدار: ") : QStringLiteral("Warning: ")) + title;
        const QString message = json::text(*kept.front(), "message");
        // The channel's own message goes first; the general sentence fills in so that a
        // single-channel banner always has a body.
        banner.body = !message.isEmpty() ? message : isFa ? fa(u"نیاز به بررسی دارد.") : QStringLiteral("Needs attention.");
        return banner;
    }
    // The number is that of the channels kept, whether down or only warned: one down and two with
    // warnings read as 3.
    banner.title = banner.down
        ? QString::number(k) + (isFa ? fa(u" کانال نیاز به بررسی دارند") : QStringLiteral(" channels need attention"))
        : (isFa ? fa(u"هشدار سلامت چند کانال") : QStringLiteral("Multi-channel health warning"));
    QStringList lines;
    for (const Json* c : kept) {
        const QString message = json::text(*c, "message");
        // A channel without a message still gets its line, with the title alone.
        lines.append(message.isEmpty() ? channelTitle(*c) : channelTitle(*c) + QStringLiteral(": ") + message);
    }
    banner.body = lines.join(QLatin1Char('\n'));
    return banner;
}

} // namespace orvanta::dashboard
