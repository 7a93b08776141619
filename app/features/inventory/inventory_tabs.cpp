// The warehouses, low-stock and reports tabs of the inventory page.
#include "features/inventory/stocks_page.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/choice_chip.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/inventory/inventory_row_delegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::inventory {

namespace {

// Empties a layout that is about to be filled again. takeAt hands over the item, so both the
// widget and the item have to be deleted here; for a stretch the widget is null and deleting it
// does nothing. Widgets die at once, so this must not run inside a signal handler of one of them.
// Widgets in a nested layout would not be reached, so the layouts passed in should hold their
// widgets directly.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QPushButton* filterChip(const QString& text, bool selected, QWidget* parent)
{
    return ui::choiceChip(text, selected, parent);
}

} // namespace

// ---- Warehouses and the reservation time ------------------------------------

QWidget* StocksPage::buildWarehousesTab()
{
    // Builds the fixed parts of the tab once; renderWarehouses later fills in the cards and shows
    // or hides sections by role, so it needs the members set here. The scroll area has no parent
    // yet and is handed to the caller, and it takes ownership of the tab widget at the end.
    auto* scroll = new PageScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_warehousesTab = new QWidget;
    m_warehousesTab->setObjectName(QStringLiteral("warehousesTab"));
    auto* column = new QVBoxLayout(m_warehousesTab);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding);
    column->setSpacing(12);

    // Both buttons share one container, so a single setVisible call in renderWarehouses covers
    // them.
    m_warehouseActions = new QWidget(m_warehousesTab);
    auto* actions = new FlowLayout(m_warehouseActions, 12, 12);
    QPushButton* add = ui::button(QStringLiteral("انبار جدید"), ui::ButtonKind::filled, QStringLiteral("add"), m_warehouseActions);
    add->setObjectName(QStringLiteral("newWarehouse"));
    QPushButton* transfer =
        ui::button(QStringLiteral("انتقال بین انبارها"), ui::ButtonKind::outlined, QStringLiteral("swap_horiz"), m_warehouseActions);
    transfer->setObjectName(QStringLiteral("transferStock"));
    actions->addWidget(add);
    actions->addWidget(transfer);
    connect(add, &QPushButton::clicked, this, [this] { launch(this, showWarehouseDialog()); });
    connect(transfer, &QPushButton::clicked, this, [this] { launch(this, showTransferDialog()); });
    column->addWidget(m_warehouseActions);

    // The cards get a widget and layout of their own, so that clearing them on each render leaves
    // the buttons above and the hours section below untouched. That widget is also the parent of
    // every new card.
    auto* cards = new QWidget(m_warehousesTab);
    m_warehouseCards = new QVBoxLayout(cards);
    m_warehouseCards->setContentsMargins(0, 0, 0, 0);
    m_warehouseCards->setSpacing(AppSpacing::gutter(this));
    column->addWidget(cards);

    m_hoursSection = new QWidget(m_warehousesTab);
    m_hoursSection->setObjectName(QStringLiteral("reservationSection"));
    auto* hours = new QVBoxLayout(m_hoursSection);
    hours->setContentsMargins(0, 0, 0, 0);
    hours->addWidget(ui::divider(m_hoursSection));
    hours->addWidget(ui::label(QStringLiteral("مدت رزرو سفارش"), ui::TextStyle::titleMedium, m_hoursSection));
    QLabel* explain = ui::mutedLabel(
        QStringLiteral("سفارش\u200Cهای در انتظار پرداخت بعد از این مدت لغو و موجودی رزرو شده به انبار بازمی\u200Cگردد."),
        ui::TextStyle::bodyMedium, m_hoursSection);
    explain->setWordWrap(true);
    hours->addWidget(explain);
    auto* row = new QHBoxLayout;
    auto* field = new QVBoxLayout;
    field->addWidget(ui::fieldLabel(QStringLiteral("مدت رزرو (ساعت)"), m_hoursSection));
    m_hours = new QLineEdit(QStringLiteral("8"), m_hoursSection);
    m_hours->setObjectName(QStringLiteral("reservationHours"));
    // Lets the user type only the digits 0 to 9 and allows an empty field while editing. It does
    // not bound the value: 0 and 999 can both be typed, although the hint below names 1 to 168.
    m_hours->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_hours));
    // Hours typed and not saved are asked about before the page is left.
    m_hoursForm = new EditSession(this);
    m_hoursForm->bind(QStringLiteral("hours"), m_hours);
    field->addWidget(m_hours);
    field->addWidget(ui::mutedLabel(QStringLiteral("بین ۱ تا ۱۶۸ ساعت — پیش\u200Cفرض ۸"), ui::TextStyle::bodySmall, m_hoursSection));
    row->addLayout(field, 1);
    m_saveHours = ui::button(QStringLiteral("ذخیره تنظیمات"), ui::ButtonKind::filled, {}, m_hoursSection);
    m_saveHours->setObjectName(QStringLiteral("saveReservation"));
    connect(m_saveHours, &QPushButton::clicked, this, [this] { launch(this, saveReservationHours()); });
    // The explicit this-> is needed because the local layout called actions hides the member
    // function of the same name.
    this->actions().guard(m_saveHours);
    // The label follows the busy state of the page's actions, turning into an ellipsis and back.
    // The button is the context object of the connection, so the handler goes away together with
    // the button it writes to.
    connect(&this->actions(), &PageActions::busyChanged, m_saveHours,
            [this](bool busy) { m_saveHours->setText(busy ? QStringLiteral("…") : QStringLiteral("ذخیره تنظیمات")); });
    row->addWidget(m_saveHours, 0, Qt::AlignTop);
    hours->addLayout(row);
    column->addWidget(m_hoursSection);
    column->addStretch(1);
    scroll->setWidget(m_warehousesTab);
    return scroll;
}

// Brings the tab in line with the current role and m_warehouses. It rebuilds all cards from
// scratch, so it can be called again after either has changed.
void StocksPage::renderWarehouses()
{
    const QString r = role();
    const bool manage = inventory::canManageWarehouse(r);
    m_warehouseActions->setVisible(manage);
    // The reservation time is a store setting with a role check of its own, separate from the
    // right to manage warehouses.
    m_hoursSection->setVisible(inventory::canManageStore(r));
    clearLayout(m_warehouseCards);
    const AppColors& colors = AppContext::of(this).colors();
    auto* parent = m_warehouseCards->parentWidget();
    if (m_warehouses.empty()) {
        // The placeholder goes into the same layout as the cards, so the next render clears it
        // away like any card.
        m_warehouseCards->addWidget(new AppEmptyState(QStringLiteral("انباری ثبت نشده است"), QStringLiteral("warehouse"), {}, {}, parent));
        return;
    }
    for (const Json& warehouse : m_warehouses) {
        // Comparing with a Json boolean instead of converting means a field that is not a boolean
        // simply counts as not default.
        const bool isDefault = json::field(warehouse, "is_default") == Json(true);
        auto* card = new QFrame(parent);
        card->setObjectName(QStringLiteral("warehouseCard"));
        // The selector names the card because QLabel is a QFrame too: a plain QFrame rule would
        // draw the border around each label inside as well. The object name set above has to match
        // it.
        card->setStyleSheet(QStringLiteral("QFrame#warehouseCard { border: 1px solid %1; border-radius: 12px; }")
                                .arg((isDefault ? colors.primary : colors.outlineVariant).name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(new AppIconView(isDefault ? QStringLiteral("star") : QStringLiteral("warehouse"), 28,
                                       isDefault ? colors.primary : colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, card));
        auto* texts = new QVBoxLayout;
        auto* titleRow = new QHBoxLayout;
        QLabel* title = ui::label(json::text(warehouse, "name"), ui::TextStyle::titleSmall, card);
        // Names are entered as free text, and a label would otherwise guess the format. Plain text
        // shows a name such as <b>A</b> as typed instead of in bold.
        title->setTextFormat(Qt::PlainText);
        titleRow->addWidget(title);
        if (isDefault)
            titleRow->addWidget(ui::pill(QStringLiteral("پیش\u200Cفرض"), colors.primaryContainer, colors.onPrimaryContainer, card));
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        QLabel* subtitle = ui::mutedLabel(inventory::warehouseSubtitle(warehouse), ui::TextStyle::bodySmall, card);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // The active state is shown only to those who may manage warehouses, next to the button
        // that opens the dialog for it.
        if (manage) {
            const bool active = json::field(warehouse, "is_active") == Json(true);
            row->addWidget(new AppIconView(active ? QStringLiteral("check_circle") : QStringLiteral("pause_circle"), 22,
                                           active ? QColor(0x4C, 0xAF, 0x50) : QColor(0x9E, 0x9E, 0x9E), AppAssets::IconStyle::Outlined, card));
            QToolButton* edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش انبار"), card);
            edit->setObjectName(QStringLiteral("editWarehouse"));
            // The handler keeps its own copy of the record, so it does not depend on m_warehouses
            // still holding the same rows when the button is clicked.
            connect(edit, &QToolButton::clicked, this, [this, warehouse] { launch(this, showWarehouseDialog(warehouse)); });
            row->addWidget(edit);
        }
        m_warehouseCards->addWidget(card);
    }
}

// ---- Low stock --------------------------------------------------------------

QWidget* StocksPage::buildLowStockTab()
{
    // Sets up an empty list; renderLowStock supplies the rows. The delegate is kept as a member
    // because its writable flag follows the role on each render, and the list owns it as its
    // parent.
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), 12, padding.right(), 0);
    m_lowList = new RecordListView(tab);
    m_lowList->setObjectName(QStringLiteral("lowStockList"));
    m_lowDelegate = new InventoryRowDelegate(InventoryRowDelegate::Kind::lowStock, m_lowList);
    m_lowDelegate->setRowGap(AppSpacing::gutter(this));
    m_lowList->setRowDelegate(m_lowDelegate);
    m_lowList->records()->setAccessibleText([this](const Json& row) { return m_lowDelegate->accessibleText(row); });
    // Asks the delegate for the button areas of a row, so the clickable places come from the class
    // that paints the cards. The direction is read on each call and follows a change of layout.
    auto* buttons = new RowButtons(m_lowList, [this](int row, const QRect& rect) {
        return m_lowDelegate->buttons(m_lowList->records()->record(row), rect, layoutDirection() == Qt::RightToLeft);
    });
    // The record is looked up by row number at the moment of the click, so the dialog opens with
    // the figures the list holds then. The button's name is ignored because a low-stock card has
    // just one.
    connect(buttons, &RowButtons::clicked, this, [this](int row, const QString&) {
        launch(this, showAdjustDialog(inventory::adjustInputOfLowStock(m_lowList->records()->record(row))));
    });
    column->addWidget(m_lowList, 1);
    return tab;
}

void StocksPage::renderLowStock()
{
    // setWritable only stores the flag and triggers no repaint. Setting it before the records
    // means the new rows are drawn with the right buttons.
    m_lowDelegate->setWritable(inventory::canWriteInventory(role()));
    m_lowList->records()->setRecords(m_lowStock);
    if (m_lowStock.empty())
        m_lowList->showEmpty(new AppEmptyState(QStringLiteral("تمام کالاها موجودی کافی دارند"), QStringLiteral("check_circle")));
    else
        m_lowList->showContent();
}

// ---- Reports and movements --------------------------------------------------

QWidget* StocksPage::buildReportsTab()
{
    // Lays out three areas that renderReports fills: sales by channel, the filter chips and the
    // movement list. The list is the one part with a stretch factor, so it takes the height the
    // others leave.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("reportsTab"));
    auto* column = new QVBoxLayout(tab);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), 12, padding.right(), 0);
    column->setSpacing(8);
    column->addWidget(ui::label(QStringLiteral("فروش به تفکیک کانال"), ui::TextStyle::titleMedium, tab));
    m_salesBox = new QWidget(tab);
    m_salesBox->setObjectName(QStringLiteral("salesByChannel"));
    auto* sales = new QVBoxLayout(m_salesBox);
    sales->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_salesBox);

    auto* heading = new QHBoxLayout;
    heading->addWidget(ui::label(QStringLiteral("تاریخچه و حرکات انبار"), ui::TextStyle::titleMedium, tab), 1);
    m_movementCount = ui::mutedLabel({}, ui::TextStyle::bodySmall, tab);
    m_movementCount->setObjectName(QStringLiteral("movementCount"));
    heading->addWidget(m_movementCount);
    column->addLayout(heading);

    // The chips sit in a strip of fixed height without a vertical scroll bar, so a row wider than
    // the page is scrolled sideways instead of taking more lines.
    auto* chipScroll = new PageScrollArea(tab);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(46);
    m_movementChips = new QWidget;
    m_movementChips->setObjectName(QStringLiteral("movementChips"));
    auto* chips = new QHBoxLayout(m_movementChips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    chipScroll->setWidget(m_movementChips);
    column->addWidget(chipScroll);

    m_movementList = new RecordListView(tab);
    m_movementList->setObjectName(QStringLiteral("movementList"));
    // No member is needed for this delegate: movements have no button, so its writable flag is
    // never changed. The list owns it, which keeps the pointer captured below valid while the list
    // uses it.
    auto* delegate = new InventoryRowDelegate(InventoryRowDelegate::Kind::movement, m_movementList);
    delegate->setRowGap(8);
    m_movementList->setRowDelegate(delegate);
    m_movementList->records()->setAccessibleText([delegate](const Json& row) { return delegate->accessibleText(row); });
    column->addWidget(m_movementList, 1);
    return tab;
}

// An empty optional stands for all movements. The filter applies to the rows already held in
// m_movements, so a change only redraws the tab and loads nothing.
void StocksPage::setMovementFilter(std::optional<QString> type)
{
    m_movementFilter = std::move(type);
    renderReports();
}

// Rebuilds the sales cards, the chips and the movement list together. A filter change also comes
// through here and deletes the chip that was clicked, which is why the chips call
// setMovementFilter with a delay.
void StocksPage::renderReports()
{
    const AppColors& colors = AppContext::of(this).colors();
    clearLayout(m_salesBox->layout());
    // There is no return here, unlike in renderWarehouses: without sales the loop below does
    // nothing, but the movements still have to be shown.
    if (m_sales.empty()) {
        m_salesBox->layout()->addWidget(ui::mutedLabel(QStringLiteral("داده\u200Cای برای نمایش فروش وجود ندارد"), ui::TextStyle::bodyMedium, m_salesBox));
    }
    for (const Json& row : m_sales) {
        auto* card = new QFrame(m_salesBox);
        card->setObjectName(QStringLiteral("salesCard"));
        card->setStyleSheet(QStringLiteral("QFrame#salesCard { border: 1px solid %1; border-radius: 12px; }").arg(colors.outlineVariant.name()));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::label(AppLabels::orderChannel(json::field(row, "channel")), ui::TextStyle::titleSmall, card));
        texts->addWidget(ui::mutedLabel(AppFormatters::integer(inventory::wholeOf(row, "orders_count")) + QStringLiteral(" سفارش ثبت شده"),
                                        ui::TextStyle::bodySmall, card));
        line->addLayout(texts, 1);
        QLabel* revenue = ui::label(AppFormatters::money(inventory::revenueOf(row)), ui::TextStyle::titleSmall, card);
        revenue->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary.name()));
        line->addWidget(revenue);
        m_salesBox->layout()->addWidget(card);
    }

    // Left non-const so that it can be moved into the model below; the count is read from it
    // first. The count covers the filtered rows, not all of m_movements.
    Json shown = inventory::filterMovements(m_movements, m_movementFilter);
    m_movementCount->setText(AppFormatters::integer(static_cast<qint64>(shown.size())) + QStringLiteral(" ردیف"));
    // layout() returns the base class, which has no addStretch. The cast relies on buildReportsTab
    // having given this widget a QHBoxLayout.
    auto* chips = static_cast<QHBoxLayout*>(m_movementChips->layout());
    clearLayout(chips);
    for (const auto& [type, label] : inventory::movementTypes()) {
        // The entry with an empty type becomes an empty optional, the same value m_movementFilter
        // has without a filter, so one comparison marks the right chip in both cases.
        const std::optional<QString> value = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
        QPushButton* button = filterChip(label, value == m_movementFilter, m_movementChips);
        button->setObjectName(QStringLiteral("movementChip_") + (type.isEmpty() ? QStringLiteral("all") : type));
        connect(button, &QPushButton::clicked, this, [this, value] {
            // A second tap on the chosen type goes back to all movements.
            const std::optional<QString> next = value && value == m_movementFilter ? std::nullopt : value;
            // The click is still being delivered by a chip that renderReports will delete, so the
            // change waits until control is back in the event loop. With the page as context, the
            // call is dropped if the page is destroyed first.
            QTimer::singleShot(0, this, [this, next] { setMovementFilter(next); });
        });
        chips->addWidget(button);
    }
    // Keeps the chips together at the start of the strip. clearLayout removes this stretch along
    // with them, so stretches do not pile up over renders.
    chips->addStretch(1);
    // Has to be read before the next line moves the rows away; afterwards shown no longer tells
    // whether there were any.
    const bool empty = shown.empty();
    m_movementList->records()->setRecords(std::move(shown));
    if (empty) {
        QLabel* none = ui::mutedLabel(QStringLiteral("حرکتی با این نوع ثبت نشده است"), ui::TextStyle::bodyMedium);
        none->setAlignment(Qt::AlignCenter);
        m_movementList->showEmpty(none);
    } else {
        // Needed on each render with rows, to bring the list back after an earlier filter left the
        // empty message in its place.
        m_movementList->showContent();
    }
}

} // namespace orvanta::inventory
