// Formatting 10 000 amounts and 10 000 Jalali dates, each against QLocale
// doing the same job in the same run, so that a noisy machine still gives a
// fair ratio. Persian, the app's default language.
#include "core/l10n/app_formatters.h"

#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QCalendar>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using orvanta::AppFormatters;

constexpr int count = 10'000;

// Built once, on the first call, which both money benchmarks make before their timed loop. The
// fixed seed gives both sides the same amounts and repeats them from run to run.
const std::vector<qint64>& amounts()
{
    static const std::vector<qint64> values = [] {
        QRandomGenerator random(42);
        std::vector<qint64> v;
        v.reserve(count);
        // A factor below 100 times a power of ten from 2 to 9, since the upper bound 10 is
        // excluded: 12.5 with exponent 3 becomes 12500. The result is cut to a whole number. Items
        // 0, 17, 34 and so on are negative.
        for (int i = 0; i < count; ++i) {
            // Prices from a few hundred to a few billion Toman, some refunds.
            const qint64 amount = qint64(random.bounded(100.0) * std::pow(10.0, random.bounded(2, 10)));
            v.push_back(i % 17 == 0 ? -amount : amount);
        }
        return v;
    }();
    return values;
}

// Backend timestamps are UTC moments; the baseline gets their local days.
const std::vector<QDateTime>& moments()
{
    static const std::vector<QDateTime> values = [] {
        QRandomGenerator random(7);
        // Whole seconds spread over 2190 days from the start of 2020, so the last possible moment
        // falls near the end of 2025.
        const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        std::vector<QDateTime> v;
        v.reserve(count);
        for (int i = 0; i < count; ++i)
            v.push_back(QDateTime::fromMSecsSinceEpoch(start + qint64(random.bounded(6.0 * 365 * 86400)) * 1000, Qt::UTC));
        return v;
    }();
    return values;
}

const std::vector<QDate>& localDays()
{
    // Same order and length as moments(), with the zone conversion done ahead of timing. The day
    // follows the machine's time zone: at UTC+3:30, 21:00 UTC already belongs to the next day.
    static const std::vector<QDate> values = [] {
        std::vector<QDate> v;
        v.reserve(count);
        for (const QDateTime& moment : moments())
            v.push_back(moment.toLocalTime().date());
        return v;
    }();
    return values;
}

void moneyAppFormatters(benchmark::State& state)
{
    const auto& values = amounts();
    // One iteration formats the whole list, so a reported time is for 10 000 values, not for one.
    // DoNotOptimize keeps the unused strings from being optimized away.
    for (auto _ : state) {
        for (qint64 amount : values)
            benchmark::DoNotOptimize(AppFormatters::money(amount));
    }
}
BENCHMARK(moneyAppFormatters)->Unit(benchmark::kMicrosecond);

void moneyQLocale(benchmark::State& state)
{
    const auto& values = amounts();
    // The locale is constructed outside the loop, so only toString is measured.
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    for (auto _ : state) {
        for (qint64 amount : values)
            benchmark::DoNotOptimize(persian.toString(amount));
    }
}
BENCHMARK(moneyQLocale)->Unit(benchmark::kMicrosecond);

void jalaliAppFormatters(benchmark::State& state)
{
    const auto& values = moments();
    for (auto _ : state) {
        for (const QDateTime& moment : values)
            benchmark::DoNotOptimize(AppFormatters::jalaliDate(moment));
    }
}
BENCHMARK(jalaliAppFormatters)->Unit(benchmark::kMicrosecond);

void jalaliQLocale(benchmark::State& state)
{
    const auto& values = localDays();
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    // Calendar, locale and pattern are prepared once, which leaves the baseline only the
    // formatting of each day.
    const QCalendar jalali(QCalendar::System::Jalali);
    const QString format = QStringLiteral("yyyy/MM/dd");
    for (auto _ : state) {
        for (const QDate& day : values)
            benchmark::DoNotOptimize(persian.toString(day, format, jalali));
    }
}
BENCHMARK(jalaliQLocale)->Unit(benchmark::kMicrosecond);

void printRatio(const orvanta::bench::BestTimeReporter& reporter, const char* label, const char* ours, const char* baseline)
{
    // A negative ratio prints no line. The budget is only printed for the reader; it is not
    // compared, and main returns 0 whatever the ratio.
    if (const double ratio = reporter.ratio(ours, baseline); ratio >= 0)
        std::printf("ratio %s/QLocale = %.2f (budget 3.00)\n", label, ratio);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These strings must match the registered function names, so renaming a benchmark means
    // changing them here too.
    printRatio(reporter, "money", "moneyAppFormatters", "moneyQLocale");
    printRatio(reporter, "jalali", "jalaliAppFormatters", "jalaliQLocale");
    return 0;
}
