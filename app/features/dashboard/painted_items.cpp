#include "features/dashboard/painted_items.h"

#include "core/extensions/app_context.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace orvanta {

QFont themeFont(const QWidget* widget, ui::TextStyle style)
{
    const AppTextStyles& text = AppContext::of(widget).theme().text;
    static constexpr AppTextStyle AppTextStyles::*styles[] = {
        &AppTextStyles::displayLarge,  &AppTextStyles::displayMedium, &AppTextStyles::displaySmall,
        &AppTextStyles::headlineLarge, &AppTextStyles::headlineMedium, &AppTextStyles::headlineSmall,
        &AppTextStyles::titleLarge,    &AppTextStyles::titleMedium,   &AppTextStyles::titleSmall,
        &AppTextStyles::bodyLarge,     &AppTextStyles::bodyMedium,    &AppTextStyles::bodySmall,
        &AppTextStyles::labelLarge,    &AppTextStyles::labelMedium,   &AppTextStyles::labelSmall,
    };
    return (text.*styles[int(style)]).font;
}

TextItem::TextItem(const QWidget* host, const QString& text, ui::TextStyle style, Tone tone)
    : m_host(host)
    , m_text(text)
    , m_style(style)
    , m_tone(tone)
    // As the app's labels: from the start edge of the language, centred
    // in the height they are given, wrapped.
    , m_alignment(int((AppContext::of(host).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                      | Qt::AlignVCenter)
                  | Qt::TextWordWrap)
{
}

QFont TextItem::font() const
{
    return themeFont(m_host, m_style);
}

void TextItem::keepFont() const
{
    const QFont current = font();
    if (m_measured && current == m_font)
        return;
    m_font = current;
    m_measured = true;
    m_hint = m_minimum = QSize(-1, -1);
    m_kept.fill(Kept{});
    m_nextKept = 0;
    const int flags = m_alignment & ~int(Qt::AlignVCenter | Qt::AlignHCenter);
    m_oneLine = QFontMetrics(m_font).boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, 2000), flags, m_text).size();
}

QSize TextItem::wrappedIn(int width) const
{
    keepFont();
    // What fits on one line measures as one line.
    if (width >= m_oneLine.width())
        return m_oneLine;
    for (const Kept& kept : m_kept) {
        if (kept.width == width)
            return kept.size;
    }
    const int flags = m_alignment & ~int(Qt::AlignVCenter | Qt::AlignHCenter);
    const QSize size = QFontMetrics(m_font).boundingRect(QRect(0, 0, width, 2000), flags, m_text).size();
    m_kept[m_nextKept] = {width, size};
    m_nextKept = (m_nextKept + 1) % m_kept.size();
    return size;
}

// A wrapped label's preferred size: its text in 80 average characters,
// narrowed to a half and a quarter while that keeps it to a few lines.
QSize TextItem::labelHint() const
{
    keepFont();
    if (m_hint.isValid())
        return m_hint;
    const QFontMetrics metrics(m_font);
    const int width = qMin(metrics.averageCharWidth() * 80, QWIDGETSIZE_MAX);
    QSize box = wrappedIn(width);
    if (box.height() < 4 * metrics.lineSpacing() && box.width() > width / 2)
        box = wrappedIn(width / 2);
    if (box.height() < 2 * metrics.lineSpacing() && box.width() > width / 4)
        box = wrappedIn(width / 4);
    m_hint = box;
    return m_hint;
}

// Its minimum: as wide as its longest word, one line high.
QSize TextItem::labelMinimum() const
{
    keepFont();
    if (m_minimum.isValid())
        return m_minimum;
    m_minimum = QSize(wrappedIn(0).width(), qMin(m_oneLine.height(), labelHint().height()));
    return m_minimum;
}

QSize TextItem::sizeHint() const
{
    // A width ignored needs no longest word measured.
    if (m_widthIgnored)
        return {0, labelHint().height()};
    return labelHint().expandedTo(labelMinimum());
}

QSize TextItem::minimumSize() const
{
    if (m_widthIgnored)
        return {0, qMin(wrappedIn(QWIDGETSIZE_MAX).height(), labelHint().height())};
    return labelMinimum();
}

QSize TextItem::maximumSize() const
{
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

int TextItem::heightForWidth(int width) const
{
    return qMax(0, wrappedIn(qMax(0, width)).height());
}

void TextItem::paint(QPainter& painter) const
{
    if (m_text.isEmpty() || !m_rect.isValid())
        return;
    const AppColors& colors = AppContext::of(m_host).colors();
    painter.setFont(font());
    painter.setPen(m_tone == Tone::muted ? colors.onSurfaceVariant : colors.text);
    const int direction = m_text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.drawText(m_rect, m_alignment | direction, m_text);
}

void paintItems(QPainter& painter, const QLayout* layout)
{
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const auto* painted = dynamic_cast<const PaintedItem*>(item)) {
            painter.save();
            painted->paint(painter);
            painter.restore();
        } else if (const QLayout* inner = item->layout()) {
            paintItems(painter, inner);
        }
    }
}

namespace {

void forgetAll(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* painted = dynamic_cast<PaintedItem*>(item))
            painted->forget();
        else if (QLayout* inner = item->layout())
            forgetAll(inner);
    }
}

bool remeasures(const QEvent* event)
{
    return event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange;
}

} // namespace

void forgetItems(QLayout* layout)
{
    if (!layout)
        return;
    forgetAll(layout);
    layout->invalidate();
}

QSize layoutHint(const QWidget* widget)
{
    const QLayout* layout = widget->layout();
    if (!layout)
        return widget->QWidget::sizeHint();
    const QMargins margins = widget->contentsMargins();
    return layout->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

ItemHost::ItemHost(QWidget* parent)
    : QWidget(parent)
{
}

void ItemHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintItems(painter, layout());
}

void ItemHost::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (remeasures(event))
        forgetItems(layout());
}

ItemPanel::ItemPanel(const Look& look, QWidget* parent)
    : RoundedPanel(look, parent)
{
}

void ItemPanel::paintEvent(QPaintEvent* event)
{
    RoundedPanel::paintEvent(event);
    QPainter painter(this);
    paintItems(painter, layout());
}

void ItemPanel::changeEvent(QEvent* event)
{
    RoundedPanel::changeEvent(event);
    if (remeasures(event))
        forgetItems(layout());
}

PaintedLabel::PaintedLabel(const QString& text, ui::TextStyle style, QWidget* parent, TextItem::Tone tone)
    : QWidget(parent)
    , m_text(this, text, style, tone)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void PaintedLabel::paintEvent(QPaintEvent*)
{
    m_text.setGeometry(rect());
    QPainter painter(this);
    m_text.paint(painter);
}

void PaintedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

} // namespace orvanta
