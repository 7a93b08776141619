/*
 * Converts colours between sRGB and hue, chroma and tone, where hue and chroma come from CAM16 and
 * tone is L*. Going in, a colour is made linear, turned to XYZ and then to adapted cone responses,
 * which give hue and chroma, while its luminance Y gives the tone. Going out, the tone fixes Y, a
 * search finds the lightness J that reaches it, and chroma is lowered until the result fits sRGB.
 * Both directions share one set of viewing conditions, and linear RGB and XYZ run on a 0..100
 * scale throughout.
 */
#include "core/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvanta {

namespace {

using Vec3 = std::array<double, 3>;

constexpr Vec3 whitePointD65 = {95.047, 100.0, 108.883};

constexpr double pi = std::numbers::pi;

// Each row of m is dotted with v, so in a nested call the inner matrix is applied first.
Vec3 multiply(const Vec3& v, const std::array<Vec3, 3>& m)
{
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
            v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

// The middle row gives luminance Y. It sums to 1, so white at (100, 100, 100) has Y = 100.
constexpr std::array<Vec3, 3> srgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// Inverse of srgbToXyz: change one and the other must follow, or colours no longer survive a round
// trip.
constexpr std::array<Vec3, 3> xyzToSrgb = {{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

constexpr std::array<Vec3, 3> xyzToCam16Rgb = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

constexpr std::array<Vec3, 3> cam16RgbToXyz = {{
    {1.86206786, -1.01125463, 0.14918677},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.01584150, -0.03412294, 1.04996444},
}};

// sRGB channel 0..255 to linear 0..100.
double linearized(int channel)
{
    const double n = channel / 255.0;
    // The cut is 0.0031308 * 12.92, the point where delinearized() changes branch, so both
    // directions use the same segment for a channel.
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Linear 0..100 to an sRGB channel 0..255.
int delinearized(double component)
{
    const double n = component / 100.0;
    const double v = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // The clamp absorbs the slack that inGamut() allows: -0.01 becomes about -0.33 here and rounds
    // to 0.
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

// The straight part meets the cube root at t = e, where both give 6/29, which is L* 8.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// Example: L* 50 gives (66 / 116) cubed, about 0.184, so Y is about 18.4.
double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }
double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
    // 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

// CAM16 default viewing conditions: D65, adapting luminance from L* 50,
// background L* 50, average surround, illuminant not discounted.
struct ViewingConditions
{
    // make() fills these by position, so the order here must match its return list. There ncb
    // takes the same value as nbb, and nc takes the surround factor f.
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        const double adaptingLuminance = (200.0 / pi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = multiply(whitePointD65, xyzToCam16Rgb);
        const double f = 0.8 + surround / 10.0;
        // With surround 2.0, f is 1.0 and the first branch gives c = 0.69.
        const double c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Per-channel gains between full adaptation to the white point (100 / rgbW) and none (1),
        // weighted by d, here about 0.85.
        const Vec3 rgbD = {d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                           d * (100.0 / rgbW[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / whitePointD65[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            // White goes through the same compression as colours in Hct::fromColor(), so aw is the
            // response that corresponds to J = 100.
            const double af = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// Linear sRGB (0..100) of a CAM16 colour given by J, chroma and hue.
Vec3 linearRgbFromJch(double j, double chroma, double hue)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    // Guards the division at J = 0. Zero alpha makes t, and so a and b, zero.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Solves the definition of t in Hct::fromColor() for the length of the (a, b) vector along the
    // hue.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 rgbA = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF;
    for (int i = 0; i < 3; ++i) {
        // Undoes the compression 400 * af / (af + 27.13). A response beyond 400 would make the
        // base negative and std::pow return NaN, so it is held at 0.
        const double base = std::max(0.0, 27.13 * std::fabs(rgbA[i]) / (400.0 - std::fabs(rgbA[i])));
        const double cone = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        rgbF[i] = cone / vc.rgbD[i];
    }
    return multiply(multiply(rgbF, cam16RgbToXyz), xyzToSrgb);
}

double yOfLinearRgb(const Vec3& rgb)
{
    return srgbToXyz[1][0] * rgb[0] + srgbToXyz[1][1] * rgb[1] + srgbToXyz[1][2] * rgb[2];
}

bool inGamut(const Vec3& rgb)
{
    constexpr double slack = 0.01;
    // The slack lets rounding noise from the solver pass at the gamut edge. A NaN channel fails
    // the comparison and counts as out of gamut.
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= -slack && v <= 100.0 + slack; });
}

// The colour of this hue and chroma whose luminance is y. Luminance grows with
// J at a fixed hue and chroma (roughly as J squared), so Newton's method
// usually lands in a few steps; bisection is the fallback.
Vec3 solveForY(double y, double chroma, double hue)
{
    constexpr double tolerance = 1e-6;
    double j = std::sqrt(y) * 11.0;
    for (int i = 0; i < 8 && j > 0.0; ++i) {
        const Vec3 rgb = linearRgbFromJch(j, chroma, hue);
        const double jY = yOfLinearRgb(rgb);
        if (std::fabs(jY - y) < tolerance)
            return rgb;
        // The step below divides by jY, so a luminance of zero or less goes to bisection.
        if (jY <= 0.0)
            break;
        // If Y grows as J squared, its slope is 2Y / J. Example: J = 50 with jY = 20 and y = 18
        // moves to 47.5.
        j -= (jY - y) * j / (2.0 * jY);
    }
    double low = 0.0;
    double high = 100.0;
    // A saturated colour may need a J above 100 to reach a light tone.
    while (yOfLinearRgb(linearRgbFromJch(high, chroma, hue)) < y && high < 1000.0)
        high *= 2.0;
    Vec3 rgb{};
    // The bracket is at most 1600 wide, since high doubles from 100 and stops once past 1000. If
    // the tolerance is never met, the last midpoint's colour is returned.
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        rgb = linearRgbFromJch(mid, chroma, hue);
        const double midY = yOfLinearRgb(rgb);
        if (std::fabs(midY - y) < tolerance)
            break;
        (midY < y ? low : high) = mid;
    }
    return rgb;
}

QColor fromLinear(const Vec3& rgb)
{
    return QColor(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

} // namespace

Hct Hct::fromColor(const QColor& color)
{
    // Converts other colour specs such as HSV first. Alpha is not carried into the result.
    const QColor rgb = color.toRgb();
    const Vec3 linear = {linearized(rgb.red()), linearized(rgb.green()), linearized(rgb.blue())};
    const Vec3 xyz = multiply(linear, srgbToXyz);
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 cone = multiply(xyz, xyzToCam16Rgb);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::fabs(d) / 100.0, 0.42);
        // Compresses the magnitude and restores the sign, because a cone response can be negative
        // and std::pow needs a non-negative base here.
        rgbA[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // Cosine repeats every 360 degrees, so linearRgbFromJch() gets the same eHue from the plain
    // hue.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, which ends with hue 0 and chroma 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    // Tone comes from Y, not from J, which is why toColor() has to search for J.
    return {hue, chroma, lstarFromY(xyz[1])};
}

QColor Hct::toColor() const
{
    if (tone <= 0.0001)
        return QColor(0, 0, 0);
    if (tone >= 99.9999)
        return QColor(255, 255, 255);
    const double y = yFromLstar(tone);
    const double h = sanitizeDegrees(hue);
    // Greys need no search: tone 50 gives Y of about 18.4 and channel value 119.
    if (chroma < 0.0001) {
        const int grey = delinearized(y);
        return QColor(grey, grey, grey);
    }
    const Vec3 wanted = solveForY(y, chroma, h);
    if (inGamut(wanted))
        return fromLinear(wanted);
    // Out of gamut: the largest chroma the gamut holds at this hue and tone.
    double low = 0.0;
    double high = chroma;
    // Starts from the zero-chroma colour of this tone, so there is a result even if no midpoint
    // fits.
    Vec3 best = solveForY(y, 0.0, h);
    // Keeps low at a chroma that fits and high at one that does not. Hue and tone stay fixed, and
    // 30 halvings narrow a chroma of 100 to about 1e-7.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2.0;
        const Vec3 rgb = solveForY(y, mid, h);
        if (inGamut(rgb)) {
            best = rgb;
            low = mid;
        } else {
            high = mid;
        }
    }
    return fromLinear(best);
}

} // namespace orvanta
