/*
 * Feeds hand-written JSON to the functions behind the Instagram home and the briefing, and checks
 * the records, labels and numbers they return. No page, server or sign-in is involved. Much of the
 * input is missing or of the wrong type on purpose: the functions must answer with a default, an
 * empty text or no value. Several similar keys are read by one function and ignored by another,
 * and the tests pin down which.
 */
#include "features/dashboard/briefing_model.h"
#include "features/dashboard/instagram_home_model.h"

#include <gtest/gtest.h>

using namespace orvanta::dashboard;

using namespace orvanta;
using namespace orvanta::dashboard::instagram_home;

TEST(InstagramHomeModelTest, TheLastInstagramItemWins)
{
    const Json channels = Json::array({
        Json{{"type", "telegram"}, {"is_active", true}},
        Json{{"id", 1}, {"type", "instagram"}, {"is_active", true}, {"config", {{"instagram_username", "first"}}}},
        "noise",
        Json{{"id", 2}, {"type", "instagram"}, {"is_active", "true"}, {"config", {{"instagram_username", "second"}}}},
    });
    // The second Instagram item replaces the first entirely: its `is_active` is the string "true",
    // which does not count as connected, and the first item's real true does not carry over. The
    // bare string in the list is skipped.
    const ChannelInfo info = instagramChannel(channels);
    EXPECT_FALSE(info.connected);
    EXPECT_EQ(info.username, QStringLiteral("second"));
    ASSERT_TRUE(info.record.has_value());
    EXPECT_EQ((*info.record)["id"], 2);

    // Without a `config` the account still counts as connected, only the username is absent.
    const ChannelInfo bare = instagramChannel(Json::array({Json{{"type", "instagram"}, {"is_active", true}}}));
    EXPECT_TRUE(bare.connected);
    EXPECT_FALSE(bare.username.has_value());

    const ChannelInfo none = instagramChannel(Json::array({Json{{"type", "bale"}}}));
    EXPECT_FALSE(none.connected || none.username || none.record);
    // An object in place of the list gives the same empty answer as a list without Instagram.
    EXPECT_FALSE(instagramChannel(Json::object()).record.has_value());
}

TEST(InstagramHomeModelTest, TourNeedsAnIntegerUserId)
{
    EXPECT_EQ(tourUserId(Json{{"id", 7}}), 7);
    // A number in a string, a fraction and a null are all turned down; nothing is converted or
    // rounded to get an id.
    EXPECT_FALSE(tourUserId(Json{{"id", "7"}}).has_value());
    EXPECT_FALSE(tourUserId(Json{{"id", 7.5}}).has_value());
    EXPECT_FALSE(tourUserId(Json()).has_value());
}

TEST(InstagramHomeModelTest, ToolBadgesReadTheirOwnKeys)
{
    const Json features{{"dm_automation", {{"enabled", true}, {"rules_count", 3}, {"rule_count", 9}}},
                        {"comment_automation", {{"enabled", true}, {"rules_count", 0}}},
                        {"self_serve", {{"enabled", true}}},
                        {"smart_assistant", {{"enabled", "true"}}},
                        {"story_reply", {{"enabled", false}}},
                        {"lead_form", {{"enabled", true}}},
                        {"story_automation", {{"enabled", true}}}};
    // Both spellings are present with different values, so the 3 shows that the badge reads
    // `rules_count` and not `rule_count`.
    EXPECT_EQ(ruleBadge(features, "dm_automation"), QStringLiteral("3 قانون"));
    // A count of 0 falls back to the plain "active" text, as does a missing count further down.
    // When the feature is off there is no badge, whatever the count.
    EXPECT_EQ(ruleBadge(features, "comment_automation"), QStringLiteral("فعال"));
    EXPECT_FALSE(ruleBadge(Json{{"dm_automation", {{"enabled", false}, {"rules_count", 4}}}}, "dm_automation"));
    EXPECT_EQ(ruleBadge(Json{{"dm_automation", {{"enabled", true}}}}, "dm_automation"), QStringLiteral("فعال"));
    EXPECT_EQ(featureBadge(features, "self_serve"), QStringLiteral("فعال"));
    EXPECT_FALSE(featureBadge(features, "smart_assistant"));
    // `story_reply` is off and `lead_form` is on here, so one enabled feature is enough for this
    // badge.
    EXPECT_EQ(engageBadge(features), QStringLiteral("فعال"));
    // story_automation is the card's key, not the badge's.
    EXPECT_FALSE(engageBadge(Json{{"story_automation", {{"enabled", true}}}}));
    // The value must be a map with its own `enabled`; a bare true is not accepted in its place.
    EXPECT_FALSE(featureEnabled(Json{{"self_serve", true}}, "self_serve"));
}

TEST(InstagramHomeModelTest, AutomationCardRows)
{
    // An empty record: seven rows, all off, no details, no warnings.
    const QList<FeatureRow> empty = automationRows(Json::object(), true);
    // Must hold before the rows are indexed below. The row order is fixed, and the tests address
    // rows by position.
    ASSERT_EQ(empty.size(), 7);
    for (const FeatureRow& row : empty) {
        EXPECT_FALSE(row.on) << row.key.toStdString();
        EXPECT_FALSE(row.detail.has_value()) << row.key.toStdString();
    }
    EXPECT_TRUE(automationWarnings(Json::object()).isEmpty());
    // Rows 1, 2 and 5 open the same checkout settings.
    EXPECT_EQ(empty[0].route, RouteId::selfServeCheckout);
    EXPECT_EQ(empty[1].route, RouteId::selfServeCheckout);
    EXPECT_EQ(empty[4].route, RouteId::selfServeCheckout);
    EXPECT_EQ(empty[2].route, RouteId::dmAutomation);
    EXPECT_EQ(empty[5].route, RouteId::instagramEngage);

    // Mixes the cases on purpose: both count keys with different values, a fractional count on a
    // disabled feature, and warnings that are a string, a proper map and an empty map.
    const Json status{{"features",
                       {{"dm_automation", {{"enabled", true}, {"rule_count", 0}, {"rules_count", 5}}},
                        {"comment_automation", {{"enabled", false}, {"rule_count", 2.7}}},
                        {"forms", {{"active_count", 2}}},
                        {"story_reply", {{"enabled", true}}}}},
                      {"warnings", Json::array({"text", Json{{"message", "توکن"}}, Json::object()})}};
    const QList<FeatureRow> fa = automationRows(status, true);
    EXPECT_TRUE(fa[2].on);
    // The rows read `rule_count`, the opposite of the badges, so the 5 is ignored. A count of 0
    // that is present still gives a detail.
    EXPECT_EQ(fa[2].detail, QStringLiteral("0 کلیدواژه"));
    EXPECT_FALSE(fa[3].on);
    // 2.7 is cut to 2, and the detail appears although the row is off.
    EXPECT_EQ(fa[3].detail, QStringLiteral("2 کلیدواژه"));
    EXPECT_TRUE(fa[5].on);
    EXPECT_EQ(fa[5].detail, QStringLiteral("2 فرم فعال"));
    // The second argument picks the language, true for Persian and false for English. The digits
    // are the same in both.
    const QList<FeatureRow> en = automationRows(status, false);
    EXPECT_EQ(en[2].detail, QStringLiteral("0 keywords"));
    EXPECT_EQ(en[5].detail, QStringLiteral("2 active forms"));
    // One is singular in English.
    EXPECT_EQ(ruleCount(false, Json{{"dm_automation", {{"rule_count", 1}}}}, "dm_automation"), QStringLiteral("1 keyword"));
    // The helpers take the features map itself, while `automationRows` takes the whole status and
    // looks inside it.
    EXPECT_EQ(engageDetail(false, Json{{"forms", {{"active_count", 1}}}}), QStringLiteral("1 active form"));
    EXPECT_EQ(en[1].label, QStringLiteral("First-DM welcome"));
    // Three warnings go in and two come out: the plain string is dropped, while the map without a
    // message stays as an empty text.
    EXPECT_EQ(automationWarnings(status), (QStringList{QStringLiteral("توکن"), QString()}));

    // Stories on without forms: on, without a detail.
    const Json stories{{"features", {{"story_automation", {{"enabled", true}}}, {"forms", {{"active_count", 0}}}}}};
    EXPECT_TRUE(automationRows(stories, true)[5].on);
    // Zero active forms leave the detail out, unlike zero keywords, which are still written as a
    // count.
    EXPECT_FALSE(automationRows(stories, true)[5].detail.has_value());
    // A features value that is not a map reads as empty.
    EXPECT_FALSE(automationRows(Json{{"features", "x"}, {"warnings", "y"}}, true)[0].on);
}

TEST(BriefingModelTest, RecordShapes)
{
    // The envelope is taken off when `data` is a map.
    EXPECT_EQ(briefing::record(Json{{"data", {{"title", "a"}}}}), (Json{{"title", "a"}}));
    // data null: the reply itself is the record.
    EXPECT_EQ(briefing::record(Json{{"data", nullptr}, {"title", "b"}}), (Json{{"data", nullptr}, {"title", "b"}}));
    EXPECT_EQ(briefing::record(Json{{"title", "c"}}), (Json{{"title", "c"}}));
    // A `data` of another type, such as text, gives no record at all; there is no falling back to
    // the outer map as with null.
    EXPECT_FALSE(briefing::record(Json{{"data", "text"}}).has_value());
    EXPECT_FALSE(briefing::record(Json::array()).has_value());
    EXPECT_FALSE(briefing::record(Json()).has_value());
}

TEST(BriefingModelTest, TitleChipAndTime)
{
    // A missing title falls back to a fixed text.
    EXPECT_EQ(briefing::title(Json::object()), QStringLiteral("گزارش تحلیلی هوش مصنوعی"));
    EXPECT_EQ(briefing::title(Json{{"title", "بریف"}}), QStringLiteral("بریف"));
    EXPECT_EQ(briefing::chipText(Json{{"type", "friday_inventory_audit"}}), QStringLiteral("🔍 ممیزی انبار"));
    EXPECT_EQ(briefing::chipText(Json{{"type", "morning"}}), QStringLiteral("☀️ بریف صبحگاهی"));
    // A missing type gets the morning chip, the same as the type "morning".
    EXPECT_EQ(briefing::chipText(Json::object()), QStringLiteral("☀️ بریف صبحگاهی"));
    // Seconds and offset are cut off and the hour is not converted: the first 16 characters
    // remain. A date alone is shorter and stays as it is.
    EXPECT_EQ(briefing::createdAtText(Json{{"created_at", "2026-12-14T07:30:12+03:30"}}), QStringLiteral("2026-12-14T07:30"));
    EXPECT_EQ(briefing::createdAtText(Json{{"created_at", "2026-12-11"}}), QStringLiteral("2026-12-11"));
    EXPECT_EQ(briefing::createdAtText(Json::object()), QString());
}

TEST(BriefingModelTest, FormatNumber)
{
    // Fractions are cut, not rounded: 12500000.75 would otherwise end in 001. The minus sign takes
    // no part in the grouping by three, and text that is not a number passes through unchanged.
    const std::pair<Json, QString> cases[] = {
        {Json(12500000.75), "12,500,000"}, {Json(999), "999"},           {Json(1000), "1,000"},
        {Json(-1234567), "-1,234,567"},    {Json("۱۲ هزار"), "۱۲ هزار"}, {Json(0), "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(briefing::formatNumber(value), text) << value.dump();
}

TEST(BriefingModelTest, FigureCards)
{
    const Json full{{"yesterday", {{"revenue", 12500000.5}, {"orders_count", 1234}}},
                    {"inventory_alerts", {{"low_stock_count", 3}}},
                    {"top_seller", {{"title", "تابلو"}}}};
    const QList<briefing::Metric> cards = briefing::metrics(full);
    // Four cards in a fixed order: revenue, orders, low stock, top seller. The checks below go by
    // that position.
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0].value, QStringLiteral("12,500,000 تومان"));
    // The order count comes as it is, without grouping.
    EXPECT_EQ(cards[1].value, QStringLiteral("1234 سفارش"));
    EXPECT_EQ(cards[2].value, QStringLiteral("3 مورد"));
    EXPECT_EQ(cards[3].value, QStringLiteral("تابلو"));
    // No low stock and nothing else: no cards at all.
    EXPECT_TRUE(briefing::metrics(Json{{"inventory_alerts", {{"low_stock_count", 0}}}}).isEmpty());
    // A count sent as the string "5" is not read as a number, so it makes no card.
    EXPECT_TRUE(briefing::metrics(Json{{"inventory_alerts", {{"low_stock_count", "5"}}}}).isEmpty());

    // Every entry yields an action: a map gives its fields, a plain string becomes the title with
    // no description, and a map without a title is kept with an empty one. Of these, only the
    // entry with the priority "high" is flagged.
    const QList<briefing::Action> actions = briefing::actions(
        Json::array({Json{{"title", "a"}, {"description", "d"}, {"priority", "high"}}, "plain", Json{{"priority", "low"}}}));
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0].high);
    EXPECT_EQ(actions[1].title, QStringLiteral("plain"));
    EXPECT_FALSE(actions[1].high);
    EXPECT_TRUE(actions[1].description.isEmpty());
    EXPECT_TRUE(actions[2].title.isEmpty());
}
