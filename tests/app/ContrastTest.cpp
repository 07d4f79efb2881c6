#include <gtest/gtest.h>

#include "app/Contrast.h"

namespace {

constexpr CRgbColour kBlack{0, 0, 0};
constexpr CRgbColour kWhite{1, 1, 1};

CRgbColour Grey(std::uint8_t n)
{
    return RgbColourOfBytes(n, n, n);
}

}  // namespace

// Pairs whose ratios WCAG's own tools publish, to two places.
TEST(ContrastRatio, KnownPairs)
{
    struct Row {
        const char* name;
        CRgbColour a, b;
        double dRatio;
    };
    const Row rows[] = {
        {"black on white", kBlack, kWhite, 21.0},
        {"white on white", kWhite, kWhite, 1.0},
        {"#777777 on white, just short of 4.5", Grey(0x77), kWhite, 4.48},
        {"#767676 on white, the lightest grey at 4.5", Grey(0x76), kWhite, 4.54},
        {"#595959 on white", Grey(0x59), kWhite, 7.00},
        {"#767676 on black", Grey(0x76), kBlack, 4.62},
        {"red on white", RgbColourOfBytes(0xff, 0, 0), kWhite, 4.00},
        {"blue on white", RgbColourOfBytes(0, 0, 0xff), kWhite, 8.59},
        {"lime on black", RgbColourOfBytes(0, 0xff, 0), kBlack, 15.30},
        {"#7a7a7a on #efefef, a theme's grey text", Grey(0x7a), Grey(0xef), 3.73},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(ContrastRatio(row.a, row.b), row.dRatio, 0.005);
        EXPECT_DOUBLE_EQ(ContrastRatio(row.b, row.a), ContrastRatio(row.a, row.b));  // either way round
    }
}

TEST(RelativeLuminance, FromBlackToWhite)
{
    EXPECT_DOUBLE_EQ(RelativeLuminance(kBlack), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(kWhite), 1.0);
    // The channels weigh by how bright the eye sees them.
    EXPECT_NEAR(RelativeLuminance(RgbColourOfBytes(0xff, 0, 0)), 0.2126, 1e-9);
    EXPECT_NEAR(RelativeLuminance(RgbColourOfBytes(0, 0xff, 0)), 0.7152, 1e-9);
    EXPECT_NEAR(RelativeLuminance(RgbColourOfBytes(0, 0, 0xff)), 0.0722, 1e-9);
    // Below the knee (10/255) the curve is a straight line.
    EXPECT_NEAR(RelativeLuminance(Grey(10)), 10 / 255.0 / 12.92, 1e-12);
}

namespace {

// The route and its dots stand 3:1 against sea and land in light, dark and
// high-contrast themes: the theme's highlight where it does, else moved
// towards the text colour until it does.
TEST(RouteColour, StandsOutAgainstSeaAndLandInEveryTheme)
{
    const auto rgb = [](unsigned nHex) {
        return RgbColourOfBytes(static_cast<std::uint8_t>(nHex >> 16), static_cast<std::uint8_t>(nHex >> 8),
                                static_cast<std::uint8_t>(nHex));
    };
    struct {
        const char* name;
        CRgbColour highlight, text, sea;
        bool bHighlightKept;
    } const rows[] = {
        {"light (Fusion)", rgb(0x308CC6), rgb(0x000000), rgb(0xFFFFFF), false},
        {"light, a dark highlight", rgb(0x0050A0), rgb(0x000000), rgb(0xFFFFFF), true},
        {"dark, a grey highlight", rgb(0x3C3C3C), rgb(0xFFFFFF), rgb(0x2A2A2A), false},
        {"dark (Fusion)", rgb(0x2A82DA), rgb(0xFFFFFF), rgb(0x191919), true},
        {"high contrast black", rgb(0x1AEBFF), rgb(0xFFFFFF), rgb(0x000000), true},
        {"high contrast white", rgb(0x37006E), rgb(0x000000), rgb(0xFFFFFF), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CRgbColour land = MixColours(row.sea, row.text, 0.12);
        const CRgbColour route = RouteColour(row.highlight, row.text, row.sea, land);
        EXPECT_GE(ContrastRatio(route, row.sea), kMinGraphicContrast);
        EXPECT_GE(ContrastRatio(route, land), kMinGraphicContrast);
        const bool bKept = route.dRed == row.highlight.dRed && route.dGreen == row.highlight.dGreen &&
                           route.dBlue == row.highlight.dBlue;
        EXPECT_EQ(bKept, row.bHighlightKept);
    }
}

}  // namespace

// Warnings stand out in red and are still read with ease: 4.5:1 against the
// window in light, dark and high-contrast themes, redder than they are green
// or blue wherever a red can reach 4.5:1 at all.
TEST(WarningColour, ARedReadOnEveryTheme)
{
    struct Row {
        const char* name;
        CRgbColour window, text;
        bool bRed;  // a red is still possible
    };
    const Row rows[] = {
        {"light: black on #efefef", Grey(0xef), kBlack, true},
        {"light: black on white", kWhite, kBlack, true},
        {"dark: #eeeeee on #2b2b2b", Grey(0x2b), Grey(0xee), true},
        {"dark: white on #353535", Grey(0x35), kWhite, true},
        {"high contrast: white on black", kBlack, kWhite, true},
        {"high contrast: black on white", kWhite, kBlack, true},
        {"a grey text on grey, where nothing reaches 4.5", Grey(0x80), Grey(0x40), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CRgbColour colour = WarningColour(row.window, row.text);
        if (!row.bRed) {
            EXPECT_DOUBLE_EQ(colour.dRed, row.text.dRed);  // the text colour itself
            continue;
        }
        EXPECT_GE(ContrastRatio(colour, row.window), kMinTextContrast);
        EXPECT_GT(colour.dRed, colour.dGreen + 0.25);
        EXPECT_DOUBLE_EQ(colour.dGreen, colour.dBlue);
    }
    // Red itself where it already stands 4.5:1.
    const CRgbColour onBlack = WarningColour(kBlack, kWhite);
    EXPECT_DOUBLE_EQ(onBlack.dRed, 1.0);
    EXPECT_DOUBLE_EQ(onBlack.dGreen, 0.0);
}

TEST(IsWarningLine, TheTwoSpellings)
{
    EXPECT_TRUE(IsWarningLine("Warning: waypoint 3 is 4000 km from its neighbours"));
    EXPECT_TRUE(IsWarningLine("warning: the plan names no departure runway"));
    EXPECT_FALSE(IsWarningLine("6 waypoints written to /tmp/EGLL-LFPG.FP"));
    EXPECT_FALSE(IsWarningLine(" Warning: not at the start"));
    EXPECT_FALSE(IsWarningLine(""));
}
