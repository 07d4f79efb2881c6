#pragma once

// Names that Windows does not take as they are written: the names of its
// devices, and names it shortens. Plain text rules, the same on every
// platform (the Windows build uses them, the tests run everywhere).

#include <string>
#include <string_view>

// The device that the last part of path names to Windows, in capitals
// ("AUX", "COM1", "COM\u00B9" as UTF-8), or "" when it names none. Windows
// takes CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 and COM/LPT with a
// superscript 1, 2 or 3 for its devices in any folder and in any case, with
// or without an extension, and with dots or spaces after the name or before
// the extension: "nul", "aux.FP", "NUL .FP", "com1.tar.gz", "C:\plans\Con."
// all name devices; "console.pln", "COM10", "nul_x.pln" do not. A path in the
// "\\?\" or "\\.\" form is taken as it is written: "" for it.
std::string WindowsDeviceName(std::wstring_view path);

// Whether the last part of path ends in a dot or a space, which Windows
// drops from a plain path ("dot.FP." opens "dot.FP"); never for "." and
// "..", nor for a path in the "\\?\" form.
bool EndsInDotOrSpace(std::wstring_view path);

// Whether path is in the "\\?\" or "\\.\" form, which Windows takes as it is.
bool IsVerbatimPath(std::wstring_view path);
