// The quick product import: the page with no source, its results, a
// selection, and the catalog review, against the marketplaces the local
// backend plays; a shop site's search and the Instagram source.
#include "snapshot_registry.h"

#include "config/app_config.h"
#include "core/catalog/import_remote_image.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "dev_server.h"
#include "features/catalog/product_import/product_import_page.h"
#include "marketplaces.h"
#include "shop_sites.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace orvanta::catalog;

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

namespace {

// A WooCommerce shop on a port of its own, for the site search.
QString wooShop()
{
    static std::unique_ptr<devserver::DevServer> shop = [] {
        auto server = std::make_unique<devserver::DevServer>(devserver::DevServer::Options{.seed = false});
        devserver::sites::registerWooCommerceSite(*server);
        server->start();
        return server;
    }();
    return QStringLiteral("http://127.0.0.1:%1").arg(shop->port());
}

// The Instagram store's own page, its first posts listed and their pictures in.
ProductImportPage* instagramGrid(Environment& env)
{
    ProductImportPage* page = importPage(env);
    env.selectStore(2);
    page->chooseSource(ImportSource::instagram);
    env.waitUntil([page] { return page->connectedUsername().has_value(); });
    page->queryField()->setText(QStringLiteral("@termeh.wear"));
    page->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    env.waitUntil([page] { return !page->actions().isBusy() && !page->instagramPosts().isEmpty(); });
    env.waitUntil([page] {
        for (const InstagramImportPost& post : page->instagramPosts().mid(0, 9)) {
            if (page->instagramImages()->state(post.imageUrls.value(0)) == ImportRemoteImage::State::loading)
                return false;
        }
        return true;
    });
    return page;
}

} // namespace

// A site search with the platform it detected.
ORVANTA_SNAPSHOT_SCREEN(product_import_site, "product_import_site", [](Environment& env) -> QWidget* {
    ProductImportPage* page = importPage(env);
    page->chooseSource(ImportSource::site);
    page->siteField()->setText(wooShop());
    page->queryField()->setText(QString());
    page->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    env.waitUntil([page] { return !page->actions().isBusy(); });
    return nullptr;
})

// The store's own Instagram page with three posts selected.
ORVANTA_SNAPSHOT_SCREEN(product_import_instagram_grid, "product_import_instagram_grid", [](Environment& env) -> QWidget* {
    ProductImportPage* page = instagramGrid(env);
    for (int i : {0, 2, 4})
        page->toggleInstagramPost(page->instagramPosts().at(i).id);
    return nullptr;
})

// One post of the store's page previewed.
ORVANTA_SNAPSHOT_SCREEN(product_import_instagram_post, "product_import_instagram_post", [](Environment& env) -> QWidget* {
    ProductImportPage* page = importPage(env);
    env.selectStore(2);
    page->chooseSource(ImportSource::instagram);
    env.waitUntil([page] { return page->connectedUsername().has_value(); });
    page->queryField()->setText(QStringLiteral("https://www.instagram.com/p/TwPost3xY/"));
    page->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    env.waitUntil([page] { return !page->actions().isBusy() && page->instagramPreview().has_value(); });
    env.waitUntil([page] {
        return page->instagramImages()->state(page->instagramPreview()->imageUrls.value(0)) != ImportRemoteImage::State::loading;
    });
    return nullptr;
})

// Two posts of the store's page under review.
ORVANTA_SNAPSHOT_SCREEN(instagram_import_review, "instagram_import_review", [](Environment& env) -> QWidget* {
    ProductImportPage* page = instagramGrid(env);
    page->toggleInstagramPost(page->instagramPosts().at(0).id);
    page->toggleInstagramPost(page->instagramPosts().at(1).id);
    page->continueButton()->click();
    env.waitUntil([&env, page] { return env.navigator.currentPage() != page; });
    return nullptr;
})
