/*
 * Turns the argument vector into one CConvertArguments value, using only the text of the arguments
 * and asking nothing of the file system. A first scan settles whether the run is a batch, then one
 * loop sorts the arguments into flags, option values and paths, and the checks after it compare
 * what was collected. Mistakes met within the loop return at once, so they outrank a request for
 * help; a wrong number or mix of arguments is looked for only once help and version are ruled out.
 */
#include "cli/Arguments.h"

#include <string_view>

#include "text/TerminalText.h"

#ifdef _WIN32
// The pieces join into one string, so each line needs its own line end. A build holds only one of
// the two texts: a change to an option or exit status that both systems share has to be made in
// both, and the statuses have to match what main returns.
const char kConvertUsage[] =
    "Usage: routemill-convert INPUT [OUTPUT]\n"
    "       routemill-convert -d DIR INPUT...\n"
    "       routemill-convert --list INPUT\n"
    "Converts FS9, FSX and X-Plane flight plans into FP plan files.\n"
    "\n"
    "  INPUT OUTPUT          convert INPUT into the FP plan file OUTPUT, or into\n"
    "                        OUTPUT\\NAME.FP when OUTPUT ends with \\ or / or is a\n"
    "                        folder\n"
    "  INPUT                 convert INPUT into NAME.FP beside it\n"
    "  -d, --output-dir DIR  convert each INPUT into DIR\\NAME.FP, NAME being the\n"
    "                        INPUT's file name without its last extension\n"
    "      --svg PICTURE     also draw the route as an SVG picture in PICTURE; with\n"
    "                        -d, --svg takes no PICTURE: NAME.svg goes beside each\n"
    "                        output. The checks of the plan's points go to standard\n"
    "                        error as \"routemill-convert: INPUT: warning: ...\" and\n"
    "                        leave the exit status as it is\n"
    "      --navdata PATH    look up the waypoints of plans that name them without\n"
    "                        coordinates (MSFS 2024) in PATH first: an X-Plane\n"
    "                        folder, a FlightGear data folder, a Little Navmap\n"
    "                        database or one data file; may be given more than\n"
    "                        once. Then the data found on this computer is searched\n"
    "      --list            print INPUT's waypoints as a table (position, leg,\n"
    "                        where the position came from) and write nothing\n"
    "  -h, --help, /?        print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "In an INPUT, * and ? stand for any characters and for one character, matched\n"
    "without case (\"*.pln\"); the files found are converted in the order of their\n"
    "names, and a pattern that matches no file is an input that cannot be read.\n"
    "For each input it prints two lines: the detected input kind and the result\n"
    "(with -d, each prefixed by \"INPUT: \"). When a conversion fails, the reason\n"
    "goes to standard error as \"routemill-convert: PATH: REASON\". The input\n"
    "itself, or an output that an earlier input of the same run wrote, is never\n"
    "overwritten. A batch ends with a count on standard error (\"3 converted,\n"
    "1 refused, 0 not written\"). Control characters in the paths printed are\n"
    "shown escaped (\\x1B).\n"
    "\n"
    "Exit status:\n"
    "  0   every conversion succeeded\n"
    "  1   an input could not be read (its output was neither created nor changed)\n"
    "  2   an output could not be written: an earlier file there is kept, unless\n"
    "      the reason starts with \"the new file is in place\" (it could not be\n"
    "      made durable)\n"
    "  64  wrong arguments, or DIR (or OUTPUT/) is not an existing folder\n"
    "  74  the result lines could not be written to standard output\n"
    "With several inputs, the status is the highest of theirs (0, 1, 2).\n";
#else
const char kConvertUsage[] =
    "Usage: routemill-convert INPUT [OUTPUT]\n"
    "       routemill-convert -d DIR INPUT...\n"
    "       routemill-convert --list INPUT\n"
    "Converts FS9, FSX and X-Plane flight plans into FP plan files.\n"
    "\n"
    "  INPUT OUTPUT          convert INPUT into the FP plan file OUTPUT, or into\n"
    "                        OUTPUT/NAME.FP when OUTPUT ends with / or is a folder\n"
    "  INPUT                 convert INPUT into NAME.FP beside it\n"
    "  -d, --output-dir DIR  convert each INPUT into DIR/NAME.FP, NAME being the\n"
    "                        INPUT's file name without its last extension\n"
    "      --svg PICTURE     also draw the route as an SVG picture in PICTURE; with\n"
    "                        -d, --svg takes no PICTURE: NAME.svg goes beside each\n"
    "                        output. The checks of the plan's points go to standard\n"
    "                        error as \"routemill-convert: INPUT: warning: ...\" and\n"
    "                        leave the exit status as it is\n"
    "      --navdata PATH    look up the waypoints of plans that name them without\n"
    "                        coordinates (MSFS 2024) in PATH first: an X-Plane\n"
    "                        folder, a FlightGear data folder, a Little Navmap\n"
    "                        database or one data file; may be given more than\n"
    "                        once. Then the data found on this computer is searched\n"
    "      --list            print INPUT's waypoints as a table (position, leg,\n"
    "                        where the position came from) and write nothing\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "For each input it prints two lines: the detected input kind and the result\n"
    "(with -d, each prefixed by \"INPUT: \"). When a conversion fails, the reason\n"
    "goes to standard error as \"routemill-convert: PATH: REASON\". The input\n"
    "itself, or an output that an earlier input of the same run wrote, is never\n"
    "overwritten. A batch ends with a count on standard error (\"3 converted,\n"
    "1 refused, 0 not written\"). Control characters in the paths printed are\n"
    "shown escaped (\\x1B).\n"
    "\n"
    "Exit status:\n"
    "  0   every conversion succeeded\n"
    "  1   an input could not be read (its output was neither created nor changed)\n"
    "  2   an output could not be written: an earlier file there is kept, unless\n"
    "      the reason starts with \"the new file is in place\" (it could not be\n"
    "      made durable)\n"
    "  64  wrong arguments, or DIR (or OUTPUT/) is not an existing folder\n"
    "  74  the result lines could not be written to standard output\n"
    "With several inputs, the status is the highest of theirs (0, 1, 2).\n";
#endif

namespace {

#ifdef _WIN32
// An ordinary constant, so the Windows conditions in the functions below are compiled on every
// system and are merely false elsewhere.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

constexpr std::string_view kOutputDirEquals = "--output-dir=";

// -d DIR, -dDIR, --output-dir DIR or --output-dir=DIR; with a value
// (joined), it is in value.
bool IsOutputDirOption(std::string_view arg, bool& bJoined, std::string_view& value)
{
    // Preset for the two joined spellings, which return early. Only they write value; for a
    // separate DIR this is reset to false and the caller has to fetch the next argument itself.
    bJoined = true;
    if (arg.starts_with(kOutputDirEquals)) {
        value = arg.substr(kOutputDirEquals.size());
        return true;
    }
    // The length test leaves a bare -d to the comparison at the end. Everything after the two
    // characters is the folder: -dout gives "out", and -d=out gives "=out".
    if (arg.size() > 2 && arg.starts_with("-d") && !arg.starts_with("--")) {
        value = arg.substr(2);
        return true;
    }
    bJoined = false;
    return arg == "-d" || arg == "--output-dir";
}

// Whether the options ask for a batch, looked for before the arguments are
// read in order: whether --svg takes the next argument depends on a -d that
// may come after it.
bool AsksForBatch(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // What follows is paths, so a file named -d after it does not make the run a batch.
        if (arg == "--")
            return false;
        bool bJoined;
        std::string_view value;
        if (IsOutputDirOption(arg, bJoined, value))
            return true;
    }
    return false;
}

// "out/" (and "out\\" on Windows): a folder, whether it exists or not.
bool EndsWithSeparator(std::string_view path)
{
    // Outside Windows a backslash is a legal character of a file name, so it does not mark a
    // folder there.
    return path.ends_with('/') || (kWindows && path.ends_with('\\'));
}

// Starts from a fresh value, so options and paths read before the mistake do not reach the caller;
// only nAction and strError carry meaning.
CConvertArguments UsageError(std::string strError)
{
    CConvertArguments args;
    args.nAction = CConvertArguments::USAGE_ERROR;
    args.strError = std::move(strError);
    return args;
}

// On Windows, what a folder argument holding a quote says: no Windows name
// holds one, and it is there because Windows' splitting of the command line
// reads \" as a quote within the argument. -d "C:\out dir\" p.pln gives the
// one argument C:\out dir" p.pln, the input taken into the folder. Empty
// when the folder holds no quote (or not on Windows).
std::string QuoteInFolderText(std::string_view folder)
{
    // In the argument C:\out dir" p.pln the quote is at index 10, so strMeant becomes C:\out dir
    // and the message offers "C:\out dir" or "C:\out dir\\". The doubled form works because
    // Windows' splitting reads two backslashes before a quote as one backslash and lets the quote
    // close the argument.
    const std::size_t nQuote = folder.find('"');
    if (!kWindows || nQuote == std::string_view::npos)
        return {};
    const std::string strMeant(folder.substr(0, nQuote));
    return "the folder argument ends in \\\" (" + TerminalText(folder)
        + "): Windows reads a backslash before a closing quote as a quote in the argument, and what followed as part "
          "of it; write the folder without its last backslash (\""
        + TerminalText(strMeant) + "\") or with two (\"" + TerminalText(strMeant) + "\\\\\")";
}

}  // namespace

CConvertArguments ParseConvertArguments(int argc, const char* const* argv)
{
    CConvertArguments args;
    bool bHelp = false;
    bool bVersion = false;
    bool bOptions = true;
    const bool bBatch = AsksForBatch(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool bJoined = false;
        std::string_view value;
        // An empty argument and a lone "-" are too short to be options and count as paths. Once
        // bOptions is false everything does, /? and -d included.
        if (!bOptions || arg.size() < 2 || arg[0] != '-') {
            if (bOptions && kWindows && arg == "/?")
                bHelp = true;
            else
                args.paths.emplace_back(arg);
        } else if (arg == "--") {
            bOptions = false;
        } else if (arg == "-h" || arg == "--help") {
            // Only noted, not returned: a later unknown option still has to turn the run into an
            // error.
            bHelp = true;
        } else if (arg == "--version") {
            bVersion = true;
        } else if (IsOutputDirOption(arg, bJoined, value)) {
            if (!bJoined) {
                if (i + 1 >= argc)
                    return UsageError("option " + TerminalText(arg) + " needs a folder");
                // The next argument is taken whatever it looks like, so -d --list gives a folder
                // named --list. Stepping i past it keeps it from being read again as an option or
                // path.
                value = argv[++i];
            }
            if (const std::string strQuote = QuoteInFolderText(value); !strQuote.empty())
                return UsageError(strQuote);
            // A repeated -d replaces the earlier folder. The flag is kept apart from the string
            // because --output-dir= gives an empty folder yet still counts as -d given.
            args.strOutputDir = value;
            args.bOutputDir = true;
        } else if (arg == "--navdata" || arg.starts_with("--navdata=")) {
            // The bare form takes the next argument; the other drops its first 10 characters, so
            // --navdata=nav/fix.dat gives nav/fix.dat. Values add up in the order given instead of
            // replacing each other.
            if (arg == "--navdata") {
                if (i + 1 >= argc)
                    return UsageError("option --navdata needs a folder or file");
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--navdata=").size());
            }
            args.navDataPaths.emplace_back(value);
        } else if (arg == "--list") {
            args.bList = true;
        } else if (arg == "--svg") {
            args.bSvg = true;
            // In a batch the next argument stays for the loop: -d out --svg a.pln has a.pln as its
            // input. Without -d, --svg a.svg a.pln takes a.svg as the picture and leaves a.pln as
            // the input.
            if (!bBatch) {
                if (i + 1 >= argc)
                    return UsageError("option --svg needs a file name");
                args.strPicture = argv[++i];
            }
        } else {
            return UsageError("unknown option " + TerminalText(arg));
        }
    }
    if (bHelp || bVersion) {
        args.nAction = bHelp ? CConvertArguments::HELP : CConvertArguments::VERSION;
        return args;
    }
    if (args.bList) {
        // When both are given, -d is the one named. --navdata passes, since the table needs
        // positions too.
        if (args.bOutputDir || args.bSvg)
            return UsageError(args.bOutputDir ? "--list writes nothing: no -d" : "--list writes nothing: no --svg");
        // This counts arguments, not files: on Windows a single pattern may still match several,
        // which main checks after expanding it.
        if (args.paths.size() != 1)
            return UsageError(args.paths.empty() ? "no INPUT given" : "--list takes one INPUT");
        return args;
    }
    // A batch has no upper limit on paths, and nOutputForm keeps its default because strOutputDir
    // decides where the outputs go.
    if (args.bOutputDir && args.paths.empty())
        return UsageError("no INPUT given");
    if (!args.bOutputDir) {
        if (args.paths.empty())
            return UsageError("no INPUT given");
        if (args.paths.size() > 2)
            return UsageError("too many arguments");
        // One path gives OUTPUT_BESIDE_INPUT, and "a.pln out/" gives OUTPUT_FOLDER. "a.pln b.FP"
        // keeps the default OUTPUT_FILE, which main still treats as a folder when b.FP is an
        // existing one. The counts ruled out above leave exactly two paths for the second test, so
        // paths[1] is there to read.
        if (args.paths.size() == 1)
            args.nOutputForm = CConvertArguments::OUTPUT_BESIDE_INPUT;
        else if (EndsWithSeparator(args.paths[1]))
            args.nOutputForm = CConvertArguments::OUTPUT_FOLDER;
    }
    return args;
}
