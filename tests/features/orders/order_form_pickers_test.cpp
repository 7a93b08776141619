// The order form's customer and product pickers on the local backend: their
// searches, the list states, and what a tap returns to the form.
#include "features/orders/order_form_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/progress_ring.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/product_picker_sheet.h"
#include "features/orders/variant_choice_dialog.h"

#include "catalog_data.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Each helper leaves the form in a settled state: the openers return a sheet only after its first
// list has been waited for, and search() waits for the reply. Tests can then read rows at once.
// They share one page, so a test can open a picker several times on the same form and watch its
// lines or customer change.
class OrderFormPickersTest : public test::OrderFormTest
{
protected:
    // The picker's rows are checked one by one against the store's seven
    // hand-written customers: the generated crowd of the samples goes.
    void keepHandWrittenCustomers()
    {
        // Held for the whole rewrite, since customers below is a reference into the store's own
        // data and not a copy.
        std::lock_guard lock(primary->mutex());
        devserver::Json& customers = primary->data()["customers"];
        devserver::Json kept = devserver::Json::array();
        for (const devserver::Json& customer : customers) {
            // Ids from 1000 up are dropped. An entry without an id reads as 0 and stays.
            if (customer.value("id", 0LL) < 1000)
                kept.push_back(customer);
        }
        // Swapped in after the loop, which is still walking this same array until then.
        customers = std::move(kept);
    }

    // Trims the store before the sheet asks for its list, so the first request already sees the
    // short one. A second call trims again and changes nothing.
    CustomerPickerSheet* openCustomers()
    {
        keepHandWrittenCustomers();
        // Only the first call opens the form. Later calls keep the page with whatever the test has
        // typed or chosen in it.
        if (!page)
            openLoaded();
        // Set on each call, because a test may have switched the form to a typed customer between
        // two openings.
        page->setUseExistingCustomer(true);
        QTest::mouseClick(page->findChild<OrderFormTile*>(QStringLiteral("customerTile")), Qt::LeftButton);
        auto* sheet = waitForOpen<CustomerPickerSheet>();
        // EXPECT and not ASSERT: gtest's ASSERT leaves with a bare return, which a function with a
        // result does not allow.
        EXPECT_NE(sheet, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return !sheet->isLoading(); }));
        return sheet;
    }

    // Unlike openCustomers() this leaves the store alone: product tests compare with what the
    // store holds, through activeProducts().
    ProductPickerSheet* openProducts()
    {
        if (!page)
            openLoaded();
        QTest::mouseClick(field<QPushButton>("addLineButton"), Qt::LeftButton);
        auto* sheet = waitForOpen<ProductPickerSheet>();
        EXPECT_NE(sheet, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return !sheet->isLoading(); }));
        return sheet;
    }

    // The query of the last list request to a path.
    std::multimap<std::string, std::string> lastQuery(const std::string& path) const
    {
        // Looks at the requests of both servers, so it does not matter which one answered. A
        // multimap compares sorted by key: the order of the parameters in the request is free, but
        // an extra or absent one makes the comparison fail.
        const auto requests = sentToEither(path);
        return requests.empty() ? std::multimap<std::string, std::string>{} : requests.back().query;
    }

    // Works for either picker, as both offer searchField() and isLoading(). It sets the text,
    // starts the search with Enter or the button, and returns once the new list is in.
    template<typename Sheet>
    void search(Sheet* sheet, const QString& text, bool withEnter)
    {
        sheet->searchField()->setText(text);
        // Counted after the text is set, so a request sent directly by the text change would not
        // pass for the search itself.
        const size_t before = allSentToEither().size();
        // The button is taken as the last tool button findChildren() gives. A tool button placed
        // behind it in the sheet would be clicked in its stead.
        if (withEnter)
            QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        else
            QTest::mouseClick(sheet->template findChildren<QToolButton*>().back(), Qt::LeftButton);
        // Both halves are needed: right after the click the sheet may not be loading yet, and
        // isLoading() alone could end the wait on the old rows.
        ASSERT_TRUE(test::waitUntil([&] { return allSentToEither().size() > before && !sheet->isLoading(); }));
    }

    // The cast is unchecked: it relies on the pickers building their rows as OrderFormTile.
    static QStringList titles(const QList<QWidget*>& rows)
    {
        QStringList result;
        for (QWidget* row : rows)
            result << static_cast<OrderFormTile*>(row)->titleLabel()->text();
        return result;
    }

    // Scrolled into view first: a click lands where the row is on screen.
    void tap(QWidget* row)
    {
        // Climbs to the nearest scroll area and stops there. A row that sits in none is clicked
        // where it is.
        for (QWidget* up = row ? row->parentWidget() : nullptr; up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(row, 0, 0);
                // Lets the scroll and its layout take effect before the click is aimed.
                EXPECT_TRUE(test::drainEvents());
                break;
            }
        }
        // A fixed point near the row's top left corner; without one QTest clicks the centre.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // The store's active products as the backend lists them, newest first.
    QStringList activeProducts(const std::string& q = {}) const
    {
        // The expected names come from the dev server's own matching, so the tests follow the
        // sample data. The lock covers the loop too, because the matches are pointers into the
        // store.
        std::lock_guard lock(primary->mutex());
        devserver::catalog::ListQuery query;
        query.status = "active";
        query.q = q;
        QStringList names;
        for (const devserver::Json* product : devserver::catalog::matching(*primary, 1, query)) {
            // The same 30 the pickers send as per_page. With 45 matches only the first 30 names
            // are expected, as on the sheet's first page.
            if (names.size() == 30)
                break;
            names << QString::fromStdString(product->value("name", std::string()));
        }
        return names;
    }
};

using Query = std::multimap<std::string, std::string>;

TEST_F(OrderFormPickersTest, CustomerSearchSendsTheTrimmedTextOnlyOnSearch)
{
    CustomerPickerSheet* sheet = openCustomers();
    // The opening request carries no q at all, not an empty one.
    EXPECT_EQ(lastQuery("/customers"), (Query{{"per_page", "30"}}));
    EXPECT_EQ(sheet->rows().size(), 7); // store 1's customers

    // Typing alone does not search.
    const size_t before = sentToEither("/customers").size();
    type(sheet->searchField(), QStringLiteral("مریم"));
    ASSERT_TRUE(waitForIdle());
    // Compared only after waitForIdle(), so a search started with a delay by typing has had its
    // chance to show up.
    EXPECT_EQ(sentToEither("/customers").size(), before);

    struct Case
    {
        QString typed;
        bool enter;
        Query query;
        QStringList titles;
    };
    // Outer blanks are cut, so "  مریم " is sent as "مریم". Blanks alone drop q and ask for the
    // full list. Persian digits go out as Latin ones: "۰۹۳۵" becomes "0935". The first case
    // searches with Enter, the others with the button.
    const Case cases[] = {
        {QStringLiteral("  مریم "), true, {{"per_page", "30"}, {"q", "مریم"}}, {QStringLiteral("مریم کاظمی")}},
        {QStringLiteral("   "), false, {{"per_page", "30"}}, {}},
        {QStringLiteral("۰۹۳۵"), false, {{"per_page", "30"}, {"q", "0935"}}, {QStringLiteral("علی رضایی")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search(sheet, c.typed, c.enter);
        EXPECT_EQ(lastQuery("/customers"), c.query);
        // Empty titles mean the rows are not compared in this case, not that none are expected.
        if (!c.titles.isEmpty())
            EXPECT_EQ(titles(sheet->rows()), c.titles);
    }

    // A search without matches is a normal reply, so it ends in the empty state and its message.
    search(sheet, QStringLiteral("هیچ‌کس"), true);
    auto* empty = sheet->findChild<AppEmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("مشتری‌ای یافت نشد"));
}

TEST_F(OrderFormPickersTest, CustomerRowsAndTheirChoice)
{
    CustomerPickerSheet* sheet = openCustomers();
    // Newest first; a customer without a name reads "no name", one without a phone has no " · ".
    const QList<QWidget*> rows = sheet->rows();
    ASSERT_EQ(rows.size(), 7);
    // Without a phone the subtitle is the channel's label alone, with no separator left hanging.
    auto* noPhone = static_cast<OrderFormTile*>(rows[0]);
    EXPECT_EQ(noPhone->titleLabel()->text(), QStringLiteral("محمد جعفری"));
    EXPECT_EQ(noPhone->subtitleLabel()->text(), AppLabels::orderChannel("manual"));
    auto* noName = static_cast<OrderFormTile*>(rows[1]);
    EXPECT_EQ(noName->titleLabel()->text(), QStringLiteral("بدون نام"));
    // The phone in the screen's digits, kept left to right.
    EXPECT_EQ(noName->subtitleLabel()->text(),
              AppLabels::orderChannel("telegram") + QStringLiteral("، ") + AppFormatters::phoneDisplay("09171110006"));

    // Typed text is replaced by the chosen customer's.
    sheet->close();
    closeDialogs();
    // Puts the form in the typed mode with a name in it. openCustomers() then reuses this page and
    // switches the mode back before the tap.
    page->setUseExistingCustomer(false);
    field("customerNameField")->setText(QStringLiteral("تایپ‌شده"));
    sheet = openCustomers();
    tap(sheet->rows()[5]); // علی رضایی
    // The choice is the signal that the tap has been handled; the fields and the tile are read
    // after it.
    ASSERT_TRUE(test::waitUntil([&] { return page->selectedCustomer().has_value(); }));
    EXPECT_TRUE(page->usesExistingCustomer());
    EXPECT_EQ((*page->selectedCustomer())["id"], 12);
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("علی رضایی"));
    EXPECT_EQ(field("customerPhoneField")->text(), QStringLiteral("09351110002"));
    auto* tile = page->findChild<OrderFormTile*>(QStringLiteral("customerTile"));
    EXPECT_EQ(tile->titleLabel()->text(), QStringLiteral("علی رضایی"));
    // Choosing closes the sheet without any further step.
    EXPECT_EQ(openWidget<CustomerPickerSheet>(), nullptr);
}

TEST_F(OrderFormPickersTest, ListRepliesAreReadTolerantly)
{
    struct Case
    {
        const char* name;
        Json reply;
        QStringList titles;
    };
    const Json a{{"id", 1}, {"name", "الف"}};
    const Json b{{"id", 2}, {"name", "ب"}};
    // The list may sit in data itself or one level deeper in data.data. A reply with neither gives
    // an empty list and no error. In the mixed case "x", 3 and null are passed over and only the
    // object between them remains.
    const Case cases[] = {
        {"plain list", Json{{"data", Json::array({a, b})}}, {QStringLiteral("الف"), QStringLiteral("ب")}},
        {"paged object", Json{{"data", Json{{"data", Json::array({b})}, {"total", 1}}}}, {QStringLiteral("ب")}},
        {"paged object without data", Json{{"data", Json{{"total", 0}}}}, {}},
        {"items that are not objects are skipped", Json{{"data", Json::array({"x", 3, a, nullptr})}}, {QStringLiteral("الف")}},
        {"no data", Json::object(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called directly, without a sheet, so each odd shape is tested on the reading alone.
        const QList<Json> items = pickerListOf(c.reply);
        QStringList names;
        for (const Json& item : items)
            names << json::text(item, "name");
        EXPECT_EQ(names, c.titles);
    }

    // The sheets read a paged reply like a list.
    primary->script("GET", "/customers", Reply::json(Json{{"data", Json{{"data", Json::array({a, b})}, {"total", 2}}}}));
    // The scripted reply takes the place of the store's customers, so the trimming in
    // openCustomers() has no bearing on these two rows.
    EXPECT_EQ(titles(openCustomers()->rows()), (QStringList{QStringLiteral("الف"), QStringLiteral("ب")}));
}

TEST_F(OrderFormPickersTest, AFailedListShowsItsMessageAndRetries)
{
    // The closing 1 limits the error to one reply, so the retry below gets the store's products.
    primary->script("GET", "/products", Reply::error(500, "فهرست محصولات در دسترس نیست."), 1);
    ProductPickerSheet* sheet = openProducts();
    auto* error = sheet->findChild<AppErrorState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("فهرست محصولات در دسترس نیست."));
    EXPECT_TRUE(sheet->rows().isEmpty());
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    // Waiting for rows as well as for the end of loading: just after the click the sheet may not
    // have begun to load, and its list is still empty.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isLoading() && !sheet->rows().isEmpty(); }));
    EXPECT_TRUE(sheet->error().isEmpty());
}

TEST_F(OrderFormPickersTest, ProductSearchAsksForActiveProducts)
{
    ProductPickerSheet* sheet = openProducts();
    EXPECT_EQ(lastQuery("/products"), (Query{{"per_page", "30"}, {"status", "active"}}));
    // Drafts and archived products are not offered; newest first.
    EXPECT_EQ(titles(sheet->rows()), activeProducts());
    // Names written out by hand, next to the comparison with activeProducts(): that one uses the
    // server's matching on both sides and would not notice a change in the order itself.
    EXPECT_EQ(titles(sheet->rows()).mid(0, 3),
              (QStringList{QStringLiteral("کارت هدیه گالری"), QStringLiteral("ظرف فیروزه‌کوبی"), QStringLiteral("جعبه خاتم")}));
    for (const QString& hidden : {QStringLiteral("سینی مسی قلمزنی"), QStringLiteral("فرش دستباف تبریز")})
        EXPECT_FALSE(titles(sheet->rows()).contains(hidden));
    EXPECT_EQ(static_cast<OrderFormTile*>(sheet->rows()[0])->subtitleLabel()->text(), AppLabels::productType("simple"));

    search(sheet, QStringLiteral(" خاتم  "), true);
    // The search keeps the status filter, so a draft cannot come in by its name.
    EXPECT_EQ(lastQuery("/products"), (Query{{"per_page", "30"}, {"q", "خاتم"}, {"status", "active"}}));
    EXPECT_EQ(titles(sheet->rows()), activeProducts("خاتم"));
    EXPECT_TRUE(titles(sheet->rows()).contains(QStringLiteral("جعبه خاتم")));
    EXPECT_TRUE(titles(sheet->rows()).contains(QStringLiteral("قلمدان خاتم")));

    search(sheet, QStringLiteral("ناموجود-در-فروشگاه"), true);
    auto* empty = sheet->findChild<AppEmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("محصولی یافت نشد"));
}

TEST_F(OrderFormPickersTest, AProductsVariantsDecideWhatATapGives)
{
    // Finds a row by its exact title, so the test does not depend on positions in the list. Gives
    // null when no row has it.
    auto rowOf = [](ProductPickerSheet* sheet, const QString& title) -> QWidget* {
        for (QWidget* row : sheet->rows()) {
            if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == title)
                return row;
        }
        return nullptr;
    };

    // One active variant among inactive ones: its line at once, no dialog.
    ProductPickerSheet* sheet = openProducts();
    tap(rowOf(sheet, QStringLiteral("بشقاب میناکاری")));
    // The sheet reads the product's details first, so the line arrives some time after the tap.
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    EXPECT_EQ(page->lines()[0].variantId, 5006);
    EXPECT_EQ(openWidget<VariantChoiceDialog>(), nullptr);
    EXPECT_EQ(openWidget<ProductPickerSheet>(), nullptr);

    // All inactive: a snack bar and the sheet stays.
    sheet = openProducts();
    tap(rowOf(sheet, QStringLiteral("ظرف فیروزه‌کوبی")));
    EXPECT_EQ(takeSnack(), QStringLiteral("این محصول تنوع فعالی ندارد"));
    EXPECT_TRUE(sheet->isVisible());
    // The pick is over although nothing was added, which is what lets the next tap on this same
    // sheet work.
    EXPECT_FALSE(sheet->pickingProductId().has_value());

    // Several: a dialog titled with the product lists the active ones; dismissing keeps the sheet.
    tap(rowOf(sheet, QStringLiteral("کاشی هفت‌رنگ")));
    auto* dialog = waitForOpen<VariantChoiceDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("کاشی هفت‌رنگ"));
    ASSERT_EQ(dialog->optionTiles().size(), 2);
    // Only the start of one label and the end of the other are compared: size and SKU lead, the
    // stock closes, and the price between them is left out.
    EXPECT_TRUE(plain(dialog->optionTiles()[0]->titleLabel()->text()).startsWith(QStringLiteral("۲۰×۲۰، KSH-7R-20، ")));
    EXPECT_TRUE(plain(dialog->optionTiles()[1]->titleLabel()->text()).endsWith(QStringLiteral("موجودی:\u00A06\u00A0عدد")));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("variantChoiceCancel")), Qt::LeftButton);
    // Dismissing the dialog has to end the pick too, or the sheet would go on treating the product
    // as being picked.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->pickingProductId().has_value(); }));
    EXPECT_TRUE(sheet->isVisible());
    // Still the one line from the first tap: a dismissed dialog adds nothing.
    EXPECT_EQ(page->lines().size(), 1);

    tap(rowOf(sheet, QStringLiteral("کاشی هفت‌رنگ")));
    dialog = waitForOpen<VariantChoiceDialog>();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->optionTiles()[1]);
    // The second line next to the one for variant 5006. Its variant comes from the option tapped,
    // the second in the dialog.
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 2; }));
    const OrderLineDraft& chosen = page->lines()[1];
    EXPECT_EQ(chosen.variantId, 5003);
    EXPECT_DOUBLE_EQ(chosen.unitPrice, 210000);
    EXPECT_TRUE(plain(chosen.name).startsWith(QStringLiteral("۱۵×۱۵، KSH-7R-15، ")));

    // The same variant again adds to its line.
    sheet = openProducts();
    tap(rowOf(sheet, QStringLiteral("بشقاب میناکاری")));
    // Variant 5006 goes from 1 to 2 and no third line appears: the form ends with 5006 twice and
    // 5003 once.
    ASSERT_TRUE(test::waitUntil([&] { return page->lines()[0].quantity == 2; }));
    EXPECT_EQ(page->lines().size(), 2);
}

TEST_F(OrderFormPickersTest, OneProductDetailAtATime)
{
    ProductPickerSheet* sheet = openProducts();
    // On both servers: a failed read may be tried again at the fallback.
    for (devserver::DevServer* server : {primary.get(), fallback.get()})
        server->script("GET", "/products/101", Reply::error(500, "جزئیات محصول در دسترس نیست."), 1);
    // Keeps the answer back until release(), so the state in the middle of the read can be looked
    // at without a race.
    auto detail = primary->hold("GET", "/products/101");
    // Looks the row up afresh at each call, so the checks hold even if the sheet has rebuilt its
    // rows since.
    const auto miniature = [&]() -> QWidget* { // id 101
        for (QWidget* row : sheet->rows()) {
            if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("تابلو مینیاتور اصفهان"))
                return row;
        }
        return nullptr;
    };
    ASSERT_NE(miniature(), nullptr);
    tap(miniature());
    ASSERT_TRUE(test::waitUntil([&] { return sheet->pickingProductId() == 101; }));

    // Its row spins, every row is disabled, and another tap asks for nothing.
    const QList<QWidget*> rows = sheet->rows();
    EXPECT_NE(qobject_cast<ProgressRing*>(static_cast<OrderFormTile*>(miniature())->trailing()), nullptr);
    // The ring belongs to the tapped row only; the first row is disabled like the rest but does
    // not spin.
    EXPECT_EQ(qobject_cast<ProgressRing*>(static_cast<OrderFormTile*>(rows.front())->trailing()), nullptr);
    for (QWidget* row : rows)
        EXPECT_FALSE(row->isEnabled());
    tap(rows.front());
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(requestsInFlight(), 1); // the held one
    detail->release();
    // Idle can only come after the release, as the held request counts as in flight.
    ASSERT_TRUE(waitForIdle());
    // Asked again after the release, so a tap that was merely put off during the read would show
    // here.
    EXPECT_TRUE(sentToEither("/products/108").empty());

    // The failure is told and the rows react again.
    EXPECT_EQ(takeSnack(), QStringLiteral("جزئیات محصول در دسترس نیست."));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->pickingProductId().has_value(); }));
    for (QWidget* row : sheet->rows())
        EXPECT_TRUE(row->isEnabled());
    // A failed read leaves the order as it was and the sheet open for another try.
    EXPECT_TRUE(page->lines().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
}

// The sheet stays where it was while the product clicked in the middle of
// the list is read, and after: its row keeps its place under the pointer.
TEST_F(OrderFormPickersTest, AClickedProductKeepsItsPlace)
{
    ProductPickerSheet* sheet = openProducts();
    // Enough rows for index 15 to lie well inside the list, with others on both sides.
    ASSERT_GE(sheet->rows().size(), 20);
    QWidget* clicked = sheet->rows().at(15);
    // Relies on items() and rows() having the same order, so that index 15 is the same product in
    // both.
    const std::string id = std::to_string(sheet->items().at(15).value("id", 0LL));
    for (devserver::DevServer* server : {primary.get(), fallback.get()})
        server->script("GET", "/products/" + id, Reply::error(500, "جزئیات محصول در دسترس نیست."), 1);
    auto detail = primary->hold("GET", "/products/" + id);
    auto* area = sheet->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Laid out with its rows first, then scrolled to the one in the middle.
    ASSERT_TRUE(test::drainEvents());
    area->ensureWidgetVisible(clicked, 0, 0);
    ASSERT_TRUE(test::drainEvents());
    // The list must really be scrolled. At 0 the later comparisons would also hold for a sheet
    // that jumps back to the top.
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    const QString title = static_cast<OrderFormTile*>(clicked)->titleLabel()->text();
    // The row's place as seen in the viewport, not in the scrolled content. It is found by title,
    // so a rebuilt row counts as the same one; an empty rectangle means it is gone.
    const auto rowShown = [&]() -> QRect {
        for (QWidget* row : sheet->rows()) {
            if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == title)
                return QRect(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
        }
        return {};
    };
    const QRect before = rowShown();
    const int scrolled = area->verticalScrollBar()->value();
    // Clicked directly and not through tap(), which would scroll the list itself and blur what is
    // measured here.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return sheet->pickingProductId().has_value(); }));
    // Gives a layout change caused by the spinner or the disabled rows time to happen before the
    // position is compared.
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(rowShown(), before);
    detail->release();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->pickingProductId().has_value(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(takeSnack(), QStringLiteral("جزئیات محصول در دسترس نیست."));
    // Checked a second time after the failure, as the rows change again when the pick ends.
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(rowShown(), before);
}

TEST_F(OrderFormPickersTest, NoScanWhileAProductsDetailsAreRead)
{
    // A scan that finished while a tapped product's details were on their
    // way would close the sheet with one line and then add the other.
    ProductPickerSheet* sheet = openProducts();
    // A failed read ends the pick without a dialog.
    for (devserver::DevServer* server : {primary.get(), fallback.get()})
        server->script("GET", "/products/101", Reply::error(500, "جزئیات محصول در دسترس نیست."), 1);
    // Holds the read open, so the scan button is tested while the pick is surely under way.
    auto detail = primary->hold("GET", "/products/101");
    QWidget* miniature = nullptr;
    for (QWidget* row : sheet->rows()) {
        if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("تابلو مینیاتور اصفهان"))
            miniature = row;
    }
    ASSERT_NE(miniature, nullptr);
    tap(miniature);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->pickingProductId() == 101; }));
    auto* scan = sheet->findChild<QToolButton*>(QStringLiteral("productScanButton"));
    EXPECT_FALSE(scan->isEnabled());
    // Clicked although disabled: the entry must not open, whatever the button looks like.
    QTest::mouseClick(scan, Qt::LeftButton);
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(openWidget<OrderBarcodeEntry>(), nullptr);

    detail->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->pickingProductId().has_value(); }));
    // Ending the pick frees the scan button, even when the pick failed.
    EXPECT_TRUE(scan->isEnabled());
    QTest::mouseClick(scan, Qt::LeftButton);
    auto* entry = waitForOpen<OrderBarcodeEntry>();
    ASSERT_NE(entry, nullptr);
    // While the scanner is open the rows wait for it.
    for (QWidget* row : sheet->rows())
        EXPECT_FALSE(row->isEnabled());
}

// Scanning differs from tapping a row here: a tap offers active variants only, while a scanned
// code stands for the one variant it names.
TEST_F(OrderFormPickersTest, TheSheetsScanButtonTakesAnyVariantItFinds)
{
    // A hit through the sheet's scanner becomes a line whatever the variant's status.
    primary->script("GET", "/products/lookup-barcode",
                    Reply::json(Json{{"data",
                                      Json{{"variant", Json{{"id", 5004}, {"title", "۳۰×۳۰"}, {"sku", "KSH-7R-30"}, {"price", 540000},
                                                            {"status", "inactive"}, {"stocks", Json::array()}}},
                                           {"product", Json{{"id", 102}, {"name", "کاشی هفت‌رنگ"}}}}}}));
    ProductPickerSheet* sheet = openProducts();
    // The reply is scripted before this, since the lookup goes out from the entry opened here.
    QTest::mouseClick(sheet->findChild<QToolButton*>(QStringLiteral("productScanButton")), Qt::LeftButton);
    auto* entry = waitForOpen<OrderBarcodeEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->findChild<AppFormSheet*>()->titleLabel()->text(), OrderBarcodeEntry::defaultTitle());
    // The script is tied to the path and not to the code, so the hit is the scripted variant 5004.
    type(entry->codeField(), QStringLiteral("6260100000042"));
    QTest::keyClick(entry->codeField(), Qt::Key_Return);
    // The choose button is clicked only once there is a hit for it to hand over.
    ASSERT_TRUE(test::waitUntil([&] { return entry->hit().has_value(); }));
    QTest::mouseClick(entry->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    const OrderLineDraft& line = page->lines()[0];
    EXPECT_EQ(line.variantId, 5004);
    // The line's name is built from the variant's title and SKU in the reply, in the same form as
    // a line chosen from the dialog.
    EXPECT_TRUE(plain(line.name).startsWith(QStringLiteral("۳۰×۳۰، KSH-7R-30، ")));
    // The picker closes after a scanned line as it does after a tapped one.
    EXPECT_EQ(openWidget<ProductPickerSheet>(), nullptr);
}

} // namespace
