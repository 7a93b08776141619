/*
 * Turns orders into the bytes of one PDF, a page for each DocumentPage, drawn as an invoice or a
 * shipping label. renderDocument takes the sheet size, accent colour and font scale from the
 * layout, opens a writer and passes each page to drawInvoice or drawLabel. Both work down the
 * sheet in millimetres with a running y, through a Sheet that converts to device pixels and draws.
 * Small helpers read the loosely typed JSON and supply defaults, and non-empty fields of the page
 * win over those of its order.
 */
#include "document_pdf.h"

#include "pdf_paint.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>
#include <mutex>

namespace orvanta::devserver {

namespace {

// Used both for the writer's resolution and for turning millimetres into pixels. The two must
// agree, or everything is drawn at the wrong size: 25.4 mm is 300 pixels.
constexpr int kDpi = 300;

// Gives an empty string for a missing key, a non-object, or a value that is neither text nor
// number, so callers test for empty alone. A fraction loses its decimals: 12.7 reads as "12".
std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& value = object[key];
    if (value.is_string())
        return value.get<std::string>();
    // Integers are taken before the general number case so that a long id is not rounded on its
    // way through a double.
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    if (value.is_number())
        return std::to_string(static_cast<long long>(value.get<double>()));
    return {};
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A value that is not a number, null included, is printed as zero.
QString grouped(const Json& value)
{
    return pdf::faMoney(value.is_number() ? value.get<double>() : 0);
}

QString fa(const std::string& text)
{
    return pdf::faDigits(q(text));
}

// A code the table does not list is returned as it is, so an unfamiliar status still shows up on
// the page instead of leaving a blank.
QString label(const std::string& code, std::initializer_list<std::pair<const char*, const char*>> table)
{
    for (const auto& [key, text] : table) {
        if (code == key)
            return QString::fromUtf8(text);
    }
    return q(code);
}

QString paymentLabel(const std::string& code)
{
    return label(code, {{"cod", "پرداخت در محل"},
                        {"wallet", "کیف پول"},
                        {"shetab", "تأیید خودکار شتاب"},
                        {"card_to_card", "کارت\u200cبه\u200cکارت"},
                        {"bale_wallet", "کیف\u200cپول بله"},
                        {"zarinpal", "زرین\u200cپال"}});
}

QString statusLabel(const std::string& code)
{
    return label(code, {{"pending", "در انتظار"},
                        {"confirmed", "تأیید شده"},
                        {"paid", "پرداخت شده"},
                        {"fulfilled", "ارسال شده"},
                        {"cancelled", "لغو شده"}});
}

// Shipping paid by the buyer at the door is no "0 Toman" line.
bool shippingOnDelivery(const Json& order)
{
    return textOf(order, "cost_type") == "cod";
}

// Either sign is enough: a true is_cod or the payment method "cod". A flag of another type, such
// as 1, does not count. The order must be a JSON object, since value() throws on other types.
bool cashOnDelivery(const Json& order)
{
    const Json flag = order.value("is_cod", Json(false));
    return (flag.is_boolean() && flag.get<bool>()) || textOf(order, "payment_method") == "cod";
}

// Parts are shown by default: just an explicit false hides one, while a missing key, null, 0 or a
// layout that is no object leaves it visible.
bool shown(const Json& layout, const char* key)
{
    const Json value = layout.is_object() ? layout.value(key, Json(true)) : Json(true);
    return !(value.is_boolean() && !value.get<bool>());
}

// A number written as text, such as "210", counts as absent and gives the fallback.
double number(const Json& layout, const char* key, double fallback)
{
    const Json value = layout.is_object() ? layout.value(key, Json()) : Json();
    return value.is_number() ? value.get<double>() : fallback;
}

// Draws right-to-left text into rectangles measured in millimetres.
class Sheet
{
public:
    Sheet(QPainter& painter, double fontScale, QColor accent)
        : m_painter(painter)
        , m_fontScale(fontScale)
        , m_accent(std::move(accent))
    {
    }

    static double px(double mm) { return mm * kDpi / 25.4; }
    static QRectF box(double x, double y, double w, double h) { return QRectF(px(x), px(y), px(w), px(h)); }

    void text(const QRectF& rect, const QString& text, double points, bool bold = false, Qt::Alignment align = Qt::AlignRight,
              QColor color = Qt::black)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        // Kept at 1 point or more because Qt rejects a font size of zero or less. With a scale of
        // 1.2, 8 points become 9.6.
        font.setPointSizeF(std::max(1.0, points * m_fontScale));
        font.setBold(bold);
        m_painter.setFont(font);
        m_painter.setPen(color);
        // Absolute: "right" means the right edge in a right-to-left paragraph too.
        QTextOption option(align | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WordWrap);
        m_painter.drawText(rect, text, option);
    }

    void band(const QRectF& rect) { m_painter.fillRect(rect, m_accent); }
    void frame(const QRectF& rect)
    {
        m_painter.setPen(QPen(m_accent, px(0.4)));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect);
    }
    const QColor& accent() const { return m_accent; }
    QPainter& painter() { return m_painter; }

private:
    // Borrowed, not owned: the painter has to outlive the sheet. renderDocument declares it first,
    // so it is destroyed after.
    QPainter& m_painter;
    double m_fontScale;
    QColor m_accent;
};

QString pick(const std::string& override, const std::string& own)
{
    return q(override.empty() ? own : override);
}

void drawParty(Sheet& sheet, double x, double y, double w, const QString& heading, const QStringList& lines)
{
    sheet.text(Sheet::box(x, y, w, 6), heading, 9, true, Qt::AlignRight, sheet.accent());
    double at = y + 6;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        sheet.text(Sheet::box(x, at, w, 5), line, 8);
        at += 5;
    }
}

QStringList sellerLines(const DocumentPage& page)
{
    return {pick(page.partyName, page.storeName), fa(page.partyPhone), q(page.partyAddress), fa(page.partyPostal)};
}

void drawInvoice(Sheet& sheet, const Json& layout, const DocumentPage& page, double w, double h)
{
    const Json& order = page.order;
    // The margin shrinks on narrow sheets: 210 mm wide gives 10, 90 mm gives 7.5.
    const double m = std::min(10.0, w / 12);
    sheet.band(Sheet::box(0, 0, w, 16));
    sheet.text(Sheet::box(w / 2, 2, w / 2 - m, 12), QStringLiteral("فاکتور فروش"), 12, true, Qt::AlignRight, Qt::white);
    QString heading = QStringLiteral("سفارش #") + fa(textOf(order, "id"));
    if (const QString date = pdf::faDate(textOf(order, "created_at")); !date.isEmpty())
        heading += QStringLiteral("   تاریخ: ") + date;
    sheet.text(Sheet::box(m, 2, w / 2 - m, 12), heading, 9, false, Qt::AlignLeft, Qt::white);
    // Two columns with a margin at both edges and one between: on 210 mm each is 90 wide, the
    // buyer's starting at 10 and the seller's at 110.
    const double column = (w - 3 * m) / 2;
    drawParty(sheet, w - m - column, 20, column, QStringLiteral("فروشنده"), sellerLines(page));
    const Json customer = order.value("customer", Json::object());
    drawParty(sheet, m, 20, column, QStringLiteral("خریدار"),
              {pick(page.name, textOf(customer, "name")), pdf::faDigits(pick(page.phone, textOf(customer, "phone"))),
               pick(page.address, textOf(order, "shipping_address")), pdf::faDigits(pick(page.postal, textOf(order, "postal_code")))});

    // Item, quantity, unit price and line total, from the right.
    const double inner = w - 2 * m;
    const double totalW = inner * 0.22, unitW = inner * 0.22, qtyW = inner * 0.1;
    // The title takes what the other columns leave, so the four always fill the inner width: of
    // 190 mm, 41.8 each for total and unit price, 19 for quantity and 87.4 for the title.
    const double titleW = inner - totalW - unitW - qtyW;
    auto row = [&](double y, const QString& title, const QString& qty, const QString& unit, const QString& total, bool bold) {
        double right = w - m;
        sheet.text(Sheet::box(right - titleW, y, titleW, 6), title, 8, bold);
        right -= titleW;
        sheet.text(Sheet::box(right - qtyW, y, qtyW, 6), qty, 8, bold, Qt::AlignHCenter);
        right -= qtyW;
        sheet.text(Sheet::box(right - unitW, y, unitW, 6), unit, 8, bold, Qt::AlignLeft);
        right -= unitW;
        sheet.text(Sheet::box(right - totalW, y, totalW, 6), total, 8, bold, Qt::AlignLeft);
    };
    double y = 52;
    sheet.band(Sheet::box(m, y - 0.5, inner, 0.4));
    row(y, QStringLiteral("کالا"), QStringLiteral("تعداد"), QStringLiteral("قیمت واحد"), QStringLiteral("مبلغ"), true);
    y += 7;
    const Json items = order.value("items", Json::array());
    for (const Json& item : items) {
        // Keeps the foot of the sheet for the totals. Rows start at y = 59 and step by 6, so a 297
        // mm sheet takes 32 items, the last at 245; further items are not printed, though the
        // totals still come from the order.
        if (y > h - 50)
            break;
        row(y, q(textOf(item, "title")), fa(textOf(item, "quantity")), grouped(item.value("unit_price", Json(0))),
            grouped(item.value("line_total", Json(0))), false);
        y += 6;
    }
    sheet.band(Sheet::box(m, y, inner, 0.4));
    y += 2;
    const std::pair<const char*, const char*> totals[] = {
        {"جمع اقلام", "subtotal"}, {"تخفیف", "discount_amount"}, {"ارسال", "shipping_amount"}, {"مبلغ نهایی", "total"}};
    for (const auto& [title, key] : totals) {
        const bool last = std::string(key) == "total";
        const bool onDelivery = std::string(key) == "shipping_amount" && shippingOnDelivery(order);
        sheet.text(Sheet::box(w / 2, y, w / 2 - m, 5), QString::fromUtf8(title), 8, last);
        sheet.text(Sheet::box(m, y, w / 2 - m, 5),
                   onDelivery ? QStringLiteral("پس\u200cکرایه (هنگام تحویل)") : grouped(order.value(key, Json(0))), 8, last, Qt::AlignLeft);
        y += 6;
    }
    y += 2;
    // The comma keeps the step of y inside the if, so a hidden line leaves no gap.
    if (shown(layout, "show_payment_method"))
        sheet.text(Sheet::box(m, y, w - 2 * m, 5), QStringLiteral("روش پرداخت: ") + paymentLabel(textOf(order, "payment_method")), 8), y += 6;
    if (shown(layout, "show_order_status"))
        sheet.text(Sheet::box(m, y, w - 2 * m, 5), QStringLiteral("وضعیت: ") + statusLabel(textOf(order, "status")), 8), y += 6;
    if (shown(layout, "show_customer_note") && !textOf(order, "customer_note").empty())
        sheet.text(Sheet::box(m, y, w - 2 * m, 10), QStringLiteral("یادداشت مشتری: ") + q(textOf(order, "customer_note")), 8);
}

// The label's lines from the top, a line taller when its text is long; the
// code at the bottom, a real Code 128 of the order number.
void drawLabel(Sheet& sheet, const Json& layout, const DocumentPage& page, double w, double h)
{
    const Json& order = page.order;
    const double m = std::min(5.0, w / 15);
    const double inner = w - 2 * m - 4;
    sheet.frame(Sheet::box(m / 2, m / 2, w - m, h - m));
    const Json customer = order.value("customer", Json::object());
    const Json meta = order.value("payment_meta", Json::object());
    // The recipient named in payment_meta comes before the customer, name and phone each on its
    // own. pick() below then lets the page's own value override both.
    const std::string ownName = textOf(meta, "recipient_name").empty() ? textOf(customer, "name") : textOf(meta, "recipient_name");
    const std::string ownPhone = textOf(meta, "recipient_phone").empty() ? textOf(customer, "phone") : textOf(meta, "recipient_phone");
    sheet.band(Sheet::box(m, m, w - 2 * m, 9));
    sheet.text(Sheet::box(m + 2, m, inner, 9), QStringLiteral("گیرنده"), 10, true, Qt::AlignRight, Qt::white);
    double y = m + 11;
    for (const QString& line : {pick(page.name, ownName), pdf::faDigits(pick(page.phone, ownPhone)),
                                pick(page.address, textOf(order, "shipping_address")),
                                QStringLiteral("کدپستی: ") + pdf::faDigits(pick(page.postal, textOf(order, "postal_code")))}) {
        // More than 40 UTF-16 units get 10 mm, room for a wrapped second line; exactly 40 still
        // get 6.
        const double lineHeight = line.size() > 40 ? 10 : 6;
        sheet.text(Sheet::box(m + 2, y, inner, lineHeight), line, 9);
        y += lineHeight;
    }
    y += 2;
    drawParty(sheet, m + 2, y, inner, QStringLiteral("فرستنده"), sellerLines(page));
    // A fixed step past the sender block, whose heading and up to four lines take 26 mm, so what
    // follows starts at the same place when some lines are blank.
    y += 28;
    const std::string id = textOf(order, "id");
    if (shown(layout, "show_order_id"))
        sheet.text(Sheet::box(m + 2, y, inner, 6), QStringLiteral("سفارش #") + fa(id), 9, true), y += 7;
    const QString tracking = pick(page.tracking, textOf(order, "tracking_code"));
    if (shown(layout, "show_tracking") && !tracking.isEmpty())
        sheet.text(Sheet::box(m + 2, y, inner, 6), QStringLiteral("کد رهگیری: ") + tracking, 8), y += 7;
    if (cashOnDelivery(order)) {
        const QRectF box = Sheet::box(m + 2, y, inner, 8);
        sheet.frame(box);
        sheet.text(box.adjusted(Sheet::px(2), 0, -Sheet::px(2), 0),
                   QStringLiteral("دریافت در محل: ") + grouped(order.value("total", Json(0))), 10, true);
        y += 10;
    }
    // The barcode stands on the bottom margin and gets the height left under the text, 18 mm at
    // most; below 10 mm it is left out. On a 90 by 145 label with short lines and every optional
    // part shown, y is 94 and 44 mm remain, so the bars run from 120 to 138.
    const double barsHeight = std::min(18.0, h - m - 2 - y);
    if (shown(layout, "show_barcode") && barsHeight >= 10) {
        const double barsWidth = std::min(70.0, inner);
        pdf::paintBarcode(sheet.painter(), Sheet::box((w - barsWidth) / 2, h - m - 2 - barsHeight, barsWidth, barsHeight), id,
                          pdf::Symbology::code128);
    }
}

} // namespace

std::optional<std::string> renderDocument(DocumentKind kind, const Json& layout, const std::vector<DocumentPage>& pages)
{
    // Drawing text needs the GUI application's fonts.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || pages.empty())
        return std::nullopt;
    // Shared by all callers, so one document is drawn at a time whichever threads ask. It is held
    // until the function returns.
    static std::mutex drawing;
    const std::lock_guard lock(drawing);

    const double w = number(layout, "width_mm", kind == DocumentKind::invoice ? 210 : 90);
    const double h = number(layout, "height_mm", kind == DocumentKind::invoice ? 297 : 145);
    QColor accent(q(layout.is_object() ? layout.value("accent_color", std::string("#0B5C3B")) : std::string("#0B5C3B")));
    // Text that QColor cannot read gives the same green as a layout without the key.
    if (!accent.isValid())
        accent = QColor(0x0B, 0x5C, 0x3B);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope matters: the painter and then the writer are destroyed at its end, which
        // finishes the PDF in the buffer. Reading bytes earlier would give an incomplete file.
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
        // Without margins the origin is the sheet's corner, as the drawing code assumes. Size and
        // margins are set before the painter starts so that they hold for the first page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(kind == DocumentKind::invoice ? QStringLiteral("invoice") : QStringLiteral("shipping label"));
        QPainter painter(&writer);
        Sheet sheet(painter, number(layout, "font_scale", 1.0), accent);
        for (size_t i = 0; i < pages.size(); ++i) {
            // The writer already starts on a first page, so a new one is asked for only between
            // documents; otherwise the file would open with a blank sheet.
            if (i > 0)
                writer.newPage();
            if (kind == DocumentKind::invoice)
                drawInvoice(sheet, layout, pages[i], w, h);
            else
                drawLabel(sheet, layout, pages[i], w, h);
        }
    }
    return bytes.toStdString();
}

} // namespace orvanta::devserver
