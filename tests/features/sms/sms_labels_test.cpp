/*
 * Checks the pure text and value helpers behind the SMS pages: transaction and campaign labels,
 * list filters, the top-up amount, the payment link, tier choices and the character counter.
 * Nearly all the tests feed literal JSON or strings straight to a free function, so they need no
 * page, engine or backend and can run in any order. Larger sets of cases sit in tables of input
 * and expected result, and a loop prints the input when a row fails.
 */
#include "core/l10n/app_formatters.h"
#include "features/sms/sms_labels.h"
#include "features/sms/sms_marketing_page.h"

#include <gtest/gtest.h>

using namespace orvanta::sms;

using namespace orvanta;

namespace {

// Joins the pairs in the order the query holds them and without percent-encoding, so comparing the
// text checks parameter order as well as content.
QString queryText(const Query& query)
{
    QStringList parts;
    for (const auto& [key, value] : query)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

TEST(SmsLabelsTest, TransactionKindsAndSigns)
{
    // A kind_label sent with the transaction is shown as it is, an unlisted kind falls back to its
    // raw key, and a missing kind gives a dash.
    const std::pair<Json, QString> titles[] = {
        {Json{{"kind", "order_tracking"}}, QStringLiteral("کد رهگیری")},
        {Json{{"kind", "ai_assistant_audio"}}, QStringLiteral("دستیار هوشمند (ویس)")},
        {Json{{"kind", "order_paid"}, {"kind_label", "برچسب سرور"}}, QStringLiteral("برچسب سرور")},
        {Json{{"kind", "legacy_notice"}}, QStringLiteral("legacy_notice")},
        {Json::object(), QStringLiteral("—")},
    };
    for (const auto& [tx, title] : titles)
        EXPECT_EQ(sms::transactionTitle(tx), title) << tx.dump();
    EXPECT_EQ(sms::transactionSign(Json{{"type", "credit"}}), QStringLiteral("+"));
    EXPECT_EQ(sms::transactionSign(Json{{"type", "debit"}}), QStringLiteral("-"));
    // A transaction without a type takes the minus sign, the same as a debit.
    EXPECT_EQ(sms::transactionSign(Json::object()), QStringLiteral("-"));
    EXPECT_EQ(sms::topupStatusLabel(Json("paid")), QStringLiteral("پرداخت‌شده"));
    EXPECT_EQ(sms::topupStatusLabel(Json("refunded")), QStringLiteral("refunded"));
    EXPECT_EQ(sms::topupStatusLabel(Json()), QStringLiteral("—"));
    // The fraction is cut, not rounded: 5000.9 gives 5000. Null gives 0, and so does 1e300, which
    // no 64-bit integer can hold.
    EXPECT_EQ(sms::wholeNumber(Json(5000.9)), 5000);
    EXPECT_EQ(sms::wholeNumber(Json()), 0);
    EXPECT_EQ(sms::wholeNumber(Json(1e300)), 0);
}

TEST(SmsLabelsTest, FilterQueries)
{
    // The empty filter sends only the page size. Debit and credit go into type, while the other
    // four go into kind_group.
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("per_page=30")},
        {QStringLiteral("debit"), QStringLiteral("per_page=30&type=debit")},
        {QStringLiteral("credit"), QStringLiteral("per_page=30&type=credit")},
        {QStringLiteral("order"), QStringLiteral("per_page=30&kind_group=order")},
        {QStringLiteral("marketing"), QStringLiteral("per_page=30&kind_group=marketing")},
        {QStringLiteral("instagram"), QStringLiteral("per_page=30&kind_group=instagram")},
        {QStringLiteral("ai"), QStringLiteral("per_page=30&kind_group=ai")},
    };
    for (const auto& [filter, query] : cases)
        EXPECT_EQ(queryText(sms::transactionQuery(filter)), query) << filter.toStdString();
    // Matches the seven rows above; a new filter needs a row there and a new count here.
    EXPECT_EQ(sms::transactionFilters().size(), 7);
}

TEST(SmsLabelsTest, CustomAmountTable)
{
    const QString invalid = QStringLiteral("مبلغ معتبر وارد کنید.");
    // Built with the app's own formatter, so the expected digits and grouping follow it. The 10000
    // must equal the minimum passed to customAmountError in the loop.
    const QString minimum = QStringLiteral("حداقل مبلغ شارژ ") + AppFormatters::integer(10000) + QStringLiteral(" تومان است.");
    struct Case
    {
        QString text;
        // Empty only when the text is not a usable whole number; an amount below the minimum still
        // parses.
        std::optional<qint64> amount;
        // Empty means the amount is accepted.
        QString error;
    };
    // Outer spaces, Persian and Arabic digits, both thousands separators and a leading plus are
    // all accepted. " 9999 " and "-20000" parse, so they get the minimum message rather than the
    // invalid one. The twenty-digit number overflows qint64 and counts as invalid.
    const Case cases[] = {
        {QStringLiteral("10000"), 10000, {}},
        {QStringLiteral(" 9999 "), 9999, minimum},
        {QStringLiteral("۱۰۰۰۰"), 10000, {}},
        {QStringLiteral("١٢٠٠٠"), 12000, {}},
        {QStringLiteral("۱۰٬۰۰۰"), 10000, {}},
        {QStringLiteral("25,000"), 25000, {}},
        {QStringLiteral("+20000"), 20000, {}},
        {QStringLiteral("-20000"), -20000, minimum},
        {QStringLiteral("12.5"), std::nullopt, invalid},
        {QStringLiteral("ده هزار"), std::nullopt, invalid},
        {QString(), std::nullopt, invalid},
        {QStringLiteral("99999999999999999999"), std::nullopt, invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sms::parseAmount(c.text), c.amount) << c.text.toStdString();
        EXPECT_EQ(sms::customAmountError(c.text, 10000), c.error) << c.text.toStdString();
    }
}

TEST(SmsLabelsTest, PaymentLinkMustBeHttpOrHttps)
{
    // An empty address, another scheme, null data and a missing data key must all give no link,
    // without throwing.
    const std::pair<Json, bool> cases[] = {
        {Json{{"data", {{"payment_url", "https://pay.example/ipg/1"}}}}, true},
        {Json{{"data", {{"payment_url", "http://127.0.0.1:4000/pay/sms-topup/ab"}}}}, true},
        {Json{{"data", {{"payment_url", ""}}}}, false},
        {Json{{"data", {{"payment_url", "javascript:alert(1)"}}}}, false},
        {Json{{"data", {{"payment_url", "file:///etc/passwd"}}}}, false},
        {Json{{"data", {{"payment_url", "tel:0912"}}}}, false},
        {Json{{"data", nullptr}}, false},
        {Json::object(), false},
    };
    for (const auto& [answer, ok] : cases)
        EXPECT_EQ(sms::paymentLink(answer).has_value(), ok) << answer.dump();
}

TEST(SmsLabelsTest, CampaignTextsAndTiers)
{
    EXPECT_EQ(sms::campaignStatusLabel(Json("processing")), QStringLiteral("در حال ارسال"));
    EXPECT_EQ(sms::campaignStatusLabel(Json("cancelled")), QStringLiteral("cancelled"));
    // Null has its own wording here, unlike the dash topupStatusLabel returns.
    EXPECT_EQ(sms::campaignStatusLabel(Json()), QStringLiteral("نامشخص"));
    EXPECT_EQ(sms::campaignTitle(Json{{"source_filename", "vip.xlsx"}, {"target_type", "audience"}}), QStringLiteral("vip.xlsx"));
    // A null filename counts as absent, so the title comes from target_type.
    EXPECT_EQ(sms::campaignTitle(Json{{"source_filename", nullptr}, {"target_type", "audience"}}), QStringLiteral("کمپین مخاطبان فروشگاه"));
    EXPECT_EQ(sms::campaignTitle(Json{{"target_type", "file"}}), QStringLiteral("کمپین پیامکی"));
    EXPECT_EQ(sms::providerBrand(QStringLiteral("kavenegar")), QStringLiteral("کاوه‌نگار"));
    EXPECT_EQ(sms::providerBrand(QStringLiteral("magfa")), QStringLiteral("magfa"));
    // Spaces are trimmed and Persian digits become ASCII ones.
    EXPECT_EQ(sms::testMobile(QStringLiteral(" ۰۹۱۲۱۲۳۴۵۶۷ ")), QStringLiteral("09121234567"));

    // Six entries leave three choices: "any" and the empty key are dropped, and the second gold
    // replaces the first one's label but keeps its place. Silver has no key, so its trimmed slug
    // serves, and bronze has no name, so its key becomes the label.
    const Json tiers = Json::array({Json{{"key", "gold"}, {"name", "طلایی"}}, Json{{"slug", " silver "}, {"name", "نقره‌ای"}},
                                    Json{{"key", "any"}, {"name", "هر"}}, Json{{"key", ""}}, Json{{"key", "gold"}, {"name", "طلایی جدید"}},
                                    Json{{"key", "bronze"}}});
    const QList<sms::Choice> choices = sms::tierChoices(tiers);
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0].key, QStringLiteral("gold"));
    EXPECT_EQ(choices[0].label, QStringLiteral("سطح: طلایی جدید"));
    EXPECT_EQ(choices[1].key, QStringLiteral("silver"));
    EXPECT_EQ(choices[2].label, QStringLiteral("سطح: bronze"));
    EXPECT_TRUE(sms::tierChoices(Json::array({Json{{"key", "any"}}})).isEmpty());
}

TEST(SmsLabelsTest, CounterCountsUtf16UnitsAsTyped)
{
    EXPECT_EQ(SmsMarketingPage::counterText({}), QStringLiteral("0 کاراکتر"));
    // Four letters plus the two outer spaces make 6, so the text is not trimmed before counting.
    EXPECT_EQ(SmsMarketingPage::counterText(QStringLiteral(" سلام ")), QStringLiteral("6 کاراکتر"));
    // An emoji is two code units.
    EXPECT_EQ(SmsMarketingPage::counterText(QStringLiteral("hi 😀")), QStringLiteral("5 کاراکتر"));
}

} // namespace
