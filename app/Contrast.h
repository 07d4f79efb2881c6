#pragma once

#include <cstdint>
#include <string_view>

// The contrast of two colours as WCAG 2 measures it, for the text and lines
// the hosts draw in the theme's colours. Colours are sRGB, each channel from
// 0 to 1:
//   ContrastRatio({0, 0, 0}, {1, 1, 1})                         21 (black on white)
//   ContrastRatio(RgbColourOfBytes(0x76, 0x76, 0x76), {1, 1, 1})  4.54
struct CRgbColour {
    double dRed;
    double dGreen;
    double dBlue;
};

// The contrast small text needs to be read with ease: 4.5:1 (WCAG AA).
inline constexpr double kMinTextContrast = 4.5;

// A colour of 8-bit channels (0 to 255), as Windows' COLORREF holds them.
CRgbColour RgbColourOfBytes(std::uint8_t nRed, std::uint8_t nGreen, std::uint8_t nBlue);

// The relative luminance of colour: 0 for black, 1 for white.
double RelativeLuminance(const CRgbColour& colour);

// The contrast ratio of a and b, from 1 (the same luminance) to 21 (black
// and white), whichever of the two is the lighter.
double ContrastRatio(const CRgbColour& a, const CRgbColour& b);

// The contrast lines and dots need against what they are drawn over: 3:1
// (WCAG's for graphical objects).
inline constexpr double kMinGraphicContrast = 3.0;

// a moved towards b by dShare (0: a, 1: b), channel by channel.
CRgbColour MixColours(const CRgbColour& a, const CRgbColour& b, double dShare);

// A colour for the route and its dots, drawn over sea and land alike:
// wanted (the theme's highlight) when it stands kMinGraphicContrast against
// both, else wanted moved towards toward (the theme's text colour) by the
// least tenth that makes it so, and toward itself when none does:
//   a highlight #308CC6 over white sea and #E0E0E0 land      a darker blue
//   a highlight as grey as the land of a dark theme          nearly the text colour
CRgbColour RouteColour(const CRgbColour& wanted, const CRgbColour& toward, const CRgbColour& sea,
                       const CRgbColour& land);


// Whether line is a warning: it starts with "Warning:" or "warning:", as
// the route's findings and the reader's warnings do.
bool IsWarningLine(std::string_view line);

// The colour warning lines are drawn in on background, beside text in the
// theme's text colour: a red, moved towards text by the least twentieth that
// makes it stand kMinTextContrast against background, and text itself when
// none does:
//   black text on a light grey window       a dark red
//   white text on a dark grey window        a light red
//   white text on black (high contrast)     red itself
CRgbColour WarningColour(const CRgbColour& background, const CRgbColour& text);
