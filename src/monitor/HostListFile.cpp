#include "monitor/HostListFile.h"

#include "common/FileReplace.h"
#include "common/LegacyText.h"
#include "common/ProgramFolder.h"
#include "common/TextFields.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A text field as the file can hold it: no separator, no control character (no line
// break above all), and no byte order mark, which a reader takes off the first line.
QString StorableField(const QString& field)
{
    return BlankControlCharacters(field).replace(u'|', u' ').replace(QChar(0xFEFF), u' ');
}

bool IsBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

bool IsCorruptLine(QStringView line)
{
    return std::any_of(
        line.begin(), line.end(), [](QChar c) { return c != u'\t' && IsControlCharacter(c); });
}

// The whole file copied aside under a dated name that does not overwrite an older copy
// (an identical copy of the same day is kept as it is). Empty, with the reason in error,
// when no copy could be made.
QString KeepCorruptCopy(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString stem
        = path + QStringLiteral(".bad-") + QDate::currentDate().toString(Qt::ISODate);
    for (int number = 1; number < 1000; ++number) {
        const QString candidate = number == 1 ? stem : stem + u'-' + QString::number(number);
        QFile existing(candidate);
        if (existing.exists()) {
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
                return candidate;
            continue;
        }
        return ReplaceFileContent(candidate, bytes, error) ? candidate : QString();
    }
    *error = QStringLiteral("too many copies");
    return {};
}

} // namespace

MonitoredItem ItemFromHostListLine(const QString& line)
{
    MonitoredItem item;
    item.Description = ExtractField(u'|', line, 1);
    item.Host = ExtractField(u'|', line, 2);
    item.MethodText = ExtractField(u'|', line, 3);
    item.MethodCode = ReadLenientNumber(ExtractField(u'|', line, 4));
    item.ResolveName = ReadLenientNumber(ExtractField(u'|', line, 5));
    item.NotifyWhenDown = ReadLenientNumber(ExtractField(u'|', line, 6));
    item.Active = ReadLenientNumber(ExtractField(u'|', line, 7));
    item.IntervalMs
        = std::clamp(ReadLenientNumber(ExtractField(u'|', line, 8)), 0, LongestIntervalMs);
    item.CountdownMs = item.IntervalMs;
    return item;
}

QString HostListLine(const MonitoredItem& item)
{
    return QStringList { StorableField(item.Description), StorableField(item.Host),
        StorableField(item.MethodText), QString::number(item.MethodCode),
        QString::number(item.ResolveName), QString::number(item.NotifyWhenDown),
        QString::number(item.Active), QString::number(item.IntervalMs), QStringLiteral("0") }
        .join(u'|');
}

HostListReading ReadHostListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return ParseHostList(bytes);
}

HostListReading ParseHostList(const QByteArray& bytes)
{
    HostListReading reading;
    const QString text = DecodeTextFile(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (IsCorruptLine(line)) {
            reading.corrupt = true;
            return reading;
        }
        if (!IsBlankLine(line))
            reading.items.append(ItemFromHostListLine(line.toString()));
        if (end + 1 < text.size() && text.at(end) == u'\r' && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    reading.complete = true;
    return reading;
}

QByteArray HostListContent(const QList<MonitoredItem>& items)
{
    QByteArray content;
    for (const MonitoredItem& item : items)
        content += HostListLine(item).toUtf8() + "\r\n";
    return content;
}

bool WriteHostListFile(const QString& path, const QList<MonitoredItem>& items, QString* error)
{
    return ReplaceFileContent(path, HostListContent(items), error);
}

HostListLoad LoadHostList(HostList& list)
{
    const QString path = ProgramFilePath(HostListFileName);
    HostListLoad load;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.ReplaceAll({});
        return load;
    }
    const QByteArray bytes = file.readAll();
    const HostListReading reading
        = file.error() == QFileDevice::NoError ? ParseHostList(bytes) : HostListReading {};
    // The next save writes only what was read: the rest must survive somewhere first.
    if (reading.corrupt)
        load.corruptCopy = KeepCorruptCopy(path, bytes, &load.copyError);
    list.ReplaceAll(reading.items);
    load.complete = reading.complete;
    return load;
}

QString HostListLoadMessage(const HostListLoad& load)
{
    QString message = QStringLiteral(
        "Oops... File hosts.default was corrupted or not specified, some items may be not "
        "avaliable :(");
    if (!load.corruptCopy.isEmpty())
        message += QStringLiteral("\n\nThe whole file was copied to \"%1\".")
                       .arg(QFileInfo(load.corruptCopy).fileName());
    else if (!load.copyError.isEmpty())
        message += QStringLiteral("\n\nThe file could not be copied aside: %1").arg(load.copyError);
    return message;
}

bool SaveHostList(const HostList& list, QString* error)
{
    return WriteHostListFile(ProgramFilePath(HostListFileName), list.Items(), error);
}

bool BackupHostList(const HostList& list, const QString& path, QString* error)
{
    return WriteHostListFile(path, list.Items(), error);
}

RestoreResult RestoreHostList(HostList& list, const QString& path, bool monitoringRuns)
{
    if (monitoringRuns)
        return RestoreResult::RefusedWhileRunning;
    const HostListReading reading = ReadHostListFile(path);
    list.ReplaceAll(reading.items);
    return reading.complete ? RestoreResult::Restored : RestoreResult::Corrupt;
}

bool DeleteSelectedItem(HostList& list, int row)
{
    list.RemoveAt(row);
    return list.IsEmpty();
}

bool ExchangeItems(HostList& list, int a, int b)
{
    if (a == b)
        return false;
    return list.Exchange(a, b);
}
