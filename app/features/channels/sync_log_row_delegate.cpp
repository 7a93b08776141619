/*
 * Shows a sync log as a row of three lines: status and channel, the counts, and the time. One
 * function makes the texts from the record for both painting and the accessible text, so the two
 * say the same. The row height and the painting use the same margins, gap and fonts, so a line
 * added to one needs adding to the other.
 */
#include "features/channels/sync_log_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/row_painter.h"

#include <QPainter>

namespace orvanta::channels {

namespace {

constexpr int marginH = 8;
constexpr int marginV = 10;
constexpr int lineGap = 2;

// A count that cannot be read as an integer shows as 0.
QString count(const Json& log, const char* key)
{
    return AppFormatters::integer(json::integer(json::field(log, key)).value_or(0));
}

} // namespace

SyncLogTexts syncLogTexts(const Json& log)
{
    SyncLogTexts t;
    t.title = AppLabels::syncStatus(json::field(log, "status")) + QStringLiteral(" — ")
        + AppLabels::orderChannel(json::field(log, "channel"));
    t.counts = AppFormatters::joined({QStringLiteral("جدید: ") + count(log, "imported"), QStringLiteral("به\u200Cروز: ") + count(log, "updated"),
                                      QStringLiteral("غیرفعال: ") + count(log, "deactivated")});
    const Json& finished = json::field(log, "finished_at");
    // A log with a null finish time shows when it started instead.
    t.when = AppFormatters::jalaliFromIso(finished.is_null() ? json::field(log, "started_at") : finished, true);
    return t;
}

int SyncLogRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = AppContext::of(qobject_cast<const QWidget*>(parent())).theme().text;
    // One title line, two small lines and the two gaps between them: with line heights of 24 and
    // 16 that is 20 + 24 + 32 + 4 = 80.
    return 2 * marginV + row_paint::lineHeight(text.bodyLarge.font) + 2 * row_paint::lineHeight(text.bodySmall.font)
        + 2 * lineGap;
}

void SyncLogRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                  const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    paintFlatRow(painter, rect, state, c, true);
    const SyncLogTexts t = syncLogTexts(record);
    const QRect content = rect.adjusted(marginH, marginV, -marginH, -marginV);
    const QFont& titleFont = theme.text.bodyLarge.font;
    const QFont& smallFont = theme.text.bodySmall.font;
    int y = content.top();
    // Each call returns the next line's box and moves y below it, so the calls must come in
    // display order. With those heights the lines start 10, 36 and 54 below the row's top.
    auto line = [&](const QFont& font) {
        const QRect r(content.left(), y, content.width(), row_paint::lineHeight(font));
        y += r.height() + lineGap;
        return r;
    };
    row_paint::text(painter, line(titleFont), t.title, titleFont, c.text);
    row_paint::text(painter, line(smallFont), t.counts, smallFont, c.onSurfaceVariant);
    row_paint::text(painter, line(smallFont), t.when, smallFont, c.onSurfaceVariant);
}

QString SyncLogRowDelegate::accessibleText(const Json& record) const
{
    const SyncLogTexts t = syncLogTexts(record);
    return t.title + QStringLiteral("، ") + t.counts + QStringLiteral("، ") + t.when;
}

} // namespace orvanta::channels
