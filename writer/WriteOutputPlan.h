#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Writes plan as an FP plan file: tab-indented XML, CR LF line ends,
// coordinates with six decimals and "." whatever the locale. "&", "<" and ">"
// in names are escaped.
//
// Returns false when the file cannot be opened, written or closed. A regular
// file (or a missing one) is replaced atomically: the plan goes to a temporary
// file in the same folder that is renamed over the target, so on failure an
// earlier file at path stays exactly as it was. An existing file that this
// process may not write (read-only, on a read-only file system) is refused.
// A symbolic link has the file it points to replaced; a path naming something
// other than a regular file (a device, a pipe) is written directly.
bool WriteOutputPlan(const CFlightPlan& plan, std::string path);

// Writes the whole FP plan file to stream; false when the stream fails.
bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream);
