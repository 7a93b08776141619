/*
 * Shows one order line and turns clicks on it into calls to the callbacks it was given. The price
 * is a label that paints itself and handles its own mouse and keys, while the buttons go through
 * Qt signals. What a click reports is worked out from the quantity copied at construction, so a
 * tile is good for one state of its line and has to be replaced after a change.
 */
#include "features/orders/order_form_line_tile.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_tile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders {

namespace {

// Primary-coloured text with a dashed underline and an edit icon after it:
// reads as "tap to change" without looking like a button.
class PriceLink final : public QLabel
{
public:
    PriceLink(const QString& text, const QColor& color, std::function<void()> onClick, QWidget* parent)
        : QLabel(parent)
        , m_onClick(std::move(onClick))
        , m_icon(AppAssets::icon(QStringLiteral("edit"), AppAssets::IconStyle::Outlined, color))
    {
        setObjectName(QStringLiteral("linePriceLink"));
        setTextFormat(Qt::PlainText);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // A QLabel takes no focus by default; without this the keys handled in keyPressEvent()
        // would never arrive.
        setFocusPolicy(Qt::StrongFocus);
        QPalette p = palette();
        // paintEvent() reads its colour back from the palette, and the style sheet below names the
        // same colour, so the two can't disagree.
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
        setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
        // Room for the underline below and the icon at the end.
        setContentsMargins(0, 0, 0, 3);
        setIndent(0);
    }

    // Adds 14 + 4 = 18 pixels for the icon and its gap, which QLabel knows nothing of. The minimum
    // is the same size, so a layout doesn't squeeze the icon out.
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(iconSize + 4, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = contentsRect();
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The text starts at the reading side and the icon follows it. With contents from 0 to 199
        // and a text 120 wide, right-to-left puts the text at 199 - 120 = 79 and the icon at 79 -
        // 4 - 14 = 61; left-to-right puts them at 0 and 119 + 4 = 123.
        const int start = rtl ? r.right() - textWidth : r.left();
        const QRect textRect(start, r.top(), textWidth, r.height());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter, text());
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DashLine);
        pen.setWidthF(1);
        painter.setPen(pen);
        // Measured from the middle of the text and not from the widget's bottom, so the line stays
        // close to the text in a taller label. An ascent of 12 puts it 6 + 3 = 9 pixels below the
        // middle.
        const int y = textRect.center().y() + fontMetrics().ascent() / 2 + 3;
        painter.drawLine(textRect.left(), y, textRect.right(), y);
        const int iconX = rtl ? textRect.left() - 4 - iconSize : textRect.right() + 4;
        m_icon.paint(&painter, QRect(iconX, textRect.center().y() - iconSize / 2, iconSize, iconSize));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the label cancels the click, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onClick) {
            m_onClick();
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    static constexpr int iconSize = 14;
    std::function<void()> m_onClick;
    QIcon m_icon;
};

} // namespace

QString OrderFormLineTile::priceText(const OrderLineDraft& line)
{
    // Each amount isolated: "1,000 Toman" must not swap with its neighbours in Persian.
    const auto isolate = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    // The leading mark sets the direction of the whole line, since the signs between the amounts
    // have none and isolated parts don't count towards it. A unit price of 1000 and a quantity of
    // 3 read as 1000 × 3 = 3000.
    return QChar(AppFormatters::isFa() ? 0x200F : 0x200E) + isolate(AppFormatters::money(line.unitPrice)) + QStringLiteral(" × ")
        + isolate(AppFormatters::integer(line.quantity)) + QStringLiteral(" = ")
        + isolate(AppFormatters::money(line.unitPrice * double(line.quantity)));
}

// The children are created in the order the members are declared, which also gives Qt's default
// Tab order. The link's colour is read once here, so a tile keeps the one it was built with.
OrderFormLineTile::OrderFormLineTile(const OrderLineDraft& line, Actions actions, bool compact, QWidget* parent)
    : QFrame(parent)
    , m_name(ui::label(line.name, ui::TextStyle::bodyLarge, this))
    , m_price(new PriceLink(priceText(line), AppContext::of(parent).colors().primary, actions.onEditPrice, this))
    , m_minus(ui::iconButton(QStringLiteral("remove"), QStringLiteral("کم"), this))
    , m_quantity(ui::label(AppFormatters::integer(line.quantity), ui::TextStyle::titleMedium, this))
    , m_plus(ui::iconButton(QStringLiteral("add"), QStringLiteral("بیشتر"), this))
    , m_remove(ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف"), this))
{
    setObjectName(QStringLiteral("orderLineTile"));
    m_minus->setObjectName(QStringLiteral("lineMinus"));
    m_plus->setObjectName(QStringLiteral("linePlus"));
    m_remove->setObjectName(QStringLiteral("lineRemove"));
    for (QToolButton* button : {m_minus, m_plus, m_remove})
        button->setIconSize(QSize(20, 20));

    m_quantity->setObjectName(QStringLiteral("lineQuantity"));
    m_quantity->setWordWrap(false);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setMinimumWidth(28);

    // One is the lowest quantity the stepper reaches; taking the line out is left to the delete
    // button.
    m_minus->setEnabled(line.quantity > 1);
    // Copied because the draft is a reference that may be gone by the time of a click. The
    // callbacks get the new quantity and not a step: at 3, minus reports 2 and plus reports 4.
    const qint64 quantity = line.quantity;
    connect(m_minus, &QToolButton::clicked, this, [onQuantity = actions.onQuantity, quantity] {
        if (onQuantity && quantity > 1)
            onQuantity(quantity - 1);
    });
    connect(m_plus, &QToolButton::clicked, this, [onQuantity = actions.onQuantity, quantity] {
        if (onQuantity)
            onQuantity(quantity + 1);
    });
    connect(m_remove, &QToolButton::clicked, this, [onRemove = actions.onRemove] {
        if (onRemove)
            onRemove();
    });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    // The alignment keeps the link at its own width; stretched over the column, the empty space
    // beside the text would be clickable too.
    texts->addWidget(m_price, 0, Qt::AlignLeading);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(m_minus);
    stepper->addWidget(m_quantity);
    stepper->addWidget(m_plus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 10, 0, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(OrderFormTile::thumbnail(line.imageUrl, QStringLiteral("image"), this), 0, 0, Qt::AlignTop);
    grid->addLayout(texts, 0, 1);
    // The texts take all spare width, which pushes the controls to the far edge.
    grid->setColumnStretch(1, 1);
    if (compact) {
        grid->addWidget(m_remove, 0, 2, Qt::AlignTop);
        // Second row, from the text column across the delete button's column, so the stepper
        // doesn't narrow the name.
        grid->addLayout(stepper, 1, 1, 1, 2, Qt::AlignTrailing);
    } else {
        stepper->addSpacing(4);
        stepper->addWidget(m_remove);
        grid->addLayout(stepper, 0, 2, Qt::AlignVCenter);
    }
}

} // namespace orvanta::orders
