// routemill-convert: conversions from the command line, as the dialog's
// Convert runs them. For each input it prints the detected kind and the
// result; when a conversion fails, the reason goes to standard error.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/Arguments.h"
#include "cli/ConsoleOutput.h"
#include "cli/FileIdentity.h"
#include "model/TerminalText.h"
#include "cli/Wildcards.h"
#include "convert/ConvertPlan.h"
#include "model/PathText.h"
#include "model/SystemError.h"
#include "model/FlightPlan.h"
#include "route/RoutePicture.h"
#include "route/WriteRouteSvg.h"
#include "writer/OutputFile.h"
#include "writer/WriteOutputPlan.h"

namespace {

// Exit statuses besides the conversion results 0, 1 and 2.
constexpr int kExitUsage = 64;   // EX_USAGE
constexpr int kExitStdout = 74;  // EX_IOERR: the result lines could not be written

const char kProgram[] = "routemill-convert";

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
    // The input is opened once: the FP and the picture come from the plan
    // that was detected and read.
    int Convert(const std::string& strInputFile, const std::string& strOutputFile, std::string_view prefix,
                const std::string& strPicture = std::string())
    {
        InputKind nInputKind = INPUT_INVALID;
        CFlightPlan plan;
        std::string strReadReason;
        std::string strWarning;
        const bool bRead = ReadInputPlan(strInputFile, nInputKind, plan, &strReadReason, &strWarning);
        ConvertResult result;
        std::string strReason;
        std::string strReasonPath;

        if (AlreadyWritten(strOutputFile)) {
            result = CONVERT_WRITE_ERROR;
            strReasonPath = strOutputFile;
            strReason = "already written from an earlier input of this run; not overwritten";
        } else if (!bRead) {
            result = CONVERT_READ_ERROR;
            strReasonPath = strInputFile;
            strReason = strReadReason;
        } else {
            result = WriteOutputPlan(plan, strOutputFile, &strReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
            strReasonPath = strOutputFile;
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
        if (!strPicture.empty() && result != CONVERT_READ_ERROR) {
            // An output already written keeps its picture, when there is a plan to draw.
            if (!bRead)
                PrintReason(strPicture, strReadReason.empty() ? "unknown error" : strReadReason);
            if (!bRead || !SavePicture(plan, strInputFile, strPicture))
                result = CONVERT_WRITE_ERROR;
        }
        return static_cast<int>(result);  // 0 success, 1 reading error, 2 writing error
    }

private:
    // The route's picture and the checks' warnings; false when the picture
    // could not be saved.
    static bool SavePicture(const CFlightPlan& plan, const std::string& strInputFile, const std::string& strPicture)
    {
        const CRoutePicture picture = DrawRoute(plan, kSvgMapWidth, kSvgMapHeight);
        for (const CRouteFinding& finding : picture.measure.findings)
            PrintReason(strInputFile, "warning: " + finding.strText);
        std::string strError;
        const bool bSaved = SaveOutputFile(strPicture, RouteSvgText(picture), strError);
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

    const CConvertArguments args = ParseConvertArguments(argc, argv);
    if (args.nAction == CConvertArguments::USAGE_ERROR) {
        // The mistake and where to read more: the whole help would bury it.
        PrintError(args.strError);
        WriteText(stderr, "Try 'routemill-convert --help'\n");
        return kExitUsage;
    }

    CResultLines lines;
    if (args.nAction != CConvertArguments::CONVERT) {
        lines.Write(args.nAction == CConvertArguments::HELP ? kConvertUsage : "routemill-convert " ROUTEMILL_VERSION "\n");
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
