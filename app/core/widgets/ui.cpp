#include "core/widgets/ui.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/plain_text_label.h"
#include "core/widgets/progress_ring.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace orvanta::ui {

namespace {

const char* kindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::filled:
        return "filled";
    case ButtonKind::tonal:
        return "tonal";
    case ButtonKind::outlined:
        return "outlined";
    case ButtonKind::text:
        return "text";
    }
    return "filled";
}

Qt::Alignment startAlignment(const QWidget* context)
{
    return (AppContext::of(context).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

QColor ringColour(ButtonKind kind, const QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    return kind == ButtonKind::filled ? colors.onPrimary : colors.primary;
}

} // namespace

const char* textStyleName(TextStyle style)
{
    static constexpr const char* names[] = {
        "displayLarge", "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
        "headlineSmall", "titleLarge",   "titleMedium",  "titleSmall",    "bodyLarge",
        "bodyMedium",   "bodySmall",     "labelLarge",   "labelMedium",   "labelSmall",
    };
    return names[int(style)];
}

void setTextStyle(QWidget* widget, TextStyle style)
{
    widget->setProperty("textStyle", QString::fromLatin1(textStyleName(style)));
}

void setButtonKind(QPushButton* button, ButtonKind kind)
{
    button->setProperty("variant", QString::fromLatin1(kindName(kind)));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    repolish(button);
}

QIcon buttonGlyph(const QString& icon, const QColor& tint, Qt::LayoutDirection direction)
{
    QIcon glyph = AppAssets::icon(icon, AppAssets::IconStyle::Outlined, tint);
    if (direction != Qt::RightToLeft || !AppIconView::mirrorsInRightToLeft(icon))
        return glyph;
    // An arrow points the way the text reads.
    QIcon mirrored;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = glyph.pixmap(QSize(18, 18), ratio).transformed(QTransform().scale(-1, 1));
        pixmap.setDevicePixelRatio(ratio);
        mirrored.addPixmap(pixmap);
    }
    return mirrored;
}

QPushButton* button(const QString& text, ButtonKind kind, const QString& icon, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    setButtonKind(b, kind);
    if (!icon.isEmpty()) {
        // In the button's own text colour: an icon without one takes the
        // page's text colour, white on the light primary of the dark theme.
        const AppColors& colors = AppContext::of(parent).colors();
        const QColor tint = kind == ButtonKind::filled  ? colors.onPrimary
                          : kind == ButtonKind::tonal ? colors.onSecondaryContainer
                                                        : colors.primary;
        b->setIcon(buttonGlyph(icon, tint, parent ? parent->layoutDirection() : QGuiApplication::layoutDirection()));
        b->setIconSize(QSize(18, 18));
    }
    return b;
}

QString squareButtonSheet(int side)
{
    // The style sheet's sizes win over a fixed size: the app's button minimum
    // would widen it. They count inside the 1 px border.
    return QStringLiteral("QPushButton { min-width: %1px; max-width: %1px; min-height: %1px; max-height: %1px; padding: 0px; }")
        .arg(side - 2);
}

QPushButton* squareButton(ButtonKind kind, const QString& icon, int side, QWidget* parent)
{
    QPushButton* b = button({}, kind, icon, parent);
    b->setStyleSheet(squareButtonSheet(side));
    b->setFixedSize(side, side);
    return b;
}

QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(AppAssets::icon(icon));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    // Menus open from the button itself; the small arrow adds nothing (the
    // app's style sheet hides it: a sheet of its own costs each button a style).
    b->setProperty("iconButton", true);
    return b;
}

QLabel* label(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = plainTextLabel(text, textStyleName(style), parent);
    l->setAlignment(startAlignment(parent) | Qt::AlignVCenter);
    return l;
}

QLabel* label(const QString& text, QWidget* parent)
{
    QLabel* l = plainTextLabel(text, nullptr, parent);
    l->setAlignment(startAlignment(parent) | Qt::AlignVCenter);
    return l;
}

QLabel* mutedLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = label(text, style, parent);
    l->setProperty("muted", true);
    return l;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    return label(text, TextStyle::labelLarge, parent);
}

QLabel* errorLabel(const QString& text, QWidget* parent)
{
    QLabel* l = label(text, TextStyle::bodySmall, parent);
    l->setProperty("error", true);
    l->setVisible(!text.isEmpty());
    return l;
}

QLabel* pill(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    QLabel* l = plainTextLabel(text, nullptr, parent);
    l->setWordWrap(false);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; padding: 3px 10px; "
                                    "font-size: 12px; font-weight: 600; }")
                         .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QWidget* keyValueRow(const QString& labelText, const QString& value, KeyValueOptions options, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* key = mutedLabel(labelText, TextStyle::bodyMedium, row);
    key->setFixedWidth(110);
    key->setAlignment(startAlignment(parent) | Qt::AlignTop);
    layout->addWidget(key, 0, Qt::AlignTop);
    QLabel* shown = label(value, TextStyle::bodyMedium, row);
    shown->setObjectName(QStringLiteral("kvValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (options.leftToRight)
        shown->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(shown, 1);
    const bool fa = AppContext::of(parent).isFa();
    if (options.onCall) {
        QToolButton* call = iconButton(QStringLiteral("phone"), fa ? QStringLiteral("تماس تلفنی") : QStringLiteral("Call"), row);
        call->setIcon(AppAssets::icon(QStringLiteral("phone"), AppAssets::IconStyle::Outlined, QColor(0x2E, 0x7D, 0x32)));
        call->setObjectName(QStringLiteral("callButton"));
        call->setIconSize(QSize(18, 18));
        QObject::connect(call, &QToolButton::clicked, row, options.onCall);
        layout->addWidget(call, 0, Qt::AlignTop);
    }
    if (options.onCopy) {
        QToolButton* copy = iconButton(QStringLiteral("content_copy"), fa ? QStringLiteral("کپی") : QStringLiteral("Copy"), row);
        copy->setObjectName(QStringLiteral("copyButton"));
        copy->setIconSize(QSize(18, 18));
        QObject::connect(copy, &QToolButton::clicked, row, options.onCopy);
        layout->addWidget(copy, 0, Qt::AlignTop);
    }
    return row;
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

SectionCard::SectionCard(const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(label(title, TextStyle::titleMedium, this))
    , m_content(new QVBoxLayout)
{
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
    m_content->setSpacing(6);
    layout->addLayout(m_content);
}

QPushButton* SectionCard::setHeaderButton(const QString& text, std::function<void()> onPressed)
{
    m_headerButton = button(text, ButtonKind::text, {}, this);
    QObject::connect(m_headerButton, &QPushButton::clicked, this, std::move(onPressed));
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())->addWidget(m_headerButton);
    return m_headerButton;
}

BusyButton::BusyButton(const QString& text, ButtonKind kind, QWidget* parent)
    : BusyButton(text, kind, Ring{.color = ringColour(kind, parent)}, parent)
{
}

BusyButton::BusyButton(const QString& text, ButtonKind kind, const Ring& ring, QWidget* parent)
    : QPushButton(text, parent)
    , m_text(text)
    , m_keepsText(ring.keepsText)
{
    setButtonKind(this, kind);
    auto* progress = new ProgressRing(ring.diameter, ring.strokeWidth, this);
    progress->setColor(ring.color);
    progress->hide();
    m_ring = progress;
}

BusyButton::~BusyButton() = default;

void BusyButton::setLabel(const QString& text)
{
    m_text = text;
    if (!m_busy || m_keepsText)
        setText(text);
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (!m_keepsText) {
        setMinimumWidth(busy ? width() : 0);
        setText(busy ? QString() : m_text);
    }
    m_ring->setVisible(busy);
    placeRing();
    update();
}

QRect BusyButton::ringRect() const
{
    const QSize size = m_ring->size();
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void BusyButton::placeRing()
{
    m_ring->setGeometry(ringRect());
}

} // namespace orvanta::ui
