/*
 * Turns launch arguments from UTF-16 into UTF-8 and picks the first one that is a link for the
 * app. The conversion joins surrogate pairs by hand and rejects an argument with a lone half.
 * launchLink() works on UTF-8 arguments and applies isAppLink(), the same test offered to other
 * callers.
 */
#include "arguments.h"

#include <QUrl>

#include <optional>

namespace orvanta::host {

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// U+00E9 takes the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void appendUtf8(QByteArray& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.append(char(codePoint));
    } else if (codePoint < 0x800) {
        out.append(char(0xC0 | (codePoint >> 6)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.append(char(0xE0 | (codePoint >> 12)));
        out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.append(char(0xF0 | (codePoint >> 18)));
        out.append(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(char(0x80 | (codePoint & 0x3F)));
    }
}

std::optional<QByteArray> toUtf8(const std::u16string& text)
{
    QByteArray out;
    out.reserve(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
                return std::nullopt;
            const char16_t low = text[++i];
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The index already
            // stands on the low half, so the loop moves on past the pair.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

QList<QByteArray> utf16ArgumentsToUtf8(const QList<std::u16string>& arguments)
{
    QList<QByteArray> result;
    result.reserve(arguments.size());
    for (const std::u16string& argument : arguments)
        result.append(toUtf8(argument).value_or(QByteArray()));
    return result;
}

bool isAppLink(const QString& text)
{
    const QString link = text.trimmed();
    // Routes are accepted before URL parsing, since they carry no scheme.
    if (link.startsWith(QLatin1Char('/')))
        return true;
    // StrictMode refuses malformed links instead of repairing them; the scheme may be in any case.
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("orvanta"), Qt::CaseInsensitive) == 0;
}

QString launchLink(const QList<QByteArray>& arguments)
{
    for (const QByteArray& raw : arguments) {
        const QString argument = QString::fromUtf8(raw).trimmed();
        if (isAppLink(argument))
            return argument;
    }
    return {};
}

} // namespace orvanta::host
