// The bots, the customer page, the briefing, the FAQ and the SMS campaigns:
// each figure their Parts write in ASCII digits.
#include "ascii_digits_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/routes.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/customers/customer_detail_page.h"
#include "features/dashboard/briefing_sheet.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/faq_category_card.h"
#include "features/sms/sms_marketing_page.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace orvanta::test {
namespace {

using namespace orvanta::bots;
using namespace orvanta::customers;
using namespace orvanta::dashboard;
using namespace orvanta::helpdesk;
using namespace orvanta::sms;

// Checks figures on screens that are reached in different ways: pages pushed with open(), widgets
// put up with show() and a sheet parented to the root by hand. Each lambda prepares the backend
// where the figure depends on it, then drives the screen by clicks, slider moves or typed text
// until the figure is written. What it returns goes to check(), which looks for the figure in it.
// Snack bars are read from the fixture's record of them, since the fixture hides each one soon
// after it is shown.
class MoreScreens : public AsciiDigitsScreens
{
};

std::vector<DigitsRow> moreScreens()
{
    return {
        {"briefing: a figure of its cards",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // The root owns the sheet, so TearDown deletes it along with the root. It is sized
             // and shown by hand because it does not go through the navigator.
             auto* sheet = new BriefingDetailSheet(*t.session, 1, t.root.get());
             sheet->resize(560, 720);
             sheet->show();
             EXPECT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
             // Two steps, first the revenue card and then the value inside it, so the amount of
             // another card cannot be read by accident. The wanted amount pins the ASCII thousands
             // commas as well as the digits.
             QWidget* card = sheet->findChild<QWidget*>(QStringLiteral("briefingMetric_revenue"));
             QLabel* value = card ? card->findChild<QLabel*>(QStringLiteral("briefingMetricValue")) : nullptr;
             return value ? value->text() : QString();
         },
         QStringLiteral("12,500,000 تومان")},

        {"Bale bot: the guide's step numbers",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new BaleConnectPage(*t.session, std::nullopt));
             QStringList numbers;
             // Collects every badge of the guide, so the joined text proves the numbers and their
             // order together, not just that one of them is ASCII.
             for (QLabel* badge : page->guide()->findChildren<QLabel*>(QStringLiteral("stepNumber")))
                 numbers << badge->text();
             return numbers.join(QLatin1Char('|'));
         },
         QStringLiteral("1|2|3")},
        {"bot home: the slides' limit",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // Two slides against a limit of two: the page opens already full, and the click on
             // the add button brings up the limit message.
             const Json items = Json::array({Json{{"type", "banner"}, {"title", "الف"}}, Json{{"type", "banner"}, {"title", "ب"}}});
             t.serve("GET", "/channels/telegram/home", Json{{"data", Json{{"items", items}, {"max_items", 2}}}});
             auto* page = t.open(new bots::TelegramHomePage(*t.session, false));
             page->addBannerButton()->click();
             const QString wanted = QStringLiteral("حداکثر 2 اسلاید");
             // snacked() looks for a whole message, not a part of one. If it never comes, the
             // messages that did are returned, so the failure prints them.
             return t.snacked(wanted) ? wanted : t.snacks.join(QLatin1Char('|'));
         },
         QStringLiteral("حداکثر 2 اسلاید")},
        {"bot keyboard: a slider's value indicator",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new bots::TelegramKeyboardPage(*t.session, false));
             auto* slider = page->findChild<QSlider*>(QStringLiteral("reply_per_row"));
             // A slider signals only a change of value. Going to 1 first makes the step to 4 a
             // real change even if the slider already stood at 4, so the indicator has to be
             // written anew.
             slider->setValue(1);
             slider->setValue(4);
             return slider->toolTip();
         },
         QStringLiteral("4")},

        {"customer: the button to all of a customer's orders",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             Routes::addPage(RouteId::orders, [](const RouteArgs&) -> QWidget* { return new QWidget; });
             Json list = Json::array();
             // Ten orders are listed while orders_count says 25, so the button's text tells the
             // total apart from the length of the list: a 10 there would fail the row.
             for (int i = 0; i < 10; ++i)
                 list.push_back(Json{{"id", 5000 + i}, {"status", "paid"}, {"created_at", "2026-12-01T10:00:00Z"}, {"total", 1000}});
             t.serve("GET", "/customers/11", Json{{"data", Json{{"id", 11}, {"name", "مریم"}, {"orders", list}, {"orders_count", 25}}}});
             auto* page = t.open(new CustomerDetailPage(*t.session, 11));
             auto* all = page->findChild<QPushButton*>(QStringLiteral("allOrdersButton"));
             return all ? all->text() : QString();
         },
         QStringLiteral("مشاهده تمام 25 سفارش این مشتری")},
        {"customer: the referrals of the loyalty standing",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // Only the loyalty answer is scripted; the customer comes from the backend's own
             // data, so the id 11 has to match in the path and in the page.
             t.serve("GET", "/store/loyalty/customers/11", Json{{"data", Json{{"referral_code", "MRY11"}, {"referrals_count", 7}}}});
             auto* page = t.open(new CustomerDetailPage(*t.session, 11));
             auto* referrals = page->findChild<QLabel*>(QStringLiteral("referralCount"));
             return referrals ? referrals->text() : QString();
         },
         QStringLiteral("دعوت\u200Cهای موفق: 7 نفر")},
        {"FAQ: a category's count of articles",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.show(new FaqAdminPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return !page->cards().isEmpty(); }));
             // EXPECT_TRUE records a failed wait but does not stop the lambda, so the list is
             // tested again before its first card is read.
             return page->cards().isEmpty() ? QString() : page->cards()[0]->countLabel()->text();
         },
         QStringLiteral("2 مقاله")},
        {"SMS campaigns: the message's length",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.show(new SmsMarketingPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             // The counter includes spaces: words of 4, 6 and 4 letters with two spaces between
             // them make 16.
             page->messageField()->setPlainText(QStringLiteral("سلام دوستان عزیز"));
             return page->counter()->text();
         },
         QStringLiteral("16 کاراکتر")},
        {"SMS campaigns: the audience in the confirmation",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             t.serve("POST", "/sms-wallet/campaigns/preview", Json{{"data", Json{{"valid_count", 1234}}}});
             auto* page = t.show(new SmsMarketingPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }) && t.waitForIdle());
             page->messageField()->setPlainText(QStringLiteral("سلام"));
             // The count is run to its end first, so the audience of 1234 is known when the
             // campaign asks for confirmation.
             run(page->countAudience());
             // Launched, not run to its end, so that control comes back here while the
             // confirmation is open and its line can be read. TearDown rejects dialogs that are
             // still visible.
             launch(page, page->createAudienceCampaign());
             auto* count = t.shownWidget<QLabel>(QStringLiteral("audienceCountLine"));
             return count ? count->text() : QString();
         },
         QStringLiteral("تعداد مخاطبان: 1234 نفر")},
    };
}

TEST_P(MoreScreens, TheFigureIsWrittenInAsciiDigits)
{
    check(GetParam());
}

// The table is built once and its rows are copied into the generator; each test gets one row
// through GetParam() and a fresh fixture, so scripted answers do not carry over to the next row.
INSTANTIATE_TEST_SUITE_P(Screens, MoreScreens, ::testing::ValuesIn(moreScreens()));

} // namespace
} // namespace orvanta::test
