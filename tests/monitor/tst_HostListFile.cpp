#include "monitor/HostListFile.h"
#include "support/TestHome.h"

#include <QDate>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList Hosts(const HostList& list)
{
    QStringList hosts;
    for (const MonitoredItem& item : list.Items())
        hosts.append(item.Host);
    return hosts;
}

MonitoredItem Item(const QString& description, const QString& host)
{
    MonitoredItem item;
    item.Description = description;
    item.Host = host;
    item.MethodText = QStringLiteral("Ping");
    item.Active = 1;
    item.IntervalMs = 15000;
    return item;
}

} // namespace

class TestHostListFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadLine_data();
    void loadLine();
    void loadFile_data();
    void loadFile();
    void corruptFileIsCopiedAsideBeforeAnySave();
    void loadStartsRunningFieldsAnew();
    void saveWritesNineFieldsEndingInZero();
    void fieldsThatCannotBeStoredComeBackAsShown();
    void windowsFileKeepsItsLetters();
    void saveReplacesOldList();
    void backupAndRestore();
    void restoreRefusedWhileRunning();
    void restoreOfCorruptFileKeepsItemsReadSoFar();
    void exchangeKeepsIdentityAndFields();
    void exchangeBeyondEitherEndDoesNothing();
    void identitiesAreNeverReused();
    void reorderNamesEveryItemOnce();
    void deleteReportsEmptyList();
};

void TestHostListFile::loadLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("methodText");
    QTest::addColumn<int>("methodCode");
    QTest::addColumn<int>("resolveName");
    QTest::addColumn<int>("notifyWhenDown");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("interval");

    QTest::newRow("tcp item") << "Web|10.0.0.1|TCP 80|2|0|1|1|60000|0"
                              << "Web"
                              << "10.0.0.1"
                              << "TCP 80" << 2 << 0 << 1 << 1 << 60000;
    QTest::newRow("short line") << "a|b"
                                << "a"
                                << "b"
                                << "" << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("extra fields ignored") << "d|h|Ping|0|1|1|1|15000|0|x|y"
                                          << "d"
                                          << "h"
                                          << "Ping" << 0 << 1 << 1 << 1 << 15000;
    QTest::newRow("unreadable numbers") << "d|h|HTTP|1x|yes|1|2|15s"
                                        << "d"
                                        << "h"
                                        << "HTTP" << 1 << 0 << 1 << 2 << 15;
    QTest::newRow("lowest interval") << "d|h|Ping|0|0|0|1|-2147483648"
                                     << "d"
                                     << "h"
                                     << "Ping" << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("interval beyond the longest") << "d|h|Ping|0|0|0|1|99999999999"
                                                 << "d"
                                                 << "h"
                                                 << "Ping" << 0 << 0 << 0 << 1 << LongestIntervalMs;
}

void TestHostListFile::loadLine()
{
    QFETCH(QString, line);
    const MonitoredItem item = ItemFromHostListLine(line);
    QTEST(item.Description, "description");
    QTEST(item.Host, "host");
    QTEST(item.MethodText, "methodText");
    QTEST(item.MethodCode, "methodCode");
    QTEST(item.ResolveName, "resolveName");
    QTEST(item.NotifyWhenDown, "notifyWhenDown");
    QTEST(item.Active, "active");
    QTEST(item.IntervalMs, "interval");
    QTEST(int(item.CountdownMs), "interval");
}

void TestHostListFile::loadFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<bool>("complete");

    QTest::newRow("CR LF") << QByteArray("a|h1\r\nb|h2\r\n") << QStringList { "h1", "h2" } << true;
    QTest::newRow("LF") << QByteArray("a|h1\nb|h2\n") << QStringList { "h1", "h2" } << true;
    QTest::newRow("CR") << QByteArray("a|h1\rb|h2\r") << QStringList { "h1", "h2" } << true;
    QTest::newRow("no final line end")
        << QByteArray("a|h1\r\nb|h2") << QStringList { "h1", "h2" } << true;
    QTest::newRow("empty lines are skipped")
        << QByteArray("a|h1\r\n\r\nc|h3\r\n\r\n") << QStringList { "h1", "h3" } << true;
    QTest::newRow("empty first line") << QByteArray("\r\na|h1\r\n") << QStringList { "h1" } << true;
    QTest::newRow("blank line") << QByteArray("a|h1\r\n  \t \r\nc|h3") << QStringList { "h1", "h3" }
                                << true;
    QTest::newRow("CR CR LF") << QByteArray("a|h1\r\r\nb|h2\r\r\n") << QStringList { "h1", "h2" }
                              << true;
    QTest::newRow("NUL in a line stops")
        << QByteArray("a|h1\r\nb|h\0\0\0\r\nc|h3\r\n", 20) << QStringList { "h1" } << false;
    QTest::newRow("empty file") << QByteArray() << QStringList {} << true;
    QTest::newRow("UTF-8 text") << QByteArray("Сервер|h1\r\n") << QStringList { "h1" } << true;
}

void TestHostListFile::loadFile()
{
    QFETCH(QByteArray, content);
    TestHome home;
    home.WriteFile(HostListFileName, content);
    HostList list;
    QTEST(LoadHostList(list).complete, "complete");
    QTEST(Hosts(list), "hosts");
}

void TestHostListFile::corruptFileIsCopiedAsideBeforeAnySave()
{
    TestHome home;
    const QByteArray corrupt("a|h1\r\n\x01\x02binary\r\nc|h3\r\n");
    home.WriteFile(HostListFileName, corrupt);
    HostList list;
    const HostListLoad load = LoadHostList(list);
    QVERIFY(!load.complete);
    QCOMPARE(Hosts(list), QStringList { "h1" });
    const QString copyName
        = QStringLiteral("hosts.default.bad-") + QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(load.corruptCopy, home.FilePath(copyName));
    QCOMPARE(home.ReadFile(copyName), corrupt);
    QVERIFY(HostListLoadMessage(load).contains(copyName));

    // The save that follows cannot lose the tail any more; a second corrupt file of the
    // same day gets a copy of its own, and the same one again no further copy.
    QVERIFY(SaveHostList(list));
    home.WriteFile(HostListFileName, corrupt + "more\0");
    QCOMPARE(LoadHostList(list).corruptCopy, home.FilePath(copyName + QStringLiteral("-2")));
    QCOMPARE(LoadHostList(list).corruptCopy, home.FilePath(copyName + QStringLiteral("-2")));
    QCOMPARE(home.ReadFile(copyName), corrupt);

    // A missing file is no corruption: nothing is copied.
    QVERIFY(QFile::remove(home.FilePath(HostListFileName)));
    const HostListLoad missing = LoadHostList(list);
    QVERIFY(!missing.complete);
    QVERIFY(missing.corruptCopy.isEmpty());
    QCOMPARE(QDir(home.Path()).entryList(QDir::Files).size(), 2);
}

void TestHostListFile::loadStartsRunningFieldsAnew()
{
    TestHome home;
    HostList list;
    QVERIFY(!LoadHostList(list).complete); // no file yet
    QVERIFY(list.IsEmpty());

    home.WriteFile(HostListFileName, "Web|10.0.0.1|TCP 80|2|0|1|1|60000|0\r\n");
    QVERIFY(LoadHostList(list).complete);
    const MonitoredItem item = *list.ItemAt(0);
    QCOMPARE(item.Result, QStringLiteral("N/A"));
    QCOMPARE(item.Uptime, QStringLiteral("N/A"));
    QCOMPARE(item.LastCheck, QString());
    QCOMPARE(item.OkCount + item.ErrorCount + item.FailureCount, 0u);
    QCOMPARE(item.StateIcon, 0);
    QVERIFY(item.Id != 0);
}

void TestHostListFile::saveWritesNineFieldsEndingInZero()
{
    TestHome home;
    home.WriteFile(HostListFileName, "Web|10.0.0.1|TCP 80|2|0|1|1|60000|7|extra\r\na|b\r\n");
    HostList list;
    QVERIFY(LoadHostList(list).complete);
    list.Update(list.ItemAt(0)->Id, [](MonitoredItem& item) {
        item.Result = QStringLiteral("OK (3 ms)");
        item.OkCount = 5;
    });
    QVERIFY(SaveHostList(list));
    QCOMPARE(home.ReadFile(HostListFileName),
        QByteArray("Web|10.0.0.1|TCP 80|2|0|1|1|60000|0\r\na|b||0|0|0|0|0|0\r\n"));
}

void TestHostListFile::fieldsThatCannotBeStoredComeBackAsShown()
{
    // Whatever a caller puts into the text fields, each item stays one line of nine fields.
    TestHome home;
    HostList list;
    list.Append(Item("pasted\nline", "h1"));
    list.Append(Item("a|b", "h2\r\n"));
    MonitoredItem odd = Item("tab\there\x01", "h3");
    odd.MethodText = QStringLiteral("TCP\r80");
    list.Append(odd);
    QVERIFY(SaveHostList(list));
    QCOMPARE(home.ReadFile(HostListFileName),
        QByteArray("pasted line|h1|Ping|0|0|0|1|15000|0\r\n"
                   "a b|h2  |Ping|0|0|0|1|15000|0\r\n"
                   "tab here |h3|TCP 80|0|0|0|1|15000|0\r\n"));

    HostList loaded;
    QVERIFY(LoadHostList(loaded).complete);
    QCOMPARE(loaded.Items().size(), 3);
    QCOMPARE(loaded.ItemAt(0)->Description, QStringLiteral("pasted line"));
    QCOMPARE(loaded.ItemAt(2)->MethodText, QStringLiteral("TCP 80"));
    QCOMPARE(loaded.ItemAt(2)->IntervalMs, 15000);
}

void TestHostListFile::windowsFileKeepsItsLetters()
{
    // "Сервер" in windows-1251, as a list brought from a Windows machine holds it.
    TestHome home;
    home.WriteFile(HostListFileName, "\xd1\xe5\xf0\xe2\xe5\xf0|h1|Ping|0|0|0|1|15000|0\r\n");
    HostList list;
    QVERIFY(LoadHostList(list).complete);
    QCOMPARE(list.ItemAt(0)->Description, QStringLiteral("Сервер"));
    QVERIFY(SaveHostList(list));
    QCOMPARE(home.ReadFile(HostListFileName), QByteArray("Сервер|h1|Ping|0|0|0|1|15000|0\r\n"));
}

void TestHostListFile::saveReplacesOldList()
{
    TestHome home;
    home.WriteFile(HostListFileName, "old|h1\r\nold|h2\r\nold|h3\r\n");
    HostList list;
    list.Append(Item("new", "h9"));
    QVERIFY(SaveHostList(list));
    QCOMPARE(home.ReadFile(HostListFileName), QByteArray("new|h9|Ping|0|0|0|1|15000|0\r\n"));

    // A folder where the file should be cannot be replaced: the save says so.
    HostList other;
    QString error;
    QVERIFY(!BackupHostList(other, home.Path(), &error));
    QVERIFY(!error.isEmpty());
}

void TestHostListFile::backupAndRestore()
{
    TestHome home;
    HostList list;
    list.Append(Item("one", "h1"));
    list.Append(Item("two", "h2"));
    const QString backup = home.FilePath(QStringLiteral("hosts.default.bak"));
    QVERIFY(BackupHostList(list, backup));

    HostList restored;
    restored.Append(Item("stale", "h0"));
    QCOMPARE(RestoreHostList(restored, backup, false), RestoreResult::Restored);
    QCOMPARE(Hosts(restored), (QStringList { "h1", "h2" }));
    QCOMPARE(restored.ItemAt(1)->Description, QStringLiteral("two"));
}

void TestHostListFile::restoreRefusedWhileRunning()
{
    TestHome home;
    home.WriteFile(QStringLiteral("saved.bak"), "x|hx\r\n");
    HostList list;
    list.Append(Item("keep", "h1"));
    QCOMPARE(RestoreHostList(list, home.FilePath(QStringLiteral("saved.bak")), true),
        RestoreResult::RefusedWhileRunning);
    QCOMPARE(Hosts(list), QStringList { "h1" });
}

void TestHostListFile::restoreOfCorruptFileKeepsItemsReadSoFar()
{
    TestHome home;
    home.WriteFile(QStringLiteral("saved.bak"), QByteArray("x|hx\r\n\0\r\ny|hy\r\n", 15));
    HostList list;
    list.Append(Item("old", "h1"));
    QCOMPARE(RestoreHostList(list, home.FilePath(QStringLiteral("saved.bak")), false),
        RestoreResult::Corrupt);
    QCOMPARE(Hosts(list), QStringList { "hx" });

    QCOMPARE(RestoreHostList(list, home.FilePath(QStringLiteral("missing.bak")), false),
        RestoreResult::Corrupt);
    QVERIFY(list.IsEmpty());
}

void TestHostListFile::exchangeKeepsIdentityAndFields()
{
    HostList list;
    const ItemId first = list.Append(Item("one", "h1"));
    const ItemId second = list.Append(Item("two", "h2"));
    list.Append(Item("three", "h3"));
    list.Update(first, [](MonitoredItem& item) {
        item.StateIcon = OutcomeFailure;
        item.FailureCount = 3;
    });
    QSignalSpy exchanged(&list, &HostList::ItemsExchanged);

    QVERIFY(ExchangeItems(list, 0, 1)); // MoveDown of the first item
    QCOMPARE(Hosts(list), (QStringList { "h2", "h1", "h3" }));
    QCOMPARE(list.RowOf(first), 1);
    QCOMPARE(list.RowOf(second), 0);
    QCOMPARE(list.ItemById(first)->StateIcon, int(OutcomeFailure));
    QCOMPARE(list.ItemById(first)->FailureCount, 3u);
    QCOMPARE(exchanged.count(), 1);
}

void TestHostListFile::exchangeBeyondEitherEndDoesNothing()
{
    HostList list;
    list.Append(Item("one", "h1"));
    list.Append(Item("two", "h2"));
    QSignalSpy exchanged(&list, &HostList::ItemsExchanged);
    QVERIFY(!ExchangeItems(list, 0, -1)); // MoveUp of the first item
    QVERIFY(!ExchangeItems(list, 1, 2)); // MoveDown of the last item
    QCOMPARE(Hosts(list), (QStringList { "h1", "h2" }));
    QCOMPARE(exchanged.count(), 0);
}

void TestHostListFile::identitiesAreNeverReused()
{
    HostList list;
    const ItemId first = list.Append(Item("one", "h1"));
    const ItemId second = list.Append(Item("two", "h2"));
    QVERIFY(list.RemoveAt(0));
    QVERIFY(!list.Contains(first));
    QCOMPARE(list.RowOf(second), 0);
    QVERIFY(!list.Update(first, [](MonitoredItem& item) { item.Result = QStringLiteral("late"); }));

    const ItemId third = list.Append(Item("three", "h3"));
    QVERIFY(third != first && third != second);
    list.Clear();
    const ItemId fourth = list.Append(Item("four", "h4"));
    QVERIFY(fourth != first && fourth != second && fourth != third);
}

void TestHostListFile::reorderNamesEveryItemOnce()
{
    HostList list;
    const ItemId a = list.Append(Item("a", "h1"));
    const ItemId b = list.Append(Item("b", "h2"));
    const ItemId c = list.Append(Item("c", "h3"));
    QSignalSpy reordered(&list, &HostList::ListReordered);
    QVERIFY(!list.Reorder({ a, b }));
    QVERIFY(!list.Reorder({ a, a, b }));
    QVERIFY(!list.Reorder({ a, b, 9999 }));
    QCOMPARE(reordered.count(), 0);
    QVERIFY(list.Reorder({ c, a, b }));
    QCOMPARE(Hosts(list), (QStringList { "h3", "h1", "h2" }));
    QCOMPARE(list.RowOf(b), 2);
    QCOMPARE(reordered.count(), 1);
}

void TestHostListFile::deleteReportsEmptyList()
{
    HostList list;
    list.Append(Item("one", "h1"));
    list.Append(Item("two", "h2"));
    QVERIFY(!DeleteSelectedItem(list, 1));
    QCOMPARE(Hosts(list), QStringList { "h1" });
    QVERIFY(DeleteSelectedItem(list, 0));
}

QTEST_GUILESS_MAIN(TestHostListFile)
#include "tst_HostListFile.moc"
