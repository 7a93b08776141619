/*
 * Drives a StocksPage against test servers and checks both what it shows and which requests it
 * sent. A test signs in, puts the page on screen, acts through its widgets or its coroutines, then
 * compares lists, texts and request bodies. Loads and writes end asynchronously, so settle() or a
 * waitUntil() stands between an action and the checks that depend on it. Work that waits for a
 * dialog is started with launch(), and the dialog is then found while that work is still pending;
 * work that ends without the user goes through test::run(). Scripted or held answers have to be in
 * place before the request they are meant for.
 */
#include "features/inventory/stocks_page.h"

#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/async/launch.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/inventory_row_delegate.h"
#include "inventory_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <optional>

using namespace orvanta::inventory;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class StocksPageTest : public test::InventoryTest
{
protected:
    // The assertions in settle() leave only settle() itself, so the page is returned even when the
    // wait has failed.
    StocksPage* open()
    {
        page = show(new StocksPage(*session));
        settle();
        return page;
    }

    // Needs `page` to be set. It waits for three separate kinds of loading, the full load, a next
    // page and a new stock list, because a search or a filter can be busy while the full load is
    // long done. It returns void because the ASSERT macros demand it.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && !page->isLoadingMore() && !page->isLoadingStocks(); }));
        ASSERT_TRUE(waitForIdle());
    }

    AppDialog* dialog(const char* name) { return waitForOpen<AppDialog>(QString::fromLatin1(name)); }

    // The first movement the page shows at the moment the snack bar shows
    // `text`, which `act` brings about; none when the text never shows.
    std::optional<Json> firstMovementWhenSnacked(const QString& text, const std::function<void()>& act)
    {
        // Stays empty in two cases: the text was not shown in time, or it was shown while the page
        // had no movements. Callers therefore assert on the optional before they read it.
        std::optional<Json> seen;
        bool shown = false;
        const QMetaObject::Connection watch = QObject::connect(snackBars, &SnackBarHost::shown, [&](const QString& shownText) {
            // Only the first showing counts. A repeat of the text after a later reload would
            // otherwise replace the movement seen at the moment in question.
            if (shownText != text || shown)
                return;
            shown = true;
            if (!page->movements().empty())
                seen = page->movements().front();
        });
        // Runs after the connection is made, so a snack shown during the call itself is caught
        // too.
        act();
        EXPECT_TRUE(test::waitUntil([&] { return shown; }));
        // The watcher holds references to locals of this function, so it has to be gone before the
        // return. That is also why the wait above is an EXPECT, which carries on to this line
        // after a failure.
        QObject::disconnect(watch);
        return seen;
    }

    // A missing widget is reported under its name, and the null is still returned. Use findChild()
    // directly where the absence of a widget is the thing to check.
    template<typename T>
    T* in(AppDialog* d, const char* name)
    {
        T* widget = d->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Set by open(), or by a test that builds the page itself in order to act before the first
    // load has settled.
    StocksPage* page = nullptr;
};

TEST_F(StocksPageTest, AFullLoadFillsEveryTab)
{
    signIn();
    open();
    ASSERT_TRUE(page->state().hasContent());
    // One page of the list, not the whole stock: lastPage() is above 1, and so the button for more
    // rows is offered at the end of this test.
    EXPECT_EQ(page->stocks().size(), 15u);
    EXPECT_GT(page->lastPage(), 1);
    // The whole map is compared, so a filter sent with an empty value would fail here as well.
    EXPECT_EQ(lastQuery("/stocks"), (std::map<std::string, std::string>{{"page", "1"}}));
    EXPECT_EQ(page->warehouses().size(), 3u);
    EXPECT_FALSE(page->movements().empty());
    EXPECT_FALSE(page->salesByChannel().empty());
    // The seeded store keeps orders for 24 hours.
    EXPECT_EQ(page->reservationHours(), 24);
    EXPECT_EQ(page->hoursField()->text(), QStringLiteral("24"));
    EXPECT_TRUE(page->tabs()->tabText(1).contains(QStringLiteral("انبارها")));
    EXPECT_TRUE(page->moreButton()->isVisibleTo(page));
}

TEST_F(StocksPageTest, PagesAppendUntilTheLast)
{
    signIn();
    open();
    const int last = page->lastPage();
    // With three pages the loop runs for i = 1 and 2 and expects pages 2 and 3, since the full
    // load has already brought page 1.
    for (int i = 1; i < last; ++i) {
        test::run(page->loadStocks(false));
        EXPECT_EQ(page->currentPage(), i + 1);
    }
    const size_t all = page->stocks().size();
    const size_t requests = sent("GET", "/stocks").size();
    // One load past the last page: the request count taken just before must not move, and no row
    // may be added twice.
    test::run(page->loadStocks(false));
    EXPECT_EQ(sent("GET", "/stocks").size(), requests);
    EXPECT_EQ(page->stocks().size(), all);
    EXPECT_FALSE(page->moreButton()->isVisibleTo(page));
}

TEST_F(StocksPageTest, FiltersAndSearchShapeTheQuery)
{
    signIn();
    open();
    // A search of spaces alone counts as no search, so the query carries the page number and no
    // `q`.
    page->searchField()->setText(QStringLiteral("   "));
    page->submitSearch();
    settle();
    EXPECT_EQ(lastQuery("/stocks"), (std::map<std::string, std::string>{{"page", "1"}}));
    page->setWarehouseFilter(2);
    // Set right after the warehouse, without waiting between them. The list that remains must come
    // from a request that carries both filters.
    page->setLowStockOnly(true);
    settle();
    EXPECT_TRUE(asked("/stocks", {{"page", "1"}, {"warehouse_id", "2"}, {"low_stock", "true"}}));
    for (const Json& row : page->stocks())
        EXPECT_EQ(row["warehouse_id"], 2);
    // "همه انبارها" while it is chosen asks for nothing.
    page->setWarehouseFilter(std::nullopt);
    settle();
    // Counted after the filter was cleared and its load has settled, so the click on the chip is
    // the only thing left that could add a request.
    const size_t requests = sent("GET", "/stocks").size();
    page->warehouseChips()->findChild<QPushButton*>(QStringLiteral("warehouseChip_all"))->click();
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sent("GET", "/stocks").size(), requests);
}

TEST_F(StocksPageTest, OnlyTheLatestListLoadIsShownAndAPageJoinsOnlyItsList)
{
    signIn();
    open();
    // A next page still on its way when the search changes is dropped.
    auto held = primary->hold("GET", "/stocks");
    // Launched rather than run to its end, because its answer is held back until release() below.
    launch(page, page->loadStocks(false));
    // The search may start only once the request for the next page has reached the server;
    // otherwise there would be no late answer to drop.
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    page->searchField()->setText(QStringLiteral("P301"));
    page->submitSearch();
    // The new list has to be on screen while the old answer is still held. Only then does the
    // release put the two in the wrong order.
    ASSERT_TRUE(test::waitUntil([&] {
        return !page->stocks().empty() && page->stocks().front()["variant"]["sku"].get<std::string>().rfind("P301", 0) == 0;
    }));
    held->release();
    settle();
    ASSERT_FALSE(page->stocks().empty());
    for (const Json& row : page->stocks())
        EXPECT_EQ(row["variant"]["sku"].get<std::string>().rfind("P301", 0), 0u);
    // The dropped page must not move the counter either, or the next load would skip page 2 of the
    // new search.
    EXPECT_EQ(page->currentPage(), 1);

    // An older search answered last does not replace the newer one.
    auto slow = primary->hold("GET", "/stocks");
    // A search meant to match nothing: if its late answer won, the list would end up empty, which
    // is what the last check of this test looks for.
    page->searchField()->setText(QStringLiteral("zzz-nothing"));
    page->submitSearch();
    ASSERT_TRUE(test::waitUntil([&] { return slow->arrived() == 1; }));
    page->searchField()->setText(QStringLiteral("P302"));
    page->submitSearch();
    ASSERT_TRUE(test::waitUntil([&] {
        return !page->stocks().empty() && page->stocks().front()["variant"]["sku"].get<std::string>().rfind("P302", 0) == 0;
    }));
    slow->release();
    settle();
    EXPECT_FALSE(page->stocks().empty());
}

TEST_F(StocksPageTest, AFullLoadWithOneFailedRequestShowsTheErrorAndRetries)
{
    signIn();
    // On both servers until the error shows: which of them a hedged read
    // reaches, and how often, depends on how busy the machine is.
    primary->script("GET", "/stocks/movements", Reply::error(500, "گزارش در دسترس نیست."));
    fallback->script("GET", "/stocks/movements", Reply::error(500, "گزارش در دسترس نیست."));
    // Built here instead of through open(), so that the error can be awaited as soon as it
    // appears, before the other requests of the load have settled.
    page = show(new StocksPage(*session));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasError(); }));
    EXPECT_EQ(page->state().errorMessage(), QStringLiteral("گزارش در دسترس نیست."));
    settle();
    // Both servers are cleared before the reload, as a script left on either one could answer the
    // retry with the same error.
    primary->clearScripts();
    fallback->clearScripts();
    page->reload();
    settle();
    EXPECT_TRUE(page->state().hasContent());
}

TEST_F(StocksPageTest, RolesDecideWhatCanBeChanged)
{
    struct Case
    {
        const char* role;
        // What the role should be offered: `write` is adjusting stock from a row, `warehouses` the
        // button for a new warehouse, `hours` the section for the reservation time.
        bool write, warehouses, hours;
    };
    const Case cases[] = {{"viewer", false, false, false}, {"warehouse_manager", true, true, false}, {"staff", true, false, false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        setRole(c.role);
        // The role is set first, so that the sign-in of the first round and the store selection of
        // the later ones both happen under the role being tested.
        if (first)
            signIn();
        else
            selectStore(1);
        first = false;
        open();
        // The cast is unchecked, so the list has to keep an InventoryRowDelegate as its row
        // delegate.
        EXPECT_EQ(static_cast<InventoryRowDelegate*>(page->stockList()->rowDelegate())->isWritable(), c.write);
        // Visibility is asked relative to the warehouses tab, not the page: a tab that is not in
        // front is hidden by the tab widget, and that must not count as hidden by the role.
        EXPECT_EQ(page->warehousesTab()->findChild<QPushButton*>(QStringLiteral("newWarehouse"))->isVisibleTo(page->warehousesTab()),
                  c.warehouses);
        EXPECT_EQ(page->hoursSection()->isVisibleTo(page->warehousesTab()), c.hours);
        // A dialog the role may not use does not open.
        if (!c.write) {
            test::run(page->showAdjustDialog(inventory::adjustInputOfStock(page->stocks().front())));
            EXPECT_EQ(page->openDialog(), nullptr);
        }
        // Puts a plain widget in the page's place and lets requests finish before the role changes
        // again. The next open() sets `page` anew.
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
    }
}

TEST_F(StocksPageTest, ReservationHoursAreClampedAndSaved)
{
    signIn();
    open();
    // Values outside 1 to 168 are pulled to the nearer end: 500 becomes 168 and 0 becomes 1. An
    // empty field falls back to the hours saved last, so the last row depends on the 36 before it
    // and the order matters.
    const struct
    {
        const char* typed;
        int saved;
    } cases[] = {{"500", 168}, {"0", 1}, {"36", 36}, {"", 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page->hoursField()->setText(QString::fromUtf8(c.typed));
        test::run(page->saveReservationHours());
        ASSERT_FALSE(sent("PATCH", "/stores/current").empty());
        EXPECT_EQ(sent("PATCH", "/stores/current").back().json(),
                  (Json{{"settings", Json{{"inventory", Json{{"reservation_ttl_hours", c.saved}}}}}}));
        EXPECT_EQ(page->hoursField()->text(), QString::number(c.saved));
        EXPECT_EQ(page->reservationHours(), c.saved);
    }
    EXPECT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("مدت رزرو ذخیره شد")); }));
    // The reload reads the setting back, which shows that the 36 was stored and not merely left in
    // the field.
    page->reload();
    settle();
    EXPECT_EQ(page->reservationHours(), 36);
}

// Hours typed and not saved survive a reload, and back asks before they
// are lost; once saved, back leaves at once.
TEST_F(StocksPageTest, TypedReservationHoursAskBeforeTheyAreLeft)
{
    signIn();
    // A plain root gives the pushed page something to go back to. The depth taken here is what the
    // test returns to at its end.
    navigator->setRoot(new QWidget);
    const int depth = navigator->depth();
    auto* pushed = new StocksPage(*session);
    // The task of the push is kept and not awaited, since the test has to go on working while the
    // page is open.
    std::optional<QCoro::Task<QVariant>> closing;
    closing.emplace(navigator->push(pushed));
    page = pushed;
    settle();
    ASSERT_EQ(page->hoursField()->text(), QStringLiteral("24"));
    EXPECT_FALSE(page->hasUnsavedInput());
    // Differs from the loaded 24, which makes it unsaved input. The reload below brings 24 again
    // and must not overwrite it.
    page->hoursField()->setText(QStringLiteral("36"));
    EXPECT_TRUE(page->hasUnsavedInput());
    page->reload();
    settle();
    EXPECT_EQ(page->hoursField()->text(), QStringLiteral("36"));

    // True comes back both here, where the page stays, and at the end, where it leaves. The
    // navigator's depth tells the two apart.
    EXPECT_TRUE(page->goBack());
    AppDialog* ask = dialog("leaveDialog");
    ASSERT_NE(ask, nullptr);
    // A closed dialog may already be deleted, so the wait below goes through a QPointer and
    // accepts either a null or a hidden one.
    const QPointer<AppDialog> asked(ask);
    ask->reject();
    ASSERT_TRUE(test::waitUntil([&] { return asked.isNull() || !asked->isVisible(); }));
    EXPECT_EQ(navigator->depth(), depth + 1);
    EXPECT_EQ(page->hoursField()->text(), QStringLiteral("36"));

    test::run(page->saveReservationHours());
    EXPECT_EQ(sent("PATCH", "/stores/current").back().json(),
              (Json{{"settings", Json{{"inventory", Json{{"reservation_ttl_hours", 36}}}}}}));
    EXPECT_FALSE(page->hasUnsavedInput());
    EXPECT_TRUE(page->goBack());
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == depth; }));
}

TEST_F(StocksPageTest, AnAdjustmentStaysOpenUntilItIsRecorded)
{
    signIn();
    open();
    const Json row = page->stocks().front();
    const inventory::AdjustInput input = inventory::adjustInputOfStock(row);
    // The coroutine waits for the user's answer, so it is launched and the dialog is picked up
    // while it is pending.
    launch(page, page->showAdjustDialog(input));
    AppDialog* d = dialog("adjustDialog");
    ASSERT_NE(d, nullptr);
    QLineEdit* quantity = in<QLineEdit>(d, "adjustQuantity");
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    // A change of type refills the quantity: setting the stock starts from what is on hand, while
    // taking out starts from 1 again.
    in<QPushButton>(d, "type_set")->click();
    EXPECT_EQ(quantity->text(), QString::number(input.onHand));
    in<QPushButton>(d, "type_out")->click();
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    // One more than is on hand, with "out" still chosen: with 12 in stock, 13 cannot be taken out
    // and confirming is off.
    quantity->setText(QString::number(input.onHand + 1));
    EXPECT_FALSE(d->confirmActions()->confirmButton()->isEnabled());

    // A refusal keeps the dialog, the input and the message.
    in<QPushButton>(d, "type_in")->click();
    // This quantity must outlive the refusal, and the spaces around the note must be gone from the
    // body checked at the end.
    quantity->setText(QStringLiteral("3"));
    in<QLineEdit>(d, "adjustNote")->setText(QStringLiteral(" رسید "));
    primary->script("POST", "/stocks/movements", Reply::validation("quantity", "انبار بسته است."), 1);
    fallback->script("POST", "/stocks/movements", Reply::validation("quantity", "انبار بسته است."), 1);
    d->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->isSubmitting(); }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->errorLabel()->text(), QStringLiteral("انبار بسته است."));
    EXPECT_EQ(quantity->text(), QStringLiteral("3"));

    // The success text comes once the page shows the movement.
    const QPointer<AppDialog> closed(d);
    const std::optional<Json> movementOnSnack = firstMovementWhenSnacked(QStringLiteral("موجودی کالا با موفقیت بروز شد"), [&] {
        d->confirmActions()->confirmButton()->click();
    });
    // Guards the dereference below, and fails if the success text came while the list of movements
    // was still empty.
    ASSERT_TRUE(movementOnSnack);
    EXPECT_EQ((*movementOnSnack)["quantity"], 3);
    EXPECT_TRUE(!closed || !closed->isVisible());
    settle();
    // Two sends, the refused one and the accepted one. The body compared next is that of the
    // second.
    ASSERT_EQ(sent("POST", "/stocks/movements").size(), 2u);
    EXPECT_EQ(sent("POST", "/stocks/movements").back().json(),
              (Json{{"warehouse_id", input.warehouseId}, {"variant_id", input.variantId}, {"type", "in"}, {"quantity", 3}, {"note", "رسید"}}));
    EXPECT_EQ(page->movements().front()["quantity"], 3);
}

TEST_F(StocksPageTest, ARecordedMovementIsConfirmedWhenAReloadAfterItFails)
{
    signIn();
    open();
    const inventory::AdjustInput input = inventory::adjustInputOfStock(page->stocks().front());
    // Scripted after open(), so the first load passes and the failure meets the reload that
    // follows the movement.
    primary->script("GET", "/stocks/low-stock", Reply::error(500, "کم‌موجودها خوانده نشد."), 1);
    fallback->script("GET", "/stocks/low-stock", Reply::error(500, "کم‌موجودها خوانده نشد."), 1);
    launch(page, page->showAdjustDialog(input));
    AppDialog* d = dialog("adjustDialog");
    ASSERT_NE(d, nullptr);
    d->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("موجودی کالا با موفقیت بروز شد")); }));
    // The failed read is told first, then the movement that was recorded.
    EXPECT_EQ(snacks.indexOf(QStringLiteral("کم‌موجودها خوانده نشد.")), snacks.indexOf(QStringLiteral("موجودی کالا با موفقیت بروز شد")) - 1);
    ASSERT_TRUE(waitForIdle());
    // The failed read must not lead to the movement being sent again.
    EXPECT_EQ(sent("POST", "/stocks/movements").size(), 1u);
}

// The movement was recorded but its answer lost, and the read that looks for
// it failed too: the page shows it after its reload, and the dialog over it
// keeps the input and offers no second send, even once a new quantity passes
// its own check.
TEST_F(StocksPageTest, AMovementWhoseAnswerWasLostIsNeverSentTwice)
{
    signIn();
    open();
    const inventory::AdjustInput input = inventory::adjustInputOfStock(page->stocks().front());
    const std::string note = "رسید بی‌پاسخ";
    // Counts the copies the server holds, under its mutex because its data is shared with the code
    // that answers requests. A movement without a note yields null there, which equals no text and
    // adds 0.
    const auto stored = [&] {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& movement : primary->data()["stock_movements"])
            copies += movement.value("note", Json()) == note;
        return copies;
    };
    launch(page, page->showAdjustDialog(input));
    AppDialog* d = dialog("adjustDialog");
    ASSERT_NE(d, nullptr);
    QPushButton* confirm = d->confirmActions()->confirmButton();
    QLineEdit* quantity = in<QLineEdit>(d, "adjustQuantity");
    in<QPushButton>(d, "type_in")->click();
    quantity->setText(QStringLiteral("3"));
    in<QLineEdit>(d, "adjustNote")->setText(QString::fromStdString(note));
    scriptEither("POST", "/stocks/movements", Reply::answerLost(), 1);
    // Fails the read that looks for the movement after the lost answer. It is set for one time, so
    // the page's own reload can still bring the movement in.
    scriptEither("GET", "/stocks/movements", Reply::error(500, "خطای سرور (500)"), 1);
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->errorLabel()->text().isEmpty() && !d->isSubmitting(); }));
    settle();
    EXPECT_EQ(stored(), 1);
    ASSERT_FALSE(page->movements().empty());
    EXPECT_EQ(page->movements().front()["note"], note);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->outcomeUnknownLabel()->isVisible());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(quantity->text(), QStringLiteral("3"));

    const QPointer<AppDialog> closed(d);
    // 4 is a valid quantity, so nothing but the unknown outcome can be what keeps the button off.
    quantity->setText(QStringLiteral("4"));
    EXPECT_FALSE(confirm->isEnabled());
    // A click on a disabled button does nothing in Qt. The Return key is tried as well, as it
    // could submit by another way than the button.
    confirm->click();
    if (closed) {
        quantity->setFocus();
        QTest::keyClick(quantity, Qt::Key_Return);
    }
    settle();
    EXPECT_EQ(sent("POST", "/stocks/movements").size(), 1u);
    EXPECT_EQ(stored(), 1);

    // `d` is used again right after this, so the dialog must still exist.
    ASSERT_TRUE(closed);
    d->confirmActions()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !closed || !closed->isVisible(); }));
    settle();
    // Cancelling must not pass for success: the page shows the movement, but the dialog did not
    // learn how its own send ended.
    EXPECT_FALSE(snacked(QStringLiteral("موجودی کالا با موفقیت بروز شد")));
}

TEST_F(StocksPageTest, ATransferMovesStockBetweenWarehouses)
{
    signIn();
    open();
    launch(page, page->showTransferDialog());
    AppDialog* d = dialog("transferDialog");
    ASSERT_NE(d, nullptr);
    auto* quantity = in<QLineEdit>(d, "transferQuantity");
    // The destination may not be the source: choosing it moves the destination.
    in<QComboBox>(d, "transferFrom")->setCurrentIndex(1);
    // The destination moves to the first warehouse that is left: source 1 gives destination 0, and
    // source 0 gives destination 1.
    EXPECT_EQ(in<QComboBox>(d, "transferTo")->currentIndex(), 0);
    in<QComboBox>(d, "transferFrom")->setCurrentIndex(0);
    EXPECT_EQ(in<QComboBox>(d, "transferTo")->currentIndex(), 1);
    quantity->setText(QStringLiteral("100000"));
    EXPECT_FALSE(d->confirmActions()->confirmButton()->isEnabled());
    // A Persian digit has to be read as a number; the body below must carry it as 2.
    quantity->setText(QStringLiteral("۲"));
    ASSERT_TRUE(d->confirmActions()->confirmButton()->isEnabled());
    // The lists are read again before the success text: the transfer heads the movements then.
    const QPointer<AppDialog> closed(d);
    const std::optional<Json> movementOnSnack = firstMovementWhenSnacked(QStringLiteral("انتقال موجودی با موفقیت انجام شد"), [&] {
        d->confirmActions()->confirmButton()->click();
    });
    ASSERT_TRUE(movementOnSnack);
    EXPECT_EQ((*movementOnSnack)["type"], "transfer");
    EXPECT_TRUE(!closed || !closed->isVisible());
    settle();
    ASSERT_EQ(sent("POST", "/stocks/transfer").size(), 1u);
    const Json body = sent("POST", "/stocks/transfer").back().json();
    // Ids 1 and 2 belong to the rows 0 and 1 left chosen in the two boxes above.
    EXPECT_EQ(body["from_warehouse_id"], 1);
    EXPECT_EQ(body["to_warehouse_id"], 2);
    EXPECT_EQ(body["quantity"], 2);
}

TEST_F(StocksPageTest, AWarehouseNeedsAName)
{
    signIn();
    open();
    launch(page, page->showWarehouseDialog());
    AppDialog* d = dialog("warehouseDialog");
    ASSERT_NE(d, nullptr);
    // Looked up with findChild() because its absence is expected; in() would report it as a
    // failure.
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("warehouseActive")), nullptr);
    d->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->isSubmitting(); }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(in<QLabel>(d, "warehouseNameError")->text(), QStringLiteral("نام انبار الزامی است"));
    // The empty name is refused in the dialog, before a request goes out.
    EXPECT_TRUE(sent("POST", "/warehouses").empty());
    in<QLineEdit>(d, "warehouseName")->setText(QStringLiteral(" انبار کرج "));
    d->confirmActions()->confirmButton()->click();
    // The snack follows the lists read again.
    const QPointer<AppDialog> closed(d);
    ASSERT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("انبار جدید با موفقیت ایجاد شد")); }));
    EXPECT_TRUE(!closed || !closed->isVisible());
    ASSERT_FALSE(sent("POST", "/warehouses").empty());
    // Compared as text, so the order of the keys counts too. The name is trimmed, and the code and
    // address left empty go out as null.
    EXPECT_EQ(sent("POST", "/warehouses").back().json().dump(), R"({"name":"انبار کرج","code":null,"address":null,"is_default":false})");
    // The three warehouses of the full load and the new one.
    EXPECT_EQ(page->warehouses().size(), 4u);
}

TEST_F(StocksPageTest, MovementsFilterByTypeAndASecondTapShowsAll)
{
    signIn();
    open();
    const size_t all = page->movements().size();
    page->setMovementFilter(QStringLiteral("transfer"));
    const size_t transfers = inventory::filterMovements(page->movements(), QStringLiteral("transfer")).size();
    EXPECT_EQ(page->movementList()->records()->records().size(), transfers);
    // Clicks the chip that is already chosen, which takes the filter off instead of setting it
    // again.
    page->movementChips()->findChild<QPushButton*>(QStringLiteral("movementChip_transfer"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->movementFilter().has_value(); }));
    EXPECT_EQ(page->movementList()->records()->records().size(), all);
    // A type that no movement has leaves the list without rows, so the list shows its state widget
    // while the counter keeps its wording.
    page->setMovementFilter(QStringLiteral("none-such"));
    EXPECT_TRUE(page->movementCount()->text().endsWith(QStringLiteral(" ردیف")));
    EXPECT_NE(page->movementList()->stateWidget(), nullptr);
}

TEST_F(StocksPageTest, AScannedCodeSearchesTheStock)
{
    signIn();
    open();
    // The variant found has a null barcode, so the search must fall back to its sku, P301-01, and
    // not use the "1" typed into the scanner.
    primary->script("GET", "/products/lookup-barcode",
                    Reply::json(Json{{"data", Json{{"variant", Json{{"id", 7001}, {"barcode", nullptr}, {"sku", "P301-01"}}}, {"product", Json::object()}}}}));
    launch(page, page->scanBarcode());
    auto* scanner = waitForOpen<BarcodeScannerDialog>();
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->title(), QStringLiteral("اسکن بارکد کالا در انبار"));
    scanner->codeField()->setText(QStringLiteral("1"));
    QTest::keyClick(scanner->codeField(), Qt::Key_Return);
    // The choice can be made only once the lookup has brought a result.
    ASSERT_TRUE(test::waitUntil([&] { return scanner->result().has_value(); }));
    scanner->chooseButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->filter().query == QStringLiteral("P301-01"); }));
    settle();
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("P301-01"));
    EXPECT_TRUE(asked("/stocks", {{"page", "1"}, {"q", "P301-01"}}));
}

} // namespace
