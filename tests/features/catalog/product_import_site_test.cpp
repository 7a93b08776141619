/*
 * Checks the import page when its source is a site: which platform it detects, where a hit is
 * opened from, how the continue bar fits the layout and which error lines appear. Each test opens
 * the page, chooses the site source, fills the address field and then searches, since the search
 * works on the address typed by then. The sites are local servers of the fixture whose request
 * logs show who was asked.
 */
#include "import_sources_fixture.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

TEST_F(ImportSourcesTest, ASiteSearchNamesItsPlatformAndAHitOpensOnTheSiteThatListedIt)
{
    openImport();
    importPage->chooseSource(ImportSource::site);
    // The address carries a page path, yet the product request expected below starts at the root
    // of the site.
    importPage->siteField()->setText(siteAddress(*woo) + QStringLiteral("/shop/"));
    search(ImportSource::site, QStringLiteral("کاسه"));
    ASSERT_EQ(importPage->hits().size(), 1);
    EXPECT_EQ(importPage->detectedPlatform(), QStringLiteral("ووکامرس"));
    auto* platform = importPage->findChild<QLabel*>(QStringLiteral("importDetectedPlatform"));
    EXPECT_TRUE(platform->isVisibleTo(importPage));
    EXPECT_EQ(platform->text(), QStringLiteral("پلتفرم شناسایی‌شده: ووکامرس"));

    // Another address clears the platform; the hit still opens where it was listed.
    importPage->siteField()->setText(siteAddress(*shopfa));
    EXPECT_TRUE(importPage->detectedPlatform().isEmpty());
    EXPECT_FALSE(platform->isVisibleTo(importPage));
    clickHit(0);
    ASSERT_TRUE(waitUntil([&] { return editorCalls.size() == 1; }));
    EXPECT_EQ(json::text(editorCalls.at(0).record.value_or(Json()), "name"), QStringLiteral("کاسه چوبی"));
    EXPECT_EQ(woo->requestsTo("/wp-json/wc/store/v1/products/103").size(), 1u);
    // Changing the address field alone sends nothing: the other site's log stays empty even after
    // the hit is opened.
    EXPECT_TRUE(shopfa->requests().empty());
    // Nothing of the shop's reached the backend.
    EXPECT_TRUE(requestsUnder("/products").empty());
}

// The continue bar takes its place under the view while there are hits: the
// last hit, at the bottom of the view, stays where it is and uncovered when
// its tick brings the bar.
TEST_F(ImportSourcesTest, TheContinueBarCoversNoHitAndMovesNone)
{
    // Small enough that three hits overflow the view; without a scroll range the wait for a
    // maximum above 0 would fail.
    root->resize(500, 640);
    openImport();
    importPage->chooseSource(ImportSource::site);
    // Typed without a scheme: the local site answers over http.
    importPage->siteField()->setText(QStringLiteral("127.0.0.1:%1").arg(shopfa->port()));
    search(ImportSource::site, QStringLiteral("a"));
    ASSERT_EQ(importPage->hits().size(), 3);
    EXPECT_EQ(importPage->detectedPlatform(), QStringLiteral("شاپفا"));
    auto* scroll = importPage->findChild<QScrollArea*>(QStringLiteral("importScroll"));
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(drainEvents());
    RecordListView* list = importPage->hitList();
    // Row 2 is the last of three hits. Its bottom edge is mapped into the scroll viewport, so it
    // compares directly with that viewport's height.
    const auto lastHitBottom = [&] { return list->viewport()->mapTo(scroll->viewport(), list->rowRect(2).bottomLeft()).y(); };
    const int before = lastHitBottom();
    ASSERT_LE(before, scroll->viewport()->height());

    clickHit(2, true);
    ASSERT_EQ(importPage->selectedIds().size(), 1);
    auto* continueBar = importPage->findChild<QWidget*>(QStringLiteral("importContinueBar"));
    ASSERT_TRUE(continueBar->isVisible());
    // Going through global coordinates puts the bar's top in the same system as the hit, whatever
    // the bar's parent is.
    const int barTop = scroll->viewport()->mapFromGlobal(continueBar->mapToGlobal(QPoint(0, 0))).y();
    EXPECT_GE(barTop, scroll->viewport()->height());
    EXPECT_EQ(lastHitBottom(), before);
    EXPECT_GT(lastHitBottom(), 0);
}

TEST_F(ImportSourcesTest, ASiteOfNoKnownPlatformAndABadAddressShowTheirOwnLine)
{
    openImport();
    importPage->chooseSource(ImportSource::site);
    // Spaces alone count as no address, so the message asks for one.
    importPage->siteField()->setText(QStringLiteral("  "));
    search(ImportSource::site, QStringLiteral("x"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("آدرس سایت را وارد کنید."));
    importPage->siteField()->setText(QString::fromStdString(primary->baseUrl()).chopped(4));
    search(ImportSource::site, QStringLiteral("x"));
    EXPECT_TRUE(importPage->errorText().startsWith(QStringLiteral("این سایت پشتیبانی نمی‌شود.")));
    EXPECT_TRUE(importPage->detectedPlatform().isEmpty());
}

} // namespace
