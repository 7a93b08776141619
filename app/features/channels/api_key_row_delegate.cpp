/*
 * Draws an API key as a flat row: its name above a line with the key's prefix and last use, and a
 * delete icon at the end. Measuring, painting and deleteRect() share the constants below, so a
 * changed size or margin reaches all three. The second line and the accessible text both come from
 * subtitle().
 */
#include "features/channels/api_key_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/row_painter.h"

#include <QPainter>

namespace orvanta::channels {

namespace {

constexpr int marginH = 8;
constexpr int marginV = 10;
constexpr int lineGap = 2;
constexpr int deleteSize = 40;
constexpr int deleteIcon = 22;

} // namespace

QString ApiKeyRowDelegate::subtitle(const Json& key)
{
    return json::text(key, "key_prefix") + QStringLiteral("… · آخرین استفاده: ")
        + AppFormatters::jalaliFromIso(json::field(key, "last_used_at"), true);
}

// Repeats the horizontal inset and button width of paintRow; change them together, or the
// rectangle drifts away from the drawn icon.
QRect ApiKeyRowDelegate::deleteRect(const QRect& rect, bool rightToLeft)
{
    row_paint::RowLine line(rect.adjusted(marginH, 0, -marginH, 0), rightToLeft);
    return line.takeEnd(deleteSize, deleteSize);
}

int ApiKeyRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = AppContext::of(qobject_cast<const QWidget*>(parent())).theme().text;
    // The taller of button and text block decides. Lines of 20 and 14 with the gap make 36, so the
    // button's 40 wins and the row is 60; lines of 24 and 16 make 42, and the row is 62.
    return qMax(deleteSize, row_paint::lineHeight(text.bodyLarge.font) + row_paint::lineHeight(text.bodySmall.font) + lineGap)
        + 2 * marginV;
}

void ApiKeyRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                 const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    paintFlatRow(painter, rect, state, c, true);
    const bool rtl = state.rightToLeft;
    row_paint::RowLine line(rect.adjusted(marginH, marginV, -marginH, -marginV), rtl);
    const QRect button = line.takeEnd(deleteSize);
    QColor tint = c.error;
    // The icon fades while actions are disabled but keeps its place, so the texts do not shift.
    if (!m_actionsEnabled)
        tint.setAlphaF(0.38);
    // QRect::center() rounds down: in a button from 0 to 39 it is 19, so the icon starts at 8.
    row_paint::drawIcon(painter, QRect(button.center() - QPoint(deleteIcon / 2, deleteIcon / 2), QSize(deleteIcon, deleteIcon)),
                        QStringLiteral("delete"), deleteIcon, tint);
    line.skipEnd(8);
    const QRect texts = line.rest();
    const QFont& titleFont = theme.text.bodyLarge.font;
    const QFont& smallFont = theme.text.bodySmall.font;
    const int titleHeight = row_paint::lineHeight(titleFont);
    // Centres both lines as one block: 36 of text in 40 of height starts 2 below the top.
    const int top = texts.top() + (texts.height() - titleHeight - lineGap - row_paint::lineHeight(smallFont)) / 2;
    row_paint::text(painter, QRect(texts.left(), top, texts.width(), titleHeight), json::text(record, "name"), titleFont, c.text);
    row_paint::text(painter, QRect(texts.left(), top + titleHeight + lineGap, texts.width(), row_paint::lineHeight(smallFont)),
                    subtitle(record), smallFont, c.onSurfaceVariant);
}

QString ApiKeyRowDelegate::accessibleText(const Json& record) const
{
    return json::text(record, "name") + QStringLiteral("، ") + subtitle(record);
}

} // namespace orvanta::channels
