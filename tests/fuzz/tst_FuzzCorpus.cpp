#include "fuzz/FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Every input the fuzzers keep (the seeds, and each case that once broke a parser) goes
// through the same entry point again, under this build's sanitizers.
class TestFuzzCorpus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareFuzzing(); }
    void corpusInputs_data();
    void corpusInputs();
};

void TestFuzzCorpus::corpusInputs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("path");
    for (const FuzzEntry& entry : FuzzEntries()) {
        const QDir corpus(QStringLiteral(ORV_FUZZ_CORPUS "/") + QLatin1String(entry.name));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(corpus.path() + QStringLiteral(" holds no input")));
        for (const QString& file : files) {
            QTest::addRow("%s/%s", entry.name, qPrintable(file))
                << QString::fromLatin1(entry.name) << corpus.filePath(file);
        }
    }
}

void TestFuzzCorpus::corpusInputs()
{
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const FuzzEntry* const found = FindFuzzEntry(entry.toStdString());
    QVERIFY(found != nullptr);
    // An invariant broken or a sanitizer finding aborts the program: the test fails.
    found->run(file.readAll());
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_FuzzCorpus.moc"
