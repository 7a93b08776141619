/*
 * Turns what the user types into the phone number and code to send, and reads the sign-in
 * configuration from JSON. Digits are folded to ASCII first, so the prefix and length checks meet
 * one alphabet. isValid expects the output of normalize.
 */
#include "features/auth/login_phone.h"

#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

#include <stdexcept>

namespace orvanta::auth {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString digitsOnly(const QString& text)
{
    const QString ascii = AppFormatters::toEnDigits(text);
    QString out;
    out.reserve(ascii.size());
    for (const QChar c : ascii) {
        if (isAsciiDigit(c))
            out.append(c);
    }
    return out;
}

// Text form of a config value: strings as they are, numbers written out.
std::optional<QString> textOf(const Json& value)
{
    // A missing field arrives as null too, so both give no value and the caller picks the
    // fallback.
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

} // namespace

QString LoginPhone::filterDigits(const QString& text, bool allowPlus, int maxLength)
{
    const QString ascii = AppFormatters::toEnDigits(text);
    QString out;
    out.reserve(ascii.size());
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        const QChar c = ascii.at(i);
        // The plus counts only at index 0 of the converted text, before anything is dropped, so "
        // +98" loses it.
        if (isAsciiDigit(c) || (allowPlus && c == u'+' && i == 0))
            out.append(c);
    }
    return out.left(maxLength);
}

QString LoginPhone::normalize(const QString& text)
{
    QString digits = digitsOnly(text);
    if (digits.startsWith(QLatin1String("00")))
        digits = digits.mid(2);
    // Runs after "00" is gone, so 00989123456789 and +98 912 345 6789 both arrive as 989123456789
    // and end as 09123456789.
    if (digits.startsWith(QLatin1String("98")) && digits.size() == 12)
        return QLatin1Char('0') + digits.mid(2);
    if (digits.startsWith(QLatin1Char('9')) && digits.size() == 10)
        return QLatin1Char('0') + digits;
    return digits;
}

bool LoginPhone::isValid(const QString& normalized, bool sandbox)
{
    static const QRegularExpression mobile(QStringLiteral("^09\\d{9}$"));
    static const QRegularExpression international(QStringLiteral("^[1-9]\\d{7,14}$"));
    // \d would also take other scripts' digits; the text is ASCII by now.
    for (const QChar c : normalized) {
        // This also stops a trailing newline, which $ alone would let through. Empty text passes
        // the loop but matches neither pattern.
        if (!isAsciiDigit(c))
            return false;
    }
    return mobile.match(normalized).hasMatch() || (sandbox && international.match(normalized).hasMatch());
}

QString LoginPhone::normalizeCode(const QString& text)
{
    return digitsOnly(text).trimmed();
}

QString LoginPhone::mask(const QString& phone)
{
    if (phone.size() < 11)
        return phone;
    // 09123456789 becomes 0912***6789.
    return phone.left(4) + QStringLiteral("***") + phone.mid(7);
}

OtpConfig OtpConfig::read(const Json& answer)
{
    return read(answer, OtpConfig{});
}

OtpConfig OtpConfig::read(const Json& answer, OtpConfig start)
{
    const Json none;
    const auto field = [&](const Json& object, const char* key) -> const Json& {
        if (!object.is_object())
            return none;
        const auto it = object.find(key);
        return it == object.end() ? none : *it;
    };
    const Json& legal = field(answer, "legal");
    if (!legal.is_null() && !legal.is_object())
        throw std::invalid_argument("legal is not an object");

    OtpConfig config = std::move(start);
    const Json& sandbox = field(answer, "sandbox");
    // Only a JSON true turns test mode on; a missing field, 1 or "true" turns it off, whatever the
    // start value.
    config.sandbox = sandbox.is_boolean() && sandbox.get<bool>();
    const auto it = answer.is_object() ? answer.find("sandbox_code") : answer.end();
    config.sandboxCode = answer.is_object() && it != answer.end() ? textOf(*it) : std::nullopt;

    // Only the title keeps its start value when missing; the other fields fall back to fixed
    // defaults.
    if (const std::optional<QString> title = textOf(field(legal, "title")))
        config.termsTitle = *title;
    config.termsContent = textOf(field(legal, "content")).value_or(QString());
    config.termsVersion = textOf(field(legal, "version")).value_or(QStringLiteral("1"));
    const Json& required = field(legal, "required");
    // Only an explicit false waives the terms.
    config.termsRequired = !(required.is_boolean() && !required.get<bool>());
    return config;
}

} // namespace orvanta::auth
