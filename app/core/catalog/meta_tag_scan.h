#pragma once

#include <QFlags>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>
#include <vector>

namespace orvanta {

// The meta tags of an outside page, read once so that every look-up
// costs time linear in the page, however the page is written. A look-up
// answers exactly as the pattern it stands for would (letter case ignored,
// a quote either kind, "any characters except '>'" between the parts), but
// with no backtracking: one long tag repeating a key without a content used
// to cost time growing with the square of its length.
//
// The page is viewed, not copied: it must outlive the scan.
class MetaTagScan final
{
public:
    enum class Attribute {
        property = 0x1,
        name = 0x2,
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    explicit MetaTagScan(QStringView page);

    // "<meta[^>]*(property|name)=Q key Q[^>]*content=Q([^"']+)Q" followed,
    // when `closed`, by "[^>]*>": the content of the first tag in the page
    // that has it, the last content after the key when a tag has several.
    std::optional<QStringView> keyThenContent(QStringView key, Attributes attributes, bool closed) const;
    // "<meta[^>]*content=Q([^"']+)Q[^>]*(property|name)=Q key Q" followed,
    // when `closed`, by "[^>]*>": the first tag's last content that has the
    // key after it.
    std::optional<QStringView> contentThenKey(QStringView key, Attributes attributes, bool closed) const;

private:
    // "<meta" up to the first ">" after it; `end` is the page's size when
    // no ">" follows. A "<meta" inside such a span shares its end, so it
    // matches only when the first does: one span stands for them all.
    struct Span
    {
        qsizetype start; // just after "<meta"
        qsizetype end;   // the ">" (or the page's size)
    };
    // "property=" or "name=" and a quote; the key would start at `text`.
    struct KeyAt
    {
        qsizetype at;
        qsizetype text;
        Attribute attribute;
    };
    // "content=" and a quote; the value runs to the next quote of either
    // kind (`close`, -1 when none follows).
    struct ContentAt
    {
        qsizetype at;
        qsizetype value;
        qsizetype close;
    };

    // Every key and content inside [from, to).
    void collect(qsizetype from, qsizetype to);
    // Where a key that starts at `text` ends (after its closing quote), or -1.
    qsizetype keyEnd(const KeyAt& key, QStringView wanted, Attributes attributes) const;
    // Where the first key in [from, to) that ends by `to` ends; -1 when none.
    qsizetype firstKeyEnd(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const;
    // Where the last such key starts; -1 when none.
    qsizetype lastKeyStart(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const;
    // Whether a key lies in [from, to) past the end of the tag a content
    // started in (its value held ">" and ran on): read from the page itself.
    bool hasKeyOutside(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const;
    bool valueIsWhole(const ContentAt& content, bool closed) const;
    // The first ">" at or after `from`, or -1.
    qsizetype nextClose(qsizetype from) const;

    QStringView m_page;
    qsizetype m_lastClose = -1;
    std::vector<Span> m_spans;
    std::vector<KeyAt> m_keys;
    std::vector<ContentAt> m_contents;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MetaTagScan::Attributes)

// Where `tag` ("<meta", "</script>": it starts with "<") starts at or after
// `from`, letter case ignored; -1 when nowhere. Finds the "<"s first, which
// is far quicker over a whole page than a search that ignores case.
qsizetype indexOfTag(QStringView page, QLatin1StringView tag, qsizetype from = 0);

} // namespace orvanta
