#include "journal/Journal.h"

#include "common/DateTimeText.h"
#include "common/ProgramFolder.h"
#include "common/TextFields.h"
#include "config/SettingsStore.h"
#include "journal/NewestFirstFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString HostJournalName(const QString& host)
{
    return QStringLiteral("MON_") + host;
}

QString SanitizeJournalName(const QString& base)
{
    QString name = base;
    for (const QChar c : { u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>' })
        name.replace(c, u'_');
    // A NUL would end the name where the system reads it; no control character belongs
    // in a file name.
    for (QChar& c : name) {
        if (IsControlCharacter(c))
            c = u'_';
    }
    return name;
}

QString JournalDayFolder(const QDate& date)
{
    QString root = AppSettingsStore().Current().LogPath;
    if (root.isEmpty())
        root = DefaultLogPath();
    return root + u'/' + QLocale().toString(date, QStringLiteral("MMM-dd-yyyy"));
}

QString JournalTextForm(const QStringList& fields)
{
    return fields.join(u'\t');
}

QString JournalCsvForm(const QStringList& fields)
{
    QString line;
    for (const QString& field : fields)
        line += u'"' + field + QStringLiteral("\";");
    return line;
}

void AppendJournal(const QString& base, const QString& extension, const QString& line)
{
    const QString folder = JournalDayFolder(QDate::currentDate());
    // Only the day folder is made, never the root: a mistyped LogPath must not scatter
    // folders over the disk. Another thread may make the day folder at the same moment.
    QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir())
        return;
    PrependLine(folder + u'/' + SanitizeJournalName(base) + extension, line);
}

void WriteJournalEntry(const QString& base, const QStringList& fields)
{
    const AppSettings settings = AppSettingsStore().Current();
    const QStringList entry = QStringList { LongTimeText(QTime::currentTime()) } + fields;
    if (settings.TXTLog)
        AppendJournal(base, QStringLiteral(".txt"), JournalTextForm(entry));
    if (settings.CSVLog)
        AppendJournal(base, QStringLiteral(".csv"), JournalCsvForm(entry));
}
