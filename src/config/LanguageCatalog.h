#pragma once

#include "config/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The interface language files the program offers: every "*.lng" of the program folder,
// the executable's folder and the installed data folder. A file name found in more than
// one folder counts once, from the first folder in that order, so a file of the program
// folder overrides the shipped one.
struct LanguageFileEntry {
    QString Path;
    QString Name; // the file's LanguageName; empty when it names none
};

// The program folder, the executable's folder and the installed data folder, each once.
QStringList LanguageFolders();

// The language files of those folders, sorted by file name.
QList<LanguageFileEntry> FindLanguageFiles(const QStringList& folders);

// config.ini, section "Language": "Default" is the chosen file's place in the list and
// "File" its file name, which is what the next start looks for. False when config.ini
// could not be written.
bool WriteLanguageChoice(IniFile& ini, int position, const QString& fileName);
// The chosen file name; empty when none was chosen.
QString ReadLanguageChoice(const IniFile& ini);
