// A shop's product page of 200 KB and of 2 MB (its product in JSON-LD, or in
// meta tags only) through the page parser, the Shopfa price element and the
// HTML text, against one bare QRegularExpression pass over the same text
// (every tag of the page) in the same run: time per byte, at most 30 times
// the bare pass, and flat from 200 KB to 2 MB. Hostile pages of the same
// sizes are held to the same budget: one long tag repeating a meta key
// without a content, one repeating a content without a key, and one script
// tag repeating the JSON-LD type without ever closing (each before the
// product's own meta tags, which must still be found).
#include "core/catalog/html_text.h"
#include "core/catalog/site_product_parser.h"

#include "best_time_reporter.h"

#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using orvanta::SiteJsonLdProductParser;

enum Kind { jsonLd = 0, metaOnly = 1, longMetaKey = 2, longMetaContent = 3, longScriptTag = 4 };
constexpr Kind kKinds[] = {jsonLd, metaOnly, longMetaKey, longMetaContent, longScriptTag};

const char* kindName(Kind kind)
{
    switch (kind) {
    case jsonLd:
        return "JSON-LD          ";
    case metaOnly:
        return "meta-tag         ";
    case longMetaKey:
        return "hostile meta key ";
    case longMetaContent:
        return "hostile content  ";
    case longScriptTag:
        return "hostile script   ";
    }
    return "";
}

bool isHostile(Kind kind)
{
    return kind >= longMetaKey;
}

// One tag as long as the page, built to make a backtracking pattern run for
// minutes: a piece repeated inside it, and no end that would let it match.
QString hostileTag(Kind kind, int bytes)
{
    const QString open = kind == longScriptTag ? QStringLiteral("<script ") : QStringLiteral("<meta ");
    const QString piece = kind == longMetaKey     ? QStringLiteral("name=\"og:title\" ")
                          : kind == longMetaContent ? QStringLiteral("content=\"x\" ")
                                                    : QStringLiteral("type=\"application/ld+json\" ");
    return open + piece.repeated(bytes / int(piece.size())) + QStringLiteral(">");
}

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
        const QString start = QStringLiteral("<!doctype html><html lang=\"fa\"><head>");
        if (isHostile(kind)) {
            it = pages.insert(key, start + hostileTag(kind, kilobytes * 1024) + head(metaOnly)
                                       + QStringLiteral("</head><body><p>x</p></body></html>"));
        } else {
            it = pages.insert(key, start + head(kind) + QStringLiteral("</head><body>") + filler(kilobytes * 1024)
                                       + QStringLiteral("</body></html>"));
        }
    }
    return *it;
}

void parsePage(benchmark::State& state)
{
    const QString& text = page(Kind(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        auto product = SiteJsonLdProductParser::parse(text);
        auto price = SiteJsonLdProductParser::shopfaDomPriceToman(text);
        QString plain = orvanta::stripHtml(text);
        benchmark::DoNotOptimize(product);
        benchmark::DoNotOptimize(price);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(parsePage)
    ->ArgsProduct({{jsonLd, metaOnly, longMetaKey, longMetaContent, longScriptTag}, {200, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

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
BENCHMARK(barePass)
    ->ArgsProduct({{jsonLd, metaOnly, longMetaKey, longMetaContent, longScriptTag}, {200, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The parser must find the product of every page before it is timed.
    for (const Kind kind : kKinds) {
        const auto product = SiteJsonLdProductParser::parse(page(kind, 200));
        std::printf("%s page: product %s, price %.0f\n", kindName(kind), product ? qPrintable(product->name) : "(none)",
                    product && product->price ? *product->price : -1.0);
    }
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int sizes[2] = {200, 2048};
    for (const Kind kind : kKinds) {
        double ratios[2] = {};
        for (int s = 0; s < 2; ++s) {
            const std::string args = "/" + std::to_string(int(kind)) + "/" + std::to_string(sizes[s]);
            ratios[s] = reporter.ratio("parsePage" + args, "barePass" + args);
            std::printf("ratio %s %4d KB: parse+text / bare pass = %.2f (budget 30)\n", kindName(kind), sizes[s], ratios[s]);
        }
        if (ratios[0] > 0)
            std::printf("flatness %s: 2 MB ratio / 200 KB ratio = %.2f (flat: about 1)\n", kindName(kind), ratios[1] / ratios[0]);
    }
    benchmark::Shutdown();
    return 0;
}
