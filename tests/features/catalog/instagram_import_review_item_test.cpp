/*
 * Checks how an Instagram post becomes a product draft, both directly and through the review item
 * whose fields can be edited first. One sample post feeds the tests, which alter copies of it and
 * compare the resulting draft and backend payload. The two outputs differ on an emptied name: the
 * payload carries it empty, while the draft takes the title from the post.
 */
#include "config/app_config.h"
#include "features/catalog/product_import/instagram_import_review_page.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::catalog;

namespace {

// The outer blanks and the line break in the caption tell the two derived texts apart: the name is
// the first line trimmed, the description the caption as it stands.
InstagramImportPost samplePost()
{
    InstagramImportPost post;
    post.id = QStringLiteral("17901");
    post.caption = QStringLiteral("  شال ابریشمی\nقیمت ۴۵۰ هزار  ");
    post.imageUrls = {QStringLiteral("https://i/1.jpg"), QStringLiteral("https://i/2.jpg")};
    post.suggestedPrice = 450000;
    return post;
}

TEST(InstagramImportReviewItemTest, APostBecomesAnEditorDraftWithItsTitleAndCaption)
{
    const ProductImportDraft draft = draftFromInstagramPost(samplePost());
    EXPECT_EQ(draft.name, QStringLiteral("شال ابریشمی"));
    // No suggested description: the whole caption, untrimmed.
    EXPECT_EQ(draft.description, QStringLiteral("  شال ابریشمی\nقیمت ۴۵۰ هزار  "));
    EXPECT_EQ(draft.type, QStringLiteral("simple"));
    EXPECT_EQ(draft.price, 450000);
    EXPECT_EQ(draft.imageUrls.size(), 2);
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("اینستاگرام"));
}

TEST(InstagramImportReviewItemTest, TheBackendsOwnMediaPathsAreOnTheApiOrigin)
{
    InstagramImportPost post = samplePost();
    post.imageUrls = {QStringLiteral("/product-import/instagram/media/a.jpg"), QStringLiteral("https://cdn.example/b.jpg")};
    const QUrl api(AppConfig::apiBaseUrl());
    // Both routes to a draft keep one rule: a path without a host gets the API's host and port,
    // and a full address passes unchanged.
    for (const QStringList& urls : {draftFromInstagramPost(post).imageUrls, InstagramImportReviewItem::fromPost(post).toDraft().imageUrls}) {
        ASSERT_EQ(urls.size(), 2);
        const QUrl first(urls.at(0));
        EXPECT_EQ(first.host(), api.host());
        EXPECT_EQ(first.port(), api.port());
        EXPECT_TRUE(urls.at(0).endsWith(QStringLiteral("/product-import/instagram/media/a.jpg")));
        EXPECT_EQ(urls.at(1), QStringLiteral("https://cdn.example/b.jpg"));
    }
}

TEST(InstagramImportReviewItemTest, TheFieldsAsTypedGoToTheBackendAndToTheClientSave)
{
    // Price text may hold Persian digits and a comma or space between groups, so "۱۲۰,۰۰۰" and
    // "120 000" both give 120000. Words or blanks give no price, and the payload then has no price
    // key at all.
    struct Case
    {
        QString name;
        QString price;
        QString sentName;
        std::optional<double> sentPrice;
        QString savedName;
    };
    const Case cases[] = {
        {QStringLiteral(" شال "), QStringLiteral("۱۲۰,۰۰۰"), QStringLiteral("شال"), 120000, QStringLiteral("شال")},
        {QString(), QStringLiteral("120 000"), QString(), 120000, QStringLiteral("شال ابریشمی")},
        {QStringLiteral("x"), QStringLiteral("به زودی"), QStringLiteral("x"), std::nullopt, QStringLiteral("x")},
        {QStringLiteral("x"), QStringLiteral("  "), QStringLiteral("x"), std::nullopt, QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        InstagramImportReviewItem item = InstagramImportReviewItem::fromPost(samplePost());
        EXPECT_EQ(item.price, QStringLiteral("450000"));
        item.name = c.name;
        item.description = QStringLiteral("  ");
        item.price = c.price;
        const Json payload = item.toImportPayload();
        EXPECT_EQ(QString::fromStdString(payload["post_id"].get<std::string>()), QStringLiteral("17901"));
        EXPECT_EQ(QString::fromStdString(payload["name"].get<std::string>()), c.sentName);
        EXPECT_EQ(payload.contains("price"), c.sentPrice.has_value());
        if (c.sentPrice)
            EXPECT_EQ(payload["price"].get<double>(), *c.sentPrice);
        EXPECT_EQ(payload["image_urls"].size(), 2u);
        const ProductImportDraft draft = item.toDraft();
        EXPECT_EQ(draft.name, c.savedName);
        // An empty description is the name.
        EXPECT_EQ(draft.description, c.savedName);
        EXPECT_EQ(draft.price, c.sentPrice);
    }
    // A suggested price of zero counts as no price, so the field starts empty instead of showing
    // 0.
    InstagramImportPost free = samplePost();
    free.suggestedPrice = 0;
    EXPECT_TRUE(InstagramImportReviewItem::fromPost(free).price.isEmpty());
}

} // namespace
