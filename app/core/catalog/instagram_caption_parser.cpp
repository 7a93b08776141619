/*
 * Turns a free-form caption into a product's name, description and price in toman. parse() trims
 * the caption once, then hands its first line to truncate() and the whole text to extractPrice().
 * An empty caption is no error: it gives the default name, no description and no price.
 */
#include "core/catalog/instagram_caption_parser.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

const QString kDefaultName = QStringLiteral("محصول اینستاگرام");

} // namespace

InstagramCaptionParsed InstagramCaptionParser::parse(const QString& caption)
{
    const QString text = caption.trimmed();
    if (text.isEmpty())
        return {kDefaultName, QString(), std::nullopt};
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return {firstLine.isEmpty() ? kDefaultName : truncate(firstLine), text, extractPrice(text)};
}

QString InstagramCaptionParser::truncate(const QString& text)
{
    if (text.size() <= maxNameLength)
        return text;
    // One unit is kept back for the ellipsis: 189 + 1 = 190.
    qsizetype cut = maxNameLength - 1;
    // An emoji (a surrogate pair) at the cut goes whole.
    if (text.at(cut - 1).isHighSurrogate())
        ++cut;
    return text.left(cut) + QChar(0x2026);
}

std::optional<double> InstagramCaptionParser::extractPrice(const QString& caption)
{
    // "ت" counts only as a word of its own, so "۲ تا ۴ روز" is no price.
    static const QRegularExpression amount(
        QStringLiteral("([0-9\\x{06F0}-\\x{06F9}][0-9\\x{06F0}-\\x{06F9},\\x{060C}]*)\\s*(تومان|ریال|ت\\.?(?!\\p{L}))"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = amount.match(caption);
    if (!match.hasMatch())
        return std::nullopt;
    QString digits;
    for (const QChar c : match.captured(1)) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            digits += QChar(u'0' + (c.unicode() - 0x06F0));
        else if (c != QLatin1Char(',') && c != QChar(0x060C))
            digits += c;
    }
    bool ok = false;
    double value = digits.toDouble(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    // Ten rials make one toman, so 50000 ریال gives 5000.
    if (match.captured(2) == QStringLiteral("ریال"))
        value /= 10;
    return value;
}

} // namespace orvanta
