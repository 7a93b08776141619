#include "document_pdf.h"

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

constexpr int kDpi = 300;

std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& value = object[key];
    if (value.is_string())
        return value.get<std::string>();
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

QString grouped(const Json& value)
{
    const long long amount = value.is_number() ? static_cast<long long>(value.get<double>()) : 0;
    QString digits = QString::number(amount < 0 ? -amount : amount);
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return (amount < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" تومان");
}

bool shown(const Json& layout, const char* key)
{
    const Json value = layout.is_object() ? layout.value(key, Json(true)) : Json(true);
    return !(value.is_boolean() && !value.get<bool>());
}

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
        font.setPointSizeF(points * m_fontScale);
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

void drawInvoice(Sheet& sheet, const Json& layout, const DocumentPage& page, double w, double h)
{
    const Json& order = page.order;
    const double m = std::min(10.0, w / 12);
    sheet.band(Sheet::box(0, 0, w, 16));
    sheet.text(Sheet::box(m, 2, w - 2 * m, 12), QStringLiteral("فاکتور فروش — سفارش #") + q(textOf(order, "id")), 12, true,
               Qt::AlignRight, Qt::white);
    const double column = (w - 3 * m) / 2;
    drawParty(sheet, w - m - column, 20, column, QStringLiteral("فروشنده"),
              {pick(page.partyName, page.storeName), q(page.partyPhone), q(page.partyAddress), q(page.partyPostal)});
    const Json customer = order.value("customer", Json::object());
    drawParty(sheet, m, 20, column, QStringLiteral("خریدار"),
              {pick(page.name, textOf(customer, "name")), pick(page.phone, textOf(customer, "phone")),
               pick(page.address, textOf(order, "shipping_address")), pick(page.postal, textOf(order, "postal_code"))});

    double y = 50;
    sheet.text(Sheet::box(m, y, w - 2 * m, 6), QStringLiteral("اقلام"), 9, true, Qt::AlignRight, sheet.accent());
    y += 7;
    const Json items = order.value("items", Json::array());
    for (const Json& item : items) {
        if (y > h - 40)
            break;
        const QString line = q(textOf(item, "title")) + QStringLiteral(" × ") + q(textOf(item, "quantity"));
        sheet.text(Sheet::box(w / 2, y, w / 2 - m, 5), line, 8);
        sheet.text(Sheet::box(m, y, w / 2 - m, 5), grouped(item.value("line_total", Json(0))), 8, false, Qt::AlignLeft);
        y += 6;
    }
    y += 2;
    const std::pair<const char*, const char*> totals[] = {
        {"جمع اقلام", "subtotal"}, {"تخفیف", "discount_amount"}, {"ارسال", "shipping_amount"}, {"مبلغ نهایی", "total"}};
    for (const auto& [label, key] : totals) {
        const bool last = std::string(key) == "total";
        sheet.text(Sheet::box(w / 2, y, w / 2 - m, 5), QString::fromUtf8(label), 8, last);
        sheet.text(Sheet::box(m, y, w / 2 - m, 5), grouped(order.value(key, Json(0))), 8, last, Qt::AlignLeft);
        y += 6;
    }
    y += 2;
    if (shown(layout, "show_payment_method"))
        sheet.text(Sheet::box(m, y, w - 2 * m, 5), QStringLiteral("روش پرداخت: ") + q(textOf(order, "payment_method")), 8), y += 6;
    if (shown(layout, "show_order_status"))
        sheet.text(Sheet::box(m, y, w - 2 * m, 5), QStringLiteral("وضعیت: ") + q(textOf(order, "status")), 8), y += 6;
    if (shown(layout, "show_customer_note") && !textOf(order, "customer_note").empty())
        sheet.text(Sheet::box(m, y, w - 2 * m, 10), QStringLiteral("یادداشت مشتری: ") + q(textOf(order, "customer_note")), 8);
}

// Bars from the order's digits: a code a scanner need not read, only a person see.
void drawBars(Sheet& sheet, const QRectF& area, const std::string& code)
{
    const double unit = area.width() / double(code.size() * 7 + 1);
    double x = area.left();
    for (const char c : code) {
        const int v = c - '0';
        for (int bit = 0; bit < 4; ++bit) {
            const double width = unit * (((v >> bit) & 1) ? 2 : 1);
            sheet.painter().fillRect(QRectF(x, area.top(), width, area.height()), Qt::black);
            x += width + unit * 0.75;
        }
    }
}

void drawLabel(Sheet& sheet, const Json& layout, const DocumentPage& page, double w, double h)
{
    const Json& order = page.order;
    const double m = std::min(5.0, w / 15);
    sheet.frame(Sheet::box(m / 2, m / 2, w - m, h - m));
    const Json customer = order.value("customer", Json::object());
    const Json meta = order.value("payment_meta", Json::object());
    const std::string ownName = textOf(meta, "recipient_name").empty() ? textOf(customer, "name") : textOf(meta, "recipient_name");
    const std::string ownPhone = textOf(meta, "recipient_phone").empty() ? textOf(customer, "phone") : textOf(meta, "recipient_phone");
    sheet.band(Sheet::box(m, m, w - 2 * m, 9));
    sheet.text(Sheet::box(m + 2, m, w - 2 * m - 4, 9), QStringLiteral("گیرنده"), 10, true, Qt::AlignRight, Qt::white);
    double y = m + 11;
    for (const QString& line : {pick(page.name, ownName), pick(page.phone, ownPhone), pick(page.address, textOf(order, "shipping_address")),
                                QStringLiteral("کدپستی: ") + pick(page.postal, textOf(order, "postal_code"))}) {
        const double lineHeight = line.size() > 40 ? 10 : 6;
        sheet.text(Sheet::box(m + 2, y, w - 2 * m - 4, lineHeight), line, 9);
        y += lineHeight;
    }
    y += 2;
    drawParty(sheet, m + 2, y, w - 2 * m - 4, QStringLiteral("فرستنده"),
              {pick(page.partyName, page.storeName), q(page.partyPhone), q(page.partyAddress), q(page.partyPostal)});
    y += 28;
    const std::string id = textOf(order, "id");
    if (shown(layout, "show_order_id"))
        sheet.text(Sheet::box(m + 2, y, w - 2 * m - 4, 6), QStringLiteral("سفارش #") + q(id), 9, true), y += 7;
    const QString tracking = pick(page.tracking, textOf(order, "tracking_code"));
    if (shown(layout, "show_tracking") && !tracking.isEmpty())
        sheet.text(Sheet::box(m + 2, y, w - 2 * m - 4, 6), QStringLiteral("کد رهگیری: ") + tracking, 8), y += 7;
    if (shown(layout, "show_barcode") && y + 14 < h - m)
        drawBars(sheet, Sheet::box(m + 4, y, std::min(60.0, w - 2 * m - 8), 12), id);
}

} // namespace

std::optional<std::string> renderDocument(DocumentKind kind, const Json& layout, const std::vector<DocumentPage>& pages)
{
    // Drawing text needs the GUI application's fonts.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || pages.empty())
        return std::nullopt;
    static std::mutex drawing;
    const std::lock_guard lock(drawing);

    const double w = number(layout, "width_mm", kind == DocumentKind::invoice ? 210 : 90);
    const double h = number(layout, "height_mm", kind == DocumentKind::invoice ? 297 : 145);
    QColor accent(q(layout.is_object() ? layout.value("accent_color", std::string("#0B5C3B")) : std::string("#0B5C3B")));
    if (!accent.isValid())
        accent = QColor(0x0B, 0x5C, 0x3B);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(kind == DocumentKind::invoice ? QStringLiteral("invoice") : QStringLiteral("shipping label"));
        QPainter painter(&writer);
        Sheet sheet(painter, number(layout, "font_scale", 1.0), accent);
        for (size_t i = 0; i < pages.size(); ++i) {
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
