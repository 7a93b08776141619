#pragma once

#include "core/catalog/import_fixture.h"
#include "core/catalog/import_http_client.h"
#include "core/catalog/product_import_draft_json.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/product_import/catalog_import_review_page.h"
#include "features/catalog/product_import/product_import_page.h"
#include "support/page_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

using namespace orvanta::catalog;

namespace orvanta::test {

using devserver::Json;
using devserver::Reply;

// The quick import pages over an empty root, the seeded owner of store 1
// signed in, the marketplaces played by the local backend; snack bars
// collected; the product editor a stand-in that records what it was given.
class ImportPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        AppConfig::overrideImportOriginsForTesting(marketOrigins(*primary));
        signIn();
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) { snacks << text; });
        Routes::addSheet(RouteId::productForm, [this](RouteArgs args) -> QCoro::Task<QVariant> {
            editorCalls.push_back(args);
            co_return QVariant(editorSaves);
        });
        navigator->setRoot(new QWidget);
    }

    void TearDown() override
    {
        closeDialogs();
        root.reset();
        EXPECT_TRUE(drainEvents());
        PageTest::TearDown();
    }

    int requestsInFlight() const override { return PageTest::requestsInFlight() + (http ? http->requestsInFlight() : 0); }

    // Pushes a page and keeps what it closes with.
    template<typename Page>
    Page* push(Page* page)
    {
        closed.emplace(navigator->push(page));
        EXPECT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
        // Whatever the first load started has run too.
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    catalog::ProductImportPage* openImport()
    {
        auto* page = push(new catalog::ProductImportPage(*session));
        http = page->importHttp();
        importPage = page;
        return page;
    }

    // Chooses a source, types the query and searches with the button.
    void search(catalog::ImportSource source, const QString& query)
    {
        if (importPage->source() != source)
            importPage->chooseSource(source);
        importPage->queryField()->setText(query);
        // The page is busy from the click until the search ends.
        importPage->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
        ASSERT_TRUE(waitUntil([&] { return !importPage->actions().isBusy(); }));
        // The search stores its hits before it lets go of the page; a request
        // a test holds may still be in flight, so this is no wait for idle.
        ASSERT_TRUE(drainEvents());
    }

    // A click on a hit's row: its body, or its check box.
    void clickHit(int row, bool onCheckBox = false)
    {
        RecordListView* list = importPage->hitList();
        const QRect rect = list->rowRect(row);
        const bool rtl = list->layoutDirection() == Qt::RightToLeft;
        const QPoint at = onCheckBox ? QPoint(rtl ? rect.right() - 26 : rect.left() + 26, rect.center().y()) : rect.center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(drainEvents());
    }

    // A marketplace's search answer with `count` Digikala products numbered from 1.
    static Json digikalaSearch(int count, const char* idPrefix = "")
    {
        Json products = Json::array();
        for (int i = 1; i <= count; ++i) {
            products.push_back(Json{{"id", idPrefix + std::to_string(i)},
                                    {"title_fa", "محصول آزمایشی " + std::to_string(i)},
                                    {"default_variant", Json{{"price", Json{{"selling_price", 10000 * i}}}}}});
        }
        return Json{{"data", Json{{"products", products}}}};
    }

    static Json digikalaProduct(int i)
    {
        return Json{{"data", Json{{"product", Json{{"title_fa", "محصول آزمایشی " + std::to_string(i)},
                                                    {"default_variant", Json{{"price", Json{{"selling_price", 10000 * i}}}}}}}}}};
    }

    template<typename T>
    T* openWidget(const QString& name = {}) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(widget);
            if (found && found->isVisible() && (name.isEmpty() || found->objectName() == name))
                return found;
        }
        return nullptr;
    }

    template<typename T>
    T* waitForOpen(const QString& name = {}) const
    {
        T* found = nullptr;
        waitUntil([&] { return (found = openWidget<T>(name)) != nullptr; });
        return found;
    }

    void closeDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
    }

    bool waitForSnack(const QString& text) { return waitUntil([&] { return snacks.contains(text); }); }

    // What the pushed page closed with; empty while it is open.
    std::optional<QVariant> closedWith()
    {
        if (!closed || !closed->isReady())
            return std::nullopt;
        return run(std::move(*closed));
    }

    // The requests that reached either server under a path prefix.
    std::vector<devserver::RecordedRequest> requestsUnder(const std::string& prefix) const
    {
        std::vector<devserver::RecordedRequest> found;
        for (const auto* server : {primary.get(), fallback.get()}) {
            for (const auto& request : server->requests()) {
                if (request.path.rfind(prefix, 0) == 0)
                    found.push_back(request);
            }
        }
        return found;
    }

    QStringList snacks;
    std::vector<RouteArgs> editorCalls;
    bool editorSaves = false;
    std::shared_ptr<ImportHttpClient> http;
    catalog::ProductImportPage* importPage = nullptr;
    std::optional<QCoro::Task<QVariant>> closed;
};

} // namespace orvanta::test
