/*
 * Turns an HTML fragment into plain text through a fixed chain of replacements on one working
 * copy, where each step relies on what the earlier ones left.
 */
#include "core/catalog/html_text.h"

#include <QRegularExpression>

namespace orvanta {

QString stripHtml(const std::optional<QString>& html)
{
    if (!html || html->trimmed().isEmpty())
        return {};
    static const QRegularExpression lineBreaks(QStringLiteral("<br\\s*/?>|</p\\s*>|</div\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    // \x0B: PCRE's \v would be every vertical space, line breaks included.
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\f\\x0B]+"));
    static const QRegularExpression blankLines(QStringLiteral("\\n{3,}"));
    QString text = *html;
    // Must run before the general tag pattern, which would turn these tags into spaces as well.
    text.replace(lineBreaks, QStringLiteral("\n"));
    text.replace(tags, QStringLiteral(" "));
    // Entities are decoded only once the tags are gone, so "&lt;b&gt;" ends as the visible text
    // "<b>" and is not removed as a tag.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(spaces, QStringLiteral(" "));
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

} // namespace orvanta
