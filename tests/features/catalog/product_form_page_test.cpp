// The product editor against the local backend: create (simple, variable,
// refusals, an answer without an id), the stored product's load and save,
// quick status, archive and delete, variants added and deactivated, bot
// links, the leave result and the import draft.
#include "features/catalog/product_form_fixture.h"

#include "config/app_config.h"
#include "core/catalog/digikala_import_client.h"
#include "core/catalog/import_fixture.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_dialog_actions.h"
#include "features/catalog/product_form_logic.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;

namespace {

using ProductFormPageTest = ProductFormTest;

// Fills the attribute row `index` (adding rows as needed).
void fillRow(ProductFormPage* page, int index, const QString& name, const QString& options)
{
    // Adds rows until the index exists: with one row on the page, index 2 adds two. The fields are
    // looked up again after that, so they include the new rows.
    while (page->findChildren<QLineEdit*>(QStringLiteral("attributeName")).size() <= index)
        page->addAttributeRow();
    page->findChildren<QLineEdit*>(QStringLiteral("attributeName"))[index]->setText(name);
    page->findChildren<QLineEdit*>(QStringLiteral("attributeOptions"))[index]->setText(options);
}

} // namespace

TEST_F(ProductFormPageTest, NewSimpleProductIsCreatedWithItsBodyInOrderAndTheEditorTurnsToEditMode)
{
    open();
    EXPECT_EQ(page->type(), QStringLiteral("simple"));
    // A Persian screen starts the figures with a Persian zero, not a Latin one.
    EXPECT_EQ(field("priceField")->text(), QStringLiteral("۰"));
    EXPECT_EQ(field("stockField")->text(), QStringLiteral("۰"));
    // One empty row, flagged for variants although the type is simple.
    ASSERT_EQ(page->findChildren<QCheckBox*>(QStringLiteral("attributeUsed")).size(), 1);
    EXPECT_TRUE(page->findChildren<QCheckBox*>(QStringLiteral("attributeUsed")).first()->isChecked());
    // The links carry the product's id, so their card stays hidden until the product exists; the
    // same card is checked again after the save.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("botLinksCard"))->isVisible());

    setText("nameField", QStringLiteral("  گلدان سفالی "));
    // Persian digits with a separator have to arrive as the integer 1200, not as text or a float.
    setText("priceField", QStringLiteral("۱,۲۰۰"));
    setText("compareAtField", QString());
    setText("stockField", QStringLiteral("۵"));
    setText("skuField", QStringLiteral(" G-1 "));
    fillRow(page, 0, QStringLiteral("جنس"), QStringLiteral("سفال"));
    page->toggleCategory(12, true);
    run(page->save());
    // A create keeps the editor open, so the page is given time to load the stored product before
    // its state is read.
    settle();

    const auto sent = bodies("POST", "/products");
    ASSERT_EQ(sent.size(), 1u);
    const Json& body = sent[0];
    // The keys are compared as a list, so their order counts as well as their presence.
    EXPECT_EQ(keys(body), (std::vector<std::string>{"name", "type", "description", "status", "sku", "barcode", "price", "compare_at_price",
                                                    "stock", "attributes", "category_ids"}));
    EXPECT_EQ(body["name"], "گلدان سفالی");
    EXPECT_EQ(body["price"], 1200);
    EXPECT_TRUE(body["price"].is_number_integer());
    // A blank compare-at price goes out as null, not as 0, and so does a blank barcode.
    EXPECT_TRUE(body["compare_at_price"].is_null());
    EXPECT_TRUE(body["barcode"].is_null());
    EXPECT_EQ(body["sku"], "G-1");
    EXPECT_EQ(body["stock"], (Json{{"on_hand", 5}}));
    // The flag is sent as it stands on the row, although a simple product makes no combinations
    // from it.
    EXPECT_EQ(body["attributes"], Json::array({Json{{"name", "جنس"}, {"options", Json::array({"سفال"})}, {"used_for_variations", true}}}));
    EXPECT_EQ(body["category_ids"], Json::array({12}));

    ASSERT_TRUE(page->productId().has_value());
    EXPECT_TRUE(waitForSnack(QStringLiteral("محصول ایجاد شد.")));
    // A simple product still has one variant, which holds its price and stock.
    EXPECT_EQ(page->editVariantCount(), 1);
    EXPECT_EQ(page->selectedCategoryIds(), QList<qint64>{12});
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("botLinksCard"))->isVisible());
    // A later save is an update, and leaving says a product was made.
    EXPECT_TRUE(page->leaveResult());
    // Nothing is unsaved after the create, so going back closes at once without a question, and
    // the result is true because a product was made.
    EXPECT_TRUE(page->goBack());
    EXPECT_EQ(result(), QVariant(true));
}

TEST_F(ProductFormPageTest, VariableMatrixKeepsTypedValuesByCombinationAndIsSentWhole)
{
    open();
    // Typed while the product is still simple: this price becomes the starting price of each new
    // combination, which the variantPrice check below reads as 125.
    setText("priceField", QStringLiteral("125"));
    page->setType(QStringLiteral("variable"));
    // The only row is still empty, so switching the type gives no combinations yet.
    EXPECT_TRUE(page->createVariantLabels().isEmpty());
    fillRow(page, 0, QStringLiteral("Color"), QStringLiteral("Red, Blue"));
    fillRow(page, 1, QStringLiteral("Size"), QStringLiteral("S,X L"));
    EXPECT_EQ(page->createVariantLabels(), (QStringList{"Red / S", "Red / X L", "Blue / S", "Blue / X L"}));
    EXPECT_EQ(field("variantPrice", 0)->text(), QStringLiteral("125"));
    // With two colours and two sizes, Blue / S stands at index 1 × 2 + 0 = 2.
    setText("variantPrice", QStringLiteral("900"), 2); // Blue / S
    setText("variantCompareAt", QStringLiteral("1000"), 2);
    // A new value keeps what was typed by combination.
    fillRow(page, 0, QStringLiteral("Color"), QStringLiteral("Red, Green, Blue"));
    ASSERT_EQ(page->createVariantLabels().size(), 6);
    // Green now sits between Red and Blue, so Blue / S moves to index 2 × 2 + 0 = 4. Its prices
    // have to move along with it instead of staying at position 2.
    EXPECT_EQ(page->createVariantLabels()[4], QStringLiteral("Blue / S"));
    EXPECT_EQ(field("variantPrice", 4)->text(), QStringLiteral("900"));
    EXPECT_EQ(field("variantCompareAt", 4)->text(), QStringLiteral("1000"));
    // A descriptive row goes out with the attributes and adds no combination.
    page->addAttributeRow();
    // The flag is cleared before the row is filled. Otherwise Material would join the matrix as a
    // third dimension and change the key under which each combination's typed prices are held.
    page->findChildren<QCheckBox*>(QStringLiteral("attributeUsed"))[2]->setChecked(false);
    fillRow(page, 2, QStringLiteral("Material"), QStringLiteral("Cotton"));
    setText("nameField", QStringLiteral("Shirt"));
    run(page->save());
    settle();

    const auto sent = bodies("POST", "/products");
    ASSERT_EQ(sent.size(), 1u);
    const Json& body = sent[0];
    // A variable product has no SKU, barcode, price or stock of its own; those go out inside each
    // variant.
    EXPECT_EQ(keys(body), (std::vector<std::string>{"name", "type", "description", "status", "attributes", "category_ids", "variants"}));
    ASSERT_EQ(body["variants"].size(), 6u);
    const Json& blueS = body["variants"][4];
    EXPECT_EQ(keys(blueS), (std::vector<std::string>{"sku", "barcode", "price", "compare_at_price", "attributes", "stock"}));
    EXPECT_EQ(blueS["sku"], "SKU-Blue-S");
    // The space in "X L" becomes a hyphen in the generated SKU, while the attribute value itself
    // is not touched.
    EXPECT_EQ(body["variants"][1]["sku"], "SKU-Red-X-L");
    EXPECT_EQ(blueS["price"], 900);
    EXPECT_EQ(blueS["compare_at_price"], 1000);
    EXPECT_EQ(keys(blueS["attributes"]), (std::vector<std::string>{"Color", "Size"}));
    EXPECT_EQ(body["attributes"][2]["used_for_variations"], false);
    EXPECT_TRUE(page->productId().has_value());
    EXPECT_EQ(page->editVariantCount(), 6);
}

TEST_F(ProductFormPageTest, LocalRefusalsSendNothing)
{
    open();
    // A variable product without a variation value.
    page->setType(QStringLiteral("variable"));
    // The text splits into two blank parts, so the row has a name but no value and gives the
    // matrix no dimension.
    fillRow(page, 0, QStringLiteral("Color"), QStringLiteral(" , "));
    run(page->save());
    EXPECT_EQ(page->errorText(), QStringLiteral("حداقل یک ویژگی وریانت‌ساز با مقادیر لازم است."));
    // Two variation rows of one name.
    fillRow(page, 0, QStringLiteral("Color"), QStringLiteral("Red"));
    fillRow(page, 1, QStringLiteral("Color"), QStringLiteral("Blue"));
    // The clash shows twice: the matrix empties with its own error as soon as the rows are typed,
    // and the save is refused as well.
    EXPECT_TRUE(page->createVariantLabels().isEmpty());
    EXPECT_TRUE(field<QLabel>("matrixError")->isVisibleTo(page));
    run(page->save());
    EXPECT_FALSE(page->errorText().isEmpty());
    // Back to simple with a price that reads as no number.
    page->setType(QStringLiteral("simple"));
    // Simple products read this field, so the unreadable price is now what stops the save, with
    // its error shown at the field.
    setText("priceField", QStringLiteral("1..2"));
    run(page->save());
    EXPECT_TRUE(field<QLabel>("priceFieldError")->isVisibleTo(page));
    // Waits before counting, so that a request sent late would still be seen.
    waitForIdle();
    EXPECT_TRUE(bodies("POST", "/products").empty());
    EXPECT_FALSE(page->productId().has_value());
}

TEST_F(ProductFormPageTest, ACreateAnsweredWithoutAnIdIsNotOfferedAgain)
{
    // The backend reports success but names no product, so the page cannot turn to edit mode and
    // must not create the product a second time.
    primary->script("POST", "/products", Reply::json(Json{{"data", Json::object()}}, 201));
    open();
    setText("nameField", QStringLiteral("x"));
    run(page->save());
    EXPECT_FALSE(page->productId().has_value());
    EXPECT_FALSE(page->errorText().isEmpty());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
    // Calls the save directly, past the disabled button: the page itself has to refuse, and the
    // count stays at one.
    run(page->save());
    EXPECT_EQ(bodies("POST", "/products").size(), 1u);
    // The product may well exist, so the opener is still told that something changed.
    EXPECT_TRUE(page->leaveResult());
}

// A create whose outcome is not known (its answer lost, or an answer without
// the product's id): the product may exist, so back asks in words that say
// so, never "not saved".
TEST_F(ProductFormPageTest, ACreateNotKnownToHaveArrivedIsLeftWithAQuestionThatSaysSo)
{
    const struct
    {
        const char* name;
        Reply answer;
    } cases[] = {{"its answer lost", Reply::answerLost()}, {"an answer without the id", Reply::json(Json{{"data", Json::object()}}, 201)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before each opening, so the create of this round meets the chosen answer.
        scriptEither("POST", "/products", c.answer, 1);
        open();
        setText("nameField", QStringLiteral("شاید ساخته شد"));
        run(page->save());
        ASSERT_FALSE(page->productId().has_value());
        // The input still counts as unsaved, which is what makes going back ask at all.
        EXPECT_TRUE(page->hasUnsavedInput());
        EXPECT_EQ(page->leaveQuestion().title, AppPage::unsettledLeaveQuestion().title);
        EXPECT_EQ(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text);
        // A new root removes the page without asking. The wait lets its close task finish before
        // the next round replaces it.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    }
}

TEST_F(ProductFormPageTest, StoredVariableProductSavesTheProductThenEachActiveVariant)
{
    open(310);
    EXPECT_EQ(page->type(), QStringLiteral("variable"));
    ASSERT_EQ(page->editVariantCount(), 3);
    // The type of a stored product is fixed, so its selector is hidden.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("typeSelector"))->isVisible());
    // The first variant is stocked in two warehouses: its total shows, read-only.
    EXPECT_TRUE(field("editStock", 0)->isReadOnly());
    EXPECT_EQ(field<QLabel>("inactiveLabel")->text(), QStringLiteral("غیرفعال"));
    // Index 1 is the second variant. It is active and its stock can be edited, so price, barcode
    // and stock should all reach its request.
    setText("editPrice", QStringLiteral("۲۵۰,۰۰۰"), 1);
    setText("editBarcode", QStringLiteral(" 6260000000001 "), 1);
    setText("editStock", QStringLiteral("9"), 1);
    run(page->save());

    const auto product = bodies("PATCH", "/products/310");
    ASSERT_EQ(product.size(), 1u);
    // No type and no price here: the product's request carries only its own fields, and the
    // variants follow in separate requests.
    EXPECT_EQ(keys(product[0]), (std::vector<std::string>{"name", "description", "status", "attributes", "category_ids"}));
    std::vector<Json> variants;
    for (const auto& request : allSentToEither()) {
        // The rfind from position 0 is a prefix test, so it picks out requests to any variant
        // without naming their ids.
        if (request.method == "PATCH" && request.path.rfind("/variants/", 0) == 0)
            variants.push_back(request.json());
    }
    // The inactive third variant is not sent; stock goes out only where typed.
    ASSERT_EQ(variants.size(), 2u);
    // The first variant's stock is a total over two warehouses and was not typed, so writing it
    // back is avoided by leaving the key out.
    EXPECT_FALSE(variants[0].contains("stock"));
    EXPECT_EQ(keys(variants[1]), (std::vector<std::string>{"barcode", "price", "compare_at_price", "stock", "status"}));
    EXPECT_EQ(variants[1]["price"], 250000);
    EXPECT_EQ(variants[1]["barcode"], "6260000000001");
    EXPECT_EQ(variants[1]["stock"], (Json{{"on_hand", 9}}));
    // Saving a stored product closes the editor by itself, unlike a create, which leaves it open.
    EXPECT_EQ(result(), QVariant(true));
}

TEST_F(ProductFormPageTest, SimpleStoredProductSendsItsVariantWithTheStatusItFollows)
{
    open(306);
    // The stored figures show in Persian digits and still read as unchanged.
    EXPECT_FALSE(field("priceField")->text().contains(QRegularExpression(QStringLiteral("[0-9]"))));
    EXPECT_FALSE(field("stockField")->text().contains(QRegularExpression(QStringLiteral("[0-9]"))));
    // Compares by meaning rather than by text: showing 12 as ۱۲ must not look like an edit, or
    // each visit would end with a question.
    EXPECT_FALSE(page->hasUnsavedInput());
    page->setStatusChoice(QStringLiteral("archived"));
    run(page->save());
    // The simple product's single variant has its own id, and the last request to it is the one
    // this save made.
    const auto variant = sentToEither("/variants/7008");
    ASSERT_FALSE(variant.empty());
    const Json body = variant.back().json();
    // Stock is missing because the stock field was not touched.
    EXPECT_EQ(keys(body), (std::vector<std::string>{"sku", "barcode", "price", "compare_at_price", "status"}));
    // The variant does not know "archived"; an archived product turns its variant inactive.
    EXPECT_EQ(body["status"], "inactive");
    EXPECT_EQ(result(), QVariant(true));
}

TEST_F(ProductFormPageTest, QuickStatusChangeReloadsAndKeepsWhatWasTyped)
{
    open(306);
    setText("nameField", QStringLiteral("نام تازه"));
    setText("priceField", QStringLiteral("777"));
    run(page->setProductStatus(QStringLiteral("draft")));
    // Only the status is sent. The name and price typed above stay unsaved on the page and have to
    // survive the reload that follows.
    EXPECT_EQ(bodies("PATCH", "/products/306").back(), (Json{{"status", "draft"}}));
    // A draft product keeps its variant active, unlike an archived one.
    EXPECT_EQ(sentToEither("/variants/7008").back().json(), (Json{{"status", "active"}}));
    EXPECT_EQ(page->status(), QStringLiteral("draft"));
    EXPECT_EQ(field("nameField")->text(), QStringLiteral("نام تازه"));
    EXPECT_EQ(field("priceField")->text(), QStringLiteral("777"));
    EXPECT_TRUE(waitForSnack(QStringLiteral("وضعیت به «") + AppLabels::productStatus("draft") + QStringLiteral("» تغییر کرد.")));
    // An editor opened for a stored product leaves with false, even after
    // that (once the user agrees to drop what was typed).
    EXPECT_TRUE(page->goBack());
    AppDialog* ask = waitForOpen<AppDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->objectName(), QStringLiteral("leaveDialog"));
    ask->accept();
    EXPECT_EQ(result(), QVariant(false));
}

// Text typed into the description alone is not lost without a question:
// staying keeps it and the page; leaving afterwards closes it.
TEST_F(ProductFormPageTest, TextTypedIntoTheDescriptionIsNotLostWithoutAQuestion)
{
    // One round with a new product and one with a stored one, as the two start from different
    // text.
    const std::optional<qint64> products[] = {std::nullopt, 306};
    for (const std::optional<qint64>& id : products) {
        SCOPED_TRACE(id ? "a stored product" : "a new product");
        open(id);
        EXPECT_FALSE(page->hasUnsavedInput());
        auto* description = field<QPlainTextEdit>("descriptionField");
        ASSERT_NE(description, nullptr);
        // Appends to the loaded text, so it differs from the stored description in both rounds.
        const QString typed = description->toPlainText() + QStringLiteral("دوخت دستی");
        description->setPlainText(typed);
        EXPECT_TRUE(page->hasUnsavedInput());

        EXPECT_TRUE(page->goBack());
        AppDialog* ask = waitForOpen<AppDialog>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->objectName(), QStringLiteral("leaveDialog"));
        ask->reject();
        // Staying shows as no close: read once the page has acted on the answer.
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(closed->isReady());
        EXPECT_EQ(description->toPlainText(), typed);

        // The earlier refusal settles nothing for later, so a second attempt has to ask again.
        EXPECT_TRUE(page->goBack());
        ask = waitForOpen<AppDialog>();
        ASSERT_NE(ask, nullptr);
        ask->accept();
        // Waits for the close, so the next round does not replace a page that is still leaving.
        result();
    }
}

TEST_F(ProductFormPageTest, FailedQuickStatusChangeShowsTheStoredStatus)
{
    open(306);
    // The trailing 1 limits the refusal to one request, so the second attempt on this product
    // below goes through.
    primary->script("PATCH", "/products/306", Reply::validation("status", "وضعیت پذیرفته نشد."), 1);
    run(page->setProductStatus(QStringLiteral("draft")));
    // The refused choice is taken back: the page shows the stored status and not the one asked
    // for.
    EXPECT_EQ(page->status(), QStringLiteral("active"));
    EXPECT_EQ(page->errorText(), QStringLiteral("وضعیت پذیرفته نشد."));
    // The product changed but its variant did not: the stored product shows.
    primary->script("PATCH", "/variants/7008", Reply::validation("status", "نشد."), 1);
    run(page->setProductStatus(QStringLiteral("draft")));
    // The product's own change was stored before the variant refused, so the page shows draft
    // together with the variant's error.
    EXPECT_EQ(page->status(), QStringLiteral("draft"));
    EXPECT_EQ(page->errorText(), QStringLiteral("نشد."));
    // A failure has to release the saving flag, or the page would stay locked.
    EXPECT_FALSE(page->isSaving());
}

TEST_F(ProductFormPageTest, ArchiveClosesWithTrueAndARefusedDeleteShowsItsReason)
{
    // A product some order holds.
    qint64 ordered = 0;
    {
        // The lock ends with this block. Holding it while the editor opens could block the
        // backend, which shares that data with the test.
        std::lock_guard lock(primary->mutex());
        for (const Json& product : devserver::catalog::products(*primary)) {
            if (devserver::ofStore(product, 1) && devserver::catalog::inAnOrder(*primary, 1, product)) {
                ordered = product["id"].get<long long>();
                break;
            }
        }
    }
    // Zero means that no seeded product of store 1 is in an order, and then the test has nothing
    // to prove.
    ASSERT_GT(ordered, 0);
    open(ordered);
    answering(page->deleteProduct(), true);
    // The delete goes out with force=1, and the backend still refuses it because an order holds
    // the product.
    EXPECT_EQ(sentToEither("/products/" + std::to_string(ordered)).back().query, (std::multimap<std::string, std::string>{{"force", "1"}}));
    EXPECT_FALSE(page->errorText().isEmpty());
    EXPECT_FALSE(page->isSaving());
    // Cancelling sends nothing; confirming archives.
    answering(page->archiveProduct(), false);
    answering(page->archiveProduct(), true);
    EXPECT_EQ(result(), QVariant(true));
    // Reads the backend's own data, to show that the archive was stored and not only displayed.
    // The lock is needed because the backend can use that data at the same time.
    std::lock_guard lock(primary->mutex());
    EXPECT_EQ(devserver::catalog::findProduct(*primary, 1, ordered)->value("status", std::string()), "archived");
}

TEST_F(ProductFormPageTest, VariantsAreAddedAndDeactivated)
{
    open(304);
    // The Persian comma splits this into two options; the point inside ۱.۵ does not. The dialog
    // therefore offers two choices.
    fillRow(page, 0, QStringLiteral("ابعاد"), QStringLiteral("۳×۴ متر، ۱×۱.۵ متر"));
    // Kept as a running task instead of going through answering(), because the dialog is filled
    // and confirmed twice before it closes.
    auto adding = test::detail::asTask(page->showAddVariantDialog());
    auto* dialog = waitForOpen<AppDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->findChildren<QComboBox*>(QStringLiteral("variantAttribute")).size(), 1);
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("variantAttribute"))->count(), 2);
    dialog->findChild<QLineEdit*>(QStringLiteral("newVariantPrice"))->setText(QStringLiteral("1.2.3"));
    dialog->confirmActions()->confirmButton()->click();
    // The unreadable price keeps the dialog open and sends nothing.
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmActions()->confirmButton()->isEnabled(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("newVariantPriceError"))->isVisibleTo(dialog));
    // Both figures are cleared to see their defaults: the price is sent as 0 and the compare-at
    // price as null.
    dialog->findChild<QLineEdit*>(QStringLiteral("newVariantPrice"))->setText(QString());
    dialog->findChild<QLineEdit*>(QStringLiteral("newVariantCompareAt"))->setText(QString());
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return adding.isReady(); })) << dialog->errorLabel()->text().toStdString();
    run(std::move(adding));
    const auto sent = bodies("POST", "/products/304/variants");
    ASSERT_EQ(sent.size(), 1u);
    // The attribute was never chosen in the dialog, so its first option is sent.
    EXPECT_EQ(sent[0], (Json{{"price", 0}, {"compare_at_price", nullptr}, {"stock", Json{{"on_hand", 0}}}, {"barcode", nullptr}, {"sku", nullptr},
                             {"attributes", Json{{"ابعاد", "۳×۴ متر"}}}}));
    EXPECT_EQ(page->editVariantCount(), 3);
    EXPECT_TRUE(waitForSnack(QStringLiteral("تنوع جدید افزوده شد.")));
    // The typed attribute row survived the reload.
    EXPECT_EQ(field("attributeOptions")->text(), QStringLiteral("۳×۴ متر، ۱×۱.۵ متر"));

    // Deactivating goes out as a DELETE, yet the variant stays in the list with an inactive label.
    answering(page->deactivateVariant(0), true);
    EXPECT_EQ(sentToEither("/variants/7004").back().method, "DELETE");
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("inactiveLabel")).size(), 1);
    EXPECT_FALSE(page->isSaving());
}

TEST_F(ProductFormPageTest, BotLinksComeFromTheFirstActiveBot)
{
    open(304);
    // The link is built from the host, the bot's username and the product id, giving start=p_304.
    EXPECT_EQ(page->telegramLink(), AppConfig::telegramLinkHost() + QStringLiteral("/naghsh_gallery_bot?start=p_304"));
    EXPECT_EQ(page->baleLink(), std::nullopt);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("telegramLinkRow")), nullptr);
    // Without a bot the row is not built at all, rather than being hidden.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("baleLinkRow")), nullptr);
    run(page->copyTelegramLink());
    EXPECT_EQ(QApplication::clipboard()->text(), *page->telegramLink());
    EXPECT_TRUE(waitForSnack(QStringLiteral("لینک تلگرام محصول کپی شد")));
    // Copying can still be asked for without a link; it then explains how to connect a bot.
    run(page->copyBaleLink());
    EXPECT_TRUE(waitForSnack(QStringLiteral("ربات بله وصل نیست؛ از بخش کانال‌ها متصل کنید.")));
}

TEST_F(ProductFormPageTest, WordpressProductShowsItsNotice)
{
    open(302);
    auto* notice = field<QLabel>("wordpressBannerText");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(page));
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("منبع: وردپرس — ویرایش در هاب")));
}

TEST_F(ProductFormPageTest, ImportDraftPrefillsAndItsImagesAreAttachedAfterTheCreate)
{
    ProductImportDraft draft;
    draft.name = QStringLiteral("کیف");
    draft.price = 99.5;
    // A SKU of spaces alone counts as none, so its field stays empty.
    draft.sku = QStringLiteral("  ");
    draft.imageUrls = {QStringLiteral("https://img.example/1.jpg"), QStringLiteral("//img.example/2.jpg"), QStringLiteral("ftp://x/3.jpg")};
    draft.sourceLabel = QStringLiteral("ترب");
    open(std::nullopt, draft);
    // The simple price is shown without a fraction, so 99.5 is rounded up to ۱۰۰.
    EXPECT_EQ(field("priceField")->text(), QStringLiteral("۱۰۰"));
    EXPECT_TRUE(field("skuField")->text().isEmpty());
    EXPECT_TRUE(field<QLabel>("importBannerText")->text().contains(QStringLiteral("قیمت معمولاً کمینه بازار است")));
    // The draft's addresses are all listed at this point, even the ftp one; unusable ones drop out
    // only when the images are stored.
    EXPECT_EQ(page->pendingImportImageUrls().size(), 3);
    // Removes the first of three. The address starting with // and the ftp one remain, and only
    // the former can be stored, hence the 1 out of 2 below.
    page->removePendingImportImage(0);
    run(page->save());
    EXPECT_TRUE(waitForSnack(QStringLiteral("محصول ایجاد شد.")));
    EXPECT_TRUE(waitForSnack(QStringLiteral("1 از 2 تصویر ذخیره شد.")));
    EXPECT_EQ(page->images().size(), 1u);
    // The flag has to fall even though one image failed.
    EXPECT_FALSE(page->isUploadingImages());

    ProductImportDraft variable;
    variable.type = QStringLiteral("variable");
    variable.attributes = {{QStringLiteral("رنگ"), {QStringLiteral("قرمز"), QStringLiteral("آبی")}, true}};
    variable.variants = {{{{QStringLiteral("رنگ"), QStringLiteral("قرمز")}}, 99.5, std::nullopt, 0}};
    open(std::nullopt, variable);
    // The draft lists two colours but only one variant, so just the red combination is made.
    EXPECT_EQ(page->createVariantLabels(), QStringList{QStringLiteral("قرمز")});
    // A variant's price keeps its fraction, where the simple price above was rounded.
    EXPECT_EQ(field("variantPrice")->text(), QStringLiteral("99.5"));
    EXPECT_EQ(field("attributeOptions")->text(), QStringLiteral("قرمز، آبی"));
}

// A marketplace's colours by sizes, of which it sells three: the other
// combinations of its own values are never made (they would go out active
// at 0), while one the user adds is; its main picture lands first.
TEST_F(ProductFormPageTest, AnImportMakesOnlyTheCombinationsItsSourceSells)
{
    // Maps a sample answer of the marketplace as the import does, so the test depends on the real
    // mapping and not on a hand-written draft.
    const ProductImportDraft draft = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120041));
    ASSERT_EQ(draft.imageUrls.size(), 3);
    open(std::nullopt, draft);
    // Three colours by two sizes would make six combinations; the source sells these three.
    const QStringList sold{QStringLiteral("فیروزه‌ای / کوچک"), QStringLiteral("فیروزه‌ای / بزرگ"), QStringLiteral("لاجوردی / کوچک")};
    EXPECT_EQ(page->createVariantLabels(), sold);
    EXPECT_EQ(field("attributeOptions", 0)->text(), QStringLiteral("فیروزه‌ای، لاجوردی، کرم"));

    // A size the user adds makes its combinations; the unsold ones stay out.
    fillRow(page, 1, QStringLiteral("سایز"), QStringLiteral("کوچک، بزرگ، متوسط"));
    // Three colours by three sizes make nine. The three unsold ones of the source's own values
    // stay out, which leaves six, and the new size appears with each colour, even the one that had
    // no variant.
    EXPECT_EQ(page->createVariantLabels(),
              (QStringList{QStringLiteral("فیروزه‌ای / کوچک"), QStringLiteral("فیروزه‌ای / بزرگ"), QStringLiteral("فیروزه‌ای / متوسط"),
                           QStringLiteral("لاجوردی / کوچک"), QStringLiteral("لاجوردی / متوسط"), QStringLiteral("کرم / متوسط")}));
    // Taking the size away again must bring back exactly the sold three.
    fillRow(page, 1, QStringLiteral("سایز"), QStringLiteral("کوچک، بزرگ"));
    EXPECT_EQ(page->createVariantLabels(), sold);

    run(page->save());
    settle();
    const auto sent = bodies("POST", "/products");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<Json> prices;
    for (const Json& variant : sent[0]["variants"])
        prices.push_back(variant["price"]);
    // The prices follow the order of the labels, so each one went to its own combination.
    EXPECT_EQ(prices, (std::vector<Json>{1190000, 1890000, 1280000}));
    EXPECT_EQ(sent[0]["variants"][0]["compare_at_price"], 1400000);
    EXPECT_EQ(sent[0]["variants"][2]["attributes"], (Json{{"رنگ", "لاجوردی"}, {"سایز", "کوچک"}}));

    EXPECT_TRUE(waitForSnack(QStringLiteral("3 از 3 تصویر ذخیره شد.")));
    // The images are attached after the create, so the page is waited for until it lists all
    // three.
    ASSERT_TRUE(waitUntil([&] { return page->images().size() == 3u; }));
    EXPECT_EQ(page->images()[0]["url"], "http://img.test/storage/products/vase-11.png");
    EXPECT_EQ(page->editVariantCount(), 3);
}

// A combination the import left out comes back when the user adds it: it
// takes its place in the matrix from the defaults, stays through later
// edits and is sent with the others.
TEST_F(ProductFormPageTest, ACombinationAnImportLeftOutCanBeAddedBack)
{
    open(std::nullopt, DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120041)));
    // Collects the labels of the left-out combinations that can be added back. Hidden buttons are
    // skipped, so only what the user can click counts.
    const auto offered = [&] {
        QStringList labels;
        for (QPushButton* add : page->findChildren<QPushButton*>(QStringLiteral("addLeftOutCombo"))) {
            if (add->isVisibleTo(page))
                labels << add->text();
        }
        return labels;
    };
    // The six possible combinations minus the three sold ones, in matrix order.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("لاجوردی / بزرگ"), QStringLiteral("کرم / کوچک"), QStringLiteral("کرم / بزرگ")}));
    const QString soldPrice = field("variantPrice", 0)->text();
    QPushButton* creamLarge = nullptr;
    for (QPushButton* add : page->findChildren<QPushButton*>(QStringLiteral("addLeftOutCombo")))
        if (add->text() == QStringLiteral("کرم / بزرگ"))
            creamLarge = add;
    ASSERT_NE(creamLarge, nullptr);
    // A real click, so the button's own connection is tested. The events are then drained, as the
    // rows may be rebuilt later than the click.
    QTest::mouseClick(creamLarge, Qt::LeftButton);
    ASSERT_TRUE(drainEvents());
    const QStringList withCream{QStringLiteral("فیروزه‌ای / کوچک"), QStringLiteral("فیروزه‌ای / بزرگ"), QStringLiteral("لاجوردی / کوچک"),
                                QStringLiteral("کرم / بزرگ")};
    // The added combination takes its matrix place, which is last here, so its fields are at index
    // 3.
    EXPECT_EQ(page->createVariantLabels(), withCream);
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("لاجوردی / بزرگ"), QStringLiteral("کرم / کوچک")}));
    EXPECT_EQ(field("variantPrice", 0)->text(), soldPrice) << "the sold ones keep what they had";
    // The fallback of -1 tells an unreadable field from one that really reads 0.
    EXPECT_EQ(product_form::parseNum(field("variantPrice", 3)->text()).value_or(-1), 0) << "from the defaults";

    // A value added and taken away again leaves it in.
    fillRow(page, 1, QStringLiteral("سایز"), QStringLiteral("کوچک، بزرگ، متوسط"));
    fillRow(page, 1, QStringLiteral("سایز"), QStringLiteral("کوچک، بزرگ"));
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(page->createVariantLabels(), withCream);
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("لاجوردی / بزرگ"), QStringLiteral("کرم / کوچک")}));

    // Replaces the default 0, so the request below shows that the typed price went out with the
    // added combination.
    field("variantPrice", 3)->setText(QStringLiteral("990000"));
    run(page->save());
    settle();
    const auto sent = bodies("POST", "/products");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]["variants"].size(), 4u);
    EXPECT_EQ(sent[0]["variants"][3]["attributes"], (Json{{"رنگ", "کرم"}, {"سایز", "بزرگ"}}));
    EXPECT_EQ(sent[0]["variants"][3]["price"], 990000);
}
