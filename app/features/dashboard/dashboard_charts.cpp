#include "features/dashboard/dashboard_charts.h"
#include "features/dashboard/fa_text.h"
#include "features/dashboard/dashboard_widgets.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/painted_items.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

using dashboard::numberOf;


QChart* bareChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    return chart;
}

// Made in its final parent: a view moved there later restyles its viewport
// and scroll bars once more. The card shows through it; a sheet of its own
// would cost the view a style of its own.
QChartView* viewOf(QChart* chart, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

void showTip(const QString& text)
{
    QToolTip::showText(QCursor::pos(), ui::plainToolTip(text));
}

// Axis labels sit on the values given; a zero-width space keeps repeated labels apart.
QCategoryAxis* valueLabels(const QList<std::pair<double, QString>>& labels, double min, double max, const QColor& color)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(min, max);
    axis->setStartValue(min - 1);
    QStringList used;
    for (const auto& [value, text] : labels) {
        QString label = text;
        while (used.contains(label))
            label += QChar(0x200B);
        used.append(label);
        axis->append(label, value);
    }
    axis->setLabelsColor(color);
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    return axis;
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
    bool isEmpty() const override { return false; }

    void paint(QPainter& painter) const override
    {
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
    m_values = {AppFormatters::money(numberOf(json::field(revenue, "aov"), true)),
                AppFormatters::integer(dashboard::countOf(revenue, "orders_count")),
                dashboard::signedPercent(numberOf(json::field(revenue, "delta_percent"), true)),
                AppFormatters::money(numberOf(json::field(revenue, "previous_total"), true))};
    const QStringList labels{fa(u"میانگین سفارش"), fa(u"تعداد فروش"), fa(u"رشد بازه"), fa(u"بازه قبل")};
    // The figures are drawn by the strip.
    QStringList spoken;
    for (int i = 0; i < 4; ++i)
        spoken.append(labels[i] + QStringLiteral(": ") + m_values[i]);
    setAccessibleName(spoken.join(QStringLiteral("، ")));
    if (AppBreakpoints::isDesktop(this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        for (int i = 0; i < 4; ++i) {
            row->addItem(new MetricChip(labels[i], m_values[i], this));
            row->setStretch(i, 1);
        }
    } else {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(12);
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
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(2);
    // Painted by the card: labels here cost the report tab more than its cards.
    m_title = new TextItem(this, title, ui::TextStyle::titleSmall);
    m_subtitle = new TextItem(this, subtitle, ui::TextStyle::bodySmall, TextItem::Tone::muted);
    m_column->addItem(m_title);
    m_column->addItem(m_subtitle);
    m_column->addSpacing(14);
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

void ChartCard::setChart(QChartView* view, int height, QWidget* container)
{
    m_view = view;
    view->setFixedHeight(height);
    m_column->addWidget(container ? container : view);
}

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
    QList<const Json*> points;
    if (series.is_array()) {
        for (const Json& p : series)
            points.append(&p);
    }
    if (points.isEmpty()) {
        setEmpty(fa(u"داده روند فروش در این بازه نیست."));
        return;
    }
    const AppColors& colors = AppContext::of(this).colors();
    const int n = int(points.size());
    QList<double> revenues;
    auto* line = new QLineSeries;
    for (int i = 0; i < n; ++i) {
        const double revenue = numberOf(json::field(*points[i], "revenue"), true);
        revenues.append(revenue);
        line->append(i, revenue);
    }
    const double top = dashboard::trendAxisTop(revenues);
    QPen pen(colors.primary);
    pen.setWidth(3);
    line->setPen(pen);
    line->setPointsVisible(dashboard::showDots(n));
    auto* lower = new QLineSeries;
    for (int i = 0; i < n; ++i)
        lower->append(i, 0);
    auto* area = new QAreaSeries(line, lower);
    // The area series does not own its bounds; the line belongs to the chart.
    lower->setParent(area);
    QColor fill = colors.primary;
    fill.setAlphaF(0.15);
    area->setBrush(fill);
    area->setPen(Qt::NoPen);

    QChart* chart = bareChart();
    // The last date is centred on the plot's end: half of it needs room past it.
    chart->setMargins(QMargins(0, 0, 24, 0));
    chart->addSeries(area);
    chart->addSeries(line);
    QList<std::pair<double, QString>> bottom;
    for (int i = 0; i < n; ++i) {
        if (dashboard::labelShown(i, n))
            bottom.append({double(i), json::text(*points[i], "label")});
    }
    QCategoryAxis* x = valueLabels(bottom, 0, n > 1 ? n - 1 : 0, colors.onSurfaceVariant);
    QCategoryAxis* y = valueLabels({{0.0, dashboard::shortMoney(0)}, {top, dashboard::shortMoney(top)}}, 0, top,
                                   colors.onSurfaceVariant);
    y->setGridLineVisible(true);
    y->setGridLineColor(colors.outlineVariant);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QList<QString> tips;
    for (const Json* p : points)
        tips.append(json::text(*p, "label") + QLatin1Char('\n')
                    + AppFormatters::money(numberOf(json::field(*p, "revenue"), true)) + QLatin1Char('\n')
                    + AppFormatters::integer(dashboard::countOf(*p, "orders_count")) + fa(u" سفارش"));
    const auto tipAt = [tips](const QPointF& point, bool state) {
        const int i = int(std::lround(point.x()));
        if (state && i >= 0 && i < tips.size())
            showTip(tips[i]);
    };
    // The filled area answers too: the 3 px line alone was hard to hit.
    connect(line, &QLineSeries::hovered, this, tipAt);
    connect(area, &QAreaSeries::hovered, this, tipAt);
    setChart(viewOf(chart, this), desktop ? 260 : 220);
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
    if (channels.isEmpty() || total <= 0) {
        setEmpty(fa(u"فروش کانالی در این بازه نیست."));
        return;
    }
    auto* pie = new QPieSeries;
    const int radius = desktop ? 72 : 58;
    const int hole = desktop ? 36 : 28;
    for (int i = 0; i < channels.size(); ++i) {
        const double revenue = numberOf(json::field(*channels[i], "revenue"), true);
        const QString label = AppLabels::orderChannel(json::field(*channels[i], "channel"));
        QPieSlice* slice = pie->append(dashboard::pieLabel(revenue, total), std::max(revenue, 0.0));
        slice->setColor(dashboard::channelColor(i));
        slice->setBorderColor(AppContext::of(this).colors().surface);
        slice->setBorderWidth(2);
        slice->setLabelVisible(!slice->label().isEmpty());
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        QFont font = slice->labelFont();
        font.setBold(true);
        font.setPointSizeF(8);
        slice->setLabelFont(font);
        const QString tip = label + QLatin1Char('\n') + AppFormatters::money(revenue);
        connect(slice, &QPieSlice::hovered, this, [tip](bool state) {
            if (state)
                showTip(tip);
        });
    }
    QChart* chart = bareChart();
    chart->addSeries(pie);
    const int height = desktop ? 280 : 250;
    // The chart is square around the pie; the sizes follow the fixed radii.
    pie->setPieSize(std::min(1.0, 2.0 * radius / (height - 8)));
    pie->setHoleSize(std::min(1.0, 2.0 * hole / (height - 8)));

    // The pie beside its legend; the legend's dots and names are drawn here.
    auto* body = new ItemHost(this);
    body->setObjectName(QStringLiteral("pieBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QChartView* view = viewOf(chart, body);
    row->addWidget(view, 3);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(8);
    legend->addStretch(1);
    QStringList names;
    for (int i = 0; i < channels.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addItem(new DotItem(dashboard::channelColor(i)));
        names.append(AppLabels::orderChannel(json::field(*channels[i], "channel")));
        // A long name wraps in the room left; it claims none of its own.
        auto* name = new TextItem(body, names.last(), ui::TextStyle::bodySmall);
        name->setWidthIgnored(true);
        line->addItem(name);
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
    qint64 counts[5];
    qint64 largest = 0;
    for (int i = 0; i < 5; ++i) {
        counts[i] = dashboard::countOf(statusCounts, dashboard::chartStatuses[i]);
        largest = std::max(largest, counts[i]);
    }
    if (largest == 0) {
        setEmpty(fa(u"سفارشی در این بازه ثبت نشده."));
        return;
    }
    const AppColors& colors = AppContext::of(this).colors();
    const QColor barColors[] = {colors.tertiary, colors.secondary, colors.primary, colors.onSurfaceVariant, colors.error};
    // One set per status, each with its only bar at its own place, so every bar has its colour.
    auto* series = new QStackedBarSeries;
    QStringList categories;
    QStringList tips;
    for (int i = 0; i < 5; ++i) {
        const QString label = AppLabels::orderStatus(dashboard::chartStatuses[i]);
        auto* set = new QBarSet(label);
        for (int j = 0; j < 5; ++j)
            *set << (j == i ? double(counts[i]) : 0.0);
        set->setColor(barColors[i]);
        set->setBorderColor(barColors[i]);
        series->append(set);
        QString category = dashboard::cutAxisLabel(label);
        while (categories.contains(category))
            category += QChar(0x200B);
        categories.append(category);
        tips.append(label + QLatin1Char('\n') + AppFormatters::integer(counts[i]));
    }
    // The bar width is a share of its slot; about 22 px (16 compact) in a usual card.
    series->setBarWidth(desktop ? 0.35 : 0.3);
    connect(series, &QStackedBarSeries::hovered, this, [tips](bool state, int index, QBarSet*) {
        if (state && index >= 0 && index < tips.size())
            showTip(tips[index]);
    });
    QChart* chart = bareChart();
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsColor(colors.onSurfaceVariant);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    const double top = dashboard::barAxisTop(largest);
    QCategoryAxis* y = valueLabels({{0.0, QStringLiteral("0")}, {top, QString::number(qint64(top))}}, 0, top,
                                   colors.onSurfaceVariant);
    y->setGridLineVisible(true);
    y->setGridLineColor(colors.outlineVariant);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    setChart(viewOf(chart, this), desktop ? 260 : 230);
}

} // namespace orvanta
