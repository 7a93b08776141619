/*
 * Shows the filters in two places: a sheet where they are chosen, and a row of chips above the
 * list that names those in force and removes them. Both read m_filters only to draw themselves and
 * leave each change to the page's choose and clear methods, which decide whether to reload. A
 * reload of that kind comes back to refreshChips(), so the row follows a choice made in the sheet.
 * Queue and status exclude each other, as do preset and custom dates, and both views draw them
 * that way.
 */
#include "features/orders/orders_page.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/ui.h"
#include "features/orders/order_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders {

namespace {

// Each code is used three ways: as the filter's value, as the key for its label and as the end of
// the chip's object name, such as "status_paid". The chips appear in this order.
const QStringList statusCodes = {QStringLiteral("pending"), QStringLiteral("confirmed"), QStringLiteral("paid"),
                                 QStringLiteral("fulfilled"), QStringLiteral("cancelled")};
const QStringList channelCodes = {QStringLiteral("telegram"), QStringLiteral("bale"), QStringLiteral("instagram"),
                                  QStringLiteral("wordpress"), QStringLiteral("manual")};
const QStringList queueCodes = {QStringLiteral("unpaid"), QStringLiteral("unshipped")};

} // namespace

QWidget* OrdersPage::buildFilterSheet()
{
    // The click handlers run long after this method returns, so they hold a guarded pointer that
    // turns null if the page is destroyed first.
    const QPointer<OrdersPage> self(this);
    {
        auto* filters = new QWidget;
        filters->setObjectName(QStringLiteral("orderFilters"));
        auto* layout = new QVBoxLayout(filters);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (!self)
            return filters;
        // This reference is for drawing only. No handler captures it; each takes its own copy of
        // the code it stands for.
        const OrderListFilters& f = self->m_filters;
        // Every choice applies at once and closes the sheet.
        auto apply = [self, filters](std::function<void(OrdersPage*)> change) {
            return [self, filters, change = std::move(change)] {
                // The sheet closes even if the page is gone; only the change needs the page. The
                // plain pointer to the sheet's content holds because that widget is also the
                // connection's context, and Qt drops the connection when it is destroyed.
                closeSheet(filters, true);
                if (self)
                    change(self);
            };
        };

        QList<QWidget*> queues;
        for (const QString& queue : queueCodes) {
            QPushButton* chip = ui::choiceChip(orderQueueLabel(queue), f.queue == queue);
            chip->setObjectName(QStringLiteral("queue_") + queue);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([queue](OrdersPage* page) {
                // Queue chips work as switches, as this section has no chip for "all". With
                // "unpaid" in force, a click on it passes no value and clears the queue, while a
                // click on "unshipped" replaces it. The comparison uses the filters at the time of
                // the click.
                page->chooseQueue(page->m_filters.queue == queue ? std::nullopt : std::optional<QString>(queue));
            }));
            queues.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("صف سریع"), queues));

        QList<QWidget*> statuses;
        // While a queue is in force no status chip is ticked, not even this one, because the list
        // is then narrowed by the queue.
        QPushButton* allStatuses = ui::choiceChip(QStringLiteral("همه وضعیت\u200Cها"), !f.queue && !f.status);
        allStatuses->setObjectName(QStringLiteral("status_all"));
        QObject::connect(allStatuses, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->chooseStatus(std::nullopt); }));
        statuses.append(allStatuses);
        for (const QString& status : statusCodes) {
            QPushButton* chip = ui::choiceChip(AppLabels::orderStatus(status), !f.queue && f.status == status);
            chip->setObjectName(QStringLiteral("status_") + status);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([status](OrdersPage* page) { page->chooseStatus(status); }));
            statuses.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("وضعیت"), statuses));

        QList<QWidget*> channels;
        QPushButton* allChannels = ui::choiceChip(QStringLiteral("همه کانال\u200Cها"), !f.channel);
        allChannels->setObjectName(QStringLiteral("channel_all"));
        QObject::connect(allChannels, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->chooseChannel(std::nullopt); }));
        channels.append(allChannels);
        for (const QString& channel : channelCodes) {
            // An empty optional equals no code, so with no channel chosen only the "all" chip
            // above is ticked.
            QPushButton* chip = ui::choiceChip(AppLabels::orderChannel(channel), f.channel == channel);
            chip->setObjectName(QStringLiteral("channel_") + channel);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([channel](OrdersPage* page) { page->chooseChannel(channel); }));
            channels.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("کانال"), channels));

        QList<QWidget*> presets;
        // The second value only completes the object name; the visible text comes from
        // orderTimePresetLabel().
        const std::pair<OrderTimePreset, const char*> presetNames[] = {
            {OrderTimePreset::All, "all"}, {OrderTimePreset::Today, "today"}, {OrderTimePreset::Days7, "days7"}, {OrderTimePreset::Days30, "days30"}};
        for (const auto& entry : presetNames) {
            // A copy, not a structured binding: clang 14 cannot capture those.
            const OrderTimePreset preset = entry.first;
            const char* name = entry.second;
            // A custom date leaves the preset at All, so without the first test the All chip would
            // look chosen while a date narrows the list.
            QPushButton* chip = ui::choiceChip(orderTimePresetLabel(preset), !f.hasCustomDate() && f.timePreset == preset);
            chip->setObjectName(QStringLiteral("preset_") + QLatin1String(name));
            QObject::connect(chip, &QPushButton::clicked, filters, apply([preset](OrdersPage* page) { page->choosePreset(preset); }));
            presets.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("بازه زمانی"), presets));

        QList<QWidget*> dates;
        for (bool start : {true, false}) {
            const std::optional<QDate>& date = start ? f.fromDate : f.toDate;
            // Noon stands in for the missing time: a shift of a few hours either way still falls
            // on the same day, which midnight would not.
            const QString text = date ? (start ? QStringLiteral("از: ") : QStringLiteral("تا: "))
                                            + AppFormatters::jalaliDate(QDateTime(*date, QTime(12, 0)))
                                      : (start ? QStringLiteral("از تاریخ (شروع)") : QStringLiteral("تا تاریخ (پایان)"));
            QPushButton* chip = ui::choiceChip(text, false);
            // This chip opens a picker instead of holding a choice, so a click must not leave it
            // ticked; the date in its text shows that it is set.
            chip->setCheckable(false);
            chip->setIcon(AppAssets::icon(QStringLiteral("calendar_month")));
            chip->setObjectName(start ? QStringLiteral("customFrom") : QStringLiteral("customTo"));
            // This does not go through apply, which closes the sheet at once: here the sheet waits
            // for the picker's answer.
            QObject::connect(chip, &QPushButton::clicked, filters, [self, filters, start] {
                if (!self)
                    return;
                // Page, sheet and start are parameters, not captures. A coroutine keeps its
                // parameters across a wait, but captures live in the lambda object, which is gone
                // once the click handler returns.
                auto pick = [](OrdersPage* page, QPointer<QWidget> sheet, bool start) -> OwnedTask<> {
                    const bool picked = co_await page->pickCustomDate(start);
                    // A cancelled picker leaves the sheet open for another choice. The sheet may
                    // also have been closed during the wait, hence the guarded pointer.
                    if (picked && sheet)
                        closeSheet(sheet, true);
                };
                launch(self.data(), pick(self.data(), filters, start), {.context = QStringLiteral("order date")});
            });
            dates.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("انتخاب تاریخ سفارشی (شمسی)"), dates));

        if (f.hasActive()) {
            QPushButton* clearAll = ui::button(QStringLiteral("پاک کردن فیلترها"), ui::ButtonKind::text, QStringLiteral("filter_alt_off"), filters);
            clearAll->setObjectName(QStringLiteral("clearFilters"));
            QObject::connect(clearAll, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->clearFilters(); }));
            layout->addWidget(clearAll, 0, Qt::AlignLeading);
        }
        return filters;
    }
}

OwnedTask<> OrdersPage::openFilters()
{
    co_await showAppFilterSheet(this, QStringLiteral("فیلتر سفارش\u200Cها"), [this] { return buildFilterSheet(); });
}

void OrdersPage::refreshChips()
{
    // The cast holds because buildFrame() stores a scroll area in m_chips; it has to run before
    // this method.
    auto* scroll = static_cast<QScrollArea*>(m_chips);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    const OrderListFilters& f = m_filters;
    // The chip names the search that was applied, not what is being typed in the field.
    if (!f.search.isEmpty())
        layout->addWidget(ui::removableChip(QStringLiteral("جستجو: ") + f.search, this, [this] { clearSearch(); }, row));
    if (f.customerId)
        layout->addWidget(ui::removableChip(QStringLiteral("سفارش\u200Cهای این مشتری"), this, [this] { clearCustomer(); }, row));
    if (f.hasCustomDate()) {
        // An open end shows as dots, so a start date alone reads as that date up to "...".
        auto end = [](const std::optional<QDate>& d) {
            return d ? AppFormatters::jalaliDate(QDateTime(*d, QTime(12, 0))) : QStringLiteral("...");
        };
        layout->addWidget(ui::removableChip(QStringLiteral("تاریخ: ") + end(f.fromDate) + QStringLiteral(" تا ") + end(f.toDate),
                                            this, [this] { clearCustomDates(); }, row));
    }
    // One chip serves both, since only one of the two can be in force, and the queue comes first
    // as in the sheet.
    if (f.queue)
        layout->addWidget(ui::removableChip(orderQueueLabel(*f.queue), this, [this] { chooseQueue(std::nullopt); }, row));
    else if (f.status)
        layout->addWidget(ui::removableChip(AppLabels::orderStatus(*f.status), this, [this] { chooseStatus(std::nullopt); }, row));
    if (f.channel)
        layout->addWidget(ui::removableChip(AppLabels::orderChannel(*f.channel), this, [this] { chooseChannel(std::nullopt); }, row));
    if (f.timePreset != OrderTimePreset::All)
        layout->addWidget(ui::removableChip(orderTimePresetLabel(f.timePreset), this, [this] { clearPreset(); }, row));
    layout->addStretch(1);
    // The scroll area takes the new row over and deletes the one before it, so old rows do not
    // pile up and no pointer to an old chip may be kept.
    scroll->setWidget(row);
    scroll->setVisible(f.hasActive());
}

} // namespace orvanta::orders
