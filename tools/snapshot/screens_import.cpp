// The quick product import: the page with no source, its results, a
// selection, and the catalog review, against the marketplaces the local
// backend plays.
#include "snapshot_registry.h"

#include "config/app_config.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "dev_server.h"
#include "features/catalog/product_import/product_import_page.h"
#include "marketplaces.h"

#include <QLineEdit>
#include <QPushButton>

using namespace orvanta;
using catalog::ImportSource;
using catalog::ProductImportPage;
using snapshot::Environment;

namespace {

ProductImportPage* importPage(Environment& env)
{
    namespace market = devserver::market;
    const auto origin = [&](const char* prefix) { return QString::fromStdString(market::originOf(env.server, prefix)); };
    AppConfig::overrideImportOriginsForTesting({origin(market::digikalaApi), origin(market::torobApi), origin(market::torobWeb),
                                                origin(market::basalamApi), origin(market::basalamWeb),
                                                QStringLiteral("instagram.com"), QStringLiteral("https://www.instagram.com"),
                                                QStringLiteral("936619743392459")});
    env.signIn();
    auto* page = new ProductImportPage(env.session);
    env.navigator.setRoot(new QWidget);
    (void)env.navigator.push(page);
    env.waitUntil([page] { return page->state().hasContent(); });
    return page;
}

// The page's own search, with its button, to its end.
ProductImportPage* searched(Environment& env, ImportSource source, const QString& query)
{
    ProductImportPage* page = importPage(env);
    page->chooseSource(source);
    page->queryField()->setText(query);
    page->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    env.waitUntil([page] { return !page->actions().isBusy(); });
    return page;
}

} // namespace

// Nothing chosen yet: the two notices and the source selector.
ORVANTA_SNAPSHOT_SCREEN(product_import, "product_import", [](Environment& env) -> QWidget* {
    importPage(env);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(product_import_results, "product_import_results", [](Environment& env) -> QWidget* {
    searched(env, ImportSource::basalam, QStringLiteral("دست"));
    return nullptr;
})

// Two hits selected: check boxes, no chevrons, the continue bar.
ORVANTA_SNAPSHOT_SCREEN(product_import_selection, "product_import_selection", [](Environment& env) -> QWidget* {
    ProductImportPage* page = searched(env, ImportSource::basalam, QStringLiteral("دست"));
    page->toggleHitSelection(QStringLiteral("84512"));
    page->toggleHitSelection(QStringLiteral("84514"));
    return nullptr;
})

// Three hits fetched and reviewed: a variable product with its chip among them.
ORVANTA_SNAPSHOT_SCREEN(product_import_review, "product_import_review", [](Environment& env) -> QWidget* {
    ProductImportPage* page = searched(env, ImportSource::basalam, QStringLiteral("دست"));
    for (const char* id : {"84512", "84513", "84514"})
        page->toggleHitSelection(QString::fromLatin1(id));
    page->continueButton()->click();
    env.waitUntil([&env, page] { return env.navigator.currentPage() != page; });
    return nullptr;
})
