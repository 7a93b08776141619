// Decoding a ~1 MB order-list answer through the client's decode path,
// against a bare parse of the same bytes in the same run.
#include "core/api/api_decode.h"

#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Derives every field from the index alone, so each run decodes the same records. For i = 3 that
// gives one item, the status "fulfilled", the payment status "paid", no discount and, as 3 % 5 is
// 3, a tracking code.
Json orderRecord(int i)
{
    static const char* const names[] = {"علی رضایی", "مریم احمدی", "سارا محمدی", "رضا کریمی", "نگار حسینی"};
    static const char* const products[] = {"کفش ورزشی مردانه مدل رانر", "شال نخی طرح سنتی", "کیف دستی چرم طبیعی",
                                           "ماگ سرامیکی دست‌ساز", "عطر زنانه رایحه گل یاس"};
    static const char* const statuses[] = {"pending", "confirmed", "paid", "fulfilled", "cancelled"};
    Json items = Json::array();
    // One to three items: i = 5 gives 1 + 2 = 3.
    for (int k = 0; k < 1 + i % 3; ++k) {
        // Prices run from 185000 to 484000 in steps of 1000; i = 50 and k = 1 give 351 % 300 = 51,
        // so 236000.
        const int price = 185000 + 1000 * ((i * 7 + k) % 300);
        items.push_back(Json{{"id", i * 10 + k},
                             {"product_id", 500 + (i + k) % 90},
                             {"product_name", products[(i + k) % 5]},
                             {"variant_label", "سایز ۴۲ / مشکی"},
                             {"quantity", 1 + k},
                             {"unit_price", price},
                             {"total", price * (1 + k)}});
    }
    return Json{{"id", 10000 + i},
                {"number", "ORV-" + std::to_string(10000 + i)},
                {"status", statuses[i % 5]},
                {"payment_status", i % 2 ? "paid" : "awaiting_receipt"},
                {"channel", i % 3 ? "instagram" : "telegram"},
                {"customer", Json{{"id", 300 + i % 50}, {"name", names[i % 5]}, {"phone", "0912345" + std::to_string(1000 + i % 9000)}}},
                {"shipping_address", "تهران، خیابان ولیعصر، بالاتر از میدان ونک، کوچه ۱۲، پلاک ۴، واحد ۳"},
                {"postal_code", "1969833" + std::to_string(100 + i % 900)},
                {"shipping_method", "پست پیشتاز"},
                {"shipping_cost", 45000},
                {"discount", i % 4 ? 0 : 20000},
                {"total_amount", 1250000 + i * 13},
                {"note", "لطفاً قبل از ارسال تماس بگیرید."},
                {"tracking_code", i % 5 == 3 ? Json("12345678901234567890") : Json()},
                {"created_at", "2024-05-01T10:20:30+03:30"},
                {"items", items}};
}

QByteArray orderListAnswer()
{
    Json data = Json::array();
    std::string text;
    // The size is checked once per batch of 64 records, so the answer passes 1 MiB by less than
    // one batch.
    for (int i = 0; text.size() < 1024 * 1024; i += 64) {
        for (int k = i; k < i + 64; ++k)
            data.push_back(orderRecord(k));
        // Serialises all the records so far, not just the new batch, so the text is a complete
        // document whenever the loop ends.
        text = Json{{"data", data}, {"total", data.size()}, {"last_page", 1}}.dump();
    }
    return QByteArray::fromStdString(text);
}

// Built on the first call and kept, so both benchmarks read the same bytes.
const QByteArray& body()
{
    static const QByteArray bytes = orderListAnswer();
    return bytes;
}

void decodeAnswer(benchmark::State& state)
{
    // Made outside the loop, so that only decoding is timed.
    const orvanta::HttpAnswer answer{200, "application/json; charset=utf-8", body()};
    for (auto _ : state) {
        // The payload is also destroyed within each iteration, here and in bareParse, so both
        // times include freeing the tree.
        Json payload = orvanta::decodeJsonAnswer(answer);
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
// The reporter keeps the fastest of the five repetitions, under the function's name.
BENCHMARK(decodeAnswer)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The baseline: the parser alone, without the status and content type that decodeJsonAnswer is
// given.
void bareParse(benchmark::State& state)
{
    const QByteArray& bytes = body();
    for (auto _ : state) {
        Json payload = Json::parse(bytes.cbegin(), bytes.cend());
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // This first call to body() builds the answer before any timing starts.
    std::printf("answer size: %lld bytes\n", static_cast<long long>(body().size()));
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is negative when either case did not run, for example when filtered out, and no
    // line is printed then. Best times of 2.6 ms and 2.0 ms would print 1.30.
    if (const double ratio = reporter.ratio("decodeAnswer", "bareParse"); ratio >= 0)
        std::printf("ratio decode/parse = %.2f (budget 1.30)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
