#pragma once

// The dashboard's charts as the charts module draws them: plain values in,
// a chart view out. The module is the only code that links Qt Charts, and
// the dashboard loads it when it first shows a chart, so that a session that
// never opens the reports never maps Qt Charts and its OpenGL libraries.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace orvanta::dashboard::dashboard_charts {

// A label of an axis at a value; equal texts are kept apart by the module.
struct AxisLabel
{
    double value = 0;
    QString text;
};

// Colours of the axes' labels and of the horizontal grid line.
struct AxisLook
{
    QColor labels;
    QColor grid;
};

// A line over a filled area, one point a day.
struct TrendFigure
{
    QList<double> values;
    double top = 0;
    QList<AxisLabel> xLabels;
    QList<AxisLabel> yLabels;
    // Shown on hover as given (made plain by the caller), one a point.
    QStringList tips;
    bool dots = false;
    QColor line;
    QColor fill;
    AxisLook axes;
};

// A ring of slices.
struct PieFigure
{
    struct Slice
    {
        double value = 0;
        // Drawn inside the slice; empty for none.
        QString label;
        QString tip;
        QColor color;
    };
    QList<Slice> slices;
    QColor border;
    // Of the view's smaller side.
    double pieSize = 1;
    double holeSize = 0;
};

// One bar a category, each in its own colour.
struct BarFigure
{
    struct Bar
    {
        double value = 0;
        QString name;
        QString category;
        QString tip;
        QColor color;
    };
    QList<Bar> bars;
    // Of each category's slot.
    double barWidth = 0.35;
    double top = 0;
    QList<AxisLabel> yLabels;
    AxisLook axes;
};

using TrendChartFunction = QWidget* (*)(const TrendFigure& figure, QWidget* parent);
using PieChartFunction = QWidget* (*)(const PieFigure& figure, QWidget* parent);
using BarChartFunction = QWidget* (*)(const BarFigure& figure, QWidget* parent);

// The module's file name without the platform's prefix and suffix, and its entry points.
inline constexpr char moduleName[] = "dashboard_charts";
inline constexpr char trendChartSymbol[] = "orvanta_dashboard_trend_chart";
inline constexpr char pieChartSymbol[] = "orvanta_dashboard_pie_chart";
inline constexpr char barChartSymbol[] = "orvanta_dashboard_bar_chart";

} // namespace orvanta::dashboard::dashboard_charts
