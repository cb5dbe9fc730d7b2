/*
 * Pins down, as exact text and numbers, how colours and style settings become CSS, and how the
 * integer parsers and the error box text behave. Style tests start from a default StyleSettings,
 * change a few fields and compare the lines RebuildCss returns, so the order and wording of those
 * lines are part of the contract. The Modern tests read colours back out of the generated lines
 * with HtmlToColor and measure them with ContrastRatio, so they depend on both conversions being
 * right. The tests share no state and can run in any order.
 */
#include "styles.h"
#include "errors.h"
#include "integer.h"

#include <gtest/gtest.h>

#include <optional>

namespace dendrix {
namespace {

TEST(Styles, ColorToHtml)
{
    // A TColor holds red in the low byte, green in the middle and blue above, the reverse of the
    // HTML order: 18, 171 and 52 are 0x12, 0xAB and 0x34.
    EXPECT_EQ(ColorToHtml(18 | 171 << 8 | 52 << 16), "#12AB34");
    EXPECT_EQ(ColorToHtml(clBlack), "#000000");
    EXPECT_EQ(ColorToHtml(clBlue), "#0000FF");
    // The two ends differ, so swapping red and blue would show: low byte FF comes out first and 00
    // last.
    EXPECT_EQ(ColorToHtml(0x0080FF), "#FF8000");
}

TEST(Styles, HtmlToColorReadsEitherCaseAndIgnoresFirstAndExtraCharacters)
{
    const TColor expected = 18 | 171 << 8 | 52 << 16;
    // The X row shows that position 0 is skipped without being checked, and the zz row that
    // reading stops after the sixth digit.
    for (const char* text : {"#12AB34", "#12ab34", "X12AB34", "#12AB34zz"})
        EXPECT_EQ(HtmlToColor(text), expected) << text;
    EXPECT_EQ(ColorToHtml(HtmlToColor("#ff8000")), "#FF8000");
}

// The digit pairs are put in reverse order behind "$00" before conversion, and the message quotes
// that text instead of the input. "#12AB3G" splits into 12, AB and 3G and becomes $003GAB12. Short
// input leaves the last pairs short or empty: "#12345" gives 12, 34 and 5, hence $0053412, which
// is refused although all its characters are hex digits.
TEST(Styles, HtmlToColorErrorsShowTheReorderedText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"#12AB3G", "'$003GAB12' is not a valid integer value"},
        {"#FFF", "'$00FFF' is not a valid integer value"},
        {"#12345", "'$0053412' is not a valid integer value"},
        {"", "'$00' is not a valid integer value"},
        {"# 12345", "'$004523 1' is not a valid integer value"},
    };
    for (const auto& [text, error] : cases) {
        try {
            HtmlToColor(text);
            // Reached only if nothing was thrown; without it a text that converts by mistake would
            // pass unnoticed.
            ADD_FAILURE() << text << " converted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), error);
        }
    }
}

// The highlight rule goes last, so the indexes of the five fixed rules hold whether or not it is
// present.
TEST(Styles, HighlightColourAddsASixthLineOnlyWhenSet)
{
    StyleSettings style;
    EXPECT_EQ(RebuildCss(style).size(), 5u);
    style.HighlightColor = 0x80FFFF;
    const auto lines = RebuildCss(style);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "TD.RamuletCurrent {background-color: #FFFF80}");
}

// Both -1 and 0 mean no decoration, so a style field may hold either for the same CSS.
TEST(Styles, DecorationNames)
{
    EXPECT_EQ(DecorationName(-1), "none");
    EXPECT_EQ(DecorationName(0), "none");
    EXPECT_EQ(DecorationName(1), "underline");
    EXPECT_EQ(DecorationName(2), "overline");
    EXPECT_EQ(DecorationName(3), "line-through");
}

// The whole vector is compared, so an added, dropped or reordered classic rule fails here.
TEST(Styles, DefaultRuleLines)
{
    EXPECT_EQ(RebuildCss(StyleSettings()), (std::vector<std::string>{
                                               "BODY {background-color: #FFFFFF}",
                                               "A:link {text-decoration: none; color: #0000FF}",
                                               "A:visited {text-decoration: none; color: #0000FF}",
                                               "A:hover {text-decoration: none; color: #FF0000}",
                                               "TD {color: #000000}",
                                           }));
}

// Each changed field gets a value of its own, so a setting wired to the wrong rule shows up. The
// Activated fields feed A:hover, and 0x563412 is written as #123456.
TEST(Styles, EachSettingReachesItsOwnRule)
{
    StyleSettings s;
    s.ActivatedLinkColor = 0x563412;
    s.ActivatedLinkStyle = 2;
    s.VisitedLinkStyle = -1;
    s.LinkStyle = 3;
    s.TextColor = 0x010203;
    const auto lines = RebuildCss(s);
    EXPECT_EQ(lines[1], "A:link {text-decoration: line-through; color: #0000FF}");
    EXPECT_EQ(lines[2], "A:visited {text-decoration: none; color: #0000FF}");
    EXPECT_EQ(lines[3], "A:hover {text-decoration: overline; color: #123456}");
    EXPECT_EQ(lines[4], "TD {color: #030201}");
}

// The own background brings in more than its own line: text, band, focus and ring are written too,
// although TextColor is still the default. Link gets no line because its colour was not changed,
// and ActivatedLinkStyle -1 gets none because it means the same as the default. The highlight rule
// stays last.
TEST(Styles, ModernWritesOnlyWhatDiffersFromTheDefaults)
{
    EXPECT_EQ(RebuildCss(StyleSettings(), Theme::Modern), std::vector<std::string>{});
    StyleSettings s;
    s.BackColor = 0xFFF8F0;
    s.ActivatedLinkColor = 0x0000CC;
    s.VisitedLinkStyle = 3;
    s.ActivatedLinkStyle = -1;
    s.HighlightColor = 0x00EEFF;
    EXPECT_EQ(RebuildCss(s, Theme::Modern), (std::vector<std::string>{
                                                ":root {--ramulet-back: #F0F8FF}",
                                                ":root {--ramulet-hover: #CC0000}",
                                                ".ramulet.modern A:visited {text-decoration: line-through}",
                                                ":root {--ramulet-text: #1F2328}",
                                                ":root {--ramulet-band: #E2E9F0}",
                                                ":root {--ramulet-focus: #DDE4EB}",
                                                ":root {--ramulet-ring: #0B57D0}",
                                                "TD.RamuletCurrent {background-color: #FFEE00}",
                                            }));
    // Every colour field has its own property, in the dialog's order.
    s = StyleSettings();
    // Values next to black are enough to count as changed. The background stays at its default
    // here, so no band, focus or ring lines are expected.
    s.TextColor = 1;
    s.LinkColor = 2;
    s.VisitedLinkColor = 3;
    EXPECT_EQ(RebuildCss(s, Theme::Modern), (std::vector<std::string>{
                                                ":root {--ramulet-text: #010000}",
                                                ":root {--ramulet-link: #020000}",
                                                ":root {--ramulet-visited: #030000}",
                                            }));
}

// A project's own back replaces both palettes' backs: what is drawn on it is made for it, so
// that captions stay readable on the hover and focus bands in a light and a dark scheme alike.
TEST(Styles, ModernBandsAreMadeForTheProjectsBack)
{
    // Finds the first line that sets the named property and converts the seven characters
    // "#RRGGBB" after the prefix. An empty result means the property was not written, which
    // callers must tell apart from black, whose value is a real colour.
    const auto property = [](const std::vector<std::string>& lines, const std::string& name) -> std::optional<TColor> {
        const std::string start = ":root {--ramulet-" + name + ": ";
        for (const auto& line : lines)
            if (line.rfind(start, 0) == 0) return HtmlToColor(line.substr(start.size(), 7));
        return std::nullopt;
    };
    const struct {
        const char* what;
        // 0x000001 and clWhite - 1 are one step of red away from the defaults, so they count as
        // the project's own colours while looking almost the same.
        TColor back, text, link, visited, hover;
    } cases[] = {
        {"light back, own captions", 0xFFF8F0, 0x333333, 0xCC0000, 0x800080, 0x0000CC},
        {"dark back, own captions", 0x302010, 0xE0E0E0, 0xFFC080, 0xFFA0E0, 0x8080FF},
        {"mid grey, no caption colours", 0x808080, clBlack, clBlue, clBlue, clRed},
        {"mid grey, own text", 0x808080, 0x000001, clBlue, clBlue, clRed},
        {"light back, no caption colours", 0xE0FFFF, clBlack, clBlue, clBlue, clRed},
        {"dark back, no caption colours", 0x202020, clBlack, clBlue, clBlue, clRed},
        {"near-black text on white", clWhite - 1, 0x010101, clBlue, clBlue, clRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StyleSettings s;
        s.BackColor = c.back;
        s.TextColor = c.text;
        s.LinkColor = c.link;
        s.VisitedLinkColor = c.visited;
        s.ActivatedLinkColor = c.hover;
        const auto lines = RebuildCss(s, Theme::Modern);
        const auto text = property(lines, "text"), band = property(lines, "band"), focus = property(lines, "focus"),
                   ring = property(lines, "ring");
        // The optionals are dereferenced below, so a missing property has to end the test here.
        ASSERT_TRUE(text && band && focus && ring);
        // Equal neighbours would make the hover band vanish into the background, or focus look the
        // same as hover.
        EXPECT_NE(*band, c.back);
        EXPECT_NE(*focus, *band);
        for (const auto name : {"text", "link", "visited", "hover"}) {
            // A caption colour left at its default has no property, and is measured in the text
            // colour instead. Classic blue on 0x808080 would reach only about 2.2 to 1.
            const TColor caption = property(lines, name).value_or(*text);
            EXPECT_GE(ContrastRatio(caption, c.back), kMinimumTextContrast) << name;
            EXPECT_GE(ContrastRatio(caption, *band), kMinimumTextContrast) << name;
            EXPECT_GE(ContrastRatio(caption, *focus), kMinimumTextContrast) << name;
        }
        // The ring is a shape and not text, so it is held to 3.0 instead of the text minimum.
        EXPECT_GE(ContrastRatio(*ring, *focus), 3.0);
    }
}

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance, so argument order does
// not matter. Red has luminance 0.2126 and blue 0.0722, which gives 0.2626 / 0.1222, about 2.149.
TEST(Styles, ContrastRatioFollowsWcag)
{
    const struct {
        TColor a, b;
        double ratio;
    } cases[] = {
        {clBlack, clWhite, 21.0},
        {clWhite, clBlack, 21.0},
        {clBlue, clBlue, 1.0},
        {clRed, clBlue, 2.149},               // #FF0000 on #0000FF
        {clRed, clWhite, 3.998},              // the classic hover colour on white: below 4.5
        {0x767676, clWhite, 4.542},           // the lightest grey that passes on white
        {0x777777, clWhite, 4.478},           // one step lighter fails
        {0xD0570B, clWhite, 6.386},           // #0B57D0 (blue 0xD0 in the top byte) on white
    };
    // The tolerance must stay well below the gap between 4.542 and 4.478, the two greys on either
    // side of the limit. On failure the colours print as raw hex, with blue first.
    for (const auto& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001) << std::hex << c.a << " " << c.b;
    EXPECT_LT(ContrastRatio(clRed, clWhite), kMinimumTextContrast);
    EXPECT_GE(ContrastRatio(0x767676, clWhite), kMinimumTextContrast);
}

TEST(Styles, LowContrastPairsNameWhatAVisitorCannotRead)
{
    // Classic defaults: only the red hover on white fails.
    const StyleSettings defaults;
    const auto classic = LowContrastPairs(defaults, Theme::Classic);
    // Must stop the test on a wrong size, since element 0 is read next.
    ASSERT_EQ(classic.size(), 1u);
    EXPECT_EQ(classic[0].fore, ColorRole::ActivatedLink);
    EXPECT_EQ(classic[0].back, ColorRole::Background);
    EXPECT_NEAR(classic[0].ratio, 3.998, 0.001);
    // Modern draws its own palette where the project keeps the classic colours.
    EXPECT_TRUE(LowContrastPairs(defaults, Theme::Modern).empty());

    // A colour of the project's own counts in modern too, and so does every pair on a highlight
    // (red on black passes, blue on black does not).
    StyleSettings own;
    // This grey is too light for the background but passes on the black highlight: (0.184 + 0.05)
    // / 0.05 is about 4.7. That is why Link appears once in the expected list.
    own.LinkColor = 0x777777;
    own.HighlightColor = clBlack;
    std::vector<std::pair<ColorRole, ColorRole>> found;
    for (const ColorPair& p : LowContrastPairs(own, Theme::Modern)) found.emplace_back(p.fore, p.back);
    // Order counts as well: background pairs come before highlight pairs.
    EXPECT_EQ(found, (std::vector<std::pair<ColorRole, ColorRole>>{
                         {ColorRole::Link, ColorRole::Background},
                         {ColorRole::Text, ColorRole::Highlight},
                         {ColorRole::VisitedLink, ColorRole::Highlight}}));
}

// One row per text: what each of the three integer forms makes of it.
struct IntCase {
    const char* text;
    // The widest form: leading spaces, a sign, and hex after $ or 0x. Hex fills 32 bits and wraps,
    // so $FFFFFFFF is -1, but nine digits are refused even when the extra ones are zeros.
    bool integer;  // TryParseInteger
    // A sign and digits only, and the value must fit 32 signed bits; leading zeros do no harm.
    bool decimal;  // TryParseDecimal
    // Looks at the shape alone, so 2147483648 passes here while both parsers refuse it.
    bool literal;  // IsDecimalLiteral
    // Compared only where a parser accepts the text; the 0 in refused rows is a filler.
    std::int32_t value;
};

TEST(Integer, EachFormAcceptsExactlyItsText)
{
    const IntCase cases[] = {
        {"0", true, true, true, 0},
        {"  12", true, false, false, 12},
        {"+5", true, true, true, 5},
        {"-1", true, true, true, -1},
        {"000000000000000012", true, true, true, 12},
        {"2147483647", true, true, true, 2147483647},
        {"-2147483648", true, true, true, INT32_MIN},
        {"2147483648", false, false, true, 0},
        {"-2147483649", false, false, true, 0},
        {"99999999999999999999", false, false, true, 0},
        {"$FFFFFFFF", true, false, false, -1},
        {"0x7fffffff", true, false, false, 2147483647},
        {"0X1f", true, false, false, 31},
        {" -$10", true, false, false, -16},
        {"$80000000", true, false, false, INT32_MIN},
        {"$00000000F", false, false, false, 0},
        {"$", false, false, false, 0},
        {"0x", false, false, false, 0},
        {"x1f", false, false, false, 0},
        {"$1G", false, false, false, 0},
        {"", false, false, false, 0},
        {" ", false, false, false, 0},
        {"-", false, false, false, 0},
        {"+", false, false, false, 0},
        {"--1", false, false, false, 0},
        {"+-1", false, false, false, 0},
        {"\t1", false, false, false, 0},
        {"1 ", false, false, false, 0},
        {"1.0", false, false, false, 0},
        {"1e3", false, false, false, 0},
    };
    for (const IntCase& c : cases) {
        // No row expects 12345, so a parser that reports success without storing a value is
        // caught.
        std::int32_t v = 12345;
        EXPECT_EQ(TryParseInteger(c.text, v), c.integer) << "'" << c.text << "'";
        if (c.integer) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
        // Reset so that the second parser cannot pass on the value the first one left behind.
        v = 12345;
        EXPECT_EQ(TryParseDecimal(c.text, v), c.decimal) << "'" << c.text << "'";
        if (c.decimal) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
        EXPECT_EQ(IsDecimalLiteral(c.text), c.literal) << "'" << c.text << "'";
    }
    try {
        // A trailing space is refused although leading ones are accepted, and the quotes in the
        // message make it visible.
        ParseInteger("1 ");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'1 ' is not a valid integer value");
    }
}

// The last character is compared with '.', which is 0x2E. '!' is 0x21 and sorts before it, so
// nothing is added. Byte 0xE9 has to be compared as unsigned: as a negative char it would sort
// first and lose its full stop. Empty text has no last character and stays empty.
TEST(ErrorBox, FullStopOnlyAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(ErrorBoxText("Invalid index"), "Invalid index.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("Really!"), "Really!");
    EXPECT_EQ(ErrorBoxText("x \xE9"), "x \xE9.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace dendrix
