#include "monitor/HostListFile.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"
#include "common/TextFields.h"

#include <QFile>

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
    item.IntervalMs = ReadLenientNumber(ExtractField(u'|', line, 8));
    item.CountdownMs = item.IntervalMs;
    return item;
}

QString HostListLine(const MonitoredItem& item)
{
    return QStringList { item.Description, item.Host, item.MethodText,
        QString::number(item.MethodCode), QString::number(item.ResolveName),
        QString::number(item.NotifyWhenDown), QString::number(item.Active),
        QString::number(item.IntervalMs), QStringLiteral("0") }
        .join(u'|');
}

HostListReading ReadHostListFile(const QString& path)
{
    HostListReading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reading;
    const QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return reading;

    // A final line end does not start another line; any other empty line is a fault.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        if (end == start)
            return reading;
        reading.items.append(ItemFromHostListLine(text.mid(start, end - start)));
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size()
            && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    reading.complete = true;
    return reading;
}

bool WriteHostListFile(const QString& path, const QList<MonitoredItem>& items, QString* error)
{
    QByteArray content;
    for (const MonitoredItem& item : items)
        content += HostListLine(item).toUtf8() + "\r\n";
    return ReplaceFileContent(path, content, error);
}

bool LoadHostList(HostList& list)
{
    const HostListReading reading = ReadHostListFile(ProgramFilePath(HostListFileName));
    list.ReplaceAll(reading.items);
    return reading.complete;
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
