/*
 * Runs the order detail page against a local backend and checks what it shows, which requests its
 * actions send and how it takes the replies. A test first edits the stored order or scripts a
 * reply, then opens the page, because the page reads the record when it loads. Most actions go
 * through a dialog found by its object name: the test presses a button, waits for the request and
 * for the page to settle, then compares the recorded request, the order the page holds and the
 * last snack bar. The helpers share one page pointer, so a page must be open before they are used.
 */
#include "features/orders/order_detail_page.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/routes.h"
#include "core/widgets/telegram_html.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class OrderDetailPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        // An image keeps its connection alive and slows the server's stop:
        // only the tests about the receipt show one.
        edit(1004, [](Json& o) { o.erase("receipt_url"); });
    }

    void TearDown() override
    {
        // The page goes first and the requests it left running finish while
        // the session still lives: the client must not be gone under them.
        navigator->setRoot(new QWidget);
        // EXPECT and not ASSERT, so that the base class's TearDown() still runs when the wait
        // fails.
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    // Each call shows a new page for the order, and the fixture's pointer moves to it. Tests call
    // it again after edit() to have the changed record loaded; widgets found on the page before
    // must be looked up anew.
    OrderDetailPage* open(qint64 id)
    {
        page = show(new OrderDetailPage(*session, id));
        settle();
        return page;
    }

    // Waits for the page's own flags first and then for the requests to finish. A failed ASSERT
    // leaves only this method: the test is marked as failed but its next lines still run.
    void settle() { ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading() && !page->isBusy(); }) && waitForIdle()); }

    // The stored order, changed in place before the page loads it.
    void edit(long long id, const std::function<void(Json&)>& change)
    {
        // The backend's data is changed under the backend's own mutex, which is held for the whole
        // loop, so the change callback must not take it again.
        std::lock_guard lock(primary->mutex());
        // An id that is not stored changes nothing and reports nothing, so a wrong id shows up
        // only in later expectations.
        for (Json& o : primary->data()["orders"])
            if (o["id"] == id)
                change(o);
    }

    // Serves one order record as the backend would.
    void serve(long long id, const Json& order)
    {
        primary->script("GET", "/orders/" + std::to_string(id), Reply::json(Json{{"data", order}}));
    }

    // Polls until a visible dialog with this object name is among the page's children. Hidden ones
    // are passed over, since a test may open the same dialog several times. If none appears in
    // time the result is null, which press() reports.
    QDialog* dialog(const char* name)
    {
        QDialog* found = nullptr;
        test::waitUntil([&] {
            for (QDialog* d : page->findChildren<QDialog*>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Snack bars wait their turn: drop the old ones so the next shows at once.
    void clearSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Clears the snack bars before the click, so a later check of lastShown() sees what this
    // action caused. The null check allows press(dialog("x"), "y") in one line; its ASSERT ends
    // only this helper, not the test.
    void press(QDialog* d, const char* button)
    {
        clearSnacks();
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& path) const { return sentToEither(path); }

    // A dialog answers through the event loop: wait for the request it starts, then for the page.
    void awaitRequest(const std::string& path, size_t count)
    {
        // The count is the total recorded for the path since the last clearSent(), not the number
        // of new requests. More than that also ends the wait, which is why the tests compare the
        // exact size afterwards.
        ASSERT_TRUE(test::waitUntil([&] { return sent(path).size() >= count; })) << path;
        settle();
    }
    // Counts requests to the order's own path whatever their method; sub-paths such as /status are
    // separate. Tests take it before an action and compare after: loads + 1 means one reload, the
    // same number means none.
    size_t gets(long long id) const { return sentToEither("/orders/" + std::to_string(id)).size(); }

    // Gives null when the page offers fewer buttons than the index asks for.
    QPushButton* actionButton(int index) const
    {
        const auto buttons = page->actionButtons();
        return index < buttons.size() ? buttons[index] : nullptr;
    }

    // Joins the texts of all labels inside the named section with '|'. A section that does not
    // exist gives an empty string, which the shipping test uses to tell that there is no row.
    QString label(const char* section) const
    {
        QStringList texts;
        if (auto* w = page->findChild<QWidget*>(QString::fromLatin1(section)))
            for (QLabel* l : w->findChildren<QLabel*>())
                texts << l->text();
        return texts.join(QLatin1Char('|'));
    }

    OrderDetailPage* page = nullptr;
};

TEST_F(OrderDetailPageTest, ShowsTheOrder)
{
    // Puts back a receipt, which SetUp() took out of this order, so that the image and its hint
    // can be checked.
    edit(1004, [](Json& o) {
        o["receipt_url"] = "/media/receipts/1004.jpg";
        o["updated_at"] = "2024-03-20T09:05:00";
    });
    open(1004);
    ASSERT_TRUE(page->order().has_value());
    EXPECT_TRUE(label("statusHeader").contains(QStringLiteral("بروزرسانی: ")
                                               + AppFormatters::jalaliFromIso(QStringLiteral("2024-03-20T09:05:00"), true)));
    // A desktop is clicked, not touched.
    EXPECT_TRUE(label("receiptSection").contains(QStringLiteral("برای بزرگ‌نمایی کلیک کنید")));
    EXPECT_EQ(page->title(), QStringLiteral("سفارش #") + AppFormatters::plainNumber(1004));
    EXPECT_EQ(page->appBar()->title(), page->title());
    EXPECT_TRUE(label("customerSection").contains(QStringLiteral("مریم کاظمی")));
    EXPECT_TRUE(label("notesSection").contains(QStringLiteral("لطفاً کادوپیچ شود.")));
    // The section holds two notes: the customer's own, checked above, and the staff's, which is
    // missing here and so shows its placeholder.
    EXPECT_TRUE(label("notesSection").contains(QStringLiteral("یادداشتی ثبت نشده.")));
    EXPECT_TRUE(label("trackingSection").contains(QStringLiteral("هنوز کد رهگیری ثبت نشده.")));
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("receiptImage")), nullptr);
    EXPECT_TRUE(label("itemsSection").contains(QStringLiteral("اقلام (") + AppFormatters::integer(1) + QStringLiteral(")")));
    // Pending card-to-card: the receipt review, in the side column on wide screens.
    ASSERT_EQ(page->actionButtons().size(), 2);
    EXPECT_EQ(actionButton(0)->text(), QStringLiteral("تأیید پرداخت"));
    EXPECT_EQ(actionButton(1)->text(), QStringLiteral("رد رسید / لغو"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("orderActionBar")), nullptr);
    // Printing arrives later: no dead buttons.
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("labelIcon")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("quickInvoice")), nullptr);
}

// Left open through a language change, the page draws its amounts again in
// the new language from the order it holds, without loading it again.
TEST_F(OrderDetailPageTest, ALanguageChangeRedrawsItsAmounts)
{
    open(1004);
    const size_t loads = gets(1004);
    // Looks the label up again on every call, because redrawing may replace the widget and a kept
    // pointer might then be dangling.
    auto total = [&] { return page->findChild<QLabel*>(QStringLiteral("headerTotal"))->text(); };
    EXPECT_EQ(total(), AppFormatters::money(2495000));
    MemoryPrefs languagePrefs;
    LocaleController english(languagePrefs);
    english.setLocale(QStringLiteral("en"));
    // The English locale must be current before the page is notified, as the amounts are formatted
    // again during that call.
    english.registerAsCurrent();
    context->notifyAppearanceChanged();
    EXPECT_EQ(total(), QStringLiteral("2,495,000 Toman"));
    EXPECT_EQ(gets(1004), loads);
}

// Every number of the answer out of range: the page shows the order with
// those values read as absent (a sanitized build would stop at a bad cast).
TEST_F(OrderDetailPageTest, NumbersOutOfRangeReadAsAbsent)
{
    // Rewriting a whole answer takes the local backend a while under the
    // sanitizers: more than the usual attempt limit.
    ScopedTimings patient([] {
        // Starts from the timings in force, so that only the attempt limit differs.
        AppTimings t = AppTimings::current();
        t.apiAttemptLimit = std::chrono::seconds(20);
        return t;
    }());
    // The title shows the record's own id read as an amount: 0 when absent.
    const std::pair<const char*, qint64> cases[] = {
        {"1e300", 0}, {"-1", -1}, {"\"NaN\"", 0}, {"9223372036854775808", 0}, {"1.5", 1}};
    // A value is absent when it does not fit or is no number: 9223372036854775808 is one more than
    // the largest qint64 and gives 0, as do 1e300 and the text NaN. The two that fit are kept: -1
    // stays -1, and 1.5 loses its fraction and gives 1.
    for (const auto& [wild, shown] : cases) {
        SCOPED_TRACE(wild);
        primary->script("GET", "/orders/1004", Reply::wildNumbers(wild), 1);
        open(1004);
        ASSERT_TRUE(page->order().has_value());
        EXPECT_EQ(page->title(), QStringLiteral("سفارش #") + AppFormatters::plainNumber(shown));
        EXPECT_TRUE(label("customerSection").contains(QStringLiteral("مریم کاظمی")));
    }
}

TEST_F(OrderDetailPageTest, CompactWidthPutsActionsInABottomBarAndTheRestInTheMenu)
{
    // Narrowed before the page opens, so that it is laid out as compact from the start.
    resizeRoot(480);
    open(1003); // confirmed, manual
    ASSERT_NE(page->findChild<QWidget*>(QStringLiteral("orderActionBar")), nullptr);
    EXPECT_EQ(actionButton(0)->text(), QStringLiteral("ثبت پرداخت"));
    ASSERT_NE(page->menu(), nullptr);
    QStringList values;
    // The entries are compared by the key in their data, which does not depend on the displayed
    // language.
    for (QAction* a : page->menu()->actions())
        values << a->data().toString();
    // A manual order has no message entry.
    EXPECT_EQ(values, (QStringList{QStringLiteral("refresh"), QStringLiteral("sms")}));
    // The button stays in place for a manual order, but it is disabled and its text says so.
    auto* quick = page->findChild<QPushButton*>(QStringLiteral("quickMessage"));
    EXPECT_EQ(quick->text(), QStringLiteral("پیام (غیرفعال)"));
    EXPECT_FALSE(quick->isEnabled());

    open(1001); // fulfilled: nothing to do
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("orderActionBar")), nullptr);
    EXPECT_TRUE(page->actionButtons().isEmpty());
}

TEST_F(OrderDetailPageTest, WordPressTitlesAndChips)
{
    struct Case
    {
        const char* name;
        Json meta;
        Json externalId;
        QString title;
        QString chip; // "" when none
    };
    const Case cases[] = {
        {"order number wins", Json{{"wc_order_number", "1502"}}, "77", QStringLiteral("سفارش ووکامرس #1502"), QStringLiteral("WC #1502")},
        {"blank number falls back to the external id", Json{{"wc_order_number", "  "}}, "77", QStringLiteral("سفارش ووکامرس #77"),
         QStringLiteral("WC #77")},
        {"neither: the id", Json::object(), nullptr, QStringLiteral("سفارش وردپرس #") + AppFormatters::plainNumber(1002), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are written for every case, so nothing from the case before can decide the
        // title. A number of only spaces counts as missing: "  " with external id 77 gives #77.
        // With neither, the title falls back to the order's own id and there is no chip.
        edit(1002, [&](Json& o) {
            o["payment_meta"] = c.meta;
            o["external_id"] = c.externalId;
        });
        open(1002);
        EXPECT_EQ(page->title(), c.title);
        auto* chip = page->findChild<QLabel*>(QStringLiteral("wcChip"));
        if (c.chip.isEmpty()) {
            EXPECT_EQ(chip, nullptr);
        } else {
            ASSERT_NE(chip, nullptr);
            EXPECT_EQ(chip->text(), c.chip);
        }
    }
}

TEST_F(OrderDetailPageTest, ShippingRowReservationsReceiptAndMessages)
{
    struct Case
    {
        Json amount;
        Json method;
        bool isCod;
        QString shown; // "" for no row
    };
    // An amount of 0 does not say enough by itself. The pay-on-delivery method name or is_cod
    // makes it payable at the destination, any other method here makes it free, and no method at
    // all means no row. The last case has its amount as text, which is read as the number 95000.
    const Case cases[] = {
        {0, "پسکرایه", false, QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)")},
        {0, "پست پیشتاز", false, QStringLiteral("رایگان")},
        {0, "پست پیشتاز", true, QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)")},
        {0, nullptr, false, QString()},
        {"95000", nullptr, false, AppFormatters::money(95000)},
    };
    for (const Case& c : cases) {
        // cost_type is the same in all cases, so only the amount, the method and is_cod can
        // explain the different rows.
        edit(1003, [&](Json& o) {
            o["shipping_amount"] = c.amount;
            o["shipping_method_name"] = c.method;
            o["is_cod"] = c.isCod;
            o["cost_type"] = "prepaid";
        });
        open(1003);
        const QString row = label("shippingRow");
        if (c.shown.isEmpty())
            EXPECT_TRUE(row.isEmpty()) << row.toStdString();
        else
            EXPECT_TRUE(row.endsWith(c.shown)) << row.toStdString();
    }

    edit(1003, [](Json& o) {
        // Three reservations but only two different statuses: the labels are merged, leaving one
        // separator between two texts.
        o["reservations"] = Json::array({Json{{"status", "active"}}, Json{{"status", "active"}}, Json{{"status", "released"}}});
        o["payment_method"] = "card_to_card";
        o.erase("receipt_url");
        // The order's own receipt_url was just erased, so the image below can only come from the
        // one in payment_meta.
        o["payment_meta"] = Json{{"receipt_url", "/media/r.jpg"}};
        // The item has no total of its own and its quantity is text. The page has to work it out:
        // 1000 × 3 = 3000.
        o["items"] = Json::array({Json{{"title", "x"}, {"unit_price", 1000}, {"quantity", "3"}}});
        // The second message has no kind and is shown as a custom one. It is stored last but
        // expected first in the list.
        o["staff_messages"] = Json::array({Json{{"kind", "tracking"}, {"delivered", true}, {"body", "<b>اول</b>"}},
                                           Json{{"delivered", false}, {"delivery_error", "کاربر ربات را مسدود کرده"}, {"body", "دوم"}}});
    });
    open(1003);
    // Two distinct labels, each once.
    EXPECT_EQ(label("reservationRow").count(QStringLiteral(" · ")), 1);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("receiptImage")), nullptr);
    auto* lineTotal = page->findChild<QLabel*>(QStringLiteral("lineTotal"));
    ASSERT_NE(lineTotal, nullptr);
    EXPECT_EQ(lineTotal->text(), AppFormatters::money(3000));
    const auto messages = page->findChildren<QWidget*>(QStringLiteral("staffMessage"));
    ASSERT_EQ(messages.size(), 2);
    // Newest first: the custom one, undelivered with its error.
    EXPECT_EQ(messages[0]->findChild<QLabel*>(QStringLiteral("messageKind"))->text(), QStringLiteral("پیام دستی"));
    EXPECT_EQ(messages[0]->findChild<QLabel*>(QStringLiteral("deliveryError"))->text(), QStringLiteral("کاربر ربات را مسدود کرده"));
    // The body is stored as "<b>اول</b>"; the view treats the tags as formatting, so its plain
    // text has only the word.
    EXPECT_EQ(messages[1]->findChild<TelegramTextView*>()->plainText(), QStringLiteral("اول"));

    // Card-to-card without any receipt still gets the card; another method none.
    edit(1003, [](Json& o) { o["payment_meta"] = Json::object(); });
    open(1003);
    EXPECT_TRUE(label("receiptSection").contains(QStringLiteral("هنوز رسیدی ثبت نشده است.")));
    // With payment on delivery the whole section is gone, where card-to-card kept it with a
    // placeholder.
    edit(1003, [](Json& o) { o["payment_method"] = "cod"; });
    open(1003);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("receiptSection")), nullptr);
}

TEST_F(OrderDetailPageTest, ReceiptApproveAndReject)
{
    for (bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        // The first pass leaves the stored order paid, and a paid order would not offer the review
        // again, so each pass starts from pending.
        edit(1004, [](Json& o) { o["status"] = "pending"; });
        open(1004);
        const size_t loads = gets(1004);
        // The order of the buttons matters: 0 approves and 1 rejects, as ShowsTheOrder checks by
        // their texts.
        actionButton(approve ? 0 : 1)->click();
        QDialog* d = dialog("reviewDialog");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), approve ? QStringLiteral("تأیید پرداخت") : QStringLiteral("رد رسید"));
        press(d, "confirmButton");
        awaitRequest(approve ? "/orders/1004/payment/approve" : "/orders/1004/payment/reject", 1);
        const auto requests = sent(approve ? "/orders/1004/payment/approve" : "/orders/1004/payment/reject");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].body.empty());
        EXPECT_EQ(gets(1004), loads + 1); // reloaded
        EXPECT_EQ((*page->order())["status"], approve ? "paid" : "cancelled");
        EXPECT_EQ(snackBars->lastShown(),
                  approve ? QStringLiteral("پرداخت تأیید شد و سفارش وارد صف ارسال شد.") : QStringLiteral("رسید رد و سفارش لغو شد."));
        // Without this the approval from the first pass would still be counted: the later wait for
        // one approve request would end at once, and the final count would be 2 instead of 1.
        clearSent();
    }

    // Without a message in the reply, the page's own.
    edit(1004, [](Json& o) { o["status"] = "pending"; });
    open(1004);
    // The scripted reply is used in place of the backend's own handling, so the stored order stays
    // pending and the same button can open the review again for the cancelled dialog below.
    primary->script("POST", "/orders/1004/payment/approve", Reply::json(Json::object()), 1);
    actionButton(0)->click();
    press(dialog("reviewDialog"), "confirmButton");
    awaitRequest("/orders/1004/payment/approve", 1);
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("پرداخت تأیید شد"); }));

    // A cancelled dialog sends nothing.
    actionButton(0)->click();
    press(dialog("reviewDialog"), "cancelButton");
    ASSERT_TRUE(waitForIdle());
    // Still the one request from the confirmed dialog above.
    EXPECT_EQ(sent("/orders/1004/payment/approve").size(), 1u);
}

TEST_F(OrderDetailPageTest, StatusChangeAlwaysReloads)
{
    open(1003);
    const size_t loads = gets(1003);
    actionButton(0)->click();
    QDialog* d = dialog("statusDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ثبت پرداخت"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("پرداخت این سفارش ثبت شود و وارد صف ارسال شود؟"));
    press(d, "confirmButton");
    awaitRequest("/orders/1003/status", 1);
    const auto requests = sent("/orders/1003/status");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PATCH");
    // The whole body is compared, so an extra key such as a reason would fail the test.
    EXPECT_EQ(requests[0].json(), (Json{{"status", "paid"}}));
    EXPECT_EQ(gets(1003), loads + 1);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("وضعیت به\u200Cروز شد"));
    EXPECT_EQ((*page->order())["status"], "paid");
}

TEST_F(OrderDetailPageTest, CancelSendsTheReasonAsEdited)
{
    struct Case
    {
        const char* name;
        // Fills in the dialog while it is open, before the confirm button is pressed.
        std::function<void(QDialog*)> fill;
        Json body;
    };
    const Case cases[] = {
        {"empty reason sends only the status", [](QDialog*) {}, Json{{"status", "cancelled"}}},
        {"a chip then an edit sends the edit",
         [](QDialog* d) {
             d->findChildren<QPushButton*>(QStringLiteral("reasonChip")).at(0)->click();
             auto* field = d->findChild<QLineEdit*>(QStringLiteral("reasonField"));
             EXPECT_EQ(field->text(), QStringLiteral("انصراف خریدار"));
             // The trailing space is deliberate input: the expected body has the reason without
             // it, and with the chip's text and the added words as one string.
             field->setText(field->text() + QStringLiteral(" پس از تماس "));
         },
         Json{{"status", "cancelled"}, {"reason", "انصراف خریدار پس از تماس"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the order cancelled, so it is set back to confirmed to have the
        // cancel button offered again.
        edit(1003, [](Json& o) { o["status"] = "confirmed"; });
        open(1003);
        // Cleared after the page has loaded, so each case finds exactly its own status request.
        clearSent();
        actionButton(1)->click();
        QDialog* d = dialog("cancelDialog");
        ASSERT_NE(d, nullptr);
        c.fill(d);
        press(d, "confirmButton");
        awaitRequest("/orders/1003/status", 1);
        const auto requests = sent("/orders/1003/status");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].json(), c.body);
    }
}

TEST_F(OrderDetailPageTest, TrackingCodeAndItsSwitch)
{
    // A manual order: no switch, nobody notified; Persian digits go as ASCII.
    open(1003);
    const size_t loads = gets(1003);
    // The task is kept pending and not given to test::run(), which would wait for a dialog that
    // only the lines below answer.
    auto saved = page->editTracking();
    QDialog* d = dialog("trackingDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QCheckBox*>(QStringLiteral("notifySwitch")), nullptr);
    // The spaces around the code are dropped and the Persian digits converted, so the request
    // carries 123456.
    d->findChild<QLineEdit*>(QStringLiteral("trackingField"))->setText(QStringLiteral(" ۱۲۳۴۵۶ "));
    press(d, "confirmButton");
    awaitRequest("/orders/1003/tracking", 1);
    auto requests = sent("/orders/1003/tracking");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].json(), (Json{{"tracking_code", "123456"}, {"notify_customer", false}}));
    // The reply carried the order: shown without another load.
    EXPECT_EQ(gets(1003), loads);
    EXPECT_EQ((*page->order())["tracking_code"], "123456");
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("کد رهگیری ذخیره شد."));

    // A telegram order: the switch is on at first.
    open(1004);
    auto again = page->editTracking();
    d = dialog("trackingDialog");
    auto* notify = d->findChild<QCheckBox*>(QStringLiteral("notifySwitch"));
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->text(), QStringLiteral("ارسال به مشتری در تلگرام"));
    EXPECT_TRUE(notify->isChecked());
    d->findChild<QLineEdit*>(QStringLiteral("trackingField"))->setText(QStringLiteral("998877"));
    press(d, "confirmButton");
    awaitRequest("/orders/1004/tracking", 1);
    requests = sent("/orders/1004/tracking");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].json()["notify_customer"], true);

    // An empty field sends nothing: the dialog stays with the reason under the field.
    auto empty = page->editTracking();
    d = dialog("trackingDialog");
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("trackingField"));
    field->setText(QStringLiteral("   "));
    press(d, "confirmButton");
    // The wait gives a wrongly started request time to arrive; the count below must stay at the 1
    // from the save before.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("/orders/1004/tracking").size(), 1u);
    EXPECT_TRUE(d->isVisible());
    auto* error = d->findChild<QLabel*>(QStringLiteral("trackingError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("کد رهگیری را وارد کنید."));
    // Typing takes the reason away; cancelling still sends nothing.
    field->setText(QStringLiteral("5"));
    EXPECT_FALSE(error->isVisible());
    d->reject();
    // The task can finish now that the dialog is closed, and its result is false because nothing
    // was saved.
    EXPECT_FALSE(test::run(std::move(empty)));
    EXPECT_EQ(sent("/orders/1004/tracking").size(), 1u);
}

TEST_F(OrderDetailPageTest, MarkShippedWithoutACodeAsksFirst)
{
    // Paid and without a tracking code: the state in which marking the order as shipped first asks
    // about the code.
    edit(1002, [](Json& o) {
        o["status"] = "paid";
        o["tracking_code"] = nullptr;
    });
    open(1002);
    // "Enter the code", then cancel the tracking dialog: nothing happens.
    actionButton(0)->click();
    press(dialog("fulfillDialog"), "enterCodeButton");
    press(dialog("trackingDialog"), "cancelButton");
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/orders/1002/tracking").empty());
    // Giving up in the tracking dialog ends the whole action; it must not go on to mark the order
    // as shipped without a code.
    EXPECT_TRUE(sent("/orders/1002/status").empty());

    // "Only mark it": the confirmation, then the status.
    actionButton(0)->click();
    press(dialog("fulfillDialog"), "markOnlyButton");
    // Choosing to only mark the order does not send anything yet: the usual status confirmation
    // still follows.
    QDialog* confirm = dialog("statusDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("سفارش به\u200Cعنوان ارسال\u200Cشده ثبت شود؟"));
    press(confirm, "confirmButton");
    awaitRequest("/orders/1002/status", 1);
    ASSERT_EQ(sent("/orders/1002/status").size(), 1u);
    EXPECT_EQ(sent("/orders/1002/status")[0].json(), (Json{{"status", "fulfilled"}}));
}

TEST_F(OrderDetailPageTest, AddressAndNotesEdits)
{
    open(1003);
    // Address and notes are saved with PATCH to the same path the page loads from, so
    // awaitRequest() would already be satisfied by the first GET. This counts only the PATCH
    // requests; the count is the total for the test, hence 1 to 4 below.
    auto awaitPatch = [&](size_t count) {
        ASSERT_TRUE(test::waitUntil([&] {
            size_t patches = 0;
            for (const auto& r : sent("/orders/1003"))
                patches += r.method == "PATCH" ? 1 : 0;
            return patches >= count;
        }));
        settle();
    };
    auto address = page->editShippingAddress();
    QDialog* d = dialog("addressDialog");
    ASSERT_NE(d, nullptr);
    d->findChild<QPlainTextEdit*>(QStringLiteral("addressField"))->setPlainText(QStringLiteral("  شیراز، خیابان زند  "));
    // The input mixes Persian and Arabic-Indic digits, and both kinds must become ASCII:
    // 7134845511.
    d->findChild<QLineEdit*>(QStringLiteral("postalField"))->setText(QStringLiteral("۷۱۳۴۸٤٥٥۱۱"));
    press(d, "confirmButton");
    awaitPatch(1);
    auto requests = sent("/orders/1003");
    ASSERT_FALSE(requests.empty());
    // The last request on this path is the PATCH itself, so no reload followed it and the new
    // postal code in the page's order came from the reply.
    EXPECT_EQ(requests.back().method, "PATCH");
    EXPECT_EQ(requests.back().json(), (Json{{"shipping_address", "شیراز، خیابان زند"}, {"postal_code", "7134845511"}}));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("آدرس ذخیره شد"));
    EXPECT_EQ((*page->order())["postal_code"], "7134845511");

    // Blank fields send empty texts for both keys.
    auto blank = page->editShippingAddress();
    d = dialog("addressDialog");
    d->findChild<QPlainTextEdit*>(QStringLiteral("addressField"))->clear();
    d->findChild<QLineEdit*>(QStringLiteral("postalField"))->clear();
    press(d, "confirmButton");
    awaitPatch(2);
    EXPECT_EQ(sent("/orders/1003").back().json(), (Json{{"shipping_address", ""}, {"postal_code", ""}}));

    // A rejected postal code keeps the order and shows the server's message.
    auto bad = page->editShippingAddress();
    d = dialog("addressDialog");
    // The dialog sends a code of 3 digits as it is; the refusal comes from the server.
    d->findChild<QLineEdit*>(QStringLiteral("postalField"))->setText(QStringLiteral("123"));
    press(d, "confirmButton");
    awaitPatch(3);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("کد پستی باید ۱۰ رقم باشد."));
    // The value is empty because the save before cleared it, not because of the rejected 123.
    EXPECT_EQ((*page->order())["postal_code"], "");

    auto notes = page->editAdminNotes();
    d = dialog("notesDialog");
    d->findChild<QPlainTextEdit*>(QStringLiteral("notesField"))->setPlainText(QStringLiteral(" بسته‌بندی دوبل "));
    press(d, "confirmButton");
    awaitPatch(4);
    EXPECT_EQ(sent("/orders/1003").back().json(), (Json{{"admin_notes", "بسته‌بندی دوبل"}}));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("adminNotes"))->text(), QStringLiteral("بسته‌بندی دوبل"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("یادداشت ذخیره شد"));
}

TEST_F(OrderDetailPageTest, OrderSms)
{
    open(1003);
    // Starting from the order already loaded keeps the served record complete, with only the sms
    // part changed.
    Json order = *page->order();
    order["sms"] = Json{{"ready", false}};
    serve(1003, order);
    test::run(page->load());
    // Can be run to the end here, since an order that is not ready for SMS is refused without any
    // dialog to answer.
    test::run(page->sendOrderSms());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("ارسال پیامک ممکن نیست."));
    EXPECT_TRUE(sent("/orders/1003/sms").empty());

    order["sms"] = Json{{"ready", true}};
    serve(1003, order);
    test::run(page->load());
    const size_t loads = gets(1003);
    auto sms = page->sendOrderSms();
    QDialog* d = dialog("smsDialog");
    ASSERT_NE(d, nullptr);
    // The sms part has no price, and the dialog then shows the cost as 0.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("پیامک برای مشتری ارسال شود؟\nهزینه: ") + AppFormatters::money(0));
    press(d, "confirmButton");
    awaitRequest("/orders/1003/sms", 1);
    ASSERT_EQ(sent("/orders/1003/sms").size(), 1u);
    EXPECT_TRUE(sent("/orders/1003/sms")[0].body.empty());
    // No order in the reply: read again.
    EXPECT_EQ(gets(1003), loads + 1);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پیامک وضعیت سفارش ارسال شد."));
}

TEST_F(OrderDetailPageTest, CustomerMessageAsJsonAndWithAPhoto)
{
    open(1003);
    test::run(page->sendCustomerMessage());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("ارسال پیام فقط برای سفارش\u200Cهای تلگرام، بله و اینستاگرام ممکن است."));

    open(1004); // telegram: ready
    auto message = page->sendCustomerMessage();
    CustomerMessageDialog* composer = nullptr;
    // The composer is found by its type, not by object name, so dialog() cannot be used. The
    // condition also stores the pointer it finds for the lines below.
    ASSERT_TRUE(test::waitUntil([&] { return (composer = page->findChild<CustomerMessageDialog*>()) && composer->isVisible(); }));
    composer->field()->setPlainText(QStringLiteral("<b>سلام</b> & خوش آمدید"));
    // Done here because the composer's send button is clicked directly, without press() and the
    // clearing it does.
    clearSnacks();
    composer->sendButton()->click();
    awaitRequest("/orders/1004/message", 1);
    auto requests = sent("/orders/1004/message");
    ASSERT_EQ(requests.size(), 1u);
    // The known tag is sent unchanged while the bare ampersand is escaped, so "&" becomes "&amp;"
    // in the body.
    EXPECT_EQ(requests[0].json(), (Json{{"body", "<b>سلام</b> &amp; خوش آمدید"}}));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("ارسال شد"));
    EXPECT_EQ((*page->order())["staff_messages"].back()["body"], "<b>سلام</b> &amp; خوش آمدید");

    // Not deliverable: the warning first; the message is still recorded.
    Json order = *page->order();
    order["messaging"] = Json{{"ready", false}, {"reason", "مشتری ربات را متوقف کرده است."}};
    serve(1004, order);
    test::run(page->load());
    primary->script("POST", "/orders/1004/message", Reply::json(Json{{"delivered", false}, {"data", "x"}}), 1);
    auto warned = page->sendCustomerMessage();
    QDialog* warning = dialog("messageWarningDialog");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->findChild<QLabel*>(QStringLiteral("dialogText"))->text().startsWith(QStringLiteral("مشتری ربات را متوقف کرده است.\n\n")));
    press(warning, "continueButton");
    ASSERT_TRUE(test::waitUntil([&] {
        // The composer from the first message may still be a hidden child of the page, so all of
        // them are searched for the visible one.
        for (auto* c : page->findChildren<CustomerMessageDialog*>())
            if (c->isVisible())
                return (composer = c) != nullptr;
        return false;
    }));
    // The length is given because these are raw bytes and not text: two escaped ones and the four
    // letters make 6.
    composer->setPhoto(QByteArray("\xFF\xD8jpeg", 6));
    composer->field()->setPlainText(QStringLiteral("کپشن"));
    const size_t loads = gets(1004);
    clearSnacks();
    composer->sendButton()->click();
    // The first message is still recorded, so the new one is the second request on this path.
    awaitRequest("/orders/1004/message", 2);
    requests = sent("/orders/1004/message");
    ASSERT_EQ(requests.size(), 2u);
    // With a photo the message goes as form parts instead of JSON. The parts are looked up by name
    // below, so their order does not matter.
    ASSERT_EQ(requests[1].parts.size(), 2u);
    const auto photo = std::find_if(requests[1].parts.begin(), requests[1].parts.end(), [](const auto& p) { return p.name == "photo"; });
    const auto body = std::find_if(requests[1].parts.begin(), requests[1].parts.end(), [](const auto& p) { return p.name == "body"; });
    ASSERT_NE(photo, requests[1].parts.end());
    ASSERT_NE(body, requests[1].parts.end());
    EXPECT_EQ(photo->filename, "message.jpg");
    EXPECT_EQ(photo->content, std::string("\xFF\xD8jpeg", 6));
    EXPECT_EQ(body->content, "کپشن");
    // "data" that is not an order: read again, then the undelivered notice.
    EXPECT_EQ(gets(1004), loads + 1);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پیام ثبت شد ولی ارسال نشد"));
}

TEST_F(OrderDetailPageTest, NothingChangesTheOrderWhileAnActionRuns)
{
    open(1004);
    primary->script("POST", "/orders/1004/sms", Reply::json(Json{{"message", "ok"}}), 1);
    // Holding the reply keeps the action running for as long as the checks below need it.
    auto sms = primary->hold("POST", "/orders/1004/sms");
    Json order = *page->order();
    order["sms"] = Json{{"ready", true}, {"price", 320}};
    serve(1004, order);
    test::run(page->load());
    auto first = page->sendOrderSms();
    press(dialog("smsDialog"), "confirmButton");
    // Pressing the button only answers the dialog; the page becomes busy a little later, and the
    // controls may be checked only from then on.
    ASSERT_TRUE(test::waitUntil([&] { return page->isBusy(); }));
    for (QPushButton* b : page->actionButtons())
        EXPECT_FALSE(b->isEnabled());
    for (const char* name : {"quickMessage", "quickTracking", "quickNotes"})
        EXPECT_FALSE(page->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("smsIcon"))->isEnabled());
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("busyIndicator")), nullptr);
    // A second send, from anywhere, is not started.
    auto second = page->sendOrderSms();
    auto status = page->setStatus(QStringLiteral("confirmed"), QStringLiteral("?"), QStringLiteral("t"));
    // Each action would begin by showing its dialog, so no visible dialog means that neither the
    // second send nor the status change got started.
    int open = 0;
    for (QDialog* d : page->findChildren<QDialog*>())
        open += d->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 0);
    // Must come before settle(), which waits for the page to stop being busy and could not succeed
    // while the reply is held.
    sms->release();
    settle();
    EXPECT_EQ(sent("/orders/1004/sms").size(), 1u);
    EXPECT_TRUE(sent("/orders/1004/status").empty());
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("quickTracking"))->isEnabled());
}

TEST_F(OrderDetailPageTest, LoadFailures)
{
    primary->script("GET", "/orders/1004", Reply::error(404, "سفارش پیدا نشد."), 1);
    // Both servers have to fail, or the answer of the other one could hide the failure from the
    // page.
    fallback->script("GET", "/orders/1004", Reply::error(404, "سفارش پیدا نشد."), 1);
    open(1004);
    auto* error = page->findChild<AppErrorState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("جزئیات سفارش"));
    // The scripted errors were good for one answer each, so the retry gets the stored order.
    error->retryButton()->click();
    settle();
    ASSERT_TRUE(page->order().has_value());

    // A failed reload keeps the order and says nothing.
    const QString before = snackBars->lastShown();
    primary->script("GET", "/orders/1004", Reply::error(500, "x"), 1);
    fallback->script("GET", "/orders/1004", Reply::error(500, "x"), 1);
    test::run(page->load());
    EXPECT_TRUE(page->order().has_value());
    // Because an order is still on display, the failure is not kept as the page's error and the
    // error view must not cover the content.
    EXPECT_FALSE(page->error().has_value());
    auto* errorView = page->findChild<AppErrorState*>();
    EXPECT_TRUE(errorView == nullptr || !errorView->isVisible());
    EXPECT_EQ(snackBars->lastShown(), before);
}

TEST_F(OrderDetailPageTest, CopyAndPrintHooks)
{
    open(1004);
    clearSnacks();
    page->copy(QStringLiteral("09121110001"), QStringLiteral("تلفن"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("09121110001"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("تلفن کپی شد"));

    QList<qint64> ids;
    std::optional<Json> initial;
    // Takes the place of the real print sheet and only notes the ids and the record it was given,
    // then ends at once with an empty result.
    const auto sheet = [&](RouteArgs args) -> QCoro::Task<QVariant> {
        ids = args.ids;
        initial = args.record;
        co_return QVariant();
    };
    Routes::addSheet(RouteId::printInvoices, sheet);
    Routes::addSheet(RouteId::printLabels, sheet);
    // Opened again now that the sheets are registered: the page offers printing only when there is
    // something to open, as ShowsTheOrder checks from the other side.
    open(1004);
    ASSERT_NE(page->findChild<QToolButton*>(QStringLiteral("invoiceIcon")), nullptr);
    const size_t loads = gets(1004);
    test::run(page->printInvoice());
    EXPECT_EQ(ids, QList<qint64>{1004});
    // The page hands over the order it already holds along with the id.
    ASSERT_TRUE(initial.has_value());
    EXPECT_EQ((*initial)["id"], 1004);
    EXPECT_EQ(gets(1004), loads + 1); // the sheet may have saved details back
}

} // namespace
