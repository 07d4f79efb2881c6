#pragma once

// Kind of an input file, as detected from its first lines.
enum InputKind : int {
    INPUT_NONE = 0,     // no input file chosen yet
    INPUT_INVALID = 1,  // not a flight plan of a known kind, or unreadable
    INPUT_FS9 = 2,      // FS9 key=value plan
    INPUT_FSX = 3,      // FSX XML plan
    INPUT_XPLANE = 4,   // X-Plane route-entry plan ("3 version" layout)
    INPUT_XPLANE11 = 5, // X-Plane 11/12 plan ("1100 Version" layout)
    INPUT_LNMPLN = 6,   // Little Navmap plan (.lnmpln, XML root LittleNavmap)
    INPUT_GARMIN_FPL = 7, // Garmin flight plan (.fpl, XML root flight-plan)
    INPUT_OFP = 8,      // an online planner's flight file (OFP), XML root OFP or JSON
};
