// Building and painting both tabs of the store dashboard from a 30-day
// summary at 1280 wide, against as many bare QLabel cards and three
// one-series QChartViews built and painted in the same window.
//
// usage: dashboard_bench [benchmark flags]
#include "best_time_reporter.h"
#include "core/widgets/app_context.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_theme_apply.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/dashboard_widgets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace orvanta::dashboard;

namespace {

using namespace orvanta;

constexpr double kBudget = 2.0;

QWidget* root = nullptr;
// Points at a local of main, like root, and is set before the benchmarks run, because each
// DashboardPage is built from it.
SessionState* session = nullptr;

Json summary30()
{
    // The series is computed, not random, so every run draws the same chart. Revenue moves in
    // steps of 90000 between 800000 and 1700000: for i = 1, 137 % 11 is 5, which gives 1250000
    // with 4 orders.
    Json series = Json::array();
    for (int i = 0; i < 30; ++i)
        series.push_back(Json{{"label", "12/" + std::to_string(i + 1)}, {"revenue", 800000 + (i * 137 % 11) * 90000}, {"orders_count", 3 + i % 5}});
    Json channels = Json::array();
    const char* codes[] = {"telegram", "instagram", "manual", "bale", "web"};
    // Shares fall with the index by integer division: revenue 9000000, 4500000, 3000000 and so on,
    // orders 40, 20, 13, 10, 8.
    for (int i = 0; i < 5; ++i)
        channels.push_back(Json{{"channel", codes[i]}, {"revenue", 9000000 / (i + 1)}, {"orders_count", 40 / (i + 1)}});
    // These add up to 199, the period_count below, and pending plus confirmed make the 20 of
    // needs_action. Keep them in step when changing one.
    const Json statuses{{"pending", 12}, {"confirmed", 8}, {"paid", 30}, {"fulfilled", 140}, {"cancelled", 9}};
    // Every capability is on. bareCards counts its cards from this same object, so turning one off
    // may change both sides of the comparison.
    return Json{
        {"capabilities", {{"orders", true}, {"finance", true}, {"support", true}, {"inbox", true}, {"inventory", true},
                          {"warehouse", true}, {"catalog_write", true}, {"manage", true}}},
        {"orders", {{"needs_action", 20}, {"today_count", 4}, {"by_status_period", statuses}, {"by_status", statuses}, {"period_count", 199}}},
        {"revenue", {{"total", 30000000}, {"delta_percent", 8.2}, {"aov", 650000}, {"orders_count", 46}, {"previous_total", 27000000},
                     {"by_channel", channels}, {"series", series}}},
        {"tickets", {{"open", 4}, {"unassigned", 1}, {"mine", 1}, {"waiting_customer", 2}}},
        {"inbox", {{"unread_total", 7}, {"connected", true}, {"open_conversations", 3}}},
        {"wallet", {{"balance", 184000}, {"low_balance", {{"is_low", false}}}, {"pending_topups", 2}}},
        {"inventory", {{"low_stock_count", 5}}},
        {"customers", {{"total", 330}}},
        {"todos", {{"open", 6}, {"mine", 2}}},
        {"catalog", {{"total", 60}, {"status_counts", {{"active", 50}, {"draft", 8}}}}},
        {"work_today", {{"unpaid", 20}, {"unshipped", 8}, {"unanswered", 2}, {"expiring_soon", 1}}},
        {"channel_health", {{"down", 1}, {"warning", 0}, {"channels", Json::array({Json{{"type", "bale"}, {"status", "error"}, {"message", "x"}}})}}},
        {"insights", Json::array({Json{{"severity", "alert"}, {"title", "a"}, {"message", "b"}},
                                  Json{{"severity", "success"}, {"title", "c"}, {"message", "d"}}})},
    };
}

void place(QWidget* widget)
{
    root->layout()->addWidget(widget);
    widget->show();
}

void dashboardTabs(benchmark::State& state)
{
    const Json summary = summary30();
    for (auto _ : state) {
        // Nothing is paused here: building, both paints, the tab switch and the delete are all
        // timed, as they are in bareCards. grab settles pending layouts and paints synchronously,
        // so no events need to be processed in between.
        auto* page = new DashboardPage(*session, summary);
        place(page);
        QImage first = page->grab().toImage();
        page->tabBar()->setCurrentIndex(1);
        QImage second = page->grab().toImage();
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        delete page;
    }
}

// The same number of cards as bare labels, and three charts of one series.
void bareCards(benchmark::State& state)
{
    const Json summary = summary30();
    // The count comes from the dashboard's own card functions with the same summary, so the
    // baseline follows when cards are added or removed. It is worked out before the loop and costs
    // no measured time.
    const int cards = int(dashboard::summaryCards(summary, summary["capabilities"]).size()
                          + dashboard::actionQueueCards(summary, summary["capabilities"]).size());
    for (auto _ : state) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        // Four cards to a row: card 5 lands in row 1, column 1. The charts start at row 10 and
        // span all four columns, which leaves room for 40 cards above them.
        for (int i = 0; i < cards; ++i)
            grid->addWidget(new QLabel(QStringLiteral("کارت %1\n%2").arg(i).arg(i * 1000), page), i / 4, i % 4);
        for (int c = 0; c < 3; ++c) {
            auto* series = new QLineSeries;
            // A fixed zigzag between 0 and 16, shifted by the chart's number: chart 0 starts 0, 3,
            // 6 and chart 1 starts 1, 4, 7.
            for (int i = 0; i < 30; ++i)
                series->append(i, (i * 37 + c) % 17);
            auto* chart = new QChart;
            chart->addSeries(series);
            // The axes are made from the series already in the chart, so this has to follow
            // addSeries.
            chart->createDefaultAxes();
            // The chart owns its series, the view owns the chart and the page owns the view, so
            // deleting the page frees them all.
            auto* view = new QChartView(chart, page);
            view->setFixedHeight(260);
            grid->addWidget(view, 10 + c, 0, 1, 4);
        }
        place(page);
        QImage first = page->grab().toImage();
        benchmark::DoNotOptimize(first);
        delete page;
    }
}

// Both are registered without arguments, so main finds them under their bare function names.
BENCHMARK(dashboardTabs)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(bareCards)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin while being constructed. A
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAssets::loadFonts();
    applyTheme(AppTheme::light(), app);
    app.setLayoutDirection(Qt::RightToLeft);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Declaration order matters from here on. Locals are destroyed in reverse, so the window and
    // any widgets in it go first, then the session state, and last the prefs and secrets it was
    // built on.
    MemoryPrefs prefs;
    Prefs::setCurrent(&prefs);
    MemorySecretStore secrets;
    SessionState state(prefs, secrets);
    session = &state;
    auto window = std::make_unique<QWidget>();
    root = window.get();
    auto* context = new AppContext(root);
    AppContext::install(root, context);
    context->setTheme(AppTheme::light());
    // Becomes root->layout(), which place relies on. Zero margins leave a page the whole width of
    // the window.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    root->resize(1280, 800);
    root->show();
    QCoreApplication::processEvents();

    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.ratio("dashboardTabs", "bareCards");
    // A negative ratio counts as a failure here: it prints OVER and exits with 1, just like a
    // ratio above 2.
    std::printf("dashboard tabs / bare cards and charts at 1280: %.2f (budget %.1f)%s\n", ratio, kBudget,
                ratio >= 0 && ratio <= kBudget ? "" : "  OVER");
    // The current prefs are a pointer to a local, so it is cleared before that local goes out of
    // scope.
    Prefs::setCurrent(nullptr);
    return ratio >= 0 && ratio <= kBudget ? 0 : 1;
}
