#pragma once

// The application: start-up runs the main dialog modally and ends the program
// when the dialog ends.
class CRoutemillApp {
public:
    // Runs CRoutemillDlg until Exit, Escape or the close box ends it. Always
    // false: nothing runs after the dialog. Needs the toolkit's application
    // object to exist.
    bool InitInstance();
};

extern CRoutemillApp theApp;
