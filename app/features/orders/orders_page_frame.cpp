/*
 * Builds the page's widgets once and then keeps them in step with its state. The constructor calls
 * buildFrame(), which stacks toolbar, search field, chips, summary and list in one column and
 * wires their signals to the page's methods; waiting work is started through launch(). After that
 * render() copies the state into the widgets: refreshToolbar() for mode, filters, sound and print
 * buttons, refreshBody() for the summary and the list. The refresh methods use the widget pointers
 * without checks, so they may run only after buildFrame().
 */
#include "features/orders/orders_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/orders/order_links.h"
#include "features/orders/order_row_delegate.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders {

namespace {

// Searches go out in the query string: a longer text is no search anyone types.
constexpr int searchMaxLength = 200;
// Room after the last row for the floating button (48 high, 16 from the edge) and a gap.
constexpr int listEndPadding = 88;

// Opens a button's menu under it from the button's start edge, kept inside
// the window (a tool button's own menu may open at the screen's edge).
void popUnder(QToolButton* button, QMenu* menu)
{
    // The hint is used because a menu that has not been shown yet has no settled size.
    const QSize size = menu->sizeHint();
    const bool rtl = button->layoutDirection() == Qt::RightToLeft;
    // Right to left, the start edge is the right one: for a button 40 wide and a menu 200 wide the
    // offset is -160, which lines up their right edges.
    QPoint at = button->mapToGlobal(QPoint(rtl ? button->width() - size.width() : 0, button->height()));
    const QWidget* window = button->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // QRect::right() is one less than left plus width, hence the + 1: in a window from 0 and 800
    // wide, a 200 wide menu may start at 600 at most. The qMax keeps the upper bound from falling
    // below the lower one, which qBound does not allow; a menu wider than the window then starts
    // at its left edge.
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
    // With no room below, the menu goes above the button, though not past the window's top. In a
    // window 600 high, a button from 550 to 590 and a menu 160 high would reach 750, so the menu
    // starts at 390.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(qMax(area.top(), button->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    menu->popup(at);
}

} // namespace

QWidget* OrdersPage::buildFrame()
{
    auto* content = new QWidget;
    // Made before buildToolbar(), which adds the toolbar to this column itself; the order of the
    // addWidget calls is the order on screen.
    m_column = new QVBoxLayout(content);
    const QMargins padding = AppSpacing::pagePadding(this);
    // No margin at the bottom: the list runs to the edge, and its own end padding keeps the last
    // row clear.
    m_column->setContentsMargins(padding.left(), 8, padding.right(), 0);
    m_column->setSpacing(8);

    buildToolbar(content);

    // Search: submitting applies it; typing alone does nothing.
    auto* search = new SearchField(QStringLiteral("جستجو در سفارش\u200Cها (شماره #، نام، تلفن، رهگیری، آدرس…)"), content);
    m_search = search;
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setMaxLength(searchMaxLength);
    // Clearing the field this way also drops the applied search and reloads, unlike deleting the
    // text by hand.
    connect(search, &SearchField::clearRequested, this, &OrdersPage::clearSearch);
    connect(m_search, &QLineEdit::returnPressed, this, &OrdersPage::submitSearch);
    m_column->addWidget(m_search);

    auto* chipsScroll = new PageScrollArea(content);
    chipsScroll->setObjectName(QStringLiteral("activeFilters"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The fixed height keeps the row the same however many chips it holds; what does not fit
    // scrolls sideways.
    chipsScroll->setFixedHeight(44);
    m_chips = chipsScroll;
    m_column->addWidget(chipsScroll);

    m_summary = ui::label({}, ui::TextStyle::bodySmall, content);
    m_summary->setObjectName(QStringLiteral("ordersSummary"));
    m_summary->setProperty("muted", true);
    m_column->addWidget(m_summary);

    m_list = new RecordListView(content);
    m_list->setObjectName(QStringLiteral("ordersList"));
    m_rowDelegate = new OrderRowDelegate;
    m_list->setRowDelegate(m_rowDelegate);
    // The 88 are the button's 48, its 16 from the edge and a gap of 24.
    m_list->setEndPadding(listEndPadding);
    connect(m_list, &RecordListView::rowActivated, this, &OrdersPage::onRowTapped);
    connect(m_list, &RecordListView::rowHeld, this, [this](int row) { onRowLongPressed(row); });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore(), {.context = QStringLiteral("more orders")}); });
    // Ticks made by the user and changes made by the page's own code arrive at the same handler,
    // so the toolbar's count and print buttons follow either.
    connect(m_list->records(), &RecordListModel::selectionChanged, this, &OrdersPage::onSelectionChanged);
    // The stretch gives the list the height that the widgets above leave over.
    m_column->addWidget(m_list, 1);

    m_create = ui::button(QStringLiteral("سفارش"), ui::ButtonKind::filled, QStringLiteral("add"));
    m_create->setObjectName(QStringLiteral("createOrderButton"));
    m_create->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; min-height: 48px; padding: 0px 20px; }"));
    connect(m_create, &QPushButton::clicked, this, [this] { launch(this, openManualOrder(), {.context = QStringLiteral("manual order")}); });

    // The scaffold places this button, not the column, so it floats over the list.
    scaffold()->setFloatingActionButton(m_create);

    m_watcher = new WidthClassWatcher(this);
    // Only the body depends on the width, through row layout and gap; the toolbar needs no refresh
    // here.
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { refreshBody(); });
    return content;
}

void OrdersPage::buildToolbar(QWidget* content)
{
    // Toolbar, outside and inside select mode: the two take turns in one
    // place as tall as the taller, so a hold that starts selecting (or
    // leaving it) moves no row from under the pointer.
    m_toolbar = new QWidget(content);
    auto* toolbarLayout = new QStackedLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_normalBar = new QWidget(m_toolbar);
    auto* normal = new QHBoxLayout(m_normalBar);
    normal->setContentsMargins(0, 0, 0, 0);
    normal->setSpacing(4);
    m_title = ui::label(QStringLiteral("سفارش\u200Cها"), ui::TextStyle::titleLarge, m_normalBar);
    m_title->setWordWrap(false);
    normal->addWidget(m_title, 1);
    // The count starts at 0 and is set by refreshToolbar() from the filters.
    m_filterButton = new AppFilterButton(0, [this] { launch(this, openFilters(), {.context = QStringLiteral("order filters")}); }, m_normalBar);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    normal->addWidget(m_filterButton);

    m_sortButton = ui::iconButton(QStringLiteral("sort"), QStringLiteral("مرتب\u200Cسازی"), m_normalBar);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    auto* sortMenu = new QMenu(m_sortButton);
    sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu = sortMenu;
    // An action group is exclusive by default, so one sort at a time is ticked.
    auto* sortGroup = new QActionGroup(sortMenu);
    for (OrderSort sort : {OrderSort::Newest, OrderSort::Oldest, OrderSort::TotalDesc, OrderSort::TotalAsc}) {
        QAction* action = sortMenu->addAction(orderSortLabel(sort));
        action->setCheckable(true);
        // The sort is kept as a number on the action, so that the menu can compare it with the
        // current one when it opens.
        action->setData(int(sort));
        sortGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { chooseSort(sort); });
    }
    // Ticks are set each time the menu opens, because the sort can also change without it, as when
    // a store change puts it back to the default.
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortMenu] {
        for (QAction* action : sortMenu->actions())
            action->setChecked(action->data().toInt() == int(m_filters.sort));
    });
    connect(m_sortButton, &QToolButton::clicked, this, [this] { popUnder(m_sortButton, m_sortMenu); });
    normal->addWidget(m_sortButton);

    // Made without a tooltip: refreshToolbar() sets icon, tooltip and accessible name together
    // from m_soundOn.
    m_soundButton = ui::iconButton(QStringLiteral("volume_up"), {}, m_normalBar);
    m_soundButton->setObjectName(QStringLiteral("soundButton"));
    connect(m_soundButton, &QToolButton::clicked, this, &OrdersPage::toggleSound);
    normal->addWidget(m_soundButton);

    m_selectButton = ui::iconButton(QStringLiteral("checklist"), QStringLiteral("انتخاب برای چاپ"), m_normalBar);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    connect(m_selectButton, &QToolButton::clicked, this, [this] { setSelectMode(true); });
    normal->addWidget(m_selectButton);

    m_settingsButton = ui::iconButton(QStringLiteral("settings"), QStringLiteral("تنظیمات چاپ"), m_normalBar);
    m_settingsButton->setObjectName(QStringLiteral("printSettingsButton"));
    auto* settingsMenu = new QMenu(m_settingsButton);
    // Read once, while the toolbar is built, so the menu's entries stay fixed for the life of the
    // page. A settings screen has to be registered in OrderLinks before the page is created to get
    // its entry.
    const OrderLinks hooks = OrderLinks::current();
    if (hooks.labelSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات برچسب پستی")), &QAction::triggered, this, [this] { pushSettings(0); });
    if (hooks.shippingSettings)
        connect(settingsMenu->addAction(QStringLiteral("روش\u200Cهای ارسال")), &QAction::triggered, this, [this] { pushSettings(1); });
    if (hooks.invoiceSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات فاکتور")), &QAction::triggered, this, [this] { pushSettings(2); });
    connect(m_settingsButton, &QToolButton::clicked, this, [this, settingsMenu] { popUnder(m_settingsButton, settingsMenu); });
    normal->addWidget(m_settingsButton);
    toolbarLayout->addWidget(m_normalBar);

    m_selectBar = new QWidget(m_toolbar);
    auto* select = new QHBoxLayout(m_selectBar);
    select->setContentsMargins(0, 0, 0, 0);
    select->setSpacing(8);
    // Empty until refreshToolbar() writes the number of ticked orders into it.
    m_selectTitle = ui::label({}, ui::TextStyle::titleMedium, m_selectBar);
    m_selectTitle->setObjectName(QStringLiteral("selectTitle"));
    m_selectTitle->setWordWrap(false);
    select->addWidget(m_selectTitle, 1);
    m_printLabels = ui::button(QStringLiteral("چاپ برچسب"), ui::ButtonKind::tonal, QStringLiteral("local_post_office"), m_selectBar);
    m_printLabels->setObjectName(QStringLiteral("printLabelsButton"));
    connect(m_printLabels, &QPushButton::clicked, this, [this] { launch(this, printSelectedLabels(), {.context = QStringLiteral("print labels")}); });
    select->addWidget(m_printLabels);
    m_printInvoices = ui::button(QStringLiteral("چاپ فاکتور"), ui::ButtonKind::tonal, QStringLiteral("receipt"), m_selectBar);
    m_printInvoices->setObjectName(QStringLiteral("printInvoicesButton"));
    connect(m_printInvoices, &QPushButton::clicked, this, [this] { launch(this, printSelectedInvoices(), {.context = QStringLiteral("print invoices")}); });
    select->addWidget(m_printInvoices);
    m_cancelSelect = ui::button(QStringLiteral("لغو"), ui::ButtonKind::text, {}, m_selectBar);
    m_cancelSelect->setObjectName(QStringLiteral("cancelSelectButton"));
    connect(m_cancelSelect, &QPushButton::clicked, this, [this] { setSelectMode(false); });
    select->addWidget(m_cancelSelect);
    toolbarLayout->addWidget(m_selectBar);
    m_column->addWidget(m_toolbar);
}

void OrdersPage::render()
{
    refreshToolbar();
    refreshBody();
}

void OrdersPage::refreshToolbar()
{
    const bool canPrint = OrderLinks::current().canPrint();
    // The cast relies on buildToolbar() having given m_toolbar a stacked layout. Switching pages
    // here, not hiding widgets, is what keeps the toolbar's height the same in both modes.
    static_cast<QStackedLayout*>(m_toolbar->layout())->setCurrentWidget(m_selectMode ? m_selectBar : m_normalBar);
    m_filterButton->setActiveCount(m_filters.activeCount());
    m_soundButton->setIcon(AppAssets::icon(m_soundOn ? QStringLiteral("volume_up") : QStringLiteral("volume_off")));
    // The icon shows the present state and the tooltip the action: with sound on, the icon is a
    // loudspeaker and the text offers to mute. The button has no text, so its accessible name
    // repeats the tooltip.
    m_soundButton->setToolTip(m_soundOn ? QStringLiteral("قطع صدای سفارش جدید") : QStringLiteral("فعال\u200Cسازی صدای سفارش جدید"));
    m_soundButton->setAccessibleName(m_soundButton->toolTip());
    // Selecting serves printing only: without the print sheets there is nothing to select for.
    m_selectButton->setVisible(canPrint);
    // With no rows there is nothing to tick, so select mode cannot be started from the button.
    m_selectButton->setEnabled(m_list->records()->rowCount() > 0);
    m_list->setSelectionKind(canPrint ? RecordListView::Selection::Multi : RecordListView::Selection::None);
    m_settingsButton->setVisible(OrderLinks::current().hasSettings());
    m_selectTitle->setText(AppFormatters::integer(qint64(selectedIds().size())) + QStringLiteral(" انتخاب\u200Cشده"));
    m_printLabels->setVisible(canPrint);
    m_printInvoices->setVisible(canPrint);
    // Printing needs at least one ticked order; printSelected() checks the same again for callers
    // that do not come through the buttons.
    m_printLabels->setEnabled(!selectedIds().isEmpty());
    m_printInvoices->setEnabled(!selectedIds().isEmpty());
}

void OrdersPage::refreshBody()
{
    m_list->setLoadingMore(state().isLoadingMore());
    // An unknown last page counts as no further page. On page 2 of 3 the list may ask for more, on
    // page 3 of 3 it may not.
    m_list->setCanLoadMore(state().lastPage() && state().page() < *state().lastPage());
    // Hidden until there is content, since m_total starts at 0 and would otherwise claim no orders
    // before the first answer.
    m_summary->setVisible(state().hasContent());
    m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" سفارش · ") + orderSortLabel(m_filters.sort));
    // Cards sit a gutter apart; the one-line desktop rows read as a table.
    const bool desktop = AppBreakpoints::isDesktop(this);
    const auto layout = desktop ? OrderRowDelegate::Layout::DesktopRow : OrderRowDelegate::Layout::MobileCard;
    const int gap = desktop ? 6 : AppSpacing::gutter(this);
    // The rows are laid out again only when layout or gap really changed, because this method also
    // runs on each render.
    if (layout != m_rowDelegate->layout() || gap != m_rowDelegate->rowGap()) {
        m_rowDelegate->setLayout(layout);
        m_rowDelegate->setRowGap(gap);
        m_list->relayoutRows();
    }
    m_list->setCheckMode(m_selectMode);
    // The order of the tests matters: a list without rows means "no orders" only once loading and
    // error are ruled out, otherwise the empty state would show during the first load or hide a
    // failure.
    if (state().isLoading())
        m_list->showLoading();
    else if (state().hasError())
        m_list->showError(state().errorMessage(), [this] { reload(LoadMode::loud); });
    else if (m_list->records()->rowCount() == 0)
        m_list->showEmpty(emptyState());
    else
        m_list->showContent();
}

QWidget* OrdersPage::emptyState()
{
    // An empty result under filters says nothing about the store, so it gets its own text and no
    // offer to connect a channel.
    if (m_filters.hasActive())
        return new AppEmptyState(QStringLiteral("سفارشی با این فیلترها پیدا نشد."), QStringLiteral("receipt_long"));
    const OrderLinks hooks = OrderLinks::current();
    AppEmptyState::Action action;
    // A store in this mode is offered the Instagram connection alone. If that page is not
    // registered the action stays empty; it does not fall back to the channels page, which belongs
    // to the other modes.
    if (StoreWorkspaceMode::workspaceMode(m_session.currentStore()) == WorkspaceMode::instagramDm) {
        if (hooks.instagramConnectPage)
            action = {QStringLiteral("اتصال اینستاگرام"), [this] { OrderLinks::open(RouteId::instagramConnect, this, m_session); }};
    } else if (hooks.channelsPage) {
        action = {QStringLiteral("اتصال کانال فروش"), [this] { OrderLinks::open(RouteId::channelsHub, this, m_session); }};
    }
    return new AppEmptyState(QStringLiteral("هنوز سفارشی ثبت نشده است."), QStringLiteral("receipt_long"), action);
}

} // namespace orvanta::orders
