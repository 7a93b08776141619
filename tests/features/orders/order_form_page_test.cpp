// The manual order form against the local backend: what it loads, the
// checks before sending, the body it posts, failures and the busy state.
#include "features/orders/order_form_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_field_error.h"
#include "features/orders/order_form_line_tile.h"
#include "features/orders/order_form_price_dialog.h"
#include "features/orders/order_form_tile.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/edit_session.h"
#include "seed_routes.h"

#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <functional>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Adds readers for the page's texts and the posted bodies to the shared fixture, plus the wait for
// the form's route to complete.
class OrderFormPageTest : public test::OrderFormTest
{
protected:
    // Every text the page shows: labels, placeholders, buttons and combo items.
    QStringList visibleTexts() const
    {
        // Walks the whole widget tree without asking for visibility, so hidden widgets are
        // included. A check that some word is absent therefore also covers what is not on screen
        // yet.
        QStringList texts;
        for (QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        for (QLineEdit* edit : page->findChildren<QLineEdit*>())
            texts << edit->placeholderText() << edit->text();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            texts << button->text();
        for (QComboBox* combo : page->findChildren<QComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        return texts;
    }

    QStringList comboItems(const char* name) const
    {
        QStringList items;
        // The name must belong to a combo on the page: a missing one is only recorded as a failure
        // by field, and the loop uses the pointer straight away.
        auto* combo = field<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Gives a null Json when nothing was posted. A null contains no keys, so checks for an absent
    // key would pass on it; callers wait for the save first.
    Json lastOrder() const
    {
        const auto bodies = postedOrders();
        return bodies.empty() ? Json() : bodies.back();
    }

    void waitSaved()
    {
        // The route result is set when the pushed page's route completes, whatever it completes
        // with. A test that opens the form again must reset it first, or this returns at once with
        // the earlier answer. A failed assertion here leaves only this helper, and the test goes
        // on.
        ASSERT_TRUE(test::waitUntil([&] { return routeResult.has_value(); }));
    }
};

TEST_F(OrderFormPageTest, OpensEmptyWithTheStoresWarehousesAndActiveMethods)
{
    openLoaded();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("سفارش دستی"));
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("redetectButton")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("suggestionBox")), nullptr);
    EXPECT_NE(page->findChild<AppEmptyState*>(QStringLiteral("linesEmpty")), nullptr);

    // Store 1: two active warehouses (the inactive one is dropped), the default chosen.
    EXPECT_TRUE(field<QComboBox>("warehouseCombo")->isVisibleTo(page));
    // The default carries its suffix in the item text, while the other name is shown as stored.
    EXPECT_EQ(comboItems("warehouseCombo"), (QStringList{QStringLiteral("انبار مرکزی (پیش‌فرض)"), QStringLiteral("شعبه اصفهان")}));
    EXPECT_EQ(page->warehouseId(), 1);

    // The inactive courier is dropped; the first item is "no method".
    EXPECT_FALSE(field<QProgressBar>("shippingProgress")->isVisibleTo(page));
    // A priced method is joined to its price with a Persian comma, while the pay-on-delivery and
    // free ones use a middle dot and words in place of a price.
    EXPECT_EQ(comboItems("shippingMethodCombo"),
              (QStringList{QStringLiteral("بدون روش / دستی"),
                           QStringLiteral("پست پیشتاز، ") + AppFormatters::money(95000),
                           QStringLiteral("تیپاکس، ") + AppFormatters::money(120000),
                           QStringLiteral("پست سفارشی، ") + AppFormatters::money(65000),
                           QStringLiteral("پس‌کرایه · پس‌کرایه (پرداخت در مقصد)"),
                           QStringLiteral("تحویل حضوری · رایگان")}));
    EXPECT_EQ(field<QComboBox>("shippingMethodCombo")->currentIndex(), 0);
    // These two defaults are also the starting values that the unsaved mark is measured against in
    // the last test.
    EXPECT_EQ(field<QComboBox>("paymentMethodCombo")->currentData().toString(), QStringLiteral("cod"));
    EXPECT_EQ(field<QComboBox>("statusCombo")->currentData().toString(), QStringLiteral("confirmed"));
    // Zero as the Persian screen writes it, like the discount's hint beside it.
    EXPECT_EQ(field("shippingCostField")->text(), QStringLiteral("۰"));
    // The discount's zero is only a hint in an empty field, while the shipping cost holds a real 0
    // as its text.
    EXPECT_EQ(field("discountField")->placeholderText(), QStringLiteral("۰"));
    EXPECT_EQ(text("totalValue"), AppFormatters::money(0));
}

TEST_F(OrderFormPageTest, AmountsAreTomanEvenWhenTheStoreSaysRial)
{
    {
        // The block ends the lock before the form opens, because the backend needs the same data
        // to answer the form's requests.
        std::lock_guard lock(primary->mutex());
        primary->data()["stores"][0]["currency"] = "IRR";
    }
    selectStore(1);
    openLoaded();
    page->addLineDraft(line(5001, 1850000));
    const QStringList texts = visibleTexts();
    // Joining with line breaks lets one search cover every text, and the word cannot match across
    // two of them.
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("ریال")));
    EXPECT_TRUE(texts.contains(QStringLiteral("هزینه ارسال (تومان)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("تخفیف (تومان)")));
    EXPECT_EQ(text("subtotalValue"), AppFormatters::money(1850000));
}

TEST_F(OrderFormPageTest, WarehouseIsPreselectedAndSentEvenWhenNotShown)
{
    // The flags are passed as Json, not bool, so a row can hold null as well as true or false.
    auto warehouse = [](long long id, const char* name, Json isDefault, Json isActive) {
        return Json{{"id", id}, {"store_id", 1}, {"name", name}, {"is_default", isDefault}, {"is_active", isActive}};
    };
    struct Case
    {
        const char* name;
        Json warehouses;           // store 1's, as the backend keeps them
        std::optional<Reply> reply; // a broken answer instead
        bool shown;
        std::optional<qint64> chosen;
    };
    // A null is_active counts as active, which is why the second row still shows two warehouses.
    // In the fourth row the default is inactive and drops out, so 9 is the only one left: the
    // choice is hidden, yet 9 is still preselected and sent.
    const Case cases[] = {
        {"one warehouse: hidden, still sent", Json::array({warehouse(7, "تنها انبار", false, true)}), std::nullopt, false, 7},
        {"two without a default: the first",
         Json::array({warehouse(7, "الف", false, true), warehouse(8, "ب", nullptr, nullptr)}), std::nullopt, true, 7},
        {"the default, wherever it is",
         Json::array({warehouse(7, "الف", false, true), warehouse(8, "ب", true, true)}), std::nullopt, true, 8},
        {"inactive ones do not count",
         Json::array({warehouse(7, "الف", true, false), warehouse(9, "ج", false, true)}), std::nullopt, false, 9},
        {"load failed: none", Json::array(), Reply::error(500, "خطا"), false, std::nullopt},
        {"not a list: none", Json::array(), Reply::json(Json{{"data", Json::object()}}), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(primary->mutex());
            // Replaces the whole table, so the seeded warehouses play no part in these cases.
            primary->data()["warehouses"] = c.warehouses;
        }
        if (c.reply)
            primary->script("GET", "/warehouses", *c.reply);
        openLoaded();
        EXPECT_EQ(field<QComboBox>("warehouseCombo")->isVisibleTo(page), c.shown);
        EXPECT_EQ(page->warehouseId(), c.chosen);
        // A line is needed because an empty order is stopped before it is sent.
        page->addLineDraft(line(5001, 1000));
        submit();
        waitSaved();
        const Json body = lastOrder();
        // Reading with a null fallback turns a missing key into a failed comparison. Without a
        // chosen warehouse the key itself must be absent, not sent as null.
        if (c.chosen)
            EXPECT_EQ(body.value("warehouse_id", Json()), *c.chosen);
        else
            EXPECT_FALSE(body.contains("warehouse_id"));
        // The scripted answer must not reach the next case, and the old route result would make
        // the next wait end before its order is posted.
        primary->clearScripts();
        routeResult.reset();
    }
}

TEST_F(OrderFormPageTest, WarehouseItemsNameTheDefault)
{
    {
        std::lock_guard lock(primary->mutex());
        // The first warehouse has no name and gets a generic one. Neither row has is_active, and
        // both are listed, so a missing flag counts as active.
        primary->data()["warehouses"] = Json::array({Json{{"id", 7}, {"store_id", 1}, {"name", nullptr}},
                                                     Json{{"id", 8}, {"store_id", 1}, {"name", "شعبه"}, {"is_default", true}}});
    }
    openLoaded();
    EXPECT_EQ(comboItems("warehouseCombo"), (QStringList{QStringLiteral("انبار"), QStringLiteral("شعبه (پیش‌فرض)")}));
    auto* combo = field<QComboBox>("warehouseCombo");
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted by hand.
    emit combo->activated(0);
    EXPECT_EQ(page->warehouseId(), 7);
}

TEST_F(OrderFormPageTest, ShippingMethodSetsTheCostAndNoMethodKeepsIt)
{
    openLoaded();
    QLineEdit* cost = field("shippingCostField");
    QLabel* note = field<QLabel>("shippingNote");

    struct Step
    {
        std::optional<QString> method;
        QString cost;
        QString note;
    };
    const QString codNote = QStringLiteral("روش پس‌کرایه: کرایه مرسوله در مقصد توسط مشتری پرداخت می‌شود.");
    // The steps run on one page and build on each other. The step without a method follows the
    // pay-on-delivery one, so its expected 0 is the cost left over from method 4. Method 5 also
    // gives 0 but shows no note, which separates a free method from one paid at the destination.
    const Step steps[] = {
        {QStringLiteral("2"), QStringLiteral("120000"), AppFormatters::money(120000)}, // price 120000.0
        {QStringLiteral("3"), QStringLiteral("65000"), AppFormatters::money(65000)},   // price as text
        {QStringLiteral("4"), QStringLiteral("0"), codNote},
        {std::nullopt, QStringLiteral("0"), QString()}, // no method: the cost stays, the note goes
        {QStringLiteral("1"), QStringLiteral("95000"), AppFormatters::money(95000)},
        {QStringLiteral("5"), QStringLiteral("0"), QString()}, // free
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method.value_or(QStringLiteral("none")).toStdString());
        page->selectShippingMethod(step.method);
        // Written in Persian digits; read in any.
        EXPECT_EQ(cost->text(), AppFormatters::toFaDigits(step.cost));
        // A hidden note counts as empty, so text left in the hidden label does not matter.
        EXPECT_EQ(note->isVisibleTo(page) ? note->text() : QString(), step.note);
    }

    // The user may change the cost after a choice; "no method" keeps it and sends no method.
    page->selectShippingMethod(QStringLiteral("1"));
    // Overwrites the 95000 that method 1 filled in, so the next lines can tell a kept amount from
    // a recomputed one.
    cost->setText(QStringLiteral("70000"));
    page->selectShippingMethod(std::nullopt);
    // Still in the digits as set: dropping the method does not even rewrite the field.
    EXPECT_EQ(cost->text(), QStringLiteral("70000"));
    page->addLineDraft(line(5001, 1000));
    submit();
    waitSaved();
    const Json body = lastOrder();
    // The amount is read from the field, not from the method chosen earlier, and both method keys
    // are left out.
    EXPECT_EQ(body["shipping_amount"], 70000.0);
    EXPECT_FALSE(body.contains("shipping_method_id"));
    EXPECT_FALSE(body.contains("shipping_method_name"));
}

TEST_F(OrderFormPageTest, ShippingSettingsThatFailOrAreEmptyHideTheMethodChoice)
{
    // Three ways to end up without a method: an error, an answer without data, and a list whose
    // only entry is inactive. The last shows that the choice is hidden when nothing remains after
    // filtering, not just when loading fails.
    const Reply replies[] = {Reply::error(500, "خطای سرور"), Reply::json(Json{{"data", nullptr}}),
                             Reply::json(Json{{"data", Json{{"methods", Json::array({Json{{"id", 1}, {"is_active", false}}})}}}})};
    for (const Reply& reply : replies) {
        primary->script("GET", "/shipping/settings", reply);
        openLoaded();
        EXPECT_FALSE(field<QWidget>("shippingMethodCombo")->isVisibleTo(page));
        EXPECT_FALSE(field<QProgressBar>("shippingProgress")->isVisibleTo(page));
        EXPECT_TRUE(page->shippingMethods().isEmpty());
        // Nothing is saved here to close the form, so it is popped by hand before the next one is
        // pushed.
        navigator->pop();
    }
}

// A list that does not load says so in its field's place, with a retry; the
// choice comes once the retry loads it.
TEST_F(OrderFormPageTest, WarehousesAndMethodsThatFailToLoadShowTheirErrorWithRetry)
{
    // Both backends are scripted, so a request that goes to the fallback fails as well and the
    // error has to show.
    for (auto* server : {primary.get(), fallback.get()}) {
        server->script("GET", "/warehouses", Reply::error(500, "خطای داخلی"));
        server->script("GET", "/shipping/settings", Reply::error(500, "خطای داخلی"));
    }
    openLoaded();
    struct Field
    {
        const char* combo;
        const char* error;
        QString says;
    };
    const Field fields[] = {{"warehouseCombo", "warehouseError", QStringLiteral("انبارها بارگذاری نشد: ")},
                            {"shippingMethodCombo", "shippingMethodError", QStringLiteral("روش‌های ارسال بارگذاری نشد: ")}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.combo);
        auto* error = field<AppFieldError>(f.error);
        EXPECT_TRUE(error->isVisibleTo(page));
        // Only the start is fixed, because the reason for the failure follows the colon.
        EXPECT_TRUE(error->message().startsWith(f.says)) << error->message().toStdString();
        EXPECT_EQ(error->retryButton()->text(), QStringLiteral("تلاش مجدد"));
        EXPECT_FALSE(field<QComboBox>(f.combo)->isVisibleTo(page));
    }
    EXPECT_TRUE(page->warehouses().isEmpty());
    EXPECT_FALSE(page->warehouseId().has_value());

    // The scripts must go before the clicks, or the retries would meet the same error.
    primary->clearScripts();
    fallback->clearScripts();
    for (const Field& f : fields)
        QTest::mouseClick(field<AppFieldError>(f.error)->retryButton(), Qt::LeftButton);
    waitLoaded();
    for (const Field& f : fields) {
        SCOPED_TRACE(f.combo);
        EXPECT_FALSE(field<AppFieldError>(f.error)->isVisibleTo(page));
        EXPECT_TRUE(field<QComboBox>(f.combo)->isVisibleTo(page));
    }
    EXPECT_EQ(page->warehouseId(), 1);
    // Five active methods plus the "no method" item.
    EXPECT_EQ(comboItems("shippingMethodCombo").size(), 6);
}

TEST_F(OrderFormPageTest, ProgressBarStandsWhereTheMethodsGoUntilTheyArrive)
{
    primary->script("GET", "/shipping/settings",
                    Reply::json(Json{{"data", Json{{"methods", Json::array({Json{{"id", 1}, {"name", "پست"}, {"price", 1000}}})}}}}));
    // Holds the answer back until release, which keeps the loading state still while it is
    // checked. It must be set before the form opens, since opening sends the request.
    auto methods = primary->hold("GET", "/shipping/settings");
    // Uses open and not openLoaded, which would wait for the very answer being held.
    open();
    EXPECT_TRUE(page->isLoadingShipping());
    EXPECT_TRUE(field<QProgressBar>("shippingProgress")->isVisibleTo(page));
    EXPECT_FALSE(field<QWidget>("shippingMethodCombo")->isVisibleTo(page));
    methods->release();
    waitLoaded();
    EXPECT_FALSE(field<QProgressBar>("shippingProgress")->isVisibleTo(page));
    EXPECT_TRUE(field<QWidget>("shippingMethodCombo")->isVisibleTo(page));
}

TEST_F(OrderFormPageTest, LocalChecksStopBeforeAnyRequest)
{
    openLoaded();
    submit();
    // The missing line is reported first. Taking the message also clears the queue, so the next
    // one read belongs to the second submit.
    EXPECT_EQ(takeSnack(), QStringLiteral("حداقل یک محصول اضافه کنید"));

    page->addLineDraft(line(5001, 1000));
    // Existing mode with nobody selected: the line check now passes, and the customer check stops
    // the save.
    page->setUseExistingCustomer(true);
    submit();
    EXPECT_EQ(takeSnack(), QStringLiteral("یک مشتری انتخاب کنید"));
    // Looks at both backends, so a request sent to the fallback would be noticed too.
    EXPECT_TRUE(postedOrders().empty());
    EXPECT_FALSE(routeResult.has_value());
}

TEST_F(OrderFormPageTest, PostsTheWholeFormAndClosesWithTheNewOrdersId)
{
    openLoaded();
    page->addLineDraft(line(5001, 1850000));              // تابلو مینیاتور
    page->addLineDraft(line(5002, 320000, 2));            // کاشی ۲۰×۲۰
    // Joins the first line instead of making a third, so the body carries variant 5001 once with
    // quantity 2.
    page->addLineDraft(line(5001, 1850000));              // same variant again
    // Typed key by key so that the validators take part. The spaces around the name are trimmed
    // only when the body is built.
    type(field("customerNameField"), QStringLiteral("  نگار موسوی "));
    type(field("customerPhoneField"), QStringLiteral("۰۹۱۹۱۱۱۰۰۰۳"));   // Persian digits
    type(field("postalCodeField"), QStringLiteral("١٤١٥٨٩٣٣١١"));      // Arabic-Indic digits
    field<QPlainTextEdit>("addressField")->setPlainText(QStringLiteral("  تهران، خیابان ولیعصر  "));
    field<QPlainTextEdit>("internalNoteField")->setPlainText(QStringLiteral("بسته‌بندی هدیه"));
    // A note of spaces only counts as empty, and the expected body has no key for it.
    field<QPlainTextEdit>("customerNoteField")->setPlainText(QStringLiteral("   "));
    page->selectShippingMethod(QStringLiteral("2"));
    type(field("discountField"), QStringLiteral("۱۰۰۰۰۰"));
    auto* payment = field<QComboBox>("paymentMethodCombo");
    // The index is looked up by the item's data, so the test does not depend on the order of the
    // items. The signal is emitted by hand as for a user's choice.
    payment->setCurrentIndex(payment->findData(QStringLiteral("card_to_card")));
    emit payment->activated(payment->currentIndex());
    auto* status = field<QComboBox>("statusCombo");
    status->setCurrentIndex(status->findData(QStringLiteral("paid")));
    emit status->activated(status->currentIndex());

    // Totals follow the edits.
    EXPECT_EQ(text("subtotalValue"), AppFormatters::money(4340000));
    EXPECT_EQ(text("discountValue"), AppFormatters::money(100000));
    EXPECT_EQ(text("shippingValue"), AppFormatters::money(120000));
    EXPECT_EQ(text("totalValue"), AppFormatters::money(4360000));

    long long expectedId = 0;
    {
        std::lock_guard lock(primary->mutex());
        // Read before submitting, because the save itself uses up this id.
        expectedId = devserver::nextId(primary->data()["orders"]);
    }
    submit();
    waitSaved();

    // Holds the cleaned values: trimmed name and address, and phone and postal code in ASCII
    // digits although they were typed in two other scripts. The method id goes as text while the
    // warehouse id is a number.
    const Json expected{
        {"lines", Json::array({Json{{"variant_id", 5001}, {"quantity", 2}, {"unit_price", 1850000.0}},
                               Json{{"variant_id", 5002}, {"quantity", 2}, {"unit_price", 320000.0}}})},
        {"status", "paid"},
        {"payment_method", "card_to_card"},
        {"shipping_amount", 120000.0},
        {"discount_amount", 100000.0},
        {"warehouse_id", 1},
        {"shipping_method_id", "2"},
        {"shipping_method_name", "تیپاکس"},
        {"shipping_address", "تهران، خیابان ولیعصر"},
        {"postal_code", "1415893311"},
        {"notes", "بسته‌بندی هدیه"},
        {"customer", Json{{"name", "نگار موسوی"}, {"phone", "09191110003"}}},
    };
    // Comparing the texts catches a missing or extra key, and also 120000 in place of 120000.0,
    // which a comparison by value would let through.
    EXPECT_EQ(lastOrder().dump(), expected.dump());
    EXPECT_EQ(takeSnack(), QStringLiteral("سفارش دستی ثبت شد"));
    ASSERT_TRUE(routeResult.has_value());
    EXPECT_EQ(routeResult->toLongLong(), expectedId);

    // The backend recorded it for store 1, for the customer with that phone.
    std::lock_guard lock(primary->mutex());
    // This reference points into the backend's own data, so the lock has to be held until the last
    // check has read it.
    const Json& created = primary->data()["orders"].back();
    EXPECT_EQ(created["id"], expectedId);
    EXPECT_EQ(created["store_id"], 1);
    EXPECT_EQ(created["channel"], "manual");
    EXPECT_EQ(created["total"], 4360000.0);
    EXPECT_EQ(created["customer"]["id"], 13);
}

TEST_F(OrderFormPageTest, CustomerKeysFollowTheMode)
{
    // The same record is handed to the form twice below, once to stay in existing mode and once to
    // leave it.
    const Json picked{{"id", 12}, {"name", "علی رضایی"}, {"phone", "09351110002"}, {"channel", "wordpress"}};

    // New mode, nothing typed.
    openLoaded();
    page->addLineDraft(line(5001, 1000));
    submit();
    waitSaved();
    // With no name and no phone the customer is left out altogether, not sent as an empty object.
    EXPECT_FALSE(lastOrder().contains("customer"));
    EXPECT_FALSE(lastOrder().contains("customer_id"));

    // Existing mode starts from a customer record; the phone field goes as "customer".
    routeResult.reset();
    // Handing over a customer puts the form in existing mode from the start, without a call to
    // switch it.
    openLoaded({picked, std::nullopt});
    EXPECT_TRUE(page->usesExistingCustomer());
    field("customerPhoneField")->setText(QStringLiteral("۰۹۳۵۱۱۱۰۰۰۲"));
    page->addLineDraft(line(5001, 1000));
    submit();
    waitSaved();
    EXPECT_EQ(lastOrder()["customer_id"], 12);
    // Only the phone goes along with the id; the name stays out of the body in this mode.
    EXPECT_EQ(lastOrder()["customer"].dump(), Json({{"phone", "09351110002"}}).dump());

    // Back to new mode: the selection goes, the name and phone stay and are sent.
    routeResult.reset();
    openLoaded({picked, std::nullopt});
    // Switching clears the selection but not the fields, so the handed-over name and phone go out
    // as the data of a new customer.
    page->setUseExistingCustomer(false);
    EXPECT_FALSE(page->selectedCustomer().has_value());
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("علی رضایی"));
    page->addLineDraft(line(5001, 1000));
    submit();
    waitSaved();
    EXPECT_FALSE(lastOrder().contains("customer_id"));
    EXPECT_EQ(lastOrder()["customer"].dump(), Json({{"name", "علی رضایی"}, {"phone", "09351110002"}}).dump());
}

TEST_F(OrderFormPageTest, DiscountAboveTheSubtotalIsCappedOnScreenAndInTheBody)
{
    openLoaded();
    page->addLineDraft(line(5001, 200000));
    // An emptied cost counts as 0, which makes the total 200000 − 200000 + 0 = 0 and shows that
    // the cap leaves nothing below zero.
    field("shippingCostField")->setText(QString());
    type(field("discountField"), QStringLiteral("500000"));
    // The note names the amount really taken off, not the 500000 that was typed.
    EXPECT_EQ(field<QLabel>("discountNote")->text(), AppFormatters::money(200000));
    EXPECT_EQ(text("discountValue"), AppFormatters::money(200000));
    EXPECT_EQ(text("totalValue"), AppFormatters::money(0));
    submit();
    waitSaved();
    // The body must carry the capped amount, the same one the totals show.
    EXPECT_EQ(lastOrder()["discount_amount"], 200000.0);
    EXPECT_EQ(lastOrder()["shipping_amount"], 0.0);
}

TEST_F(OrderFormPageTest, AFailedSaveKeepsEverythingAndSaysWhy)
{
    openLoaded();
    page->addLineDraft(line(5001, 1850000));
    type(field("customerNameField"), QStringLiteral("مریم"));
    type(field("postalCodeField"), QStringLiteral("123"));    // the backend wants ten digits
    field<QPlainTextEdit>("addressField")->setPlainText(QStringLiteral("شیراز"));
    submit();
    // Both conditions are needed: the form is also not submitting before the save begins, so the
    // recorded request proves that it ran.
    ASSERT_TRUE(test::waitUntil([&] { return !postedOrders().empty() && !page->isSubmitting(); }));

    const QString message = QStringLiteral("کد پستی باید ۱۰ رقم باشد.");
    // The backend's own words reach the user, in the snack bar and in the label that stays on the
    // form. Taking the message here leaves the queue empty for the second failure.
    EXPECT_EQ(takeSnack(), message);
    EXPECT_TRUE(field<QLabel>("saveError")->isVisibleTo(page));
    EXPECT_EQ(field<QLabel>("saveError")->text(), message);
    EXPECT_TRUE(navigator->isCurrent(page));
    EXPECT_FALSE(routeResult.has_value());
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("مریم"));
    EXPECT_EQ(field("postalCodeField")->text(), QStringLiteral("123"));
    EXPECT_EQ(field<QPlainTextEdit>("addressField")->toPlainText(), QStringLiteral("شیراز"));
    EXPECT_EQ(page->lines().size(), 1);
    // The button must work again after a failure, since the next steps submit the same form.
    EXPECT_TRUE(field<QPushButton>("submitButton")->isEnabled());

    // Unreachable backend: its own message, the same care.
    primary->script("POST", "/orders", Reply{.drop = true});
    // With only one backend dropping the request, the save could still succeed through the other.
    fallback->script("POST", "/orders", Reply{.drop = true});
    // Corrects the code so that the lost connection is the only cause of the second failure.
    field("postalCodeField")->setText(QStringLiteral("1415893311"));
    submit();
    // Needs exactly two recorded posts once the save has ended: the refused one and this one.
    // Another recorded attempt would make it three, and the wait would fail.
    ASSERT_TRUE(test::waitUntil([&] { return postedOrders().size() == 2 && !page->isSubmitting(); }));
    // Only asks for some message, because its wording is not fixed here.
    EXPECT_FALSE(takeSnack().isEmpty());
    EXPECT_TRUE(field<QLabel>("saveError")->isVisibleTo(page));
    EXPECT_FALSE(routeResult.has_value());

    // Fixed, it goes through and the error goes away.
    primary->clearScripts();
    fallback->clearScripts();
    submit();
    waitSaved();
    // A route closed without a value would give an invalid variant, so this tells a completed save
    // from a plain leave.
    EXPECT_TRUE(routeResult->isValid());
}

TEST_F(OrderFormPageTest, OneSaveAtATime)
{
    openLoaded();
    page->addLineDraft(line(5001, 1000));
    primary->script("POST", "/orders", Reply::json(Json{{"data", Json{{"id", 777}}}}, 201));
    // Keeps the first save in flight, so that the second click and the direct call below really
    // meet a running one.
    auto saving = primary->hold("POST", "/orders");
    submit();
    ASSERT_TRUE(test::waitUntil([&] { return page->isSubmitting(); }));
    auto* button = field<QPushButton>("submitButton");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty()); // a spinner instead
    submit();
    // The click above stops at the disabled button, so save is called directly to show that it
    // refuses a second run by itself.
    test::run(page->save()); // returns at once while the first runs
    saving->release();
    waitSaved();
    // Waits for all traffic to end before counting, or a late second post could be missed.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(postedOrders().size(), 1u);
    EXPECT_EQ(routeResult->toLongLong(), 777);
}

TEST_F(OrderFormPageTest, ASaveWhoseAnswerNamesNoIdStillGivesTheListAResult)
{
    // An empty record, no record at all and a null id. Each says that the order was made but not
    // under which id.
    const Reply answers[] = {Reply::json(Json{{"data", Json::object()}}, 201), Reply::json(Json{{"message", "ثبت شد"}}, 201),
                             Reply::json(Json{{"data", Json{{"id", nullptr}}}}, 201)};
    for (const Reply& answer : answers) {
        primary->script("POST", "/orders", answer, 1);
        openLoaded();
        page->addLineDraft(line(5001, 1000));
        submit();
        waitSaved();
        ASSERT_TRUE(routeResult->isValid());
        // The type is checked as well, since a number other than 0 would also convert to true.
        EXPECT_EQ(routeResult->typeId(), QMetaType::Bool);
        EXPECT_TRUE(routeResult->toBool());
        // Without this the next answer's wait would end on the result of the one before.
        routeResult.reset();
    }
}

TEST_F(OrderFormPageTest, LineTilesChangeQuantityRemoveAndEditThePrice)
{
    openLoaded();
    page->addLineDraft(line(5001, 1000));
    // Looks the tile up anew at each use, so no pointer is kept across a change of the lines that
    // might replace the widget.
    auto tile = [&] { return page->findChild<OrderFormLineTile*>(); };
    ASSERT_NE(tile(), nullptr);
    EXPECT_EQ(tile()->priceLink()->text(), OrderFormLineTile::priceText(page->lines()[0]));
    // The quantity cannot go below 1 with this button; removing a line has its own.
    EXPECT_FALSE(tile()->minusButton()->isEnabled()); // at 1
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(tile()->plusButton(), Qt::LeftButton);
        // The quantity starts at 1, so the clicks must reach 2, 3 and 4. Waiting after each one
        // keeps the next click from coming before the tile has caught up.
        ASSERT_TRUE(test::waitUntil([&, want = i + 2] { return page->lines()[0].quantity == want; }));
    }
    EXPECT_EQ(page->lines()[0].quantity, 4);
    EXPECT_TRUE(tile()->minusButton()->isEnabled());
    QTest::mouseClick(tile()->minusButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->lines()[0].quantity == 3; }));
    EXPECT_EQ(page->lines()[0].quantity, 3);
    EXPECT_EQ(text("subtotalValue"), AppFormatters::money(3000));

    // The price dialog: only an amount of at least 0 closes it.
    struct Entry
    {
        QString typed;
        std::optional<double> result; // nothing: the dialog stays
    };
    // -5 is a readable amount but negative, so it is refused here and not by the parser. 0 is
    // accepted: a line may be free.
    const Entry entries[] = {
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("1,200"), 1200},
        {QStringLiteral("۱۲۵۰"), 1250},
        {QStringLiteral("0"), 0},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.typed.toStdString());
        QTest::mouseClick(tile()->priceLink(), Qt::LeftButton);
        auto* dialog = waitForOpen<OrderFormPriceDialog>();
        ASSERT_NE(dialog, nullptr);
        // The price carries over between entries: it stays 1000 through the three refusals, then
        // becomes 1200, 1250 and 0.
        const double before = page->lines()[0].unitPrice;
        EXPECT_EQ(dialog->field()->text(), OrderFormTotals::amountText(before));
        dialog->field()->setText(entry.typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // A refusal changes no price that could be waited for, so the page is left to settle
        // before either outcome is checked.
        ASSERT_TRUE(waitForIdle());
        if (!entry.result) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->errorLabel()->isVisible());
            EXPECT_DOUBLE_EQ(page->lines()[0].unitPrice, before);
            // The refused dialog is still open and would be found in place of the new one in the
            // next round.
            closeDialogs();
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return page->lines()[0].unitPrice == *entry.result; }));
    }

    QTest::mouseClick(tile()->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().isEmpty(); }));
    EXPECT_TRUE(page->lines().isEmpty());
    // Removing the last line brings the empty state back, as on a freshly opened form.
    EXPECT_NE(page->findChild<AppEmptyState*>(QStringLiteral("linesEmpty")), nullptr);
    EXPECT_EQ(text("subtotalValue"), AppFormatters::money(0));
}

TEST_F(OrderFormPageTest, FieldsAcceptOnlyTheirCharacters)
{
    openLoaded();
    struct Case
    {
        const char* field;
        QString typed;
        QString kept;
    };
    // Refused characters are dropped one at a time and the rest of the input goes on. Digits of
    // each script stay as typed and are turned into ASCII only for the body. The discount loses
    // its minus sign, so -10 becomes 10.
    const Case cases[] = {
        {"customerPhoneField", QStringLiteral("+98 912-abc۱٢"), QStringLiteral("+98912۱٢")},
        {"postalCodeField", QStringLiteral("12-34 ۵٦x"), QStringLiteral("1234۵٦")},
        {"shippingCostField", QStringLiteral("1,200.5۰x"), QStringLiteral("1200.5۰")},
        {"discountField", QStringLiteral("-10"), QStringLiteral("10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* edit = field(c.field);
        // The cost field starts with a 0 in it, which would otherwise stand in front of the kept
        // text.
        edit->clear();
        type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept);
    }
}

} // namespace

// Escape, Alt+Left and the back button leave an untouched form at once; with
// something typed they ask first, and staying keeps every character.
TEST_F(OrderFormPageTest, LeavingWithTypedInputAsksFirst)
{
    openLoaded();
    // Counts the open form, so one less means that it has been left.
    const int depth = navigator->depth();
    QTest::keySequence(root.get(), QKeySequence(Qt::Key_Escape));
    // Also waits for the first form to be gone, so that the second one opens at the same depth.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == depth - 1; }));
    EXPECT_EQ(openWidget<AppDialog>(), nullptr);

    openLoaded();
    type(field("customerNameField"), QStringLiteral("نگار"));
    // Both keys meet the same form in turn, so the second round also shows that staying once does
    // not stop the form from asking again.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        SCOPED_TRACE(key.toString().toStdString());
        QTest::keySequence(root.get(), key);
        AppDialog* ask = waitForOpen<AppDialog>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->objectName(), QStringLiteral("leaveDialog"));
        EXPECT_EQ(navigator->depth(), depth);
        // Turns null when the dialog is deleted, while the plain pointer would be left dangling.
        const QPointer<AppDialog> asked(ask);
        ask->reject();
        // Waits for the deletion and not just the closing, so the next round cannot pick up the
        // old dialog.
        ASSERT_TRUE(test::waitUntil([&] { return asked.isNull(); }));
        // The window manager gives the window back its focus once the dialog is gone.
        root->activateWindow();
        // Key sequences reach the shortcuts only in an active window, so the next key must wait
        // for the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        EXPECT_EQ(navigator->depth(), depth);
        EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("نگار"));
    }
    QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
    AppDialog* ask = waitForOpen<AppDialog>();
    ASSERT_NE(ask, nullptr);
    // Accepting is the answer that leaves; the rejections above kept the form open.
    ask->accept();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == depth - 1; }));
}

// What leaving would lose is the form's own mark: a line, a customer, a
// choice or typed text, and only while it differs from what the form started
// with; what the form filled in itself (a customer handed over) is nothing to lose.
TEST_F(OrderFormPageTest, WhatLeavingWouldLoseIsTheFormsUnsavedMark)
{
    const Json customer{{"id", 101}, {"name", "مریم کاظمی"}, {"phone", "09121110001"}, {"channel", "telegram"}};
    openLoaded({customer, std::nullopt});
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("مریم کاظمی"));
    // The name field has text, yet nothing is unsaved: the comparison is with the state after the
    // customer was filled in, not with an empty form.
    EXPECT_FALSE(page->hasUnsavedInput());
    ASSERT_NE(page->form(), nullptr);

    // Each pair makes one change and takes it back on the same page. Since the mark is clear
    // before each change, it can only come from that one.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    auto* payment = field<QComboBox>("paymentMethodCombo");
    auto* status = field<QComboBox>("statusCombo");
    // The undo steps return to cod and confirmed, the values a new form starts with. Another value
    // would leave the mark set.
    const Case cases[] = {
        {"a line", [&] { page->addLineDraft(line(5001, 250000)); },
         [&] { page->findChildren<OrderFormLineTile*>().first()->findChild<QToolButton*>(QStringLiteral("lineRemove"))->click(); }},
        {"a payment method", [&] { payment->setCurrentIndex(payment->findData(QStringLiteral("wallet"))); },
         [&] { payment->setCurrentIndex(payment->findData(QStringLiteral("cod"))); }},
        {"a status", [&] { status->setCurrentIndex(status->findData(QStringLiteral("paid"))); },
         [&] { status->setCurrentIndex(status->findData(QStringLiteral("confirmed"))); }},
        {"typed text", [&] { type(field("postalCodeField"), QStringLiteral("1234")); }, [&] { field("postalCodeField")->clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Read with no wait in between, so the mark must be right as soon as the change is made.
        EXPECT_TRUE(page->hasUnsavedInput());
        EXPECT_TRUE(page->form()->isDirty());
        // Back to what the form started with: nothing to lose again.
        c.undo();
        // Lets queued work finish, such as what follows the click that removes a line, before the
        // mark is read again.
        ASSERT_TRUE(test::drainEvents());
        EXPECT_FALSE(page->hasUnsavedInput());
    }
    // Leaving the handed customer for a new one counts too.
    page->setUseExistingCustomer(false);
    // The name and phone fields are unchanged by the switch, so the mark here comes from the
    // customer choice and not from typed text.
    EXPECT_TRUE(page->hasUnsavedInput());
}
