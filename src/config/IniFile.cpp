#include "config/IniFile.h"

#include "common/DateTimeText.h"
#include "common/FileReplace.h"
#include "common/LegacyText.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// The section name of a "[name]" line, or nothing for any other line.
std::optional<QString> SectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

// The key and value of a "key=value" line, or nothing for any other line.
std::optional<KeyLine> ParseKeyLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    return KeyLine { trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed() };
}

QString Folded(const QString& name)
{
    return name.toCaseFolded();
}

std::optional<qint64> ParseInteger(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(?:(\\d+)|(?:\\$|0[xX])([0-9A-Fa-f]+))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong magnitude = match.capturedLength(2) > 0 ? match.captured(2).toLongLong(&ok)
                                                            : match.captured(3).toLongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    ReadFile();
}

void IniFile::ReadFile()
{
    if (m_path.isEmpty()) {
        Parse({});
        return;
    }
    QFile file(m_path);
    Parse(file.open(QIODevice::ReadOnly) ? DecodeTextFile(file.readAll()) : QString());
}

IniFile IniFile::FromContent(const QByteArray& content)
{
    IniFile ini { QString() };
    ini.Parse(DecodeTextFile(content));
    return ini;
}

void IniFile::Parse(const QString& text)
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_sections.emplace_back();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : std::as_const(lines)) {
        if (const auto name = SectionName(line)) {
            // Only the first section of a name counts, as with the Windows functions.
            if (!m_sectionIndex.contains(Folded(*name)))
                m_sectionIndex.insert(Folded(*name), m_sections.size());
            m_sections.push_back(Section { line, {}, {}, 0 });
            continue;
        }
        Section& section = m_sections.back();
        section.lines.append(line);
        if (const auto keyLine = ParseKeyLine(line)) {
            if (!section.keys.contains(Folded(keyLine->key)))
                section.keys.insert(Folded(keyLine->key), section.lines.size() - 1);
            section.insertAt = section.lines.size();
        }
    }
}

std::optional<QString> IniFile::FindValue(const QString& section, const QString& key) const
{
    const auto sectionAt = m_sectionIndex.constFind(Folded(section));
    if (sectionAt == m_sectionIndex.cend())
        return std::nullopt;
    const Section& found = m_sections[*sectionAt];
    const auto lineAt = found.keys.constFind(Folded(key));
    if (lineAt == found.keys.cend())
        return std::nullopt;
    return ParseKeyLine(found.lines.at(*lineAt))->value;
}

QString IniFile::ReadString(
    const QString& section, const QString& key, const QString& defaultValue) const
{
    return FindValue(section, key).value_or(defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    return ReadInteger(section, key, defaultValue, std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max());
}

int IniFile::ReadInteger(
    const QString& section, const QString& key, int defaultValue, int minimum, int maximum) const
{
    const auto text = FindValue(section, key);
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    // Outside the 32-bit range only the clamped form of the read has a meaning to give.
    const bool unbounded
        = minimum == std::numeric_limits<int>::min() && maximum == std::numeric_limits<int>::max();
    if (!value || (unbounded && (*value < minimum || *value > maximum)))
        return std::clamp(defaultValue, minimum, maximum);
    return int(std::clamp<qint64>(*value, minimum, maximum));
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QTime IniFile::ReadTime(const QString& section, const QString& key, const QTime& defaultValue) const
{
    const auto value = FindValue(section, key);
    if (!value || value->isEmpty())
        return defaultValue;
    return ParseLongTime(*value).value_or(defaultValue);
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindValue(section, key).has_value();
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\r|\\n"));
    m_changes.push_back(
        Change { section, key, QString(value).replace(lineBreaks, QStringLiteral(" ")) });
    Apply(m_changes.back());
    return m_grouping || Save(nullptr);
}

void IniFile::Apply(const Change& change)
{
    auto sectionAt = m_sectionIndex.constFind(Folded(change.section));
    if (sectionAt == m_sectionIndex.cend()) {
        sectionAt = m_sectionIndex.insert(Folded(change.section), m_sections.size());
        m_sections.push_back(Section { u'[' + change.section + u']', {}, {}, 0 });
    }
    Section& target = m_sections[*sectionAt];
    const QString folded = Folded(change.key);
    if (const auto lineAt = target.keys.constFind(folded); lineAt != target.keys.cend()) {
        QString& line = target.lines[*lineAt];
        line = ParseKeyLine(line)->key + u'=' + change.value;
        return;
    }
    // Every key line lies before insertAt, so no stored line number moves.
    target.lines.insert(target.insertAt, change.key + u'=' + change.value);
    target.keys.insert(folded, target.insertAt);
    ++target.insertAt;
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteTime(const QString& section, const QString& key, const QTime& value)
{
    return WriteString(section, key, LongTimeText(value));
}

void IniFile::BeginChanges()
{
    m_grouping = true;
}

bool IniFile::CommitChanges(QString* error)
{
    m_grouping = false;
    return m_changes.empty() || Save(error);
}

QByteArray IniFile::Content() const
{
    QByteArray content;
    for (const Section& section : m_sections) {
        if (!section.header.isEmpty())
            content += section.header.toUtf8() + "\r\n";
        for (const QString& line : section.lines)
            content += line.toUtf8() + "\r\n";
    }
    return content;
}

bool IniFile::Save(QString* error)
{
    if (m_path.isEmpty())
        return false;
    ReadFile();
    for (const Change& change : m_changes)
        Apply(change);
    std::optional<QFileDevice::Permissions> newFileMode;
    if (!QFile::exists(m_path))
        newFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!ReplaceFileContent(m_path, Content(), error, newFileMode))
        return false;
    m_changes.clear();
    return true;
}
