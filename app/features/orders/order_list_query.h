#pragma once

#include "core/api/api_client.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta::orders {

enum class OrderSort { Newest, Oldest, TotalDesc, TotalAsc };
enum class OrderTimePreset { All, Today, Days7, Days30 };

// The filters, search and sort of the order list.
struct OrderListFilters
{
    std::optional<QString> queue; // "unpaid" or "unshipped"
    std::optional<QString> status;
    std::optional<QString> channel;
    std::optional<qint64> customerId;
    OrderTimePreset timePreset = OrderTimePreset::All;
    std::optional<QDate> fromDate;
    std::optional<QDate> toDate;
    OrderSort sort = OrderSort::Newest;
    QString search; // as submitted, trimmed

    bool hasCustomDate() const { return fromDate.has_value() || toDate.has_value(); }
    bool hasActive() const;
    // One each for search, custom range, queue or status, channel, customer and preset.
    int activeCount() const;
};

struct OrderDateRange
{
    std::optional<QDate> from;
    std::optional<QDate> to;
};

// The custom dates when either is set, else the preset counted back from today.
OrderDateRange orderDateRange(const OrderListFilters& filters, QDate today);

// The query of GET "/orders" for one page.
Query orderListQuery(const OrderListFilters& filters, int page, QDate today);

QString orderSortValue(OrderSort sort);
QString orderSortLabel(OrderSort sort);
QString orderTimePresetLabel(OrderTimePreset preset);
QString orderQueueLabel(const QString& queue);

} // namespace orvanta::orders
