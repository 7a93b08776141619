#include "import_sources_fixture.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Follows the connected page through three listings: the first page, a second one asked for while
// another press is tried, and a last one that brings only known posts. A fresh resolve then has to
// start from an empty grid.
TEST_F(ImportSourcesTest, TheStoresOwnPageListsThroughTheBackendPageByPage)
{
    openInstagram();
    EXPECT_EQ(importPage->connectedUsername(), QStringLiteral("termeh.wear"));
    EXPECT_TRUE(noticeText().contains(QStringLiteral("termeh.wear")));
    EXPECT_FALSE(importPage->findChild<QWidget*>(QStringLiteral("importSiteAddress"))->isVisibleTo(importPage));

    // Typed with an at sign and capitals, it still matches the connected termeh.wear, so the posts
    // come from the backend.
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
    // Calls the loader directly, since the disabled button would swallow a click. It has to return
    // while the first request is still held, and the two listings counted below show that it sent
    // none.
    run(importPage->loadMoreInstagramPosts());
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return !importPage->instagramLoadingMore(); }));
    EXPECT_EQ(importPage->instagramPosts().size(), 24);
    EXPECT_EQ(importPage->selectedPosts().size(), 2);
    const auto listed = sentToEither("GET", kProfile);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FALSE(listed.at(0).queryValue("cursor"));
    // The cursor comes from the first page's answer; the first request itself carries none.
    EXPECT_EQ(listed.at(1).queryValue("cursor"), "12");

    // A next page of posts already listed adds nothing, but the cursor moves on.
    Json repeated = Json::array();
    // Three known ids with another picture address: posts are recognised by id, so the changed
    // picture does not make them new and the grid stays at 24.
    for (const auto& post : importPage->instagramPosts().mid(0, 3))
        repeated.push_back(Json{{"id", post.id.toStdString()}, {"image_urls", Json::array({"http://img.test/x.jpg"})}});
    primary->script("GET", kProfile, Reply::json(Json{{"data", repeated}, {"meta", Json{{"has_more", false}}}}), 1);
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !importPage->instagramHasMore(); }));
    EXPECT_EQ(importPage->instagramPosts().size(), 24);
    EXPECT_FALSE(importPage->morePostsButton()->isVisibleTo(importPage));

    // A new resolve empties the grid and the selection before it fetches.
    auto held = primary->hold("GET", kProfile);
    // Typed and clicked step by step, because the page has to be looked at while its request is
    // held.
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

// Lists the page again while its next page is still on the way. The answer belongs to the emptied
// grid, so it must neither add posts nor leave the new grid marked as loading.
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
    // The new listing ends the loading state by itself, without waiting for the old answer, so the
    // owner can ask for more at once.
    EXPECT_FALSE(importPage->instagramLoadingMore());
    EXPECT_TRUE(importPage->morePostsButton()->isEnabled());
    // The late answer for the grid that was emptied adds nothing to the new one.
    more->release();
    // Both waits are needed before the count is read: the late answer first has to arrive and be
    // handled, or 12 posts would prove nothing.
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(importPage->instagramPosts().size(), 12);
    EXPECT_TRUE(importPage->instagramHasMore());
    // The next page is asked for again, from the new first page's cursor.
    importPage->morePostsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return importPage->instagramPosts().size() == 24; }));
    const auto listed = sentToEither("GET", kProfile);
    // Four listings: the first page, the next page that was dropped, the first page again and its
    // next page. The last one starts from cursor 12 and not from where the dropped one would have
    // led.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.at(3).queryValue("cursor"), "12");
}

TEST_F(ImportSourcesTest, APublicPageIsReadFromTheDeviceWithNoNextPageOffered)
{
    // Opened without a connected page, so the notice says that there is none and every lookup is
    // made by the device.
    openInstagram(false);
    EXPECT_FALSE(importPage->connectedUsername());
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("پیج متصل ندارید")));
    resolve(QStringLiteral("https://www.instagram.com/Sample_Shop/"));
    ASSERT_EQ(importPage->instagramPosts().size(), 13);
    EXPECT_FALSE(importPage->instagramOwnPage());
    // The name is taken out of the address and put in lower case, so Sample_Shop becomes
    // sample_shop.
    EXPECT_EQ(importPage->instagramPageUsername(), QStringLiteral("sample_shop"));
    // Instagram says there is more, but its public profile takes no cursor.
    EXPECT_TRUE(importPage->instagramHasMore());
    EXPECT_FALSE(importPage->morePostsButton()->isVisibleTo(importPage));
    EXPECT_TRUE(sentToEither(kProfile).empty());

    // Three failures, each with its own text: a page that is missing or private, an empty entry of
    // blanks only, and an address of another site.
    resolve(QStringLiteral("@private_page"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("پیج اینستاگرام پیدا نشد یا خصوصی است."));
    EXPECT_TRUE(importPage->instagramPosts().isEmpty());
    resolve(QStringLiteral("   "));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("لینک پست یا @پیج را وارد کنید."));
    resolve(QStringLiteral("https://example.com/p/x"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("فقط لینک‌های اینستاگرام پشتیبانی می‌شوند."));
}

// Takes one public post along both ways out of its preview: first into the product form as an
// unsaved draft, then through the review page to a product created by the device.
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
    // The name holds a zero-width non-joiner, written as an escape because it cannot be seen; the
    // comparison fails without it.
    EXPECT_EQ(json::text(editorCalls.at(0).record.value_or(Json()), "name"), QStringLiteral("گلیم دست\u200cساز مدل 4"));

    importPage->previewDraftButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->items().size(), 1);
    EXPECT_FALSE(review->ownPage());
    review->nameField(0)->clear();
    // Persian digits with a thousands comma, which the request below has to carry as the plain
    // number 120000.
    review->priceField(0)->setText(QStringLiteral("۱۲۰,۰۰۰"));
    // The editor opened after the save is left without saving. The import page still closes with
    // true, since the product already exists by then.
    editorSaves = false;
    review->saveButton()->click();
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    dialog->accept();
    // One product: the editor on it, then the review and the import page close with true.
    ASSERT_TRUE(waitUntil([&] { return editorCalls.size() == 2; }));
    // The form call earlier carried a record to fill in; this one carries the id of the product
    // just created.
    EXPECT_GT(editorCalls.at(1).id, 0);
    std::optional<QVariant> result;
    // The result is kept from inside the wait, so that the value which ended the wait is the one
    // checked after it.
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    const auto created = sentToEither("POST", "/products");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.at(0).json()["status"], "draft");
    EXPECT_EQ(created.at(0).json()["price"], 120000);
    // An emptied name is the post's title.
    EXPECT_EQ(created.at(0).json()["name"], "گلیم دست\u200cساز مدل 4");
    EXPECT_TRUE(sentToEither("/product-import/instagram/import").empty());
    // The post page names its picture by a path: it is on Instagram, not on any marketplace.
    const auto attached = sentToEither("POST", "/products/" + std::to_string(editorCalls.at(1).id) + "/images");
    ASSERT_EQ(attached.size(), 1u);
    // The path is completed with the address of the site the post was read from, and the backend
    // is given the full address to fetch.
    EXPECT_EQ(QString::fromStdString(attached.at(0).json()["url"].get<std::string>()),
              siteAddress(*web) + QStringLiteral("/media/SpPost3xY.jpg"));
}

// Posts ticked where their tiles were land on those tiles: the continue bar
// that comes with the first tick moves none of them.
TEST_F(ImportSourcesTest, PostTicksLandOnTheTilesThatWereUnderThePointer)
{
    root->resize(500, 900);
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    ASSERT_EQ(importPage->instagramPosts().size(), 12);
    catalog::InstagramPostGrid* grid = importPage->postGrid();
    auto* scroll = importPage->findChild<QScrollArea*>(QStringLiteral("importScroll"));
    // The grid's top at the top of the view, its later rows below.
    scroll->verticalScrollBar()->setValue(grid->mapTo(scroll->widget(), QPoint(0, 0)).y());
    ASSERT_TRUE(drainEvents());
    QWidget* window = grid->window();
    const auto tileAt = [&](int index) { return grid->mapTo(window, grid->tileRect(index).center()); };
    // Finds the first tile of a lower row, the first whose top lies below the bottom of tile 0.
    // The number of columns follows from the width, so it is not fixed here.
    int next = 1;
    while (next < 12 && grid->tileRect(next).top() <= grid->tileRect(0).bottom())
        ++next;
    ASSERT_LT(next, 12);
    // Both points are taken before the first tick and used as they are, like a pointer already on
    // its way to the next tile.
    const QPoint first = tileAt(0);
    const QPoint below = tileAt(next);
    const QList<InstagramImportPost>& posts = importPage->instagramPosts();
    // Sent to the window and not to the grid, so the click lands on whatever lies at that point,
    // as a real one would.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, first);
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(ids(importPage->selectedPosts()), QStringList{posts.at(0).id});
    ASSERT_TRUE(importPage->continueButton()->isVisible());
    EXPECT_EQ(tileAt(next), below);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, below);
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(ids(importPage->selectedPosts()), (QStringList{posts.at(0).id, posts.at(next).id}));
}

// Quick ticks on every tile in view, the middle of the grid's last row just
// above the bottom of the view: the continue bar that comes with the first
// tick covers none of them.
TEST_F(ImportSourcesTest, TicksOnEveryTileInViewTickThemAll)
{
    root->resize(500, 640);
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    const QList<InstagramImportPost>& posts = importPage->instagramPosts();
    ASSERT_EQ(posts.size(), 12);
    catalog::InstagramPostGrid* grid = importPage->postGrid();
    auto* scroll = importPage->findChild<QScrollArea*>(QStringLiteral("importScroll"));
    QWidget* view = scroll->viewport();
    // The middle of the last tile, measured in the scrolled content. With a middle at 900 and a
    // view 400 high the bar goes to 520, which shows that middle at 380, 20 above the bottom edge.
    const int lastMiddle = grid->mapTo(scroll->widget(), grid->tileRect(11).center()).y();
    scroll->verticalScrollBar()->setValue(lastMiddle + 20 - view->height());
    ASSERT_TRUE(drainEvents());
    // A scroll bar cuts a value off at its range, so this makes sure that the wanted position was
    // really reached.
    ASSERT_EQ(scroll->verticalScrollBar()->value(), lastMiddle + 20 - view->height());
    QWidget* window = grid->window();
    const QRect inView(view->mapTo(window, QPoint(0, 0)), view->size());
    QList<QPoint> points;
    QStringList ticked;
    // Collects the middles of the tiles inside the view before any click. A tile whose middle is
    // outside is left out, since a click there would hit something else.
    for (int i = 0; i < 12; ++i) {
        const QPoint at = grid->mapTo(window, grid->tileRect(i).center());
        if (inView.contains(at)) {
            points << at;
            ticked << posts.at(i).id;
        }
    }
    // Guards the test itself: with few tiles in view, or without the last one, the bar could cover
    // nothing and the test would pass for no reason.
    ASSERT_GE(points.size(), 6);
    ASSERT_EQ(ticked.last(), posts.at(11).id);
    for (const QPoint& at : std::as_const(points)) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(drainEvents());
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(ids(importPage->selectedPosts()), ticked);
    EXPECT_TRUE(importPage->continueButton()->isVisible());
    // A click that met the continue bar instead of a tile would have opened the review page.
    EXPECT_EQ(navigator->currentPage(), importPage);
}

// The grid's clear button hides itself once it cleared the ticks: the page
// does not scroll to whatever control would take its focus next.
TEST_F(ImportSourcesTest, TheGridsClearButtonMovesNoTile)
{
    root->resize(500, 640);
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    ASSERT_EQ(importPage->instagramPosts().size(), 12);
    catalog::InstagramPostGrid* grid = importPage->postGrid();
    auto* scroll = importPage->findChild<QScrollArea*>(QStringLiteral("importScroll"));
    QScrollBar* bar = scroll->verticalScrollBar();
    // The grid's header at the top of the view, its last rows below it.
    auto* clear = importPage->findChild<QPushButton*>(QStringLiteral("instagramClearSelection"));
    bar->setValue(clear->mapTo(scroll->widget(), QPoint(0, 0)).y());
    ASSERT_TRUE(drainEvents());
    QWidget* window = grid->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, grid->mapTo(window, grid->tileRect(0).center()));
    ASSERT_TRUE(drainEvents());
    ASSERT_EQ(importPage->selectedPosts().size(), 1);
    // Read after the tick, so that only a movement caused by the clear button counts.
    const int value = bar->value();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, clear->mapTo(window, clear->rect().center()));
    // Lets the change of focus, and any scrolling that follows it, happen before the bar is read
    // again.
    ASSERT_TRUE(drainEvents());
    EXPECT_TRUE(importPage->selectedPosts().isEmpty());
    EXPECT_EQ(bar->value(), value);
}

// Four ticked posts go to the backend in one request, which creates the products with their
// pictures; the device creates none itself.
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
    // Fields 1 and 2 cover the two odd inputs. The emptied name is sent as an empty string, while
    // the price that is no number is left out of its item altogether.
    review->nameField(1)->clear();
    review->priceField(2)->setText(QStringLiteral("به زودی"));
    review->saveButton()->click();
    // One request has no steps to count, so the bar of the post-by-post save stays away.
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
        // Needed by the loop below as well: with fewer than four products the unsigned subtraction
        // would wrap round.
        ASSERT_GE(products.size(), 4u);
        // The four drafts are looked for at the end of the backend's product list, where new ones
        // are added.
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
    // The request itself succeeds, but nothing was created and an error is listed. The review
    // therefore has to judge by the content of the answer and not by its status.
    primary->script("POST", "/product-import/instagram/import",
                    Reply::json(Json{{"data", Json{{"created", Json::array()}, {"errors", Json::array({Json{{"message", "تصویر دریافت نشد."}}})}}}}));
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !review->actions().isBusy(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("تصویر دریافت نشد."));
    EXPECT_EQ(navigator->currentPage(), review);
}

// Here the answer names neither products nor errors. With no error to show, the review reports 0
// drafts and closes with true, unlike the test above, where an error keeps it open.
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
    // Scripted without a count, so both creates get the same refusal.
    primary->script("POST", "/products", Reply::validation("name", "نام تکراری است."));
    review->saveButton()->click();
    // Waits for the save to begin before waiting for its end; the second wait alone could succeed
    // before anything had started.
    ASSERT_TRUE(waitUntil([&] { return review->actions().isBusy(); }));
    EXPECT_TRUE(review->progressBar()->isVisibleTo(review));
    ASSERT_TRUE(waitUntil([&] { return !review->actions().isBusy(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("نام تکراری است."));
    EXPECT_EQ(navigator->currentPage(), review);
    // Each post was tried once, one after the other.
    EXPECT_EQ(sentToEither("POST", "/products").size(), 2u);
}

// The names the device save sent, in order.
std::vector<std::string> createdNames(const std::vector<devserver::RecordedRequest>& requests)
{
    // A request without a name adds an empty string, so the list keeps one entry for each request
    // and its order can be compared.
    std::vector<std::string> names;
    for (const auto& request : requests)
        names.push_back(request.json().value("name", std::string()));
    return names;
}

// Separates a refused save from one whose answer was lost. The refused ones may be tried again,
// while repeating the lost one could create the product twice.
TEST_F(ImportSourcesTest, APostWhoseSaveMayHaveLandedIsNeverSentAgain)
{
    openInstagram(false);
    resolve(QStringLiteral("@sample_shop"));
    for (int i = 0; i < 3; ++i)
        tapTile(i);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    for (int i = 0; i < 3; ++i)
        review->nameField(i)->setText(QStringLiteral("پست ") + QString::number(i + 1));
    // The first answer is lost on the way; the other two are refused (the
    // newest script answers first).
    primary->script("POST", "/products", Reply::error(500, "سرور در دسترس نیست."), 2);
    // Used up by the first create, after which the two refusals scripted above answer the second
    // and third.
    primary->script("POST", "/products", Reply::closeSilently(), 1);
    review->saveButton()->click();
    // Waits for the error text too, since the page is also not busy before the save has started.
    ASSERT_TRUE(waitUntil([&] { return !review->actions().isBusy() && !review->errorText().isEmpty(); }));
    // Nothing surely saved and two refused: the review stays, the first post
    // marked as maybe saved and no longer editable.
    EXPECT_EQ(review->errorText(), QStringLiteral("سرور در دسترس نیست."));
    EXPECT_EQ(navigator->currentPage(), review);
    EXPECT_TRUE(review->outcomeLabel(0)->text().startsWith(QStringLiteral("معلوم نیست")));
    // The first post is closed for editing because it will not be sent again; the refused ones
    // stay open to be corrected.
    EXPECT_TRUE(review->nameField(0)->isReadOnly());
    EXPECT_FALSE(review->nameField(1)->isReadOnly());

    // From here the backend answers by itself, so the second press can succeed.
    primary->clearScripts();
    review->saveButton()->click();
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    const QString text = dialog->findChild<QLabel*>(QStringLiteral("instagramSaveResultText"))->text();
    // Counts the two sure drafts only; the post with the unknown outcome is mentioned apart, in
    // the same text.
    EXPECT_TRUE(text.startsWith(AppFormatters::integer(2) + QStringLiteral(" محصول پیش‌نویس شد."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("معلوم نیست"))) << text.toStdString();
    dialog->accept();
    std::optional<QVariant> result;
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    // The post that may have landed went once; the refused ones once more.
    EXPECT_EQ(createdNames(sentToEither("POST", "/products")),
              (std::vector<std::string>{"پست 1", "پست 2", "پست 3", "پست 2", "پست 3"}));
    EXPECT_TRUE(editorCalls.empty());
}

// The fields are read when a post's turn comes and not all at the press of the save button, so an
// edit made during the save still counts.
TEST_F(ImportSourcesTest, EachPostIsSentAsItsFieldsAreWhenItsTurnComes)
{
    openInstagram(false);
    resolve(QStringLiteral("@sample_shop"));
    tapTile(0);
    tapTile(1);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    review->nameField(0)->setText(QStringLiteral("اول"));
    review->nameField(1)->setText(QStringLiteral("دوم"));
    // Stops the first create on its way, which leaves time to edit the second post before it is
    // sent.
    const auto held = primary->hold("POST", "/products");
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    // Typed while the first post is on its way: the second goes as typed.
    EXPECT_FALSE(review->nameField(1)->isReadOnly());
    review->nameField(1)->setText(QStringLiteral("دوم ویرایش‌شده"));
    review->priceField(1)->setText(QStringLiteral("۷۵,۰۰۰"));
    held->release();
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return closedWith().has_value(); }));
    const auto created = sentToEither("POST", "/products");
    EXPECT_EQ(createdNames(created), (std::vector<std::string>{"اول", "دوم ویرایش‌شده"}));
    ASSERT_EQ(created.size(), 2u);
    // The price typed during the save went along with the name, as the number 75000.
    EXPECT_EQ(created.at(1).json()["price"], 75000);
}

TEST_F(ImportSourcesTest, ABackendImportWhoseOutcomeIsUnknownIsNotSentAgain)
{
    openInstagram();
    resolve(QStringLiteral("@termeh.wear"));
    tapTile(0);
    tapTile(1);
    importPage->continueButton()->click();
    InstagramImportReviewPage* review = reviewPage();
    ASSERT_TRUE(review);
    // The connection is closed without an answer, so the device cannot tell whether the backend
    // imported the posts.
    primary->script("POST", "/product-import/instagram/import", Reply::closeSilently(), 1);
    review->saveButton()->click();
    // Both posts may have been created: the review says so and closes, so
    // the product list is what the owner sees next.
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("instagramSaveResultDialog"));
    ASSERT_TRUE(dialog);
    const QString text = dialog->findChild<QLabel*>(QStringLiteral("instagramSaveResultText"))->text();
    // A single request carried both posts, so both count as unknown.
    EXPECT_TRUE(text.contains(AppFormatters::integer(2) + QStringLiteral(" مورد معلوم نیست"))) << text.toStdString();
    dialog->accept();
    std::optional<QVariant> result;
    ASSERT_TRUE(waitUntil([&] { return (result = closedWith()).has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(sentToEither("POST", "/product-import/instagram/import").size(), 1u);
}

// The notice's retry button on screen, if any (one it replaced may wait to be deleted).
QPushButton* shownRetry(QWidget* page)
{
    // A hidden button is passed over, and a null result means that no retry is offered now.
    for (QPushButton* button : page->findChildren<QPushButton*>(QStringLiteral("instagramContextRetry"))) {
        if (button->isVisibleTo(page))
            return button;
    }
    return nullptr;
}

// A context that could not be read must not look like a store without a page. Each failure has to
// give the reading error with a retry button, and once the backend answers properly, the retry has
// to bring the page's name.
TEST_F(ImportSourcesTest, AContextThatCannotBeReadIsAFailureWithRetryNotANoPageNotice)
{
    selectStore(2);
    openImport();
    // Starts as a proper JSON reply and only has its body swapped for one that stops in the middle
    // of a string, so the failure comes from parsing and not from the transport.
    Reply notJson = Reply::json(Json::object());
    notJson.body = R"({"data":{"connected_username":"termeh)";
    struct Case
    {
        const char* name;
        Reply reply;
    };
    // One case for each stage at which reading can fail: the status, the connection, the parsing
    // and the shape of the data, where an array stands in place of an object.
    const Case cases[] = {
        {"a refusal", Reply::error(503, "سرویس موقتاً در دسترس نیست.")},
        {"no server answering", Reply::closeSilently()},
        {"an answer cut short", notJson},
        {"data of the wrong shape", Reply::json(Json{{"data", Json::array()}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on both servers, so the failure is met whichever of them is asked.
        scriptEither("GET", "/product-import/instagram/context", c.reply);
        // Another source, then Instagram again: the context is read anew.
        if (importPage->source())
            importPage->chooseSource(ImportSource::site);
        // Choosing Instagram is what starts the reading. In the first round no source is chosen
        // yet, so the detour through the site source is skipped.
        importPage->chooseSource(ImportSource::instagram);
        ASSERT_TRUE(waitUntil([&] { return importPage->instagramContext().hasError(); }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(noticeText().contains(QStringLiteral("پیج متصل ندارید"))) << noticeText().toStdString();
        EXPECT_TRUE(noticeText().startsWith(QStringLiteral("پیج متصل فروشگاه خوانده نشد: "))) << noticeText().toStdString();
        EXPECT_FALSE(importPage->connectedUsername());
        ASSERT_TRUE(shownRetry(importPage));
        // Both servers answer normally again after each case. After the last one the failed notice
        // is still on screen, and its button is the one pressed below.
        primary->clearScripts();
        fallback->clearScripts();
    }
    // Read again, the store's page is named.
    shownRetry(importPage)->click();
    ASSERT_TRUE(waitUntil([&] { return importPage->instagramContext().hasContent(); }));
    EXPECT_EQ(importPage->connectedUsername(), QStringLiteral("termeh.wear"));
    // The notice is replaced once the click that asked has returned.
    EXPECT_TRUE(waitUntil([&] { return noticeText().contains(QStringLiteral("termeh.wear")) && !shownRetry(importPage); }))
        << noticeText().toStdString();
}

} // namespace
