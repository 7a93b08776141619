/*
 * Checks the rules that turn the dashboard's summary JSON into what the page shows: which cards
 * appear and with what text, how they are laid out, how the charts are scaled and labelled, and
 * when a health banner is raised. These are plain functions tested without widgets or a server.
 * Cards and report sections generally need both a capability and their part of the summary, so the
 * tests take away one or the other and compare the remaining keys. Several tests also feed text or
 * null where a number or boolean belongs, to fix how loosely each value is read.
 */
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "features/dashboard/dashboard_model.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::dashboard;

namespace {

// Formats expected figures with the app's own formatter, so the tests do not depend on which
// digits or separators it uses.
QString n(qint64 value)
{
    return AppFormatters::integer(value);
}

// With everything granted, a card that is absent must be absent because of the data.
const Json allCaps{{"orders", true},    {"finance", true},   {"support", true},       {"inbox", true},
                   {"inventory", true}, {"warehouse", true}, {"catalog_write", true}, {"manage", true}};

// Has data for all ten cards but no "capabilities", which the tests pass separately. Each call
// builds a new object, so a test may erase or overwrite parts of it.
Json fullSummary()
{
    return Json{{"orders", {{"needs_action", 4}, {"today_count", 2}}},
                {"revenue", {{"total", 2400000}, {"delta_percent", 12.4}}},
                {"tickets", {{"open", 5}, {"unassigned", 2}, {"mine", 1}, {"waiting_customer", 3}}},
                {"inbox", {{"unread_total", 7}, {"connected", true}, {"open_conversations", 3}}},
                {"wallet", {{"balance", 90000}, {"low_balance", {{"is_low", false}}}, {"pending_topups", 3}}},
                {"inventory", {{"low_stock_count", 6}}},
                {"customers", {{"total", 330}}},
                {"todos", {{"open", 9}, {"mine", 2}}},
                {"catalog", {{"total", 60}, {"status_counts", {{"active", 50}, {"draft", 8}}}}}};
}

// Keeps the cards' order, so comparing the result checks order as well as presence.
QStringList keys(const QList<KpiFigure>& cards)
{
    QStringList out;
    for (const KpiFigure& c : cards)
        out << c.key;
    return out;
}

} // namespace

TEST(DashboardModelTest, CapabilitiesAreTheSummarysElseTheStoresAndOnlyBooleanTrue)
{
    // The store grants finance and the summary does not mention it. The answer is still no,
    // because the two objects are not merged key by key.
    const Json store{{"capabilities", {{"orders", true}, {"finance", true}}}};
    // The summary's own object wins, even when it grants less.
    EXPECT_FALSE(granted(capabilitiesInForce(Json{{"capabilities", {{"orders", false}}}}, store), "finance"));
    EXPECT_TRUE(granted(capabilitiesInForce(Json::object(), store), "finance"));
    // A capabilities value that is not an object counts as absent.
    EXPECT_TRUE(granted(capabilitiesInForce(Json{{"capabilities", "all"}}, store), "orders"));
    // With neither source the result is an empty object rather than null.
    EXPECT_EQ(capabilitiesInForce(Json::object(), Json::object()), Json::object());

    // The text "true", the number 1, null and a missing key all count as not granted.
    const Json caps{{"orders", "true"}, {"finance", 1}, {"support", true}, {"inbox", nullptr}};
    EXPECT_FALSE(granted(caps, "orders"));
    EXPECT_FALSE(granted(caps, "finance"));
    EXPECT_TRUE(granted(caps, "support"));
    EXPECT_FALSE(granted(caps, "inbox"));
    EXPECT_FALSE(granted(caps, "manage"));
}

TEST(DashboardModelTest, ManagerCheck)
{
    EXPECT_TRUE(canManage(Json{{"role", "owner"}}));
    EXPECT_TRUE(canManage(Json{{"role", "admin"}}));
    EXPECT_FALSE(canManage(Json{{"role", "staff"}}));
    EXPECT_FALSE(canManage(Json::object()));
    // A null store is accepted and simply manages nothing.
    EXPECT_FALSE(canManage(Json()));
}

TEST(DashboardModelTest, WalletMergeAppliesOnlyWithTheSummarysFinance)
{
    // Only the summary is passed in, so a finance capability known just from the store does not
    // lead to a merge.
    EXPECT_TRUE(walletMergeApplies(Json{{"capabilities", {{"finance", true}}}}));
    EXPECT_FALSE(walletMergeApplies(Json{{"capabilities", {{"finance", "true"}}}}));
    EXPECT_FALSE(walletMergeApplies(Json::object()));

    Json summary{{"wallet", {{"balance", 5}, {"pending_topups", 3}, {"extra", "kept"}}}};
    // The wallet record replaces the balance and the low flag, and both are repeated under
    // sms_wallet. The text "12000" is stored as a number. Fields the record does not have, such as
    // pending_topups, keep the summary's values.
    mergeWallet(summary, Json{{"balance", "12000"}, {"low_balance", {{"is_low", true}}}});
    const Json& wallet = summary["wallet"];
    EXPECT_EQ(wallet["balance"], 12000);
    EXPECT_EQ(wallet["low_balance"], (Json{{"is_low", true}}));
    EXPECT_EQ(wallet["sms_wallet"], (Json{{"balance", 12000}, {"low_balance", {{"is_low", true}}}}));
    EXPECT_EQ(wallet["pending_topups"], 3);
    EXPECT_EQ(wallet["extra"], "kept");

    // No wallet in the summary and an empty wallet record: zero, not low.
    Json bare = Json::object();
    mergeWallet(bare, Json::object());
    EXPECT_EQ(bare["wallet"]["balance"], 0);
    EXPECT_EQ(bare["wallet"]["low_balance"]["is_low"], false);
}

TEST(DashboardModelTest, ReadingAWallet)
{
    struct Case
    {
        Json wallet;
        qint64 balance;
        bool low;
    };
    // The wallet's own balance is used if it can be read as a number, then the SMS wallet's, then
    // 0: "lots" is not a number, so the 3 beneath it is taken. The low flag must be a real
    // boolean, so the text "true" counts as not low.
    const Case cases[] = {
        {Json{{"balance", "12000"}}, 12000, false},
        {Json{{"sms_wallet", {{"balance", 700}, {"low_balance", {{"is_low", true}}}}}}, 700, true},
        {Json{{"balance", "lots"}, {"sms_wallet", {{"balance", 3}}}}, 3, false},
        {Json{{"low_balance", {{"is_low", "true"}}}}, 0, false},
        // The wallet's own low flag wins over the SMS wallet's.
        {Json{{"low_balance", {{"is_low", false}}}, {"sms_wallet", {{"low_balance", {{"is_low", true}}}}}}, 0, false},
        {Json::object(), 0, false},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the dumped wallet identifies the one that fails.
        EXPECT_EQ(walletBalance(c.wallet), c.balance) << c.wallet.dump();
        EXPECT_EQ(walletIsLow(c.wallet), c.low) << c.wallet.dump();
    }
}

TEST(DashboardModelTest, TheTenSummaryCards)
{
    const QList<KpiFigure> cards = summaryCards(fullSummary(), allCaps);
    EXPECT_EQ(keys(cards), (QStringList{"orders", "revenue", "tickets", "inbox", "wallet", "pendingTopups", "inventory",
                                        "customers", "todos", "catalog"}));
    // The large figure is needs_action, 4. The day's count of 2 goes into the subtitle.
    EXPECT_EQ(cards[0].value, n(4));
    // A middle dot between words; a Persian comma where it meets a figure.
    EXPECT_EQ(cards[0].subtitle, QStringLiteral("نیازمند اقدام · امروز ") + n(2));
    EXPECT_EQ(cards[0].route, RouteId::orders);
    EXPECT_EQ(cards[1].value, AppFormatters::money(2400000.0));
    // The change of 12.4 is rounded to 12 and given an explicit plus sign.
    EXPECT_EQ(cards[1].subtitle, QStringLiteral("نسبت به قبل +") + n(12) + QStringLiteral("٪"));
    EXPECT_TRUE(cards[1].highlight && cards[1].emphasise);
    // The sales card leads nowhere, unlike the orders card.
    EXPECT_FALSE(cards[1].route.has_value());
    EXPECT_EQ(cards[2].subtitle, QStringLiteral("بدون مسئول ") + n(2) + QStringLiteral("، من ") + n(1));
    EXPECT_EQ(cards[3].subtitle, QStringLiteral("پنجره باز ") + n(3));
    EXPECT_EQ(cards[4].value, AppFormatters::money(qint64(90000)));
    // This is the text for a wallet that is not low. InboxAndWalletSubtitles covers the other one.
    EXPECT_EQ(cards[4].subtitle, QStringLiteral("پیامک و دستیار هوشمند"));
    EXPECT_EQ(cards[5].value, n(3));
    EXPECT_EQ(cards[5].route, RouteId::customers);
    EXPECT_EQ(cards[9].subtitle, QStringLiteral("فعال ") + n(50) + QStringLiteral("، پیش\u200Cنویس ") + n(8));
}

TEST(DashboardModelTest, CardsFollowTheCapabilities)
{
    // Customers and tasks need no capability; nothing else appears without one.
    EXPECT_EQ(keys(summaryCards(fullSummary(), Json::object())), (QStringList{"customers", "todos"}));
    // An order manager (orders and inbox).
    EXPECT_EQ(keys(summaryCards(fullSummary(), Json{{"orders", true}, {"inbox", true}})),
              (QStringList{"orders", "inbox", "customers", "todos"}));
    // warehouse alone shows the stock card, manage alone the products card.
    EXPECT_EQ(keys(summaryCards(fullSummary(), Json{{"warehouse", true}, {"manage", true}})),
              (QStringList{"inventory", "customers", "todos", "catalog"}));
    // Finance without a revenue object: the wallet, not the sales card.
    Json noRevenue = fullSummary();
    noRevenue.erase("revenue");
    EXPECT_EQ(keys(summaryCards(noRevenue, Json{{"finance", true}})),
              (QStringList{"wallet", "pendingTopups", "customers", "todos"}));
    // No pending top-ups: no card for them.
    Json noTopups = fullSummary();
    noTopups["wallet"]["pending_topups"] = 0;
    EXPECT_FALSE(keys(summaryCards(noTopups, allCaps)).contains(QStringLiteral("pendingTopups")));
}

TEST(DashboardModelTest, ChangeAgainstThePreviousPeriod)
{
    // The change is rounded to the nearest whole number and its sign written separately, so -4.6
    // gives "-" and 5. Zero, and 0.4 which rounds to it, get a plus. A change given as text is not
    // read: "-30" counts as 0, although a total given as text is accepted below.
    const std::pair<Json, QString> cases[] = {
        {Json(12), QStringLiteral("+") + n(12)},  {Json(-4.6), QStringLiteral("-") + n(5)},
        {Json(0), QStringLiteral("+") + n(0)},    {Json(), QStringLiteral("+") + n(0)},
        {Json("-30"), QStringLiteral("+") + n(0)}, {Json(0.4), QStringLiteral("+") + n(0)},
    };
    for (const auto& [delta, sign] : cases) {
        Json summary{{"revenue", {{"total", "1500"}, {"delta_percent", delta}}}};
        const QList<KpiFigure> cards = summaryCards(summary, Json{{"finance", true}});
        // Finance also covers the wallet cards, but this summary has no wallet object, so only the
        // sales card is left.
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].subtitle, QStringLiteral("نسبت به قبل ") + sign + QStringLiteral("٪")) << delta.dump();
        // A total given as text is read.
        EXPECT_EQ(cards[0].value, AppFormatters::money(1500.0));
    }
}

TEST(DashboardModelTest, InboxAndWalletSubtitles)
{
    // "yes" is not the boolean true, so the inbox is shown as not connected.
    Json summary{{"inbox", {{"unread_total", 2}, {"connected", "yes"}}}, {"wallet", {{"low_balance", {{"is_low", true}}}}}};
    const QList<KpiFigure> cards = summaryCards(summary, Json{{"inbox", true}, {"finance", true}});
    EXPECT_EQ(cards[0].subtitle, QStringLiteral("اینستاگرام متصل نیست"));
    EXPECT_EQ(cards[1].subtitle, QStringLiteral("موجودی کم است — برای شارژ بزنید"));
}

TEST(DashboardModelTest, ActionQueue)
{
    const QList<KpiFigure> queue = actionQueueCards(fullSummary(), allCaps);
    EXPECT_EQ(keys(queue), (QStringList{"queueTickets", "queueInbox", "queueWallet", "queueInventory"}));
    EXPECT_EQ(queue[0].subtitle, QStringLiteral("بدون مسئول · انتظار مشتری ") + n(3));
    EXPECT_FALSE(queue[0].route.has_value());
    EXPECT_EQ(queue[1].subtitle, QStringLiteral("خوانده\u200Cنشده · پنجره باز ") + n(3));
    // The 3 is pending_topups, which the summary cards show on a card of its own and the queue
    // folds into the wallet's subtitle.
    EXPECT_EQ(queue[2].subtitle, QStringLiteral("موجودی فعلی · 3 واریزی مشتری در انتظار"));
    EXPECT_FALSE(queue[2].emphasise);
    for (const KpiFigure& card : queue)
        EXPECT_FALSE(card.highlight);

    Json low = fullSummary();
    // The whole wallet is replaced, so there are no pending top-ups to mention, and the low flag
    // changes the text and switches the emphasis on.
    low["wallet"] = Json{{"low_balance", {{"is_low", true}}}};
    const QList<KpiFigure> lowQueue = actionQueueCards(low, Json{{"finance", true}});
    ASSERT_EQ(lowQueue.size(), 1);
    EXPECT_EQ(lowQueue[0].subtitle, QStringLiteral("موجودی کم"));
    EXPECT_TRUE(lowQueue[0].emphasise);
}

TEST(DashboardModelTest, TodaysWork)
{
    // An empty work_today stands for counts that are all zero. Without the object there is no
    // section, even with every capability. With it, zero counts still need a capability that
    // brings tiles, such as orders.
    const Json zeros{{"work_today", Json::object()}};
    EXPECT_FALSE(workToday(Json::object(), allCaps).has_value());
    EXPECT_FALSE(workToday(zeros, Json::object()).has_value());
    const auto orders = workToday(zeros, Json{{"orders", true}});
    ASSERT_TRUE(orders.has_value());
    EXPECT_TRUE(orders->orderTiles);
    EXPECT_FALSE(orders->inboxTiles);
    EXPECT_EQ(orders->unpaid, 0);
    // Counts without any tile capability still show the heading alone.
    const auto counted = workToday(Json{{"work_today", {{"unpaid", 2.9}, {"expiring_soon", 1}}}}, Json::object());
    ASSERT_TRUE(counted.has_value());
    // The count 2.9 is cut to 2, not rounded up.
    EXPECT_EQ(counted->unpaid, 2);
    EXPECT_FALSE(counted->orderTiles || counted->inboxTiles);
}

TEST(DashboardModelTest, ReportFlags)
{
    const ReportFlags all = reportFlags(fullSummary(), allCaps);
    EXPECT_TRUE(all.orders && all.revenue && all.tickets && all.inbox && all.wallet && all.inventory);
    // Capabilities alone raise no flag, and neither does the customers figure, which has no report
    // of its own.
    const ReportFlags none = reportFlags(Json{{"customers", {{"total", 1}}}}, allCaps);
    EXPECT_FALSE(none.any());
    // Either inventory or warehouse opens the stock report, and that one flag is enough for the
    // action queue to show.
    const ReportFlags stock = reportFlags(fullSummary(), Json{{"warehouse", true}});
    EXPECT_TRUE(stock.inventory);
    EXPECT_TRUE(stock.actionQueue());
    EXPECT_FALSE(stock.orders || stock.revenue);

    // The counts for the period are preferred when they are an object. The 3 is not one, so
    // by_status is used instead, and with neither the chart gets an empty object.
    EXPECT_EQ(statusChartInput(Json{{"by_status_period", {{"paid", 1}}}, {"by_status", {{"paid", 9}}}}), (Json{{"paid", 1}}));
    EXPECT_EQ(statusChartInput(Json{{"by_status_period", 3}, {"by_status", {{"paid", 9}}}}), (Json{{"paid", 9}}));
    EXPECT_EQ(statusChartInput(Json::object()), Json::object());
}

TEST(DashboardModelTest, GridWidths)
{
    // The numbers fit a gap of 16 and whole-pixel widths rounded down. Five cards at 1100 use
    // three columns: (1100 - 32) / 3 = 356, and the last two share the row at (1100 - 16) / 2 =
    // 542. Seven at 1300 use four: (1300 - 48) / 4 = 313, then (1300 - 32) / 3 gives 422.
    EXPECT_EQ(gridWidths(5, 1100), (QList<int>{356, 356, 356, 542, 542}));
    EXPECT_EQ(gridWidths(7, 1300), (QList<int>{313, 313, 313, 313, 422, 422, 422}));
    // Five cards in four columns: four quarters and one full-width card.
    EXPECT_EQ(gridWidths(5, 1200), (QList<int>{288, 288, 288, 288, 1200}));
    EXPECT_EQ(gridWidths(2, 700), (QList<int>{342, 342}));
    EXPECT_TRUE(gridWidths(0, 1300).isEmpty());
    // A width equal to a limit already gets the larger layout: three columns from 750, four from
    // 1200.
    EXPECT_EQ(gridColumns(749), 2);
    EXPECT_EQ(gridColumns(750), 3);
    EXPECT_EQ(gridColumns(1199), 3);
    EXPECT_EQ(gridColumns(1200), 4);
}

TEST(DashboardModelTest, TrendChartRules)
{
    EXPECT_TRUE(showDots(14));
    EXPECT_FALSE(showDots(15));
    struct Case
    {
        int count;
        QList<int> labelled;
    };
    // Labels fall on multiples of the step, and the last point is labelled too. For 30 points the
    // step is 8, giving 0, 8, 16 and 24, with 29 added as the last. For 7 points the last index,
    // 6, already falls on the step of 2.
    const Case cases[] = {{30, {0, 8, 16, 24, 29}}, {7, {0, 2, 4, 6}}, {1, {0}}, {4, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        QList<int> shown;
        for (int i = 0; i < c.count; ++i) {
            if (labelShown(i, c.count))
                shown << i;
        }
        EXPECT_EQ(shown, c.labelled) << c.count;
    }
    EXPECT_EQ(labelStep(30), 8);
    // The axis ends 15 percent above the largest value, so 200 gives 230. With only zeros or no
    // values the largest is taken as 1, which keeps the axis from having no height.
    EXPECT_DOUBLE_EQ(trendAxisTop({0, 0, 0}), 1.15);
    EXPECT_DOUBLE_EQ(trendAxisTop({100, 200}), 230);
    EXPECT_DOUBLE_EQ(trendAxisTop({}), 1.15);
    EXPECT_EQ(shortMoney(0), QStringLiteral("0"));
    // 1.15 is the axis top of an empty trend chart, and its label drops the fraction.
    EXPECT_EQ(shortMoney(1.15), QStringLiteral("1"));
}

TEST(DashboardModelTest, ShortMoney)
{
    // Thousands are rounded to a whole number and millions keep one decimal. The unit is chosen
    // before rounding, so 999999 reads "1000K" and not "1.0M".
    const std::pair<double, QString> cases[] = {
        {999, "999"}, {1000, "1K"}, {12600, "13K"}, {999999, "1000K"}, {1000000, "1.0M"}, {2400000, "2.4M"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(shortMoney(amount), text) << amount;
}

TEST(DashboardModelTest, PieAndBarRules)
{
    // Small slices get no label: 8 percent still has one, 6 percent does not. A total of 0 also
    // gives an empty label, as no share can be worked out from it.
    EXPECT_EQ(pieLabel(90, 100), QStringLiteral("90٪"));
    EXPECT_EQ(pieLabel(8, 100), QStringLiteral("8٪"));
    EXPECT_EQ(pieLabel(6, 100), QString());
    EXPECT_EQ(pieLabel(4, 100), QString());
    EXPECT_EQ(pieLabel(5, 0), QString());
    // The colours repeat after five channels, so any larger index still has one.
    EXPECT_EQ(channelColor(5), channelColor(0));
    EXPECT_NE(channelColor(1), channelColor(0));
    // QColor::fromRgba reads the top byte as alpha, so 0xFF makes the colour opaque.
    EXPECT_EQ(channelColor(0), QColor::fromRgba(0xFF0B5C3B));

    // Bars leave 20 percent of room above the largest value, more than the trend chart's 15.
    EXPECT_DOUBLE_EQ(barAxisTop(10), 12);
    // Five characters fit whole, but a longer label is cut to four with no ellipsis, so "abcdef"
    // becomes shorter than "abcde".
    EXPECT_EQ(cutAxisLabel(QStringLiteral("abcde")), QStringLiteral("abcde"));
    EXPECT_EQ(cutAxisLabel(QStringLiteral("abcdef")), QStringLiteral("abcd"));
    EXPECT_EQ(cutAxisLabel(QStringLiteral("پرداخت\u200Cشده")), QStringLiteral("پردا"));
}

TEST(DashboardModelTest, HealthBanner)
{
    // The empty label makes the title fall back to the channel type's name, with the trimmed
    // channel name in brackets. A label with text is used alone.
    const Json down{{"type", "telegram"}, {"label", ""}, {"name", "  shopbot "}, {"status", "error"}, {"message", "قطع"}};
    const QString telegram = AppLabels::orderChannel("telegram") + QStringLiteral(" (shopbot)");
    EXPECT_EQ(channelTitle(down), telegram);
    EXPECT_EQ(channelTitle(Json{{"label", " ربات "}, {"type", "telegram"}}), QStringLiteral("ربات"));

    // No counts: nothing, whatever the channels say.
    EXPECT_FALSE(healthBanner(Json{{"channels", Json::array({down})}}, true));
    // Counts, but every channel is fine.
    EXPECT_FALSE(healthBanner(Json{{"down", 2}, {"channels", Json::array({Json{{"status", "ok"}}})}}, true));

    // Entries that are not objects are skipped, so this list holds one problem channel. A single
    // channel is named in the title and its message becomes the body.
    auto one = healthBanner(Json{{"down", 1}, {"channels", Json::array({down, "text", 3})}}, true);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->down);
    EXPECT_EQ(one->title, telegram + QStringLiteral(" قطع است"));
    EXPECT_EQ(one->body, QStringLiteral("قطع"));

    Json quiet = down;
    quiet.erase("message");
    // The channel's own status is "error", yet the banner is only a warning, because its severity
    // follows the counts. The last argument picks the language, English for false and Persian for
    // true, and a missing message is replaced by a general text.
    auto warning = healthBanner(Json{{"warning", 1}, {"channels", Json::array({quiet})}}, false);
    ASSERT_TRUE(warning);
    EXPECT_FALSE(warning->down);
    EXPECT_EQ(warning->title, QStringLiteral("Warning: ") + telegram);
    EXPECT_EQ(warning->body, QStringLiteral("Needs attention."));
    EXPECT_EQ(healthBanner(Json{{"warning", 1}, {"channels", Json::array({quiet})}}, true)->body,
              QStringLiteral("نیاز به بررسی دارد."));

    // A missing status counts as a problem.
    const Json a{{"label", "A"}, {"message", "x"}};
    const Json b{{"label", "B"}, {"status", "degraded"}};
    // The title counts the problem channels in the list, three, and not the "down" figure of 1.
    // The body has one line for each, with the message after the label where there is one.
    auto three = healthBanner(Json{{"down", 1}, {"channels", Json::array({a, b, Json{{"label", "C"}, {"status", "error"}}})}}, false);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->title, QStringLiteral("3 channels need attention"));
    EXPECT_EQ(three->body, QStringLiteral("A: x\nB\nC"));

    // In Persian the title for several channels gives no number, and with only a warning count it
    // uses the warning wording.
    auto two = healthBanner(Json{{"warning", 2}, {"channels", Json::array({a, b})}}, true);
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->down);
    EXPECT_EQ(two->title, QStringLiteral("هشدار سلامت چند کانال"));
}
