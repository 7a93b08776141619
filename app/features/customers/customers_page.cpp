#include "features/customers/customers_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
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

namespace orvanta {

namespace {

constexpr int searchDebounceMs = 350;
constexpr int loadMoreThreshold = 420;

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent = nullptr)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; padding: 0px 12px; border-radius: 8px; }"));
    if (selected)
        chip->setIcon(AppAssets::icon(QStringLiteral("check")));
    chip->setIconSize(QSize(16, 16));
    return chip;
}

QString channelLabel(const std::optional<QString>& code)
{
    return code ? AppLabels::orderChannel(*code) : QStringLiteral("همه کانال\u200Cها");
}

} // namespace

CustomersPage::CustomersPage(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("customersPage"));
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { launch(this, load(), {.context = QStringLiteral("search customers")}); });
    buildFrame();
    refresh();
}

CustomersPage::~CustomersPage() = default;

void CustomersPage::buildFrame()
{
    auto* column = new QVBoxLayout(this);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    column->setSpacing(8);

    QLabel* title = ui::label(QStringLiteral("مشتریان"), ui::TextStyle::titleLarge, this);
    title->setObjectName(QStringLiteral("customersTitle"));
    column->addWidget(title);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجو (نام / تلفن)"));
    m_search->addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_clear = ui::iconButton(QStringLiteral("clear"), QStringLiteral("پاک کردن"), m_search);
    m_clear->setObjectName(QStringLiteral("customerSearchClear"));
    m_clear->setCursor(Qt::ArrowCursor);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);
    m_filterButton = new AppFilterButton(0, [this] { launch(this, openFilters()); }, this);
    m_filterButton->setObjectName(QStringLiteral("customerFilterButton"));
    searchRow->addWidget(m_filterButton);
    column->addLayout(searchRow);

    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_debounce.start();
        m_clear->setVisible(!m_search->text().isEmpty());
    });
    connect(m_search, &QLineEdit::returnPressed, this, &CustomersPage::submitSearch);
    connect(m_clear, &QToolButton::clicked, this, &CustomersPage::clearSearch);

    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("customerChips"));
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    column->addWidget(m_chips);

    m_count = ui::mutedLabel({}, ui::TextStyle::bodySmall, this);
    m_count->setObjectName(QStringLiteral("customerCount"));
    column->addWidget(m_count);

    m_list = new RecordListView(this);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_delegate = new CustomerRowDelegate(m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setLoadMoreThreshold(loadMoreThreshold);
    m_list->records()->setAccessibleText([this](const Json& record) { return m_delegate->accessibleText(record); });
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        if (const auto id = m_list->records()->idAt(row))
            launch(this, openCustomer(*id), {.context = QStringLiteral("open a customer")});
    });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore()); });
    column->addWidget(m_list, 1);

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { applyLayout(); });
    applyLayout();
}

void CustomersPage::applyLayout()
{
    const auto widthClass = m_watcher->widthClass();
    m_delegate->setLayout(widthClass == AppBreakpoints::WidthClass::Desktop ? CustomerRowDelegate::Layout::DesktopRow
                                                                             : CustomerRowDelegate::Layout::MobileCard);
    m_delegate->setRowGap(AppSpacing::gutter(widthClass));
    m_list->relayoutRows();
}

void CustomersPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started || m_session.api().storeId() != m_loadedStore)
        resetForStore();
}

// A store change starts over: no filter, no search, the first page.
void CustomersPage::resetForStore()
{
    m_started = true;
    m_loadedStore = m_session.api().storeId();
    m_channel.reset();
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_debounce.stop();
    launch(this, load(), {.context = QStringLiteral("load customers")});
}

QList<std::pair<QString, QString>> CustomersPage::query(int page) const
{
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

OwnedTask<> CustomersPage::load(bool quiet)
{
    const quint64 generation = ++m_generation;
    m_page = 1;
    m_lastPage = 1;
    m_loadingMore = false;
    m_list->setLoadingMore(false);
    m_list->setCanLoadMore(false);
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        refresh();
    }
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/customers"), {.query = query(1)});
        if (generation != m_generation)
            co_return;
        answer::ListPage page = answer::listPage(answer);
        m_lastPage = qMax(1, page.lastPage.value_or(1));
        m_total = page.total.value_or(static_cast<qint64>(page.items.size()));
        m_list->records()->setRecords(std::move(page.items));
        m_loading = false;
        m_error.reset();
    } catch (const ApiException& e) {
        if (generation != m_generation)
            co_return;
        m_loading = false;
        m_error = e.message();
    }
    refresh();
}

OwnedTask<> CustomersPage::loadMore()
{
    if (m_page >= m_lastPage || m_loadingMore || m_loading)
        co_return;
    const quint64 generation = m_generation;
    m_loadingMore = true;
    m_list->setLoadingMore(true);
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/customers"), {.query = query(m_page + 1)});
        if (generation != m_generation)
            co_return;
        answer::ListPage page = answer::listPage(answer);
        ++m_page;
        if (page.lastPage)
            m_lastPage = qMax(1, *page.lastPage);
        if (page.total)
            m_total = *page.total;
        m_list->records()->appendRecords(std::move(page.items));
    } catch (const ApiException& e) {
        if (generation != m_generation)
            co_return;
        if (SnackBarHost* host = AppContext::of(this).snackBars())
            host->show(e.message());
    }
    m_loadingMore = false;
    m_list->setLoadingMore(false);
    refresh();
}

void CustomersPage::submitSearch()
{
    m_debounce.stop();
    launch(this, load(), {.context = QStringLiteral("search customers")});
}

void CustomersPage::clearSearch()
{
    m_search->clear();
    m_debounce.stop();
    launch(this, load(), {.context = QStringLiteral("search customers")});
}

void CustomersPage::setChannel(std::optional<QString> channel)
{
    if (channel == m_channel)
        return;
    m_channel = std::move(channel);
    launch(this, load(), {.context = QStringLiteral("filter customers")});
}

OwnedTask<> CustomersPage::openFilters()
{
    const QPointer<CustomersPage> self(this);
    auto build = [self]() -> QWidget* {
        auto* filters = new QWidget;
        filters->setObjectName(QStringLiteral("customerFilters"));
        auto* layout = new QVBoxLayout(filters);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!self)
            return filters;
        QList<QWidget*> chips;
        QList<std::optional<QString>> values{std::nullopt};
        for (const QString& code : customer_record::channelCodes())
            values.append(code);
        for (const auto& value : values) {
            QPushButton* chip = choiceChip(channelLabel(value), value == self->m_channel);
            chip->setObjectName(QStringLiteral("channel_") + value.value_or(QStringLiteral("all")));
            QObject::connect(chip, &QPushButton::clicked, filters, [self, filters, value] {
                closeSheet(filters, true);
                if (self)
                    self->setChannel(value);
            });
            chips.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("کانال"), chips));
        if (self->m_channel) {
            QPushButton* clear = ui::button(QStringLiteral("پاک کردن فیلترها"), ui::ButtonKind::text,
                                            QStringLiteral("filter_alt_off"), filters);
            clear->setObjectName(QStringLiteral("clearCustomerFilters"));
            QObject::connect(clear, &QPushButton::clicked, filters, [self, filters] {
                closeSheet(filters, true);
                if (self)
                    self->setChannel(std::nullopt);
            });
            layout->addWidget(clear, 0, Qt::AlignLeading);
        }
        return filters;
    };
    co_await showAppFilterSheet(this, QStringLiteral("فیلتر مشتریان"), build);
}

OwnedTask<> CustomersPage::openCustomer(qint64 id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = id;
    co_await Routes::open(RouteId::customerDetail, std::move(args));
    // Edits, wallet changes and new orders made there show at once.
    co_await load(true);
}

void CustomersPage::refreshChips()
{
    auto* layout = static_cast<QHBoxLayout*>(m_chips->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_chips->setVisible(m_channel.has_value());
    if (!m_channel)
        return;
    const AppColors& colors = AppContext::of(this).colors();
    auto* chip = new QFrame(m_chips);
    chip->setObjectName(QStringLiteral("channelChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#channelChip { background-color: %1; border-radius: 8px; }")
                            .arg(colors.secondaryContainer.name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 2, 4, 2);
    row->addWidget(ui::label(AppLabels::orderChannel(*m_channel), ui::TextStyle::labelLarge, chip));
    QToolButton* remove = ui::iconButton(QStringLiteral("close"), QStringLiteral("حذف"), chip);
    remove->setObjectName(QStringLiteral("channelChipDelete"));
    remove->setIconSize(QSize(16, 16));
    // The chip is rebuilt by the change: run it after this click returns.
    connect(remove, &QToolButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { setChannel(std::nullopt); }); });
    row->addWidget(remove);
    layout->addWidget(chip);
    layout->addStretch(1);
}

void CustomersPage::refresh()
{
    m_clear->setVisible(!m_search->text().isEmpty());
    m_filterButton->setActiveCount(m_channel ? 1 : 0);
    refreshChips();
    m_count->setVisible(!m_loading && !m_error);
    m_count->setText(AppFormatters::integer(m_total) + QStringLiteral(" مشتری"));
    m_list->setCanLoadMore(!m_loading && m_page < m_lastPage);
    if (m_loading) {
        m_list->showLoading();
    } else if (m_error) {
        m_list->showError(*m_error, [this] { launch(this, load()); });
    } else if (customers().empty()) {
        m_list->showEmpty(new AppEmptyState(hasActiveFilters() ? QStringLiteral("مشتری\u200Cای با این فیلترها پیدا نشد.")
                                                               : QStringLiteral("هنوز مشتری\u200Cای ثبت نشده است."),
                                            QStringLiteral("group")));
    } else {
        m_list->showContent();
    }
}

} // namespace orvanta
