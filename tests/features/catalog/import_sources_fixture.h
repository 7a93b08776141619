#pragma once

#include "core/catalog/site_fixture.h"
#include "core/l10n/app_formatters.h"
#include "features/catalog/product_import/instagram_import_review_page.h"
#include "features/catalog/product_import/instagram_post_grid.h"
#include "import_page_fixture.h"

#include <QPlainTextEdit>
#include <QProgressBar>

using namespace orvanta::catalog;

namespace orvanta::test {

using catalog::ImportSource;
using catalog::InstagramImportReviewPage;

inline const std::string kProfile = "/product-import/instagram/profile";

// The import page with the shops and Instagram's public pages on ports of their own.
class ImportSourcesTest : public ImportPageTest
{
protected:
    void SetUp() override
    {
        ImportPageTest::SetUp();
        woo = startSite(devserver::sites::registerWooCommerceSite);
        shopfa = startSite(devserver::sites::registerShopfaSite);
        web = startSite(devserver::sites::registerInstagramWeb);
        AppConfig::ImportOrigins origins = AppConfig::importOrigins();
        origins.instagramWeb = siteAddress(*web);
        AppConfig::overrideImportOriginsForTesting(origins);
    }

    // The Instagram store (store 2, page "termeh.wear"), the Instagram source chosen.
    void openInstagram(bool ownStore = true)
    {
        if (ownStore)
            selectStore(2);
        openImport();
        importPage->chooseSource(ImportSource::instagram);
        ASSERT_TRUE(waitUntil([&] { return !importPage->actions().isBusy(); }));
        // The context is shown and whatever its answer started has run.
        ASSERT_TRUE(waitForIdle());
    }

    void resolve(const QString& input) { search(ImportSource::instagram, input); }

    void tapTile(int index)
    {
        catalog::InstagramPostGrid* grid = importPage->postGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tileRect(index).center());
        EXPECT_TRUE(drainEvents());
    }

    QStringList ids(const QList<InstagramImportPost>& posts) const
    {
        QStringList out;
        for (const auto& post : posts)
            out << post.id;
        return out;
    }

    // What the notice shows (one it replaced may wait to be deleted, hidden).
    QString noticeText() const
    {
        QWidget* notice = importPage->instagramNotice();
        QString text;
        for (QLabel* label : notice->findChildren<QLabel*>()) {
            if (label->isVisibleTo(notice))
                text += label->text();
        }
        return text;
    }

    InstagramImportReviewPage* reviewPage()
    {
        InstagramImportReviewPage* page = nullptr;
        waitUntil([&] { return (page = qobject_cast<InstagramImportReviewPage*>(navigator->currentPage())) != nullptr; });
        return page;
    }

    std::unique_ptr<devserver::DevServer> woo;
    std::unique_ptr<devserver::DevServer> shopfa;
    std::unique_ptr<devserver::DevServer> web;
};

} // namespace orvanta::test
