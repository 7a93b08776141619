/*
 * Checks the last step of a product import: drafts become editable review items, the user corrects
 * them, and a save posts them one after another. The item test covers how typed prices are read
 * and how an item turns back into a draft. The page tests press the page's own buttons against the
 * local backend, then compare the posted bodies, the texts shown and the value the page closes
 * with. Replies are scripted or held before the save click, and the close value is read once the
 * page's task is ready. Saved, refused and unknown outcomes stay apart because they decide what
 * may be sent again.
 */
#include "import_page_fixture.h"

#include "core/l10n/app_formatters.h"

#include <QPlainTextEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using catalog::CatalogImportReviewItem;
using catalog::CatalogImportReviewPage;

namespace {

// Without a price the draft holds an empty optional, not zero; the zero appears later, in the
// posted body.
ProductImportDraft simple(const QString& name, std::optional<double> price = std::nullopt)
{
    ProductImportDraft draft;
    draft.name = name;
    draft.price = price;
    draft.sourceLabel = QStringLiteral("باسلام");
    return draft;
}

// With spanning false the draft still has its attribute and two variants, but no attribute that
// makes variants, and the save refuses it before any request.
ProductImportDraft variable(const QString& name, bool spanning = true)
{
    ProductImportDraft draft = simple(name);
    draft.type = QStringLiteral("variable");
    draft.attributes = {{QStringLiteral("رنگ"), {QStringLiteral("قرمز"), QStringLiteral("آبی")}, spanning}};
    // The colours are plain char literals, so they go through fromUtf8 to become text.
    for (const char* colour : {"قرمز", "آبی"}) {
        ProductImportVariant v;
        v.attributes = {{QStringLiteral("رنگ"), QString::fromUtf8(colour) + QLatin1Char(' ') + name}};
        v.price = 1000;
        draft.variants << v;
    }
    return draft;
}

TEST(CatalogImportReviewItemTest, PricesAreReadAsTheUserTypedThem)
{
    struct Case
    {
        const char* name;
        QString typed;
        std::optional<double> price;
    };
    const Case cases[] = {
        {"Persian digits with commas", QStringLiteral("۱,۲۵۰,۰۰۰"), 1250000},
        {"Arabic digits and the Arabic comma", QStringLiteral("٤٥٠،٠٠٠"), 450000},
        {"the Persian thousands separator and spaces", QStringLiteral(" ۹۹٬۵۰۰ "), 99500},
        {"a fraction", QStringLiteral("12.5"), 12.5},
        {"empty", QString(), std::nullopt},
        {"letters", QStringLiteral("ارزان"), std::nullopt},
    };
    // The trace prints the case's name on a failure, as the typed texts are hard to tell apart in
    // a log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CatalogImportReviewItem::cleanPrice(c.typed), c.price);
    }

    CatalogImportReviewItem item = CatalogImportReviewItem::fromDraft(simple(QStringLiteral("گلدان"), 45000));
    // The field is filled with bare digits, without separators or a trailing fraction, so it reads
    // back as the same number.
    EXPECT_EQ(item.price, QStringLiteral("45000"));
    // A cleared or unreadable field keeps the imported price; blank texts keep the draft's.
    item.price.clear();
    item.name = QStringLiteral("  ");
    EXPECT_EQ(item.toDraft().price, 45000);
    EXPECT_EQ(item.toDraft().name, QStringLiteral("گلدان"));
    // The draft has no description of its own, so its name is used for it.
    EXPECT_EQ(item.toDraft().description, QStringLiteral("گلدان"));
    item.price = QStringLiteral("۱,۲۵۰,۰۰۰");
    item.name = QStringLiteral(" گلدان آبی ");
    EXPECT_EQ(item.toDraft().price, 1250000);
    EXPECT_EQ(item.toDraft().name, QStringLiteral("گلدان آبی"));

    // A variable draft's price field is neither filled nor read, with or without variants.
    ProductImportDraft bare = variable(QStringLiteral("شال"));
    // The type stays "variable" with the variants gone. That parts the two rules: hasVariants()
    // turns false, yet the price field is still ignored, so the typed 900 leaves the draft's 500
    // in place.
    bare.variants.clear();
    bare.price = 500;
    CatalogImportReviewItem loose = CatalogImportReviewItem::fromDraft(bare);
    EXPECT_TRUE(loose.price.isEmpty());
    EXPECT_FALSE(loose.hasVariants());
    loose.price = QStringLiteral("900");
    EXPECT_EQ(loose.toDraft().price, 500);
    EXPECT_TRUE(CatalogImportReviewItem::fromDraft(variable(QStringLiteral("روسری"))).hasVariants());
}

// Fixture for the review page alone, without the import page before it. A test opens the page with
// its drafts, saves, and reads back what the servers received; the snack bars, the editor calls
// and the closing task come from the base class.
class CatalogImportReviewPageTest : public ImportPageTest
{
protected:
    // Clears the primary's recorded requests first, so that posted() counts this page's saves.
    // push() then waits until the page has content and is idle, and keeps the task that
    // closedWith() reads.
    CatalogImportReviewPage* openReview(QList<ProductImportDraft> drafts)
    {
        primary->clearRequests();
        review = push(new CatalogImportReviewPage(*session, std::move(drafts), ImportHttpClient::create()));
        return review;
    }

    // Presses save and answers the result dialog; its text.
    QString saveAndAnswer()
    {
        // Works for a save with at least one product surely saved; otherwise no result dialog
        // opens, and the tests click the button themselves.
        review->saveButton()->click();
        auto* dialog = waitForOpen<AppDialog>(QStringLiteral("saveResultDialog"));
        // An empty text makes the caller's comparison fail, where a null dialog would crash the
        // next line.
        if (!dialog)
            return {};
        // The text is copied before accept() lets the page go on and be done with the dialog.
        const QString text = dialog->findChild<QLabel*>(QStringLiteral("saveResultText"))->text();
        dialog->accept();
        return text;
    }

    // Looks at both servers, so a product sent again to the fallback would show up in the count.
    // The primary's bodies come first, then the fallback's; an index therefore tells the order of
    // sending only while the products go to one server.
    std::vector<Json> posted() const
    {
        std::vector<Json> bodies;
        for (const auto* server : {primary.get(), fallback.get()}) {
            for (const auto& request : server->requestsTo("/products")) {
                if (request.method == "POST")
                    bodies.push_back(request.json());
            }
        }
        return bodies;
    }

    // Null until openReview(); saveAndAnswer() uses it unchecked.
    CatalogImportReviewPage* review = nullptr;
};

TEST_F(CatalogImportReviewPageTest, OneSavedProductOpensInTheEditorAndTheReviewStillClosesWithTrue)
{
    openReview({simple(QStringLiteral("گلدان یکتا"), 45000)});
    EXPECT_EQ(review->title(), QStringLiteral("مرور ") + AppFormatters::integer(1) + QStringLiteral(" محصول"));
    EXPECT_EQ(saveAndAnswer(), AppFormatters::integer(1) + QStringLiteral(" محصول ذخیره شد."));
    // closedWith() is empty while the page is open and moves the task out once it is ready, so the
    // wait comes first and the value is read one time.
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    // The editor on the new product yields false; something was saved all the same.
    EXPECT_EQ(closedWith(), QVariant(true));
    ASSERT_EQ(editorCalls.size(), 1u);
    const auto bodies = posted();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["status"], "draft");
    EXPECT_EQ(bodies[0]["price"], 45000);
    // The lock covers the walk through the backend's products. The pointer leads into that data,
    // so it holds only as long as the product list is not changed.
    const auto* created = [&]() -> const Json* {
        std::lock_guard lock(primary->mutex());
        for (const Json& product : primary->data()["products"]) {
            if (product.value("name", std::string()) == "گلدان یکتا")
                return &product;
        }
        return nullptr;
    }();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(editorCalls[0].id, created->value("id", qint64(0)));
}

TEST_F(CatalogImportReviewPageTest, SomeSavedSomeFailedTellsBothAndClosesWithTrue)
{
    // The middle draft is the one to fail, which shows that a refusal does not stop the products
    // after it.
    openReview({simple(QStringLiteral("اول"), 1000), variable(QStringLiteral("بی‌ویژگی"), false), simple(QStringLiteral("سوم"))});
    review->setStatus(QStringLiteral("active"));
    EXPECT_EQ(saveAndAnswer(), AppFormatters::integer(2) + QStringLiteral(" محصول ذخیره شد.\n") + AppFormatters::integer(1)
                                   + QStringLiteral(" مورد با خطا مواجه شد."));
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    // Two products were saved, and the editor opens for a single one.
    EXPECT_TRUE(editorCalls.empty());
    // The variable draft was refused before any request.
    const auto bodies = posted();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["name"], "اول");
    EXPECT_EQ(bodies[1]["name"], "سوم");
    // This draft came without a price, and it is sent as zero rather than left out.
    EXPECT_EQ(bodies[1]["price"], 0);
    EXPECT_EQ(bodies[0]["status"], "active");
    // The account says which landed before and after the one that failed.
    EXPECT_TRUE(waitUntil([&] {
        // Matches two parts of the message instead of the whole; the number is the draft's place
        // counted from 1, so the second of three is named 2.
        return std::any_of(snacks.cbegin(), snacks.cend(), [](const QString& s) {
            return s.contains(QStringLiteral("«محصول ") + AppFormatters::integer(2) + QStringLiteral("»"))
                   && s.contains(QStringLiteral("محصول متغیر بدون ویژگی وریانت‌ساز."));
        });
    }));
}

TEST_F(CatalogImportReviewPageTest, NothingSavedKeepsThePageWithTheFirstFailureAndTriesEveryItemAgain)
{
    // No count is given, so the refusal answers both posts and lasts until clearScripts().
    primary->script("POST", "/products", Reply::error(500, "سرور در دسترس نیست."));
    openReview({simple(QStringLiteral("الف")), simple(QStringLiteral("ب"))});
    review->saveButton()->click();
    // The error alone is not enough: the page must also have let go of its busy state before the
    // button can be pressed again.
    ASSERT_TRUE(waitUntil([&] { return !review->errorText().isEmpty() && !review->actions().isBusy(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("سرور در دسترس نیست."));
    EXPECT_EQ(openWidget<AppDialog>(QStringLiteral("saveResultDialog")), nullptr);
    EXPECT_FALSE(closedWith());
    // The first failure did not end the run; the second item was tried as well.
    EXPECT_EQ(posted().size(), 2u);

    primary->clearScripts();
    EXPECT_EQ(saveAndAnswer(), AppFormatters::integer(2) + QStringLiteral(" محصول ذخیره شد."));
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    // Two refused posts and two repeated ones make four.
    EXPECT_EQ(posted().size(), 4u);
}

TEST_F(CatalogImportReviewPageTest, ASaveWhoseOutcomeIsUnknownIsNeverSentAgainAndIdsUnreadAreNotOpened)
{
    // The first answer is lost on the way; the second is a 2xx without an id
    // (the newest script answers first).
    primary->script("POST", "/products", Reply::json(Json{{"data", Json::object()}}, 201), 1);
    primary->script("POST", "/products", Reply::closeSilently(), 1);
    openReview({simple(QStringLiteral("گمشده")), simple(QStringLiteral("بی‌شناسه"))});
    const QString text = saveAndAnswer();
    // Only the start is compared, because the text goes on with the product whose outcome is
    // unknown.
    EXPECT_TRUE(text.startsWith(AppFormatters::integer(1) + QStringLiteral(" محصول ذخیره شد."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("معلوم نیست"))) << text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    // One saved with its id unknown: no editor; and each product went once.
    EXPECT_TRUE(editorCalls.empty());
    EXPECT_EQ(posted().size(), 2u);
}

// Nothing surely saved, one that may have been and two that failed: the page
// stays with the failed ones to be sent again (counted on the button), and
// the one that may have landed is never sent a second time. Left meanwhile,
// it still tells its opener to read again.
TEST_F(CatalogImportReviewPageTest, OneUnknownAndTwoFailedStayWithTheFailedToSendAgain)
{
    // The newest script answers first: the first answer is lost, the next two refused.
    primary->script("POST", "/products", Reply::error(500, "سرور در دسترس نیست."), 2);
    primary->script("POST", "/products", Reply::closeSilently(), 1);
    openReview({simple(QStringLiteral("گمشده")), simple(QStringLiteral("دوم")), simple(QStringLiteral("سوم"))});
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !review->errorText().isEmpty() && !review->actions().isBusy(); }));
    // The message is that of the first refused product, not of the lost one before it.
    EXPECT_EQ(review->errorText(), QStringLiteral("سرور در دسترس نیست."));
    EXPECT_EQ(openWidget<AppDialog>(QStringLiteral("saveResultDialog")), nullptr);
    EXPECT_FALSE(closedWith());
    // Three drafts less the one that may have landed leave two on the button.
    EXPECT_EQ(review->saveButton()->text(), QStringLiteral("ذخیره ") + AppFormatters::integer(2) + QStringLiteral(" محصول"));
    EXPECT_EQ(review->popResult(), QVariant(true));
    EXPECT_EQ(posted().size(), 3u);

    primary->clearScripts();
    const QString text = saveAndAnswer();
    EXPECT_TRUE(text.startsWith(AppFormatters::integer(2) + QStringLiteral(" محصول ذخیره شد."))) << text.toStdString();
    // The lost product is still reported after the second round, though it took no part in it.
    EXPECT_TRUE(text.contains(QStringLiteral("معلوم نیست"))) << text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    // Three bodies from the first round and two from the second; indexes 3 and 4 are therefore the
    // ones sent again, in their old order.
    const auto bodies = posted();
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[3]["name"], "دوم");
    EXPECT_EQ(bodies[4]["name"], "سوم");
}

TEST_F(CatalogImportReviewPageTest, WhileSavingTheProgressShowsAndTheReviewCannotBeLeft)
{
    openReview({simple(QStringLiteral("یک")), variable(QStringLiteral("دو"))});
    EXPECT_FALSE(review->progressBar()->isVisibleTo(review));
    // Must be in place before the click, or the first post could be answered before the busy state
    // is looked at.
    const auto held = primary->hold("POST", "/products");
    review->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return review->progressBar()->isVisibleTo(review); }));
    // The bar counts the product being sent, not those finished: it shows 1 of 2 while the first
    // answer is still held.
    EXPECT_EQ(review->progressBar()->value(), 1);
    EXPECT_EQ(review->progressBar()->maximum(), 2);
    EXPECT_FALSE(review->saveButton()->isEnabled());
    EXPECT_FALSE(review->findChild<QPushButton*>(QStringLiteral("statusActive"))->isEnabled());
    // goBack() returns true although the page stays; the snack bar and the still empty close value
    // show that leaving was turned down.
    EXPECT_TRUE(review->goBack());
    EXPECT_TRUE(waitForSnack(QStringLiteral("تا پایان ذخیره صبر کنید.")));
    EXPECT_FALSE(closedWith());
    // Still one request: the second product waits for the first one's answer.
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    held->release();
    auto* dialog = waitForOpen<AppDialog>(QStringLiteral("saveResultDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    const auto bodies = posted();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["type"], "variable");
    EXPECT_EQ(bodies[1]["variants"].size(), 2u);
}

TEST_F(CatalogImportReviewPageTest, EditingAProductChangesWhatIsSaved)
{
    openReview({simple(QStringLiteral("قدیم"), 100), variable(QStringLiteral("متغیر"))});
    EXPECT_EQ(json::text(review->list()->records()->record(1), "chip"),
              QStringLiteral("متغیر — ") + AppFormatters::integer(2) + QStringLiteral(" وریانت"));
    // Emitting the signal stands in for a tap on the row.
    emit review->list()->rowActivated(0);
    auto* dialog = waitForOpen<AppDialog>(QStringLiteral("reviewItemDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("reviewName"))->setText(QStringLiteral("جدید"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("reviewDescription"))->setPlainText(QStringLiteral("شرح"));
    auto* price = dialog->findChild<QLineEdit*>(QStringLiteral("reviewPrice"));
    // Letters give no number in cleanPrice(), so confirming has to be refused.
    price->setText(QStringLiteral("گران"));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // A price that reads as no number is said, and the dialog stays.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->errorLabel()->text().isEmpty());
    price->setText(QStringLiteral("۲,۵۰۰"));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The item changes after the dialog has closed and its caller has resumed, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return review->items()[0].name == QStringLiteral("جدید"); }));
    EXPECT_EQ(review->items()[0].toDraft().price, 2500);
    EXPECT_EQ(json::text(review->list()->records()->record(0), "price"), QStringLiteral("قیمت: ") + AppFormatters::money(qint64(2500)));

    // A product with variants has no price field.
    emit review->list()->rowActivated(1);
    auto* second = waitForOpen<AppDialog>(QStringLiteral("reviewItemDialog"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->findChild<QLineEdit*>(QStringLiteral("reviewPrice")), nullptr);
    // Rejecting leaves the variable product as it was; both products are saved below.
    second->reject();

    EXPECT_EQ(saveAndAnswer(), AppFormatters::integer(2) + QStringLiteral(" محصول ذخیره شد."));
    const auto bodies = posted();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["name"], "جدید");
    EXPECT_EQ(bodies[0]["description"], "شرح");
    EXPECT_EQ(bodies[0]["price"], 2500);
}

} // namespace
