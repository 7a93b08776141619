/*
 * Supplies the small widgets the wizard's steps and the checklists are put together from: buttons,
 * a progress bar, choice cards, check rows and a connection badge. The button with an icon and the
 * bar paint themselves and so handle right-to-left layout by hand, while the rest leave it to Qt's
 * layouts. State such as selected or done is fixed when a widget is built and also stored as a
 * property, so a change of state means building a new widget. The free functions return widgets
 * without a parent, for the caller to place.
 */
#include "features/onboarding/quick_setup/quick_setup_widgets.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::onboarding::quick_setup {

namespace {

// Asks the app context on every call and keeps nothing. LinearProgress does so at each paint,
// while cards, icons and badges take their colours once, when they are built.
const AppColors& colors()
{
    return AppContext::of(nullptr).colors();
}

// Used for measuring in iconRect() and for placing the text in paintEvent(); both must use the
// same gap, or the pair is no longer centred.
constexpr int iconTextGap = 8;
// Side of the icon and diameter of the busy ring, so that one fits exactly in the place of the
// other.
constexpr int iconSide = 18;

// A busy button is disabled: on a filled one the ring takes the disabled text colour.
QColor ringColour(ui::ButtonKind kind)
{
    return kind == ui::ButtonKind::filled ? colors().onSurfaceVariant : colors().primary;
}

} // namespace

// ---- IconTextButton ------------------------------------------------------------

IconTextButton::IconTextButton(const QString& text, ui::ButtonKind kind, const QString& icon, QWidget* parent)
    : ui::BusyButton(text, kind, {.diameter = iconSide, .strokeWidth = 2.5, .color = ringColour(kind), .keepsText = true}, parent)
{
    const bool filled = kind == ui::ButtonKind::filled;
    // The icon is tinted to stand out from its background: onPrimary on the filled kind, primary
    // on the others.
    setIcon(AppAssets::icon(icon, AppAssets::IconStyle::Outlined, filled ? colors().onPrimary : colors().primary));
    // iconRect() reads this size back, so the ring and the text are placed by it too.
    setIconSize(QSize(iconSide, iconSide));
}

// Puts the ring where the icon is painted. The text is placed from the same rectangle, so it does
// not move when the button turns busy.
QRect IconTextButton::ringRect() const
{
    return iconRect();
}

// Centres icon, gap and text as one group and returns the icon's part. On a button 200 wide and 40
// high with a text 100 wide, total is 18 + 8 + 100 = 126 and x is 99 - 63 = 36. The icon starts at
// 36 from left to right, or at 36 + 100 + 8 = 144 from right to left. The added 1 makes up for
// QRect::center() rounding down: y is 19 - 9 + 1 = 11, leaving 11 pixels above and below.
QRect IconTextButton::iconRect() const
{
    const QSize size = iconSize();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int total = size.width() + iconTextGap + textWidth;
    const QRect area = rect();
    const int x = area.center().x() - total / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return {rtl ? x + textWidth + iconTextGap : x, area.center().y() - size.height() / 2 + 1, size.width(), size.height()};
}

// Lets the style draw the button without content, then paints icon and text itself at the places
// iconRect() gives.
void IconTextButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are copied before they are cleared in the option; left in it, the style would
    // draw them a second time.
    const QString text = option.text;
    const QIcon icon = option.icon;
    option.text.clear();
    option.icon = QIcon();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect iconArea = iconRect();
    const int textWidth = fontMetrics().horizontalAdvance(text);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // right() is the last pixel inside the rectangle, hence the added 1. With the numbers of
    // iconRect(), the text starts at 53 + 1 + 8 = 62 from left to right, or at 144 - 8 - 100 = 36
    // from right to left.
    const int textX = rtl ? iconArea.left() - iconTextGap - textWidth : iconArea.right() + 1 + iconTextGap;
    const QRect textRect(textX, rect().top(), textWidth + 1, rect().height());
    // While busy the ring stands where the icon was.
    if (!isBusy())
        icon.paint(&painter, iconArea, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // The style no longer draws the text, so the disabled colour has to be chosen here.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Without an icon name this is a plain button, otherwise an IconTextButton. An empty action is not
// connected: the button stays visible and a click does nothing, so callers that want it hidden
// must not add it.
QPushButton* stepButton(const QString& text, ui::ButtonKind kind, const Action& onPressed, const QString& icon)
{
    QPushButton* b = icon.isEmpty() ? ui::button(text, kind) : new IconTextButton(text, kind, icon);
    if (onPressed)
        QObject::connect(b, &QPushButton::clicked, b, onPressed);
    return b;
}

// ---- LinearProgress ----------------------------------------------------------

LinearProgress::LinearProgress(qreal value, QWidget* parent)
    : QWidget(parent)
    , m_value(std::clamp(value, 0.0, 1.0))
{
    setObjectName(QStringLiteral("stepProgress"));
    // Half of this height is the radius used in paintEvent(), which gives the bar fully round
    // ends.
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(colors().surfaceContainerHighest);
    painter.drawRoundedRect(track, radius, radius);
    QRectF fill = track;
    fill.setWidth(track.width() * m_value);
    // Progress grows from the reading side. At 300 pixels and a value of 0.5 the fill covers 0 to
    // 150, and in a right-to-left layout it is moved to 150 to 300.
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(track.right());
    painter.setBrush(colors().primary);
    painter.drawRoundedRect(fill, radius, radius);
}

// ---- ChoiceCard --------------------------------------------------------------

ChoiceCard::ChoiceCard(bool selected, Action onTap, QWidget* parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    // The style sheet below selects by this name. QLabel is a QFrame as well, so a rule for QFrame
    // alone would draw the border around the texts too.
    setObjectName(QStringLiteral("choiceCard"));
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    // Key presses reach the card only while it has the focus, which it can take by Tab or by a
    // click.
    setFocusPolicy(Qt::StrongFocus);
    // Its texts are rich text, which would keep a click on them.
    ui::takeClicksAnywhere(this);
    const AppColors& c = colors();
    const QColor background = selected ? c.primaryContainer : c.surfaceContainerLow;
    const QColor border = selected ? c.primary : c.outlineVariant;
    // The colours are written with their alpha, so a translucent one stays so. The focus rule
    // thickens the border, which keeps the focus visible on a selected card too.
    setStyleSheet(QStringLiteral("QFrame#choiceCard { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QFrame#choiceCard:focus { border: 2px solid %3; }"
                                 "QFrame#choiceCard QLabel { background: transparent; border: none; }")
                      .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb), c.primary.name(QColor::HexArgb)));
}

// The one path for mouse and keyboard. Without an action it does nothing.
void ChoiceCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void ChoiceCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release and only inside the card, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void ChoiceCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent widget.
    QFrame::keyPressEvent(event);
}

QWidget* choiceCard(const QString& icon, const QString& title, const QStringList& lines, bool selected, Action onTap,
                    const QString& choice)
{
    auto* card = new ChoiceCard(selected, std::move(onTap));
    // Names the choice independently of the displayed title, so a card can be told apart by it.
    card->setProperty("choice", choice);
    // The card is a plain frame with labels inside, so it has no name of its own for screen
    // readers.
    card->setAccessibleName(title);
    const AppColors& c = colors();
    const QColor foreground = selected ? c.onPrimaryContainer : c.primary;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(new AppIconView(icon, 28, foreground), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(persianLabel(title, ui::TextStyle::titleMedium));
    for (const QString& line : lines)
        column->addWidget(persianLabel(line, ui::TextStyle::bodySmall, Tone::muted));
    row->addLayout(column, 1);
    if (selected)
        row->addWidget(new AppIconView(QStringLiteral("check_circle"), 24, c.primary, AppAssets::IconStyle::Filled), 0,
                       Qt::AlignVCenter);
    return card;
}

// ---- Cards -------------------------------------------------------------------

void makeCard(QFrame* card, const QString& objectName)
{
    card->setObjectName(objectName);
    // Persian texts in either language.
    card->setLayoutDirection(Qt::RightToLeft);
    card->setProperty("card", true);
    // The card must not have a layout yet. The caller adds its content to this one, through
    // card->layout().
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 16);
    // Starts hidden, and being hidden explicitly it does not appear with its parent: whoever fills
    // the card has to show it.
    card->setVisible(false);
}

// ---- Checklists --------------------------------------------------------------

namespace {

// An item of a checklist, named by its text and telling whether it is done,
// with its check mark at the start; the caller adds the text.
struct ItemMetrics
{
    int iconSize;
    int spacing;
    // Applied above and below the item, not at its sides.
    int margin;
};
QHBoxLayout* checklistItem(QWidget* item, const QString& text, bool done, const QString& objectName, ItemMetrics metrics)
{
    item->setObjectName(objectName);
    item->setProperty("done", done);
    item->setAccessibleName(text);
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, metrics.margin, 0, metrics.margin);
    layout->setSpacing(metrics.spacing);
    const AppColors& c = colors();
    const int size = metrics.iconSize;
    layout->addWidget(done ? new AppIconView(QStringLiteral("check_circle"), size, c.primary, AppAssets::IconStyle::Filled)
                           : new AppIconView(QStringLiteral("radio_button_unchecked"), size, c.outline));
    return layout;
}

} // namespace

QWidget* checkLine(const QString& text, bool done, const QString& objectName, CheckStyle style)
{
    auto* line = new QWidget;
    QHBoxLayout* layout = checklistItem(line, text, done, objectName, {.iconSize = 20, .spacing = 10, .margin = 2});
    QLabel* label = persianLabel(text, ui::TextStyle::bodyMedium);
    // In the marked style a done item is struck through and an open one dimmed. Other styles leave
    // the text as it is, and the icon alone tells the state.
    if (style == CheckStyle::marked && done) {
        QFont font = label->font();
        font.setStrikeOut(true);
        label->setFont(font);
    } else if (style == CheckStyle::marked) {
        // The effect covers the whole line, icon included, and the line takes ownership of it.
        auto* dim = new QGraphicsOpacityEffect(line);
        dim->setOpacity(0.7);
        line->setGraphicsEffect(dim);
    }
    layout->addWidget(label, 1);
    return line;
}

QWidget* statusRow(const QString& title, bool done)
{
    auto* row = new QWidget;
    // The done flag sets both the icon here and the second line of text, so the state does not
    // rest on colour alone.
    QHBoxLayout* layout = checklistItem(row, title, done, QStringLiteral("statusRow"), {.iconSize = 24, .spacing = 12, .margin = 4});
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(persianLabel(title, ui::TextStyle::bodyLarge));
    column->addWidget(persianLabel(done ? QStringLiteral("انجام شده") : QStringLiteral("باقی\u200Cمانده"),
                                   ui::TextStyle::bodySmall, Tone::muted));
    layout->addLayout(column, 1);
    return row;
}

QWidget* statusBadge(bool connected)
{
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("connectBadge"));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    // The green is fixed, while the colour for a missing connection comes from the theme.
    const QColor dot = connected ? QColor(0x2E, 0x7D, 0x32) : colors().error;
    auto* dotView = new QLabel;
    dotView->setFixedSize(10, 10);
    // A radius of 5 on a square of 10 makes a circle.
    dotView->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px;").arg(dot.name()));
    layout->addWidget(dotView);
    layout->addWidget(persianLabel(connected ? QStringLiteral("وضعیت: متصل") : QStringLiteral("وضعیت: قطع اتصال"),
                                   ui::TextStyle::labelMedium));
    // Has Qt paint the style sheet's background on a bare QWidget. The rule below selects by
    // object name, so the labels inside do not get the same fill.
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("QWidget#connectBadge { background-color: %1; border-radius: 12px; }")
                             .arg(colors().surfaceContainerHigh.name()));
    return badge;
}

} // namespace orvanta::onboarding::quick_setup
