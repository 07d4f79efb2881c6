#pragma once

#include <string>

// The application: start-up runs the main dialog modally and ends the program
// when the dialog ends.
class CRoutemillApp {
public:
    // Runs CRoutemillDlg until Exit, Escape or the close box ends it. Always
    // false: nothing runs after the dialog. Needs the toolkit's application
    // object to exist.
    bool InitInstance();

    // The file named on the command line, taken as the input once the
    // dialog is up; empty: none.
    std::string m_strFileName;
};

extern CRoutemillApp theApp;
