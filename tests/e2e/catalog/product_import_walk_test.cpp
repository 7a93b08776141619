// The quick import walk of the demo: the seeded owner signs in on a fresh
// app, opens the add sheet from the products tab and chooses import; a
// Digikala hit opens in the editor already filled in and is saved; a pasted
// Torob link finds its product; three Basalam hits are reviewed and saved as
// drafts and appear in the product list. All through the widgets a user
// touches, against the marketplaces the local backend plays.
#include "root/orvanta_app.h"

#include "core/catalog/import_fixture.h"
#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_view.h"
#include "features/auth/login_page.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/product_import/catalog_import_review_page.h"
#include "features/catalog/product_import/product_import_page.h"
#include "features/catalog/products_page.h"
#include "features/shell/shell_page.h"
#include "support/backend.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvanta::catalog;
using namespace orvanta::shell;
using namespace orvanta::auth;

using namespace orvanta;
using catalog::CatalogImportReviewPage;
using catalog::ImportSource;
using catalog::ProductImportPage;
using devserver::Json;

namespace {

// Keeps one whole app per test. The helpers drive it through its widgets and return null, or leave
// the wait's outcome unchecked, when a step never comes, so the test body has to assert what it
// gets back.
class ProductImportWalkTest : public test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Set before the app is built, so nothing the app creates can pick up other marketplace
        // origins first.
        AppConfig::overrideImportOriginsForTesting(test::marketOrigins(*primary));
        Prefs::setCurrent(&prefs);
        app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(1280, 800);
        app->show();
    }

    void TearDown() override
    {
        // A walk that stopped at a failed assertion can leave a dialog open, so dialogs are closed
        // first. Then the pages are replaced, and running requests are waited for while the app is
        // still alive. The preferences are withdrawn only after the app built on them is gone.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        if (app)
            app->navigator().setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        app.reset();
        EXPECT_TRUE(test::drainEvents());
        Prefs::setCurrent(nullptr);
        BackendTest::TearDown();
    }

    // Adds the session's API client and the import page's own HTTP client to the base count.
    // Either may be absent: before sign-in and before the first import page both terms are 0, and
    // once the app is reset its session no longer counts.
    int requestsInFlight() const override
    {
        const SessionState* session = app ? app->session() : nullptr;
        return BackendTest::requestsInFlight() + (session ? session->api().requestsInFlight() : 0)
               + (importHttp ? importHttp->requestsInFlight() : 0);
    }

    // Returns null at the first step that fails. The last wait's result is not checked because
    // shell simply stays null when it times out.
    ShellPage* signInAsOwner()
    {
        if (!test::waitUntil([&] { return !app->isBooting(); }))
            return nullptr;
        auto* login = qobject_cast<LoginPage*>(app->home());
        if (!login || !test::waitUntil([&] { return login->isConfigLoaded(); }))
            return nullptr;
        QTest::keyClicks(login->phoneField(), QStringLiteral("09120000001"));
        // A click toggles the box, so it is clicked only when shown and still unchecked; clicking
        // a ticked box would withdraw the consent.
        if (login->termsCheckBox()->isVisibleTo(login) && !login->termsCheckBox()->isChecked())
            QTest::mouseClick(login->termsCheckBox(), Qt::LeftButton);
        QTest::mouseClick(login->sendButton(), Qt::LeftButton);
        // Reaching the code step is not enough: the page must also have finished its transition
        // and its request before the code is typed.
        if (!test::waitUntil([&] { return login->step() == LoginPage::Step::code && !login->isTransitioning() && !login->isBusy(); }))
            return nullptr;
        // Typing adds to what the field holds, so any code already in it has to go first.
        login->codeField()->clear();
        QTest::keyClicks(login->codeField(), QStringLiteral("12345"));
        QTest::mouseClick(login->verifyButton(), Qt::LeftButton);
        ShellPage* shell = nullptr;
        test::waitUntil([&] { return (shell = qobject_cast<ShellPage*>(app->home())) != nullptr; });
        return shell;
    }

    // Types text key by key; QTest::keyClicks sends only Latin-1 characters.
    static void type(QWidget* widget, const QString& text)
    {
        // Works per UTF-16 unit, which is one per Persian letter: "کاسه" gives four press and
        // release pairs. The text travels in the event, hence the unknown key code. sendEvent
        // delivers before returning, so events on the stack are enough.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    // Polls until the navigator's current page is a T, since pages may open some time after the
    // click. Gives null if none appears in time.
    template<typename T>
    T* topPage()
    {
        T* page = nullptr;
        test::waitUntil([&] { return (page = qobject_cast<T*>(app->navigator().currentPage())) != nullptr; });
        return page;
    }

    // From the products tab: the add button, then "import" on its sheet.
    ProductImportPage* openImport(ShellPage* shell)
    {
        QTest::mouseClick(shell->productFab(), Qt::LeftButton);
        QAbstractButton* import = nullptr;
        test::waitUntil([&] {
            // The walk opens this sheet twice, so a finished sheet that is still a child of the
            // app is passed over; its button would belong to the earlier round.
            for (BottomSheet* sheet : app->findChildren<BottomSheet*>()) {
                if (!sheet->isFinished())
                    import = sheet->findChild<QAbstractButton*>(QStringLiteral("addProductImport"));
            }
            return import != nullptr;
        });
        if (!import)
            return nullptr;
        import->click();
        auto* page = topPage<ProductImportPage>();
        if (page) {
            // The client is kept from here on so that requestsInFlight() counts it, and the shared
            // pointer holds it even after the page closes. A second opening replaces it.
            test::waitUntil([&] { return page->state().hasContent(); });
            importHttp = page->importHttp();
        }
        return page;
    }

    void search(ProductImportPage* page, ImportSource source, const QString& query)
    {
        QTest::mouseClick(page->sourceButton(source), Qt::LeftButton);
        // The Torob and Basalam searches share one page, so without the clear the second query
        // would be appended to the link.
        page->queryField()->clear();
        type(page->queryField(), query);
        QTest::keyClick(page->queryField(), Qt::Key_Return);
        test::waitUntil([&] { return !page->actions().isBusy(); });
    }

    // A click in the middle hits the row itself, one 26 pixels in from the right edge its check
    // box: a row from x = 0 with width 400 has right() = 399, so the click lands at x = 373.
    // Nothing is scrolled, so the row must already be in view.
    void clickRow(RecordListView* list, int row, bool checkBox = false)
    {
        const QRect rect = list->rowRect(row);
        const QPoint at = checkBox ? QPoint(rect.right() - 26, rect.center().y()) : rect.center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    const Json* storedProduct(const std::string& name) const
    {
        std::lock_guard lock(primary->mutex());
        // The same name in another store does not count. A product without a store_id reads as 0
        // and so never matches store 1.
        for (const Json& product : primary->data()["products"]) {
            if (product.value("name", std::string()) == name && product.value("store_id", 0LL) == 1)
                return &product;
        }
        return nullptr;
    }

    std::unique_ptr<OrvantaApp> app;
    std::shared_ptr<ImportHttpClient> importHttp;
};

TEST_F(ProductImportWalkTest, ANewUserImportsFromTheThreeMarketplaces)
{
    ShellPage* shell = signInAsOwner();
    ASSERT_NE(shell, nullptr);
    shell->setCurrentTab(2);
    // The add button may not exist right after the tab switch, and openImport() clicks it without
    // a check.
    ASSERT_TRUE(test::waitUntil([&] { return shell->productFab() != nullptr; }));
    int productChanges = 0;
    // Counts announcements, not products: the bowl brings it to 1 and the three drafts saved
    // together bring it only to 2.
    QObject::connect(app->session(), &SessionState::productsChanged, shell, [&] { ++productChanges; });

    // Digikala: a hit into the editor, saved there.
    ProductImportPage* page = openImport(shell);
    ASSERT_NE(page, nullptr);
    search(page, ImportSource::digikala, QStringLiteral("کاسه"));
    ASSERT_EQ(page->hits().size(), 1);
    clickRow(page->hitList(), 0);
    auto* editor = topPage<ProductFormPage>();
    ASSERT_NE(editor, nullptr);
    // The page can be on top before its content is loaded, and the name field is read right after
    // this.
    ASSERT_TRUE(test::waitUntil([&] { return editor->state().hasContent(); }));
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(), QStringLiteral("کاسه سفالی نقش‌دار"));
    EXPECT_EQ(editor->pendingImportImageUrls().size(), 1);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    // The product gets its id before the work has to be over, so the wait also covers the image
    // upload; the stored image is checked next.
    ASSERT_TRUE(test::waitUntil([&] { return editor->productId() && !editor->isSaving() && !editor->isUploadingImages(); }));
    const Json* bowl = storedProduct("کاسه سفالی نقش‌دار");
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(bowl->value("images", Json::array()).size(), 1u);
    // Back from the editor that made the product closes the import page too.
    ASSERT_TRUE(editor->goBack());
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ShellPage*>(app->navigator().currentPage()) != nullptr; }));
    // The shell tells of the save once its own wait on the import page resumes.
    EXPECT_TRUE(test::waitUntil([&] { return productChanges == 1; }));

    // Torob: a pasted link finds its one product.
    page = openImport(shell);
    ASSERT_NE(page, nullptr);
    search(page, ImportSource::torob, QStringLiteral("https://torob.com/p/tr7Kq2LmV9/"));
    ASSERT_EQ(page->hits().size(), 1);
    EXPECT_EQ(page->hits()[0].title, QStringLiteral("کیف چرم دست‌دوز زنانه"));

    // Basalam: three hits reviewed and saved as drafts.
    search(page, ImportSource::basalam, QStringLiteral("دست"));
    // Four hits come back but only rows 0 to 2 are ticked, so the count of 3 also shows that the
    // last row stayed out.
    ASSERT_EQ(page->hits().size(), 4);
    for (int row : {0, 1, 2})
        clickRow(page->hitList(), row, true);
    ASSERT_EQ(page->selectedIds().size(), 3);
    QTest::mouseClick(page->continueButton(), Qt::LeftButton);
    auto* review = topPage<CatalogImportReviewPage>();
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->items().size(), 3);
    EXPECT_EQ(review->status(), QStringLiteral("draft"));
    QTest::mouseClick(review->saveButton(), Qt::LeftButton);
    AppDialog* done = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The dialog is looked for among the top-level windows, not in the navigator. It has to be
        // accepted before the walk gets back to the shell.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<AppDialog*>(widget); dialog && dialog->isVisible())
                done = dialog;
        }
        return done != nullptr;
    }));
    done->accept();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ShellPage*>(app->navigator().currentPage()) != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return productChanges == 2; }));
    for (const char* name : {"روسری ابریشمی دست‌دوز", "فنجان سفالی دست‌ساز", "جعبه چوبی خاتم‌کاری دست‌ساز"}) {
        // Names the product in a failure message, as the same assertions run for all three.
        SCOPED_TRACE(name);
        const Json* product = storedProduct(name);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->value("status", std::string()), "draft");
    }
    // The loop above has already asserted that this name is stored, so the pointer is used without
    // another null check.
    EXPECT_EQ(storedProduct("روسری ابریشمی دست‌دوز")->value("variants", Json::array()).size(), 3u);

    // The product list shows them once it reloaded.
    auto* products = qobject_cast<ProductsPage*>(shell->bodyPage());
    ASSERT_NE(products, nullptr);
    // Polls because the list reloads on its own time after the save; the cup alone stands for the
    // whole batch here.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const Json& product : products->products()) {
            if (product.value("name", std::string()) == "فنجان سفالی دست‌ساز")
                return true;
        }
        return false;
    }));
}

} // namespace
