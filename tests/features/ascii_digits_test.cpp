// Figures that their screens write in ASCII digits on a Persian screen
// (counts, limits, sizes): each screen is built against the local backend
// and its label read as the user sees it. The rest of the app writes its
// figures in the screen's digits through the formatters.
#include "core/async/launch.h"
#include "core/catalog/product_import_draft.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/timings.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/onboarding_service.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "engine/engine.h"
#include "features/auth/login_page.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/product_form_page.h"
#include "features/channels/instagram_dm_automation_page.h"
#include "features/channels/instagram_self_serve_page.h"
#include "features/channels/widgets/instagram_connect_walkthrough.h"
#include "features/customers/customer_detail_page.h"
#include "features/dashboard/briefing_sheet.h"
#include "features/dashboard/instagram_automation_card.h"
#include "features/dashboard/instagram_home_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/engage/assistant_page.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/faq_category_card.h"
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
#include "features/sms/sms_marketing_page.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace orvanta::test {
namespace {

using namespace orvanta::bots;
using namespace orvanta::catalog;
using namespace orvanta::customers;
using namespace orvanta::dashboard;
using namespace orvanta::discounts;
using namespace orvanta::helpdesk;
using namespace orvanta::inventory;
using namespace orvanta::order_documents;
using namespace orvanta::orders;
using namespace orvanta::sms;
using devserver::Json;
using devserver::Reply;

// A value-parameterized GoogleTest suite: a table of rows feeds one test body. A row holds a
// function that takes the fixture, builds a screen on it, drives it to the wanted state and
// returns the text it reads, and the body checks that this text contains the row's figure. The
// functions run long after the table is built, so they capture nothing and reach the session,
// servers and navigator through the fixture they are given. Many rows script the servers or edit
// their data first, and this has to happen before the page sends its request. Teardown closes
// dialogs that a row left open and lets pending work finish before the base fixture goes.
class AsciiDigitsTest;

// One statement that a screen writes a figure in ASCII digits: the text the
// screen shows, and the figure it must hold as written (a Persian "۶" in
// place of "6" fails it).
struct DigitsRow
{
    // Also the text GoogleTest prints for the parameter, through PrintTo. It is a bare pointer, so
    // it has to outlive the table, as a string literal does.
    const char* statement;
    // Runs inside the test body, after SetUp. Where a row looks for a widget and finds none, it
    // returns an empty string, which fails the check because no row has an empty figure.
    std::function<QString(AsciiDigitsTest&)> shown;
    // Matched as a substring, so a row may give just the part that matters and leave out the text
    // around it.
    QString figure;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DigitsRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const DigitsRow& row, std::ostream* out)
{
    *out << row.statement;
}

// The app in Persian, the owner signed in by the rows that need it; pages are
// pushed over an empty root.
class AsciiDigitsTest : public PageTest, public ::testing::WithParamInterface<DigitsRow>
{
public:
    // Static, because the rows are needed when the tests are registered, before a fixture exists.
    // As a member it also gives the lambdas inside it access to the protected helpers below and to
    // those of PageTest.
    static std::vector<DigitsRow> screens();

protected:
    void SetUp() override
    {
        // The base comes first: the lines below use its snackBars and show().
        PageTest::SetUp();
        engine = std::make_unique<engine::Engine>();
        locale.registerAsCurrent();
        // Records each message as it appears, so a row can look for it after it has left the
        // screen. The host is also the context object, so the connection ends with it.
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) {
            snacks << text;
            // Queued, so the hiding runs from the event loop once the emission of shown() has
            // returned, and not in the middle of it.
            QMetaObject::invokeMethod(snackBars, [host = snackBars] { host->hideCurrent(); }, Qt::QueuedConnection);
        });
        // The empty bottom page over which open() pushes.
        show(new QWidget);
    }

    // The order matters: close dialogs, deliver the events this causes, destroy the widgets, wait
    // for outstanding work, drop the push tasks, and only then take down the base fixture and the
    // engine, which SetUp created after the base had started.
    void TearDown() override
    {
        // Some rows return while a picker or a confirmation is still open, with a coroutine
        // waiting for its answer. Rejecting the dialog gives that coroutine its end while the
        // widgets it uses still exist.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
        root.reset();
        EXPECT_TRUE(waitForIdle());
        // The tasks are held until here, so they outlast both the pages they belong to and the
        // work that was still running.
        pushed.clear();
        PageTest::TearDown();
        engine.reset();
    }

    // Pushes the page and waits until its first load has settled.
    template<typename Page>
    Page* open(Page* page)
    {
        // The push yields a task with the page's eventual result. It is stored, not awaited, since
        // waiting for the page to close would block the row.
        pushed.push_back(navigator->push(page));
        // Both flags must be clear. A failed load settles too, so a row can open a page on a
        // scripted error. A timeout is recorded as a failure but does not stop the row: the ASSERT
        // macros need a function returning void, and this one returns the page.
        EXPECT_TRUE(waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // The visible widget of a type and name anywhere under the root.
    template<typename T>
    T* shownWidget(const QString& name = {})
    {
        // Stays null when nothing visible turns up in time, so callers check the result before
        // using it. If several widgets match, the last one in findChildren's order wins.
        T* found = nullptr;
        // The outcome of the wait is dropped on purpose, as the null pointer already tells the
        // caller. With the name left out, Qt matches children by type alone.
        waitUntil([&] {
            for (T* widget : root->findChildren<T*>(name))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    }

    // Compares whole messages, not parts of them, against those collected since SetUp. A message
    // shown before the call therefore counts as well.
    bool snacked(const QString& text)
    {
        return waitUntil([&] { return snacks.contains(text); });
    }

    // The answer the backend gives to a read now, to be changed and scripted.
    Json answerOf(const QString& path) { return run(session->api().get(path)); }

    void serve(const std::string& method, const std::string& path, const Json& answer)
    {
        // Both servers get the same script, so the page sees this answer whichever of the two its
        // request goes to.
        for (auto* server : {primary.get(), fallback.get()})
            server->script(method, path, Reply::json(answer));
    }

    // The narrowest width, down from the label's own, at which the label's
    // text wraps inside `part` (a figure and its word); 0 when none does.
    static int widthThatSplits(const QLabel* label, const QString& part)
    {
        const QString text = label->text();
        // The index is -1 when the part does not occur, and then the loop below never starts. A
        // result of 0 can thus also mean that the part was not found, or that the label is
        // narrower than 80 px.
        const qsizetype at = text.indexOf(part);
        // Tries widths in steps of 4 px down to 80. From 300 px, for example, it tries 300, 296,
        // 292 and so on, so a split that happens only between two steps goes unnoticed.
        for (int width = label->contentsRect().width(); width >= 80 && at >= 0; width -= 4) {
            QTextLayout layout(text, label->font());
            // Lays the text out apart from the label, with the label's font and QTextLayout's
            // default word wrapping. Each line needs its width before the next is created, because
            // the width decides where the next one starts.
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            // Comparing the lines of the first and last character is enough, since line numbers
            // only grow along the text. A part of 13 characters found at 10 compares positions 10
            // and 22.
            if (layout.lineForTextPosition(int(at)).lineNumber() != layout.lineForTextPosition(int(at + part.size() - 1)).lineNumber())
                return width;
        }
        return 0;
    }

    std::unique_ptr<engine::Engine> engine;
    // Must be declared before locale, whose initializer takes a reference to it: members are built
    // in order of declaration and destroyed in reverse. The onboarding flags that some rows set go
    // into the base fixture's prefs, not into these.
    MemoryPrefs uiPrefs;
    LocaleController locale{uiPrefs};
    // The messages in the order they were shown. Rows that wait for one return this list joined
    // when it does not come, so the failure output shows what appeared instead.
    QStringList snacks;
    std::vector<QCoro::Task<QVariant>> pushed;
};

TEST_P(AsciiDigitsTest, TheFigureIsWrittenInAsciiDigits)
{
    const DigitsRow& row = GetParam();
    // Stops the test under any other locale. Where ASCII digits are the screen's own, the rows
    // could pass without proving anything.
    ASSERT_TRUE(AppFormatters::isFa());
    const QString shown = row.shown(*this);
    // Failures recorded by EXPECT inside the row's function count towards this test too, so a row
    // can fail even if its text matches.
    EXPECT_TRUE(shown.contains(row.figure)) << "shown: " << shown.toStdString() << "\nwanted: " << row.figure.toStdString();
}

std::vector<DigitsRow> AsciiDigitsTest::screens()
{
    return {
        // ---- Sign-in and the API ------------------------------------------
        {"sign-in: the sample mobile number outside test mode",
         [](AsciiDigitsTest& t) {
             auto* page = t.show(new auth::LoginPage(*t.session, t.locale, [] {}));
             // The field is read only after the sign-in config has arrived, so that the text is
             // the settled one.
             EXPECT_TRUE(waitUntil([page] { return page->isConfigLoaded(); }));
             return page->phoneField()->placeholderText();
         },
         QStringLiteral("09123456789")},
        {"sign-in: the resend countdown's seconds",
         [](AsciiDigitsTest& t) {
             AppTimings timings = AppTimings::current();
             timings.loginStepTransition = std::chrono::milliseconds(0);
             // Has to be a named object, since a temporary would be destroyed at the end of its
             // statement. It lives to the end of the row and so covers the page's construction and
             // its change of step.
             const ScopedTimings quick{timings};
             auto* page = t.show(new auth::LoginPage(*t.session, t.locale, [] {}));
             EXPECT_TRUE(waitUntil([page] { return page->isConfigLoaded(); }));
             page->phoneField()->setText(QStringLiteral("09120000001"));
             // The box is ticked only if the page shows the terms row. Otherwise there is nothing
             // to accept before sending.
             if (page->termsRow()->isVisible())
                 page->termsCheckBox()->click();
             page->sendButton()->click();
             // The button is read directly after this wait, while the countdown still stands at
             // 60. Another wait in between could let it reach 59 and fail the row.
             EXPECT_TRUE(waitUntil([page] { return page->step() == auth::LoginPage::Step::code && !page->isBusy(); }));
             return page->resendButton()->text();
         },
         QStringLiteral("ارسال مجدد کد (60)")},
        {"any page: a server error without a message names its status",
         [](AsciiDigitsTest& t) {
             t.signIn();
             // Scripted by hand because serve() has no parameter for a status. The body is an
             // empty object, so the page finds no message in it and has to fall back on the
             // status, 422.
             for (auto* server : {t.primary.get(), t.fallback.get()})
                 server->script("GET", "/discount-codes", Reply::json(Json::object(), 422));
             auto* page = t.open(new DiscountCodesPage(*t.session));
             auto* error = page->findChild<AppErrorState*>();
             return error ? error->messageLabel()->text() : QString();
         },
         QStringLiteral("خطای سرور (422)")},

        // ---- Orders and their documents -----------------------------------
        {"manual order: the product picker's stock, one line at 500 px",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.resizeRoot(500);
             auto* page = new OrderFormPage(*t.session, OrderFormPage::Prefill{});
             // Pushed by hand and not through open(), because this row waits on the form's own
             // three loading flags.
             t.pushed.push_back(t.navigator->push(page));
             EXPECT_TRUE(waitUntil([page] { return !page->isLoadingShipping() && !page->isLoadingWarehouses() && !page->isLoadingSuggestions(); }));
             QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addLineButton")), Qt::LeftButton);
             auto* sheet = t.shownWidget<ProductPickerSheet>();
             // EXPECT does not end the function, so a sheet that never came or never finished
             // loading is caught here, before its rows are used.
             if (!sheet || !waitUntil([sheet] { return !sheet->isLoading(); }))
                 return QString();
             for (QWidget* row : sheet->rows()) {
                 // The cast is valid only as long as each widget in rows() is an OrderFormTile. A
                 // change of the sheet's row type has to be carried over here.
                 if (static_cast<orders::OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("کاشی هفت‌رنگ"))
                     QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
             }
             auto* dialog = t.shownWidget<orders::VariantChoiceDialog>();
             // At least two tiles are needed, since the second one, index 1, is read below.
             if (!dialog || dialog->optionTiles().size() < 2)
                 return QString();
             QLabel* line = dialog->optionTiles()[1]->titleLabel();
             EXPECT_TRUE(waitUntil([line] { return line->isVisible(); }));
             // However narrow the line, the stock stays whole.
             const QString stock = line->text().mid(line->text().indexOf(QStringLiteral("موجودی")));
             EXPECT_EQ(widthThatSplits(line, stock), 0) << stock.toStdString();
             return line->text();
         },
         QStringLiteral("موجودی:\u00A06\u00A0عدد")},
        {"invoice print sheet: a batch's count in its title",
         [](AsciiDigitsTest& t) {
             t.signIn();
             // Two order ids give the 2 in the title. The sheet is a child of the root and is
             // destroyed with it in TearDown.
             auto* sheet = new DocumentPrintSheet(*t.session, PrintSheetKind::invoice(), {1001, 1002}, std::nullopt, t.root.get());
             // The qualified name calls QWidget's own show(), whatever the sheet's class may
             // declare under that name.
             sheet->QWidget::show();
             EXPECT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
             return sheet->form()->titleLabel()->text();
         },
         QStringLiteral("چاپ فاکتور (2 سفارش)")},
        {"document layout: the font scale's heading",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new LayoutSettingsPage(*t.session, LayoutSettingsKind::invoice()));
             // The expected text ends after the decimal point, so the row checks the digit 1 and
             // an ASCII point but leaves the decimals open.
             return page->fontHeading()->text();
         },
         QStringLiteral("مقیاس فونت: 1.")},
        {"shipping methods: the list's header",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             // The 6 is the number of methods in the local backend's data, so adding or removing
             // one there changes the figure.
             return page->listHeader()->text();
         },
         QStringLiteral("لیست روش\u200Cهای ارسال (6)")},
        {"shipping methods: a method's place in its card's title",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             // Places count from one: the card at index 1 is method 2. The title's tooltip is read
             // here, not its text.
             return page->cards().size() > 1 ? page->cards()[1]->titleLabel()->toolTip() : QString();
         },
         QStringLiteral("روش 2 · ")},
        {"shipping methods: the place of a method without a name",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new ShippingSettingsPage(*t.session));
             if (page->cards().size() < 2)
                 return QString();
             QLineEdit* name = page->cards()[1]->nameField();
             // Selecting all and pressing Backspace empties the field the way a user does. Unlike
             // clear(), key input also emits QLineEdit's textEdited, in case the card listens for
             // it.
             name->setFocus();
             name->selectAll();
             QTest::keyClick(name, Qt::Key_Backspace);
             page->saveButton()->click();
             const QString wanted = QStringLiteral("نام روش ارسال شماره 2 را وارد کنید");
             // Returns the wanted text once it has been shown. Otherwise it returns all the
             // messages seen, joined, so the failure output tells what the page said instead.
             return t.snacked(wanted) ? wanted : t.snacks.join(QLatin1Char('|'));
         },
         QStringLiteral("نام روش ارسال شماره 2 را وارد کنید")},

        // ---- Catalog and inventory ----------------------------------------
        {"product images: an import's pictures in the editor's hint",
         [](AsciiDigitsTest& t) {
             t.signIn();
             ProductImportDraft draft;
             draft.name = QStringLiteral("گلدان");
             // Nine pictures against a limit of six, so the hint has to name two different
             // figures: 6 that will be attached, out of 9.
             for (int i = 1; i <= 9; ++i)
                 draft.imageUrls << QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i);
             auto* page = t.open(new ProductFormPage(*t.session, std::nullopt, draft));
             auto* hint = page->findChild<QLabel*>(QStringLiteral("imagesHint"));
             return hint ? hint->text() : QString();
         },
         QStringLiteral("تا 6 تصویر با آدرس منبع به محصول وصل می‌شود (از 9 تصویر")},
        {"barcode lookup: the price and stock it writes itself",
         [](AsciiDigitsTest& t) {
             t.signIn();
             const Json variant{{"id", 5001}, {"price", 1250000}, {"barcode", "6260000000017"},
                                {"stocks", Json::array({Json{{"on_hand", 3}}, Json{{"on_hand", 2}}})}};
             t.serve("GET", "/products/lookup-barcode", Json{{"data", Json{{"variant", variant}, {"product", Json{{"id", 9}, {"name", "گلدان"}}}}}});
             auto* page = t.show(new BarcodeScannerDialog(*t.session));
             page->codeField()->setText(QStringLiteral("6260000000017"));
             // Return in the code field starts the lookup, which the script above answers.
             QTest::keyClick(page->codeField(), Qt::Key_Return);
             EXPECT_TRUE(waitUntil([page] { return page->result().has_value(); }));
             return page->priceLabel()->text();
         },
         QStringLiteral("قیمت: 1,250,000 تومان | موجودی: 5 عدد")},
        {"label sheet: its count of lines and labels",
         [](AsciiDigitsTest& t) {
             t.signIn();
             QList<catalog::BarcodePrintItem> items;
             // Two lines with 3 and 4 copies, so the heading has to read 2 lines and 7 labels. No
             // barcode is set, which is why the expected row text says that one will be generated.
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
             // The heading is a label, but the lines belong to a list whose text comes from its
             // delegate, so that part is read through accessibleText(). The empty check keeps
             // lines[0] from being read on an empty list.
             return sheet->itemsHeading()->text() + QLatin1Char('|')
                 + (lines.empty() ? QString() : sheet->lines()->rowDelegate()->accessibleText(lines[0]));
         },
         QStringLiteral("(2 قلم — جمعاً 7 برچسب)|کالا، بارکد: تولید خودکار | موجودی: 15")},

        // ---- Discounts ----------------------------------------------------
        {"discount list: a code's usage",
         [](AsciiDigitsTest& t) {
             t.signIn();
             {
                 // The data is edited under the server's mutex. The inner block releases it before
                 // the page opens: a request that needed the same mutex would otherwise wait on
                 // this thread while this thread waited for the page.
                 std::lock_guard lock(t.primary->mutex());
                 for (Json& code : t.primary->data()["discount_codes"]) {
                     if (code["code"] == "TEST5") {
                         code["used_count"] = 3;
                         code["max_uses"] = 10;
                     }
                 }
             }
             auto* page = t.open(new DiscountCodesPage(*t.session));
             for (const Json& code : page->codes())
                 if (code["code"] == "TEST5")
                     return page->list()->rowDelegate()->accessibleText(code);
             return QString();
         },
         QStringLiteral("مصرف: 3 / 10")},
        {"discount list: the report's counts",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new DiscountCodesPage(*t.session));
             const auto values = page->reportCard()->findChildren<QLabel*>(QStringLiteral("reportValue"));
             // The first value in the report card, in the order of its children. It depends on the
             // backend's own discount codes, as nothing is scripted here.
             return values.isEmpty() ? QString() : values[0]->text();
         },
         QStringLiteral("6")},

        // ---- Instagram ----------------------------------------------------
        {"showcase picker: its counter",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             // Launched and not awaited, because the picker returns only when it is closed, which
             // TearDown does. The coroutine takes its owner and session as parameters, which are
             // copied into its frame. Captures would live in the temporary lambda and be gone
             // after this statement, while the coroutine was still suspended.
             launch(t.navigator, [](QWidget* owner, SessionState* session) -> OwnedTask<> {
                 co_await showInboxVitrinePicker(owner, *session);
             }(t.navigator, t.session.get()));
             auto* picker = t.shownWidget<InboxCatalogPicker>();
             // This text mixes both kinds of digits: the sentence writes the limit as "۱۰", while
             // the counter in parentheses reads 0/10. The expected string keeps the two apart, so
             // changing either one fails the row.
             return picker ? picker->counterLabel()->text() : QString();
         },
         QStringLiteral("تا ۱۰ محصول انتخاب کنید (0/10)")},
        {"connect walkthrough: the step pill",
         [](AsciiDigitsTest& t) {
             auto* walkthrough = t.show(new channels::InstagramConnectWalkthrough(nullptr));
             // This row needs no sign-in or store: the walkthrough stands on its own and is read
             // at its first step of five.
             return walkthrough->stepPill()->text();
         },
         QStringLiteral("گام 1 از 5")},
        {"checkout in DM: the pick list's slider",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             // Takes the backend's real answer and changes a single field, so the rest of the page
             // still gets complete data. It has to be read before serve() replaces it.
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/self-serve"));
             answer["data"]["max_catalog_list"] = 12;
             t.serve("GET", "/channels/instagram/self-serve", answer);
             return t.open(new channels::InstagramSelfServePage(*t.session))->listValue()->text();
         },
         QStringLiteral("12")},
        {"checkout in DM: the expiry slider and its note",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/self-serve"));
             answer["data"]["checkout_session_timeout_minutes"] = 120;
             t.serve("GET", "/channels/instagram/self-serve", answer);
             auto* page = t.open(new channels::InstagramSelfServePage(*t.session));
             // Joining two labels lets one substring check cover both. The match runs across the
             // bar, so the slider's value must end in 120 and the note must begin with its
             // sentence.
             return page->timeoutValue()->text() + QLatin1Char('|') + page->timeoutNote()->text();
         },
         QStringLiteral("120|پس از 120 دقیقه")},
        {"checkout in DM: an attachment field's add button",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.open(new channels::InstagramSelfServePage(*t.session));
             auto* field = page->findChild<InstagramMediaAttachField*>();
             // The field has no attachment yet, hence 0 of 5.
             return field ? field->addButton()->text() : QString();
         },
         QStringLiteral("افزودن پیوست (0/5)")},
        {"DM keyword rules: counts and ids in a rule's summary",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             // Two shapes of a rule: the first lists three products and yields the count 3 that is
             // checked, the second names one product by a single id. The next row checks the
             // second shape by itself.
             const Json rules = Json::array({Json{{"id", "kw_1"}, {"keyword", "الف"}, {"product_ids", Json::array({11, 12, 13})}},
                                             Json{{"id", "kw_2"}, {"keyword", "ب"}, {"product_id", 12}}});
             t.serve("GET", "/channels/instagram/dm-automations", Json{{"data", Json{{"enabled", true}, {"rules", rules}}}});
             auto* page = t.show(new channels::InstagramDmAutomationPage(*t.session, false));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             const Json& cards = page->ruleList()->records()->records();
             QStringList lines;
             for (const Json& card : cards)
                 lines << QString::fromStdString(card["line"].get<std::string>());
             return lines.join(QLatin1Char('|'));
         },
         QStringLiteral("ویترین: 3 محصول")},
        {"DM keyword rules: a product's id in a rule's summary",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             const Json rules = Json::array({Json{{"id", "kw_2"}, {"keyword", "ب"}, {"product_id", 12}}});
             t.serve("GET", "/channels/instagram/dm-automations", Json{{"data", Json{{"enabled", true}, {"rules", rules}}}});
             auto* page = t.show(new channels::InstagramDmAutomationPage(*t.session, false));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             const Json& cards = page->ruleList()->records()->records();
             // With a single product the summary names its id, so the expected 12 is an identifier
             // and not a count.
             return cards.empty() ? QString() : QString::fromStdString(cards[0]["line"].get<std::string>());
         },
         QStringLiteral("محصول #12")},
        {"smart assistant: the overview's counts",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/smart-assistant/overview"));
             answer["data"]["status"]["pending_approvals"] = 3;
             // Different figures, 12 replies, 2 errors and 3 approvals, so one written in
             // another's place would not match.
             answer["data"]["kpi_7d"] = Json{{"replies", 12}, {"errors", 2}, {"cost_toman", 4500}};
             t.serve("GET", "/channels/instagram/smart-assistant/overview", answer);
             auto* page = t.open(new engage::AssistantPage(*t.session));
             QStringList shown;
             // The order of the names fixes the order of the joined text: replies, errors, the
             // pending chip and then the sentence. Changing it breaks the match even if each label
             // is right.
             for (const char* name : {"kpiReplies", "kpiErrors"})
                 shown << page->findChild<QLabel*>(QString::fromLatin1(name))->text();
             shown << page->findChild<QPushButton*>(QStringLiteral("pendingChip"))->text();
             for (QLabel* label : page->findChildren<QLabel*>())
                 if (label->text().startsWith(QStringLiteral("شما ")))
                     shown << label->text();
             return shown.join(QLatin1Char('|'));
         },
         QStringLiteral("12 پاسخ|2 خطا|3 در انتظار تأیید|شما 3 پاسخ در انتظار تأیید انسانی دارید.")},
        {"smart assistant: the trials left today",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             // Scripted before the click that sends the request. The count of 17 reaches the page
             // with the reply, not with the page's first load.
             t.serve("POST", "/channels/instagram/smart-assistant/preview",
                     Json{{"data", Json{{"reply", "سلام"}, {"handoff", false}, {"previews_remaining_today", 17}}}});
             auto* page = t.open(new engage::AssistantPage(*t.session));
             page->tabs()->setCurrentIndex(1);
             page->findChild<QPlainTextEdit*>(QStringLiteral("previewText"))->setPlainText(QStringLiteral("قیمت؟"));
             page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
             auto* answer = page->findChild<QLabel*>(QStringLiteral("previewAnswer"));
             // isVisibleTo() asks whether the label would be seen if its window were, so it
             // responds to the label and the parents between them, such as the tab selected above,
             // and not to the window's own state.
             EXPECT_TRUE(waitUntil([answer] { return answer->isVisibleTo(answer->window()); }));
             return answer->text();
         },
         QStringLiteral("آزمایش‌های باقی‌مانده امروز: 17")},
        {"smart assistant: a new persona's name",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.open(new engage::AssistantPage(*t.session));
             page->tabs()->setCurrentIndex(1);
             page->findChild<QPushButton*>(QStringLiteral("addPersona"))->click();
             // Read straight after the click, before anything is typed, so this is the name the
             // page itself gave the new persona.
             return page->findChild<QLineEdit*>(QStringLiteral("personaName"))->text();
         },
         QStringLiteral("شخصیت 2")},
        {"Instagram home: a tool's count of rules",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             // Set before the page is built, so the flag is already there when the page first
             // looks for it.
             t.prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
             // The route leads to an empty widget, so this row does not depend on the real rules
             // page.
             Routes::addPage(RouteId::dmAutomation, [](const RouteArgs&) -> QWidget* { return new QWidget; });
             auto* page = t.show(new InstagramWorkspaceHomePage(*t.session, {}));
             // The idle wait runs only if the page has finished loading, since && stops at the
             // first failure.
             EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }) && t.waitForIdle());
             QWidget* tool = page->findChild<QWidget*>(QStringLiteral("tool_keywords"));
             // Searched under the tool and not under the page, where the first badge of that name
             // could belong to another tool.
             QLabel* badge = tool ? tool->findChild<QLabel*>(QStringLiteral("toolBadge")) : nullptr;
             return badge ? badge->text() : QString();
         },
         QStringLiteral("1 قانون")},
        {"Instagram automation card: keywords and active forms",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             t.prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/automation-status"));
             // Only the forms entry is replaced, with 2 active. The 1 keyword comes from the
             // backend's own answer.
             answer["data"]["features"]["forms"] = Json{{"active_count", 2}};
             t.serve("GET", "/channels/instagram/automation-status", answer);
             auto* page = t.show(new InstagramWorkspaceHomePage(*t.session, {}));
             EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }) && t.waitForIdle());
             QStringList details;
             for (const char* row : {"automationRow_dm_automation", "automationRow_engage"}) {
                 QWidget* line = page->findChild<QWidget*>(QString::fromLatin1(row));
                 QLabel* detail = line ? line->findChild<QLabel*>(QStringLiteral("automationDetail")) : nullptr;
                 // A row that is not found adds an empty string, so the other keeps its place and
                 // the failure shows which one was absent.
                 details << (detail ? detail->text() : QString());
             }
             return details.join(QLatin1Char('|'));
         },
         QStringLiteral("1 کلیدواژه|2 فرم فعال")},
        {"briefing: a figure of its cards",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* sheet = new BriefingDetailSheet(*t.session, 1, t.root.get());
             sheet->resize(560, 720);
             sheet->show();
             EXPECT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
             QWidget* card = sheet->findChild<QWidget*>(QStringLiteral("briefingMetric_revenue"));
             // The value is searched within the revenue card, so a figure from another card cannot
             // be taken for it. The amount itself comes from the backend's data.
             QLabel* value = card ? card->findChild<QLabel*>(QStringLiteral("briefingMetricValue")) : nullptr;
             return value ? value->text() : QString();
         },
         QStringLiteral("12,500,000 تومان")},

        // ---- Bots ---------------------------------------------------------
        {"Bale bot: the guide's step numbers",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new BaleConnectPage(*t.session, std::nullopt));
             QStringList numbers;
             // Collects all the badges in child order, so the check covers their sequence as well
             // as their digits.
             for (QLabel* badge : page->guide()->findChildren<QLabel*>(QStringLiteral("stepNumber")))
                 numbers << badge->text();
             return numbers.join(QLatin1Char('|'));
         },
         QStringLiteral("1|2|3")},
        {"bot home: the slides' limit",
         [](AsciiDigitsTest& t) {
             t.signIn();
             // Two slides with a limit of two: the list is already full, so the click on the add
             // button has to be answered with the message that names the limit.
             const Json items = Json::array({Json{{"type", "banner"}, {"title", "الف"}}, Json{{"type", "banner"}, {"title", "ب"}}});
             t.serve("GET", "/channels/telegram/home", Json{{"data", Json{{"items", items}, {"max_items", 2}}}});
             auto* page = t.open(new bots::TelegramHomePage(*t.session, false));
             page->addBannerButton()->click();
             const QString wanted = QStringLiteral("حداکثر 2 اسلاید");
             return t.snacked(wanted) ? wanted : t.snacks.join(QLatin1Char('|'));
         },
         QStringLiteral("حداکثر 2 اسلاید")},
        {"bot keyboard: a slider's value indicator",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.open(new bots::TelegramKeyboardPage(*t.session, false));
             auto* slider = page->findChild<QSlider*>(QStringLiteral("reply_per_row"));
             // A slider emits valueChanged only when its value differs from the last one. Going
             // through 1 makes the step to 4 a real change even if the page loaded with 4, so the
             // tooltip is written anew.
             slider->setValue(1);
             slider->setValue(4);
             return slider->toolTip();
         },
         QStringLiteral("4")},

        // ---- Customers, help desk and SMS ----------------------------------
        {"customer: the button to all of a customer's orders",
         [](AsciiDigitsTest& t) {
             t.signIn();
             Routes::addPage(RouteId::orders, [](const RouteArgs&) -> QWidget* { return new QWidget; });
             Json list = Json::array();
             // Ten orders are sent along with an orders_count of 25, so the 25 on the button can
             // only come from that field and not from the length of the list.
             for (int i = 0; i < 10; ++i)
                 list.push_back(Json{{"id", 5000 + i}, {"status", "paid"}, {"created_at", "2026-12-01T10:00:00Z"}, {"total", 1000}});
             t.serve("GET", "/customers/11", Json{{"data", Json{{"id", 11}, {"name", "مریم"}, {"orders", list}, {"orders_count", 25}}}});
             auto* page = t.open(new CustomerDetailPage(*t.session, 11));
             auto* all = page->findChild<QPushButton*>(QStringLiteral("allOrdersButton"));
             return all ? all->text() : QString();
         },
         QStringLiteral("مشاهده تمام 25 سفارش این مشتری")},
        {"customer: the referrals of the loyalty standing",
         [](AsciiDigitsTest& t) {
             t.signIn();
             // Only the loyalty standing is scripted. The customer record itself is the backend's
             // own.
             t.serve("GET", "/store/loyalty/customers/11", Json{{"data", Json{{"referral_code", "MRY11"}, {"referrals_count", 7}}}});
             auto* page = t.open(new CustomerDetailPage(*t.session, 11));
             auto* referrals = page->findChild<QLabel*>(QStringLiteral("referralCount"));
             return referrals ? referrals->text() : QString();
         },
         QStringLiteral("دعوت\u200Cهای موفق: 7 نفر")},
        {"FAQ: a category's count of articles",
         [](AsciiDigitsTest& t) {
             t.signIn();
             auto* page = t.show(new FaqAdminPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return !page->cards().isEmpty(); }));
             // Checked again although the wait above expects cards, because a failed EXPECT lets
             // the row go on to the index.
             return page->cards().isEmpty() ? QString() : page->cards()[0]->countLabel()->text();
         },
         QStringLiteral("2 مقاله")},
        {"SMS campaigns: the message's length",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.show(new SmsMarketingPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             // 4 + 1 + 6 + 1 + 4 = 16 characters, with both spaces counted.
             page->messageField()->setPlainText(QStringLiteral("سلام دوستان عزیز"));
             return page->counter()->text();
         },
         QStringLiteral("16 کاراکتر")},
        {"SMS campaigns: the audience in the confirmation",
         [](AsciiDigitsTest& t) {
             t.signIn();
             t.selectStore(2);
             t.serve("POST", "/sms-wallet/campaigns/preview", Json{{"data", Json{{"valid_count", 1234}}}});
             auto* page = t.show(new SmsMarketingPage(*t.session));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }) && t.waitForIdle());
             page->messageField()->setPlainText(QStringLiteral("سلام"));
             // Runs to its end before the campaign is started, so the count of 1234 is in when the
             // confirmation opens.
             run(page->countAudience());
             // Launched and not awaited, as it pauses at the confirmation that this row reads.
             // TearDown rejects that dialog.
             launch(page, page->createAudienceCampaign());
             auto* count = t.shownWidget<QLabel>(QStringLiteral("audienceCountLine"));
             // The count is expected without a thousands separator, 1234, unlike the prices in the
             // rows above.
             return count ? count->text() : QString();
         },
         QStringLiteral("تعداد مخاطبان: 1234 نفر")},
    };
}

// screens() is called when the tests are registered, so nothing in it may need the application's
// state outside the lambdas. GoogleTest numbers the rows from 0 in table order, so inserting a row
// shifts the test names after it, which matters to filters that use the number.
INSTANTIATE_TEST_SUITE_P(Screens, AsciiDigitsTest, ::testing::ValuesIn(AsciiDigitsTest::screens()));

} // namespace
} // namespace orvanta::test
