/*
 * Turns amounts, counts, phone numbers and text of mixed direction into what the interface shows,
 * in Persian or English form. The number methods ask isFa() for the language and pass it down with
 * a suffix; formatInteger() and formatReal() produce plain ASCII digits, and composeNumber() then
 * groups them and maps them to the language. The other methods work on finished text, replacing
 * digits or separators or adding invisible direction characters. No result is cached, so text made
 * before a change of language has to be formatted again.
 */
#include "core/l10n/app_formatters.h"

#include "core/l10n/formatting_buffer.h"
#include "core/l10n/locale_controller.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>
#include <string_view>

namespace orvanta {

namespace {

using formatting::dash;
using formatting::faZero;
using formatting::textOf;
using formatting::Writer;

constexpr char16_t arZero = u'\u0660';
constexpr char16_t faGroup = u'\u066C';
constexpr char16_t faDecimal = u'\u066B';
constexpr char16_t lrm = u'\u200E';
constexpr char16_t minusSign = u'\u2212';
// Unicode isolates: U+2066 sets its content left to right, U+2068 takes the direction from the
// first strong character inside, and U+2069 closes either one. An opening character always needs
// its closing one, or the isolate runs on to the end of the paragraph.
constexpr char16_t lri = u'\u2066';
constexpr char16_t fsi = u'\u2068';
constexpr char16_t pdi = u'\u2069';

constexpr std::u16string_view faCurrency = u" \u062A\u0648\u0645\u0627\u0646"; // " تومان"
constexpr std::u16string_view enCurrency = u" Toman";

bool isFaDigit(char16_t c) { return c >= faZero && c <= faZero + 9; }
bool isArDigit(char16_t c) { return c >= arZero && c <= arZero + 9; }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Groups the ASCII integer digits by three and maps digits and separators to
// the language in one pass; the caller's suffix is appended.
QString composeNumber(bool negative, std::string_view whole, std::string_view fraction, bool fa,
                      std::u16string_view suffix)
{
    // One separator for every full three digits after the first: 7 digits give (7 - 1) / 3 = 2,
    // and 3 digits give 0.
    const qsizetype groups = (qsizetype(whole.size()) - 1) / 3;
    const qsizetype sign = negative ? (fa ? 2 : 1) : 0;
    // Counts exactly the characters put below, so a new put() needs its share here. "-1,234,567"
    // counts 1 + 7 + 2 = 10 before the suffix.
    const qsizetype size = sign + qsizetype(whole.size()) + groups
        + (fraction.empty() ? 0 : 1 + qsizetype(fraction.size())) + qsizetype(suffix.size());
    Writer out(size);
    if (negative) {
        if (fa) {
            // The mark is invisible and strongly left to right; it keeps the minus on the left of
            // the digits within a right-to-left line.
            out.put(lrm);
            out.put(minusSign);
        } else {
            out.put(u'-');
        }
    }
    const char16_t zero = fa ? faZero : u'0';
    const char16_t group = fa ? faGroup : u',';
    // Length of the first group: 7 digits give 1, as in "1,234,567". For 6 digits the remainder is
    // 0 and becomes 3, since a separator would otherwise come before the first digit.
    qsizetype untilGroup = qsizetype(whole.size()) % 3;
    if (untilGroup == 0)
        untilGroup = 3;
    for (char c : whole) {
        if (untilGroup == 0) {
            out.put(group);
            untilGroup = 3;
        }
        out.put(char16_t(zero + (c - '0')));
        --untilGroup;
    }
    if (!fraction.empty()) {
        out.put(fa ? faDecimal : u'.');
        for (char c : fraction)
            out.put(char16_t(zero + (c - '0')));
    }
    out.put(suffix);
    return out.take();
}

QString formatInteger(qint64 value, bool fa, std::u16string_view suffix)
{
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    // The largest 64-bit magnitude has 20 digits, so the conversion cannot run out of room and ec
    // needs no check.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    return composeNumber(negative, std::string_view(buf, size_t(end - buf)), {}, fa, suffix);
}

QString formatNonFinite(double value, bool fa, std::u16string_view suffix)
{
    QString text;
    // NaN is tested first: it fails every comparison and would otherwise end up as infinity.
    if (std::isnan(value))
        text = QStringLiteral("NaN");
    else if (value < 0)
        text = fa ? QStringLiteral("\u200E\u2212\u221E") : QStringLiteral("-\u221E");
    else
        text = QStringLiteral("\u221E");
    text.append(QStringView(suffix));
    return text;
}

// A real with at most three fraction digits, trailing zeros dropped.
QString formatReal(double value, bool fa, std::u16string_view suffix)
{
    if (!std::isfinite(value))
        return formatNonFinite(value, fa, suffix);
    // The bound lies below 2^63, about 9.223e18, so the cast stays in range. A negative zero also
    // comes this way and loses its sign.
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return formatInteger(qint64(value), fa, suffix);
    // The largest double has 309 digits before the point; with the point and three decimals that
    // makes 313 characters. The sign is left out here and passed on separately.
    char buf[340];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 3);
    std::string_view text(buf, size_t(end - buf));
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // 1234.5 is written as "1234.500" and keeps the fraction "5". For -0.0004 the text is "0.000":
    // the fraction becomes empty and the whole part is zero, so the minus is dropped below.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && (fraction.size() > 0 || whole.find_first_not_of('0') != std::string_view::npos);
    return composeNumber(negative, whole, fraction, fa, suffix);
}

} // namespace

// ---- numbers ----------------------------------------------------------------

bool AppFormatters::isFa()
{
    // Until a controller exists, the Persian form is used.
    const LocaleController* controller = LocaleController::current();
    return !controller || controller->isFa();
}

QString AppFormatters::money(double amount)
{
    const bool fa = isFa();
    const auto suffix = fa ? faCurrency : enCurrency;
    // std::round takes halves away from zero.
    const double rounded = std::round(amount);
    // 2.5 becomes 3 and -2.5 becomes -3. Amounts too large for the cast, and NaN or infinities, go
    // through formatReal(), which needs no integer.
    if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18)
        return formatInteger(qint64(rounded), fa, suffix);
    return formatReal(rounded, fa, suffix);
}

QString AppFormatters::money(qint64 amount)
{
    const bool fa = isFa();
    // Never passes through double, so amounts beyond 2^53 keep their exact digits.
    return formatInteger(amount, fa, fa ? faCurrency : enCurrency);
}

QString AppFormatters::integer(double value)
{
    return formatReal(value, isFa(), {});
}

QString AppFormatters::integer(qint64 value)
{
    return formatInteger(value, isFa(), {});
}

QString AppFormatters::plainNumber(qint64 value)
{
    // Without group separators, and a minus stays the ASCII "-", since toFaDigits() changes digits
    // only.
    const QString digits = QString::number(value);
    return isFa() ? toFaDigits(digits) : digits;
}

QString AppFormatters::joined(const QStringList& parts)
{
    return mendSeparators(parts.join(QStringLiteral(" · ")));
}

// In Persian, a middle dot with a Persian or Arabic digit as its nearest visible neighbour on
// either side becomes a Persian comma, because the dot is easily read as a zero there. Joins
// between words keep their dot.
QString AppFormatters::mendSeparators(const QString& text)
{
    if (!isFa())
        return text;
    static const QString dot = QStringLiteral(" · ");
    // The nearest visible character on one side of a join: past spaces and
    // the invisible direction marks and isolates.
    const auto beside = [&text](qsizetype at, int step) {
        for (; at >= 0 && at < text.size(); at += step) {
            const QChar c = text.at(at);
            if (!c.isSpace() && c.category() != QChar::Other_Format)
                return c.unicode();
        }
        // The end of the text was reached; 0 is no digit, so this side does not ask for a comma.
        return char16_t(0);
    };
    QString mended;
    qsizetype done = 0;
    // Everything before done is already in mended. A join that keeps its dot leaves done alone, so
    // its text is copied along with the next replaced join or with the tail.
    for (qsizetype at = text.indexOf(dot); at >= 0; at = text.indexOf(dot, at + dot.size())) {
        const char16_t before = beside(at - 1, -1);
        const char16_t after = beside(at + dot.size(), 1);
        if (!isFaDigit(before) && !isArDigit(before) && !isFaDigit(after) && !isArDigit(after))
            continue;
        mended += QStringView(text).mid(done, at - done);
        mended += QStringLiteral("، ");
        done = at + dot.size();
    }
    // A replacement moves done past a separator, so 0 means that nothing was replaced.
    if (done == 0)
        return text;
    mended += QStringView(text).mid(done);
    return mended;
}

// ---- direction ---------------------------------------------------------------

QString AppFormatters::leftToRight(const QString& value)
{
    // Stays empty, so that callers testing for an empty text are not misled by two invisible
    // characters.
    if (value.isEmpty())
        return value;
    return QChar(lri) + value + QChar(pdi);
}

QString AppFormatters::handle(const QString& name)
{
    // "shop" and "@shop" both show as "@shop".
    return leftToRight(name.startsWith(QLatin1Char('@')) ? name : QLatin1Char('@') + name);
}

QString AppFormatters::isolated(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(fsi) + text + QChar(pdi);
}

// Copies the text piece by piece and puts an isolate around each match; visible characters stay
// the same and in the same order. The link pattern stops at isolate characters, so it does not
// swallow the closing mark of a link that is already wrapped.
QString AppFormatters::isolateLeftToRightRuns(const QString& text)
{
    // A link, an e-mail, a "/command" or "@handle" that starts a word, a
    // phone number with its "+" and digit groups, or one that starts with its
    // 0 and is written in groups ("0935 000 1122": a right-to-left line would
    // put its last group first).
    static const QRegularExpression runs(QStringLiteral(R"((?:https?://[^\s\x{2066}-\x{2069}]+)"
                                                        R"(|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"
                                                        R"(|(?<![\w/@])[/@][A-Za-z0-9_][A-Za-z0-9_.]*)"
                                                        R"(|\+[0-9\x{06F0}-\x{06F9}](?:[ -]?[0-9\x{06F0}-\x{06F9}])+)"
                                                        R"(|(?<![\w\x{06F0}-\x{06F9}])[0\x{06F0}][0-9\x{06F0}-\x{06F9}]{2,}(?:[ -][0-9\x{06F0}-\x{06F9}]{2,})+))"));
    QString out;
    qsizetype at = 0;
    for (auto it = runs.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        // Already inside an isolate or embedding of its own.
        const bool marked = start > 0 && (text[start - 1] == QChar(lri) || text[start - 1] == QChar(fsi) || text[start - 1] == QChar(0x202A));
        out += text.mid(at, start - at);
        QString run = match.captured();
        // A sentence's full stop after a link is no part of it.
        qsizetype trailing = 0;
        // Counted from the end of the run: "@shop." is split into "@shop" and ".". The tail is
        // added after the isolate and so follows the direction of the surrounding sentence.
        while (trailing < run.size() && QStringLiteral(".,،؛:!?)").contains(run[run.size() - 1 - trailing]))
            ++trailing;
        const QString tail = run.right(trailing);
        run.chop(trailing);
        // A run that is already marked is copied as it is; otherwise formatting the same text
        // twice would nest one isolate in another.
        out += (marked ? run : leftToRight(run)) + tail;
        at = match.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

// ---- digits -----------------------------------------------------------------

QString AppFormatters::toEnDigits(const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !isFaDigit(in[first]) && !isArDigit(in[first]))
        ++first;
    // Without such a digit the text itself is returned, which shares its data and copies nothing.
    if (first == size)
        return text;

    QString result = text;
    // data() detaches the copy, so writing through out leaves text unchanged and in still shows
    // the original characters. Each digit replaces exactly one code unit, so positions match in
    // both.
    auto* out = reinterpret_cast<char16_t*>(result.data());
    // A digit counts only when it is a whole user-perceived character: a
    // combining mark after it (or a prepended sign before it) keeps it as is.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = in[i];
        const bool fa = isFaDigit(c);
        if (!fa && !isArDigit(c))
            continue;
        // Both edges of the digit must be boundaries, at i and at i + 1; these digits take a
        // single UTF-16 unit. They are tested on the original text.
        graphemes.setPosition(i);
        if (!graphemes.isAtBoundary())
            continue;
        graphemes.setPosition(i + 1);
        if (!graphemes.isAtBoundary())
            continue;
        out[i] = char16_t(u'0' + (c - (fa ? faZero : arZero)));
    }
    return result;
}

// Maps ASCII digits only, one for one and without the grapheme test of toEnDigits(). Arabic
// digits, signs and separators stay as they are.
QString AppFormatters::toFaDigits(const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !isAsciiDigit(in[first]))
        ++first;
    if (first == size)
        return text;

    QString result = text;
    auto* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = first; i < size; ++i) {
        if (isAsciiDigit(out[i]))
            out[i] = char16_t(faZero + (out[i] - u'0'));
    }
    return result;
}

// ---- phone numbers ------------------------------------------------------------

QString AppFormatters::phoneDisplay(const std::optional<QString>& text)
{
    // The dash for a missing number is returned without an isolate.
    if (!text || text->isEmpty())
        return dash();
    QString digits;
    digits.reserve(text->size());
    // Drops everything but ASCII digits, including a leading "+" and any spaces or hyphens typed
    // into the number.
    for (QChar c : *text) {
        if (isAsciiDigit(c.unicode()))
            digits.append(c);
    }
    QString shown;
    // An 11-digit number starting with 09 is grouped 4-3-4: 09001234567 becomes "0900 123 4567".
    // Other lengths stay in one piece.
    if (digits.size() == 11 && digits.startsWith(QLatin1String("09"))) {
        shown = digits.left(4) + u' ' + digits.mid(4, 3) + u' ' + digits.mid(7);
    } else if (!digits.isEmpty()) {
        shown = digits;
    } else {
        // Without a single ASCII digit there is nothing to group, so the text is shown as it came.
        shown = *text;
    }
    // Comes after the grouping, which looks for an ASCII "09".
    if (isFa())
        shown = toFaDigits(shown);
    // The isolate keeps the groups in order; a right-to-left line could otherwise show the last
    // one first.
    return QChar(lri) + shown + QChar(pdi);
}

QString AppFormatters::phoneDisplay(const QString& text)
{
    // The explicit optional selects the overload above; passing text directly would call this same
    // method without end.
    return phoneDisplay(std::optional<QString>(text));
}

QString AppFormatters::phoneDisplay(const char* text)
{
    return phoneDisplay(textOf(text));
}

QString AppFormatters::phoneDisplay(const Json& value)
{
    return phoneDisplay(textOf(value));
}

} // namespace orvanta
