/*
 * Checks the functions that turn stored codes, such as an order status or a payment method, into
 * Persian or English labels. One table pairs a function with a code and its two texts, and a
 * single loop reads it without a controller, in English and in Persian. A second table lists the
 * functions alone, for the answers to missing, empty and unknown codes, where paymentMethod goes
 * its own way. The last test passes JSON fields, a literal and nullptr in place of optional
 * strings.
 */
#include "core/l10n/app_labels.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvanta;

namespace {

using LabelFn = QString (*)(const std::optional<QString>&);

// table serves only to name the function in a failure message. The LabelFn type of label settles
// which form of the function is meant, the one that takes an optional string.
struct Row
{
    const char* table;
    LabelFn label;
    const char* code;
    const char16_t* fa;
    const char* en;
};

// A few rows of every table, the joined Persian texts among them.
const Row rows[] = {
    {"orderChannel", &AppLabels::orderChannel, "telegram", u"تلگرام", "Telegram"},
    {"orderChannel", &AppLabels::orderChannel, "wordpress", u"وردپرس", "WordPress"},
    {"orderChannel", &AppLabels::orderChannel, "manual", u"دستی", "Manual"},
    {"orderStatus", &AppLabels::orderStatus, "pending", u"در انتظار", "Pending"},
    {"orderStatus", &AppLabels::orderStatus, "confirmed", u"تأیید شده", "Confirmed"},
    {"orderStatus", &AppLabels::orderStatus, "cancelled", u"لغو شده", "Cancelled"},
    {"syncStatus", &AppLabels::syncStatus, "running", u"در حال اجرا", "Running"},
    {"syncStatus", &AppLabels::syncStatus, "paused", u"متوقف\u200Cشده", "Paused"},
    {"syncStatus", &AppLabels::syncStatus, "partial", u"ناقص", "Partial"},
    {"productStatus", &AppLabels::productStatus, "draft", u"پیش\u200Cنویس", "Draft"},
    {"productStatus", &AppLabels::productStatus, "archived", u"بایگانی", "Archived"},
    {"productType", &AppLabels::productType, "simple", u"ساده", "Simple"},
    {"productType", &AppLabels::productType, "variable", u"متغیر", "Variable"},
    {"paymentMethod", &AppLabels::paymentMethod, "cod", u"پرداخت در محل", "Cash on delivery"},
    {"paymentMethod", &AppLabels::paymentMethod, "card_to_card", u"کارت\u200Cبه\u200Cکارت", "Card to card"},
    {"paymentMethod", &AppLabels::paymentMethod, "bale_wallet", u"کیف\u200Cپول بله", "Bale wallet"},
    {"paymentMethod", &AppLabels::paymentMethod, "zarinpal", u"زرین\u200Cپال", "Zarinpal"},
    {"reservationStatus", &AppLabels::reservationStatus, "active", u"رزرو فعال", "Active hold"},
    {"reservationStatus", &AppLabels::reservationStatus, "consumed", u"مصرف\u200Cشده", "Consumed"},
};

// One entry for each function, so the fallback checks run once per function and not once per code.
// A function added to AppLabels gets those checks only when it is listed here.
const std::pair<const char*, LabelFn> tables[] = {
    {"orderChannel", &AppLabels::orderChannel},   {"orderStatus", &AppLabels::orderStatus},
    {"syncStatus", &AppLabels::syncStatus},       {"productStatus", &AppLabels::productStatus},
    {"productType", &AppLabels::productType},     {"paymentMethod", &AppLabels::paymentMethod},
    {"reservationStatus", &AppLabels::reservationStatus},
};

class LabelsTest : public ::testing::Test
{
protected:
    void useLanguage(const QString& code)
    {
        m_controller = std::make_unique<LocaleController>(m_prefs);
        m_controller->setLocale(code);
        m_controller->registerAsCurrent();
    }

    // The prefs must outlive the controller built on them, so they are declared first and
    // destroyed last.
    MemoryPrefs m_prefs;
    std::unique_ptr<LocaleController> m_controller;
};

} // namespace

TEST_F(LabelsTest, KnownCodesFollowTheLanguage)
{
    for (const Row& row : rows) {
        const QString code = QString::fromLatin1(row.code);
        EXPECT_EQ(row.label(code), QString::fromUtf16(row.fa)) << row.table << " " << row.code << " without a controller";
        useLanguage("en");
        EXPECT_EQ(row.label(code), QString::fromUtf8(row.en)) << row.table << " " << row.code;
        useLanguage("fa");
        EXPECT_EQ(row.label(code), QString::fromUtf16(row.fa)) << row.table << " " << row.code;
        // The next row begins with an expectation that needs no controller registered, so this one
        // has to go.
        m_controller.reset();
    }
}

TEST_F(LabelsTest, MissingEmptyAndUnknownCodes)
{
    for (const char* language : {"fa", "en"}) {
        useLanguage(language);
        for (const auto& [table, label] : tables) {
            // The cast names the form to compare with, as the address of an overloaded function
            // has no type by itself. paymentMethod answers both a missing and an empty code with
            // an em dash; the others give a hyphen for a missing code and leave an empty one
            // empty.
            const bool payment = label == LabelFn(&AppLabels::paymentMethod);
            EXPECT_EQ(label(std::nullopt), payment ? u"\u2014"_qs : u"-"_qs) << table;
            EXPECT_EQ(label(u""_qs), payment ? u"\u2014"_qs : u""_qs) << table;
            // An unknown code is shown as it came, so a status the tables lack is still visible.
            EXPECT_EQ(label(u"something_new"_qs), u"something_new") << table;
            // Matching is exact and case-sensitive.
            EXPECT_EQ(label(u"Telegram"_qs), u"Telegram") << table;
            // The code is not trimmed: with its leading space, " cod" is no longer the known
            // payment method.
            EXPECT_EQ(label(u" cod"_qs), u" cod") << table;
        }
    }
}

TEST_F(LabelsTest, RecordFieldsAndLiterals)
{
    // No language is chosen here, so the labels are Persian. A null field counts as missing, and
    // the number 7 is read as the text "7", which no table knows and which therefore comes back
    // unchanged.
    const Json order = Json::parse(R"({"status": "paid", "channel": null, "payment_method": 7})");
    EXPECT_EQ(AppLabels::orderStatus(order["status"]), u"پرداخت شده");
    EXPECT_EQ(AppLabels::orderChannel(order["channel"]), u"-");
    EXPECT_EQ(AppLabels::paymentMethod(order["payment_method"]), u"7");
    EXPECT_EQ(AppLabels::paymentMethod(Json()), u"\u2014");
    EXPECT_EQ(AppLabels::syncStatus("failed"), u"ناموفق");
    EXPECT_EQ(AppLabels::reservationStatus(nullptr), u"-");
}
