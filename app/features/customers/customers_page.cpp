/*
 * Runs the customer list: search text and channel become a query, PageState fetches the pages, and
 * render() turns its state into what the list shows. Changes of filter go through reloadFilters(),
 * which redraws the chip and starts a loud load of the first page. Typing waits for the debounce
 * timer, while Enter, the clear button and a channel choice load at once. A background load swaps
 * the rows but keeps the user's place. The widgets are made in buildFrame(), so nothing that reads
 * the search field or the list may run before it.
 */
#include "features/customers/customers_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/customers/customer_record.h"
#include "features/customers/customer_row_delegate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::customers {

namespace {

constexpr int searchDebounceMs = 350;
constexpr int loadMoreThreshold = 420;

QString channelLabel(const std::optional<QString>& code)
{
    return code ? AppLabels::orderChannel(*code) : QStringLiteral("همه کانال\u200Cها");
}

} // namespace

CustomersPage::CustomersPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("مشتریان"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("customersPage"));
    followStore(m_session.api());
    setEmbedded(true);
    setStatesInContent(true);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CustomersPage::reloadFilters);
    setContent(buildFrame());
    // Lets a quiet reload fetch the pages already shown again, so a user who has scrolled past the
    // first 20 rows does not lose the later ones.
    state().setReloadsPagesShown(true);
}

CustomersPage::~CustomersPage() = default;

QAction* CustomersPage::clearAction() const
{
    return m_search->clearAction();
}

QWidget* CustomersPage::buildFrame()
{
    auto* content = new QWidget;
    QWidget* const self = content;
    auto* column = new QVBoxLayout(content);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    column->setSpacing(8);

    QLabel* title = ui::label(QStringLiteral("مشتریان"), ui::TextStyle::titleLarge, self);
    title->setObjectName(QStringLiteral("customersTitle"));
    column->addWidget(title);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new SearchField(QStringLiteral("جستجو (نام / تلفن)"), self);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    searchRow->addWidget(m_search, 1);
    m_filterButton = new AppFilterButton(0, [this] { launch(this, openFilters()); }, self);
    m_filterButton->setObjectName(QStringLiteral("customerFilterButton"));
    searchRow->addWidget(m_filterButton);
    column->addLayout(searchRow);

    // Each change restarts the single-shot timer, so a burst of typing leads to one load, 350 ms
    // after the last key.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_debounce.start(); });
    connect(m_search, &QLineEdit::returnPressed, this, &CustomersPage::submitSearch);
    connect(m_search, &SearchField::clearRequested, this, &CustomersPage::clearSearch);

    m_chips = new QWidget(self);
    m_chips->setObjectName(QStringLiteral("customerChips"));
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    column->addWidget(m_chips);

    m_count = ui::mutedLabel({}, ui::TextStyle::bodySmall, self);
    m_count->setObjectName(QStringLiteral("customerCount"));
    column->addWidget(m_count);

    m_list = new RecordListView(self);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_delegate = new CustomerRowDelegate(m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setLoadMoreThreshold(loadMoreThreshold);
    m_list->records()->setAccessibleText([this](const Json& record) { return m_delegate->accessibleText(record); });
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        // A row whose record gives no id opens nothing.
        if (const auto id = m_list->records()->idAt(row))
            launch(this, openCustomer(*id), {.context = QStringLiteral("open a customer")});
    });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore(), {.context = QStringLiteral("more customers")}); });
    column->addWidget(m_list, 1);

    // The watcher must exist before applyLayout() reads it, and the first call is made by hand
    // because the signal tells only of later changes.
    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { applyLayout(); });
    applyLayout();
    return content;
}

// Row heights depend on the layout, so the list has to measure its rows again after the delegate
// and the gap have changed.
void CustomersPage::applyLayout()
{
    const auto widthClass = m_watcher->widthClass();
    m_delegate->setLayout(widthClass == AppBreakpoints::WidthClass::Desktop ? CustomerRowDelegate::Layout::DesktopRow
                                                                             : CustomerRowDelegate::Layout::MobileCard);
    m_delegate->setRowGap(AppSpacing::gutter(widthClass));
    m_list->relayoutRows();
}

void CustomersPage::storeChanged()
{
    resetForStore();
}

void CustomersPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The first load waits until the tab is shown.
    if (!m_started)
        resetForStore();
}

// A store change starts over: no filter, no search, the first page.
void CustomersPage::resetForStore()
{
    // Set here and not only on first show: if the store changes before the tab is ever shown,
    // showEvent finds the load already started and does not repeat it.
    m_started = true;
    m_channel.reset();
    m_search->setTextSilently({});
    // A timer left from typing in the old store would otherwise fire later and load the list a
    // second time.
    m_debounce.stop();
    reloadFilters();
}

QList<std::pair<QString, QString>> CustomersPage::query(int page) const
{
    // "page" must stay the first entry, because load() overwrites the first value to ask for other
    // pages. Typed digits are sent as ASCII, so "۱۲" searches for 12, and blank text sends no "q"
    // at all.
    QList<std::pair<QString, QString>> q{{QStringLiteral("page"), QString::number(page)},
                                         {QStringLiteral("per_page"), QStringLiteral("20")}};
    if (m_channel)
        q.append({QStringLiteral("channel"), *m_channel});
    const QString search = AppFormatters::toEnDigits(m_search->text().trimmed());
    if (!search.isEmpty())
        q.append({QStringLiteral("q"), search});
    return q;
}

const Json& CustomersPage::customers() const
{
    return m_list->records()->records();
}

bool CustomersPage::hasActiveFilters() const
{
    return m_channel.has_value() || !m_search->text().trimmed().isEmpty();
}

std::optional<QString> CustomersPage::error() const
{
    if (!state().hasError())
        return std::nullopt;
    return state().errorMessage();
}

OwnedTask<> CustomersPage::reloadAndWait(LoadMode mode)
{
    co_await load(mode);
}

OwnedTask<> CustomersPage::load(LoadMode mode)
{
    // The query below already holds the current text, so a pending timer would only repeat this
    // load. If a channel is picked 100 ms after typing, that one load carries both.
    m_debounce.stop();
    ApiClient* api = &m_session.api();
    // The filters as they are now, for every page a quiet reload brings back.
    auto request = [api, first = query(1)](int page) {
        // Each request changes its own copy, so the saved filters stay the same for the next page
        // even if the user types meanwhile.
        auto query = first;
        query.first().second = QString::number(page);
        return api->get(QStringLiteral("/customers"), {.query = query});
    };
    co_await state().loadList(mode, request, [this, mode](answer::ListPage&& page) {
        // Without a total from the backend the count falls back to the rows in this answer. It is
        // read before the items are moved away below.
        m_total = page.total.value_or(static_cast<qint64>(page.items.size()));
        // A loud load replaces the model's records outright; other modes go through the list view,
        // which keeps the place.
        if (mode == LoadMode::loud)
            m_list->records()->setRecords(std::move(page.items));
        else
            m_list->replaceRecordsKeepingPlace(std::move(page.items));
    });
}

OwnedTask<> CustomersPage::loadMore()
{
    ApiClient* api = &m_session.api();
    auto request = [this, api](int page) { return api->get(QStringLiteral("/customers"), {.query = query(page)}); };
    co_await state().loadMore(request, [this](answer::ListPage&& page) {
        if (page.total)
            m_total = *page.total;
        m_list->records()->appendRecords(std::move(page.items));
    });
    // The list asked while nothing could come: it may ask again.
    render();
}

void CustomersPage::reloadFilters()
{
    refreshChips();
    reload(LoadMode::loud);
}

void CustomersPage::submitSearch()
{
    m_debounce.stop();
    reloadFilters();
}

void CustomersPage::clearSearch()
{
    // clear() emits textChanged, which starts the timer, so the stop has to come after it.
    // Stopping first would leave a second load waiting.
    m_search->clear();
    m_debounce.stop();
    reloadFilters();
}

void CustomersPage::setChannel(std::optional<QString> channel)
{
    // Picking the channel that is already set, or clearing when none is set, costs no request.
    if (channel == m_channel)
        return;
    m_channel = std::move(channel);
    reloadFilters();
}

OwnedTask<> CustomersPage::openFilters()
{
    // The first option has no code and stands for all channels; choosing it passes nullopt to
    // setChannel(), which removes the filter.
    PickOneFilter filter{.title = QStringLiteral("فیلتر مشتریان"),
                         .name = QStringLiteral("customerFilters"),
                         .sectionTitle = QStringLiteral("کانال"),
                         .chipPrefix = QStringLiteral("channel_"),
                         .clearName = QStringLiteral("clearCustomerFilters"),
                         .options = {{std::nullopt, channelLabel(std::nullopt)}},
                         .current = m_channel};
    for (const QString& code : customer_record::channelCodes())
        filter.options.append({code, channelLabel(code)});
    co_await showPickOneFilter(this, std::move(filter), [this](std::optional<QString> channel) { setChannel(std::move(channel)); });
}

// Waits for the detail route to finish, then reloads with the filters as they are at that moment,
// whether or not something was edited there.
OwnedTask<> CustomersPage::openCustomer(qint64 id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = id;
    co_await Routes::open(RouteId::customerDetail, std::move(args));
    // Edits, wallet changes and new orders made there show at once, in the
    // rows the user left.
    co_await load(LoadMode::background);
}

void CustomersPage::refreshChips()
{
    auto* layout = static_cast<QHBoxLayout*>(m_chips->layout());
    // takeAt gives up ownership of the item, and deleting a layout item does not delete its
    // widget, so both are deleted. For the stretch, widget() is null and the delete does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_chips->setVisible(m_channel.has_value());
    if (!m_channel)
        return;
    QWidget* chip = ui::removableChip(AppLabels::orderChannel(*m_channel), this, [this] { setChannel(std::nullopt); }, m_chips);
    chip->findChild<QWidget*>(QStringLiteral("chipDelete"))->setObjectName(QStringLiteral("channelChipDelete"));
    layout->addWidget(chip);
    layout->addStretch(1);
}

void CustomersPage::render()
{
    // The button counts only the channel. Search text does count in hasActiveFilters(), which
    // picks the wording of the empty state.
    m_filterButton->setActiveCount(m_channel ? 1 : 0);
    m_count->setVisible(state().hasContent());
    m_count->setText(AppFormatters::integer(m_total) + QStringLiteral(" مشتری"));
    m_list->setLoadingMore(state().isLoadingMore());
    // lastPage() is at least 1, so a backend that names no last page ends the list after page 1.
    m_list->setCanLoadMore(state().hasContent() && page() < lastPage());
    // The order matters: while loading, an old error or an empty model must not show, and a failed
    // load must not read as "no customers".
    if (state().isLoading()) {
        m_list->showLoading();
    } else if (state().hasError()) {
        m_list->showError(state().errorMessage(), [this] { reload(LoadMode::loud); });
    } else if (m_list->records()->rowCount() == 0) {
        m_list->showEmpty(new AppEmptyState(hasActiveFilters() ? QStringLiteral("مشتری\u200Cای با این فیلترها پیدا نشد.")
                                                               : QStringLiteral("هنوز مشتری\u200Cای ثبت نشده است."),
                                            QStringLiteral("group")));
    } else {
        m_list->showContent();
    }
}

} // namespace orvanta::customers
