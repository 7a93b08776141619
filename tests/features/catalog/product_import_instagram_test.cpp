#include "import_sources_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

TEST_F(ImportSourcesTest, TheStoresOwnPageListsThroughTheBackendPageByPage)
{
    openInstagram();
    EXPECT_EQ(importPage->connectedUsername(), QStringLiteral("termeh.wear"));
    EXPECT_TRUE(noticeText().contains(QStringLiteral("termeh.wear")));
    EXPECT_FALSE(importPage->findChild<QWidget*>(QStringLiteral("importSiteAddress"))->isVisibleTo(importPage));

    resolve(QStringLiteral("@Termeh.Wear"));
    ASSERT_EQ(importPage->instagramPosts().size(), 12);
    EXPECT_TRUE(importPage->instagramOwnPage());
    EXPECT_TRUE(importPage->instagramHasMore());
    EXPECT_TRUE(importPage->morePostsButton()->isVisibleTo(importPage));
    tapTile(0);
    tapTile(11);
    EXPECT_EQ(importPage->selectedPosts().size(), 2);
    EXPECT_TRUE(importPage->continueButton()->isVisibleTo(importPage));
    EXPECT_EQ(importPage->continueButton()->text(),
              QStringLiteral("ادامه با ") + AppFormatters::integer(2) + QStringLiteral(" پست انتخاب‌شده"));

    // A second press while the next page loads does nothing.
    auto hold = primary->hold("GET", kProfile);
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_TRUE(importPage->instagramLoadingMore());
    EXPECT_FALSE(importPage->morePostsButton()->isEnabled());
    run(importPage->loadMoreInstagramPosts());
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return !importPage->instagramLoadingMore(); }));
    EXPECT_EQ(importPage->instagramPosts().size(), 24);
    EXPECT_EQ(importPage->selectedPosts().size(), 2);
    const auto listed = sentToEither("GET", kProfile);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FALSE(listed.at(0).queryValue("cursor"));
    EXPECT_EQ(listed.at(1).queryValue("cursor"), "12");

    // A next page of posts already listed adds nothing, but the cursor moves on.
    Json repeated = Json::array();
    for (const auto& post : importPage->instagramPosts().mid(0, 3))
        repeated.push_back(Json{{"id", post.id.toStdString()}, {"image_urls", Json::array({"http://img.test/x.jpg"})}});
    primary->script("GET", kProfile, Reply::json(Json{{"data", repeated}, {"meta", Json{{"has_more", false}}}}), 1);
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !importPage->instagramHasMore(); }));
    EXPECT_EQ(importPage->instagramPosts().size(), 24);
    EXPECT_FALSE(importPage->morePostsButton()->isVisibleTo(importPage));

    // A new resolve empties the grid and the selection before it fetches.
    auto held = primary->hold("GET", kProfile);
    importPage->queryField()->setText(QStringLiteral("@termeh.wear"));
    importPage->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_TRUE(importPage->instagramPosts().isEmpty());
    EXPECT_TRUE(importPage->selectedPosts().isEmpty());
    EXPECT_FALSE(importPage->continueButton()->isVisibleTo(importPage));
    held->release();
    ASSERT_TRUE(waitUntil([&] { return !importPage->actions().isBusy(); }));
    EXPECT_TRUE(noticeText().contains(QStringLiteral("termeh.wear")));
}

TEST_F(ImportSourcesTest, ANextPageOnItsWayIsDroppedWhenThePageIsListedAgain)
{
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    ASSERT_EQ(importPage->instagramPosts().size(), 12);
    auto more = primary->hold("GET", kProfile);
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return more->arrived() == 1; }));
    resolve(QStringLiteral("@termeh.wear"));
    ASSERT_EQ(importPage->instagramPosts().size(), 12);
    EXPECT_FALSE(importPage->instagramLoadingMore());
    EXPECT_TRUE(importPage->morePostsButton()->isEnabled());
    // The late answer for the grid that was emptied adds nothing to the new one.
    more->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(importPage->instagramPosts().size(), 12);
    EXPECT_TRUE(importPage->instagramHasMore());
    // The next page is asked for again, from the new first page's cursor.
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return importPage->instagramPosts().size() == 24; }));
    const auto listed = sentToEither("GET", kProfile);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.at(3).queryValue("cursor"), "12");
}

TEST_F(ImportSourcesTest, APublicPageIsReadFromTheDeviceWithNoNextPageOffered)
{
    openInstagram(false);
    EXPECT_FALSE(importPage->connectedUsername());
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("پیج متصل ندارید")));
    resolve(QStringLiteral("https://www.instagram.com/Sample_Shop/"));
    ASSERT_EQ(importPage->instagramPosts().size(), 13);
    EXPECT_FALSE(importPage->instagramOwnPage());
    EXPECT_EQ(importPage->instagramPageUsername(), QStringLiteral("sample_shop"));
    // Instagram says there is more, but its public profile takes no cursor.
    EXPECT_TRUE(importPage->instagramHasMore());
    EXPECT_FALSE(importPage->morePostsButton()->isVisibleTo(importPage));
    EXPECT_TRUE(sentToEither(kProfile).empty());

    resolve(QStringLiteral("@private_page"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("پیج اینستاگرام پیدا نشد یا خصوصی است."));
    EXPECT_TRUE(importPage->instagramPosts().isEmpty());
    resolve(QStringLiteral("   "));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("لینک پست یا @پیج را وارد کنید."));
    resolve(QStringLiteral("https://example.com/p/x"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("فقط لینک‌های اینستاگرام پشتیبانی می‌شوند."));
}

TEST_F(ImportSourcesTest, APublicPostPreviewsAndSavesAsADraftFromTheDevice)
{
    openInstagram(false);
    resolve(QStringLiteral("https://www.instagram.com/p/SpPost3xY/"));
    ASSERT_TRUE(importPage->instagramPreview());
    EXPECT_TRUE(importPage->previewFormButton()->isVisibleTo(importPage));
    EXPECT_EQ(importPage->instagramPreview()->suggestedPrice, 225000);

    // The form gets the post as a draft.
    importPage->previewFormButton()->click();
    ASSERT_TRUE(waitUntil([&] { return editorCalls.size() == 1; }));
    EXPECT_EQ(json::text(editorCalls.at(0).record.value_or(Json()), "name"), QStringLiteral("گلیم دست\u200cساز مدل 4"));

    importPage->previewDraftButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->items().size(), 1);
    EXPECT_FALSE(review->ownPage());
    review->nameField(0)->clear();
    review->priceField(0)->setText(QStringLiteral("۱۲۰,۰۰۰"));
    editorSaves = false;
    review->saveButton()->click();
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    dialog->accept();
    // One product: the editor on it, then the review and the import page close with true.
    ASSERT_TRUE(waitUntil([&] { return editorCalls.size() == 2; }));
    EXPECT_GT(editorCalls.at(1).id, 0);
    std::optional<QVariant> result;
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    const auto created = sentToEither("POST", "/products");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.at(0).json()["status"], "draft");
    EXPECT_EQ(created.at(0).json()["price"], 120000);
    // An emptied name is the post's title.
    EXPECT_EQ(created.at(0).json()["name"], "گلیم دست\u200cساز مدل 4");
    EXPECT_TRUE(sentToEither("/product-import/instagram/import").empty());
}

TEST_F(ImportSourcesTest, TheOwnPagesPostsAreImportedByTheBackendInOneRequest)
{
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    for (int i = 0; i < 4; ++i)
        tapTile(i);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->items().size(), 4);
    EXPECT_TRUE(review->ownPage());
    review->nameField(1)->clear();
    review->priceField(2)->setText(QStringLiteral("به زودی"));
    review->saveButton()->click();
    EXPECT_FALSE(review->progressBar()->isVisible());
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("instagramSaveResultText"))->text(),
              AppFormatters::integer(4) + QStringLiteral(" محصول پیش‌نویس شد."));
    dialog->accept();
    std::optional<QVariant> result;
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    const auto imported = sentToEither("POST", "/product-import/instagram/import");
    ASSERT_EQ(imported.size(), 1u);
    const Json items = imported.at(0).json()["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1]["name"], "");
    EXPECT_FALSE(items[2].contains("price"));
    EXPECT_TRUE(items[0].contains("price"));
    EXPECT_EQ(items[0]["image_urls"].size(), 1u);
    EXPECT_TRUE(sentToEither("POST", "/products").empty());
    {
        // Each draft keeps its post's picture.
        std::lock_guard lock(primary->mutex());
        const Json& products = primary->data()["products"];
        ASSERT_GE(products.size(), 4u);
        for (std::size_t i = products.size() - 4; i < products.size(); ++i) {
            ASSERT_EQ(products[i]["images"].size(), 1u);
            EXPECT_TRUE(products[i]["images"][0]["url"].get<std::string>().starts_with("/product-import/instagram/media/Tw"));
            EXPECT_EQ(products[i]["primary_image"], products[i]["images"][0]);
        }
    }
    // More than one product: no editor.
    EXPECT_TRUE(editorCalls.empty());
}

TEST_F(ImportSourcesTest, ABackendImportThatCreatedNothingStaysWithItsFirstError)
{
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    tapTile(0);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    primary->script("POST", "/product-import/instagram/import",
                    Reply::json(Json{{"data", Json{{"created", Json::array()}, {"errors", Json::array({Json{{"message", "تصویر دریافت نشد."}}})}}}}));
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !review->actions().isBusy(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("تصویر دریافت نشد."));
    EXPECT_EQ(navigator->currentPage(), review);
}

TEST_F(ImportSourcesTest, ABackendImportThatAnsweredNothingStillReportsAndCloses)
{
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    tapTile(0);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    primary->script("POST", "/product-import/instagram/import", Reply::json(Json{{"data", Json::object()}}));
    review->saveButton()->click();
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("instagramSaveResultText"))->text(),
              AppFormatters::integer(0) + QStringLiteral(" محصول پیش‌نویس شد."));
    dialog->accept();
    std::optional<QVariant> result;
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_TRUE(editorCalls.empty());
}

TEST_F(ImportSourcesTest, AClientSaveThatSavedNothingStaysWithTheFirstFailure)
{
    openInstagram(false);
    resolve(QStringLiteral("@sample_shop"));
    tapTile(0);
    tapTile(2);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    EXPECT_FALSE(review->ownPage());
    primary->script("POST", "/products", Reply::validation("name", "نام تکراری است."));
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return review->actions().isBusy(); }));
    EXPECT_TRUE(review->progressBar()->isVisibleTo(review));
    ASSERT_TRUE(waitUntil([&] { return !review->actions().isBusy(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("نام تکراری است."));
    EXPECT_EQ(navigator->currentPage(), review);
    // Each post was tried once, one after the other.
    EXPECT_EQ(sentToEither("POST", "/products").size(), 2u);
}

} // namespace
