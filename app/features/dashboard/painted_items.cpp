#include "features/dashboard/painted_items.h"

#include "core/widgets/app_context.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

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
    // in the height they are given, wrapped, tabs to tab stops.
    , m_alignment(int((AppContext::of(host).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                      | Qt::AlignVCenter)
                  | Qt::TextWordWrap | Qt::TextExpandTabs)
{
}

TextItem::~TextItem() = default;

QFont TextItem::font() const
{
    return themeFont(m_host, m_style);
}

void TextItem::keepFont() const
{
    if (m_measured)
        return;
    m_font = font();
    m_measured = true;
    m_hint = m_minimum = QSize(-1, -1);
    m_kept.fill(Kept{});
    m_nextKept = 0;
    m_layout.reset();
    m_leading = -1;
    m_oneLine = bounds(QWIDGETSIZE_MAX);
}

// What QFontMetrics::boundingRect gives a label for its text in a width,
// worked out as it does (lines on whole pixels, leading between them) but
// on one layout of the text kept for every width: shaped there afresh each
// time, a caption cost more to measure than to draw. A text that the label
// would rewrite first (tabs, line breaks) is measured as the label does.
QSize TextItem::bounds(int width) const
{
    const bool rewritten = std::any_of(m_text.cbegin(), m_text.cend(), [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x9c);
    });
    if (rewritten) {
        const int flags = m_alignment & ~int(Qt::AlignVCenter | Qt::AlignHCenter);
        return QFontMetrics(m_font).boundingRect(QRect(0, 0, width, 2000), flags, m_text).size();
    }
    if (m_text.isEmpty())
        return {0, int(std::ceil(QFontMetricsF(m_font).height()))};
    if (!m_layout) {
        m_layout = std::make_unique<QTextLayout>(m_text, m_font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
    }
    // The leading goes between lines only (the first starts at nought).
    qreal height = 0;
    qreal widest = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(qMax(0, width));
        if (line.lineNumber() > 0) {
            if (m_leading < 0)
                m_leading = QFontMetricsF(m_font).leading();
            height = std::ceil(height + m_leading);
        }
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        widest = qMax(widest, line.naturalTextWidth());
    }
    m_layout->endLayout();
    return {int(std::ceil(widest)), int(std::ceil(height))};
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
    const QSize size = bounds(width);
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
    if (m_text.isEmpty()) {
        const QFontMetrics metrics(m_font);
        m_minimum = QSize(metrics.averageCharWidth(), metrics.lineSpacing());
        return m_minimum;
    }
    m_minimum = QSize(wrappedIn(0).width(), qMin(m_oneLine.height(), labelHint().height()));
    return m_minimum;
}

// A label with no text is no text label: a character wide and a line
// high, and of no height where a layout asks a height for its width.
QSize TextItem::sizeHint() const
{
    QSize hint;
    if (m_text.isEmpty())
        hint = labelMinimum();
    else if (m_widthIgnored) // needs no longest word measured
        hint = {0, labelHint().height()};
    else
        hint = labelHint().expandedTo(labelMinimum());
    if (m_widthIgnored)
        hint.setWidth(0);
    return hint;
}

QSize TextItem::minimumSize() const
{
    QSize minimum;
    if (!m_text.isEmpty() && m_widthIgnored)
        minimum = {0, qMin(wrappedIn(QWIDGETSIZE_MAX).height(), labelHint().height())};
    else
        minimum = labelMinimum();
    if (m_widthIgnored)
        minimum.setWidth(0);
    return minimum;
}

QSize TextItem::maximumSize() const
{
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

bool TextItem::hasHeightForWidth() const
{
    return !m_text.isEmpty();
}

int TextItem::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    return qMax(0, wrappedIn(qMax(0, width)).height());
}

void TextItem::paint(QPainter& painter) const
{
    if (m_text.isEmpty() || !m_rect.isValid())
        return;
    const AppColors& colors = AppContext::of(m_host).colors();
    // A glyph reaching past the text's box is cut there, as the label's own
    // bounds cut it.
    painter.setClipRect(m_rect, Qt::IntersectClip);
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
    if (remeasures(event)) {
        m_text.forget();
        updateGeometry();
    }
}

} // namespace orvanta::dashboard
