#include "core/widgets/record_row_delegate.h"

#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

#include <QPainter>

namespace orvanta {

namespace {

const RecordListModel* recordsOf(const QModelIndex& index)
{
    return qobject_cast<const RecordListModel*>(index.model());
}

} // namespace

RecordRowDelegate::RecordRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

RecordRowDelegate::~RecordRowDelegate() = default;

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return {};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {0, rowHeight(model->record(index.row()), width) + m_gap};
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return;
    const auto* view = qobject_cast<const RecordListView*>(option.widget);
    RecordRowState state;
    state.rightToLeft = option.direction == Qt::RightToLeft;
    state.hovered = option.state.testFlag(QStyle::State_MouseOver);
    state.pressed = view && view->pressedRow() == index.row();
    state.focused = view && view->showsKeyboardFocus() && option.state.testFlag(QStyle::State_HasFocus);
    state.checkable = model->isCheckable();
    state.selected = model->isSelected(index.row());
    const QRect rect = option.rect.adjusted(0, 0, 0, -m_gap);
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setClipRect(rect, Qt::IntersectClip);
    paintRow(painter, rect, model->record(index.row()), state, option.widget);
    painter->restore();
}

} // namespace orvanta
