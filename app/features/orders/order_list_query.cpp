/*
 * Turns the order list's filters into request parameters and gives the texts shown for its
 * choices. orderListQuery is the main path: it cleans the search, picks between queue and status,
 * and lets orderDateRange settle the dates. The current day is passed in, not read from the clock,
 * so the same input gives the same query.
 */
#include "features/orders/order_list_query.h"

#include "core/l10n/app_formatters.h"

#include <QDateTime>

namespace orvanta::orders {

namespace {

// Local midnight minus whole days of 24 hours, as a local date.
QDate daysBefore(QDate today, int days)
{
    // Subtracts elapsed seconds, not calendar days, so a clock change in between can move the
    // result: going back over a 23-hour day lands at 23:00, one date earlier.
    return QDateTime(today, QTime(0, 0)).addSecs(-qint64(days) * 24 * 3600).date();
}

QString isoDay(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The sort order is left out, as it hides no orders.
bool OrderListFilters::hasActive() const
{
    return !search.isEmpty() || hasCustomDate() || queue || status || channel || customerId
        || timePreset != OrderTimePreset::All;
}

int OrderListFilters::activeCount() const
{
    int count = 0;
    count += search.isEmpty() ? 0 : 1;
    count += hasCustomDate() ? 1 : 0;
    // Queue and status count as one because the query sends only one of them.
    count += queue || status ? 1 : 0;
    count += channel ? 1 : 0;
    count += customerId ? 1 : 0;
    count += timePreset != OrderTimePreset::All ? 1 : 0;
    return qMin(count, 6);
}

OrderDateRange orderDateRange(const OrderListFilters& filters, QDate today)
{
    // One custom date is enough to set the preset aside. With only a start date the end stays
    // empty, and the query then has no "to".
    if (filters.hasCustomDate())
        return {filters.fromDate, filters.toDate};
    switch (filters.timePreset) {
    case OrderTimePreset::All:
        return {};
    case OrderTimePreset::Today:
        return {today, today};
    case OrderTimePreset::Days7:
        // Both ends are included, so seven days are today and the six before it: 10 March gives 4
        // to 10 March.
        return {daysBefore(today, 6), today};
    case OrderTimePreset::Days30:
        return {daysBefore(today, 29), today};
    }
    return {};
}

Query orderListQuery(const OrderListFilters& filters, int page, QDate today)
{
    Query query{{QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("per_page"), QStringLiteral("20")},
                {QStringLiteral("sort"), orderSortValue(filters.sort)}};
    // Digits typed in Persian or Arabic reach the backend as ASCII.
    const QString search = AppFormatters::toEnDigits(filters.search.trimmed());
    // A search of spaces only is empty after trimming and adds no parameter.
    if (!search.isEmpty())
        query.append({QStringLiteral("q"), search});
    // The queue wins when both are set, and the status is then not sent.
    if (filters.queue)
        query.append({QStringLiteral("queue"), *filters.queue});
    else if (filters.status)
        query.append({QStringLiteral("status"), *filters.status});
    if (filters.channel)
        query.append({QStringLiteral("channel"), *filters.channel});
    if (filters.customerId)
        query.append({QStringLiteral("customer_id"), QString::number(*filters.customerId)});
    const OrderDateRange range = orderDateRange(filters, today);
    if (range.from)
        query.append({QStringLiteral("from"), isoDay(*range.from)});
    if (range.to)
        query.append({QStringLiteral("to"), isoDay(*range.to)});
    return query;
}

// These values go to the backend and are not for display; orderSortLabel has the texts for people.
QString orderSortValue(OrderSort sort)
{
    switch (sort) {
    case OrderSort::Newest:
        return QStringLiteral("newest");
    case OrderSort::Oldest:
        return QStringLiteral("oldest");
    case OrderSort::TotalDesc:
        return QStringLiteral("total_desc");
    case OrderSort::TotalAsc:
        return QStringLiteral("total_asc");
    }
    // Reached only by a value outside the enum. The switch has no default, so the compiler can
    // warn when a new sort is not handled.
    return QStringLiteral("newest");
}

QString orderSortLabel(OrderSort sort)
{
    switch (sort) {
    case OrderSort::Newest:
        return QStringLiteral("جدیدترین");
    case OrderSort::Oldest:
        return QStringLiteral("قدیمی\u200Cترین");
    case OrderSort::TotalDesc:
        return QStringLiteral("بیشترین مبلغ");
    case OrderSort::TotalAsc:
        return QStringLiteral("کمترین مبلغ");
    }
    return {};
}

QString orderTimePresetLabel(OrderTimePreset preset)
{
    switch (preset) {
    case OrderTimePreset::All:
        return QStringLiteral("همه زمان\u200Cها");
    case OrderTimePreset::Today:
        return QStringLiteral("امروز");
    case OrderTimePreset::Days7:
        return QStringLiteral("۷ روز اخیر");
    case OrderTimePreset::Days30:
        return QStringLiteral("۳۰ روز اخیر");
    }
    return {};
}

QString orderQueueLabel(const QString& queue)
{
    if (queue == QLatin1String("unpaid"))
        return QStringLiteral("پرداخت\u200Cنشده");
    if (queue == QLatin1String("unshipped"))
        return QStringLiteral("ارسال\u200Cنشده");
    // An unknown queue is shown by its raw code instead of an empty label.
    return queue;
}

} // namespace orvanta::orders
