// The product list: its loads and their defaults, paging, searching,
// filters and sort, the selection across loads, the body it shows and the
// grid by window width.
#include "features/catalog/catalog_fixture.h"

#include "features/catalog/app_theme_scope.h"

#include "core/async/launch.h"
#include "core/widgets/page_actions.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/progress_ring.h"
#include "features/catalog/product_card_delegate.h"
#include "features/catalog/product_record.h"
#include "features/catalog/product_selection_bar.h"
#include "features/catalog/products_toolbar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;

namespace {

Json pageOf(Json items, Json extra = Json::object())
{
    Json body{{"data", std::move(items)}};
    for (auto& [key, value] : extra.items())
        body[key] = value;
    return body;
}

Json fake(int id, const char* name = "x")
{
    return Json{{"id", id}, {"name", name}, {"status", "active"}, {"type", "simple"}};
}

using ProductsPageTest = ProductsTest;

} // namespace

TEST_F(ProductsPageTest, FirstLoadAsksForPageOneWithCategoriesAndShowsTheGrid)
{
    open();
    EXPECT_EQ(lastQuery("/products"), (QueryMap{{"page", "1"}, {"per_page", "20"}, {"sort", "newest"}}));
    EXPECT_EQ(sentToEither("/categories").size(), 1u);
    EXPECT_EQ(page->products().size(), 20u);
    EXPECT_EQ(page->total(), 45);
    EXPECT_EQ(page->categories().size(), 7u);
    EXPECT_EQ(page->statusCounts().total, 45);
    EXPECT_EQ(page->statusCounts().active, 36);
    EXPECT_EQ(page->body(), ProductsPage::Body::products);
    EXPECT_EQ(page->summaryLabel()->text(), AppFormatters::integer(45) + QStringLiteral(" محصول · جدیدترین"));
    EXPECT_TRUE(page->summaryLabel()->isVisible());
    EXPECT_FALSE(page->selectionBar()->isVisible());
    // Newest first: the seeded store's latest products.
    EXPECT_EQ(names().first(), QStringLiteral("سینی مسی قلمزنی"));
}

// The selection bar takes the summary's place without moving the grid: the
// card under the pointer stays there when the first tick shows the bar, while
// a bulk action spins in it and when the last tick goes.
TEST_F(ProductsPageTest, TheSelectionBarMovesNoCard)
{
    open();
    RecordListView* list = page->list();
    const auto secondCard = [&] { return QRect(list->viewport()->mapTo(root.get(), list->rowRect(1).topLeft()), list->rowRect(1).size()); };
    const QRect before = secondCard();
    ASSERT_FALSE(before.isEmpty());
    page->toggleSelected(idAt(0));
    ASSERT_TRUE(drainEvents());
    ASSERT_TRUE(page->selectionBar()->isVisible());
    EXPECT_FALSE(page->summaryLabel()->isVisible());
    EXPECT_EQ(secondCard(), before);
    {
        BusyScope busy = page->actions().hold();
        ASSERT_TRUE(drainEvents());
        ASSERT_TRUE(page->selectionBar()->spinner()->isVisible());
        EXPECT_EQ(secondCard(), before);
    }
    page->toggleSelected(idAt(0));
    ASSERT_TRUE(drainEvents());
    EXPECT_TRUE(page->summaryLabel()->isVisible());
    EXPECT_FALSE(page->selectionBar()->isVisible());
    EXPECT_EQ(secondCard(), before);
}

TEST_F(ProductsPageTest, AnswersWithoutPagingOrCountsFallBackToTheirDefaults)
{
    primary->script("GET", "/products", Reply::json(pageOf(Json::array({fake(1), fake(2), fake(3)}))));
    open();
    EXPECT_EQ(page->total(), 3);
    EXPECT_EQ(page->statusCounts().total, 3);
    EXPECT_EQ(page->statusCounts().active, 0);
    EXPECT_EQ(page->state().lastPage(), 1);
    // No last page beyond the first: scrolling asks for nothing more.
    const size_t asked = sentToEither("/products").size();
    scrollToEnd();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products").size(), asked);

    primary->script("GET", "/products",
                    Reply::json(pageOf(Json::array({fake(1)}), Json{{"total", 60}, {"last_page", 3},
                                                                     {"status_counts", Json{{"draft", 4}}}})));
    page->reload(LoadMode::quiet);
    settle();
    EXPECT_EQ(page->total(), 60);
    EXPECT_EQ(page->statusCounts().draft, 4);
    EXPECT_EQ(page->statusCounts().total, 60);
}

TEST_F(ProductsPageTest, ScrollingAppendsPagesAndKeepsTheSelectionUntilAReloadDropsIt)
{
    open();
    const qint64 first = idAt(0);
    page->toggleSelected(first);
    page->toggleSelected(idAt(5));
    scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return page->products().size() == 40; }));
    settle();
    EXPECT_EQ(lastQuery("/products").find("page")->second, "2");
    const qint64 onPageTwo = idAt(25);
    page->toggleSelected(onPageTwo);
    EXPECT_EQ(page->selection(), (QList<qint64>{first, idAt(5), onPageTwo}));
    EXPECT_EQ(page->selectionBar()->countLabel()->text(), AppFormatters::integer(3) + QStringLiteral(" انتخاب"));
    EXPECT_TRUE(page->selectionBar()->isVisible());

    // "صفحه" adds every loaded product, in list order after those already chosen.
    page->selectAllLoaded();
    EXPECT_EQ(page->selection().size(), 40);
    EXPECT_EQ(page->selection().mid(0, 3), (QList<qint64>{first, idAt(5), onPageTwo}));

    // A first-page reload keeps only the ids it holds again (page 2's go too);
    // back at the top, so that the reloaded grid asks for no next page.
    page->list()->verticalScrollBar()->setValue(0);
    page->reload(LoadMode::quiet);
    settle();
    EXPECT_EQ(page->products().size(), 20u);
    EXPECT_EQ(page->selection().size(), 20);
    EXPECT_FALSE(page->selection().contains(onPageTwo));
}

TEST_F(ProductsPageTest, ASupersededFirstPageIsDroppedAndALateNextPageJoinsNoOtherList)
{
    // The first list is held until a newer one has been shown.
    auto first = primary->hold("GET", "/products");
    page = show(new ProductsPage(*session));
    ASSERT_TRUE(waitUntil([&] { return first->arrived() == 1; }));
    page->chooseSort(ProductSort::nameAsc);
    ASSERT_TRUE(waitUntil([&] { return !page->state().isFetching(); }));
    EXPECT_EQ(names(), firstPageNames("name_asc"));
    first->release();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(names(), firstPageNames("name_asc"));

    // A next page that comes after a reload belongs to the old list.
    auto next = primary->hold("GET", "/products");
    scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return next->arrived() == 1 && page->state().isLoadingMore(); }));
    page->chooseSort(ProductSort::priceAsc);
    ASSERT_TRUE(waitUntil([&] { return !page->state().isFetching(); }));
    next->release();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(names(), firstPageNames("price_asc"));
    EXPECT_EQ(page->state().page(), 1);
    EXPECT_FALSE(page->state().isLoadingMore());
}

TEST_F(ProductsPageTest, TypingSearchesAfterAPauseAndKeepsTheFieldOnScreen)
{
    open();
    QLineEdit* field = page->searchField();
    field->setFocus();
    type(field, QStringLiteral("خاتم"));
    EXPECT_TRUE(page->toolbar()->clearAction()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return lastQuery("/products").count("q") == 1; }));
    settle();
    // One request for the whole word, the field still there with its text.
    size_t searches = 0;
    for (const auto& request : sentToEither("/products"))
        searches += request.query.count("q");
    EXPECT_EQ(searches, 1u);
    EXPECT_EQ(lastQuery("/products").find("q")->second, "خاتم");
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(page->products().size(), 4u);

    // Nothing matches: the no-match view, the toolbar stays.
    field->setText(QStringLiteral("هیچ‌چیز"));
    ASSERT_TRUE(waitUntil([&] { return page->body() == ProductsPage::Body::noMatch; }));
    EXPECT_TRUE(field->isVisible());
    auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("محصولی با این فیلتر پیدا نشد."));

    // The clear button empties the field and loads at once.
    page->toolbar()->clearAction()->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(page->toolbar()->clearAction()->isVisible());
    settle();
    EXPECT_EQ(lastQuery("/products").count("q"), 0u);
    EXPECT_EQ(page->products().size(), 20u);
}

TEST_F(ProductsPageTest, AScannedBarcodeReplacesTheSearchAndLoadsAtOnce)
{
    // Hidden until the barcode lookup is there.
    open();
    EXPECT_FALSE(page->toolbar()->scanAction()->isVisible());
    // Registered once: a route added again would stand behind the first.
    auto answer = std::make_shared<QVariant>(
        QVariantMap{{QStringLiteral("variant"), QVariantMap{{QStringLiteral("barcode"), QStringLiteral("6260100000028")}}}});
    Routes::addSheet(RouteId::barcodeScanner, [answer](RouteArgs) -> QCoro::Task<QVariant> { co_return *answer; });
    delete page;
    open();
    EXPECT_TRUE(page->toolbar()->scanAction()->isVisible());
    page->searchField()->setText(QStringLiteral("typed"));
    run(page->openBarcodeScanner());
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("6260100000028"));
    settle();
    EXPECT_EQ(lastQuery("/products").find("q")->second, "6260100000028");
    EXPECT_EQ(names(), QStringList{QStringLiteral("کاشی هفت‌رنگ")});
    // A closed scanner, or a hit without a barcode, changes nothing.
    *answer = QVariant();
    const size_t asked = sentToEither("/products").size();
    run(page->openBarcodeScanner());
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("6260100000028"));
    EXPECT_EQ(sentToEither("/products").size(), asked);
}

TEST_F(ProductsPageTest, FiltersFromTheSheetAndTheirChipsReloadWithTheLoadingView)
{
    open();
    launch(page, page->openFilters());
    auto* sheet = waitForOpen<AppFilterSheetContent>();
    ASSERT_NE(sheet, nullptr);
    // Categories, then the statuses with their counts, then stock; no clearing without a filter.
    const auto sections = sheet->findChildren<AppFilterSection*>();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0]->titleLabel()->text(), QStringLiteral("دسته\u200cبندی"));
    const auto statuses = sheet->findChildren<QPushButton*>(QStringLiteral("statusChip"));
    ASSERT_EQ(statuses.size(), 4);
    EXPECT_EQ(statuses[0]->text(), QStringLiteral("همه (") + AppFormatters::integer(45) + QLatin1Char(')'));
    EXPECT_TRUE(statuses[0]->isChecked());
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("clearFilters")), nullptr);
    QPushButton* pottery = nullptr;
    for (QPushButton* chip : sheet->findChildren<QPushButton*>(QStringLiteral("categoryChip")))
        if (chip->text() == QStringLiteral("سفال و سرامیک"))
            pottery = chip;
    ASSERT_NE(pottery, nullptr);
    pottery->click();
    EXPECT_TRUE(page->state().isLoading());
    settle();
    EXPECT_EQ(openWidget<AppFilterSheetContent>(), nullptr);
    EXPECT_EQ(lastQuery("/products").find("category_id")->second, "12");
    EXPECT_EQ(page->filterButton()->activeCount(), 1);
    auto* chipText = page->chipsRow()->findChild<QLabel*>(QStringLiteral("chipText"));
    ASSERT_NE(chipText, nullptr);
    EXPECT_EQ(chipText->text(), QStringLiteral("سفال و سرامیک"));

    page->setStatusFilter(QStringLiteral("active"));
    settle();
    page->setStockFilter(false);
    settle();
    const QueryMap query = lastQuery("/products");
    EXPECT_EQ(query.find("status")->second, "active");
    EXPECT_EQ(query.find("in_stock")->second, "false");
    EXPECT_EQ(page->filterButton()->activeCount(), 3);
    EXPECT_EQ(page->chipsRow()->findChildren<QLabel*>(QStringLiteral("chipText")).size(), 3);

    // A chip's delete clears that filter alone.
    page->chipsRow()->findChildren<QToolButton*>(QStringLiteral("chipDelete")).at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->filters().status; }));
    settle();
    EXPECT_EQ(lastQuery("/products").count("status"), 0u);
    EXPECT_TRUE(page->filters().categoryId && page->filters().inStock);

    // A category no longer loaded shows as "دسته".
    primary->script("GET", "/categories", Reply::json(Json{{"data", Json::array()}}), 1);
    page->reload(LoadMode::quiet);
    settle();
    EXPECT_EQ(page->chipsRow()->findChild<QLabel*>(QStringLiteral("chipText"))->text(), QStringLiteral("دسته"));

    page->clearFilters();
    settle();
    EXPECT_FALSE(page->filters().hasFilter());
    EXPECT_FALSE(page->chipsRow()->isVisible());
}

TEST_F(ProductsPageTest, ChoosingASortReloadsUnlessItIsTheCurrentOne)
{
    open();
    const size_t asked = sentToEither("/products").size();
    page->chooseSort(ProductSort::newest);
    EXPECT_EQ(sentToEither("/products").size(), asked);
    page->chooseSort(ProductSort::priceAsc);
    EXPECT_TRUE(page->state().isLoading());
    settle();
    EXPECT_EQ(lastQuery("/products").find("sort")->second, "price_asc");
    EXPECT_EQ(page->summaryLabel()->text(), AppFormatters::integer(45) + QStringLiteral(" محصول · ارزان\u200cترین"));
    QMenu* menu = page->toolbar()->sortMenu();
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_TRUE(menu->actions().at(4)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
}

TEST_F(ProductsPageTest, TheBodyIsTheFirstUseViewOnlyForAnEmptyStoreWithoutSearchOrFilter)
{
    const Json none = pageOf(Json::array(), Json{{"total", 0}, {"status_counts", Json{{"total", 0}}}});
    primary->script("GET", "/products", Reply::json(none));
    open();
    EXPECT_EQ(page->body(), ProductsPage::Body::firstUse);
    EXPECT_EQ(page->firstUseView()->actionButton()->text(), QStringLiteral("ایجاد ۳ محصول نمونه تستی"));
    // Its second button waits for the quick import.
    EXPECT_EQ(page->firstUseView()->secondActionButton(), nullptr);
    EXPECT_FALSE(page->toolbar()->isVisible());

    // A search of spaces counts as a search: the toolbar and the no-match view.
    page->searchField()->setText(QStringLiteral("  "));
    ASSERT_TRUE(waitUntil([&] { return page->body() == ProductsPage::Body::noMatch; }));
    EXPECT_EQ(lastQuery("/products").count("q"), 0u);
    page->clearSearch();
    settle();
    EXPECT_EQ(page->body(), ProductsPage::Body::firstUse);
    page->setStatusFilter(QStringLiteral("draft"));
    settle();
    EXPECT_EQ(page->body(), ProductsPage::Body::noMatch);

    // The demo products, then the grid.
    primary->clearScripts();
    page->clearFilters();
    settle();
    primary->script("GET", "/products", Reply::json(none), 1);
    page->reload();
    settle();
    ASSERT_EQ(page->body(), ProductsPage::Body::firstUse);
    QTest::mouseClick(page->firstUseView()->actionButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(waitUntil([&] { return page->body() == ProductsPage::Body::products; }));
    EXPECT_EQ(sentToEither("/products/seed-demo").size(), 1u);
    EXPECT_EQ(sentToEither("/products/seed-demo").back().body, "{}");
    EXPECT_EQ(lastSnack(), QStringLiteral("۳ محصول نمونه با موفقیت ایجاد شدند."));
    EXPECT_EQ(names().size(), 20);
}

// The first use stays on screen while the list loads after the seed: its
// button is off until the list shows the products, so they are made once.
TEST_F(ProductsPageTest, TheSampleProductsAreMadeOnceWhileTheListLoadsThem)
{
    const Json none = pageOf(Json::array(), Json{{"total", 0}, {"status_counts", Json{{"total", 0}}}});
    primary->script("GET", "/products", Reply::json(none), 1);
    open();
    ASSERT_EQ(page->body(), ProductsPage::Body::firstUse);
    const auto reload = primary->hold("GET", "/products");
    QTest::mouseClick(page->firstUseView()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reload->arrived() == 1; }));
    EXPECT_EQ(page->body(), ProductsPage::Body::loading);
    EXPECT_FALSE(page->firstUseView()->actionButton()->isEnabled());
    QTest::mouseClick(page->firstUseView()->actionButton(), Qt::LeftButton);
    reload->release();
    ASSERT_TRUE(waitUntil([&] { return page->body() == ProductsPage::Body::products && !page->actions().isBusy(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products/seed-demo").size(), 1u);
}

TEST_F(ProductsPageTest, AFailedLoadShowsTheErrorLoudOrQuietAndANextPageOnlyTells)
{
    open();
    primary->script("GET", "/products", Reply::error(500, "فهرست در دسترس نیست."), 1);
    fallback->script("GET", "/products", Reply::error(500, "فهرست در دسترس نیست."), 1);
    page->reload(LoadMode::quiet);
    settle();
    EXPECT_EQ(page->body(), ProductsPage::Body::error);
    EXPECT_EQ(page->state().errorMessage(), QStringLiteral("فهرست در دسترس نیست."));
    // What was loaded stays until a load replaces it.
    EXPECT_EQ(page->products().size(), 20u);
    // The list tells, with its retry; the search and the tools stay in reach.
    auto* error = qobject_cast<AppErrorState*>(page->list()->stateWidget());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(page->searchField()->isVisible());
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->body(), ProductsPage::Body::products);

    primary->script("GET", "/products", Reply::error(503, "بعداً دوباره."), 1);
    fallback->script("GET", "/products", Reply::error(503, "بعداً دوباره."), 1);
    scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return lastSnack() == QStringLiteral("بعداً دوباره."); }));
    settle();
    EXPECT_EQ(page->products().size(), 20u);
    EXPECT_EQ(page->state().page(), 1);
    EXPECT_EQ(page->body(), ProductsPage::Body::products);
}

// Whatever asks for another list while one is on its way (a filter, then a
// search typed meanwhile): the list shows its loading view, never the rows
// of before, and the field stays on screen with what is typed; the answers
// held back and let go together leave the latest list.
TEST_F(ProductsPageTest, ALoadOnItsWayShowsTheListsLoadingWithTheFieldInReach)
{
    open();
    auto held = primary->hold("GET", "/products", 2);
    page->setStatusFilter(QStringLiteral("draft"));
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_NE(qobject_cast<AppLoading*>(page->list()->stateWidget()), nullptr);
    EXPECT_TRUE(page->searchField()->isVisible());
    EXPECT_EQ(page->body(), ProductsPage::Body::loading);

    QLineEdit* field = page->searchField();
    field->setFocus();
    type(field, QStringLiteral("کاشی"));
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 2; }));
    EXPECT_NE(qobject_cast<AppLoading*>(page->list()->stateWidget()), nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("کاشی"));

    held->release();
    settle();
    const QueryMap query = lastQuery("/products");
    EXPECT_EQ(query.find("q")->second, "کاشی");
    EXPECT_EQ(query.find("status")->second, "draft");
    for (const Json& product : page->products())
        EXPECT_EQ(product.value("status", std::string()), "draft") << product.dump();
    EXPECT_TRUE(page->body() == ProductsPage::Body::products || page->body() == ProductsPage::Body::noMatch);
}

// Another store: the list starts over (no filter, no search) with one load,
// at once while it is on screen, else when it is shown again.
TEST_F(ProductsPageTest, AnotherStoreStartsTheListOverWithOneLoad)
{
    open();
    page->setStatusFilter(QStringLiteral("active"));
    settle();
    page->searchField()->setText(QStringLiteral("کاشی"));
    // The typed search goes out first (after its pause), so it is not taken
    // for a load of the other store.
    ASSERT_TRUE(waitUntil([&] {
        const QueryMap query = lastQuery("/products");
        return query.count("q") == 1 && query.find("q")->second == "کاشی";
    }));
    settle();
    page->hide();
    size_t asked = sentToEither("/products").size();
    selectStore(2);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products").size(), asked);
    page->show();
    settle();
    EXPECT_EQ(sentToEither("/products").size(), asked + 1);
    EXPECT_EQ(sentToEither("/products").back().header("x-store-id"), "2");
    EXPECT_FALSE(page->filters().hasFilter());
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_EQ(lastQuery("/products").count("q"), 0u);

    page->setStatusFilter(QStringLiteral("draft"));
    settle();
    asked = sentToEither("/products").size();
    selectStore(1);
    settle();
    EXPECT_EQ(sentToEither("/products").size(), asked + 1);
    EXPECT_EQ(sentToEither("/products").back().header("x-store-id"), "1");
    EXPECT_FALSE(page->filters().hasFilter());
}

TEST_F(ProductsPageTest, ProductsChangedElsewhereReloadTheListQuietlyOnce)
{
    open();
    const size_t asked = sentToEither("/products").size();
    session->noteProductsChanged();
    // Quiet: the list stays on screen while it loads.
    EXPECT_EQ(page->body(), ProductsPage::Body::products);
    EXPECT_EQ(page->list()->stateWidget(), nullptr);
    settle();
    EXPECT_EQ(sentToEither("/products").size(), asked + 1);
    EXPECT_EQ(page->body(), ProductsPage::Body::products);
}

TEST_F(ProductsPageTest, ColumnsFollowTheWindowWidth)
{
    open();
    struct Case
    {
        int width;
        int columns;
        bool dense;
    };
    for (const Case& c : {Case{599, 1, true}, Case{600, 2, false}, Case{1023, 2, false}, Case{1024, 3, false}}) {
        SCOPED_TRACE(c.width);
        resizeRoot(c.width);
        settle();
        EXPECT_EQ(page->columnCount(), c.columns);
        EXPECT_EQ(page->list()->columns(), c.columns);
        EXPECT_EQ(page->cards()->isDense(), c.dense);
        // A row of the grid holds that many cards side by side.
        const QRect first = page->list()->rowRect(0);
        EXPECT_EQ(page->list()->rowRect(c.columns - 1).top(), first.top());
        EXPECT_GT(page->list()->rowRect(c.columns).top(), first.top());
        const int cardWidth = page->cards()->grid().cardWidth;
        const double ratio = c.dense ? ProductCardDelegate::denseRatio : ProductCardDelegate::gridRatio;
        EXPECT_GE(page->cards()->grid().cellHeight - page->cards()->rowGap(), int(cardWidth / ratio) - 1);
    }
}

TEST_F(ProductsPageTest, TheToolsMenuOffersWhatIsThereAndTheSelectionsExport)
{
    open();
    auto names = [&] {
        QStringList list;
        for (QAction* action : page->toolsMenu()->actions())
            if (!action->isSeparator())
                list << action->objectName();
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"bulk_barcodes", "export", "import"}));
    Routes::addPage(RouteId::productImport, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    Routes::addSheet(RouteId::barcodeScanner, [](RouteArgs) -> QCoro::Task<QVariant> { co_return QVariant(); });
    Routes::addPage(RouteId::categories, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    Routes::addPage(RouteId::discountCodes, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    page->toggleSelected(idAt(0));
    EXPECT_EQ(names(), (QStringList{"quick", "scan_barcode", "bulk_barcodes", "categories", "discounts", "export",
                                    "export_selected", "import"}));
    // Busy or exporting: the tools button is off.
    BusyScope exporting = page->actions().hold();
    EXPECT_FALSE(page->toolsButton()->isEnabled());
    exporting.release();
    EXPECT_TRUE(page->toolsButton()->isEnabled());
    BusyScope busyPage = page->actions().hold();
    ASSERT_TRUE(busyPage);
    EXPECT_FALSE(page->toolsButton()->isEnabled());
    EXPECT_FALSE(page->selectionBar()->buttons()->isVisible());
    EXPECT_TRUE(page->selectionBar()->spinner()->isVisibleTo(page->selectionBar()));
    EXPECT_FALSE(page->cards()->isInteractive());
    busyPage.release();
    EXPECT_TRUE(page->toolsButton()->isEnabled());
    EXPECT_TRUE(page->cards()->isInteractive());
}

// Under the app's own style sheet, as the app runs.
TEST_F(ProductsPageTest, TheToolsMenusItemsAreEach48PixelsHigh)
{
    open();
    Routes::addPage(RouteId::productImport, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    Routes::addPage(RouteId::categories, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    const AppThemeScope themed(page);
    QMenu* menu = page->toolsMenu();
    menu->popup(page->toolsButton()->mapToGlobal(QPoint(0, page->toolsButton()->height())));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    int items = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        EXPECT_EQ(menu->actionGeometry(action).height(), 48) << action->objectName().toStdString();
        ++items;
    }
    EXPECT_GE(items, 5);
    menu->hide();
}

TEST_F(ProductsPageTest, OpeningAProductReloadsQuietlyWhenTheEditorCloses)
{
    open();
    // Without the editor a card opens nothing.
    const size_t before = sentToEither("/products").size();
    run(page->openProduct(idAt(0)));
    EXPECT_EQ(sentToEither("/products").size(), before);

    qint64 opened = 0;
    Routes::addSheet(RouteId::productForm, [&opened](RouteArgs args) -> QCoro::Task<QVariant> {
        opened = args.id;
        co_return QVariant();
    });
    const qint64 id = idAt(2);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, page->list()->rowRect(2).center());
    ASSERT_TRUE(waitUntil([&] { return opened == id; }));
    settle();
    EXPECT_EQ(sentToEither("/products").size(), before + 1);
    EXPECT_EQ(page->body(), ProductsPage::Body::products);
}

// Back from a product far down the list, the list shows the same product at
// its top again: the reload's first page, then the pages down to it.
TEST_F(ProductsPageTest, APageOpenedOverTheListKeepsItsPlaceWhenItCloses)
{
    open();
    RecordListView* list = page->list();
    for (int i = 0; i < 4 && page->products().size() < 45; ++i) {
        scrollToEnd();
        settle();
    }
    ASSERT_EQ(page->products().size(), 45u);
    list->scrollToRow(40);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 7);
    ASSERT_TRUE(drainEvents());
    const RecordListView::Place before = list->place();
    ASSERT_TRUE(before.id.has_value());
    ASSERT_GE(list->records()->rowOf(*before.id), 20) << "the place is past the first page";

    Routes::addSheet(RouteId::productForm, [](RouteArgs) -> QCoro::Task<QVariant> { co_return QVariant(); });
    const size_t sent = sentToEither("/products").size();
    run(page->openProduct(idAt(3)));
    settle();
    // The first page again, then pages two and three: each asked for once.
    EXPECT_EQ(sentToEither("/products").size(), sent + 3);
    const RecordListView::Place after = list->place();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.offset, before.offset);

    // At the top, the first page is all it takes.
    list->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(drainEvents());
    const qint64 top = *list->place().id;
    const size_t again = sentToEither("/products").size();
    run(page->openProduct(idAt(0)));
    settle();
    EXPECT_EQ(sentToEither("/products").size(), again + 1);
    EXPECT_EQ(list->place().id, top);
}

// A card's menu button and stock dot are painted: the list shows their
// tooltips and hands their names to screen readers, as widgets would.
TEST_F(ProductsPageTest, PaintedCardPartsHaveTooltipsAndAccessibleNames)
{
    open();
    RecordListView* list = page->list();
    auto* cards = static_cast<ProductCardDelegate*>(list->rowDelegate());
    const bool rtl = list->layoutDirection() == Qt::RightToLeft;
    const QRect painted = cards->paintedRect(list->rowRect(0), 0, rtl);
    const Json& record = list->records()->record(0);
    auto tipAt = [&](QPoint pos) {
        QHelpEvent help(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(cards->geometry(painted, rtl, list).menu.center()), QStringLiteral("عملیات"));
    const QString stock = product_record::inStock(record) ? QStringLiteral("موجود") : QStringLiteral("ناموجود");
    std::optional<QPoint> dot;
    for (int y = painted.top(); y <= painted.bottom() && !dot; y += 2)
        for (int x = painted.left(); x <= painted.right() && !dot; x += 2)
            if (cards->partText(record, painted, QPoint(x, y), rtl) == stock)
                dot = QPoint(x, y);
    ASSERT_TRUE(dot.has_value()) << "no stock dot on the card";
    EXPECT_EQ(tipAt(*dot), stock);
    // The picture and the text lines carry no tooltip of their own.
    EXPECT_EQ(cards->partText(record, painted, cards->geometry(painted, rtl, list).thumb.center(), rtl), QString());

    const QString parts = list->model()->data(list->model()->index(0, 0), Qt::AccessibleDescriptionRole).toString();
    EXPECT_TRUE(parts.contains(QStringLiteral("عملیات"))) << parts.toStdString();
    EXPECT_TRUE(parts.contains(stock)) << parts.toStdString();
}
