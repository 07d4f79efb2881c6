// routemill-convert: conversions from the command line, as the dialog's
// Convert runs them. For each input it prints the detected kind and the
// result; when a conversion fails, the reason goes to standard error.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/ConsoleOutput.h"
#include "cli/FileIdentity.h"
#include "text/TerminalText.h"
#include "cli/Wildcards.h"
#include "convert/ConvertPlan.h"
#include "text/PathText.h"
#include "text/SystemError.h"
#include "readers/DetectInputKind.h"
#include "route/WriteRouteSvg.h"

namespace {

// Exit statuses besides the conversion results 0, 1 and 2.
constexpr int kExitUsage = 64;   // EX_USAGE
constexpr int kExitStdout = 74;  // EX_IOERR: the result lines could not be written

// The help, in the words of this build: Windows names a batch's outputs
// DIR\NAME.FP, takes /? for help and expands wildcards itself.
#ifdef _WIN32
#define ROUTEMILL_DIR_NAME "DIR\\NAME.FP"
#define ROUTEMILL_HELP_OPTIONS "  -h, --help, /?        print this help and exit\n"
#define ROUTEMILL_WILDCARDS \
    "In an INPUT, * and ? stand for any characters and for one character, matched\n" \
    "without case (\"*.pln\"); the files found are converted in the order of their\n" \
    "names, and a pattern that matches no file is an input that cannot be read.\n"
#else
#define ROUTEMILL_DIR_NAME "DIR/NAME.FP"
#define ROUTEMILL_HELP_OPTIONS "  -h, --help            print this help and exit\n"
#define ROUTEMILL_WILDCARDS ""
#endif

const char kUsage[] =
    "Usage: routemill-convert INPUT OUTPUT\n"
    "       routemill-convert -d DIR INPUT...\n"
    "Converts FS9, FSX and X-Plane flight plans into FP plan files.\n"
    "\n"
    "  INPUT OUTPUT          convert INPUT into the FP plan file OUTPUT\n"
    "  -d, --output-dir DIR  convert each INPUT into " ROUTEMILL_DIR_NAME ", NAME being the\n"
    "                        INPUT's file name without its last extension\n"
    "      --svg PICTURE     also draw the route as an SVG picture in PICTURE; with\n"
    "                        -d, --svg takes no PICTURE: NAME.svg goes beside each\n"
    "                        output. The checks of the plan's points go to standard\n"
    "                        error as \"routemill-convert: INPUT: warning: ...\" and\n"
    "                        leave the exit status as it is\n"
    ROUTEMILL_HELP_OPTIONS
    "      --version         print the version and exit\n"
    "\n"
    ROUTEMILL_WILDCARDS
    "For each input it prints two lines: the detected input kind and the result\n"
    "(with -d, each prefixed by \"INPUT: \"). When a conversion fails, the reason\n"
    "goes to standard error as \"routemill-convert: PATH: REASON\". An output that\n"
    "an earlier input of the same run wrote is never overwritten. Control\n"
    "characters in the paths printed are shown escaped (\\x1B).\n"
    "\n"
    "Exit status:\n"
    "  0   every conversion succeeded\n"
    "  1   an input could not be read (its output was neither created nor changed)\n"
    "  2   an output could not be written: an earlier file there is kept, unless\n"
    "      the reason starts with \"the new file is in place\" (it could not be\n"
    "      made durable)\n"
    "  64  wrong arguments, or DIR is not an existing folder\n"
    "  74  the result lines could not be written to standard output\n"
    "With several inputs, the status is the highest of theirs (0, 1, 2).\n";

const char kProgram[] = "routemill-convert";

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct CArguments {
    bool bHelp = false;
    bool bVersion = false;
    std::string strOutputDir;  // -d DIR
    bool bOutputDir = false;
    bool bSvg = false;
    std::string strPicture;  // --svg PICTURE, without -d
    std::vector<std::string> paths;
};

// Whether the arguments ask for a batch: then --svg takes no PICTURE.
bool HasOutputDir(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "-d" || arg == "--output-dir" || arg.starts_with("--output-dir=") ||
            (arg.size() > 2 && arg.starts_with("-d")))
            return true;
    }
    return false;
}

// False, with the problem in strError, for arguments that do not make a call.
bool ParseArguments(int argc, char** argv, CArguments& args, std::string& strError)
{
    bool bOptions = true;
    const bool bBatch = HasOutputDir(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (bOptions && arg == "--") {
            bOptions = false;
        } else if (bOptions && (arg == "-h" || arg == "--help" || (kWindows && arg == "/?"))) {
            args.bHelp = true;
        } else if (bOptions && arg == "--version") {
            args.bVersion = true;
        } else if (bOptions && (arg == "-d" || arg == "--output-dir")) {
            if (i + 1 >= argc) {
                strError = "option " + TerminalText(arg) + " needs a folder";
                return false;
            }
            args.strOutputDir = argv[++i];
            args.bOutputDir = true;
        } else if (bOptions && arg == "--svg") {
            args.bSvg = true;
            if (!bBatch) {
                if (i + 1 >= argc) {
                    strError = "option --svg needs a file name";
                    return false;
                }
                args.strPicture = argv[++i];
            }
        } else if (bOptions && arg.starts_with("--output-dir=")) {
            args.strOutputDir = arg.substr(std::strlen("--output-dir="));
            args.bOutputDir = true;
        } else if (bOptions && arg.size() > 2 && arg.starts_with("-d")) {
            args.strOutputDir = arg.substr(2);
            args.bOutputDir = true;
        } else if (bOptions && arg.size() > 1 && arg[0] == '-') {
            strError = "unknown option " + TerminalText(arg);
            return false;
        } else {
            args.paths.emplace_back(arg);
        }
    }
    if (args.bHelp || args.bVersion)
        return true;
    if (args.bOutputDir && args.paths.empty()) {
        strError = "no INPUT given";
        return false;
    }
    if (!args.bOutputDir && args.paths.size() != 2) {
        strError = args.paths.size() < 2 ? "INPUT and OUTPUT are needed" : "too many arguments";
        return false;
    }
    return true;
}

// One line on standard error: "routemill-convert: TEXT", with what a terminal
// would act on escaped.
void PrintError(const std::string& strText)
{
    WriteText(stderr, std::string(kProgram) + ": " + TerminalText(strText) + "\n");
}

// Standard output, with the first error it met remembered.
class CResultLines {
public:
    void Print(std::string_view prefix, std::string_view line)
    {
        std::string strLine(prefix);
        strLine.append(line).append("\n");
        Write(strLine);
    }

    void Write(std::string_view text)
    {
        if (m_nErrno == 0 && !WriteText(stdout, text))
            m_nErrno = errno;
    }

    // Flushes what is printed, so that it comes before a reason on stderr.
    void Flush()
    {
        if (m_nErrno == 0 && std::fflush(stdout) != 0)
            m_nErrno = errno ? errno : EIO;
    }

    // Flushes; false, after saying so on stderr, when something could not be written.
    bool Finish()
    {
        errno = 0;
        Flush();
        if (m_nErrno == 0 && std::ferror(stdout))
            m_nErrno = EIO;
        if (m_nErrno == 0)
            return true;
        PrintError("cannot write the results to standard output: " + SystemErrorText(m_nErrno));
        return false;
    }

private:
    int m_nErrno = 0;
};

void PrintReason(const std::string& path, const std::string& strReason)
{
    PrintError(path + ": " + strReason);
}

// DIR/NAME.FP for an input of a batch.
std::string BatchOutputPath(const std::string& strOutputDir, const std::string& strInputFile)
{
    std::filesystem::path name = PathOf(strInputFile).filename();
    name.replace_extension(".FP");
    return TextOf(PathOf(strOutputDir) / name);
}

// The files an INPUT argument names. On Windows, where no shell expands a
// pattern before we see it, those that it matches: none, after saying so,
// when it matches nothing.
std::vector<std::string> InputFiles(const std::string& strArgument)
{
#ifdef _WIN32
    if (HasWildcards(strArgument)) {
        std::vector<std::string> files = ExpandWildcards(strArgument);
        if (files.empty())
            PrintError("no file matches " + strArgument);
        return files;
    }
#endif
    return {strArgument};
}

// One conversion, its two lines (prefixed by prefix) and its reason.
class CConverter {
public:
    explicit CConverter(CResultLines& lines) : m_lines(lines) {}

    // strPicture: where to draw the route as well; empty for no picture.
    int Convert(const std::string& strInputFile, const std::string& strOutputFile, std::string_view prefix,
                const std::string& strPicture = std::string())
    {
        const InputKind nInputKind = DetectInputKind(strInputFile);
        ConvertResult result;
        std::string strReason;
        std::string strReasonPath;
        std::string strWarning;

        if (AlreadyWritten(strOutputFile)) {
            result = CONVERT_WRITE_ERROR;
            strReasonPath = strOutputFile;
            strReason = "already written from an earlier input of this run; not overwritten";
        } else {
            result = ConvertFlightPlan(nInputKind, strInputFile, strOutputFile, &strReason, &strWarning);
            strReasonPath = result == CONVERT_READ_ERROR ? strInputFile : strOutputFile;
            if (result == CONVERT_SUCCESS)
                Remember(strOutputFile);
        }

        m_lines.Print(prefix, InputStatusText(nInputKind));
        m_lines.Print(prefix, ConvertResultText(result));
        m_lines.Flush();
        if (!strWarning.empty())
            PrintReason(strInputFile, "warning: " + strWarning);
        if (result != CONVERT_SUCCESS)
            PrintReason(strReasonPath, strReason.empty() ? "unknown error" : strReason);
        if (!strPicture.empty() && result != CONVERT_READ_ERROR && !SavePicture(nInputKind, strInputFile, strPicture))
            result = CONVERT_WRITE_ERROR;
        return static_cast<int>(result);  // 0 success, 1 reading error, 2 writing error
    }

private:
    // The route's picture and the checks' warnings; false when the picture
    // could not be saved.
    static bool SavePicture(InputKind nInputKind, const std::string& strInputFile, const std::string& strPicture)
    {
        std::vector<std::string> warnings;
        std::string strError;
        const bool bSaved = SaveRoutePicture(nInputKind, strInputFile, strPicture, warnings, strError);
        for (const std::string& strWarning : warnings)
            PrintReason(strInputFile, "warning: " + strWarning);
        if (!bSaved)
            PrintReason(strPicture, strError.empty() ? "unknown error" : strError);
        return bSaved;
    }

    // Whether path names a file that an earlier conversion of this run wrote
    // (under this name or another: a link, a hard link, "./").
    bool AlreadyWritten(const std::string& path) const
    {
        if (m_written.empty())
            return false;
        const std::optional<CFileIdentity> identity = GetFileIdentity(path);
        return identity && m_written.contains(*identity);
    }

    void Remember(const std::string& path)
    {
        if (const std::optional<CFileIdentity> identity = GetFileIdentity(path))
            m_written.insert(*identity);
    }

    CResultLines& m_lines;
    CFileIdentitySet m_written;  // the files this run wrote
};

}  // namespace

static int Main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed pipe on standard output is an error we report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    CArguments args;
    std::string strError;
    if (!ParseArguments(argc, argv, args, strError)) {
        // The mistake and where to read more: the whole help would bury it.
        PrintError(strError);
        WriteText(stderr, "Try 'routemill-convert --help'\n");
        return kExitUsage;
    }

    CResultLines lines;
    if (args.bHelp || args.bVersion) {
        lines.Write(args.bHelp ? kUsage : "routemill-convert " ROUTEMILL_VERSION "\n");
        return lines.Finish() ? 0 : kExitStdout;
    }

    int nExitStatus = 0;
    CConverter converter(lines);
    if (!args.bOutputDir) {
        const std::vector<std::string> inputs = InputFiles(args.paths[0]);
        if (inputs.size() > 1) {
            PrintError(args.paths[0] + " matches " + std::to_string(inputs.size())
                       + " files; to convert each, use -d DIR");
            return kExitUsage;
        }
        nExitStatus =
            inputs.empty() ? CONVERT_READ_ERROR : converter.Convert(inputs[0], args.paths[1], "", args.strPicture);
    } else {
        std::error_code error;
        if (!std::filesystem::is_directory(PathOf(args.strOutputDir), error)) {
            PrintReason(args.strOutputDir, "not an existing folder");
            return kExitUsage;
        }
        for (const std::string& argument : args.paths) {
            const std::vector<std::string> inputs = InputFiles(argument);
            if (inputs.empty())
                nExitStatus = std::max<int>(nExitStatus, CONVERT_READ_ERROR);
            for (const std::string& input : inputs) {
                const std::string strOutput = BatchOutputPath(args.strOutputDir, input);
                const std::string strPicture =
                    args.bSvg ? TextOf(PathOf(strOutput).replace_extension(".svg")) : std::string();
                const int nStatus = converter.Convert(input, strOutput, TerminalText(input) + ": ", strPicture);
                nExitStatus = std::max(nExitStatus, nStatus);
            }
        }
    }
    return lines.Finish() ? nExitStatus : kExitStdout;
}

int main(int argc, char** argv)
{
    // Memory that runs out anywhere on the way is a failure with its reason.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
        return 2;
    }
}
