/*
 * Pins down how the command line of routemill-convert is turned into a CConvertArguments, and what
 * its usage text must contain. The parsing tests are tables: a loop hands the arguments of a row
 * to Parse, which calls ParseConvertArguments, and compares chosen fields of the result with the
 * row. The tables share no state, so rows can be added or reordered freely. Rows between #ifdef
 * _WIN32 and #endif hold the rules that differ by platform, where a slash question mark, a
 * backslash and a quote are read differently. The last test looks for phrases in kConvertUsage
 * instead of parsing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace {

// Takes the list by value, so the insertion below changes a copy and the const rows of the tables
// stay as they are. The pointers in the rows are to string literals, which outlive the call.
CConvertArguments Parse(std::vector<const char*> args)
{
    // Puts a program name in slot 0, as main gets it, so {"-h"} arrives as a count of 2 with the
    // option at index 1, and an empty list as a count of 1. Unlike the argv of main, the array has
    // no null pointer after its last element, so the parser must go by the count.
    args.insert(args.begin(), "routemill-convert");
    return ParseConvertArguments(int(args.size()), args.data());
}

}  // namespace

// Command lines that must be accepted. They fix which argument an option swallows as its value,
// and where options stop being recognised.
TEST(ParseConvertArguments, ConversionsAndBatches)
{
    using Paths = std::vector<std::string>;
    // A row is filled by position, so a new field has to go into the same place in all rows of the
    // table.
    struct Row {
        const char* name;
        std::vector<const char*> args;
        // Kept apart from the folder's text, because "--output-dir=" with nothing after the equals
        // sign still makes the run a batch.
        bool bOutputDir;
        std::string strOutputDir;
        // Also separate from the picture's name: in a batch --svg only switches pictures on and
        // names no file.
        bool bSvg;
        std::string strPicture;
        // Holds the input followed by the output in a single conversion, but inputs alone in a
        // batch.
        Paths paths;
    };
    // The meaning of --svg depends on the whole line, not just on what precedes it. In {"--svg",
    // "a.fms", "-d", "out"} the -d two places later turns a.fms from a picture name into an input,
    // while in {"--svg", "p.svg", "--", "-d", "x"} the -d lies behind the double dash, so p.svg
    // stays the picture and -d and x become the paths. An option that needs a value takes the next
    // argument even if it looks like an option, as {"-d", "--svg", "a.fms"} shows.
    const Row rows[] = {
        {"input and output", {"in.fms", "out.FP"}, false, "", false, "", {"in.fms", "out.FP"}},
        {"picture first", {"--svg", "p.svg", "in.fms", "out.FP"}, false, "", true, "p.svg", {"in.fms", "out.FP"}},
        {"picture between the paths", {"in.fms", "--svg", "p.svg", "out.FP"}, false, "", true, "p.svg",
         {"in.fms", "out.FP"}},
        {"a picture named like an option", {"--svg", "--help", "in.fms", "out.FP"}, false, "", true, "--help",
         {"in.fms", "out.FP"}},
        {"a lone dash is a path", {"-", "out.FP"}, false, "", false, "", {"-", "out.FP"}},
        {"an empty argument is a path", {"", "out.FP"}, false, "", false, "", {"", "out.FP"}},
        {"options end at double dash", {"--", "-in.fms", "--svg"}, false, "", false, "", {"-in.fms", "--svg"}},
        {"a second double dash is a path", {"--", "--", "out.FP"}, false, "", false, "", {"--", "out.FP"}},
        {"batch", {"-d", "out", "a.fms", "b.pln"}, true, "out", false, "", {"a.fms", "b.pln"}},
        {"batch, folder joined", {"-dout", "a.fms"}, true, "out", false, "", {"a.fms"}},
        {"batch, long option", {"--output-dir", "out", "a.fms"}, true, "out", false, "", {"a.fms"}},
        {"batch, long option joined", {"--output-dir=out", "a.fms"}, true, "out", false, "", {"a.fms"}},
        {"batch, empty folder joined", {"--output-dir=", "a.fms"}, true, "", false, "", {"a.fms"}},
        {"the last folder counts", {"-d", "one", "-d", "two", "a.fms"}, true, "two", false, "", {"a.fms"}},
        // With -d, --svg takes no picture: the next argument is an input, also when -d comes later.
        {"batch with pictures", {"-d", "out", "--svg", "a.fms"}, true, "out", true, "", {"a.fms"}},
        {"pictures before the folder", {"--svg", "a.fms", "-d", "out"}, true, "out", true, "", {"a.fms"}},
        {"pictures before a joined folder", {"--svg", "a.fms", "--output-dir=out"}, true, "out", true, "", {"a.fms"}},
        {"-d after double dash is an input", {"--svg", "p.svg", "--", "-d", "x"}, false, "", true, "p.svg",
         {"-d", "x"}},
        {"a folder named like an option", {"-d", "--svg", "a.fms"}, true, "--svg", false, "", {"a.fms"}},
    };
    for (const Row& row : rows) {
        // Adds the row's name to a failure reported in this pass of the loop; without it the
        // message would give only the line of the check, which is the same for all rows.
        SCOPED_TRACE(row.name);
        const CConvertArguments args = Parse(row.args);
        // The parser's own message is printed if a line is refused by mistake. EXPECT lets the
        // remaining checks and rows run after a failure.
        EXPECT_EQ(args.nAction, CConvertArguments::CONVERT) << args.strError;
        EXPECT_EQ(args.bOutputDir, row.bOutputDir);
        EXPECT_EQ(args.strOutputDir, row.strOutputDir);
        EXPECT_EQ(args.bSvg, row.bSvg);
        EXPECT_EQ(args.strPicture, row.strPicture);
        EXPECT_EQ(args.paths, row.paths);
    }
}

// Fixes which answer wins when several would fit, and the exact wording of the errors.
TEST(ParseConvertArguments, HelpVersionAndMistakes)
{
    struct Row {
        const char* name;
        std::vector<const char*> args;
        CConvertArguments::Action nAction;
        const char* error;  // USAGE_ERROR: the line
    };
    // The whole line is read before an answer is chosen. {"--help", "-x"} reports the unknown
    // option although help came first, {"--version", "--help"} gives help, and three paths
    // followed by --help give help rather than "too many arguments". Control characters in an
    // echoed option are escaped: the single byte 0x1B comes back as the four characters \x1B. On
    // Windows a quote in the folder is reported ahead of a lacking input, and the advised folder
    // is the text before the quote, so C:\out dir" p.pln yields C:\out dir.
    const Row rows[] = {
        {"short help", {"-h"}, CConvertArguments::HELP, ""},
        {"help after paths", {"a.fms", "b.FP", "c", "--help"}, CConvertArguments::HELP, ""},
        {"help wins over version", {"--version", "--help"}, CConvertArguments::HELP, ""},
        {"version", {"--version"}, CConvertArguments::VERSION, ""},
        {"help after double dash is a path", {"--", "--help"}, CConvertArguments::CONVERT, ""},
        {"no arguments", {}, CConvertArguments::USAGE_ERROR, "no INPUT given"},
        {"three paths", {"a", "b", "c"}, CConvertArguments::USAGE_ERROR, "too many arguments"},
        {"a picture is no path", {"--svg", "p.svg"}, CConvertArguments::USAGE_ERROR, "no INPUT given"},
        {"a picture is no input", {"--svg", "p.svg", "--navdata", "xp"}, CConvertArguments::USAGE_ERROR,
         "no INPUT given"},
        {"unknown option", {"--frobnicate", "a", "b"}, CConvertArguments::USAGE_ERROR, "unknown option --frobnicate"},
        {"unknown option wins over help", {"--help", "-x"}, CConvertArguments::USAGE_ERROR, "unknown option -x"},
        {"an unknown option is shown escaped", {"--\x1b[2J", "a", "b"}, CConvertArguments::USAGE_ERROR,
         "unknown option --\\x1B[2J"},
        {"-d without a folder", {"-d"}, CConvertArguments::USAGE_ERROR, "option -d needs a folder"},
        {"--output-dir without a folder", {"a.fms", "--output-dir"}, CConvertArguments::USAGE_ERROR,
         "option --output-dir needs a folder"},
        {"-d without inputs", {"-d", "."}, CConvertArguments::USAGE_ERROR, "no INPUT given"},
        {"--svg without a picture", {"a.fms", "b.FP", "--svg"}, CConvertArguments::USAGE_ERROR,
         "option --svg needs a file name"},
        {"batch pictures without inputs", {"-d", ".", "--svg"}, CConvertArguments::USAGE_ERROR, "no INPUT given"},
        {"--navdata without a path", {"a.fms", "b.FP", "--navdata"}, CConvertArguments::USAGE_ERROR,
         "option --navdata needs a folder or file"},
        {"--list without an input", {"--list"}, CConvertArguments::USAGE_ERROR, "no INPUT given"},
        {"--list of two inputs", {"--list", "a.fms", "b.pln"}, CConvertArguments::USAGE_ERROR,
         "--list takes one INPUT"},
        {"--list in a batch", {"--list", "-d", ".", "a.fms"}, CConvertArguments::USAGE_ERROR,
         "--list writes nothing: no -d"},
        {"--list with a picture", {"--list", "--svg", "p.svg", "a.fms"}, CConvertArguments::USAGE_ERROR,
         "--list writes nothing: no --svg"},
#ifdef _WIN32
        {"slash question mark", {"/?"}, CConvertArguments::HELP, ""},
        {"slash question mark after double dash is a path", {"--", "/?", "b.FP"}, CConvertArguments::CONVERT, ""},
        // -d "C:\out dir\" p.pln as Windows splits it: the quote kept, the input taken in.
        {"a folder that took in the input", {"-d", "C:\\out dir\" p.pln"}, CConvertArguments::USAGE_ERROR,
         "the folder argument ends in \\\" (C:\\out dir\" p.pln): Windows reads a backslash before a closing "
         "quote as a quote in the argument, and what followed as part of it; write the folder without its last "
         "backslash (\"C:\\out dir\") or with two (\"C:\\out dir\\\\\")"},
        {"a folder ending in a quote", {"--output-dir=C:\\out\"", "p.pln"}, CConvertArguments::USAGE_ERROR,
         "the folder argument ends in \\\" (C:\\out\"): Windows reads a backslash before a closing quote as a "
         "quote in the argument, and what followed as part of it; write the folder without its last backslash "
         "(\"C:\\out\") or with two (\"C:\\out\\\\\")"},
#else
        {"a folder may hold a quote", {"-d", "out dir\" p", "a.fms"}, CConvertArguments::CONVERT, ""},
        {"slash question mark is a path", {"/?", "b.FP"}, CConvertArguments::CONVERT, ""},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertArguments args = Parse(row.args);
        EXPECT_EQ(args.nAction, row.nAction);
        // Compared whatever the action is, so a message left behind on a help, version or convert
        // row fails too. The match is exact: rewording an error in the parser means changing its
        // row here.
        EXPECT_EQ(args.strError, row.error);
    }
}

// Where a single conversion's plan goes: OUTPUT, into the folder OUTPUT/ names,
// or beside INPUT when no OUTPUT is given. Whether an OUTPUT without a slash
// is an existing folder is routemill-convert's to find out.
TEST(ParseConvertArguments, OutputForms)
{
    using Form = CConvertArguments::OutputForm;
    // Leaves out the option fields that the first table covers; a row here is about the number of
    // paths and how the last one ends.
    struct Row {
        const char* name;
        std::vector<const char*> args;
        Form nForm;
        std::vector<std::string> paths;
    };
    // The number of paths is looked at before the slash: {"plans/"} alone is an input with its
    // output beside it, whereas in {"in.fms", "out/"} the second path ends in a slash and so names
    // a folder. Values of --svg and --navdata do not count as paths, so {"in.fms", "--navdata",
    // "xp"} still has just one.
    const Row rows[] = {
        {"a file", {"in.fms", "out.FP"}, CConvertArguments::OUTPUT_FILE, {"in.fms", "out.FP"}},
        {"a name without a slash", {"in.fms", "out"}, CConvertArguments::OUTPUT_FILE, {"in.fms", "out"}},
        {"beside the input", {"plans/in.fms"}, CConvertArguments::OUTPUT_BESIDE_INPUT, {"plans/in.fms"}},
        {"beside the input, with a picture", {"--svg", "p.svg", "in.fms"}, CConvertArguments::OUTPUT_BESIDE_INPUT,
         {"in.fms"}},
        {"beside the input, with data", {"in.fms", "--navdata", "xp"}, CConvertArguments::OUTPUT_BESIDE_INPUT,
         {"in.fms"}},
        {"an input ending with a slash is still the input", {"plans/"}, CConvertArguments::OUTPUT_BESIDE_INPUT,
         {"plans/"}},
        {"a folder", {"in.fms", "out/"}, CConvertArguments::OUTPUT_FOLDER, {"in.fms", "out/"}},
        {"the root", {"in.fms", "/"}, CConvertArguments::OUTPUT_FOLDER, {"in.fms", "/"}},
        {"a folder after double dash", {"--", "-in.fms", "-out/"}, CConvertArguments::OUTPUT_FOLDER,
         {"-in.fms", "-out/"}},
        {"a slash inside is a file", {"in.fms", "out/plan.FP"}, CConvertArguments::OUTPUT_FILE,
         {"in.fms", "out/plan.FP"}},
#ifdef _WIN32
        {"a backslash", {"in.fms", "out\\"}, CConvertArguments::OUTPUT_FOLDER, {"in.fms", "out\\"}},
#else
        {"a backslash is a character of a name", {"in.fms", "out\\"}, CConvertArguments::OUTPUT_FILE,
         {"in.fms", "out\\"}},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertArguments args = Parse(row.args);
        EXPECT_EQ(args.nAction, CConvertArguments::CONVERT) << args.strError;
        EXPECT_EQ(args.nOutputForm, row.nForm);
        // The path keeps its closing slash; the form is reported beside it, not cut out of it.
        EXPECT_EQ(args.paths, row.paths);
    }
}

// Navigation data named on the command line, in order, and the waypoint list.
TEST(ParseConvertArguments, NavigationDataAndList)
{
    // Here navData gathers the values of repeated options, unlike -d, where the last one replaces
    // those before it.
    struct Row {
        const char* name;
        std::vector<const char*> args;
        std::vector<std::string> navData;
        bool bList;
        std::vector<std::string> paths;
    };
    // Both spellings may be mixed: "--navdata", "one" and "--navdata=two" give {"one", "two"},
    // with the paths around them still in their own order.
    const Row rows[] = {
        {"one folder", {"--navdata", "/x/X-Plane 12", "a.pln", "b.FP"}, {"/x/X-Plane 12"}, false, {"a.pln", "b.FP"}},
        {"several, in order", {"a.pln", "--navdata", "one", "b.FP", "--navdata=two"}, {"one", "two"}, false,
         {"a.pln", "b.FP"}},
        {"in a batch", {"-d", "out", "--navdata", "db.sqlite", "a.pln"}, {"db.sqlite"}, false, {"a.pln"}},
        {"a path named like an option", {"--navdata", "--list", "a.pln", "b.FP"}, {"--list"}, false,
         {"a.pln", "b.FP"}},
        {"list", {"--list", "a.pln"}, {}, true, {"a.pln"}},
        {"list with data", {"a.pln", "--navdata", "xp", "--list"}, {"xp"}, true, {"a.pln"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertArguments args = Parse(row.args);
        EXPECT_EQ(args.nAction, CConvertArguments::CONVERT) << args.strError;
        // Vector equality checks length and order, so a dropped, doubled or swapped entry fails.
        EXPECT_EQ(args.navDataPaths, row.navData);
        EXPECT_EQ(args.bList, row.bList);
        EXPECT_EQ(args.paths, row.paths);
    }
}

// --help speaks of what this build takes.
TEST(ConvertUsage, NamesTheOptionsOfThisBuild)
{
    const std::string usage = kConvertUsage;
    // Only the first line, the ending and a few phrases are fixed, which leaves the wording in
    // between free to change. The whole text is printed on failure.
    EXPECT_TRUE(usage.starts_with("Usage: routemill-convert INPUT [OUTPUT]\n")) << usage;
    EXPECT_TRUE(usage.ends_with("(0, 1, 2).\n")) << usage;
#ifdef _WIN32
    EXPECT_NE(usage.find("-h, --help, /?"), std::string::npos) << usage;
    EXPECT_NE(usage.find("DIR\\NAME.FP"), std::string::npos) << usage;
    EXPECT_NE(usage.find("* and ? stand for"), std::string::npos) << usage;
#else
    // The absence is checked as well, since outside Windows "/?" is an ordinary path. The search
    // covers the entire text, so these two characters side by side anywhere in it would fail.
    EXPECT_EQ(usage.find("/?"), std::string::npos) << usage;
    EXPECT_NE(usage.find("DIR/NAME.FP"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("* and ?"), std::string::npos) << usage;
#endif
}
