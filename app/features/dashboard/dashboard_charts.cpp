/*
 * Turns parts of the dashboard summary, given as JSON, into widgets: a strip of four figures and
 * three chart cards. Each chart constructor checks its data first and the charts module second,
 * and ends in exactly one of setEmpty() or setChart(). In between it fills a plain figure struct
 * with values, axis labels, tips and colours, taking the scaling and labelling rules from the
 * dashboard model, and passes it to a function resolved from the loaded module. The cards share
 * that module through chartModule(), which loads it once per process. A widget reads its JSON only
 * while it is being built.
 */
#include "features/dashboard/dashboard_charts.h"
#include "features/dashboard/fa_text.h"
#include "features/dashboard/dashboard_widgets.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/ui.h"
#include "features/dashboard/chart_module/chart_module.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPainter>
#include <QDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

namespace {

using dashboard::numberOf;


Q_LOGGING_CATEGORY(lcCharts, "orvanta.dashboard.charts")

// The charts module's entry points, loaded with the first chart; all null
// when it cannot be loaded (the cards then say so).
struct ChartModule
{
    dashboard_charts::TrendChartFunction trend = nullptr;
    dashboard_charts::PieChartFunction pie = nullptr;
    dashboard_charts::BarChartFunction bar = nullptr;
};

// The function-local static runs the loading lambda on the first call only, and C++ makes that
// initialisation thread-safe. A failed load is remembered too: later cards get the same null
// entries without a second attempt.
const ChartModule& chartModule()
{
    static const ChartModule module = [] {
        ChartModule found;
        // Beside the app module, in the data folder that holds the assets too.
        const QString assets = AppAssets::root();
        const QString folder = assets.isEmpty() ? QString() : QDir(assets).absoluteFilePath(QStringLiteral(".."));
        // resolve() loads the library on demand, so there is no separate load() call; it returns
        // null when the library or the symbol is not found. The casts are unchecked, so the
        // signatures in chart_module.h must match what the module exports.
        QLibrary library(QDir(folder).filePath(QString::fromLatin1(dashboard_charts::moduleName)));
        found.trend = reinterpret_cast<dashboard_charts::TrendChartFunction>(library.resolve(dashboard_charts::trendChartSymbol));
        found.pie = reinterpret_cast<dashboard_charts::PieChartFunction>(library.resolve(dashboard_charts::pieChartSymbol));
        found.bar = reinterpret_cast<dashboard_charts::BarChartFunction>(library.resolve(dashboard_charts::barChartSymbol));
        // All or nothing: one missing symbol discards the other two as well. A card may therefore
        // test just the entry it needs, and a module with only part of the entries never draws
        // some cards and not others.
        if (!found.trend || !found.pie || !found.bar) {
            qCWarning(lcCharts) << "no charts:" << library.errorString();
            return ChartModule();
        }
        // The library stays loaded: QLibrary never unloads on destruction.
        return found;
    }();
    return module;
}

QString noChartMessage()
{
    return fa(u"نمودار در این نصب در دسترس نیست.");
}

// A legend's colour dot: a fixed 10 px disc in its line, centred in the
// cell it is given as a widget of that size would be.
class DotItem final : public PaintedItem
{
public:
    explicit DotItem(const QColor& color)
        : m_color(color)
    {
    }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSize() const override { return {side, side}; }
    QSize maximumSize() const override { return {side, side}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }
    // Layouts skip items that report themselves empty, so the dot has to say it is not.
    bool isEmpty() const override { return false; }

    void paint(QPainter& painter) const override
    {
        // The layout hands over the whole cell, so the centring happens here. In a cell 10 wide
        // and 18 high the dot starts (18 - 10) / 2 = 4 px down; a cell smaller than 10 px shrinks
        // the dot instead of letting it spill over.
        const QSize size = m_rect.size().boundedTo(QSize(side, side));
        const QRectF dot(m_rect.x() + (m_rect.width() - size.width()) / 2, m_rect.y() + (m_rect.height() - size.height()) / 2,
                         size.width(), size.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(dot, side / 2.0, side / 2.0);
    }

private:
    static constexpr int side = 10;
    QColor m_color;
    QRect m_rect;
};


} // namespace

// ---- RevenueMetricsStrip ----------------------------------------------------

RevenueMetricsStrip::RevenueMetricsStrip(const Json& revenue, QWidget* parent)
    : ItemHost(parent)
{
    setObjectName(QStringLiteral("revenueMetricsStrip"));
    // Values and labels are paired by index, so both lists must keep the same order and length.
    // Passing true to numberOf() lets amounts that arrive as numeric text count too; an unreadable
    // one shows as 0.
    m_values = {AppFormatters::money(numberOf(json::field(revenue, "aov"), true)),
                AppFormatters::integer(dashboard::countOf(revenue, "orders_count")),
                dashboard::signedPercent(numberOf(json::field(revenue, "delta_percent"), true)),
                AppFormatters::money(numberOf(json::field(revenue, "previous_total"), true))};
    const QStringList labels{fa(u"میانگین سفارش"), fa(u"تعداد فروش"), fa(u"رشد بازه"), fa(u"بازه قبل")};
    // The figures are drawn by the strip.
    QStringList spoken;
    // Without child labels a screen reader would find nothing here, so each label and value is
    // joined into the accessible name.
    for (int i = 0; i < 4; ++i)
        spoken.append(labels[i] + QStringLiteral(": ") + m_values[i]);
    setAccessibleName(spoken.join(QStringLiteral("، ")));
    // The width class is read once, during construction; this class does not rearrange the chips
    // afterwards.
    if (AppBreakpoints::isDesktop(this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        for (int i = 0; i < 4; ++i) {
            row->addItem(new MetricChip(labels[i], m_values[i], this));
            // Equal stretch gives the four chips equal shares of the row. The index is right
            // because chip i was added just before.
            row->setStretch(i, 1);
        }
    } else {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(12);
        // Two by two: i / 2 is the row and i % 2 the column, so chip 2 opens the second row.
        for (int i = 0; i < 4; ++i)
            grid->addItem(new MetricChip(labels[i], m_values[i], this), i / 2, i % 2);
    }
}

// ---- ChartCard --------------------------------------------------------------

ChartCard::ChartCard(const QString& title, const QString& subtitle, QWidget* parent)
    : ItemPanel({}, parent)
{
    setObjectName(QStringLiteral("chartCard"));
    setLook({.border = AppContext::of(this).colors().outlineVariant, .radius = 14});
    // The column is kept because setChart() and setEmpty() append to it after this constructor has
    // placed the heading; what they add therefore lands below the subtitle.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(2);
    // Painted by the card: labels here cost the report tab more than its cards.
    m_title = new TextItem(this, title, ui::TextStyle::titleSmall);
    m_subtitle = new TextItem(this, subtitle, ui::TextStyle::bodySmall, TextItem::Tone::muted);
    m_column->addItem(m_title);
    m_column->addItem(m_subtitle);
    m_column->addSpacing(14);
    // The painted texts are not widgets, so the card itself carries them for assistive tools.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

QString ChartCard::title() const
{
    return m_title->text();
}

QString ChartCard::subtitle() const
{
    return m_subtitle->text();
}

// Only the view gets the fixed height; a container takes its height from its own layout. The
// container must already hold the view, since just the outer one of the two is added to the
// column. Adding it also makes it a child of the card.
void ChartCard::setChart(QWidget* view, int height, QWidget* container)
{
    m_view = view;
    view->setFixedHeight(height);
    m_column->addWidget(container ? container : view);
}

// Leaves the view pointer null, which is how chartView() tells a message from a chart. Meant to be
// called once and instead of setChart(), because each call appends another label.
void ChartCard::setEmpty(const QString& message)
{
    m_empty = message;
    QLabel* label = ui::mutedLabel(message, ui::TextStyle::bodyMedium, this);
    label->setObjectName(QStringLiteral("emptyChart"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(80);
    m_column->addWidget(label);
}

// ---- RevenueTrendChart ------------------------------------------------------

RevenueTrendChart::RevenueTrendChart(const Json& series, bool desktop, QWidget* parent)
    : ChartCard(fa(u"روند فروش روزانه"), fa(u"مبلغ سفارش\u200Cهای پرداخت\u200Cشده / ارسال\u200Cشده"), parent)
{
    setObjectName(QStringLiteral("revenueTrendChart"));
    // These point into the caller's array and are used only inside this constructor; the figure
    // receives its own values and texts.
    QList<const Json*> points;
    if (series.is_array()) {
        for (const Json& p : series)
            points.append(&p);
    }
    // Anything but an array ends here as well. Testing the data before the module means a period
    // without points gets its own message and does not trigger loading the library.
    if (points.isEmpty()) {
        setEmpty(fa(u"داده روند فروش در این بازه نیست."));
        return;
    }
    if (!chartModule().trend) {
        setEmpty(noChartMessage());
        return;
    }
    const AppColors& colors = AppContext::of(this).colors();
    const int n = int(points.size());
    dashboard_charts::TrendFigure figure;
    // Each point adds a value, 0 if its revenue is unreadable, so values, tips and label positions
    // keep the same index.
    for (int i = 0; i < n; ++i)
        figure.values.append(numberOf(json::field(*points[i], "revenue"), true));
    figure.top = dashboard::trendAxisTop(figure.values);
    figure.dots = dashboard::showDots(n);
    figure.line = colors.primary;
    // The area under the line is the line's own colour at 15% opacity.
    figure.fill = colors.primary;
    figure.fill.setAlphaF(0.15);
    figure.axes = {colors.onSurfaceVariant, colors.outlineVariant};
    for (int i = 0; i < n; ++i) {
        // The x position is the point's index, not the label's place in the list, so thinned
        // labels stay under their points.
        if (dashboard::labelShown(i, n))
            figure.xLabels.append({double(i), json::text(*points[i], "label")});
    }
    // Just the two ends of the axis are labelled. A best day of 2,000,000 puts the top at
    // 2,300,000, written 2.3M.
    figure.yLabels = {{0.0, dashboard::shortMoney(0)}, {figure.top, dashboard::shortMoney(figure.top)}};
    for (const Json* p : points)
        figure.tips.append(ui::plainToolTip(json::text(*p, "label") + QLatin1Char('\n')
                                          + AppFormatters::money(numberOf(json::field(*p, "revenue"), true)) + QLatin1Char('\n')
                                          + AppFormatters::integer(dashboard::countOf(*p, "orders_count")) + fa(u" سفارش")));
    setChart(chartModule().trend(figure, this), desktop ? 260 : 220);
}

// ---- ChannelPieChart --------------------------------------------------------

ChannelPieChart::ChannelPieChart(const Json& byChannel, bool desktop, QWidget* parent)
    : ChartCard(fa(u"سهم کانال از فروش"), fa(u"کدام کانال بیشترین درآمد را می\u200Cآورد"), parent)
{
    setObjectName(QStringLiteral("channelPieChart"));
    QList<const Json*> channels;
    double total = 0;
    if (byChannel.is_array()) {
        for (const Json& c : byChannel) {
            channels.append(&c);
            total += numberOf(json::field(c, "revenue"), true);
        }
    }
    // Shares need a positive total, so channels that sum to zero or less get the message too, even
    // when the list is not empty.
    if (channels.isEmpty() || total <= 0) {
        setEmpty(fa(u"فروش کانالی در این بازه نیست."));
        return;
    }
    if (!chartModule().pie) {
        setEmpty(noChartMessage());
        return;
    }
    const int radius = desktop ? 72 : 58;
    const int hole = desktop ? 36 : 28;
    const int height = desktop ? 280 : 250;
    dashboard_charts::PieFigure figure;
    figure.border = AppContext::of(this).colors().surface;
    // The chart is square around the pie; the sizes follow the fixed radii.
    figure.pieSize = std::min(1.0, 2.0 * radius / (height - 8));
    figure.holeSize = std::min(1.0, 2.0 * hole / (height - 8));
    // Slice and legend line both take channelColor(i) from the same list order; filtering or
    // sorting one loop only would break the match.
    for (int i = 0; i < channels.size(); ++i) {
        const double revenue = numberOf(json::field(*channels[i], "revenue"), true);
        const QString label = AppLabels::orderChannel(json::field(*channels[i], "channel"));
        figure.slices.append({revenue, dashboard::pieLabel(revenue, total), ui::plainToolTip(label + QLatin1Char('\n') + AppFormatters::money(revenue)),
                            dashboard::channelColor(i)});
    }

    // The pie beside its legend; the legend's dots and names are drawn here.
    auto* body = new ItemHost(this);
    body->setObjectName(QStringLiteral("pieBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QWidget* view = chartModule().pie(figure, body);
    // Pie and legend divide the width 3 to 2.
    row->addWidget(view, 3);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(8);
    // This stretch and its twin after the loop keep the legend vertically centred beside the pie.
    legend->addStretch(1);
    QStringList names;
    for (int i = 0; i < channels.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // The layout takes ownership of the item, so nothing else deletes the dot.
        line->addItem(new DotItem(dashboard::channelColor(i)));
        names.append(AppLabels::orderChannel(json::field(*channels[i], "channel")));
        // A long name wraps in the room left; it claims none of its own.
        auto* name = new TextItem(body, names.last(), ui::TextStyle::bodySmall);
        name->setWidthIgnored(true);
        line->addItem(name);
        // Index 1 is the name; it takes the width the dot does not use.
        line->setStretch(1, 1);
        legend->addLayout(line);
    }
    body->setAccessibleName(names.join(QStringLiteral("، ")));
    legend->addStretch(1);
    row->addLayout(legend, 2);
    setChart(view, height, body);
}

// ---- OrderStatusBarChart ----------------------------------------------------

OrderStatusBarChart::OrderStatusBarChart(const Json& statusCounts, bool desktop, QWidget* parent)
    : ChartCard(fa(u"قیف وضعیت سفارش (بازه)"), fa(u"گلوگاه\u200Cها را برای آزاد شدن فروش پیدا کنید"), parent)
{
    setObjectName(QStringLiteral("orderStatusBarChart"));
    // The counts, the statuses and the bar colours below are matched by position, so all three
    // must keep the same five entries in the same order.
    qint64 counts[5];
    qint64 largest = 0;
    for (int i = 0; i < 5; ++i) {
        counts[i] = dashboard::countOf(statusCounts, dashboard::chartStatuses[i]);
        largest = std::max(largest, counts[i]);
    }
    // countOf() gives 0 for a missing status, so absent data and a period without orders both end
    // here. It also keeps the axis top above zero further down.
    if (largest == 0) {
        setEmpty(fa(u"سفارشی در این بازه ثبت نشده."));
        return;
    }
    if (!chartModule().bar) {
        setEmpty(noChartMessage());
        return;
    }
    const AppColors& colors = AppContext::of(this).colors();
    const QColor barColors[] = {colors.tertiary, colors.secondary, colors.primary, colors.onSurfaceVariant, colors.error};
    dashboard_charts::BarFigure figure;
    for (int i = 0; i < 5; ++i) {
        const QString label = AppLabels::orderStatus(dashboard::chartStatuses[i]);
        // The axis gets the shortened label, while the full one travels along and appears in the
        // tip.
        figure.bars.append({double(counts[i]), label, dashboard::cutAxisLabel(label),
                          ui::plainToolTip(label + QLatin1Char('\n') + AppFormatters::integer(counts[i])), barColors[i]});
    }
    // The bar width is a share of its slot; about 22 px (16 compact) in a usual card.
    figure.barWidth = desktop ? 0.35 : 0.3;
    figure.top = dashboard::barAxisTop(largest);
    // The cast drops any fraction from the top label: a largest count of 10 puts the top at 12,
    // and 7 puts it at 8.4, labelled 8.
    figure.yLabels = {{0.0, QStringLiteral("0")}, {figure.top, QString::number(qint64(figure.top))}};
    figure.axes = {colors.onSurfaceVariant, colors.outlineVariant};
    setChart(chartModule().bar(figure, this), desktop ? 260 : 230);
}

} // namespace orvanta::dashboard
