#pragma once

#include <QString>

namespace orvanta::dashboard {

// The Persian texts of the home screens are written in the source as UTF-16.
inline QString fa(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace orvanta::dashboard
