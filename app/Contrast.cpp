/*
 * Measures how well two colours stand apart and picks drawing colours that stay readable.
 * RouteColour and WarningColour share one method: they mix the wanted colour with a fallback in
 * small steps, measure each mix with ContrastRatio and return the first that passes.
 */
#include "app/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// An sRGB channel made linear.
double LinearChannel(double d)
{
    return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
}

}  // namespace

CRgbColour RgbColourOfBytes(std::uint8_t nRed, std::uint8_t nGreen, std::uint8_t nBlue)
{
    return {nRed / 255.0, nGreen / 255.0, nBlue / 255.0};
}

double RelativeLuminance(const CRgbColour& colour)
{
    return 0.2126 * LinearChannel(colour.dRed) + 0.7152 * LinearChannel(colour.dGreen)
           + 0.0722 * LinearChannel(colour.dBlue);
}

double ContrastRatio(const CRgbColour& a, const CRgbColour& b)
{
    const double dA = RelativeLuminance(a), dB = RelativeLuminance(b);
    // The 0.05 also keeps the divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

// Mixes the encoded sRGB values, not linear light; a dShare outside 0 to 1 is not clamped.
CRgbColour MixColours(const CRgbColour& a, const CRgbColour& b, double dShare)
{
    return {a.dRed + (b.dRed - a.dRed) * dShare, a.dGreen + (b.dGreen - a.dGreen) * dShare,
            a.dBlue + (b.dBlue - a.dBlue) * dShare};
}

CRgbColour RouteColour(const CRgbColour& wanted, const CRgbColour& toward, const CRgbColour& sea,
                       const CRgbColour& land)
{
    // Stops at nine tenths, as ten would be toward itself, returned below without a test.
    for (int nTenths = 0; nTenths < 10; ++nTenths) {
        const CRgbColour colour = MixColours(wanted, toward, nTenths / 10.0);
        if (ContrastRatio(colour, sea) >= kMinGraphicContrast && ContrastRatio(colour, land) >= kMinGraphicContrast)
            return colour;
    }
    return toward;
}


bool IsWarningLine(std::string_view line)
{
    return line.starts_with("Warning:") || line.starts_with("warning:");
}

CRgbColour WarningColour(const CRgbColour& background, const CRgbColour& text)
{
    // Pure red stands 5.25:1 on black and 4:1 on white: the text colour
    // darkens it on a light window and lightens it on a dark one.
    const CRgbColour red{1, 0, 0};
    // Black text on white: step 0 gives 4.0, step 1 about 4.39, step 2 about 4.83, so {0.9, 0, 0}
    // is returned.
    for (int nStep = 0; nStep < 20; ++nStep) {
        const CRgbColour colour = MixColours(red, text, nStep / 20.0);
        if (ContrastRatio(colour, background) >= kMinTextContrast)
            return colour;
    }
    return text;
}
