#include "platform/ProcessPriority.h"

#include <QTest>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

int CurrentThreadNice()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

} // namespace

class TestProcessPriority : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idleReachesEveryThread();
    void unknownValueChangesNothing();
    void cleanupTestCase();
};

void TestProcessPriority::idleReachesEveryThread()
{
    int existingThreadNice = 0;
    bool measured = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool applied = false;
    std::thread existing([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return applied; });
        existingThreadNice = CurrentThreadNice();
        measured = true;
    });

    ApplyPriority(3);
    {
        std::lock_guard lock(mutex);
        applied = true;
    }
    changed.notify_all();
    existing.join();

    QVERIFY(measured);
    QCOMPARE(CurrentThreadNice(), 19);
    QCOMPARE(existingThreadNice, 19);
    int laterThreadNice = 0;
    std::thread([&] { laterThreadNice = CurrentThreadNice(); }).join();
    QCOMPARE(laterThreadNice, 19);
}

void TestProcessPriority::unknownValueChangesNothing()
{
    const int before = CurrentThreadNice();
    ApplyPriority(7);
    ApplyPriority(-1);
    QCOMPARE(CurrentThreadNice(), before);
    QVERIFY(!NiceValueOfPriority(7).has_value());
    QCOMPARE(NiceValueOfPriority(0).value(), -20);
}

void TestProcessPriority::cleanupTestCase()
{
    if (geteuid() == 0)
        ApplyPriority(2); // only a privileged process may raise its priority again
}

QTEST_GUILESS_MAIN(TestProcessPriority)
#include "tst_ProcessPriority.moc"
