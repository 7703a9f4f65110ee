#include "config/IniFile.h"

#include "common/DateTimeText.h"
#include "common/FileReplace.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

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

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<int> ParseInteger(const QString& text)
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
    const qlonglong value = match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QStringList IniFile::ReadLines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> IniFile::FindValue(const QString& section, const QString& key) const
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& line : ReadLines()) {
        if (const auto name = SectionName(line)) {
            // Only the first section of a name counts, as with the Windows functions.
            if (inSection)
                return std::nullopt;
            inSection = !sectionSeen && SameName(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto keyLine = ParseKeyLine(line); keyLine && SameName(keyLine->key, key))
            return keyLine->value;
    }
    return std::nullopt;
}

QString IniFile::ReadString(
    const QString& section, const QString& key, const QString& defaultValue) const
{
    return FindValue(section, key).value_or(defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto value = FindValue(section, key);
    if (!value)
        return defaultValue;
    return ParseInteger(*value).value_or(defaultValue);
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
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    const QString oneLine = QString(value).replace(lineBreaks, QStringLiteral(" "));

    QStringList lines = ReadLines();
    bool sectionFound = false;
    qsizetype insertAt = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines.at(i))) {
            if (sectionFound)
                break;
            if (SameName(*name, section)) {
                sectionFound = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionFound)
            continue;
        if (const auto keyLine = ParseKeyLine(lines.at(i))) {
            if (SameName(keyLine->key, key)) {
                lines[i] = keyLine->key + u'=' + oneLine;
                return WriteLines(lines);
            }
            insertAt = i + 1;
        }
    }
    if (!sectionFound)
        lines.insert(insertAt, u'[' + section + u']');
    lines.insert(insertAt + (sectionFound ? 0 : 1), key + u'=' + oneLine);
    return WriteLines(lines);
}

bool IniFile::WriteLines(const QStringList& lines)
{
    QByteArray content;
    for (const QString& line : lines)
        content += line.toUtf8() + "\r\n";
    return ReplaceFileContent(m_path, content);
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
