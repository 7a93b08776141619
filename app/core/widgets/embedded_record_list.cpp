/*
 * Makes a record list exactly as tall as its rows and paints the marks of a flat row.
 * embeddedRecordList() switches off the vertical scroll bar and fixes the height, then has
 * fitRows() run once at the start, after a model reset and after a resize, so the height follows
 * both the records and the width. paintFlatRow() stands apart from this and works only from the
 * rectangle, state and colours it is given.
 */
#include "core/widgets/embedded_record_list.h"

#include "core/theme/app_theme.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/record_row_delegate.h"

#include <QEvent>
#include <QPainter>

namespace orvanta {

namespace {

// Fits the list again when its width changes (rows may wrap differently).
class FitOnResize final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast is unchecked, so this filter may only be installed on a RecordListView.
        if (event->type() == QEvent::Resize)
            fitRows(static_cast<RecordListView*>(watched));
        return false;
    }
};

} // namespace

RecordListView* embeddedRecordList(RecordRowDelegate* delegate, QWidget* parent)
{
    auto* list = new RecordListView(parent);
    list->setRowDelegate(delegate);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->installEventFilter(new FitOnResize(list));
    // Other model signals are not connected: after a change without a reset or a resize, the
    // caller has to call fitRows() itself.
    QObject::connect(list->records(), &QAbstractItemModel::modelReset, list, [list] { fitRows(list); });
    fitRows(list);
    return list;
}

void fitRows(RecordListView* list)
{
    const RecordRowDelegate* delegate = list->rowDelegate();
    const RecordListModel* model = list->records();
    int height = 0;
    if (delegate) {
        const int width = list->width();
        // The gap is added after the last row too: three rows of 40 with a gap of 8 give 144.
        for (int row = 0; row < model->rowCount(); ++row)
            height += delegate->rowHeight(model->record(row), width) + delegate->rowGap();
    }
    // setFixedHeight() can cause a resize that comes back here through FitOnResize; this test ends
    // the round once the height agrees.
    if (list->height() != height)
        list->setFixedHeight(height);
}

void paintFlatRow(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& colors,
                  bool divider)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (state.pressed || state.hovered) {
        QColor wash = colors.onSurface;
        wash.setAlphaF(state.pressed ? 0.10 : 0.06);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(QRectF(rect), AppTheme::listTileRadius, AppTheme::listTileRadius);
    }
    if (state.focused) {
        painter->setPen(QPen(colors.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The inset of 1 keeps the outer half of the 2 wide pen inside the row.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), AppTheme::listTileRadius, AppTheme::listTileRadius);
    }
    if (divider) {
        QColor line = colors.outlineVariant;
        line.setAlphaF(0.5);
        painter->setPen(QPen(line, 1));
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    painter->restore();
}

} // namespace orvanta
