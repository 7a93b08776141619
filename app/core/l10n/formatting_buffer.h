#pragma once

// What the formatters share: one output buffer and the readers of a value's
// text. For app_formatters*.cpp only.

#include "core/json.h"

#include <QString>

#include <charconv>
#include <optional>
#include <string_view>

namespace orvanta::formatting {

inline constexpr char16_t faZero = u'\u06F0';

inline const QString& dash()
{
    static const QString text = QStringLiteral("-");
    return text;
}

// One output buffer filled front to back; the size is known before writing.
class Writer
{
public:
    explicit Writer(qsizetype size)
        : m_text(size, Qt::Uninitialized)
        , m_out(reinterpret_cast<char16_t*>(m_text.data()))
    {
    }

    void put(char16_t c) { *m_out++ = c; }
    void put(std::u16string_view s)
    {
        for (char16_t c : s)
            *m_out++ = c;
    }
    void text(QStringView s)
    {
        for (QChar c : s)
            *m_out++ = c.unicode();
    }
    void digit(int value, bool fa) { *m_out++ = char16_t((fa ? faZero : u'0') + value); }
    // Zero-padded to at least minWidth digits.
    void number(int value, int minWidth, bool fa)
    {
        if (value < 0)
            put(u'-');
        const unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        char buf[16];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
        for (int i = int(end - buf); i < minWidth; ++i)
            digit(0, fa);
        for (const char* p = buf; p != end; ++p)
            digit(*p - '0', fa);
    }
    QString take() { return std::move(m_text); }

private:
    QString m_text;
    char16_t* m_out;
};

inline std::optional<QString> textOf(const Json& value)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return json::text(value);
}

inline std::optional<QString> textOf(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace orvanta::formatting
