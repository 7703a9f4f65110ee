#include "monitor/EventsList.h"

#include <QSignalSpy>
#include <QTest>

namespace {

EventRow Row(int n)
{
    return { OutcomeFailure, QStringLiteral("time %1").arg(n), QStringLiteral("host%1").arg(n),
        QStringLiteral("Ping"), QStringLiteral("Request timeout"), ItemId(n) };
}

} // namespace

class TestEventsList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsAtMostHundredRows();
};

// The row that would be the 101st empties the list first and then stands alone.
void TestEventsList::keepsAtMostHundredRows()
{
    EventsList events;
    QSignalSpy added(&events, &EventsList::RowAdded);
    QSignalSpy cleared(&events, &EventsList::Cleared);
    for (int n = 1; n <= EventsList::MaxRows; ++n)
        events.Add(Row(n));
    QCOMPARE(events.Count(), 100);
    QCOMPARE(events.Rows().last(), Row(100));
    QCOMPARE(added.last().at(0).toInt(), 99);
    QCOMPARE(cleared.count(), 0);

    events.Add(Row(101));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(events.Rows(), QList<EventRow> { Row(101) });
    QCOMPARE(added.last().at(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestEventsList)
#include "tst_EventsList.moc"
