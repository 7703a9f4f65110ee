#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

// An INI file with the rules of the Windows profile functions, which config.ini was
// designed for: "[Section]" lines open sections, "key=value" lines hold values; section
// and key names match without regard to letter case; the value is the rest of the line
// with the blanks at both ends taken off. Every read names its default, which also
// answers for a value of the wrong type. Every write changes its one key in place,
// keeping every other line as it was, and creates file, section and key as needed; no key
// is ever deleted.
//
// The file is read and parsed once, when the object is made; reads answer from that copy.
// A write reaches the disk at once, unless it falls between BeginChanges() and
// CommitChanges(), which write the file once for the whole group. Each time the file is
// written it is read afresh and this object's changes applied to it, so writes made
// meanwhile through another IniFile on the same file are kept; it is then replaced
// atomically. A file this object creates is readable by its owner only, since it may hold
// passwords; an existing file keeps its mode.
class IniFile {
public:
    explicit IniFile(QString path);
    // A file that is never read from the disk: its content is given (the parser alone).
    static IniFile FromContent(const QByteArray& content);

    const QString& Path() const { return m_path; }

    QString ReadString(
        const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal integer (or "$"/"0x" hexadecimal), optionally signed, and nothing else.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // As ReadInteger, with a value outside minimum..maximum moved to the nearer end.
    int ReadInteger(const QString& section, const QString& key, int defaultValue, int minimum,
        int maximum) const;
    // Read as an integer; any value other than 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // A time of day in the locale's long time form (22:30:00).
    QTime ReadTime(const QString& section, const QString& key, const QTime& defaultValue) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // False when the file could not be written (always true inside a group of changes,
    // whose CommitChanges says it). A value is one line: line breaks in it become blanks,
    // so a value can never add lines of its own to the file.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool WriteTime(const QString& section, const QString& key, const QTime& value);

    void BeginChanges();
    // Writes the file once with every change since BeginChanges(); false, with the reason
    // in error when asked for, when it could not be written. Nothing changed: nothing is
    // written.
    bool CommitChanges(QString* error = nullptr);

    // The file's content as it would be written now.
    QByteArray Content() const;

private:
    struct Section {
        QString header; // the "[name]" line as found; empty for the lines before any section
        QStringList lines;
        // Folded key name to the line of its first occurrence.
        QHash<QString, qsizetype> keys;
        // Where a new key goes: after the last key line, or first when there is none.
        qsizetype insertAt = 0;
    };

    struct Change {
        QString section;
        QString key;
        QString value;
    };

    void Parse(const QString& text);
    void ReadFile();
    void Apply(const Change& change);
    std::optional<QString> FindValue(const QString& section, const QString& key) const;
    bool Save(QString* error);

    QString m_path;
    std::vector<Section> m_sections;
    // Folded section name to the first section of that name (only the first counts).
    QHash<QString, std::size_t> m_sectionIndex;
    // The writes not yet on the disk.
    std::vector<Change> m_changes;
    bool m_grouping = false;
};
