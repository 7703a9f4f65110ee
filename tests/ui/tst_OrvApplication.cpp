#include "support/TestHome.h"
#include "ui/OrvApplication.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class tst_OrvApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void EscapedExceptionsLandInTheJournalNewestFirst()
    {
        TestHome home;
        QPushButton button;
        QObject::connect(
            &button, &QPushButton::clicked, [] { throw std::runtime_error("first failure"); });
        QTest::mouseClick(&button, Qt::LeftButton);
        bool timerRan = false;
        QTimer::singleShot(0, &button, [&timerRan] {
            timerRan = true;
            throw std::logic_error("second failure");
        });
        QTRY_VERIFY(timerRan);
        // The program carries on: events are still served.
        bool later = false;
        QTimer::singleShot(0, &button, [&later] { later = true; });
        QTRY_VERIFY(later);

        const QList<QByteArray> lines = home.ReadFile("_exceptions.txt").split('\n');
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines[0].contains("Class: std::logic_error,\tMessage: second failure"));
        QVERIFY(lines[1].contains("Class: std::runtime_error,\tMessage: first failure"));
    }
};

int main(int argc, char* argv[])
{
    OrvApplication app(argc, argv);
    tst_OrvApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_OrvApplication.moc"
