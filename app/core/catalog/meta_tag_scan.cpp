#include "core/catalog/meta_tag_scan.h"

#include <QLatin1StringView>

#include <algorithm>

namespace orvanta {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Every place `word` starts at or after `from` (letter case ignored), in order.
template<typename Add>
void eachPlace(QStringView text, QLatin1StringView word, qsizetype from, Add add)
{
    for (qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
        add(at);
}

qsizetype nextQuote(QStringView page, qsizetype from)
{
    for (qsizetype i = from; i < page.size(); ++i) {
        if (isQuote(page[i]))
            return i;
    }
    return -1;
}

} // namespace

qsizetype indexOfTag(QStringView page, QLatin1StringView tag, qsizetype from)
{
    for (qsizetype at = page.indexOf(u'<', from); at >= 0; at = page.indexOf(u'<', at + 1)) {
        if (page.size() - at >= tag.size() && page.sliced(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

MetaTagScan::MetaTagScan(QStringView page)
    : m_page(page)
    , m_lastClose(page.lastIndexOf(u'>'))
{
    const QLatin1StringView meta("<meta");
    for (qsizetype at = indexOfTag(page, meta); at >= 0;) {
        const qsizetype start = at + meta.size();
        const qsizetype close = page.indexOf(u'>', start);
        const qsizetype end = close < 0 ? page.size() : close;
        m_spans.push_back({start, end});
        // Only what lies inside a tag is ever a key or a content of one.
        collect(start, end);
        if (close < 0)
            break;
        at = indexOfTag(page, meta, close + 1);
    }
}

void MetaTagScan::collect(qsizetype from, qsizetype to)
{
    const QStringView tag = m_page.first(to);
    const auto keysOf = [&](QLatin1StringView word, Attribute attribute, std::vector<KeyAt>& out) {
        eachPlace(tag, word, from, [&](qsizetype at) {
            const qsizetype quote = at + word.size();
            if (quote < m_page.size() && isQuote(m_page[quote]))
                out.push_back({at, quote + 1, attribute});
        });
    };
    std::vector<KeyAt> properties;
    std::vector<KeyAt> names;
    keysOf(QLatin1StringView("property="), Attribute::property, properties);
    keysOf(QLatin1StringView("name="), Attribute::name, names);
    std::merge(properties.begin(), properties.end(), names.begin(), names.end(), std::back_inserter(m_keys),
               [](const KeyAt& a, const KeyAt& b) { return a.at < b.at; });

    // A value ends at the next quote, and the next "content=" starts with a
    // quote of its own: the values' runs never overlap, so this is one pass
    // (a value that holds ">" runs on past the tag, up to the next quote).
    const QLatin1StringView content("content=");
    eachPlace(tag, content, from, [&](qsizetype at) {
        const qsizetype quote = at + content.size();
        if (quote < m_page.size() && isQuote(m_page[quote]))
            m_contents.push_back({at, quote + 1, nextQuote(m_page, quote + 1)});
    });
}

qsizetype MetaTagScan::nextClose(qsizetype from) const
{
    return from > m_lastClose ? -1 : m_page.indexOf(u'>', from);
}

qsizetype MetaTagScan::keyEnd(const KeyAt& key, QStringView wanted, Attributes attributes) const
{
    if (!attributes.testFlag(key.attribute))
        return -1;
    const qsizetype quote = key.text + wanted.size();
    if (quote >= m_page.size() || !isQuote(m_page[quote]))
        return -1;
    if (m_page.sliced(key.text, wanted.size()).compare(wanted, Qt::CaseInsensitive) != 0)
        return -1;
    return quote + 1;
}

qsizetype MetaTagScan::firstKeyEnd(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const
{
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), from, [](const KeyAt& key, qsizetype at) { return key.at < at; });
    for (; it != m_keys.end() && it->at < to; ++it) {
        const qsizetype end = keyEnd(*it, wanted, attributes);
        if (end >= 0 && end <= to)
            return end;
    }
    return -1;
}

bool MetaTagScan::hasKeyOutside(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const
{
    const QStringView stretch = m_page.first(to);
    bool found = false;
    const auto look = [&](QLatin1StringView word, Attribute attribute) {
        if (found || !attributes.testFlag(attribute))
            return;
        eachPlace(stretch, word, from, [&](qsizetype at) {
            const qsizetype quote = at + word.size();
            if (!found && quote < m_page.size() && isQuote(m_page[quote])) {
                const qsizetype end = keyEnd({at, quote + 1, attribute}, wanted, attributes);
                found = end >= 0 && end <= to;
            }
        });
    };
    look(QLatin1StringView("property="), Attribute::property);
    look(QLatin1StringView("name="), Attribute::name);
    return found;
}

qsizetype MetaTagScan::lastKeyStart(qsizetype from, qsizetype to, QStringView wanted, Attributes attributes) const
{
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), to, [](const KeyAt& key, qsizetype at) { return key.at < at; });
    while (it != m_keys.begin()) {
        --it;
        if (it->at < from)
            break;
        const qsizetype end = keyEnd(*it, wanted, attributes);
        if (end >= 0 && end <= to)
            return it->at;
    }
    return -1;
}

bool MetaTagScan::valueIsWhole(const ContentAt& content, bool closed) const
{
    // One character at least, a closing quote, and (for a closed tag) a ">"
    // somewhere after it.
    return content.close > content.value && (!closed || content.close < m_lastClose);
}

std::optional<QStringView> MetaTagScan::keyThenContent(QStringView key, Attributes attributes, bool closed) const
{
    const auto byStart = [](const ContentAt& content, qsizetype at) { return content.at < at; };
    for (const Span& span : m_spans) {
        if (closed && span.end >= m_page.size())
            break;
        // The key's first place in the tag; then the last whole content after
        // it (the pattern's greedy runs settle on that one).
        const qsizetype after = firstKeyEnd(span.start, span.end, key, attributes);
        if (after < 0)
            continue;
        auto it = std::lower_bound(m_contents.begin(), m_contents.end(), span.end, byStart);
        while (it != m_contents.begin()) {
            --it;
            if (it->at < after)
                break;
            if (valueIsWhole(*it, closed))
                return m_page.sliced(it->value, it->close - it->value);
        }
    }
    return std::nullopt;
}

std::optional<QStringView> MetaTagScan::contentThenKey(QStringView key, Attributes attributes, bool closed) const
{
    const auto byStart = [](const ContentAt& content, qsizetype at) { return content.at < at; };
    for (const Span& span : m_spans) {
        if (closed && span.end >= m_page.size())
            break;
        const qsizetype lastKey = lastKeyStart(span.start, span.end, key, attributes);
        const auto first = std::lower_bound(m_contents.begin(), m_contents.end(), span.start, byStart);
        auto it = std::lower_bound(first, m_contents.end(), span.end, byStart);
        while (it != first) {
            --it;
            if (!valueIsWhole(*it, closed))
                continue;
            if (it->close < span.end) {
                // The key must follow inside this tag.
                if (lastKey > it->close)
                    return m_page.sliced(it->value, it->close - it->value);
                continue;
            }
            // A value holding ">" runs past the tag: the key may follow up to
            // the next ">" after it. Only a tag's last content can do so.
            const qsizetype close = nextClose(it->close + 1);
            if (close < 0 && closed)
                continue;
            if (hasKeyOutside(it->close + 1, close < 0 ? m_page.size() : close, key, attributes))
                return m_page.sliced(it->value, it->close - it->value);
        }
    }
    return std::nullopt;
}

} // namespace orvanta
