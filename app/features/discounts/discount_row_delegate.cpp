/*
 * Measures, paints and describes one row of the discount list and tells where its edit and delete
 * buttons lie. rowHeight() and paintRow() share the spacing constants and the cached fonts, so a
 * change to the layout has to reach both. buttons() and paintRow() cut the button boxes separately
 * and must keep the same order and side padding. m_actionsEnabled steers both: when it is off, no
 * buttons are reported and the icons are painted in the divider's colour.
 */
#include "features/discounts/discount_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"
#include "features/discounts/discount_record.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::discounts {

namespace {

using row_paint::RowLine;

constexpr int padH = 16;
constexpr int padV = 10;
constexpr int lineGap = 4;
// The boxes are inset by 8 on each side when painted: 40 leaves a 24 pixel tag and 36 leaves a 20
// pixel button icon, the sizes passed to drawIcon().
constexpr int iconBox = 40;
constexpr int buttonBox = 36;

QColor statusColour(const Json& status, const AppColors& c)
{
    const QString s = json::text(status);
    if (s == QLatin1String("active"))
        return c.primary;
    // The fallback covers a palette whose tertiary colour is not set.
    if (s == QLatin1String("scheduled"))
        return c.tertiary.isValid() ? c.tertiary : c.secondary;
    if (s == QLatin1String("expired") || s == QLatin1String("depleted"))
        return c.error;
    if (s == QLatin1String("inactive"))
        return c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface;
    return c.onSurface;
}

} // namespace

DiscountRowDelegate::DiscountRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

DiscountRowDelegate::~DiscountRowDelegate() = default;

DiscountRowDelegate::Fonts DiscountRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.title = text.bodyLarge.font;
    f.title.setWeight(QFont::DemiBold);
    f.small = text.bodySmall.font;
    // Measured after the weight is set, so the height belongs to the font that is drawn.
    f.titleHeight = row_paint::lineHeight(f.title);
    f.smallHeight = row_paint::lineHeight(f.small);
    return f;
}

QList<RowButton> DiscountRowDelegate::buttons(const Json&, const QRect& rect, bool rightToLeft) const
{
    if (!m_actionsEnabled)
        return {};
    RowLine line(rect.adjusted(padH, 0, -padH, 0), rightToLeft);
    // Delete is taken first and so lies outermost, with edit next to it. paintRow() takes them in
    // the same order.
    const QRect remove = line.takeEnd(buttonBox, buttonBox);
    const QRect edit = line.takeEnd(buttonBox, buttonBox);
    return {{editButton, edit}, {deleteButton, remove}};
}

int DiscountRowDelegate::rowHeight(const Json&, int) const
{
    const Fonts& f = fonts();
    // The extra 1 is the divider. With text lines of 20 and 16 the text block is 20 + 4 + 16 = 40,
    // as tall as the icon box, and the row is 61. Record and width play no part, so rows sharing
    // the same fonts are equally high.
    return 2 * padV + qMax(iconBox, f.titleHeight + lineGap + f.smallHeight) + 1;
}

QString DiscountRowDelegate::accessibleText(const Json& record) const
{
    return discounts::rowTitle(record) + QStringLiteral("، ") + discounts::summary(record);
}

void DiscountRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                   const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    // The tint is filled first so that the divider, icons and text lie on top of it. Pressed wins
    // over hover and focus.
    if (state.hovered || state.pressed || state.focused) {
        QColor tint = c.onSurface;
        tint.setAlphaF(state.pressed ? 0.10 : 0.05);
        painter->fillRect(rect, tint);
    }
    // Thin divider under each row.
    painter->fillRect(QRect(rect.left() + padH, rect.bottom(), rect.width() - 2 * padH, 1), c.outlineVariant);
    // The extra pixel at the bottom keeps the divider out of the content area.
    RowLine line(rect.adjusted(padH, padV, -padH, -padV - 1), state.rightToLeft);
    const QRect icon = line.takeStart(iconBox, iconBox);
    row_paint::drawIcon(painter, icon.adjusted(8, 8, -8, -8), QStringLiteral("local_offer"), 24,
                        statusColour(json::field(record, "status"), c));
    line.skipStart(12);
    const QColor buttonColour = m_actionsEnabled ? c.onSurfaceVariant : c.outlineVariant;
    const QRect remove = line.takeEnd(buttonBox, buttonBox);
    const QRect edit = line.takeEnd(buttonBox, buttonBox);
    row_paint::drawIcon(painter, edit.adjusted(8, 8, -8, -8), QStringLiteral("edit"), 20, buttonColour);
    row_paint::drawIcon(painter, remove.adjusted(8, 8, -8, -8), QStringLiteral("delete"), 20, m_actionsEnabled ? c.error : buttonColour);
    line.skipEnd(8);
    const QRect texts = line.rest();
    // Centres both lines as one block in the full row: a height of 61 with lines of 20 and 16
    // gives an offset of 10.
    const int top = rect.top() + (rect.height() - f.titleHeight - lineGap - f.smallHeight) / 2;
    row_paint::text(painter, QRect(texts.left(), top, texts.width(), f.titleHeight), discounts::rowTitle(record), f.title, c.text);
    row_paint::text(painter, QRect(texts.left(), top + f.titleHeight + lineGap, texts.width(), f.smallHeight),
                    discounts::summary(record), f.small, c.onSurfaceVariant);
}

} // namespace orvanta::discounts
