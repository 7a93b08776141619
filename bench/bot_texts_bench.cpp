// A bot's texts page lists every message and button label of the bot, a few
// hundred of them. Its list is timed as the page builds it (the list core
// with the painted text cards, no editor until a card is clicked) against a
// QListView over a QStringListModel of as many one-line rows, in the same
// run:
// - the first screen for 50, 100 and 300 items of each tab at 1280 and 500
//   wide: the list built with its records, laid out and painted once;
//   budget 3x the QListView, and 300 within 1.3x of 50 (flat);
// - a scroll to the middle and to the end, painted; budget 3x the
//   QListView's same scroll.
#include "best_time_reporter.h"
#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/bots/bot_texts_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace orvanta;

constexpr double kScreenBudget = 3.0;
constexpr double kFlatBudget = 1.3;
constexpr double kScrollBudget = 3.0;

// Borrowed from main, which sets it before the benchmarks run and clears it before the window
// goes. The helpers below use it unchecked.
QWidget* root = nullptr;

// Cards as the page gives them to its list: items of the local backend's
// kind, some with descriptions, some with a value of their own over lines.
Json cards(int count, bool buttons)
{
    // These three tables have lengths 5, 5 and 4 and are walked with i modulo their length, so
    // labels and values pair up differently until item 20. Item 6, for example, takes the second
    // label and description with the third value, the one over several lines.
    static const char* const labels[] = {"پیام خوش‌آمد", "افزوده شد به سبد", "خلاصه سفارش", "پرداخت کارت‌به‌کارت", "ثبت سفارش"};
    static const char* const descriptions[] = {"", "بعد از افزودن محصول به سبد.", "", "شماره کارت از پرداخت فروشگاه خوانده می‌شود.", ""};
    static const char* const values[] = {"", "سلام {name} عزیز، به فروشگاه {store} خوش آمدید 🌸",
                                         "خلاصه سفارش شما:\n{items}\nجمع کل: {total}\nبرای پرداخت یکی از روش‌های زیر را انتخاب کنید.", ""};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const Json item{{"key", (buttons ? "btn_" : "text_") + std::to_string(i)},
                        {"group", buttons ? "buttons" : "texts"},
                        {"label", labels[i % 5]},
                        {"description", descriptions[i % 5]},
                        {"default", "متن پیش‌فرض این مورد که وقتی خالی بماند ربات می‌فرستد"}};
        // Style is null for every third item, and the url is filled for every seventh, the same
        // items that get true as the last argument below. Item 21 thus has a url and no style,
        // item 1 a style and no url. Texts are given a null Json instead of this object.
        const Json meta{{"style", i % 3 ? Json("primary") : Json()}, {"icon_custom_emoji_id", ""}, {"url", i % 7 ? "" : "https://x.ir"},
                        {"web_app_url", ""}};
        list.push_back(bots::texts::cardRecord(item, values[i % 4], buttons ? meta : Json(), buttons, i % 7 == 0));
    }
    return list;
}

QStringList lines(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("پیام خوش‌آمد · سلام {name} عزیز، به فروشگاه خوش آمدید %1").arg(i);
    return list;
}

void setWidth(int width)
{
    // The resize is settled here, before the timed loop, so its cost does not land in the first
    // iteration.
    root->resize(width, 800);
    QCoreApplication::processEvents();
}

void showFrame(QAbstractItemView* view)
{
    // Events come first so that the window's layout gives the list its size. Asking for a
    // rectangle then makes a QListView carry out a pending item layout, and the rectangle itself
    // is not needed. grab paints at once, which keeps the painting inside the caller's timed span.
    QCoreApplication::processEvents();
    view->visualRect(view->model()->index(0, 0));
    root->grab();
}

void place(QWidget* list)
{
    // Adding the list to the layout makes it a child of root. A child added to a window already on
    // screen is not visible at once, so it is shown by hand before the frame is grabbed.
    root->layout()->addWidget(list);
    list->show();
}

void drop(QWidget* list)
{
    // Deleting a widget also takes it out of the layout, so the next list has the window to
    // itself. No event loop is running here and processEvents does not deliver deferred deletes,
    // so these are sent explicitly; otherwise objects released with deleteLater would pile up over
    // the iterations.
    delete list;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

RecordListView* textsList(Json records)
{
    // The records go in before the list is placed, so the first layout already sees every row.
    // They are taken by value: a caller that moves its copy in keeps the copying out of the timed
    // part.
    RecordListView* list = bots::texts::makeCardList(new bots::texts::TextCardDelegate);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

QListView* stringList(const QStringList& strings)
{
    auto* list = new QListView;
    // setModel does not take ownership, so the list is made the model's parent and deletes it
    // along with itself.
    list->setModel(new QStringListModel(strings, list));
    place(list);
    showFrame(list);
    return list;
}

void scrollThrough(QAbstractItemView* list)
{
    // The maximum is read again for the second jump, so the end is reached even if the range
    // changed while the middle was painted. With a steady maximum of 9000 the stops are 4500 and
    // 9000.
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    showFrame(list);
    bar->setValue(bar->maximum());
    showFrame(list);
}

void listViewFirstScreen(benchmark::State& state)
{
    setWidth(int(state.range(1)));
    const QStringList strings = lines(int(state.range(0)));
    // Construction, model, layout and the first painted frame are timed; only the teardown is left
    // out. The strings are made once, before the loop.
    for (auto _ : state) {
        QWidget* list = stringList(strings);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}
// The arguments are the row count, then the width, an order main repeats when it looks up names
// such as listViewFirstScreen/300/500. With a fixed iteration count the library does not pick its
// own, so the untimed teardown cannot stretch the run.
BENCHMARK(listViewFirstScreen)->ArgsProduct({{50, 100, 300}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

void listViewScroll(benchmark::State& state)
{
    setWidth(int(state.range(1)));
    const QStringList strings = lines(int(state.range(0)));
    for (auto _ : state) {
        // The list is built and its first frame painted while the clock is stopped, so only the
        // two jumps and their frames count.
        state.PauseTiming();
        QListView* list = stringList(strings);
        state.ResumeTiming();
        scrollThrough(list);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}
BENCHMARK(listViewScroll)->ArgsProduct({{300}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

void timeFirstScreen(benchmark::State& state, bool buttons)
{
    setWidth(int(state.range(1)));
    const Json records = cards(int(state.range(0)), buttons);
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs records of its own to give away, and copying them is not part of
        // building a page.
        Json copy = records;
        state.ResumeTiming();
        QWidget* list = textsList(std::move(copy));
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}

void textsFirstScreen(benchmark::State& state)
{
    timeFirstScreen(state, false);
}
BENCHMARK(textsFirstScreen)->ArgsProduct({{50, 100, 300}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

void buttonsFirstScreen(benchmark::State& state)
{
    timeFirstScreen(state, true);
}
BENCHMARK(buttonsFirstScreen)->ArgsProduct({{50, 100, 300}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

void textsScroll(benchmark::State& state)
{
    setWidth(int(state.range(1)));
    const Json records = cards(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        RecordListView* list = textsList(records);
        state.ResumeTiming();
        scrollThrough(list);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}
BENCHMARK(textsScroll)->ArgsProduct({{300}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the QApplication is constructed, so it has to be set before
    // that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAssets::loadFonts();
    applyTheme(AppTheme::light(), app);
    app.setLayoutDirection(Qt::RightToLeft);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A window as the app has one: the context gives the cards their theme.
    auto window = std::make_unique<QWidget>();
    root = window.get();
    auto* context = new AppContext(root);
    AppContext::install(root, context);
    context->setTheme(AppTheme::light());
    // place reaches this layout through root->layout(). Without margins the list gets the full
    // 1280 or 500 pixels.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    root->resize(1280, 800);
    root->show();
    QCoreApplication::processEvents();

    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool within = true;
    // A negative ratio is passed over: it prints nothing and does not count against the run.
    // Others are compared unrounded, so 3.004 is shown as 3.00 and still marked OVER. One ratio
    // over its budget keeps within false for the rest of the run.
    const auto check = [&](const std::string& what, double ratio, double budget) {
        if (ratio < 0)
            return;
        std::printf("%-48s %.2f (budget %.1f)%s\n", what.c_str(), ratio, budget, ratio <= budget ? "" : "  OVER");
        within = within && ratio <= budget;
    };
    for (const char* width : {"1280", "500"}) {
        const std::string w(width);
        for (const char* tab : {"texts", "buttons"}) {
            const std::string name(tab);
            for (const char* count : {"50", "100", "300"}) {
                const std::string args = std::string(count) + "/" + w;
                std::printf("%4s %s at %4s wide: first screen %.2f ms (QListView %.2f ms)\n", count, tab, width,
                            reporter.best(name + "FirstScreen/" + args), reporter.best("listViewFirstScreen/" + args));
                check(name + " first screen / QListView, " + args, reporter.ratio(name + "FirstScreen/" + args, "listViewFirstScreen/" + args),
                      kScreenBudget);
            }
            // This compares the page with itself: 12 ms for 300 items against 10 ms for 50 is 1.2
            // and passes, 14 ms is 1.4 and does not.
            check(name + " first screen 300 / 50, " + w, reporter.ratio(name + "FirstScreen/300/" + w, name + "FirstScreen/50/" + w),
                  kFlatBudget);
        }
        std::printf("300 texts at %4s wide: scroll %.2f ms (QListView %.2f ms)\n", width, reporter.best("textsScroll/300/" + w),
                    reporter.best("listViewScroll/300/" + w));
        check("scroll / QListView scroll, 300/" + w, reporter.ratio("textsScroll/300/" + w, "listViewScroll/300/" + w), kScrollBudget);
    }
    // The window and its children are destroyed while the QApplication still exists, which widgets
    // require.
    root = nullptr;
    window.reset();
    benchmark::Shutdown();
    // 2 means over budget, to tell it from the 1 returned for unknown arguments.
    return within ? 0 : 2;
}
