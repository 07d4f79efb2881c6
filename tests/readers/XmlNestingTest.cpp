/*
 * Holds CheckXmlNesting to TinyXML's own behaviour by parsing the same text with both. TinyXML
 * builds its node tree, a recursive walk takes that tree's depth, and the check must then accept
 * the text at that limit and refuse it one lower. Hand-picked markup goes through this comparison
 * first, then random markup. The last test needs no TinyXML: it pins the default limit and the
 * wording of the reason.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "readers/XmlNesting.h"

namespace {

// How deep TinyXML nested elements while parsing text: it links every
// element it began, even where it then stopped with an error.
std::size_t TinyXmlDepth(const TiXmlNode* node)
{
    // A node without children leaves this at 0, so a leaf element counts 1 and an empty document
    // 0.
    std::size_t nDeepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        nDeepest = std::max(nDeepest, TinyXmlDepth(child));
    // Only elements add a level. The document node, comments and text add none, so "<a><a>" gives
    // 2 and not 3.
    return nDeepest + (node->ToElement() ? 1 : 0);
}

std::size_t TinyXmlDepth(const std::string& text)
{
    TiXmlDocument document;
    // The parse may end in an error and that is not looked at, since the elements linked up to
    // then are what gets counted.
    document.Parse(text.c_str());
    return TinyXmlDepth(&document);
}

// The check refuses exactly the documents TinyXML nests deeper than the limit.
void ExpectSameDepthAsTinyXml(const std::string& text)
{
    // The measured depth serves as the limit, so the two calls below pin the check from both
    // sides: thirty open "<a>" must pass at 30 and fail at 29.
    const std::size_t nDepth = TinyXmlDepth(text);
    std::string reason;
    EXPECT_TRUE(CheckXmlNesting(text, reason, nDepth)) << reason;
    // The depth is unsigned: at 0, subtracting 1 would wrap to the largest value, a limit that
    // refuses nothing.
    if (nDepth > 0) {
        EXPECT_FALSE(CheckXmlNesting(text, reason, nDepth - 1));
    }
}

std::string Repeat(const std::string& text, int nTimes)
{
    std::string repeated;
    for (int i = 0; i < nTimes; ++i)
        repeated += text;
    return repeated;
}

// Markup that hides an end tag from a naive scan, or shows one that is not.
TEST(CheckXmlNesting, DepthAsTinyXmlParses)
{
    // Rows carry no expected depth, as TinyXML supplies it. In the comment row, for instance,
    // twenty elements stay open, while a scan that believed the hidden end tags would never get
    // past 1. Literals split after a hex escape keep a following letter such as "a" from being
    // read as another hex digit.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"plain nesting", Repeat("<a>", 30)},
        {"nesting closed", Repeat("<a>", 30) + Repeat("</a>", 30)},
        {"siblings", Repeat("<a></a>", 30)},
        {"self-closing", Repeat("<a/>", 30) + Repeat("<a >", 5)},
        {"end tag in a quoted attribute", Repeat("<a x=\"</a>\">", 20)},
        {"\"/>\" in a quoted attribute", Repeat("<a x='/>'>", 20)},
        {"unquoted attribute", Repeat("<a x=1>", 20) + Repeat("<a x=/>", 5)},
        {"end tag in a comment", Repeat("<a><!-- </a> -->", 20)},
        {"end tag in CDATA", Repeat("<a><![CDATA[</a>]]>", 20)},
        {"end tag in a declaration-like tag", Repeat("<a><!DOCTYPE </a>", 20)},
        {"end tag skipped by a character reference", Repeat("<a>&#x</a>x1;", 20)},
        {"end tag skipped by a decimal reference", Repeat("<a>&#</a>#1;", 20)},
        {"bad reference stops the parse", "<a><a>&#x1g;</a></a><a><a><a>"},
        {"UTF-8 lead byte after a mark steps over an end tag", "\xEF\xBB\xBF" + Repeat("<a>\xF0</a>", 20)},
        {"the same without a mark", Repeat("<a>\xF0</a>", 20)},
        {"the same after a UTF-8 declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Repeat("<a>\xF0</a>", 20)},
        {"the same after a declaration without encoding", "<?xml version=\"1.0\"?>" + Repeat("<a>\xF0</a>", 20)},
        {"the same after a Latin-1 declaration", "<?xml version='1.0' encoding='ISO-8859-1'?>" + Repeat("<a>\xF0</a>", 20)},
        {"lead byte in an attribute value", "\xEF\xBB\xBF" + Repeat("<a x=\"\xE0\"\">", 20)},
        {"end tag with blanks", Repeat("<a></a \n\t>", 20) + Repeat("<a>", 3)},
        {"end tag of another name stops", "<a><b></a>" + Repeat("<a>", 10)},
        {"end tag with a longer name stops", "<a></ab>" + Repeat("<a>", 10)},
        {"names of odd bytes", Repeat("<_x.y-z:w>", 10) + Repeat("<\xC3\xA9>", 10) + Repeat("<\x7F>", 3)},
        {"mark in a start tag", "\xEF\xBB\xBF<\xEF\xBB\xBF" "a>" + Repeat("<b>", 4)},
        {"blank after the opening bracket", Repeat("< a>", 10) + "<a>"},
        {"processing instruction", Repeat("<a><?pi </a> ?>", 10)},
        {"declaration inside an element", Repeat("<a><?XML version='</a>'?>", 10)},
        {"text at the top ends the parse", "x<a><a>"},
        {"a document cut in a tag", "<a><b x='1"},
        {"duplicate attribute stops the parse", "<a x='1' x='2'><a><a>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectSameDepthAsTinyXml(row.text);
    }
}

// Documents of random pieces of markup, the same walk as TinyXML's.
TEST(CheckXmlNesting, RandomMarkupAsTinyXmlParses)
{
    // Many pieces are only halves, such as an open quote or "<!--", so chance decides whether
    // later pieces close them or are swallowed by them.
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b>", "</b>", "<a/>", "<a x='", "<b y=\"", "'", "\"", ">", "/>", "&#x", "&#", ";", "1",
        "x", "&amp;", "&", "\xF0", "\xE2", "\xC3", "<!--", "-->", "<![CDATA[", "]]>", "<!", "<?xml encoding='UTF-8'?>",
        "<?xml version='1.0'?>", "<?xml encoding='latin1'?>", "\xEF\xBB\xBF", " ", "\n", "</", "< ", "=", "z"};
    // The fixed seed repeats the same documents on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(19);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 60);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        // The document is itself the trace, as a random text has no name to report.
        SCOPED_TRACE(text);
        ExpectSameDepthAsTinyXml(text);
        // EXPECT failures do not end the test, so it stops here at the first bad document and does
        // not flood the log with up to 20000 more.
        if (HasFailure())
            return;
    }
}

TEST(CheckXmlNesting, ReasonNamesTheLine)
{
    std::string reason;
    // Without a third argument the default limit applies, and exactly 256 levels still pass.
    EXPECT_TRUE(CheckXmlNesting("<?xml version=\"1.0\"?>\n" + Repeat("<a>\n", 256), reason));
    EXPECT_FALSE(CheckXmlNesting("<?xml version=\"1.0\"?>\n" + Repeat("<a>\n", 257), reason));
    EXPECT_EQ(reason, "line 258: elements nested more than 256 deep; no plan nests that deep");
}

}  // namespace
