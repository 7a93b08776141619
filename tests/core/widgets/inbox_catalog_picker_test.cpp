// The catalog and showcase pickers: what they ask for, how rows read,
// the showcase's limit and order, the send kinds, and stale answers.
#include "core/async/launch.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "support/page_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace orvanta {
namespace {

using Result = std::optional<InboxCatalogPickResult>;

// A product in stock at 1000 times its id, so product 3 costs 3000. Keys in extra are added last
// and replace the defaults.
Json product(qint64 id, const char* name, Json extra = Json::object())
{
    Json p{{"id", id}, {"name", name}, {"in_stock", true}, {"min_price", 1000 * id}};
    for (auto& [key, value] : extra.items())
        p[key] = value;
    return p;
}

// Products from one id to the other, both included, each named after its id; from equal to to
// gives a single product.
Json productList(qint64 from, qint64 to)
{
    Json list = Json::array();
    for (qint64 id = from; id <= to; ++id)
        list.push_back(product(id, ("کالا " + std::to_string(id)).c_str()));
    return list;
}

// Opens a picker on a signed-in page and keeps its outcome: done turns true once the picker's
// coroutine has returned, and result is what it returned, empty when the picker was closed without
// a choice. A test must check done first, because an empty result alone also means "still open".
class CatalogPickerTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
        page = show(new QWidget);
        // Scripted before any picker opens, since opening one loads both lists. The second
        // category has no products_count.
        scriptProducts(productList(1, 12));
        primary->script("GET", "/categories",
                        devserver::Reply::json(Json{{"data", Json::array({Json{{"id", 5}, {"name", "کفش"}, {"products_count", 3}},
                                                                          Json{{"id", 6}, {"name", "کیف"}}})}}));
    }

    // Sets the answer for later product requests; tests call it again midway to change what the
    // next load brings.
    void scriptProducts(Json list) { primary->script("GET", "/products", devserver::Reply::json(Json{{"data", std::move(list)}})); }

    // Launches the opener on the page and returns the picker once its first load has ended. The
    // outcome fields are reset first, so one test can open a picker twice. If the picker never
    // appears the result is null, so callers assert it before use.
    template<typename Open>
    InboxCatalogPicker* open(Open opener)
    {
        done = false;
        result.reset();
        // The lambda captures nothing and takes everything as parameters: those are copied into
        // the coroutine's frame, while captures would die with this temporary lambda as soon as
        // the coroutine is suspended. The opener is copied too, because its own captures must last
        // until the picker closes.
        launch(page, [](QWidget* owner, Open how, Result* out, bool* finished) -> OwnedTask<> {
            *out = co_await how(owner);
            *finished = true;
        }(page, opener, &result, &done));
        InboxCatalogPicker* picker = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            picker = root->findChild<InboxCatalogPicker*>();
            return picker && !picker->state().isFetching() && !picker->state().isLoading();
        }));
        return picker;
    }

    // The initial ids start out selected. Without a confirm text the button has the default label
    // with the count.
    InboxCatalogPicker* openShowcase(QList<qint64> initial = {}, std::optional<QString> confirm = std::nullopt)
    {
        return open([this, initial, confirm](QWidget* owner) { return showInboxVitrinePicker(owner, *session, confirm, initial); });
    }

    InboxCatalogPicker* openCatalog(bool productOnly = false)
    {
        return open([this, productOnly](QWidget* owner) { return showInboxCatalogPicker(owner, *session, productOnly); });
    }

    // The record as the picker lists it, or a null Json when the id is not in the list.
    Json listed(qint64 id) const
    {
        for (const Json& p : picker->products())
            if (p.value("id", 0LL) == id)
                return p;
        return nullptr;
    }

    void tap(qint64 id) { test::run(picker->pickProduct(listed(id))); }

    QWidget* page = nullptr;
    InboxCatalogPicker* picker = nullptr;
    Result result;
    bool done = false;
};

} // namespace

TEST_F(CatalogPickerTest, RowsReadPriceAndStock)
{
    // The subtitles follow the current locale for digits and the currency word, while the stock
    // words stay Persian, so the expected texts mix both.
    LocaleController english(prefs);
    english.setLocale(QStringLiteral("en"));
    english.registerAsCurrent();
    struct Case
    {
        Json record;
        const char* subtitle;
    };
    // Equal lowest and highest prices read as one price, a higher maximum puts "از" in front of
    // the lowest, and no price leaves the stock word alone. In stock means true or 1; false, 0,
    // "0" and a missing key all read as out of stock.
    const Case cases[] = {
        {Json{{"min_price", 500}, {"max_price", 500}, {"in_stock", true}}, "500 Toman · موجود"},
        {Json{{"min_price", 500}, {"max_price", 800}, {"in_stock", 1}}, "از 500 Toman · موجود"},
        {Json{{"in_stock", true}}, "موجود"},
        {Json{{"min_price", 500}, {"in_stock", "0"}}, "500 Toman · ناموجود"},
        {Json{{"min_price", 500}, {"in_stock", false}}, "500 Toman · ناموجود"},
        {Json{{"min_price", 500}}, "500 Toman · ناموجود"},
        {Json{{"min_price", 500}, {"in_stock", 0}}, "500 Toman · ناموجود"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalog_picker::productSubtitle(c.record), QString::fromUtf8(c.subtitle)) << c.record.dump();
    // A missing count reads as 0. After the switch to "fa" the same function gives Persian digits,
    // so the locale is read at each call.
    EXPECT_EQ(catalog_picker::categorySubtitle(Json{{"name", "x"}}), QStringLiteral("0 محصول"));
    english.setLocale(QStringLiteral("fa"));
    EXPECT_EQ(catalog_picker::categorySubtitle(Json{{"products_count", 12}}), QStringLiteral("۱۲ محصول"));

    // The first image wins over the primary one; a blank address is none.
    EXPECT_EQ(catalog_picker::thumbnailUrl(Json{{"images", Json::array({Json{{"url", "/a.jpg"}}})}, {"primary_image", Json{{"url", "/b"}}}}),
              QStringLiteral("/a.jpg"));
    EXPECT_EQ(catalog_picker::thumbnailUrl(Json{{"images", Json::array()}, {"primary_image", Json{{"url", "/b"}}}}), QStringLiteral("/b"));
    EXPECT_EQ(catalog_picker::thumbnailUrl(Json{{"primary_image", Json{{"url", "  "}}}}), QString());
    // Ids may come as numeric text, and a fraction is cut off, so 7.9 gives 7; other text gives no
    // id.
    EXPECT_EQ(catalog_picker::productId(Json{{"id", "42"}}), 42);
    EXPECT_EQ(catalog_picker::productId(Json{{"id", 7.9}}), 7);
    EXPECT_FALSE(catalog_picker::productId(Json{{"id", "x"}}));
}

TEST_F(CatalogPickerTest, AsksForActiveProductsAndCategoriesAndSearches)
{
    // Cuts the typing delay to 1 ms, so setting the search text below is enough to start the
    // search.
    ScopedTimings fast{AppTimings{.pickerSearchDebounce = std::chrono::milliseconds(1)}};
    picker = openCatalog();
    ASSERT_TRUE(picker);
    // Opening must load once, not once for the tabs and again for the list.
    ASSERT_EQ(sentToEither("/products").size(), 1u);
    const auto first = sentToEither("/products").front();
    EXPECT_EQ(first.queryValue("status"), "active");
    EXPECT_EQ(first.queryValue("per_page"), "30");
    EXPECT_FALSE(first.queryValue("q"));
    EXPECT_EQ(sentToEither("/categories").front().queryValue("active"), "1");
    ASSERT_TRUE(picker->tabs());
    EXPECT_EQ(picker->tabs()->count(), 2);
    EXPECT_EQ(picker->productList()->records()->rowCount(), 12);
    EXPECT_EQ(picker->categoryList()->records()->rowCount(), 2);

    // Empties the record of requests, so the counts below cover the search alone.
    clearSent();
    // The query is trimmed and its Persian digit becomes ASCII: " کفش ۱ " is sent as "کفش 1", to
    // both lists.
    picker->searchField()->setText(QStringLiteral(" کفش ۱ "));
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/categories").size() == 1 && !picker->state().isFetching(); }));
    EXPECT_EQ(sentToEither("/products").front().queryValue("q"), "کفش 1");
    EXPECT_EQ(sentToEither("/categories").front().queryValue("q"), "کفش 1");

    // The filter button of a category lists its products on the products tab.
    picker->tabs()->setCurrentIndex(1);
    // Cleared after the tab change, so the one request awaited next comes from the filter.
    clearSent();
    picker->filterByCategory(picker->categories()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/products").size() == 1 && !picker->state().isFetching(); }));
    EXPECT_EQ(sentToEither("/products").front().queryValue("category_id"), "5");
    EXPECT_EQ(picker->tabs()->currentIndex(), 0);
    EXPECT_TRUE(picker->clearFilterButton()->isVisible());
    clearSent();
    picker->clearFilterButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/products").size() == 1 && !picker->state().isFetching(); }));
    // Removing the filter leaves the parameter out instead of sending it empty.
    EXPECT_FALSE(sentToEither("/products").front().queryValue("category_id"));
    EXPECT_FALSE(picker->clearFilterButton()->isVisible());

    // Closing ends the coroutine with no result.
    picker->closeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
}

TEST_F(CatalogPickerTest, TheLatestSearchWins)
{
    // With products only there is nothing to switch between, so no tab bar is made.
    picker = openCatalog(true);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->tabs());
    // Holds the first reload at the server while a second one, for the new search, completes. When
    // the first is let go, its outcome must not replace the newer list.
    auto hold = primary->hold("GET", "/products");
    scriptProducts(Json::array({product(1, "قدیمی")}));
    picker->reload();
    // The old request must have arrived before the script changes, or it could be given the new
    // list.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    scriptProducts(Json::array({product(2, "تازه")}));
    picker->searchField()->setText(QStringLiteral("تازه"));
    // Searches at once instead of waiting for the typing delay.
    picker->reload();
    ASSERT_TRUE(test::waitUntil([&] { return !picker->state().isFetching() && picker->products().size() == 1; }));
    EXPECT_EQ(picker->products()[0].value("name", ""), "تازه");
    hold->release();
    // Gives the late answer time to come in; checked straight after the release, the list would
    // look right even if a stale answer could overwrite it.
    EXPECT_TRUE(waitForIdle());
    ASSERT_EQ(picker->products().size(), 1u);
    EXPECT_EQ(picker->products()[0].value("name", ""), "تازه");

    // A failed load shows the error in the list; a new search retries.
    primary->script("GET", "/products", devserver::Reply::error(500, "خراب"));
    picker->reload();
    ASSERT_TRUE(test::waitUntil([&] { return picker->state().hasError(); }));
    EXPECT_EQ(picker->state().errorMessage(), QStringLiteral("خراب"));

    scriptProducts(productList(3, 3));
    picker->reload();
    ASSERT_TRUE(test::waitUntil([&] { return !picker->state().isFetching() && !picker->state().hasError(); }));
    // In a products-only picker a tap closes it at once with a product card, without asking how to
    // send it.
    tap(3);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, InboxCatalogPickKind::productCard);
    EXPECT_EQ(result->product->value("id", 0), 3);
}

TEST_F(CatalogPickerTest, TheShowcaseKeepsItsOrderAndLimit)
{
    // Product 12 is in the loaded list and 99 is not. Both count towards the limit, hence 2 of 10.
    picker = openShowcase({12, 99});
    ASSERT_TRUE(picker);
    // ASCII digits in the counter, Persian ones on the default button; the window
    // is named after the picker.
    EXPECT_EQ(picker->counterLabel()->text(), QStringLiteral("تا ۱۰ محصول انتخاب کنید (2/10)"));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("ویترین محصولات"));
    EXPECT_EQ(picker->confirmButton()->text(), QStringLiteral("انتخاب ویترین (۲/۱۰)"));
    // Rows count from 0, so product 12 is row 11.
    EXPECT_TRUE(picker->productList()->records()->isSelected(11));
    // Two preselected and eight tapped make 10, the limit.
    for (qint64 id = 1; id <= 8; ++id)
        tap(id);
    EXPECT_EQ(picker->selectedIds().size(), 10);
    // Emptied first, so the message read below comes from the refused tap.
    snackBars->clearQueue();
    tap(9);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("حداکثر ۱۰ محصول مجاز است (محدودیت اینستاگرام)"));
    EXPECT_EQ(picker->selectedIds().size(), 10);
    // A selected one still goes at the limit.
    tap(3);
    EXPECT_EQ(picker->selectedIds().size(), 9);
    tap(10);
    EXPECT_EQ(picker->counterLabel()->text(), QStringLiteral("تا ۱۰ محصول انتخاب کنید (10/10)"));
    picker->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(result && result->products);
    EXPECT_EQ(result->kind, InboxCatalogPickKind::productVitrine);
    QList<qint64> ids;
    for (const Json& p : *result->products)
        ids << p.value("id", 0LL);
    // The preselected ids come first, then the others in the order they were tapped. Product 3 was
    // taken out, 9 was refused, and 10 is last because it was added last.
    EXPECT_EQ(ids, (QList<qint64>{12, 99, 1, 2, 4, 5, 6, 7, 8, 10}));
    // Never listed: its id and "#" and the id; listed: the record as it came.
    EXPECT_EQ((*result->products)[1], (Json{{"id", 99}, {"name", "#99"}}));
    EXPECT_EQ((*result->products)[0], product(12, "کالا 12"));
}

TEST_F(CatalogPickerTest, TheCallersLabelAndAnEmptySelection)
{
    picker = openShowcase({}, QStringLiteral("انتخاب محصولات ویترین"));
    ASSERT_TRUE(picker);
    // The caller's label is used as it is, without the count.
    EXPECT_EQ(picker->confirmButton()->text(), QStringLiteral("انتخاب محصولات ویترین"));
    EXPECT_FALSE(picker->confirmButton()->isEnabled());
    // Called directly because the button is disabled: confirming must itself refuse an empty
    // selection.
    picker->confirm();
    // Lets pending work run first; otherwise done could be false just because the coroutine had
    // not resumed yet.
    EXPECT_TRUE(test::drainEvents());
    EXPECT_FALSE(done);
    closeSheet(picker);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
}

TEST_F(CatalogPickerTest, ACatalogProductAsksHowToSendIt)
{
    picker = openCatalog();
    ASSERT_TRUE(picker);
    // Dismissing the question goes back to the picker.
    launch(picker, picker->pickProduct(listed(4)));
    BottomSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = root->findChild<BottomSheet*>()) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sendKindName"))->text(), QStringLiteral("کالا 4"));
    // Finishing the sheet without a choice ends this pick only; the picker's own coroutine goes on
    // waiting, so done stays false.
    sheet->finish();
    EXPECT_TRUE(waitForIdle());
    EXPECT_FALSE(done);

    launch(picker, picker->pickProduct(listed(4)));
    QPushButton* bale = nullptr;
    // The button has to be visible as well as present before it is clicked.
    ASSERT_TRUE(test::waitUntil([&] { return (bale = root->findChild<QPushButton*>(QStringLiteral("sendKind_bale"))) && bale->isVisible(); }));
    bale->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(result && result->product);
    EXPECT_EQ(result->kind, InboxCatalogPickKind::productBale);
    EXPECT_EQ(result->product->value("id", 0), 4);

    // A category row closes with the category.
    picker = openCatalog();
    ASSERT_TRUE(picker);
    // A plain call, not a task: a category has no send kind to ask about.
    picker->pickCategory(picker->categories()[1]);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(result && result->category);
    EXPECT_EQ(result->kind, InboxCatalogPickKind::category);
    EXPECT_EQ(result->category->value("name", ""), "کیف");
}

} // namespace orvanta
