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
#include "text/TerminalText.h"
#include "cli/Wildcards.h"
#include "convert/BatchOutputs.h"
#include "convert/ConvertPlan.h"
#include "convert/NavDataChoice.h"
#include "model/FlightPlan.h"
#include "readers/DetectInputKind.h"
#include "route/RoutePicture.h"
#include "route/WaypointList.h"
#include "text/PathText.h"
#include "text/SystemError.h"
#include "route/WriteRouteSvg.h"
#include "savefile/OutputFile.h"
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

// Where an output goes: a path, or a name in the batch's folder (strPath
// is then its path, for messages).
struct COutputPlace {
    std::string strPath;
    COutputFolder* pFolder = nullptr;
    std::string strName;

    bool IsEmpty() const { return strPath.empty(); }
};

COutputPlace PathPlace(const std::string& path)
{
    return {path, nullptr, std::string()};
}

// DIR/NAME.FP for an input of a batch.
COutputPlace BatchOutput(COutputFolder& folder, const std::string& strOutputDir, const std::string& strInputFile)
{
    const std::string strName = BatchOutputName(strInputFile);
    return {TextOf(PathOf(strOutputDir) / PathOf(strName)), &folder, strName};
}

// NAME.svg beside NAME.FP.
COutputPlace BatchPicture(const COutputPlace& output)
{
    return {TextOf(PathOf(output.strPath).replace_extension(".svg")), output.pFolder,
            TextOf(PathOf(output.strName).replace_extension(".svg"))};
}

bool WritePlan(const CFlightPlan& plan, const COutputPlace& output, std::string* pstrReason)
{
    return output.pFolder ? WriteOutputPlan(plan, *output.pFolder, output.strName, pstrReason)
                          : WriteOutputPlan(plan, output.strPath, pstrReason);
}

bool SaveText(const COutputPlace& output, std::string_view text, std::string& strError)
{
    return output.pFolder ? SaveOutputFile(*output.pFolder, output.strName, text, strError)
                          : SaveOutputFile(output.strPath, text, strError);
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

// The reader's warnings, one a line: "routemill-convert: INPUT: warning: ...".
void PrintWarnings(const std::string& strInputFile, const std::string& strWarnings)
{
    std::size_t nStart = 0;
    while (nStart < strWarnings.size()) {
        std::size_t nEnd = strWarnings.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strWarnings.size();
        PrintReason(strInputFile, "warning: " + strWarnings.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
}

// --list: the plan's waypoints as a table on standard output, nothing
// written; 1 when the plan cannot be read.
int ListPlan(const std::string& strInputFile, const CNavDataChoice& navData, CResultLines& lines)
{
    InputKind nInputKind = INPUT_INVALID;
    CFlightPlan plan;
    std::string strReason;
    std::string strWarning;
    if (!ReadInputPlan(strInputFile, nInputKind, plan, &strReason, &strWarning, &navData)) {
        PrintReason(strInputFile, strReason.empty() ? "unknown error" : strReason);
        return CONVERT_READ_ERROR;
    }
    const CRouteMeasure measure = MeasureRoute(plan);
    lines.Write(WaypointTableText(ListWaypoints(plan, measure.findings)));
    lines.Flush();
    PrintWarnings(strInputFile, strWarning);
    for (const CRouteFinding& finding : measure.findings)
        PrintReason(strInputFile, "warning: " + finding.strText);
    return 0;
}

// One conversion, its two lines (prefixed by prefix) and its reason.
class CConverter {
public:
    CConverter(CResultLines& lines, CNavDataChoice navData) : m_lines(lines), m_navData(std::move(navData)) {}

    // picture: where to draw the route as well; empty for no picture. The
    // input is opened once: the FP and the picture come from the plan that
    // was detected and read.
    int Convert(const std::string& strInputFile, const COutputPlace& output, std::string_view prefix,
                const COutputPlace& picture = COutputPlace())
    {
        InputKind nInputKind = INPUT_INVALID;
        CFlightPlan plan;
        std::string strReadReason;
        std::string strWarning;
        const bool bRead = ReadInputPlan(strInputFile, nInputKind, plan, &strReadReason, &strWarning, &m_navData);
        ConvertResult result;
        std::string strReason;
        std::string strReasonPath;

        if (m_written.IsWritten(output.strPath)) {
            result = CONVERT_WRITE_ERROR;
            strReasonPath = output.strPath;
            strReason = kAlreadyWrittenReason;
        } else if (!bRead) {
            result = CONVERT_READ_ERROR;
            strReasonPath = strInputFile;
            strReason = strReadReason;
        } else {
            result = WritePlan(plan, output, &strReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
            strReasonPath = output.strPath;
            if (result == CONVERT_SUCCESS)
                m_written.Remember(output.strPath);
        }

        m_lines.Print(prefix, InputStatusText(nInputKind));
        m_lines.Print(prefix, ConvertResultText(result));
        m_lines.Flush();
        PrintWarnings(strInputFile, strWarning);
        if (result != CONVERT_SUCCESS)
            PrintReason(strReasonPath, strReason.empty() ? "unknown error" : strReason);
        if (!picture.IsEmpty() && result != CONVERT_READ_ERROR) {
            // An output already written keeps its picture, when there is a plan to draw.
            if (!bRead)
                PrintReason(picture.strPath, strReadReason.empty() ? "unknown error" : strReadReason);
            if (!bRead || !SavePicture(plan, strInputFile, picture))
                result = CONVERT_WRITE_ERROR;
        }
        return static_cast<int>(result);  // 0 success, 1 reading error, 2 writing error
    }

private:
    // The route's picture and the checks' warnings; false when the picture
    // could not be saved.
    static bool SavePicture(const CFlightPlan& plan, const std::string& strInputFile, const COutputPlace& picture)
    {
        const CRoutePicture drawn = DrawRoute(plan, kSvgMapWidth, kSvgMapHeight);
        for (const CRouteFinding& finding : drawn.measure.findings)
            PrintReason(strInputFile, "warning: " + finding.strText);
        std::string strError;
        const bool bSaved = SaveText(picture, RouteSvgText(drawn), strError);
        if (!bSaved)
            PrintReason(picture.strPath, strError.empty() ? "unknown error" : strError);
        return bSaved;
    }

    CResultLines& m_lines;
    const CNavDataChoice m_navData;  // where points named without coordinates are looked up
    CBatchWritten m_written;         // the files this run wrote (under any of their names)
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

    // Plans that name their points without coordinates: the data named, then what is on this computer.
    const CNavDataChoice navData{args.navDataPaths, true};
    if (args.bList) {
        const std::vector<std::string> inputs = InputFiles(args.paths[0]);
        if (inputs.size() != 1) {
            if (inputs.size() > 1)
                PrintError(args.paths[0] + " matches " + std::to_string(inputs.size()) + " files; --list takes one");
            return inputs.empty() ? CONVERT_READ_ERROR : kExitUsage;
        }
        const int nStatus = ListPlan(inputs[0], navData, lines);
        return lines.Finish() ? nStatus : kExitStdout;
    }

    int nExitStatus = 0;
    CConverter converter(lines, navData);
    if (!args.bOutputDir) {
        const std::vector<std::string> inputs = InputFiles(args.paths[0]);
        if (inputs.size() > 1) {
            PrintError(args.paths[0] + " matches " + std::to_string(inputs.size())
                       + " files; to convert each, use -d DIR");
            return kExitUsage;
        }
        nExitStatus =
            inputs.empty() ? CONVERT_READ_ERROR
                           : converter.Convert(inputs[0], PathPlace(args.paths[1]), "", PathPlace(args.strPicture));
    } else {
        std::error_code error;
        if (!std::filesystem::is_directory(PathOf(args.strOutputDir), error)) {
            PrintReason(args.strOutputDir, "not an existing folder");
            return kExitUsage;
        }
        // The folder looked up once for the whole batch; should that fail,
        // each output meets the reason itself.
        COutputFolder folder;
        std::string strError;
        folder.Open(args.strOutputDir, strError);
        for (const std::string& argument : args.paths) {
            const std::vector<std::string> inputs = InputFiles(argument);
            if (inputs.empty())
                nExitStatus = std::max<int>(nExitStatus, CONVERT_READ_ERROR);
            for (const std::string& input : inputs) {
                const COutputPlace output = BatchOutput(folder, args.strOutputDir, input);
                const COutputPlace picture = args.bSvg ? BatchPicture(output) : COutputPlace();
                const int nStatus = converter.Convert(input, output, TerminalText(input) + ": ", picture);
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
