// The categories page (rows, create and edit bodies, synced rules, delete,
// serialised reorder) and the editor's quick create.
#include "features/catalog/categories_page.h"
#include "features/catalog/product_form_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_dialog_actions.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Fixture that shows the categories page over an empty root and reads its list and the bodies it
// sent. Backend data has to be prepared before openCategories(), because the page reads it while
// loading.
class CategoriesPageTest : public ProductFormTest
{
protected:
    // Drops the requests recorded so far, then waits for the first load to end, so the bodies a
    // test reads belong to its own actions.
    CategoriesPage* openCategories()
    {
        clearSent();
        categories = new CategoriesPage(*session);
        navigator->setRoot(new QWidget);
        closed.emplace(navigator->push(categories));
        EXPECT_TRUE(waitUntil([&] { return categories->state().hasContent(); }) && waitForIdle());
        return categories;
    }

    QStringList names() const
    {
        QStringList list;
        for (const Json& category : categories->categoryList())
            list << QString::fromStdString(category.value("name", std::string()));
        return list;
    }

    // The ids in the order shown, which may run ahead of the stored order while a reorder is in
    // flight.
    std::vector<long long> ids() const
    {
        std::vector<long long> list;
        for (const Json& category : categories->categoryList())
            list.push_back(category["id"].get<long long>());
        return list;
    }

    // Opens the editor for a category (or a new one) and returns its dialog with the task.
    AppDialog* editor(std::optional<Json> existing, std::optional<QCoro::Task<>>& task)
    {
        // The task does not finish until the dialog is done, so the caller keeps it alive, works
        // the dialog, and then runs the task to its end. Emplacing drops the task held before,
        // which must have finished by then.
        task.emplace(test::detail::asTask(categories->showEditor(std::move(existing))));
        return waitForOpen<AppDialog>();
    }

    void addSyncedCategory()
    {
        // Written straight into the backend's data under its lock. The row goes last, so tests
        // find it with back(), and its parent id is text on purpose, to meet the form's handling
        // of a parent that is not a number.
        std::lock_guard lock(primary->mutex());
        primary->data()["categories"].push_back(
            Json{{"id", 90}, {"store_id", 1}, {"name", "ووکامرس"}, {"parent_id", "11"}, {"source", "wordpress"}, {"is_active", false}});
    }

    CategoriesPage* categories = nullptr;
};

} // namespace

TEST_F(CategoriesPageTest, RowsTellParentCountSourceAndState)
{
    addSyncedCategory();
    openCategories();
    // Seven seeded categories and the synced one.
    ASSERT_EQ(categories->categoryList().size(), 8u);
    const Json& first = categories->categoryList()[0];
    EXPECT_TRUE(CategoriesPage::subtitleOf(first).contains(QStringLiteral(" محصول · هاب")));
    const Json& synced = categories->categoryList().back();
    EXPECT_TRUE(CategoriesPage::subtitleOf(synced).endsWith(AppFormatters::integer(0) + QStringLiteral(" محصول · وردپرس · غیرفعال")));
    // A category made by hand shows the defaults: the count 12.7 is cut to 12, a missing source
    // reads as the hub, and a missing state adds no word.
    EXPECT_EQ(CategoriesPage::subtitleOf(Json{{"parent", Json{{"name", "مادر"}}}, {"products_count", 12.7}}),
              QStringLiteral("والد: مادر، ") + AppFormatters::integer(12) + QStringLiteral(" محصول · هاب"));
    // Arrows by position; a synced category cannot be deleted.
    const auto ups = categories->findChildren<QToolButton*>(QStringLiteral("moveUp"));
    const auto downs = categories->findChildren<QToolButton*>(QStringLiteral("moveDown"));
    const auto deletes = categories->findChildren<QToolButton*>(QStringLiteral("deleteCategory"));
    // The buttons are found in row order: first() belongs to the top row, which cannot go up, and
    // last() to the synced row at the bottom.
    EXPECT_FALSE(ups.first()->isEnabled());
    EXPECT_FALSE(downs.last()->isEnabled());
    EXPECT_FALSE(deletes.last()->isEnabled());
    EXPECT_TRUE(deletes.first()->isEnabled());
    // Calls the method past its disabled button, to show that the method itself turns a synced
    // category down.
    run(categories->deleteCategory(synced));
    EXPECT_TRUE(waitForSnack(QStringLiteral("دسته وردپرس را از ووکامرس حذف کنید.")));
}

TEST_F(CategoriesPageTest, CreateAndEditSendTheirBodiesAndStayOpenOnARefusal)
{
    openCategories();
    std::optional<QCoro::Task<>> task;
    AppDialog* dialog = editor(std::nullopt, task);
    ASSERT_NE(dialog, nullptr);
    // A new category may take any category as its parent.
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("categoryParentField"))->count(), 8);
    dialog->confirmActions()->confirmButton()->click();
    // An empty name is sent; the refusal keeps the dialog and its error.
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorLabel()->text().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField"))->setText(QStringLiteral(" کفش "));
    // Entry 0 means no parent, so index 1 is the first category, whose id 11 is in the body below.
    dialog->findChild<QComboBox*>(QStringLiteral("categoryParentField"))->setCurrentIndex(1);
    dialog->confirmActions()->confirmButton()->click();
    run(std::move(*task));
    const auto posts = bodies("POST", "/categories");
    // The refused empty name and the corrected one were both sent, so the second body is the one
    // to compare; its name has lost the spaces around it.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1], (Json{{"name", "کفش"}, {"parent_id", 11}, {"is_active", true}}));
    // The new category has to arrive in the reloaded list before back() can find it.
    ASSERT_TRUE(waitUntil([&] { return categories->state().hasContent() && names().contains(QStringLiteral("کفش")); }));

    // Editing: its own row is no parent choice; an empty slug goes as null.
    const Json shoes = categories->categoryList().back();
    dialog = editor(shoes, task);
    ASSERT_NE(dialog, nullptr);
    // Now there are eight categories: less its own row, plus the entry for no parent, that is 8
    // again.
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("categoryParentField"))->count(), 8);
    dialog->confirmActions()->confirmButton()->click();
    run(std::move(*task));
    const auto patch = bodies("PATCH", "/categories/" + std::to_string(shoes["id"].get<long long>()));
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_EQ(keys(patch[0]), (std::vector<std::string>{"parent_id", "is_active", "name", "slug"}));
    EXPECT_TRUE(patch[0]["slug"].is_null());
}

TEST_F(CategoriesPageTest, SyncedCategorySendsOnlyParentAndState)
{
    addSyncedCategory();
    openCategories();
    std::optional<QCoro::Task<>> task;
    // The synced category is the last one, as addSyncedCategory() put it there.
    AppDialog* dialog = editor(categories->categoryList().back(), task);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField"))->isEnabled());
    // A parent given as text starts with no parent; inactive starts off.
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("categoryParentField"))->currentIndex(), 0);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("categoryActiveField"))->isChecked());
    dialog->confirmActions()->confirmButton()->click();
    run(std::move(*task));
    // Name and slug are missing from the body; the two fields sent are what the untouched form
    // showed.
    EXPECT_EQ(bodies("PATCH", "/categories/90").back(), (Json{{"parent_id", nullptr}, {"is_active", false}}));
}

TEST_F(CategoriesPageTest, MovesShowAtOnceAndGoOutOneReorderAtATime)
{
    openCategories();
    const std::vector<long long> start = ids();
    // Holds one reorder, so the later one is answered normally after the release.
    auto hold = primary->hold("PUT", "/categories/reorder", 1);
    // Kept as a task and not run to its end here, since it cannot finish while its request is
    // held.
    auto first = test::detail::asTask(categories->move(0, 1));
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_EQ(ids()[0], start[1]);
    // Two more moves while the first is in flight: only the latest order follows.
    run(categories->move(2, -1));
    // With the rows a to g, the first move gives b a c d e f g, the second b c a d e f g, and this
    // one b c a d e g f. That last order is the one to be sent; the one in between never goes out.
    run(categories->move(5, 1));
    drainEvents();
    EXPECT_EQ(hold->arrived(), 1);
    // Taken before the release, to compare what the user saw with what is sent afterwards.
    const std::vector<long long> shown = ids();
    hold->release();
    run(std::move(first));
    const auto sent = bodies("PUT", "/categories/reorder");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["ids"], Json(shown));
    EXPECT_FALSE(categories->isReordering());

    // A refused reorder tells and brings back the stored order.
    primary->script("PUT", "/categories/reorder", Reply::validation("ids", "ترتیب نامعتبر است."), 1);
    run(categories->move(0, 1));
    EXPECT_TRUE(waitForSnack(QStringLiteral("ترتیب نامعتبر است.")));
    ASSERT_TRUE(waitUntil([&] { return categories->state().hasContent(); }) && waitForIdle());
    // The stored order is the one the second reorder left, not the seeded one.
    EXPECT_EQ(ids(), shown);
}

TEST_F(CategoriesPageTest, DeleteAsksThenReloads)
{
    openCategories();
    // A copy, because the page's list is replaced when it reloads and the id is still needed.
    const Json last = categories->categoryList()[5];
    // Answered with no first: nothing may be sent until the question is confirmed.
    answering(categories->deleteCategory(last), false);
    EXPECT_TRUE(bodies("DELETE", "/categories/" + std::to_string(last["id"].get<long long>())).empty());
    answering(categories->deleteCategory(last), true);
    ASSERT_TRUE(waitUntil([&] { return categories->state().hasContent(); }) && waitForIdle());
    EXPECT_EQ(categories->categoryList().size(), 6u);
}

TEST_F(CategoriesPageTest, QuickCreateInTheEditorSelectsTheNewCategory)
{
    open();
    // The dialog is open while this task waits, so it is run to its end only after the confirm
    // click.
    auto creating = test::detail::asTask(page->showQuickCreateCategoryDialog());
    auto* dialog = waitForOpen<AppDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("categoryName"))->setText(QStringLiteral("Shoes"));
    dialog->confirmActions()->confirmButton()->click();
    run(std::move(creating));
    // The quick form sends no parent and no state, and an empty slug goes as null.
    EXPECT_EQ(bodies("POST", "/categories").back(), (Json{{"name", "Shoes"}, {"slug", nullptr}}));
    // The seven seeded categories and the new one, in the editor's own list without opening it
    // again.
    EXPECT_EQ(page->categories().size(), 8u);
    ASSERT_EQ(page->selectedCategoryIds().size(), 1);
    EXPECT_TRUE(waitForSnack(QStringLiteral("دسته «Shoes» ساخته و انتخاب شد.")));
    EXPECT_FALSE(page->isSaving());
}
