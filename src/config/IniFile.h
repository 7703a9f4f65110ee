#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// An INI file with the rules of the Windows profile functions, which config.ini was
// designed for: "[Section]" lines open sections, "key=value" lines hold values; section
// and key names match without regard to letter case; the value is the rest of the line
// with the blanks at both ends taken off. Every read names its default, which also
// answers for a value of the wrong type. Every write changes its one key in place,
// keeping every other line as it was, and creates file, section and key as needed; no key
// is ever deleted. The file is read anew for every call, so several IniFile objects on
// one file see each other's writes, and it is replaced atomically on every write.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& Path() const { return m_path; }

    QString ReadString(
        const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal integer (or "$"/"0x" hexadecimal), optionally signed, and nothing else.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer; any value other than 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // A time of day in the locale's long time form (22:30:00).
    QTime ReadTime(const QString& section, const QString& key, const QTime& defaultValue) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // False when the file could not be written. A value is one line: line breaks in it
    // become blanks, so a value can never add lines of its own to the file.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool WriteTime(const QString& section, const QString& key, const QTime& value);

private:
    QStringList ReadLines() const;
    bool WriteLines(const QStringList& lines);
    std::optional<QString> FindValue(const QString& section, const QString& key) const;

    QString m_path;
};
