// The sign-in page, the orders and their documents, the catalog, stock and
// discounts: each figure their Parts write in ASCII digits.
#include "ascii_digits_fixture.h"

#include "core/catalog/product_import_draft.h"
#include "core/timings.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/auth/login_page.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/product_form_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/order_documents/document_print_sheet.h"
#include "features/order_documents/layout_settings_kind.h"
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/print_sheet_kind.h"
#include "features/order_documents/shipping_method_card.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/product_picker_sheet.h"
#include "features/orders/variant_choice_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <utility>

namespace orvanta::test {
namespace {

using namespace orvanta::catalog;
using namespace orvanta::discounts;
using namespace orvanta::inventory;
using namespace orvanta::order_documents;
using namespace orvanta::orders;

// Checks the figures of the sign-in page and of the order, catalog, stock and discount screens,
// again as a table of lambdas whose returned text check() searches. The data behind a figure comes
// from one of three places: the backend's own store, an answer scripted for the row, or values
// handed to the screen's constructor. Whichever it is, it has to be in place before the screen
// loads. Several wanted texts stop short of the full label, so they fix the figure and leave the
// rest of the wording open.
class SalesScreens : public AsciiDigitsScreens
{
};

std::vector<DigitsRow> salesScreens()
{
    return {
        {"sign-in: the sample mobile number outside test mode",
         [](AsciiDigitsScreens& t) {
             // No sign-in here, as the page is for a user who has no session yet. The placeholder
             // is read only after the configuration has loaded, since the sample number is the one
             // for outside test mode.
             auto* page = t.show(new auth::LoginPage(*t.session, t.locale, [] {}));
             EXPECT_TRUE(waitUntil([page] { return page->isConfigLoaded(); }));
             return page->phoneField()->placeholderText();
         },
         QStringLiteral("09123456789")},
        {"sign-in: the resend countdown's seconds",
         [](AsciiDigitsScreens& t) {
             // Starts from the current timings and changes one, so the others keep their values.
             // The scoped object must be made before the page and live to the end of the lambda,
             // because the change holds only while it exists.
             AppTimings timings = AppTimings::current();
             timings.loginStepTransition = std::chrono::milliseconds(0);
             const ScopedTimings quick{timings};
             auto* page = t.show(new auth::LoginPage(*t.session, t.locale, [] {}));
             EXPECT_TRUE(waitUntil([page] { return page->isConfigLoaded(); }));
             page->phoneField()->setText(QStringLiteral("09120000001"));
             // The terms are ticked only when their row is on show, so the same steps work whether
             // or not the page asks for consent.
             if (page->termsRow()->isVisible())
                 page->termsCheckBox()->click();
             page->sendButton()->click();
             // Both conditions are needed: the code step has to be reached and the request
             // finished before the button is read. It is read at once, while the countdown still
             // stands at its first value, 60.
             EXPECT_TRUE(waitUntil([page] { return page->step() == auth::LoginPage::Step::code && !page->isBusy(); }));
             return page->resendButton()->text();
         },
         QStringLiteral("ارسال مجدد کد (60)")},
        {"any page: a server error without a message names its status",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // Scripted directly because serve() takes no status. The empty object gives the page
             // no message to show, so the text has to fall back on the number 422; both servers
             // get it, so either one answers alike.
             for (auto* server : {t.primary.get(), t.fallback.get()})
                 server->script("GET", "/discount-codes", Reply::json(Json::object(), 422));
             // open() waits only for loading and fetching to end, not for content, so it also
             // returns for a page that ended in an error.
             auto* page = t.open(new DiscountCodesPage(*t.session));
             auto* error = page->findChild<AppErrorState*>();
             return error ? error->messageLabel()->text() : QString();
         },
         QStringLiteral("خطای سرور (422)")},

        {"manual order: the product picker's stock, one line at 500 px",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // The width is set before the page and its dialogs are built, so the option's line is
             // laid out in the narrow window from the start.
             t.resizeRoot(500);
             auto* page = new OrderFormPage(*t.session, OrderFormPage::Prefill{});
             // Pushed by hand, as this page has three loading flags in place of the state that
             // open() asks for. The task is kept in pushed until TearDown clears it, after the
             // root is gone.
             t.pushed.push_back(t.navigator->push(page));
             EXPECT_TRUE(waitUntil([page] { return !page->isLoadingShipping() && !page->isLoadingWarehouses() && !page->isLoadingSuggestions(); }));
             QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addLineButton")), Qt::LeftButton);
             auto* sheet = t.shownWidget<ProductPickerSheet>();
             // Returning an empty string ends the row with an ordinary failure, where going on
             // would use a null sheet or rows that have not loaded.
             if (!sheet || !waitUntil([sheet] { return !sheet->isLoading(); }))
                 return QString();
             for (QWidget* row : sheet->rows()) {
                 // The cast relies on every row of the picker being an OrderFormTile. The product
                 // is chosen by its exact title, so its place in the list does not matter.
                 if (static_cast<orders::OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("کاشی هفت‌رنگ"))
                     QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
             }
             auto* dialog = t.shownWidget<orders::VariantChoiceDialog>();
             // The second option is the one read, so at least two have to be there before it is
             // indexed.
             if (!dialog || dialog->optionTiles().size() < 2)
                 return QString();
             QLabel* line = dialog->optionTiles()[1]->titleLabel();
             EXPECT_TRUE(waitUntil([line] { return line->isVisible(); }));
             // However narrow the line, the stock stays whole.
             const QString stock = line->text().mid(line->text().indexOf(QStringLiteral("موجودی")));
             // The helper lays the text out at widths from the label's own down to 80 in steps of
             // 4 and returns the first at which the stock's start and end fall on different lines;
             // 0 means it held together at all of them. The no-break spaces around the 6 are what
             // keeps it whole, and the wanted text includes them, so plain spaces would fail the
             // row too.
             EXPECT_EQ(AsciiDigitsScreens::widthThatSplits(line, stock), 0) << stock.toStdString();
             return line->text();
         },
         QStringLiteral("موجودی:\u00A06\u00A0عدد")},
        {"invoice print sheet: a batch's count in its title",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* sheet = new DocumentPrintSheet(*t.session, PrintSheetKind::invoice(), {1001, 1002}, std::nullopt, t.root.get());
             // The qualified call picks QWidget's show() even where the sheet's class has a show
             // of its own that would hide it. The two order ids passed above give the title its
             // count of 2.
             sheet->QWidget::show();
             EXPECT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
             return sheet->form()->titleLabel()->text();
         },
         QStringLiteral("چاپ فاکتور (2 سفارش)")},
        {"document layout: the font scale's heading",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new LayoutSettingsPage(*t.session, LayoutSettingsKind::invoice()));
             // The wanted text ends at the decimal point, which fixes the ASCII 1 and the point
             // but leaves the decimals of the scale open.
             return page->fontHeading()->text();
         },
         QStringLiteral("مقیاس فونت: 1.")},
        {"shipping methods: the list's header",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             return page->listHeader()->text();
         },
         QStringLiteral("لیست روش\u200Cهای ارسال (6)")},
        {"shipping methods: a method's place in its card's title",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             // Cards are indexed from 0 and places from 1, so card 1 has to say 2. The tooltip is
             // read in place of the label's text, and the figure stops before the method's name.
             return page->cards().size() > 1 ? page->cards()[1]->titleLabel()->toolTip() : QString();
         },
         QStringLiteral("روش 2 · ")},
        {"shipping methods: the place of a method without a name",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             if (page->cards().size() < 2)
                 return QString();
             QLineEdit* name = page->cards()[1]->nameField();
             // The name is cleared with a key press, as a user would do it: typing sends
             // textEdited, which setting the text from code does not. Saving then has to name the
             // method by its place, as it has no name left.
             name->setFocus();
             name->selectAll();
             QTest::keyClick(name, Qt::Key_Backspace);
             page->saveButton()->click();
             const QString wanted = QStringLiteral("نام روش ارسال شماره 2 را وارد کنید");
             return t.snacked(wanted) ? wanted : t.snacks.join(QLatin1Char('|'));
         },
         QStringLiteral("نام روش ارسال شماره 2 را وارد کنید")},

        {"product images: an import's pictures in the editor's hint",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             ProductImportDraft draft;
             draft.name = QStringLiteral("گلدان");
             // Nine pictures against a limit of six, so the hint has to write both numbers: 6 to
             // be attached, out of 9.
             for (int i = 1; i <= 9; ++i)
                 draft.imageUrls << QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i);
             auto* page = t.open(new ProductFormPage(*t.session, std::nullopt, draft));
             auto* hint = page->findChild<QLabel*>(QStringLiteral("imagesHint"));
             return hint ? hint->text() : QString();
         },
         QStringLiteral("تا 6 تصویر با آدرس منبع به محصول وصل می‌شود (از 9 تصویر")},
        {"barcode lookup: the price and stock it writes itself",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             // The stock lies in two places, 3 and 2, and the label has to show the sum, 5. The
             // price 1250000 gets ASCII commas: 1,250,000.
             const Json variant{{"id", 5001}, {"price", 1250000}, {"barcode", "6260000000017"},
                                {"stocks", Json::array({Json{{"on_hand", 3}}, Json{{"on_hand", 2}}})}};
             t.serve("GET", "/products/lookup-barcode", Json{{"data", Json{{"variant", variant}, {"product", Json{{"id", 9}, {"name", "گلدان"}}}}}});
             auto* page = t.show(new BarcodeScannerDialog(*t.session));
             page->codeField()->setText(QStringLiteral("6260000000017"));
             // The Return key in the code field starts the lookup; the label is read only once a
             // result is there.
             QTest::keyClick(page->codeField(), Qt::Key_Return);
             EXPECT_TRUE(waitUntil([page] { return page->result().has_value(); }));
             return page->priceLabel()->text();
         },
         QStringLiteral("قیمت: 1,250,000 تومان | موجودی: 5 عدد")},
        {"label sheet: its count of lines and labels",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             QList<catalog::BarcodePrintItem> items;
             // Copies of 3 and 4 over two lines give the heading its 2 items and 7 labels. The
             // first pair spells out its type so that the braced second can take it on.
             for (const auto& [id, copies] : {std::pair<qint64, qint64>{5001, 3}, {5002, 4}}) {
                 catalog::BarcodePrintItem item;
                 item.variantId = id;
                 item.productName = QStringLiteral("کالا");
                 item.stock = 15;
                 item.copies = copies;
                 items << item;
             }
             auto* sheet = new catalog::BarcodePrintSheet(*t.session, items, t.root.get());
             sheet->QWidget::show();
             const Json& lines = sheet->lines()->records()->records();
             // A row's words are taken from the delegate's accessible text, as the delegate and
             // not a label writes them. The item was given no barcode, so its line says that one
             // will be generated, followed by the stock of 15.
             return sheet->itemsHeading()->text() + QLatin1Char('|')
                 + (lines.empty() ? QString() : sheet->lines()->rowDelegate()->accessibleText(lines[0]));
         },
         QStringLiteral("(2 قلم — جمعاً 7 برچسب)|کالا، بارکد: تولید خودکار | موجودی: 15")},

        {"discount list: a code's usage",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             {
                 // The store is shared with the running backend, so it is changed under its mutex.
                 // The inner block matters: the lock has to be released before the page opens, or
                 // the backend could not take it to answer the page's request.
                 std::lock_guard lock(t.primary->mutex());
                 for (Json& code : t.primary->data()["discount_codes"]) {
                     if (code["code"] == "TEST5") {
                         code["used_count"] = 3;
                         code["max_uses"] = 10;
                     }
                 }
             }
             auto* page = t.open(new DiscountCodesPage(*t.session));
             // The code is found again by name in what the page loaded, so the row does not depend
             // on its position in the list; its usage has to read 3 of 10.
             for (const Json& code : page->codes())
                 if (code["code"] == "TEST5")
                     return page->list()->rowDelegate()->accessibleText(code);
             return QString();
         },
         QStringLiteral("مصرف: 3 / 10")},
        {"discount list: the report's counts",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             auto* page = t.open(new DiscountCodesPage(*t.session));
             // The report's values share one object name, so position decides: the first is read,
             // and an empty list gives an empty string.
             const auto values = page->reportCard()->findChildren<QLabel*>(QStringLiteral("reportValue"));
             return values.isEmpty() ? QString() : values[0]->text();
         },
         QStringLiteral("6")},

    };
}

TEST_P(SalesScreens, TheFigureIsWrittenInAsciiDigits)
{
    check(GetParam());
}

// GetParam() hands out rows by reference from storage that outlives each test, so a lambda may use
// its row freely but must keep no state of its own between tests.
INSTANTIATE_TEST_SUITE_P(Screens, SalesScreens, ::testing::ValuesIn(salesScreens()));

} // namespace
} // namespace orvanta::test
