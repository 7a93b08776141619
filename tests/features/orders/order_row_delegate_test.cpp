/*
 * Checks an order row without painting it: the texts read from a record, the height the delegate
 * gives it in both layouts, and the sentence offered to assistive tools. The tests start from one
 * base order and add fields to it, so a change in the result comes from the added fields. Height
 * and texts are computed by separate calls and must agree on whether a card has tags.
 */
#include "features/orders/order_row_delegate.h"

#include "core/l10n/app_formatters.h"

#include <gtest/gtest.h>

using namespace orvanta::orders;

using namespace orvanta;

namespace {

// The base order has no items, shipping method or tracking code, so its card is the one without
// tags. Extra fields replace top-level keys as a whole: passing a "customer" drops the base name
// instead of merging with it.
Json order(Json extra = Json::object())
{
    Json o = {{"id", 1305}, {"status", "pending"}, {"channel", "telegram"}, {"total", 2500000},
              {"created_at", "2026-12-14T10:00:00Z"}, {"customer", {{"name", "زهرا محمدی"}}}};
    for (auto& [key, value] : extra.items())
        o[key] = value;
    return o;
}

TEST(OrderRowTextsTest, ReadsWhatTheRowShows)
{
    const OrderRowTexts t = orderRowTexts(order({{"items", Json::array({Json::object(), Json::object()})},
                                                 {"shipping_method_name", " پست پیشتاز "},
                                                 {"tracking_code", "236540012345"}}));
    EXPECT_EQ(t.number, AppFormatters::plainNumber(1305));
    EXPECT_EQ(t.customer, QStringLiteral("زهرا محمدی"));
    EXPECT_EQ(t.statusCode, QStringLiteral("pending"));
    EXPECT_EQ(t.shipping, QStringLiteral("پست پیشتاز"));
    EXPECT_TRUE(t.tracked);
    EXPECT_EQ(t.items, AppFormatters::integer(2) + QStringLiteral(" قلم"));

    // Missing or broken fields read as the screen's fallbacks.
    const OrderRowTexts bare = orderRowTexts(Json{{"id", "x"}, {"customer", nullptr}, {"items", "3"}, {"total", "abc"}});
    // The null customer falls back to a general word, the unreadable id to 0. The text "3" is not
    // a list, so it gives no item count even though it looks like a number.
    EXPECT_EQ(bare.customer, QStringLiteral("مشتری"));
    EXPECT_EQ(bare.number, AppFormatters::integer(0));
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_FALSE(bare.tracked);
    EXPECT_TRUE(bare.shipping.isEmpty());
}

TEST(OrderRowDelegateTest, CardsAreTallerByTheirTagsOnlyWhenTheyHaveAny)
{
    OrderRowDelegate rows;
    rows.setLayout(OrderRowDelegate::Layout::MobileCard);
    // The height of the untagged card is the yardstick. The cases below use the same width of 500,
    // so only their fields can change it.
    const int plain = rows.rowHeight(order(), 500);
    struct Case
    {
        const char* name;
        Json extra;
        bool tagged;
    };
    // A tag needs content, not just a key: an empty list, null and blank text give none. U+00A0
    // and U+2003 are a no-break space and an em space, which must count as blank too. A numeric
    // tracking code counts as one.
    const Case cases[] = {
        {"items", {{"items", Json::array({Json::object()})}}, true},
        {"no items", {{"items", Json::array()}}, false},
        {"shipping method", {{"shipping_method_name", "تیپاکس"}}, true},
        {"blank shipping method", {{"shipping_method_name", "   "}}, false},
        {"shipping method of wide spaces only", {{"shipping_method_name", "\u00A0\u2003"}}, false},
        {"tracking code as a number", {{"tracking_code", 123}}, true},
        {"null tracking code", {{"tracking_code", nullptr}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = rows.rowHeight(order(c.extra), 500);
        if (c.tagged)
            EXPECT_GT(height, plain);
        else
            EXPECT_EQ(height, plain);
        // The painter shows tags exactly when the height has room for them.
        const OrderRowTexts t = orderRowTexts(order(c.extra));
        EXPECT_EQ(!t.shipping.isEmpty() || t.tracked || !t.items.isEmpty(), c.tagged);
    }
    // Desktop rows are one line, whatever the record holds.
    rows.setLayout(OrderRowDelegate::Layout::DesktopRow);
    EXPECT_EQ(rows.rowHeight(order(), 1280), rows.rowHeight(order({{"items", Json::array({1, 2})}}), 1280));
}

TEST(OrderRowDelegateTest, AccessibleTextSaysTheRow)
{
    OrderRowDelegate rows;
    // The order has a tracking code but no items, so the tracking words must be there and the item
    // count left out altogether, not read as zero.
    const QString text = rows.accessibleText(order({{"tracking_code", "x1"}}));
    EXPECT_TRUE(text.startsWith(QStringLiteral("سفارش #") + AppFormatters::plainNumber(1305) + QStringLiteral("، زهرا محمدی، ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("رهگیری پستی")));
    EXPECT_FALSE(text.contains(QStringLiteral("قلم")));
}

} // namespace
