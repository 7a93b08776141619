// A shop's product page of 200 KB and of 2 MB (its product in JSON-LD, or in
// meta tags only) through the page parser and the HTML text, against one bare
// QRegularExpression pass over the same text (every tag of the page) in the
// same run: time per byte, at most 30 times the bare pass, and flat from
// 200 KB to 2 MB.
#include "core/catalog/html_text.h"
#include "core/catalog/site_product_parser.h"

#include "best_time_reporter.h"

#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using orvanta::SiteJsonLdProductParser;

enum Kind { jsonLd = 0, metaOnly = 1 };

QString filler(int bytes)
{
    const QString block = QStringLiteral(
        "<div class=\"product-row\" data-id=\"%1\"><p>گلدان سرامیکی لعاب‌دار دست‌ساز با کف نمدی،&nbsp;مناسب <b>گل‌های "
        "آپارتمانی</b> و خشک.</p><br/><a href=\"/product/%1/vase\" title=\"گلدان\">مشاهده</a><span class=\"price\">۱٬۲۵۰٬۰۰۰ "
        "تومان</span><img src=\"https://cdn.example/img/%1.jpg\" alt=\"\"></div>\n");
    QString text;
    text.reserve(bytes + 4096);
    for (int i = 0; text.toUtf8().size() < bytes; i += 64) {
        for (int k = i; k < i + 64; ++k)
            text += block.arg(k);
    }
    return text;
}

QString head(Kind kind)
{
    QString meta = QStringLiteral(
        "<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
        "<meta property=\"og:type\" content=\"product\"><meta property=\"og:site_name\" content=\"فروشگاه\">"
        "<meta content=\"گلدان سرامیکی لعاب‌دار\" property=\"og:title\">"
        "<meta property=\"og:description\" content=\"گلدان دست‌ساز &amp; لعاب‌دار\">"
        "<meta property=\"og:image\" content=\"https://cdn.example/img/main.jpg\">"
        "<meta property=\"product:price:amount\" content=\"12,500,000\">"
        "<meta property=\"product:price:currency\" content=\"IRR\">"
        "<meta property=\"product:retailer_item_id\" content=\"VS-114\">");
    if (kind == metaOnly)
        return meta;
    return meta
           + QStringLiteral("<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@graph\":["
                            "{\"@type\":\"WebPage\",\"name\":\"صفحه\"},{\"@type\":\"Product\",\"name\":\"گلدان سرامیکی\","
                            "\"description\":\"<p>گلدان&nbsp;<b>دست‌ساز</b></p>\",\"sku\":\"VS-114\",\"image\":["
                            "\"https://cdn.example/img/1.jpg\",{\"url\":\"https://cdn.example/img/2.jpg\"}],\"offers\":{"
                            "\"@type\":\"AggregateOffer\",\"priceCurrency\":\"IRT\",\"lowPrice\":1250000,\"highPrice\":1400000}}]}"
                            "</script><script>window.dataLayer = window.dataLayer || [];</script>");
}

const QString& page(Kind kind, int kilobytes)
{
    static QHash<int, QString> pages;
    const int key = kind * 100000 + kilobytes;
    auto it = pages.find(key);
    if (it == pages.end()) {
        const QString body = filler(kilobytes * 1024);
        it = pages.insert(key, QStringLiteral("<!doctype html><html lang=\"fa\"><head>") + head(kind)
                                   + QStringLiteral("</head><body>") + body + QStringLiteral("</body></html>"));
    }
    return *it;
}

void parsePage(benchmark::State& state)
{
    const QString& text = page(Kind(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        auto product = SiteJsonLdProductParser::parse(text);
        QString plain = orvanta::stripHtml(text);
        benchmark::DoNotOptimize(product);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(parsePage)->ArgsProduct({{jsonLd, metaOnly}, {200, 2048}})->Unit(benchmark::kMillisecond)->Repetitions(5);

void barePass(benchmark::State& state)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    const QString& text = page(Kind(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        qsizetype tags = 0;
        for (auto it = tag.globalMatch(text); it.hasNext(); it.next())
            ++tags;
        benchmark::DoNotOptimize(tags);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(barePass)->ArgsProduct({{jsonLd, metaOnly}, {200, 2048}})->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The parser must find the product of both pages before it is timed.
    for (const Kind kind : {jsonLd, metaOnly}) {
        const auto product = SiteJsonLdProductParser::parse(page(kind, 200));
        std::printf("%s page: product %s, price %.0f\n", kind == jsonLd ? "JSON-LD" : "meta-tag",
                    product ? qPrintable(product->name) : "(none)", product && product->price ? *product->price : -1.0);
    }
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ratios[2][2] = {};
    const int sizes[2] = {200, 2048};
    for (const Kind kind : {jsonLd, metaOnly}) {
        for (int s = 0; s < 2; ++s) {
            const std::string args = "/" + std::to_string(int(kind)) + "/" + std::to_string(sizes[s]);
            ratios[kind][s] = reporter.ratio("parsePage" + args, "barePass" + args);
            std::printf("ratio %s page %4d KB: parse+text / bare pass = %.2f (budget 30)\n",
                        kind == jsonLd ? "JSON-LD " : "meta-tag", sizes[s], ratios[kind][s]);
        }
        if (ratios[kind][0] > 0)
            std::printf("flatness %s: 2 MB ratio / 200 KB ratio = %.2f (flat: about 1)\n", kind == jsonLd ? "JSON-LD " : "meta-tag",
                        ratios[kind][1] / ratios[kind][0]);
    }
    benchmark::Shutdown();
    return 0;
}
