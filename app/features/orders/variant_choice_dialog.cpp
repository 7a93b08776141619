/*
 * Shows a titled column of option tiles and reports which one was clicked. The constructor wires
 * each tile to close the sheet with its position in options, and the cancel button to close it
 * with no value. The choose coroutine shows the widget, waits for that result and turns it into an
 * optional index.
 */
#include "features/orders/variant_choice_dialog.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/close_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::orders {

VariantChoiceDialog::VariantChoiceDialog(const QString& title, const QStringList& options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variantChoiceDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 12);
    layout->setSpacing(8);

    QLabel* heading = ui::label(title, ui::TextStyle::titleLarge, this);
    heading->setContentsMargins(8, 0, 8, 4);
    layout->addWidget(heading);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (int i = 0; i < options.size(); ++i) {
        auto* tile = new OrderFormTile(options[i], {}, nullptr, nullptr, list);
        // The index is captured by value, so each tile reports its own position after the loop has
        // moved on.
        connect(tile, &OrderFormTile::clicked, this, [this, i] { closeSheet(this, i); });
        listLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    listLayout->addStretch(1);
    // The minimum height counts 58 pixels a tile for up to five tiles: 3 options ask for 174,
    // while 8 stop at 290 and scroll.
    auto* scroll = new PageScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Short lists take their own height, long ones scroll.
    scroll->setMinimumHeight(qMin(int(options.size()), 5) * 58);
    layout->addWidget(scroll, 1);

    QPushButton* cancel = ui::button(QStringLiteral("انصراف"), ui::ButtonKind::text, {}, this);
    cancel->setObjectName(QStringLiteral("variantChoiceCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    layout->addWidget(cancel, 0, Qt::AlignTrailing);
}

OwnedTask<std::optional<int>> VariantChoiceDialog::choose(QWidget* context, const QString& title,
                                                             const QStringList& options)
{
    auto* content = new VariantChoiceDialog(title, options);
    const QVariant result = co_await showSheetDialog(context, content, QSize(480, 520), SheetDialog::Sizing::Fit);
    // Tested before toInt, which gives 0 for an invalid QVariant and would make a cancelled dialog
    // look like a choice of the first option.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

} // namespace orvanta::orders
