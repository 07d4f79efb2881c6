#pragma once

// Windows only. Marks the process as a running Routemill program for the
// installer and the uninstaller, which change no file while the mark is
// there: a mutex named "Global\Routemill-Running" (the name the installer
// looks for, cmake/nsis/NSIS.template.in), held until the process ends. A
// mark that cannot be made (another user's, not ours to open) changes
// nothing: the program runs all the same.
void MarkRoutemillRunning();
