// Building the order list for 50 and for 500 orders, at a phone width (cards)
// and a desktop width (table rows), against building as many bare QLabel rows
// in a scroll area in the same run. Each round starts a fresh page, waits for
// its rows and paints the window once, as a user opening the tab would see it;
// the orders come from the local backend in one answer. The cost per order
// must stay within 15 bare rows at both sizes: a list whose cost per order
// grows with its length fails at 500.
#include "config/app_config.h"
#include "core/widgets/app_theme_apply.h"
#include "core/extensions/app_context.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "dev_server.h"
#include "features/orders/orders_page.h"
#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace orvanta;
using devserver::Json;

constexpr double kBudget = 15.0;

struct World
{
    std::unique_ptr<devserver::DevServer> primary;
    std::unique_ptr<devserver::DevServer> fallback;
    MemoryPrefs prefs;
    MemorySecretStore secrets;
    std::unique_ptr<SessionState> session;
    std::unique_ptr<QWidget> root;
    Navigator* navigator = nullptr;
    Json sampleOrders = Json::array();
};

World* world = nullptr;

// Spins the event loop until the condition holds (the HTTP client answers
// from its own thread, so this waits for events rather than polling).
void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void run(QCoro::Task<>&& task)
{
    bool finished = false;
    std::exception_ptr error;
    auto driver = [](QCoro::Task<> t, bool* finished, std::exception_ptr* error) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *error = std::current_exception();
        }
        *finished = true;
    }(std::move(task), &finished, &error);
    spinUntil([&] { return finished; });
    if (error)
        std::rethrow_exception(error);
}

template<typename T>
void run(QCoro::Task<T>&& task)
{
    run([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}

void setUpWorld()
{
    world = new World;
    world->primary = std::make_unique<devserver::DevServer>();
    world->fallback = std::make_unique<devserver::DevServer>();
    if (world->primary->start() <= 0 || world->fallback->start() <= 0) {
        std::fprintf(stderr, "the local backend did not start\n");
        std::exit(1);
    }
    AppConfig::overrideForTesting({QString::fromStdString(world->primary->baseUrl()),
                                   QString::fromStdString(world->fallback->baseUrl())});
    {
        std::lock_guard lock(world->primary->mutex());
        for (const Json& order : world->primary->data()["orders"])
            if (order.value("store_id", 0LL) == 1)
                world->sampleOrders.push_back(order);
    }
    Prefs::setCurrent(&world->prefs);
    world->session = std::make_unique<SessionState>(world->prefs, world->secrets);
    run(world->session->sendOtp(QStringLiteral("09120000001")));
    run(world->session->verifyOtp(QStringLiteral("09120000001"), QStringLiteral("12345")));

    // The app's window as the root state builds it: context, navigator, snack bars.
    world->root = std::make_unique<QWidget>();
    auto* context = new AppContext(world->root.get());
    AppContext::install(world->root.get(), context);
    context->setTheme(AppTheme::light());
    world->navigator = new Navigator(world->root.get());
    auto* layout = new QVBoxLayout(world->root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(world->navigator);
    context->setNavigator(world->navigator);
    context->setSnackBars(new SnackBarHost(world->root.get()));
    context->setSession(world->session.get());
    world->root->resize(1280, 800);
    world->root->show();
    QCoreApplication::processEvents();
}

void tearDownWorld()
{
    world->root.reset();
    world->session.reset();
    Prefs::setCurrent(nullptr);
    delete world;
    world = nullptr;
}

// The first page of the list holds all `count` orders: store 1's samples,
// repeated under new ids when more are asked for than there are.
void scriptOrders(int count)
{
    Json list = Json::array();
    const auto& samples = world->sampleOrders;
    for (int i = 0; i < count; ++i) {
        Json order = samples[size_t(i) % samples.size()];
        order["id"] = 500000 + i;
        order["display_id"] = 500000 + i;
        list.push_back(std::move(order));
    }
    world->primary->clearScripts();
    world->primary->script("GET", "/orders",
                           devserver::Reply::json(Json{{"data", list},
                                                       {"total", count},
                                                       {"current_page", 1},
                                                       {"last_page", 1},
                                                       {"per_page", count}}));
}

void resizeRoot(int width)
{
    world->root->resize(width, 800);
    QCoreApplication::processEvents();
}

// Shows the page, waits until it is drawn with what it is waiting for, and
// clears it away outside the timing.
template<typename Build, typename Ready>
void measure(benchmark::State& state, Build build, Ready ready)
{
    for (auto _ : state) {
        QWidget* page = build();
        world->navigator->setRoot(page);
        spinUntil([&] { return ready(page); });
        world->root->grab();
        state.PauseTiming();
        world->navigator->setRoot(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["per_order_us"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void orderList(benchmark::State& state)
{
    const int count = int(state.range(0));
    scriptOrders(count);
    resizeRoot(int(state.range(1)));
    measure(
        state, [] { return new OrdersPage(*world->session); },
        [count](QWidget* page) {
            auto* orders = static_cast<OrdersPage*>(page);
            return !orders->isLoading() && orders->rows().size() == count;
        });
}
BENCHMARK(orderList)->ArgsProduct({{50, 500}, {500, 1280}})->Unit(benchmark::kMillisecond)->Repetitions(3);

void bareLabels(benchmark::State& state)
{
    const int count = int(state.range(0));
    resizeRoot(int(state.range(1)));
    measure(
        state,
        [count] {
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            for (int i = 0; i < count; ++i)
                column->addWidget(new QLabel(QStringLiteral("سفارش #%1 · مشتری نمونه · ۱۲۵٬۰۰۰ تومان").arg(500000 + i)));
            column->addStretch(1);
            area->setWidget(box);
            return area;
        },
        [](QWidget* page) { return page->isVisible(); });
}
BENCHMARK(bareLabels)->ArgsProduct({{50, 500}, {500, 1280}})->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says so on every window whose size limits change.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
    });
    QApplication app(argc, argv);
    AppAssets::loadFonts();
    applyTheme(AppTheme::light(), app);
    app.setLayoutDirection(Qt::RightToLeft);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setUpWorld();
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool withinBudget = true;
    for (const char* width : {"1280", "500"}) {
        for (const char* count : {"50", "500"}) {
            const std::string args = std::string(count) + "/" + width;
            const double ratio = reporter.ratio("orderList/" + args, "bareLabels/" + args);
            if (ratio < 0)
                continue;
            const double n = std::stod(count);
            std::printf("%4s orders at %4s wide: %.1f us per order, bare row %.1f us, ratio %.2f (budget %.0f)\n", count,
                        width, reporter.best("orderList/" + args) * 1000.0 / n,
                        reporter.best("bareLabels/" + args) * 1000.0 / n, ratio, kBudget);
            withinBudget = withinBudget && ratio <= kBudget;
        }
    }
    tearDownWorld();
    benchmark::Shutdown();
    return withinBudget ? 0 : 2;
}
