#pragma once

#include <QIcon>

// The one image list of the main window. Buttons, menu items and status panes name their
// pictures by these fixed indices; the monitoring core and the settings load hand out the
// same numbers. Each index shows the desktop theme's fitting icon when there is one, else
// our own vector icon compiled into the program, so every index shows something on any
// desktop and at any size.
namespace Pic {
enum : int {
    Add = 0,
    Edit = 1,
    Manage = 2,
    Run = 3,
    Stop = 4,
    Logs = 6,
    Settings = 7,
    Help = 8,
    Quit = 10,
    Minimize = 11, // also "Move Down"
    Restore = 12, // also "Move Up"
    Refresh = 13,
    Backup = 15,
    RestoreList = 16,
    Terminate = 18,
    ConnectionsTab = 19,
    MonitorTab = 20,
    Delete = 21,
    PortScanner = 26,
    About = 30,
    MonitoringStopped = 37,
    MonitoringRunning = 38,
    PopupOff = 39,
    PopupOn = 40,
    BlinkOff = 41,
    BlinkOn = 42,
    SoundOn = 43,
    SoundOff = 44,
    ApplicationOff = 45,
    ApplicationOn = 46,
    MailOff = 47,
    MailOn = 48,
    IcqLoggedIn = 49,
    IcqConnecting = 50,
    IcqOff = 51,
    SmsNotConnected = 52,
    SmsOff = 53,
    SmsConnected = 54,
    WebStopped = 55,
    WebActive = 56,
    Freeze = 57,
    UserTools = 59,
    CommonTools = 60,
    Count = 61,
};
}

// A picture of the image list; an index outside it gives an empty icon.
QIcon Picture(int index);

// The state image list of the host and events tables, by StateIcon (0 none, 1 OK,
// 2 Error, 3 Failure, 5 frozen); other values give an empty icon.
QIcon StatePicture(int stateIcon);

// The program's own icon: the installed theme's "orvane", else the copy compiled in.
QIcon ProgramIcon();
