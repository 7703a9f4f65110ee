#pragma once

#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/SettingsEffects.h"
#include "config/SettingsStore.h"

inline constexpr char NoticeListFileName[] = "notice.list";
inline constexpr char MailerListFileName[] = "mailer.list";

inline const QString SettingsNotReadMessage = QStringLiteral("Oops... Some settings not readed :(");
// Journaled to "_SYS_icq" when connecting the ICQ client fails during a load.
inline const QString IcqConnectFailedText = QStringLiteral(
    "Unable connect to ICQ server. Check the firewall settings and internet connection.");

// config.ini of the program folder.
IniFile ConfigIni();
bool ConfigIniExists();

// The journal root when LogPath is not set: "logs" in the program folder.
QString DefaultLogPath();

// Reads config.ini into the store and applies every setting through the effects, in the
// fixed order of the load. An error at a step (a hook that throws) stops the load there:
// what was applied before stays in force, later steps are not carried out, and false is
// returned so that the window can show SettingsNotReadMessage.
bool LoadAppSettings(SettingsStore& store, SettingsEffects& effects);

// Writes the window layout keys of section "Screen" in their fixed order.
bool SaveWindowLayout(IniFile& ini, const WindowLayout& layout);

// The single keys that are read or written outside a load.
bool ReadHideOnRun(const IniFile& ini);
bool ReadAutoMonitoring(const IniFile& ini);
bool WriteAskBeforeStop(IniFile& ini, bool doNotAsk);

// notice.list and mailer.list: one entry per line, CR LF line ends; a missing file reads
// as an empty list; both are written whole.
QStringList ReadRecipientList(const QString& path);
bool WriteRecipientList(const QString& path, const QStringList& entries);
