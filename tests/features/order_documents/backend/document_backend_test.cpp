// The local backend's order documents, read back as the hosted service's
// would be: real PDFs, a page per order at the layout's size.
#include "core/api/api_exception.h"
#include "core/l10n/app_formatters.h"
#include "features/order_documents/documents_fixture.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

// text() as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace orvanta {
namespace {

using test::DocumentsTest;
using test::run;

constexpr double kPointsPerMm = 72.0 / 25.4;

struct Pdf
{
    // Stays -1 when the bytes do not load as a PDF, so a page count check fails with a clear
    // value.
    int pages = -1;
    QSizeF firstPage;
    QString text; // of every page
};

// Takes the bytes by value because QBuffer wants a non-const array, which has to live as long as
// the document reads from it.
Pdf readPdf(QByteArray bytes)
{
    // Declared before the document so that it is destroyed after it; the document reads from this
    // device beyond load().
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    Pdf pdf;
    if (document.status() != QPdfDocument::Status::Ready)
        return pdf;
    pdf.pages = document.pageCount();
    pdf.firstPage = document.pagePointSize(0);
    for (int i = 0; i < pdf.pages; ++i)
        pdf.text += document.getAllText(i).text() + QLatin1Char('\n');
    return pdf;
}

// The first page's text boxes (in points) and the first page drawn at 600 dpi.
struct PageRead
{
    QSizeF size;
    QList<QRectF> boxes;
    QImage image;
};

// If the PDF does not load, the boxes stay empty, which expectBoxesApartInside() reports as a
// failure.
PageRead readPage(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    PageRead read;
    if (document.status() != QPdfDocument::Status::Ready)
        return read;
    read.size = document.pagePointSize(0);
    for (const QPolygonF& polygon : document.getAllText(0).bounds())
        read.boxes << polygon.boundingRect();
    // The page comes transparent: on white paper, as printed.
    const QSize pixels = (read.size * 600.0 / 72.0).toSize();
    // At 600 dpi a label of 100 by 150 mm becomes about 2362 by 3543 pixels.
    QImage paper(pixels, QImage::Format_RGB32);
    paper.fill(Qt::white);
    // The painter is a temporary, so painting has ended by the semicolon and the image is free to
    // be converted on the next line.
    QPainter(&paper).drawImage(0, 0, document.render(0, pixels));
    // One byte per pixel, the layout that decode() announces to the reader as Lum.
    read.image = paper.convertToFormat(QImage::Format_Grayscale8);
    return read;
}

ZXing::Result decode(const QImage& gray, ZXing::BarcodeFormats formats)
{
    // The view refers to the image's pixels without copying them, so gray must outlive the read.
    // The row length is passed along because QImage pads its rows, and they can be longer than the
    // width.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Limits the search to the expected kind of code, so another kind does not pass.
    hints.setFormats(formats);
    return ZXing::ReadBarcode(view, hints);
}

void expectBoxesApartInside(const PageRead& page)
{
    // Half a point of slack on each side lets rounding at the edge pass.
    const QRectF sheet = QRectF(QPointF(0, 0), page.size).adjusted(-0.5, -0.5, 0.5, 0.5);
    ASSERT_FALSE(page.boxes.isEmpty());
    // Each box is compared with the ones after it, so every pair is checked once.
    for (qsizetype i = 0; i < page.boxes.size(); ++i) {
        EXPECT_TRUE(sheet.contains(page.boxes[i])) << "box " << i << " leaves the page";
        for (qsizetype j = i + 1; j < page.boxes.size(); ++j) {
            // Neighbouring runs of a line may touch by a sliver; text over text overlaps both ways.
            const QRectF both = page.boxes[i].intersected(page.boxes[j]);
            // Both sides must exceed one point: a shared strip of 0.5 by 10 points passes, one of
            // 3 by 10 fails.
            EXPECT_FALSE(both.width() > 1.0 && both.height() > 1.0) << "boxes " << i << " and " << j << " overlap";
        }
    }
}

class DocumentBackendTest : public DocumentsTest
{
protected:
    QByteArray pdf(const QString& path, const Json& body) { return run(session->api().postBytes(path, body)); }

    // Takes a function and not a started task, so that the request is both made and awaited inside
    // the try. The caller's lambda lives in the parameter until run() returns, which keeps its
    // captures valid.
    int statusOf(std::function<QCoro::Task<QByteArray>()> call)
    {
        try {
            run(call());
        } catch (const ApiException& e) {
            return e.statusCode();
        }
        // Stands for "no ApiException"; the number is not read from the reply.
        return 200;
    }

    static void expectSize(const Pdf& pdf, double widthMm, double heightMm)
    {
        // A tolerance of one point is about 0.35 mm, so rounding passes but a size wrong by a
        // millimetre fails.
        EXPECT_NEAR(pdf.firstPage.width(), widthMm * kPointsPerMm, 1.0);
        EXPECT_NEAR(pdf.firstPage.height(), heightMm * kPointsPerMm, 1.0);
    }
};

TEST_F(DocumentBackendTest, DocumentsHaveAPagePerOrderAtTheLayoutsSize)
{
    struct Case
    {
        const char* path;
        Json body;
        int pages;
        double width;
        double height;
    };
    // The last two ids repeat the first two, and twelve pages are still expected: a repeated order
    // is printed again, not merged.
    const Json twelve = Json::array({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1001, 1002});
    const Case cases[] = {
        {"/orders/1001/invoice.pdf", Json::object(), 1, 210, 297},
        {"/orders/invoices.pdf", Json{{"order_ids", {1003, 1001}}}, 2, 210, 297},
        {"/orders/1002/shipping-label.pdf", Json::object(), 1, 100, 150},
        {"/orders/shipping-labels.pdf", Json{{"order_ids", twelve}}, 12, 100, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Pdf read = readPdf(pdf(QString::fromLatin1(c.path), c.body));
        EXPECT_EQ(read.pages, c.pages);
        expectSize(read, c.width, c.height);
    }

    // The label's next size applies to the next label.
    Json layout = run(session->api().get(QStringLiteral("/shipping-label/settings")))["data"];
    // The layout is read, changed in two fields and sent back whole, so its other settings keep
    // their values.
    layout["width_mm"] = 90;
    layout["height_mm"] = 145;
    run(session->api().patch(QStringLiteral("/shipping-label/settings"), layout));
    expectSize(readPdf(pdf(QStringLiteral("/orders/1002/shipping-label.pdf"), Json::object())), 90, 145);
}

TEST_F(DocumentBackendTest, OverridesArePrintedAndSavedOnlyWhenAsked)
{
    // Mixes filled and empty fields, so one request shows both what is printed and, once saved,
    // what is left alone.
    const Json overrides = {{"recipient_name", ""},         {"recipient_phone", "09350000099"}, {"recipient_address", ""},
                            {"recipient_postal", "1111111111"}, {"tracking_code", "TRK-778899"}, {"save_to_order", false},
                            {"sender_name", ""},            {"sender_phone", "02144440000"},  {"sender_address", ""},
                            {"sender_postal", ""}};
    const Pdf read = readPdf(pdf(QStringLiteral("/orders/1003/shipping-label.pdf"), overrides));
    // Phones and postal codes in Persian digits, as the addresses beside them.
    for (const char* printed : {"09350000099", "1111111111", "02144440000"})
        EXPECT_TRUE(read.text.contains(AppFormatters::toFaDigits(QLatin1String(printed)))) << printed << " in " << read.text.toStdString();
    // Read after printing with save_to_order false: the order still has its own postal code and no
    // tracking code, though the label showed the new one.
    Json order = run(session->api().get(QStringLiteral("/orders/1003")))["data"];
    EXPECT_EQ(order["postal_code"], "6516743210");
    EXPECT_TRUE(order["tracking_code"].is_null());

    Json saving = overrides;
    saving["save_to_order"] = true;
    // The returned PDF is ignored, since this call is made for what it saves.
    pdf(QStringLiteral("/orders/1003/shipping-label.pdf"), saving);
    order = run(session->api().get(QStringLiteral("/orders/1003")))["data"];
    EXPECT_EQ(order["postal_code"], "1111111111");
    EXPECT_EQ(order["tracking_code"], "TRK-778899");
    // The recipient's phone is saved inside payment_meta, while the postal and tracking codes sit
    // on the order itself.
    EXPECT_EQ(order["payment_meta"]["recipient_phone"], "09350000099");
    // An empty override leaves what the order had.
    EXPECT_EQ(order["payment_meta"]["recipient_name"], "نگار موسوی");

    // A batch prints the sender typed once for all.
    const Pdf batch = readPdf(pdf(QStringLiteral("/orders/invoices.pdf"),
                                  Json{{"order_ids", {1001, 1002}}, {"overrides", {{"seller_phone", "02155550000"}}}}));
    // Two orders with one shared override, so the number must be found exactly twice in the joined
    // text of both pages.
    EXPECT_EQ(batch.text.count(AppFormatters::toFaDigits(QStringLiteral("02155550000"))), 2);
}

// A shop owner reads these: the payment method by its name, the date, each
// line's unit price, a shipping paid at the door as such and every figure in
// Persian digits; the label says what to collect and carries a code that scans.
TEST_F(DocumentBackendTest, DocumentsReadAsAShopOwnerExpects)
{
    // The bytes are kept because the same document is read twice, once for its text and once for
    // its layout.
    const QByteArray invoiceBytes = pdf(QStringLiteral("/orders/1003/invoice.pdf"), Json::object());
    const Pdf invoice = readPdf(invoiceBytes);
    auto fa = [](const char* text) { return AppFormatters::toFaDigits(QString::fromUtf8(text)); };
    for (const QString& printed : {QStringLiteral("پرداخت در محل"), QStringLiteral("هنگام تحویل"), QStringLiteral("۴۵۰٬۰۰۰"),
                                   QStringLiteral("۱٬۳۵۰٬۰۰۰"), fa("09191110003")})
        EXPECT_TRUE(invoice.text.contains(printed)) << printed.toStdString() << " in " << invoice.text.toStdString();
    // The date, drawn left to right; the reader gives a right-to-left line's parts in either order.
    EXPECT_TRUE(invoice.text.contains(fa("1405/09/18")) || invoice.text.contains(fa("18/09/1405"))) << invoice.text.toStdString();
    // The payment method's internal code must not reach the page beside or instead of its Persian
    // name.
    EXPECT_FALSE(invoice.text.contains(QStringLiteral("cod")));
    // The pattern matches ASCII digits alone, so Persian ones pass and a single unconverted figure
    // anywhere on the page fails.
    EXPECT_FALSE(invoice.text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << invoice.text.toStdString();
    expectBoxesApartInside(readPage(invoiceBytes));

    const QByteArray labelBytes = pdf(QStringLiteral("/orders/1003/shipping-label.pdf"), Json::object());
    EXPECT_TRUE(readPdf(labelBytes).text.contains(QStringLiteral("دریافت در محل")));
    const PageRead label = readPage(labelBytes);
    expectBoxesApartInside(label);
    const ZXing::Result code = decode(label.image, ZXing::BarcodeFormat::Code128);
    // Stops here if nothing was found, since an unread code has no text worth comparing.
    ASSERT_TRUE(code.isValid());
    // The barcode holds the order number in ASCII digits, unlike the figures printed for people.
    EXPECT_EQ(code.text(), "1003");
}

TEST_F(DocumentBackendTest, UnknownOrdersAndBadBatchesAreRefused)
{
    struct Case
    {
        const char* path;
        Json body;
        int status;
    };
    Json tooMany = Json::array();
    // The same valid order 201 times, so the length of the list is the only thing that can be
    // refused.
    for (int i = 0; i < 201; ++i)
        tooMany.push_back(1001);
    // An order the store does not have gives 404, and one such id refuses the whole batch. A list
    // that is empty, missing, too long or holds an id as text gives 422.
    const Case cases[] = {
        {"/orders/999999/invoice.pdf", Json::object(), 404},
        {"/orders/2001/shipping-label.pdf", Json::object(), 404}, // another store's order
        {"/orders/invoices.pdf", Json{{"order_ids", {1001, 999999}}}, 404},
        {"/orders/shipping-labels.pdf", Json{{"order_ids", Json::array()}}, 422},
        {"/orders/shipping-labels.pdf", Json{{"order_ids", {"1001"}}}, 422},
        {"/orders/invoices.pdf", Json{{"order_ids", tooMany}}, 422},
        {"/orders/invoices.pdf", Json::object(), 422},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.dump());
        EXPECT_EQ(statusOf([&] { return session->api().postBytes(QString::fromLatin1(c.path), c.body); }), c.status);
    }
}

TEST_F(DocumentBackendTest, LayoutSettingsAreReadWithPresetsAndThemesAndCheckedWhenWritten)
{
    const Json answer = run(session->api().get(QStringLiteral("/order-invoice/settings")));
    EXPECT_EQ(answer["data"]["theme"], "modern");
    EXPECT_EQ(answer["data"]["seller"]["name"], "گالری نقش");
    EXPECT_FALSE(answer["presets"].empty());
    EXPECT_TRUE(answer["theme_labels"].contains("classic"));

    struct Case
    {
        Json body;
        int status;
    };
    // Each refused case has one bad value: a colour with five digits or a name, a size out of
    // range or not whole, a short postal code, a boolean as text. The accepted case comes last, so
    // the read after the loop shows what it stored.
    const Case cases[] = {
        {Json{{"accent_color", "#12345"}}, 422},
        {Json{{"accent_color", "green"}}, 422},
        {Json{{"width_mm", 39}}, 422},
        {Json{{"height_mm", 298}}, 422},
        {Json{{"width_mm", 120.5}}, 422},
        {Json{{"seller", {{"postal_code", "12345"}}}}, 422},
        {Json{{"show_order_status", "false"}}, 422},
        {Json{{"accent_color", "#1F4E3D"}, {"width_mm", 148}, {"height_mm", 210}, {"theme", "retro"}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        // Keeps 200 unless the call throws, so an accepted change needs no further check here.
        int status = 200;
        try {
            run(session->api().patch(QStringLiteral("/order-invoice/settings"), c.body));
        } catch (const ApiException& e) {
            status = e.statusCode();
        }
        EXPECT_EQ(status, c.status);
    }
    const Json data = run(session->api().get(QStringLiteral("/order-invoice/settings")))["data"];
    // The colour comes back in the same upper-case form in which it was sent.
    EXPECT_EQ(data["accent_color"], "#1F4E3D");
    EXPECT_EQ(data["width_mm"], 148);
    // A theme the labels do not know is kept as written.
    EXPECT_EQ(data["theme"], "retro");
}

} // namespace
} // namespace orvanta
