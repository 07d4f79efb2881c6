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
#ifdef _WIN32
#include "cli/RunningMark.h"
#endif
#include "convert/BatchOutputs.h"
#include "convert/ConvertPlan.h"
#include "convert/FileIdentity.h"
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

// NAME.FP, NAME being the input's file name without its last extension.
std::filesystem::path OutputName(const std::string& strInputFile)
{
    return PathOf(BatchOutputName(strInputFile));
}

// DIR/NAME.FP for an input of a batch.
COutputPlace BatchOutput(COutputFolder& folder, const std::string& strOutputDir, const std::string& strInputFile)
{
    const std::filesystem::path name = OutputName(strInputFile);
    return {TextOf(PathOf(strOutputDir) / name), &folder, TextOf(name)};
}

// The output of a single conversion: OUTPUT itself, OUTPUT/NAME.FP for a
// folder, or NAME.FP beside the input when no OUTPUT was given.
COutputPlace SingleOutput(const CConvertArguments& args, bool bFolder, const std::string& strInputFile)
{
    if (args.nOutputForm == CConvertArguments::OUTPUT_BESIDE_INPUT)
        return PathPlace(TextOf(PathOf(strInputFile).parent_path() / OutputName(strInputFile)));
    if (bFolder)
        return PathPlace(TextOf(PathOf(args.paths[1]) / OutputName(strInputFile)));
    return PathPlace(args.paths[1]);
}

// What a batch did: "3 converted, 1 refused, 0 not written", counted from
// each input's status.
class CBatchCount {
public:
    void Add(int nStatus)
    {
        if (nStatus == CONVERT_SUCCESS)
            ++m_nConverted;
        else if (nStatus == CONVERT_READ_ERROR)
            ++m_nRefused;
        else
            ++m_nNotWritten;
    }

    std::string Text() const
    {
        return BatchTotalsText(m_nConverted, m_nRefused, m_nNotWritten);
    }

private:
    int m_nConverted = 0;
    int m_nRefused = 0;
    int m_nNotWritten = 0;
};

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

// The route's checks, one warning a line: "routemill-convert: INPUT: warning:
// waypoint 3 (DIXAN) is at 0°, 0°", a bounded number one by one, then how
// many more.
void PrintFindings(const std::string& strInputFile, const CRouteMeasure& measure)
{
    for (const CRouteFinding& finding : measure.findings)
        PrintReason(strInputFile, "warning: " + finding.strText);
    for (const std::string& strUnlisted : measure.unlisted)
        PrintReason(strInputFile, "warning: " + strUnlisted);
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
    PrintFindings(strInputFile, measure);
    return 0;
}

// Why INPUT, OUTPUT and PICTURE (empty: none) are not three different
// files, or "" when they are.
std::string SameFileClash(const std::string& strInput, const std::string& strOutput, const std::string& strPicture)
{
    const std::string strNothing = "; nothing was written";
    if (NameTheSameFile(strOutput, strInput))
        return strOutput + ": the output is the input file " + strInput + strNothing;
    if (strPicture.empty())
        return std::string();
    if (NameTheSameFile(strPicture, strInput))
        return strPicture + ": the picture is the input file " + strInput + strNothing;
    if (NameTheSameFile(strPicture, strOutput))
        return strPicture + ": the picture is the output file " + strOutput + strNothing;
    return std::string();
}

// One conversion, its two lines (prefixed by prefix) and its reason.
class CConverter {
public:
    CConverter(CResultLines& lines, CNavDataChoice navData) : m_lines(lines), m_navData(std::move(navData)) {}

    // picture: where to draw the route as well; empty for no picture. The
    // input is opened once: the FP and the picture come from the plan that
    // was detected and read. Neither may name an input of the run (inputs)
    // nor a file the run already wrote; a picture is drawn only beside an FP
    // that was written, and one that cannot be saved makes the result the
    // writing error. The route's checks are told for every plan read.
    int Convert(const std::string& strInputFile, const COutputPlace& output, std::string_view prefix,
                const COutputPlace& picture = COutputPlace())
    {
        InputKind nInputKind = INPUT_INVALID;
        CFlightPlan plan;
        std::string strReadReason;
        std::string strWarning;
        bool bRead = ReadInputPlan(strInputFile, nInputKind, plan, &strReadReason, &strWarning, &m_navData);
        // Memory that runs out for the checks fails the read as it would the reader.
        CRouteMeasure findings;
        if (bRead) {
            try {
                findings = MeasureRoute(plan);
            } catch (const std::bad_alloc&) {
                bRead = false;
                strReadReason = "out of memory";
            }
        }
        ConvertResult result;
        std::string strReason;
        std::string strReasonPath;

        if (const char* pszClash = Clash(output.strPath)) {
            result = CONVERT_WRITE_ERROR;
            strReasonPath = output.strPath;
            strReason = pszClash;
        } else if (const char* pszPictureClash = picture.IsEmpty() ? nullptr : Clash(picture.strPath)) {
            result = CONVERT_WRITE_ERROR;
            strReasonPath = picture.strPath;
            strReason = std::string(pszPictureClash) + "; the plan was not converted either";
        } else if (!bRead) {
            result = CONVERT_READ_ERROR;
            strReasonPath = strInputFile;
            strReason = strReadReason;
        } else {
            result = WritePlan(plan, output, &strReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
            strReasonPath = output.strPath;
            if (result == CONVERT_SUCCESS)
                Remember(output.strPath);
        }

        // The picture before the result line, so that the line tells whether
        // everything asked for was written.
        std::string strPictureError;
        if (!picture.IsEmpty() && result == CONVERT_SUCCESS) {
            if (SavePicture(plan, picture, strPictureError))
                Remember(picture.strPath);
            else
                result = CONVERT_WRITE_ERROR;
        }

        m_lines.Print(prefix, InputStatusText(nInputKind));
        m_lines.Print(prefix, ConvertResultText(result));
        m_lines.Flush();
        PrintWarnings(strInputFile, strWarning);
        PrintFindings(strInputFile, findings);
        if (!strReasonPath.empty() && (result != CONVERT_SUCCESS) && strPictureError.empty())
            PrintReason(strReasonPath, strReason.empty() ? "unknown error" : strReason);
        if (!strPictureError.empty())
            PrintReason(picture.strPath, strPictureError + " (the plan itself was written to " + output.strPath + ")");
        return static_cast<int>(result);  // 0 success, 1 reading error, 2 writing error
    }

    // The files that the run's inputs name: no output or picture replaces one.
    void AddInput(const std::string& strInputFile)
    {
        if (const std::optional<CFileIdentity> identity = GetFileIdentity(strInputFile))
            m_inputs.insert(*identity);
    }

private:
    // The route's picture (its checks' warnings are told with the
    // conversion's); false, with the reason, when it could not be saved.
    static bool SavePicture(const CFlightPlan& plan, const COutputPlace& picture, std::string& strError)
    {
        const CRoutePicture drawn = DrawRoute(plan, kSvgMapWidth, kSvgMapHeight);
        if (SaveText(picture, RouteSvgText(drawn), strError))
            return true;
        if (strError.empty())
            strError = "unknown error";
        return false;
    }

    // Why path may not be written: it names an input of this run or a file
    // an earlier conversion of this run wrote (under this name or another: a
    // link, a hard link, "./"); nullptr when it may.
    const char* Clash(const std::string& path) const
    {
        if (m_written.empty() && m_inputs.empty())
            return nullptr;
        const std::optional<CFileIdentity> identity = GetFileIdentity(path);
        if (!identity)
            return nullptr;
        if (m_inputs.contains(*identity) && !IsDeviceOrPipe(path))
            return "an input of this run; not overwritten";
        if (m_written.contains(*identity))
            return "already written from an earlier input of this run; not overwritten";
        return nullptr;
    }

    void Remember(const std::string& path)
    {
        if (const std::optional<CFileIdentity> identity = GetFileIdentity(path))
            m_written.insert(*identity);
    }

    CResultLines& m_lines;
    const CNavDataChoice m_navData;  // where points named without coordinates are looked up
    CFileIdentitySet m_written;      // the files this run wrote, pictures included
    CFileIdentitySet m_inputs;       // the files its inputs name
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
        // OUTPUT/ names a folder, and so does an OUTPUT that is one; never a file name.
        std::error_code error;
        const bool bFolder = args.nOutputForm == CConvertArguments::OUTPUT_FOLDER
                             || (args.nOutputForm == CConvertArguments::OUTPUT_FILE
                                 && std::filesystem::is_directory(PathOf(args.paths[1]), error));
        if (bFolder && !std::filesystem::is_directory(PathOf(args.paths[1]), error)) {
            PrintReason(args.paths[1], "not an existing folder");
            return kExitUsage;
        }
        if (inputs.empty())
            return lines.Finish() ? CONVERT_READ_ERROR : kExitStdout;
        // As cp refuses "cp a a": three different files, or nothing is done.
        const COutputPlace output = SingleOutput(args, bFolder, inputs[0]);
        if (const std::string strClash = SameFileClash(inputs[0], output.strPath, args.strPicture); !strClash.empty()) {
            PrintError(strClash);
            return kExitUsage;
        }
        converter.AddInput(inputs[0]);
        nExitStatus = converter.Convert(inputs[0], output, "", PathPlace(args.strPicture));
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
        CBatchCount count;
        // Every input known before anything is written: no output or
        // picture of the run may replace one, read yet or not.
        std::vector<std::vector<std::string>> inputsOf;
        for (const std::string& argument : args.paths) {
            inputsOf.push_back(InputFiles(argument));
            for (const std::string& input : inputsOf.back())
                converter.AddInput(input);
        }
        for (const std::vector<std::string>& inputs : inputsOf) {
            if (inputs.empty()) {
                nExitStatus = std::max<int>(nExitStatus, CONVERT_READ_ERROR);
                count.Add(CONVERT_READ_ERROR);
            }
            for (const std::string& input : inputs) {
                const COutputPlace output = BatchOutput(folder, args.strOutputDir, input);
                const COutputPlace picture = args.bSvg ? BatchPicture(output) : COutputPlace();
                const int nStatus = converter.Convert(input, output, TerminalText(input) + ": ", picture);
                nExitStatus = std::max(nExitStatus, nStatus);
                count.Add(nStatus);
            }
        }
        // After the last result line, so that it ends what a terminal shows.
        lines.Flush();
        PrintError(count.Text());
    }
    return lines.Finish() ? nExitStatus : kExitStdout;
}

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The installer replaces or removes nothing while this runs.
    MarkRoutemillRunning();
#endif
    // Memory that runs out anywhere on the way is a failure with its reason.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
        return 2;
    }
}
