#include "journal/Journal.h"

#include "common/DateTimeText.h"
#include "config/SettingsFile.h"
#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>

namespace {

// Entries may come from more than one thread; one at a time keeps a file's rewrite whole.
QMutex journalMutex;

} // namespace

QString HostJournalName(const QString& host)
{
    return QStringLiteral("MON_") + host;
}

QString SanitizeJournalName(const QString& base)
{
    QString name = base;
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>'})
        name.replace(c, u'_');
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
    QMutexLocker lock(&journalMutex);
    const QString folder = JournalDayFolder(QDate::currentDate());
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return;
    const QString path = folder + u'/' + SanitizeJournalName(base) + extension;

    QByteArray content = line.toUtf8() + "\r\n";
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return;
        content += old.readAll();
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        file.commit();
}

void WriteJournalEntry(const QString& base, const QStringList& fields)
{
    const AppSettings settings = AppSettingsStore().Current();
    const QStringList entry = QStringList{LongTimeText(QTime::currentTime())} + fields;
    if (settings.TXTLog)
        AppendJournal(base, QStringLiteral(".txt"), JournalTextForm(entry));
    if (settings.CSVLog)
        AppendJournal(base, QStringLiteral(".csv"), JournalCsvForm(entry));
}
