#include "import_sources_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

TEST_F(ImportSourcesTest, ASiteSearchNamesItsPlatformAndAHitOpensOnTheSiteThatListedIt)
{
    openImport();
    importPage->chooseSource(ImportSource::site);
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
    EXPECT_TRUE(shopfa->requests().empty());
    // Nothing of the shop's reached the backend.
    EXPECT_TRUE(requestsUnder("/products").empty());
}

TEST_F(ImportSourcesTest, ASiteOfNoKnownPlatformAndABadAddressShowTheirOwnLine)
{
    openImport();
    importPage->chooseSource(ImportSource::site);
    importPage->siteField()->setText(QStringLiteral("  "));
    search(ImportSource::site, QStringLiteral("x"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("آدرس سایت را وارد کنید."));
    importPage->siteField()->setText(QString::fromStdString(primary->baseUrl()).chopped(4));
    search(ImportSource::site, QStringLiteral("x"));
    EXPECT_TRUE(importPage->errorText().startsWith(QStringLiteral("این سایت پشتیبانی نمی‌شود.")));
    EXPECT_TRUE(importPage->detectedPlatform().isEmpty());
}

} // namespace
