/*
 * Holds CheckXmlNesting, which judges nesting from the text alone, against the tree that TinyXML
 * really builds from the same text. One helper parses a document and measures its depth, and
 * another asks the check about limits just below and at that depth. Hand-written rows and random
 * markup go through both. The last two tests use the limit the readers use and fix the wording of
 * the reason. The check may be stricter than TinyXML only on documents that TinyXML stops at with
 * an error.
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
    std::size_t nDeepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        nDeepest = std::max(nDeepest, TinyXmlDepth(child));
    // The document node is no element and adds nothing, so "<a><a/></a>" gives 2 and a text
    // without elements gives 0. The function calls itself once per level, which suits the few
    // hundred levels used here.
    return nDeepest + (node->ToElement() ? 1 : 0);
}

struct CTinyXmlParse {
    std::size_t nDepth;
    bool bError;
};

CTinyXmlParse ParseWithTinyXml(const std::string& text)
{
    TiXmlDocument document;
    // Parse takes a C string and would stop at a NUL byte, so the test texts write NUL only as the
    // reference "&#0;".
    document.Parse(text.c_str());
    // The depth is taken even when the parse failed, because the elements begun before the error
    // are nested already.
    return {TinyXmlDepth(&document), document.Error()};
}

// The check refuses whatever TinyXML nests deeper than the limit, and accepts
// at that depth whatever TinyXML parses without an error.
void ExpectCountAgreesWithTinyXml(const std::string& text)
{
    const CTinyXmlParse parse = ParseWithTinyXml(text);
    std::string reason;
    // The depth is unsigned: 0 - 1 would wrap round to a huge limit, which the check could hardly
    // refuse.
    if (parse.nDepth > 0) {
        // For "<a><a></a></a>" the depth is 2: a limit of 1 must be refused here and a limit of 2
        // accepted below. Together the two calls pin the count exactly.
        EXPECT_FALSE(CheckXmlNesting(text, reason, parse.nDepth - 1)) << "TinyXML nests " << parse.nDepth;
    }
    // After an error only the refusal is required, since the check may go on counting where
    // TinyXML stopped.
    if (!parse.bError) {
        EXPECT_TRUE(CheckXmlNesting(text, reason, parse.nDepth)) << reason;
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
        {"encoding written with references", "<?xml encoding='&#85;&#x154;F-8'?>" + Repeat("<a>\xF0</a>", 20)},
        {"encoding written with references, Latin-1", "<?xml encoding='&#76;atin1'?>" + Repeat("<a>\xF0</a>", 20)},
        {"encoding emptied by a reference to NUL", "<?xml encoding='&#0;latin1'?>" + Repeat("<a>\xF0</a>", 20)},
        {"unquoted encoding, references as they stand", "<?xml encoding=&#85;TF-8 ?>" + Repeat("<a>\xF0</a>", 20)},
        // Found by fuzz_xml_nesting (read past the value).
        {"unquoted encoding, a reference without ';'", "<?xml encoding=&#VV ?>" + Repeat("<a>\xF0</a>", 20)},
        {"encoding with an entity", "<?xml encoding='&amp;utf-8'?>" + Repeat("<a>\xF0</a>", 20)},
        // Found by fuzz_xml_nesting: in single bytes a mark ends the parse.
        {"mark after the root in single bytes", "<?xml encoding=\"UTF-9&#0;\"?><a/>\xEF\xBB\xBF<a><a></a></a>"},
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
        // No depth is written in the table; the expected value comes from TinyXML itself, so a new
        // row needs only a name and a text.
        ExpectCountAgreesWithTinyXml(row.text);
    }
}

// Documents of random pieces of markup, counted as TinyXML parses them.
TEST(CheckXmlNesting, RandomMarkupAsTinyXmlParses)
{
    // Most pieces are fragments, such as an opened quote or half a reference, so that joining them
    // gives markup that swallows what follows it.
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b>", "</b>", "<a/>", "<a x='", "<b y=\"", "'", "\"", ">", "/>", "&#x", "&#", ";", "1",
        "x", "&amp;", "&", "\xF0", "\xE2", "\xC3", "<!--", "-->", "<![CDATA[", "]]>", "<!", "<?xml encoding='UTF-8'?>",
        "<?xml version='1.0'?>", "<?xml encoding='latin1'?>", "\xEF\xBB\xBF", " ", "\n", "</", "< ", "=", "z"};
    // The fixed seed makes the documents the same on every run with the same standard library, so
    // a failure can be repeated.
    std::mt19937 random(19);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 60);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // The length is drawn once, when the loop starts, and gives 1 to 60 pieces.
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        SCOPED_TRACE(text);
        ExpectCountAgreesWithTinyXml(text);
        // Stops at the first document that disagrees; its text is in the trace, and thousands more
        // would bury it.
        if (HasFailure())
            return;
    }
}

std::string Nested(int nDepth)
{
    return Repeat("<a>", nDepth) + Repeat("</a>", nDepth);
}

// At the limit the readers use: what TinyXML nests less than 200 deep is
// read, what it would nest more than 256 deep is refused. Markup inside
// comments, CDATA and quoted values does not count; other markup ("<?pi",
// "<!DOCTYPE") ends at its first '>', as it does for TinyXML. A broken
// document is counted on past where TinyXML gives up.
TEST(CheckXmlNesting, RefusesWhatTinyXmlWouldNestDeeperThanTheLimit)
{
    // Well over the limit of 256, so these tags decide a row's result whenever they are counted.
    const std::string many = Repeat("<a>", 300);
    const struct {
        const char* name;
        std::string text;
        bool bRefused;
    } rows[] = {
        {"199 deep", Nested(199), false},
        {"256 deep", Nested(256), false},
        {"257 deep", Nested(257), true},
        {"257 deep, cut short", Repeat("<a>", 257), true},
        {"257 deep in empty elements", Repeat("<a>", 256) + "<a/>", true},
        {"100,000 siblings", "<r>" + Repeat("<a x='1'>t</a>", 100000) + "</r>", false},
        {"start tags in a comment", "<r><!--" + many + "--></r>", false},
        {"start tags in CDATA", "<r><![CDATA[" + many + "]]></r>", false},
        {"start tags in a quoted value", "<r x='" + many + "' y=\"" + many + "\"/>", false},
        {"start tags in a declaration's value", "<?xml version='" + many + "'?><r/>", false},
        {"start tags after a processing instruction", "<r><?pi " + many + "?></r>", true},
        {"start tags after a DOCTYPE", "<!DOCTYPE r " + many + "><r/>", true},
        {"end tags in comments", Repeat("<a><!-- </a> -->", 257), true},
        {"end tags in CDATA", Repeat("<a><![CDATA[</a>]]>", 257), true},
        {"end tags in quoted values", Repeat("<a x='</a>' y=\"</a>\">", 257), true},
        {"end tags in processing instructions", Repeat("<a><?pi </a>?>", 257), true},
        {"end tags stepped over by character references", Repeat("<a>&#x</a>x1;", 257), true},
        {"end tags stepped over by UTF-8 lead bytes", "\xEF\xBB\xBF" + Repeat("<a>\xF0</a>", 257), true},
        {"the same bytes in a Latin-1 document", "<?xml version='1.0' encoding='ISO-8859-1'?>" + Repeat("<a>\xF0</a>", 300), false},
        {"text before the root ends the parse", "x" + many, false},
        {"a broken declaration ends the parse", "<?xml version=1'?>" + many, false},
        {"broken: start tags after a duplicate attribute", "<r x='1' x='2'>" + many, true},
        {"broken: start tags after a mismatched end tag", "<r><b></r>" + many, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reason;
        // Leaves out the third argument, so the default limit applies.
        EXPECT_EQ(!CheckXmlNesting(row.text, reason), row.bRefused) << reason;
        // Each row as TinyXML sees it.
        const CTinyXmlParse parse = ParseWithTinyXml(row.text);
        // Checks the table itself: a row that TinyXML nests too deep must be marked as refused,
        // and one it parses cleanly at under 200 must not. Depths from 200 to 256 are left to the
        // row's own flag.
        if (parse.nDepth > kMaxXmlNesting) {
            EXPECT_TRUE(row.bRefused) << "TinyXML nests " << parse.nDepth;
        }
        if (!parse.bError && parse.nDepth < 200) {
            EXPECT_FALSE(row.bRefused) << "TinyXML nests " << parse.nDepth;
        }
    }
}

TEST(CheckXmlNesting, ReasonNamesTheLine)
{
    std::string reason;
    // The elements are never closed, yet 256 of them pass: the check judges depth, not whether the
    // document is complete.
    EXPECT_TRUE(CheckXmlNesting("<?xml version=\"1.0\"?>\n" + Repeat("<a>\n", 256), reason));
    EXPECT_FALSE(CheckXmlNesting("<?xml version=\"1.0\"?>\n" + Repeat("<a>\n", 257), reason));
    EXPECT_EQ(reason, "line 258: elements nested more than 256 deep; no plan nests that deep");
}

}  // namespace
