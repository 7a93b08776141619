/*
 * Checks the functions that turn a discount's JSON into labels, query parameters and form values,
 * and a filled form into a request body, without widgets or network. A record goes through
 * formValues() into editable text, checkForm() judges that text and formBody() converts it back
 * into JSON. Many cases pass null, absent, unknown or oddly typed values, because the functions
 * must give a usable result for those too.
 */
#include "features/discounts/discount_record.h"

#include "core/l10n/app_formatters.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace orvanta;
using namespace orvanta::discounts;

namespace {

TEST(DiscountRecord, LabelsOfTheListAndTheDetail)
{
    struct Case
    {
        Json status;
        const char* list;
        const char* detail;
    };
    // The two label sets differ for scheduled, depleted and null. A status outside the known ones
    // is shown as it came, while null gives an empty text in the list and a dash in the detail.
    const Case cases[] = {{"active", "فعال", "فعال"},
                          {"scheduled", "آینده", "زمان\u200Cبندی\u200Cشده"},
                          {"expired", "منقضی", "منقضی"},
                          {"depleted", "پر شده", "ظرفیت تمام"},
                          {"inactive", "غیرفعال", "غیرفعال"},
                          {"paused", "paused", "paused"},
                          {Json(), "", "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(listStatusLabel(c.status), QString::fromUtf8(c.list));
        EXPECT_EQ(detailStatusLabel(c.status), QString::fromUtf8(c.detail));
    }
    EXPECT_EQ(typeLabel(Json("fixed")), QStringLiteral("مبلغ ثابت"));
    // A missing type reads as a percentage and a missing channel as all channels, the same
    // defaults that a blank form has.
    EXPECT_EQ(typeLabel(Json()), QStringLiteral("درصدی"));
    EXPECT_EQ(channelLabel(Json("hub")), QStringLiteral("پنل"));
    EXPECT_EQ(channelLabel(Json()), QStringLiteral("همه"));
}

TEST(DiscountRecord, SummaryAndUsage)
{
    EXPECT_EQ(summary(Json{{"title", "پاییز"}, {"type", "percent"}, {"value", 20}, {"used_count", 3}, {"max_uses", 10}, {"status", "active"}}),
              QStringLiteral("پاییز، ۲۰٪ · مصرف: 3 / 10 · فعال"));
    // Free shipping ignores its value, here 9. A null limit shows as ∞, a missing count as 0, and
    // the title and status parts drop out together with their separators.
    EXPECT_EQ(summary(Json{{"type", "free_shipping"}, {"value", 9}, {"max_uses", nullptr}}),
              QStringLiteral("ارسال رایگان · مصرف: 0 / ∞"));
    // The value arrives as a string and is still formatted as money.
    EXPECT_EQ(summary(Json{{"type", "fixed"}, {"value", "50000"}, {"status", "odd"}}),
              AppFormatters::money(50000.0) + QStringLiteral(" · مصرف: 0 / ∞ · odd"));
    // The usage in plain ASCII digits, never grouped; a limit no number can be shows a dash.
    EXPECT_EQ(usage(Json{{"used_count", 1200.9}, {"max_uses", "5000"}}), QStringLiteral("مصرف: 1200 / 5000"));
    // 1e300 fits no integer type, so the limit becomes a dash. That is distinct from ∞, which
    // stands for no limit.
    EXPECT_EQ(usage(Json{{"max_uses", 1e300}}), QStringLiteral("مصرف: 0 / -"));
    EXPECT_EQ(rowTitle(Json{{"code", "A1"}, {"type", "fixed"}}), QStringLiteral("A1 · مبلغ ثابت"));
}

TEST(DiscountRecord, ReportFiguresAndQuery)
{
    // An empty report still gives four figures, so code that reads them by index needs no check
    // for a missing one.
    const auto empty = reportFigures(Json::object());
    ASSERT_EQ(empty.size(), 4);
    // The counts as the server sent them: ASCII digits, never grouped.
    EXPECT_EQ(empty[0].second, QStringLiteral("0"));
    EXPECT_EQ(empty[2].second, AppFormatters::money(0.0));
    const auto figures = reportFigures(Json{{"codes_total", 1234}, {"codes_active", 2}, {"orders_with_discount", 7}});
    EXPECT_EQ(figures[0].second, QStringLiteral("1234"));
    EXPECT_EQ(figures[3].second, QStringLiteral("7"));
    // A search of spaces only is trimmed to nothing and sends no q parameter at all, rather than
    // an empty one.
    EXPECT_EQ(listQuery(QStringLiteral("  "), std::nullopt), QueryList{});
    EXPECT_EQ(listQuery(QStringLiteral(" ab "), QStringLiteral("expired")), (QueryList{{"q", "ab"}, {"status", "expired"}}));
}

TEST(DiscountRecord, InvitationPerChannel)
{
    EXPECT_EQ(invitationText(QStringLiteral("X"), QStringLiteral("bale")),
              QStringLiteral("کد تخفیف فروشگاه ما: X\nدر ربات بله هنگام پرداخت وارد کنید."));
    EXPECT_TRUE(invitationText(QStringLiteral("X"), QStringLiteral("all")).endsWith(QStringLiteral("در تلگرام، بله یا دایرکت اینستاگرام هنگام پرداخت وارد کنید.")));
    EXPECT_TRUE(invitationText(QStringLiteral("X"), QStringLiteral("hub")).endsWith(QStringLiteral("در پنل هنگام ثبت سفارش وارد کنید.")));
}

TEST(DiscountRecord, TypedNumbers)
{
    EXPECT_EQ(parseNumber(QStringLiteral("۱۲,۵۰۰")), Json(12500));
    // The replace() turns the Arabic thousands separator into the Arabic comma, so the input
    // really tested has U+060C between Arabic-Indic digits.
    EXPECT_EQ(parseNumber(QStringLiteral("٣٬٠٠٠").replace(QChar(0x066C), QChar(0x060C))), Json(3000));
    EXPECT_EQ(parseNumber(QStringLiteral("12.5")), Json(12.5));
    EXPECT_FALSE(parseNumber(QStringLiteral("")).has_value());
    // The whole text has to be a number; the leading 12 is not taken on its own.
    EXPECT_FALSE(parseNumber(QStringLiteral("12a")).has_value());
    // The fraction is cut off, not rounded, which would give 8.
    EXPECT_EQ(parseInt(QStringLiteral("7.9")), 7);
    EXPECT_EQ(optionalNumberText(Json()), QString());
    EXPECT_EQ(optionalNumberText(Json(150000)), QStringLiteral("150000"));
    EXPECT_EQ(optionalNumberText(Json(12.5)), QStringLiteral("12.5"));
    // Numeric strings and whole doubles count as ids: "4" gives 4 and 5.0 gives 5. The text "x",
    // the negative number and zero are dropped without failing the rest.
    EXPECT_EQ(idList(Json::array({3, "4", "x", -1, 0, 5.0})), (QList<qint64>{3, 4, 5}));
    // Anything but an array gives no ids; a comma-separated string is not split.
    EXPECT_TRUE(idList(Json("1,2")).isEmpty());
}

TEST(DiscountRecord, PrefillOfAnEmptyRecordAndOfATemplate)
{
    const FormValues blank = formValues(Json::object());
    EXPECT_EQ(blank.type, QStringLiteral("percent"));
    EXPECT_EQ(blank.channel, QStringLiteral("all"));
    EXPECT_EQ(blank.perUser, QStringLiteral("1"));
    EXPECT_TRUE(blank.stackable);
    EXPECT_TRUE(blank.isActive);
    EXPECT_FALSE(blank.firstOrderOnly);
    EXPECT_FALSE(blank.autoSuggest);
    // The record's value of 30 is replaced by 0, since free shipping has no amount of its own.
    const FormValues shipping = formValues(Json{{"type", "free_shipping"}, {"value", 30}, {"min_order_amount", 500000}});
    EXPECT_EQ(shipping.value, QStringLiteral("0"));
    EXPECT_EQ(shipping.minAmount, QStringLiteral("500000"));
}

TEST(DiscountRecord, BodyHasItsTwentyOneKeysInOrder)
{
    FormValues v;
    v.code = QStringLiteral(" SAVE10 ");
    v.value = QStringLiteral("۱۰");
    v.maxDiscount = QStringLiteral("150,000");
    v.productIds = {4, 9};
    // A fixed offset of 12600 seconds, which is 3 hours 30 minutes, makes the expected text
    // independent of the machine's time zone.
    v.startsAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone(12600));
    const Json body = formBody(v);
    std::vector<std::string> keys;
    // Collected in iteration order and compared as a vector, so a moved key fails the test just
    // like a missing one.
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    const std::vector<std::string> expected{"title", "code", "type", "value", "max_discount_amount", "max_uses", "max_uses_per_user",
                                            "min_order_amount", "channel", "first_order_only", "stackable", "auto_suggest",
                                            "success_message", "conditions_hint", "internal_note", "product_ids", "category_ids",
                                            "customer_ids", "starts_at", "expires_at", "is_active"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(body["code"], "SAVE10");
    EXPECT_EQ(body["value"], 10);
    EXPECT_EQ(body["max_discount_amount"], 150000);
    // Empty fields go out as null instead of being left out; the uses per customer are 1 because
    // that is the form's default.
    EXPECT_EQ(body["max_uses"], nullptr);
    EXPECT_EQ(body["max_uses_per_user"], 1);
    EXPECT_EQ(body["title"], nullptr);
    EXPECT_EQ(body["product_ids"], Json::array({4, 9}));
    // A picked date goes out with its offset.
    EXPECT_EQ(body["starts_at"], "2026-12-01T10:00:00.000+03:30");
    EXPECT_EQ(body["expires_at"], nullptr);

    // The cap goes out only for a percentage; free shipping is worth 0.
    v.type = QStringLiteral("fixed");
    // The field still holds 150,000; the type alone decides that the cap is not sent.
    EXPECT_EQ(formBody(v)["max_discount_amount"], nullptr);
    v.type = QStringLiteral("free_shipping");
    // The typed 10 is still in the form and is overridden by the type.
    EXPECT_EQ(formBody(v)["value"], 0);
}

TEST(DiscountRecord, FormChecks)
{
    // The code is filled in each time, so a failed check can only come from the value or the
    // dates.
    const auto check = [](const char* type, const char* value, std::optional<QDateTime> start = {}, std::optional<QDateTime> end = {}) {
        FormValues v;
        v.code = QStringLiteral("C");
        v.type = QString::fromUtf8(type);
        v.value = QString::fromUtf8(value);
        v.startsAt = start;
        v.expiresAt = end;
        return checkForm(v);
    };
    // 100 itself is allowed and 101 is not. The limit belongs to percentages, so a fixed 250000
    // passes.
    EXPECT_TRUE(check("percent", "100").ok());
    EXPECT_EQ(check("percent", "101").message, QStringLiteral("درصد تخفیف نمی\u200Cتواند بیشتر از ۱۰۰ باشد."));
    EXPECT_TRUE(check("fixed", "250000").ok());
    EXPECT_EQ(check("percent", "0").message, QStringLiteral("مقدار تخفیف معتبر وارد کنید."));
    EXPECT_EQ(check("fixed", "").message, QStringLiteral("مقدار تخفیف معتبر وارد کنید."));
    // Zero is refused for a percentage but accepted here, where the value plays no part.
    EXPECT_TRUE(check("free_shipping", "0").ok());
    const QDateTime day(QDate(2026, 12, 1), QTime(9, 0));
    // The end must be strictly later than the start: the same instant fails, and one minute later
    // passes.
    EXPECT_FALSE(check("percent", "5", day, day).ok());
    EXPECT_FALSE(check("percent", "5", day, day.addDays(-1)).ok());
    EXPECT_TRUE(check("percent", "5", day, day.addSecs(60)).ok());
    FormValues blank;
    blank.code = QStringLiteral("   ");
    // A code of spaces counts as missing. It is reported through its own flag, which lets the form
    // put the message under the field.
    EXPECT_TRUE(checkForm(blank).codeMissing);
    EXPECT_EQ(previewChannel(QStringLiteral("all")), QStringLiteral("telegram"));
    EXPECT_EQ(previewChannel(QStringLiteral("bale")), QStringLiteral("bale"));
}

} // namespace
