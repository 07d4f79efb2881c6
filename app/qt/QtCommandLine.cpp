#include "app/qt/QtCommandLine.h"

#include <optional>

#include "text/TerminalText.h"

namespace {

// Options Qt takes from the command line itself (QGuiApplication,
// QApplication and the X11 platform), written with one dash; Qt also takes
// them with two. Those with a value take it from the next argument, and the
// few marked so also as "-name=value".
struct CQtOption {
    std::string_view name;
    bool bValue;
    bool bJoinedValue;
};

constexpr CQtOption kQtOptions[] = {
    {"-platform", true, false},      {"-platformpluginpath", true, false}, {"-platformtheme", true, false},
    {"-plugin", true, false},        {"-qwindowgeometry", true, false},    {"-qwindowicon", true, false},
    {"-qwindowtitle", true, false},  {"-session", true, false},            {"-reverse", false, false},
    {"-testability", false, false},  {"-style", true, true},               {"-stylesheet", true, true},
    {"-widgetcount", false, false},  {"-qmljsdebugger", true, true},       {"-display", true, false},
    {"-geometry", true, false},      {"-title", true, false},              {"-icon", true, false},
    {"-name", true, false},          {"-visual", true, false},             {"-dograb", false, false},
    {"-nograb", false, false},
};

class CQtOptions final : public CToolkitOptions {
public:
    std::optional<COption> FindOption(std::string_view arg) const override
    {
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        for (const CQtOption& option : kQtOptions) {
            if (arg == option.name)
                return COption{option.name, option.bValue, false};
            if (option.bJoinedValue && arg.starts_with(option.name) && arg.substr(option.name.size()).starts_with('='))
                return COption{option.name, option.bValue, true};
        }
        return std::nullopt;
    }

    std::string_view UsageNote() const override
    {
        return "Qt's own options before \"--\", such as -platform offscreen, go to Qt.\n";
    }
};

}  // namespace

const CToolkitOptions& QtToolkitOptions()
{
    static const CQtOptions s_options;
    return s_options;
}

std::string QtOptionValue(const CCommandLine& commandLine, std::string_view name)
{
    std::string strValue;
    for (const CCommandLine::CToolkitValue& value : commandLine.toolkitValues) {
        if (value.strName == name)
            strValue = value.strValue;
    }
    return strValue;
}

bool UsesX11OrWayland(std::string_view platform)
{
    // Qt's default on a system with a desktop of X11 or Wayland is one of them.
    if (platform.empty()) {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
        return true;
#else
        return false;
#endif
    }

    // "xcb", "wayland-egl", "wayland;xcb", "xcb:option=value": every plugin
    // tried must be one of them, or one that needs no display takes over.
    while (!platform.empty()) {
        const size_t nEnd = platform.find(';');
        std::string_view name = platform.substr(0, nEnd);
        name = name.substr(0, name.find(':'));
        if (name != "xcb" && !name.starts_with("wayland"))
            return false;
        platform = nEnd == std::string_view::npos ? std::string_view() : platform.substr(nEnd + 1);
    }
    return true;
}

bool ReportsDisplayConnectionFailure(std::string_view category, std::string_view message)
{
    // X11: "could not connect to display NAME" (qt.qpa.xcb). Wayland: "Failed
    // to create wl_display (REASON)" (logged without a category).
    return (category == "qt.qpa.xcb" && message.starts_with("could not connect to display"))
           || message.starts_with("Failed to create wl_display");
}

std::string NoDisplayMessage(const std::string& strDisplayArgument, const char* pszDisplay,
                             const char* pszWaylandDisplay)
{
    static const char kConvertInstead[] = "; to convert without a window use: routemill-convert INPUT OUTPUT\n";

    std::string strNames;
    if (!strDisplayArgument.empty()) {
        strNames = TerminalText(strDisplayArgument);
    } else {
        for (const char* pszName : {pszDisplay, pszWaylandDisplay}) {
            if (!pszName || !*pszName)
                continue;
            if (!strNames.empty())
                strNames += " or ";
            strNames += TerminalText(pszName);
        }
    }
    if (strNames.empty())
        return std::string("routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)") + kConvertInstead;
    return "routemill: cannot open display " + strNames + kConvertInstead;
}
