/*
 * Paints a keyword rule as a card with two text lines and an edit and a delete icon at its end,
 * and tells which of them a point falls on. The icons are not widgets: two functions work out
 * their places from the row's rect and direction, and painting, hit testing and tool tips all ask
 * them, so what is seen and what responds stay together. The record brings its texts ready made,
 * tips included.
 */
#include "features/channels/widgets/keyword_rule_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/row_painter.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace orvanta::channels {

namespace {

constexpr int ruleMargin = 12;
constexpr int ruleLineGap = 4;
constexpr int ruleButtonSize = 40;
constexpr int ruleIconSize = 22;

QRect cardRect(const QRect& rect)
{
    return rect.adjusted(0, 0, 0, 0);
}

} // namespace

// The outermost button. In a left-to-right row 400 wide, the inset of 6 puts it at 354 to 394;
// right to left it is mirrored to 6 to 46.
QRect KeywordRuleRowDelegate::deleteRect(const QRect& rect, bool rightToLeft)
{
    row_paint::RowLine line(cardRect(rect).adjusted(ruleMargin / 2, 0, -ruleMargin / 2, 0), rightToLeft);
    return line.takeEnd(ruleButtonSize, ruleButtonSize);
}

QRect KeywordRuleRowDelegate::editRect(const QRect& rect, bool rightToLeft)
{
    row_paint::RowLine line(cardRect(rect).adjusted(ruleMargin / 2, 0, -ruleMargin / 2, 0), rightToLeft);
    // Uses up the delete button's place first, so edit lies right beside it, at 314 to 354 in the
    // same row. The inset has to equal the one in deleteRect or the two would overlap or part.
    line.takeEnd(ruleButtonSize, ruleButtonSize);
    return line.takeEnd(ruleButtonSize, ruleButtonSize);
}

// With line heights of 24 and 18 the texts need 46, more than a button, and the row is 46 + 24 =
// 70 high.
int KeywordRuleRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    return qMax(ruleButtonSize, row_paint::lineHeight(text.titleSmall.font) + row_paint::lineHeight(text.bodySmall.font) + ruleLineGap)
        + 2 * ruleMargin;
}

void KeywordRuleRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                      const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    row_paint::cardFrame(painter, rect, state, c, 1);
    const bool rtl = state.rightToLeft;
    QColor tint = c.onSurfaceVariant;
    QColor danger = c.error;
    if (!m_actionsEnabled) {
        tint.setAlphaF(0.38);
        danger.setAlphaF(0.38);
    }
    // The icon is 22 in a button of 40, so about 9 pixels around it respond as well.
    const auto centred = [](const QRect& box) { return QRect(box.center() - QPoint(ruleIconSize / 2, ruleIconSize / 2), QSize(ruleIconSize, ruleIconSize)); };
    row_paint::drawIcon(painter, centred(editRect(rect, rtl)), QStringLiteral("edit"), ruleIconSize, tint);
    row_paint::drawIcon(painter, centred(deleteRect(rect, rtl)), QStringLiteral("delete"), ruleIconSize, danger);

    row_paint::RowLine line(rect.adjusted(ruleMargin, ruleMargin, -ruleMargin, -ruleMargin), rtl);
    // The texts end at 400 - 12 - 80 = 308 in a row 400 wide, 6 short of the edit button.
    line.skipEnd(2 * ruleButtonSize);
    const QRect texts = line.rest();
    const QFont& titleFont = theme.text.titleSmall.font;
    const QFont& smallFont = theme.text.bodySmall.font;
    const int titleHeight = row_paint::lineHeight(titleFont);
    const int smallHeight = row_paint::lineHeight(smallFont);
    const int top = texts.top() + (texts.height() - titleHeight - ruleLineGap - smallHeight) / 2;
    row_paint::text(painter, QRect(texts.left(), top, texts.width(), titleHeight), json::text(record, "keyword"), titleFont, c.text);
    row_paint::text(painter, QRect(texts.left(), top + titleHeight + ruleLineGap, texts.width(), smallHeight), json::text(record, "line"),
                    smallFont, c.onSurfaceVariant);
}

QString KeywordRuleRowDelegate::accessibleText(const Json& record) const
{
    return json::text(record, "keyword") + QStringLiteral("، ") + json::text(record, "line");
}

// Whatever lies outside both buttons counts as the body, the margins included.
RecordRowPart KeywordRuleRowDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    if (editRect(rect, rightToLeft).contains(pos))
        return RecordRowPart(editPart);
    if (deleteRect(rect, rightToLeft).contains(pos))
        return RecordRowPart(deletePart);
    return RecordRowPart::body;
}

bool KeywordRuleRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // With another kind of model the record is empty, so both tips are too and the base class
    // answers.
    const auto* model = qobject_cast<const RecordListModel*>(index.model());
    const Json record = model ? model->record(index.row()) : Json();
    const QString edit = json::text(record, "editTip");
    const QString remove = json::text(record, "deleteTip");
    const bool rtl = option.direction == Qt::RightToLeft;
    QString tip;
    if (editRect(option.rect, rtl).contains(event->pos()))
        tip = edit;
    else if (deleteRect(option.rect, rtl).contains(event->pos()))
        tip = remove;
    if (tip.isEmpty())
        return RecordRowDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), ui::plainToolTip(tip), view);
    return true;
}

} // namespace orvanta::channels
