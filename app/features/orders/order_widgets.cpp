#include "features/orders/order_widgets.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders_ui {

AspectBox::AspectBox(QWidget* child, double ratio, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_ratio(ratio > 0 ? ratio : 1.0)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_child)
        m_child->setParent(this);
}

int AspectBox::heightForWidth(int width) const
{
    return int(width / m_ratio);
}

QSize AspectBox::sizeHint() const
{
    const int width = qMax(160, this->width());
    return {width, heightForWidth(width)};
}

void AspectBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

void AspectBox::setOnClick(std::function<void()> onClick)
{
    m_onClick = std::move(onClick);
    setCursor(m_onClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AspectBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onClick();
    QWidget::mouseReleaseEvent(event);
}

CoverImageView::CoverImageView(QImage image, int radius, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_radius(radius)
{
}

void CoverImageView::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void CoverImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    const QSizeF target = size();
    const QSizeF source = m_image.size();
    const double scale = qMax(target.width() / source.width(), target.height() / source.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.drawImage(QRectF(rect()), m_image, from);
}

QLabel* pill(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; padding: 3px 10px; "
                                        "font-size: 12px; font-weight: 600; }")
                             .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QLabel* statusBadge(const QString& statusCode, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    QColor background = c.surfaceContainerHighest;
    QColor foreground = c.onSurfaceVariant;
    if (statusCode == QLatin1String("pending")) {
        background = c.tertiaryContainer;
        foreground = c.onTertiaryContainer;
    } else if (statusCode == QLatin1String("confirmed")) {
        background = c.secondaryContainer;
        foreground = c.onSecondaryContainer;
    } else if (statusCode == QLatin1String("paid")) {
        background = c.primaryContainer;
        foreground = c.onPrimaryContainer;
    } else if (statusCode == QLatin1String("cancelled")) {
        background = c.errorContainer;
        foreground = c.onErrorContainer;
    } else if (statusCode == QLatin1String("fulfilled")) {
        foreground = c.onSurface;
    }
    QLabel* badge = pill(AppLabels::orderStatus(statusCode), background, foreground, parent);
    badge->setObjectName(QStringLiteral("statusBadge"));
    return badge;
}

QLabel* plainLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, textStyle, parent);
    // Every line starts at the page's start edge, whatever script it begins with.
    label->setAlignment((AppContext::of(parent).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    return plainLabel(text, "labelLarge", parent);
}

QLabel* mutedLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    QLabel* label = plainLabel(text, textStyle, parent);
    label->setProperty("muted", true);
    return label;
}

QPushButton* button(const QString& text, const char* variant, const QString& icon, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    const QString kind = QString::fromLatin1(variant);
    b->setProperty("variant", kind);
    if (!icon.isEmpty()) {
        // In the button's own text colour: an icon without one takes the
        // page's text colour, white on the light primary of the dark theme.
        const AppColors& colors = AppContext::of(parent).colors();
        const QColor tint = kind == QLatin1String("filled") ? colors.onPrimary
                          : kind == QLatin1String("tonal") ? colors.onSecondaryContainer
                                                           : colors.primary;
        b->setIcon(AppAssets::icon(icon, AppAssets::IconStyle::Outlined, tint));
        b->setIconSize(QSize(18, 18));
    }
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
    // Menus open from the button itself; the small arrow adds nothing.
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return b;
}

SectionCard::SectionCard(const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(plainLabel(title, "titleMedium", this))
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
    m_headerButton = button(text, "text", {}, this);
    QObject::connect(m_headerButton, &QPushButton::clicked, this, std::move(onPressed));
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())->addWidget(m_headerButton);
    return m_headerButton;
}

QWidget* kvRow(const QString& label, const QString& value, KvRowOptions options, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* key = plainLabel(label, nullptr, row);
    key->setProperty("muted", true);
    key->setFixedWidth(110);
    key->setAlignment((AppContext::of(parent).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    layout->addWidget(key, 0, Qt::AlignTop);
    QLabel* shown = plainLabel(value, nullptr, row);
    shown->setObjectName(QStringLiteral("kvValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (options.leftToRight)
        shown->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(shown, 1);
    if (options.onCall) {
        QToolButton* call = iconButton(QStringLiteral("phone"), QStringLiteral("تماس تلفنی"), row);
        call->setIcon(AppAssets::icon(QStringLiteral("phone"), AppAssets::IconStyle::Outlined, QColor(0x2E, 0x7D, 0x32)));
        call->setObjectName(QStringLiteral("callButton"));
        call->setIconSize(QSize(18, 18));
        QObject::connect(call, &QToolButton::clicked, row, options.onCall);
        layout->addWidget(call, 0, Qt::AlignTop);
    }
    if (options.onCopy) {
        QToolButton* copy = iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی"), row);
        copy->setObjectName(QStringLiteral("copyButton"));
        copy->setIconSize(QSize(18, 18));
        QObject::connect(copy, &QToolButton::clicked, row, options.onCopy);
        layout->addWidget(copy, 0, Qt::AlignTop);
    }
    return row;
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

} // namespace orvanta::orders_ui
