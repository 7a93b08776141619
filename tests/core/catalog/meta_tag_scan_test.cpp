#include "core/catalog/instagram_native_import_client.h"
#include "core/catalog/meta_tag_scan.h"
#include "core/catalog/site_product_parser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace orvanta;

namespace {

using Attribute = MetaTagScan::Attribute;
using Attributes = MetaTagScan::Attributes;

// The pattern a look-up stands for, matched the slow way: on small pages it
// is the reference the scan must agree with, case for case.
std::optional<QString> byPattern(const QString& page, const QString& key, Attributes attributes, bool keyFirst, bool closed)
{
    QStringList names;
    if (attributes.testFlag(Attribute::property))
        names << QStringLiteral("property");
    if (attributes.testFlag(Attribute::name))
        names << QStringLiteral("name");
    const QString keyPart = QStringLiteral("(?:") + names.join(QLatin1Char('|')) + QStringLiteral(")=[\"']")
                            + QRegularExpression::escape(key) + QStringLiteral("[\"']");
    const QString contentPart = QStringLiteral("content=[\"']([^\"']+)[\"']");
    const QString pattern = QStringLiteral("<meta[^>]*") + (keyFirst ? keyPart : contentPart) + QStringLiteral("[^>]*")
                            + (keyFirst ? contentPart : keyPart) + (closed ? QStringLiteral("[^>]*>") : QString());
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(page);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

std::optional<QString> byScan(const QString& page, const QString& key, Attributes attributes, bool keyFirst, bool closed)
{
    const MetaTagScan scan(page);
    const std::optional<QStringView> found =
        keyFirst ? scan.keyThenContent(key, attributes, closed) : scan.contentThenKey(key, attributes, closed);
    return found ? std::optional<QString>(found->toString()) : std::nullopt;
}

struct LookUp
{
    Attributes attributes;
    bool keyFirst;
    bool closed;
};

// The shop pages' two look-ups and the Instagram post page's three.
const LookUp kLookUps[] = {
    {Attribute::property | Attribute::name, true, true},
    {Attribute::property | Attribute::name, false, true},
    {Attribute::property, true, false},
    {Attribute::property, false, false},
    {Attribute::name, true, false},
};

TEST(MetaTagScanTest, FindsWhatThePatternFindsOnTrickyTags)
{
    const QString cases[] = {
        QStringLiteral("<meta name=\"k\" content=\"a\">"),
        QStringLiteral("<meta content=\"a\" property='k'>"),
        // The value may hold ">" (the pattern only keeps it out of the gaps).
        QStringLiteral("<meta name=\"k\" content=\"a > b\">"),
        QStringLiteral("<meta content=\"a > b\" name=\"k\">"),
        QStringLiteral("<meta content=\"a > b\" > name=\"k\">"),
        // Several contents: the last after the key; several keys.
        QStringLiteral("<meta name=\"k\" content=\"1\" content=\"2\" name=\"k\" content=\"3\">"),
        QStringLiteral("<meta content=\"1\" name=\"k\" content=\"2\" name=\"x\">"),
        // A key inside a longer attribute name, in capitals, mixed quotes.
        QStringLiteral("<META data-NAME='K\" CONTENT=\"v'>"),
        // An empty or unclosed value, a tag never closed.
        QStringLiteral("<meta name=\"k\" content=\"\">"),
        QStringLiteral("<meta name=\"k\" content=\"open"),
        QStringLiteral("<meta name=\"k\" content=\"v\""),
        // A "<meta" inside another tag, one tag failing before one that matches.
        QStringLiteral("<meta <meta name=\"k\" content=\"v\">"),
        QStringLiteral("<meta name=\"x\" content=\"no\"><p><meta content=\"yes\" name=\"k\">"),
        // The key's quotes shared with a value's.
        QStringLiteral("<meta content=\"v name=\"k\">"),
        QStringLiteral("<meta name=\"k\"content=\"v\">"),
        QStringLiteral("<metaname=\"k\" content=\"v\"/>"),
        QStringLiteral("<meta name=\"kk\" content=\"v\"><meta name=\"k \" content=\"w\">"),
    };
    for (const QString& page : cases) {
        for (const LookUp& l : kLookUps) {
            SCOPED_TRACE(page.toStdString() + " " + std::to_string(int(l.attributes)) + (l.keyFirst ? " key first" : " content first")
                         + (l.closed ? " closed" : ""));
            EXPECT_EQ(byScan(page, QStringLiteral("k"), l.attributes, l.keyFirst, l.closed),
                      byPattern(page, QStringLiteral("k"), l.attributes, l.keyFirst, l.closed));
        }
    }
}

// Tag soup from the pieces the look-ups care about: whatever order they come
// in, the scan and the pattern agree.
TEST(MetaTagScanTest, AgreesWithThePatternOnGeneratedTagSoup)
{
    const QString pieces[] = {
        QStringLiteral("<meta"), QStringLiteral("<Meta "), QStringLiteral(" "), QStringLiteral(">"), QStringLiteral("name="),
        QStringLiteral("property="), QStringLiteral("content="), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("k"),
        QStringLiteral("K"), QStringLiteral("v"), QStringLiteral("<"), QStringLiteral("=\"k\""), QStringLiteral("content=\"v\""),
        QStringLiteral("name='k'"), QStringLiteral("property=\"k\""),
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(1, 16);
    int found = 0;
    for (int i = 0; i < 4000; ++i) {
        // Most pages open a tag, so that many have something to find.
        QString page = i % 4 == 0 ? QString() : QStringLiteral("<meta ");
        for (int n = length(random); n > 0; --n)
            page += pieces[piece(random)];
        for (const LookUp& l : kLookUps) {
            const auto expected = byPattern(page, QStringLiteral("k"), l.attributes, l.keyFirst, l.closed);
            found += expected.has_value();
            ASSERT_EQ(byScan(page, QStringLiteral("k"), l.attributes, l.keyFirst, l.closed), expected)
                << page.toStdString() << " " << int(l.attributes) << (l.keyFirst ? " key first" : " content first")
                << (l.closed ? " closed" : "");
        }
    }
    // The soup is rich enough to find something often.
    EXPECT_GT(found, 800);
}

// Pages built to make a backtracking pattern run for minutes: the product is
// still found after them (how long it takes is the benchmark's to say).
TEST(MetaTagScanTest, HostileTagsDoNotHideTheTagAfterThem)
{
    const int repeat = 16 * 1024;
    const QString product = QStringLiteral("<meta property=\"og:title\" content=\"گلدان\"><meta content=\"12000\" name=\"product:price:amount\">");
    const QString hostile[] = {
        QStringLiteral("<meta ") + QStringLiteral("name=\"og:title\" ").repeated(repeat) + QStringLiteral(">"),
        QStringLiteral("<meta ") + QStringLiteral("content=\"x\" ").repeated(repeat) + QStringLiteral(">"),
        QStringLiteral("<meta ") + QStringLiteral("property=\"og:title\" content= ").repeated(repeat) + QStringLiteral(">"),
        QStringLiteral("<meta").repeated(repeat) + QStringLiteral(">"),
        QStringLiteral("<script ") + QStringLiteral("type=\"application/ld+json\" ").repeated(repeat) + QStringLiteral(">"),
        QStringLiteral("<script type=\"application/ld+json\">").repeated(repeat),
    };
    for (const QString& prefix : hostile) {
        SCOPED_TRACE(prefix.left(40).toStdString());
        const auto parsed = SiteJsonLdProductParser::parse(QStringLiteral("<html><head>") + prefix + product + QStringLiteral("</head></html>"));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->name, QStringLiteral("گلدان"));
        EXPECT_EQ(parsed->price, 1200);
        EXPECT_EQ(InstagramNativeImportClient::metaContent(prefix + product, QStringLiteral("og:title")), QStringLiteral("گلدان"));
    }
}

} // namespace
