#pragma once

#include <QColor>

namespace orvanta {

// A colour as hue and chroma of CAM16 (default viewing conditions) and tone
// (CIE L*): the space the Material tonal palettes are defined in.
struct Hct
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromColor(const QColor& color);
    // The sRGB colour of this hue and tone; a chroma outside the gamut is
    // reduced to the largest one the gamut holds at that hue and tone.
    QColor toColor() const;
};

// Every tone of one hue and chroma.
class TonalPalette final
{
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {
    }

    QColor tone(double tone) const { return Hct{m_hue, m_chroma, tone}.toColor(); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

} // namespace orvanta
