/*
 * Holds the order list's filters, selection mode and sound switch, and turns user actions into
 * loads, page pushes and print calls. A filter change edits m_filters and goes through
 * reloadFilters(), which redraws the chips and starts a loud reload; load() then builds the query
 * from m_filters and puts the answer into the list's record model. loadMore() adds further pages
 * to the same model. The ticked ids live in that model too, while m_selectMode says which toolbar
 * shows, so the methods that switch the mode set the flag and the list's check mode together.
 */
#include "features/orders/orders_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/orders/order_alert_prefs.h"
#include "core/session/session_state.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/navigator.h"
#include "core/widgets/new_order_alert.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/order_links.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace orvanta::orders {

OrdersPage::OrdersPage(SessionState& session, QWidget* parent)
    : OrdersPage(session, Options{}, parent)
{
}

OrdersPage::OrdersPage(SessionState& session, Options options, QWidget* parent)
    : AppPage(options.customerId ? QStringLiteral("سفارش\u200Cهای مشتری") : QStringLiteral("سفارش\u200Cها"), parent)
    , m_session(session)
{
    setObjectName(options.framed ? QStringLiteral("customerOrdersPage") : QStringLiteral("ordersPage"));
    setEmbedded(!options.framed);
    setStatesInContent(true);
    // The filters have to be in place before refreshChips() and reload() below, which both read
    // them.
    m_filters.queue = options.initialQueue;
    m_filters.customerId = options.customerId;
    m_soundOn = OrderAlertPrefs::isSoundEnabled();
    // This creates m_title, m_chips and m_list, so nothing that touches them may move above it.
    QWidget* frame = buildFrame();
    setContent(options.framed ? new AppContentFrame(frame, 1280) : frame);
    // A framed page has its title in its own bar, so the toolbar's copy is hidden there.
    m_title->setVisible(!options.framed);
    followStore(m_session.api());
    refreshChips();
    state().setReloadsPagesShown(true);
    reload(LoadMode::loud);
    // A new order reloads in background mode, which leaves the rows where the user was reading.
    m_alert = new NewOrderAlert(this, m_session, [this] { reload(LoadMode::background); });
    m_alert->start();
}

OrdersPage::~OrdersPage()
{
    // The alert's callback reloads this page, so it is stopped while the page is still whole.
    if (m_alert)
        m_alert->stop();
}

QDate OrdersPage::today() const
{
    // Read afresh on each call, so a page left open past midnight counts its ranges from the new
    // day at its next load.
    return m_today.value_or(QDate::currentDate());
}

std::optional<QString> OrdersPage::error() const
{
    if (!state().hasError())
        return std::nullopt;
    return state().errorMessage();
}

void OrdersPage::storeChanged()
{
    resetForStore();
}

void OrdersPage::resetForStore()
{
    m_selectMode = false;
    m_list->setCheckMode(false);
    m_list->records()->clearSelection();
    // The customer is the one filter carried over; the rest, sort included, go back to their
    // defaults.
    const std::optional<qint64> customer = m_filters.customerId;
    m_filters = {};
    m_filters.customerId = customer;
    m_search->clear();
    if (m_alert)
        m_alert->resetCursor();
    reloadFilters();
}

OwnedTask<> OrdersPage::reloadAndWait(LoadMode mode)
{
    co_await load(mode);
}

OwnedTask<> OrdersPage::load(LoadMode mode)
{
    if (m_selectMode)
        m_list->records()->clearSelection();
    ApiClient* api = &m_session.api();
    // The request works on copies, so a filter changed while it runs, or a day that turns, cannot
    // mix two different queries among the pages of one load.
    const OrderListFilters filters = m_filters;
    const QDate day = today();
    auto request = [api, filters, day](int page) {
        GetOptions options;
        options.query = orderListQuery(filters, page, day);
        return api->get(QStringLiteral("/orders"), options);
    };
    co_await state().loadList(mode, request, [this, mode](answer::ListPage&& page) {
        // An answer without a total counts its own rows instead: 20 items and no total give 20.
        // The size has to be read before the items are moved into the model below.
        m_total = page.total.value_or(qint64(page.items.size()));
        // Another search, filter or sort starts at the top; a quiet reload
        // (back from an order, a new order) brings back every page shown and
        // leaves the rows where they were. Selected ids that are not on the
        // new pages drop out.
        if (mode == LoadMode::loud) {
            m_list->records()->setRecords(std::move(page.items));
            m_list->scrollToTop();
        } else {
            m_list->replaceRecordsKeepingPlace(std::move(page.items));
        }
    });
}

OwnedTask<> OrdersPage::loadMore()
{
    ApiClient* api = &m_session.api();
    const OrderListFilters filters = m_filters;
    const QDate day = today();
    co_await state().loadMore(
        [api, filters, day](int page) {
            GetOptions options;
            options.query = orderListQuery(filters, page, day);
            return api->get(QStringLiteral("/orders"), options);
        },
        [this](answer::ListPage&& page) {
            // Without a total the earlier one stands, since this page's row count would cover only
            // part of the list.
            if (page.total)
                m_total = *page.total;
            m_list->records()->appendRecords(std::move(page.items));
        });
    // The list asked while nothing could come: it may ask again.
    render();
}

void OrdersPage::reloadFilters()
{
    // The chips change first, so they show the new filters while the request is still running.
    refreshChips();
    reload(LoadMode::loud);
}

void OrdersPage::chooseSort(OrderSort sort)
{
    if (sort == m_filters.sort)
        return;
    m_filters.sort = sort;
    reloadFilters();
}

void OrdersPage::chooseStatus(std::optional<QString> status)
{
    // Worked out before the filters are overwritten. A queue and a status exclude each other, so a
    // set queue counts as a change: with queue "unpaid" and no status, choosing all statuses
    // leaves status empty as it was, yet the list must reload because the queue goes.
    const bool changed = status != m_filters.status || m_filters.queue.has_value();
    m_filters.status = std::move(status);
    m_filters.queue.reset();
    if (changed)
        reloadFilters();
}

void OrdersPage::chooseQueue(std::optional<QString> queue)
{
    const bool changed = queue != m_filters.queue;
    m_filters.queue = std::move(queue);
    // The other half of the rule in chooseStatus(): a queue drops the status.
    m_filters.status.reset();
    if (changed)
        reloadFilters();
}

void OrdersPage::chooseChannel(std::optional<QString> channel)
{
    if (channel == m_filters.channel)
        return;
    m_filters.channel = std::move(channel);
    reloadFilters();
}

void OrdersPage::choosePreset(OrderTimePreset preset)
{
    // Custom dates count as a change because setCustomDate() leaves the preset at All; choosing
    // All then looks the same but still has to drop the dates and reload.
    const bool changed = preset != m_filters.timePreset || m_filters.hasCustomDate();
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    m_filters.timePreset = preset;
    if (changed)
        reloadFilters();
}

void OrdersPage::clearPreset()
{
    if (m_filters.timePreset == OrderTimePreset::All)
        return;
    m_filters.timePreset = OrderTimePreset::All;
    reloadFilters();
}

void OrdersPage::setCustomDate(bool start, QDate date)
{
    (start ? m_filters.fromDate : m_filters.toDate) = date;
    // A preset and a custom range are never in force together; the other end of the range is kept.
    m_filters.timePreset = OrderTimePreset::All;
    reloadFilters();
}

void OrdersPage::clearCustomDates()
{
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    reloadFilters();
}

void OrdersPage::clearCustomer()
{
    m_filters.customerId.reset();
    reloadFilters();
}

void OrdersPage::submitSearch()
{
    // Text made only of spaces becomes empty, which means no search. There is no check for a
    // change, so Enter on the same text loads again.
    m_filters.search = m_search->text().trimmed();
    reloadFilters();
}

void OrdersPage::clearSearch()
{
    // The field and the applied search are separate until submitted, so both are emptied.
    m_search->clear();
    m_filters.search.clear();
    reloadFilters();
}

void OrdersPage::clearFilters()
{
    // Sort is an order, not a filter, so it survives; the rest goes, the customer included.
    const OrderSort sort = m_filters.sort;
    m_filters = {};
    m_filters.sort = sort;
    m_search->clear();
    reloadFilters();
}

OwnedTask<bool> OrdersPage::pickCustomDate(bool start)
{
    const std::optional<QDate> current = start ? m_filters.fromDate : m_filters.toDate;
    const QDateTime initial = current ? QDateTime(*current, QTime::currentTime()) : QDateTime::currentDateTime();
    const std::optional<QDateTime> picked = co_await showShamsiDatePicker(this, initial);
    // A dismissed picker leaves the filters alone, and the false tells the filter sheet to stay
    // open.
    if (!picked)
        co_return false;
    // The day is taken in the machine's zone: 22:00 UTC on the 3rd is already the 4th at +03:30.
    setCustomDate(start, picked->toLocalTime().date());
    co_return true;
}

const Json& OrdersPage::orders() const
{
    return m_list->records()->records();
}

const QSet<qint64>& OrdersPage::selectedIds() const
{
    return m_list->records()->selectedIds();
}

QWidget* OrdersPage::body() const
{
    return m_list->stateWidget() ? m_list->stateWidget() : m_list;
}

void OrdersPage::setSelectMode(bool on)
{
    m_selectMode = on;
    m_list->setCheckMode(on);
    // Cleared on the way in and on the way out, so each round starts with no ticks. The toolbar is
    // refreshed by hand because the mode changes even when there was nothing to clear.
    m_list->records()->clearSelection();
    refreshToolbar();
}

void OrdersPage::toggleSelected(qint64 id)
{
    m_list->records()->toggleSelected(id);
}

void OrdersPage::onSelectionChanged()
{
    // Ctrl+click picks orders outside select mode too: that starts it.
    if (!m_selectMode && !selectedIds().isEmpty()) {
        m_selectMode = true;
        m_list->setCheckMode(true);
    }
    // Unticking the last row does not end select mode; the cancel button does.
    refreshToolbar();
}

OwnedTask<> OrdersPage::printSelectedInvoices()
{
    co_await printSelected(RouteId::printInvoices);
}

OwnedTask<> OrdersPage::printSelectedLabels()
{
    co_await printSelected(RouteId::printLabels);
}

OwnedTask<> OrdersPage::printSelected(RouteId route)
{
    if (selectedIds().isEmpty() || !Routes::has(route))
        co_return;
    // A set has no order of its own, so the ids are copied and sorted: 42, 7 and 19 print as 7,
    // 19, 42. The copy also keeps the job steady if the ticks change while it runs.
    QList<qint64> ids(selectedIds().begin(), selectedIds().end());
    std::sort(ids.begin(), ids.end());
    co_await OrderLinks::print(route, this, m_session, ids, std::nullopt);
}

void OrdersPage::toggleSound()
{
    m_soundOn = !m_soundOn;
    refreshToolbar();
    OrderAlertPrefs::setSoundEnabled(m_soundOn);
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(m_soundOn ? QStringLiteral("صدای سفارش جدید روشن شد") : QStringLiteral("صدای سفارش جدید خاموش شد"),
                   std::chrono::seconds(2));
    // Switching on plays the sound once as a sample; switching off stays silent.
    if (m_soundOn)
        OrderAlertPrefs::playNewOrderSound();
}

OwnedTask<> OrdersPage::openOrder(qint64 id)
{
    co_await openFromList(m_list, id, [this, id] { return new OrderDetailPage(m_session, id); });
}

OwnedTask<> OrdersPage::openManualOrder()
{
    // Checked before the form is created, so without a navigator none is made.
    Navigator* navigator = AppContext::of(this).navigator();
    if (!navigator)
        co_return;
    const QVariant created = co_await navigator->push(new OrderFormPage(m_session));
    // Backing out of the form gives no value: nothing new to show.
    if (created.isValid())
        reload(LoadMode::background);
}

void OrdersPage::pushSettings(int which)
{
    // 0 is the label settings, 1 the shipping methods and any other number the invoice settings;
    // the settings menu in buildToolbar() passes these numbers.
    const RouteId page = which == 0 ? RouteId::shippingLabelSettings : which == 1 ? RouteId::shippingMethods : RouteId::invoiceSettings;
    OrderLinks::open(page, this, m_session);
}

void OrdersPage::onRowTapped(int row)
{
    // In select mode the list ticks the row itself.
    if (const auto id = m_list->records()->idAt(row))
        launch(this, openOrder(*id), {.context = QStringLiteral("open order")});
}

void OrdersPage::onRowLongPressed(int row)
{
    const auto id = m_list->records()->idAt(row);
    // A hold starts a selection only where printing is possible and the row has an id; in select
    // mode it is ignored, so it cannot replace the ticks already made.
    if (m_selectMode || !id || !OrderLinks::current().canPrint())
        return;
    // Set before the ids, so that onSelectionChanged() finds the mode already on.
    m_selectMode = true;
    m_list->setCheckMode(true);
    m_list->records()->setSelectedIds({*id});
    refreshToolbar();
}

} // namespace orvanta::orders
