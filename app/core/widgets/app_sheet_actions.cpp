/*
 * Lays a fixed list of buttons out as a column or a wrapping row, and rearranges them when the
 * watcher reports another width class.
 */
#include "core/widgets/app_sheet_actions.h"

#include "core/widgets/flow_layout.h"
#include "core/widgets/width_class_watcher.h"

#include <QVBoxLayout>

namespace orvanta {

AppSheetActions::AppSheetActions(const QList<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent)
    , m_buttons(buttons)
    , m_watcher(new WidthClassWatcher(this))
{
    for (QWidget* button : m_buttons)
        button->setParent(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, &AppSheetActions::arrange);
    arrange();
}

void AppSheetActions::arrange()
{
    const bool stacked = m_watcher->widthClass() == AppBreakpoints::WidthClass::Compact;
    // The first call has no layout and goes on; later, a change between two classes that are not
    // compact needs no work.
    if (layout() && stacked == m_stacked)
        return;
    m_stacked = stacked;
    // A widget accepts a new layout only once the old one is gone; the buttons survive as children
    // of this widget.
    delete layout();
    if (stacked) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (QWidget* button : m_buttons) {
            button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
            column->addWidget(button);
        }
        column->addStretch(1);
    } else {
        auto* row = new FlowLayout(this, 8, 8);
        row->setRowAlignment(FlowLayout::RowAlignment::End);
        for (QWidget* button : m_buttons) {
            // Undoes the Expanding policy a stacked arrangement may have left.
            button->setSizePolicy(QSizePolicy::Minimum, button->sizePolicy().verticalPolicy());
            row->addWidget(button);
        }
    }
}

} // namespace orvanta
