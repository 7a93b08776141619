/*
 * Drives the print sheet for invoices and shipping labels against a scripted backend and recorded
 * print calls, and checks what is posted, what is printed or shared, and what the sheet shows when
 * a step fails. A test opens a sheet through the fixture, which starts a coroutine and waits for
 * the loading to end; the test then fills in fields, presses a button and waits for a flag the
 * coroutine sets once the sheet has closed. Requests and print calls pile up in the fixture, so a
 * test that counts them over several passes clears them first. A sheet must be closed before the
 * next one opens, because the fixture tracks one coroutine and one flag at a time.
 */
#include "features/order_documents/document_print_sheet.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "features/order_documents/documents_fixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QtGlobal>

#include <algorithm>
#include <functional>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using devserver::Reply;
using test::DocumentsTest;
using test::run;
using test::waitUntil;

// The sheet's words when printing cannot start: the reason in an isolate of
// its own, so an English one keeps its order in the Persian line.
QString printFailed(const QString& why)
{
    return QStringLiteral("چاپ/اشتراک ناموفق بود: ") + AppFormatters::isolated(why);
}

// The ids, the order and the flag are taken by value and so live in the coroutine's frame. The
// context, the kind and the session are only pointed at and must outlive the sheet. The flag turns
// true after show() has completed, so it stays false if show() throws.
QCoro::Task<> showSheet(QWidget* context, const PrintSheetKind* kind, QList<qint64> ids, SessionState* session,
                        std::optional<Json> order, std::shared_ptr<bool> closed)
{
    co_await DocumentPrintSheet::show(context, *kind, std::move(ids), *session, std::move(order));
    *closed = true;
}

// The sheet on screen (one that closed may linger a moment before it goes).
DocumentPrintSheet* openSheet(QWidget* root)
{
    for (DocumentPrintSheet* sheet : root->findChildren<DocumentPrintSheet*>()) {
        if (isSheetOpen(sheet))
            return sheet;
    }
    // Null means no sheet is up: open() keeps polling on it and TearDown() has nothing to close.
    return nullptr;
}

// Gives -1 for bytes that are not a readable PDF, which can't be mistaken for any expected count.
int pageCount(const QByteArray& bytes)
{
    // QBuffer wants a byte array it may write to, hence the copy. Copy and buffer are declared
    // before the document, so they are destroyed after it and it never reads from a device that is
    // gone.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

// Collects what is logged while it lives.
class LogCapture
{
public:
    // The lines are shared by all instances, so a new capture starts by dropping those of the one
    // before. Messages are not passed on to the previous handler while the capture lives.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::collect); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back a second time, possibly while another capture is
    // at work.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The part has to lie within one logged message; text spread over two messages is not found.
    bool has(const QString& part) const
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&](const QString& line) { return line.contains(part); });
    }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }

    // Static because a Qt message handler is a plain function pointer and has no object to collect
    // into.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Keeps the running coroutine and its closed flag beside the sheet, so tests can tell a sheet that
// has finished from one that merely looks idle.
class PrintSheetTest : public DocumentsTest
{
protected:
    // The kind is passed on by address, so it must be an object that outlives the sheet. A timeout
    // is recorded as a failure but doesn't end the test, since a fatal check can't be used in a
    // function that returns a value; callers therefore check the result for null themselves.
    DocumentPrintSheet* open(const PrintSheetKind& kind, QList<qint64> ids, std::optional<Json> order = std::nullopt)
    {
        // A new flag rather than a reset one: an earlier coroutine holds its own and can't mark
        // this sheet as closed.
        closedFlag = std::make_shared<bool>(false);
        // The coroutine runs at once up to its first suspension. Putting in a new task drops the
        // former one, which is why the looping tests wait for the close before they open again.
        task.emplace(showSheet(root.get(), &kind, std::move(ids), session.get(), std::move(order), closedFlag));
        DocumentPrintSheet* sheet = nullptr;
        // The search is repeated at each poll, because the sheet may not exist yet at the first
        // one.
        EXPECT_TRUE(waitUntil([&] {
            sheet = openSheet(root.get());
            return sheet && !sheet->isLoading();
        }));
        return sheet;
    }

    // Asks the backend at each call, so a test can read an order again and see what a print has
    // saved on it.
    Json storedOrder(qint64 id) { return run(session->api().get(QStringLiteral("/orders/") + QString::number(id)))["data"]; }

    // Also false before any sheet was opened, when there is no flag yet.
    bool isClosed() const { return closedFlag && *closedFlag; }
    bool waitClosed() { return waitUntil([&] { return isClosed(); }); }

    // A sheet a test left open goes before the test does.
    void TearDown() override
    {
        // The coroutine still points at the session and the root widget, so it has to finish
        // before the base class tears down.
        if (auto* sheet = openSheet(root.get())) {
            closeSheet(sheet);
            EXPECT_TRUE(waitClosed());
        }
        DocumentsTest::TearDown();
    }

    // Holds the coroutine while the sheet is up; empty until open() is called.
    std::optional<QCoro::Task<>> task;
    std::shared_ptr<bool> closedFlag;
};

// The order is handed over as a record, so the buyer's fields are filled before anything is typed.
// The edits are then followed all the way: into the request, and from there into the stored order.
TEST_F(PrintSheetTest, OneOrderIsPrefilledAndPrintsTheBackendsPdfSavingToTheOrder)
{
    DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1001}, storedOrder(1001));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->form()->titleLabel()->text(), QStringLiteral("فاکتور سفارش #1001"));
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(sheet->fieldText("buyer_name"), QStringLiteral("مریم کاظمی"));
    EXPECT_EQ(sheet->fieldText("buyer_phone"), QStringLiteral("09121110001"));
    EXPECT_EQ(sheet->fieldText("buyer_postal"), QStringLiteral("1415893311"));
    // The seller comes from the store's invoice settings.
    EXPECT_EQ(sheet->fieldText("seller_name"), QStringLiteral("گالری نقش"));
    EXPECT_TRUE(sheet->errorText().isEmpty());

    // What is typed gets tidied before it is sent: the spaces around the name are cut, and the
    // Persian digits "۱۲۳۴۵۶۷۸۹۰" go out as "1234567890".
    sheet->setFieldText("buyer_name", QStringLiteral("  سارا  "));
    sheet->setFieldText("buyer_postal", QStringLiteral("۱۲۳۴۵۶۷۸۹۰"));
    sheet->saveSwitch()->setChecked(true);
    sheet->printButton()->click();
    ASSERT_TRUE(waitClosed());

    const auto posts = sent("POST", "/orders/1001/invoice.pdf");
    ASSERT_EQ(posts.size(), 1u);
    const Json body = posts[0].json();
    EXPECT_EQ(body["buyer_name"], "سارا");
    EXPECT_EQ(body["buyer_postal"], "1234567890");
    EXPECT_EQ(body["save_to_order"], true);
    EXPECT_EQ(body["seller_name"], "گالری نقش");

    ASSERT_EQ(printCalls.size(), 1);
    EXPECT_EQ(printCalls[0].method, QStringLiteral("printPdf"));
    EXPECT_EQ(printCalls[0].name, QStringLiteral("invoice-1001.pdf"));
    EXPECT_EQ(pageCount(printCalls[0].bytes), 1);
    // Saved on the order: the detail page shows it when it reloads.
    const Json order = storedOrder(1001);
    // The keys differ between request and order: buyer_name is stored as recipient_name inside
    // payment_meta, while buyer_postal becomes postal_code on the order itself.
    EXPECT_EQ(order["payment_meta"]["recipient_name"], "سارا");
    EXPECT_EQ(order["postal_code"], "1234567890");
}

// Runs both kinds, each with a single order and with a batch, through the same checks.
TEST_F(PrintSheetTest, EachSheetSharesItsSingleAndBatchDocuments)
{
    struct Case
    {
        const PrintSheetKind* kind;
        QList<qint64> ids;
        std::string path;
        QString file;
        // Null marks a batch, and the checks below branch on that: no recipient field, no save
        // switch, and a note in their place.
        const char* recipientKey;
        const char* partyKey;
    };
    // The first batch is deliberately out of numeric order, 1003 before 1001, so a sheet that
    // sorted its ids would be noticed.
    const Case cases[] = {
        {&PrintSheetKind::invoice(), {1002}, "/orders/1002/invoice.pdf", "invoice-1002.pdf", "buyer_name", "seller_name"},
        {&PrintSheetKind::invoice(), {1003, 1001, 1002}, "/orders/invoices.pdf", "invoices.pdf", nullptr, "seller_name"},
        {&PrintSheetKind::label(), {1003}, "/orders/1003/shipping-label.pdf", "shipping-label-1003.pdf", "recipient_name", "sender_name"},
        {&PrintSheetKind::label(), {1005, 1004}, "/orders/shipping-labels.pdf", "shipping-labels.pdf", nullptr, "sender_name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        clearSent();
        // Calls add up over the passes; without this the second pass would count 2 instead of 1.
        printCalls.clear();
        DocumentPrintSheet* sheet = open(*c.kind, c.ids);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->isSingle(), c.recipientKey != nullptr);
        EXPECT_EQ(sheet->field(c.recipientKey ? c.recipientKey : "buyer_name") != nullptr, c.recipientKey != nullptr);
        EXPECT_EQ(sheet->saveSwitch() != nullptr, c.recipientKey != nullptr);
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("batchNote")) != nullptr, c.recipientKey == nullptr);
        sheet->setFieldText(c.partyKey, QStringLiteral("فروشگاه آزمایشی"));
        sheet->shareButton()->click();
        ASSERT_TRUE(waitClosed());

        const auto posts = sent("POST", c.path);
        ASSERT_EQ(posts.size(), 1u);
        const Json body = posts[0].json();
        if (c.recipientKey) {
            // Counting the keys catches one that is added or left out, which checks on single
            // values would miss.
            EXPECT_EQ(body.size(), c.kind->recipientFields.size() + 1 + 4);
            EXPECT_EQ(body[c.partyKey], "فروشگاه آزمایشی");
        } else {
            // Arrays are equal only when their items match by position, so the ids must be sent in
            // the order they were given.
            Json ids = Json::array();
            for (qint64 id : c.ids)
                ids.push_back(id);
            EXPECT_EQ(body["order_ids"], ids);
            // A batch nests the typed values under overrides, next to order_ids, and these two are
            // the whole body.
            EXPECT_EQ(body["overrides"][c.partyKey], "فروشگاه آزمایشی");
            EXPECT_EQ(body.size(), 2u);
        }
        ASSERT_EQ(printCalls.size(), 1);
        EXPECT_EQ(printCalls[0].method, QStringLiteral("sharePdf"));
        EXPECT_EQ(printCalls[0].name, c.file);
        // One page per order: three ids must give three pages.
        EXPECT_EQ(pageCount(printCalls[0].bytes), c.ids.size());
    }
}

// Without a record the sheet has only the id. The recipient's fields stay empty, and their keys
// are still sent as empty strings rather than dropped.
TEST_F(PrintSheetTest, OneOrderFromTheListStartsEmptyAndSendsEmptyRecipientKeys)
{
    DocumentPrintSheet* sheet = open(PrintSheetKind::label(), {1001});
    ASSERT_NE(sheet, nullptr);
    for (const char* key : {"recipient_name", "recipient_phone", "recipient_address", "recipient_postal", "tracking_code"})
        EXPECT_TRUE(sheet->fieldText(key).isEmpty()) << key;
    sheet->printButton()->click();
    ASSERT_TRUE(waitClosed());
    const Json body = sent("POST", "/orders/1001/shipping-label.pdf").at(0).json();
    EXPECT_EQ(body["recipient_name"], "");
    EXPECT_EQ(body["tracking_code"], "");
    // The switch was not touched, so this also fixes its starting state as off.
    EXPECT_EQ(body["save_to_order"], false);
}

// The first pass sends the code as it was prefilled. The second empties the field and expects an
// empty string in the request, not a missing key.
TEST_F(PrintSheetTest, TheTrackingCodeGoesBackAsShownOrCleared)
{
    for (const bool clear : {false, true}) {
        // The check below reads the first request, which in the second pass would otherwise be the
        // one from the first pass, with the code still in it.
        clearSent();
        DocumentPrintSheet* sheet = open(PrintSheetKind::label(), {1001}, storedOrder(1001));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->fieldText("tracking_code"), QStringLiteral("236540012300145230001"));
        if (clear)
            sheet->setFieldText("tracking_code", QString());
        sheet->printButton()->click();
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(sent("POST", "/orders/1001/shipping-label.pdf").at(0).json()["tracking_code"],
                  clear ? "" : "236540012300145230001");
    }
}

// A print call that answers false counts as cancelled, unlike one that throws: the sheet closes,
// and the single recorded call shows that sharing was not tried.
TEST_F(PrintSheetTest, ACancelledPrintClosesTheSheetAsAPrintedOneDoes)
{
    printAnswer = [](const QString&) { return QVariant(false); };
    DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1002});
    ASSERT_NE(sheet, nullptr);
    sheet->printButton()->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(printCalls.size(), 1);
    EXPECT_EQ(printCalls[0].method, QStringLiteral("printPdf"));
}

// When printing throws, the sheet shares the same document instead. It closes if that works;
// otherwise it stays open with its fields and the reason.
TEST_F(PrintSheetTest, PrintingThatCannotStartIsSharedInsteadOrToldAndLogged)
{
    // Code and message are captured by value because the returned function outlives this call. The
    // return type is spelled out, as a body that only throws would be deduced as void.
    const auto refused = [](const QString& code, const QString& message) {
        return [code, message](const QString&) -> QVariant { throw engine::PlatformException(code, message); };
    };
    struct Case
    {
        const char* what;
        std::function<QVariant(const QString&)> share; // what sharing does, once printing failed
        bool closes;
        QString error;
    };
    // In the last case sharing fails with "disk full", yet the sheet is expected to say "no
    // printer": the reason told is that of the printing, which is what the user asked for.
    const Case cases[] = {
        {"share takes over", [](const QString&) { return QVariant(true); }, true, {}},
        {"nothing can open the copy", [](const QString&) { return QVariant(false); }, false,
         printFailed(QStringLiteral("no printer"))},
        {"sharing fails too", refused(QStringLiteral("share-failed"), QStringLiteral("disk full")), false,
         printFailed(QStringLiteral("no printer"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printCalls.clear();
        printAnswer = [&c](const QString& method) -> QVariant {
            if (method == QLatin1String("printPdf"))
                throw engine::PlatformException(QStringLiteral("print-failed"), QStringLiteral("no printer"));
            return c.share(method);
        };
        // Made anew in each pass, so a "no printer" logged by the pass before can't satisfy this
        // one's check.
        const LogCapture log;
        // Becomes null by itself when the sheet is deleted, so the wait below can test it without
        // touching a dead object.
        const QPointer<DocumentPrintSheet> sheet = open(PrintSheetKind::label(), {1002});
        ASSERT_FALSE(sheet.isNull());
        sheet->setFieldText("recipient_address", QStringLiteral("شیراز"));
        sheet->printButton()->click();
        // A sheet that closed may be gone.
        ASSERT_TRUE(waitUntil([&] { return isClosed() || (sheet && !sheet->isBusy() && printCalls.size() == 2); }));
        ASSERT_EQ(printCalls.size(), 2);
        EXPECT_EQ(printCalls[0].method, QStringLiteral("printPdf"));
        EXPECT_EQ(printCalls[1].method, QStringLiteral("sharePdf"));
        // The same document under the same name.
        EXPECT_EQ(printCalls[1].bytes, printCalls[0].bytes);
        EXPECT_EQ(printCalls[1].name, QStringLiteral("shipping-label-1002.pdf"));
        // Never silent: the printing failure is in the log whatever came of it.
        EXPECT_TRUE(log.has(QStringLiteral("no printer"))) << log.text().toStdString();
        if (c.closes) {
            ASSERT_TRUE(waitClosed());
            continue;
        }
        // Lets pending work run out first, so a sheet that was still about to close is caught by
        // the next check.
        ASSERT_TRUE(waitForIdle());
        ASSERT_FALSE(isClosed());
        EXPECT_EQ(sheet->errorText(), c.error);
        EXPECT_EQ(sheet->fieldText("recipient_address"), QStringLiteral("شیراز"));
        EXPECT_TRUE(sheet->printButton()->isEnabled());
        EXPECT_TRUE(sheet->shareButton()->isEnabled());
        closeSheet(sheet.data());
        ASSERT_TRUE(waitClosed());
    }
}

// The printing plugin that fails to load, or no printing at all: the sheet
// says so with the reason and stays, and a next press tries again.
TEST_F(PrintSheetTest, APrintThatCannotStartAtAllKeepsTheSheetWithTheReason)
{
    // Fails for any method and puts the method's name in the text, so the expected message shows
    // which call's failure the sheet reports.
    printAnswer = [](const QString& method) -> QVariant {
        throw engine::PlatformException(QStringLiteral("MissingPluginException"),
                                        QStringLiteral("No implementation found for method ") + method
                                            + QStringLiteral(" on channel orvanta/printing: libprinting_plugin.so: cannot open"));
    };
    const LogCapture log;
    const QPointer<DocumentPrintSheet> sheet = open(PrintSheetKind::invoice(), {1002});
    ASSERT_FALSE(sheet.isNull());
    sheet->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return isClosed() || (sheet && !sheet->isBusy() && !sheet->errorText().isEmpty()); }));
    ASSERT_FALSE(isClosed());
    EXPECT_EQ(sheet->errorText(), printFailed(QStringLiteral("No implementation found for method printPdf on channel "
                                                             "orvanta/printing: libprinting_plugin.so: cannot open")));
    EXPECT_TRUE(log.has(QStringLiteral("libprinting_plugin.so"))) << log.text().toStdString();

    // Without any printing facility the reason is said in the sheet's words.
    engine.reset();
    sheet->printButton()->click();
    // Two requests by now: the sheet fetches the document again at each press instead of keeping
    // the first one.
    ASSERT_TRUE(waitUntil([&] { return isClosed() || (sheet && !sheet->isBusy() && sent("POST", "/orders/1002/invoice.pdf").size() == 2); }));
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(isClosed());
    EXPECT_EQ(sheet->errorText(), printFailed(QStringLiteral("چاپ روی این دستگاه در دسترس نیست")));
}

// When sharing is what was pressed, its reason stands alone, without the words used for a failed
// print, and nothing else is tried: one call in all.
TEST_F(PrintSheetTest, AFailedShareStaysOpenWithTheReasonAndWhatWasTyped)
{
    printAnswer = [](const QString&) -> QVariant {
        throw engine::PlatformException(QStringLiteral("share-failed"), QStringLiteral("disk full"));
    };
    DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1002});
    ASSERT_NE(sheet, nullptr);
    sheet->setFieldText("buyer_address", QStringLiteral("شیراز"));
    sheet->shareButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && printCalls.size() == 1; }));
    EXPECT_FALSE(isClosed());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("disk full"));
    EXPECT_EQ(sheet->fieldText("buyer_address"), QStringLiteral("شیراز"));
    EXPECT_TRUE(sheet->printButton()->isEnabled());
    EXPECT_TRUE(sheet->shareButton()->isEnabled());
}

TEST_F(PrintSheetTest, ABackendErrorIsShownAndTheNextPressAsksAgain)
{
    // The scripted refusal is good for one request, so the second press gets the backend's usual
    // document.
    primary->script("POST", "/orders/invoices.pdf", Reply::validation("order_ids", "سفارش لغوشده چاپ نمی‌شود."), 1);
    DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1001, 1002});
    ASSERT_NE(sheet, nullptr);
    sheet->setFieldText("seller_phone", QStringLiteral("021"));
    sheet->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && !sheet->errorText().isEmpty(); }));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("سفارش لغوشده چاپ نمی‌شود."));
    EXPECT_FALSE(isClosed());
    EXPECT_TRUE(printCalls.isEmpty());
    EXPECT_EQ(sheet->fieldText("seller_phone"), QStringLiteral("021"));

    sheet->printButton()->click();
    ASSERT_TRUE(waitClosed());
    // Two requests but one print call: the refused run handed nothing to the printer.
    EXPECT_EQ(sent("POST", "/orders/invoices.pdf").size(), 2u);
    EXPECT_EQ(printCalls.size(), 1);
}

TEST_F(PrintSheetTest, DefaultsThatFailToLoadLeaveTheSheetUsable)
{
    primary->script("GET", "/shipping-label/settings", Reply::error(500, "تنظیمات در دسترس نیست."));
    // Both servers refuse, so the defaults can't be loaded from either.
    fallback->script("GET", "/shipping-label/settings", Reply::error(500, "تنظیمات در دسترس نیست."));
    DocumentPrintSheet* sheet = open(PrintSheetKind::label(), {1001});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->errorText(), QStringLiteral("تنظیمات در دسترس نیست."));
    EXPECT_TRUE(sheet->fieldText("sender_name").isEmpty());
    EXPECT_TRUE(sheet->printButton()->isEnabled());

    // The run clears the line before it fetches.
    primary->script("POST", "/orders/1001/shipping-label.pdf", Reply::error(404, "سفارش پیدا نشد."), 1);
    // Holds the answer back until release(), which keeps the sheet busy for as long as the checks
    // below need.
    auto answer = primary->hold("POST", "/orders/1001/shipping-label.pdf");
    sheet->printButton()->click();
    // Nothing waits between the click and these checks, so the sheet has to turn busy, clear its
    // error and lock its buttons within the click itself.
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_TRUE(sheet->errorText().isEmpty());
    EXPECT_FALSE(sheet->printButton()->isEnabled());
    EXPECT_FALSE(sheet->form()->closeButton()->isEnabled());
    answer->release();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("سفارش پیدا نشد."));
}

// The answers are valid JSON of the wrong form: text where an object belongs, a list as the
// seller, and a list as the whole answer. Each must end the loading with empty fields instead of
// leaving the sheet waiting.
TEST_F(PrintSheetTest, DefaultsOfAnotherShapeStillEndTheLoading)
{
    for (const Json& odd : {Json{{"data", "x"}}, Json{{"data", {{"seller", {1, 2}}}}}, Json::array()}) {
        primary->script("GET", "/order-invoice/settings", Reply::json(odd), 1);
        DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1002});
        ASSERT_NE(sheet, nullptr) << odd.dump();
        EXPECT_FALSE(sheet->form()->isLoading());
        EXPECT_TRUE(sheet->fieldText("seller_name").isEmpty());
        closeSheet(sheet);
        ASSERT_TRUE(waitClosed());
    }
}

// The held answer is a real PDF that would print, so an empty call list is due to the closed sheet
// and not to a bad document.
TEST_F(PrintSheetTest, ASheetClosedDuringTheFetchPrintsNothingAndTellsNothing)
{
    // The backend's own document, held back a while.
    const QByteArray pdf = run(session->api().postBytes(QStringLiteral("/orders/1002/invoice.pdf"), Json::object()));
    Reply held;
    held.body = pdf.toStdString();
    held.contentType = "application/pdf";
    // The fetch above was itself a POST to this path and would end the wait for the sheet's
    // request at once.
    clearSent();
    primary->script("POST", "/orders/1002/invoice.pdf", held, 1);
    auto answer = primary->hold("POST", "/orders/1002/invoice.pdf");
    DocumentPrintSheet* sheet = open(PrintSheetKind::invoice(), {1002});
    ASSERT_NE(sheet, nullptr);
    const QString before = lastSnack();
    sheet->printButton()->click();
    // Closing any earlier could come before the request was sent, and there would be no late
    // answer to test.
    ASSERT_TRUE(waitUntil([&] { return !sent("POST", "/orders/1002/invoice.pdf").empty(); }));
    // Escape or the window's close: the sheet goes while the answer is on its way.
    closeSheet(sheet);
    ASSERT_TRUE(waitClosed());
    // Released only after the close, then given time to arrive; checking straight away would pass
    // before the answer had a chance to do harm.
    answer->release();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(printCalls.isEmpty());
    EXPECT_EQ(lastSnack(), before);
}

} // namespace
} // namespace orvanta
