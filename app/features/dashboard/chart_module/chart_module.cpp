// The charts module: Qt Charts views for the dashboard, built from plain values.
#include "features/dashboard/chart_module/chart_module.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHelpEvent>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>

namespace orvanta::dashboard::dashboard_charts {

namespace {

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

// The tip of what the pointer is over. Shown as the pointer enters it, and
// again when it rests: the view's own answer to the rest (the scene's items
// have no tool tips) would otherwise hide it at once.
class HoverTip final : public QObject
{
public:
    // `locate` names the tip under a point of the viewport while a series is
    // hovered (one series with a tip a point); none: the entered one stays.
    explicit HoverTip(QChartView* view, std::function<QString(const QPoint&)> locate = {})
        : QObject(view)
        , m_viewport(view->viewport())
        , m_locate(std::move(locate))
    {
        m_viewport->installEventFilter(this);
    }

    void enter(const QString& text)
    {
        m_text = text;
        QToolTip::showText(QCursor::pos(), m_text, m_viewport);
    }

    void leave(const QString& text)
    {
        if (m_text != text)
            return;
        m_text.clear();
        QToolTip::hideText();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            if (!m_text.isEmpty() && m_locate) {
                const QString here = m_locate(help->pos());
                if (!here.isEmpty())
                    m_text = here;
            }
            if (m_text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_text, m_viewport);
            return true;
        }
        if (watched == m_viewport && event->type() == QEvent::Leave)
            m_text.clear();
        return false;
    }

private:
    QWidget* m_viewport;
    std::function<QString(const QPoint&)> m_locate;
    QString m_text;
};

// Axis labels sit on the values given; a zero-width space keeps repeated labels apart.
QCategoryAxis* valueLabels(const QList<AxisLabel>& labels, double min, double max, const QColor& color)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(min, max);
    axis->setStartValue(min - 1);
    QStringList used;
    for (const AxisLabel& label : labels) {
        QString text = label.text;
        while (used.contains(text))
            text += QChar(0x200B);
        used.append(text);
        axis->append(text, label.value);
    }
    axis->setLabelsColor(color);
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    return axis;
}

QCategoryAxis* valueAxis(const QList<AxisLabel>& labels, double top, const AxisLook& look)
{
    QCategoryAxis* y = valueLabels(labels, 0, top, look.labels);
    y->setGridLineVisible(true);
    y->setGridLineColor(look.grid);
    return y;
}

} // namespace

// C linkage, looked up by name once the module is loaded; the namespace does
// not change the symbol.
extern "C" Q_DECL_EXPORT QWidget* orvanta_dashboard_trend_chart(const TrendFigure& figure, QWidget* parent)
{
    const int n = int(figure.values.size());
    auto* line = new QLineSeries;
    for (int i = 0; i < n; ++i)
        line->append(i, figure.values[i]);
    QPen pen(figure.line);
    pen.setWidth(3);
    line->setPen(pen);
    line->setPointsVisible(figure.dots);
    auto* lower = new QLineSeries;
    for (int i = 0; i < n; ++i)
        lower->append(i, 0);
    auto* area = new QAreaSeries(line, lower);
    // The area series does not own its bounds; the line belongs to the chart.
    lower->setParent(area);
    area->setBrush(figure.fill);
    area->setPen(Qt::NoPen);

    QChart* chart = bareChart();
    // The last date is centred on the plot's end: half of it needs room past it.
    chart->setMargins(QMargins(0, 0, 24, 0));
    chart->addSeries(area);
    chart->addSeries(line);
    QCategoryAxis* x = valueLabels(figure.xLabels, 0, n > 1 ? n - 1 : 0, figure.axes.labels);
    QCategoryAxis* y = valueAxis(figure.yLabels, figure.top, figure.axes);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QChartView* view = viewOf(chart, parent);
    // The pointer moving along the area picks each day's tip, not only the one it entered on.
    auto* tip = new HoverTip(view, [view, chart, tips = figure.tips](const QPoint& at) {
        if (tips.isEmpty())
            return QString();
        const QPointF value = chart->mapToValue(chart->mapFromScene(view->mapToScene(at)));
        return tips[std::clamp(int(std::lround(value.x())), 0, int(tips.size()) - 1)];
    });
    const auto tipAt = [tip, tips = figure.tips](const QPointF& point, bool state) {
        const int i = std::clamp(int(std::lround(point.x())), 0, int(tips.size()) - 1);
        if (tips.isEmpty())
            return;
        if (state)
            tip->enter(tips[i]);
        else
            tip->leave(tips[i]);
    };
    // The filled area answers too: the 3 px line alone was hard to hit.
    QObject::connect(line, &QLineSeries::hovered, view, tipAt);
    QObject::connect(area, &QAreaSeries::hovered, view, tipAt);
    return view;
}

extern "C" Q_DECL_EXPORT QWidget* orvanta_dashboard_pie_chart(const PieFigure& figure, QWidget* parent)
{
    auto* pie = new QPieSeries;
    QChart* chart = bareChart();
    QChartView* view = viewOf(chart, parent);
    auto* tip = new HoverTip(view);
    for (const PieFigure::Slice& part : figure.slices) {
        QPieSlice* slice = pie->append(part.label, std::max(part.value, 0.0));
        slice->setColor(part.color);
        slice->setBorderColor(figure.border);
        slice->setBorderWidth(2);
        slice->setLabelVisible(!part.label.isEmpty());
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        QFont font = slice->labelFont();
        font.setBold(true);
        font.setPointSizeF(8);
        slice->setLabelFont(font);
        QObject::connect(slice, &QPieSlice::hovered, view, [tip, text = part.tip](bool state) {
            if (state)
                tip->enter(text);
            else
                tip->leave(text);
        });
    }
    chart->addSeries(pie);
    pie->setPieSize(figure.pieSize);
    pie->setHoleSize(figure.holeSize);
    return view;
}

extern "C" Q_DECL_EXPORT QWidget* orvanta_dashboard_bar_chart(const BarFigure& figure, QWidget* parent)
{
    // One set per bar, each with its only bar at its own place, so every bar has its colour.
    auto* series = new QStackedBarSeries;
    QStringList categories;
    QStringList tips;
    const qsizetype n = figure.bars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const BarFigure::Bar& bar = figure.bars[i];
        auto* set = new QBarSet(bar.name);
        for (qsizetype j = 0; j < n; ++j)
            *set << (j == i ? bar.value : 0.0);
        set->setColor(bar.color);
        set->setBorderColor(bar.color);
        series->append(set);
        QString category = bar.category;
        while (categories.contains(category))
            category += QChar(0x200B);
        categories.append(category);
        tips.append(bar.tip);
    }
    series->setBarWidth(figure.barWidth);
    QChart* chart = bareChart();
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsColor(figure.axes.labels);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    QCategoryAxis* y = valueAxis(figure.yLabels, figure.top, figure.axes);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QChartView* view = viewOf(chart, parent);
    auto* tip = new HoverTip(view);
    QObject::connect(series, &QStackedBarSeries::hovered, view, [tip, tips](bool state, int index, QBarSet*) {
        if (index < 0 || index >= tips.size())
            return;
        if (state)
            tip->enter(tips[index]);
        else
            tip->leave(tips[index]);
    });
    return view;
}

} // namespace orvanta::dashboard::dashboard_charts
