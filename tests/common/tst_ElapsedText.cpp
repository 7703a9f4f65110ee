#include "common/ElapsedText.h"

#include <QTest>

class TestElapsedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void Forms_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << " (0 ms)";
        QTest::newRow("just under a second") << qint64(999) << " (999 ms)";
        QTest::newRow("one second") << qint64(1000) << " (1 s)";
        QTest::newRow("seconds round down") << qint64(2999) << " (2 s)";
    }
    void Forms()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ElapsedText(ms), text);
    }
};

QTEST_GUILESS_MAIN(TestElapsedText)
#include "tst_ElapsedText.moc"
