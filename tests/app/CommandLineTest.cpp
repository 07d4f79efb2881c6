/*
 * Checks ParseCommandLine and RoutemillUsage with tables of arguments and the outcome expected for
 * each. Parse puts the program name in front and passes on an optional toolkit; CFakeToolkit plays
 * the part of the one a graphical host supplies, so no GUI library is needed here. With a toolkit
 * its options are stepped over and their values collected; without one they are errors. What is
 * expected of /? depends on the platform the tests are built for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// A toolkit with a flag, an option with a value and one whose value may be
// joined to it, as a host supplies them.
class CFakeToolkit final : public CToolkitOptions {
public:
    // The two flags after the name say whether the option takes a value and whether arg already
    // holds it. The joined form gives back the bare name, so "-joined=x" and "-joined y" are both
    // collected under "-joined".
    std::optional<COption> FindOption(std::string_view arg) const override
    {
        if (arg == "-flag")
            return COption{"-flag", false, false};
        if (arg == "-value")
            return COption{"-value", true, false};
        if (arg == "-joined")
            return COption{"-joined", true, false};
        if (arg.starts_with("-joined="))
            return COption{"-joined", true, true};
        return std::nullopt;
    }
    std::string_view UsageNote() const override { return "The toolkit's options go to the toolkit.\n"; }
};

CCommandLine Parse(std::vector<const char*> args, const CToolkitOptions* pToolkit = nullptr)
{
    // ParseCommandLine gets the program name at index 0, as main does. No null pointer follows the
    // last argument here, so the count alone marks the end.
    args.insert(args.begin(), "routemill");
    return ParseCommandLine(int(args.size()), args.data(), pToolkit);
}

std::string InCurrentFolder(const char* pszName)
{
    // The parser is expected to give the input file as a full path, so the expected one is built
    // on the folder the test runs in.
    return (std::filesystem::current_path() / pszName).string();
}

}  // namespace

// The host's toolkit options are stepped over with their values, which are
// kept for the host; the toolkit sees nothing from "--" on.
TEST(ParseCommandLine, ToolkitOptionsAreSteppedOver)
{
    using CValues = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* name;
        std::vector<const char*> args;
        std::string strInputFile;
        CValues values;
        // Counts the program name too. In the "--" row 2 stands for "routemill" and "-flag": the
        // double dash itself is already outside the toolkit's share.
        int nToolkitArgc;  // -1: all of them
    };
    const Row rows[] = {
        {"a value is not a file", {"-value", "v.fms", "a.fms"}, InCurrentFolder("a.fms"), {{"-value", "v.fms"}}, -1},
        {"a flag takes no value", {"-flag", "a.fms"}, InCurrentFolder("a.fms"), {}, -1},
        {"joined and separate values, in order", {"-joined=x", "-value", "1", "-joined", "y"}, "",
         {{"-joined", "x"}, {"-value", "1"}, {"-joined", "y"}}, -1},
        {"options after double dash are files, kept from the toolkit", {"-flag", "--", "-value", "2"},
         InCurrentFolder("-value"), {}, 2},
    };
    CFakeToolkit toolkit;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args, &toolkit);
        EXPECT_EQ(commandLine.nAction, CCommandLine::RUN) << commandLine.strError;
        EXPECT_EQ(commandLine.strInputFile, row.strInputFile);
        CValues values;
        for (const CCommandLine::CToolkitValue& value : commandLine.toolkitValues)
            values.emplace_back(value.strName, value.strValue);
        EXPECT_EQ(values, row.values);
        // For -1 the count is worked out from the row: "-value", "v.fms" and "a.fms" make 3, and
        // the program name makes 4.
        EXPECT_EQ(commandLine.nToolkitArgc, row.nToolkitArgc < 0 ? int(row.args.size()) + 1 : row.nToolkitArgc);
    }

    // The option stands last, so there is nothing to take as its value; the file before it does
    // not save the line from being an error.
    const CCommandLine missing = Parse({"a.fms", "-value"}, &toolkit);
    EXPECT_EQ(missing.nAction, CCommandLine::USAGE_ERROR);
    EXPECT_EQ(missing.strError, "routemill: option -value needs a value\n");
}

TEST(ParseCommandLine, HelpVersionAndWrongOptions)
{
    struct Row {
        const char* name;
        std::vector<const char*> args;
        CCommandLine::Action nAction;
        const char* error;  // USAGE_ERROR: the line
    };
    // Arguments are judged from left to right and the first that decides ends it: "--version" wins
    // over a later "--bogus", and "--bogus" over a later "--help". In the escaping rows "\x1B" in
    // an argument is one control byte, while "\\x1B" in the expected line is four printable
    // characters.
    const Row rows[] = {
        {"short help", {"-h"}, CCommandLine::HELP, ""},
        {"long help after a file", {"/a.fms", "--help"}, CCommandLine::HELP, ""},
        {"version", {"--version"}, CCommandLine::VERSION, ""},
        {"first decides", {"--version", "--bogus"}, CCommandLine::VERSION, ""},
        {"unknown long option", {"--bogus", "--help"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option --bogus (see routemill --help)\n"},
        {"unknown short option", {"-x"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -x (see routemill --help)\n"},
        {"single-dash version is not ours", {"-version"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -version (see routemill --help)\n"},
        // Printed on a terminal: no option may clear the screen or retitle it.
        {"an unknown option is escaped", {"--\x1B[2J"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option --\\x1B[2J (see routemill --help)\n"},
        {"an option of bytes that are not UTF-8 is escaped", {"-\xFF\x1B]0;x\x07"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -\\xFF\\x1B]0;x\\x07 (see routemill --help)\n"},
        {"joined value where qt takes none", {"-platform=offscreen"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -platform=offscreen (see routemill --help)\n"},
        // Without a toolkit (the Win32 dialog) a toolkit's option is unknown.
        {"a qt option is unknown", {"-platform", "offscreen"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -platform (see routemill --help)\n"},
#ifdef _WIN32
        // The Win32 dialog takes /? as Windows programs do.
        {"slash question mark", {"/?"}, CCommandLine::HELP, ""},
        {"slash question mark after a file", {"C:\\plans\\a.pln", "/?"}, CCommandLine::HELP, ""},
        {"slash question mark after double dash is a file", {"--", "/?"}, CCommandLine::RUN, ""},
#else
        {"slash question mark is a file", {"/?"}, CCommandLine::RUN, ""},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args);
        EXPECT_EQ(commandLine.nAction, row.nAction);
        // Rows that are no error hold "", so this also checks that they leave no message behind.
        EXPECT_EQ(commandLine.strError, row.error);
    }
}

// --help speaks of what this build takes, and adds the toolkit's note.
TEST(RoutemillUsage, NamesTheOptionsOfThisBuild)
{
    const std::string usage = RoutemillUsage(nullptr);
    EXPECT_EQ(usage.find("Qt"), std::string::npos) << usage;
#ifdef _WIN32
    EXPECT_NE(usage.find("-h, --help, /?"), std::string::npos) << usage;
#else
    EXPECT_EQ(usage.find("/?"), std::string::npos) << usage;
#endif
    const CFakeToolkit toolkit;
    // The note must come last and unchanged, with the rest of the text the same as without a
    // toolkit.
    EXPECT_EQ(RoutemillUsage(&toolkit), usage + "The toolkit's options go to the toolkit.\n");
}
