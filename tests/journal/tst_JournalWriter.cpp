#include "config/SettingsStore.h"
#include "journal/Journal.h"
#include "journal/JournalWriter.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <thread>

namespace {

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestJournalWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void flushWritesEverythingNewestFirst();
    void stopWritesTheRestAndWritesAtOnceAgain();

private:
    QString Path(const QString& base) const
    {
        return JournalDayFolder(QDate::currentDate()) + u'/' + base + QStringLiteral(".txt");
    }

    std::unique_ptr<TestHome> m_home;
};

void TestJournalWriter::init()
{
    m_home = std::make_unique<TestHome>();
    const QString root = m_home->FilePath(QStringLiteral("journals"));
    QDir().mkdir(root);
    AppSettingsStore().Update([&](AppSettings& settings) {
        settings.LogPath = root;
        settings.TXTLog = true;
        settings.CSVLog = false;
    });
}

void TestJournalWriter::cleanup()
{
    StopJournalWriter();
    m_home.reset();
}

// Lines from several threads into several files: after the flush every one is there, each
// file newest first, each thread's lines in the order it wrote them.
void TestJournalWriter::flushWritesEverythingNewestFirst()
{
    StartJournalWriter();
    constexpr int PerThread = 300;
    const auto write = [](const QString& base) {
        for (int i = 0; i < PerThread; ++i)
            AppendJournal(base, QStringLiteral(".txt"), QString::number(i));
    };
    std::thread first(write, QStringLiteral("first"));
    std::thread second(write, QStringLiteral("second"));
    write(QStringLiteral("MON_10.0.0.1"));
    first.join();
    second.join();
    FlushJournal();

    for (const QString& base :
        { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("MON_10.0.0.1") }) {
        const QStringList lines = FileLines(Path(base));
        QCOMPARE(lines.size(), PerThread);
        for (int i = 0; i < PerThread; ++i)
            QCOMPARE(lines[i], QString::number(PerThread - 1 - i));
    }
}

void TestJournalWriter::stopWritesTheRestAndWritesAtOnceAgain()
{
    StartJournalWriter();
    WriteJournalEntry(ActionsJournal, { QStringLiteral("queued") });
    StopJournalWriter();
    QCOMPARE(FileLines(Path(ActionsJournal)).size(), 1);
    WriteJournalEntry(ActionsJournal, { QStringLiteral("at once") });
    const QStringList lines = FileLines(Path(ActionsJournal));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().endsWith(QStringLiteral("\tat once")));
}

QTEST_GUILESS_MAIN(TestJournalWriter)
#include "tst_JournalWriter.moc"
