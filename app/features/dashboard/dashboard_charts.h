#pragma once

#include "core/json.h"
#include "features/dashboard/painted_items.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace orvanta::dashboard {

// The report components of the dashboard: each draws one piece of the
// summary and keeps nothing. Chart texts are Persian in both languages;
// money, channel and status labels follow the language.

// Average order, sales count, growth and the previous period.
class RevenueMetricsStrip final : public ItemHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueMetricsStrip)

public:
    explicit RevenueMetricsStrip(const Json& revenue, QWidget* parent = nullptr);
    // The four values in order (tests).
    QStringList values() const { return m_values; }

private:
    QStringList m_values;
};

// A card with a title, a subtitle and a chart of fixed height, or its empty message.
class ChartCard : public ItemPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartCard)

public:
    ChartCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    // The chart drawn (by the charts module); none while a message stands in.
    QWidget* chartView() const { return m_view; }
    QString title() const;
    QString subtitle() const;
    // The empty message shown instead of a chart; empty when a chart is drawn.
    QString emptyMessage() const { return m_empty; }

protected:
    // container: what holds the view (with a legend beside it), else the view alone.
    void setChart(QWidget* view, int height, QWidget* container = nullptr);
    void setEmpty(const QString& message);

private:
    QVBoxLayout* m_column;
    // Owned by the column.
    TextItem* m_title;
    TextItem* m_subtitle;
    QWidget* m_view = nullptr;
    QString m_empty;
};

class RevenueTrendChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueTrendChart)

public:
    RevenueTrendChart(const Json& series, bool desktop, QWidget* parent = nullptr);
};

class ChannelPieChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelPieChart)

public:
    ChannelPieChart(const Json& byChannel, bool desktop, QWidget* parent = nullptr);
};

class OrderStatusBarChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderStatusBarChart)

public:
    OrderStatusBarChart(const Json& statusCounts, bool desktop, QWidget* parent = nullptr);
};

// Revenue per channel as bars, largest first.
ItemPanel* channelRevenueCard(const Json& revenue, QWidget* parent = nullptr);
// Orders per status (all time) as bars, with the totals below.
ItemPanel* orderStatusCard(const Json& orders, QWidget* parent = nullptr);

// The suggestions of the period; nothing when there are none.
class DashboardInsightsCard final : public ItemHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardInsightsCard)

public:
    explicit DashboardInsightsCard(const Json& insights, QWidget* parent = nullptr);
    int tileCount() const { return m_tiles; }

private:
    int m_tiles = 0;
};

} // namespace orvanta::dashboard
