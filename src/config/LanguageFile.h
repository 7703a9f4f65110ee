#pragma once

#include <QList>
#include <QString>

#include <optional>

// An interface language file (".lng"). It is an INI file, so that any INI reader reads it:
//
//   [General]
//   LanguageName=Русский
//   [Strings]
//   Source1="Settings"
//   Text1="Настройки"
//
// Section and key names match without regard to letter case. Each English text and its
// translation form a numbered pair, SourceN and TextN, because the English texts may hold
// "=", ";" or "[" that an INI key could not. A value is the rest of its line with the blanks
// at both ends taken off; between double quotes it keeps its edge blanks, and inside the
// quotes a backslash escapes \" \\ \n \t. A pair whose text is missing or empty leaves the
// English text as it is. Other sections and the keys of [General] besides LanguageName are
// left for other uses.
struct LanguageFile {
    struct Entry {
        QString Source;
        QString Translation; // empty: not translated
    };

    QString Name;                // LanguageName; empty when the file names none
    QList<Entry> Entries;        // by pair number
    QList<int> MalformedLines;   // 1-based numbers of the lines that could not be read
};

LanguageFile ParseLanguageFile(const QString& text);

// Reads a file through DecodeTextFile (UTF-8, else windows-1251); nothing when it cannot be
// read.
std::optional<LanguageFile> ReadLanguageFile(const QString& path);
