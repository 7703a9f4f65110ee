#pragma once

#include "config/AppSettings.h"
#include "config/IniFile.h"

// What the settings dialog holds: every key it edits, as its controls show them. Numbers
// typed into text fields stay text here, because a field the save cannot read as a
// number stops the save at its step; the matching int fields of Values are not used.
struct SettingsForm {
    AppSettings Values;
    // Options
    QString RequestSize;
    QString TTL;
    QString Timeout;
    // PortScanner
    QString FromPort;
    QString ToPort;
    QString Sockets;
    QString ScanTimeout;
    // ICQAccount, ICQAuth, ICQProxy
    QString UIN;
    QString ICQAuthPort;
    QString ICQProxyPort;
};

inline const QString SettingsNotSavedMessage = QStringLiteral("Oops... Settings not saved :(");
// What the dialog shows for keys that are missing.
inline const QString DialogDefaultSound = QStringLiteral("ups.wav");
inline const QString DialogDefaultGsmPort = QStringLiteral("COM1");

// Reads every key the dialog shows, with the load's defaults except the dialog's own: the
// sound file "ups.wav" and, for the modem port, the first serial device given, else
// "COM1". SilentAt and SilentTo are read only when Silent is on (both defaulting to now);
// otherwise they stay invalid and the dialog keeps what its pickers showed. The recipient
// lists come from notice.list and mailer.list.
SettingsForm ReadSettingsForm(const IniFile& ini, const QStringList& serialDevices);

// Writes the form in the dialog's fixed order: journal format, options and ping values,
// port scanner, the login autostart entry (after RunWithWindows), window and journal
// switches, LogPath (empty: the default folder), Notify, silent mode, the report server,
// ICQ, shown columns, GSM, and last the two list files. Stops at the first key that
// cannot be written or read as a number, and at a password that cannot be protected;
// the keys written before stay, the rest keep their old values, and false is returned.
bool SaveSettingsDialog(IniFile& ini, const SettingsForm& form, const QString& executable);
