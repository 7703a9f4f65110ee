#include "platform/ProcessPriority.h"

#include <QTest>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Linux keeps capabilities per thread: this one gives up the right to raise priorities,
// as any desktop user's program runs, while the rest of the test program keeps it.
bool DropNiceCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    data[CAP_TO_INDEX(CAP_SYS_NICE)].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// What a monitoring thread made now gets.
ThreadScheduling NewMonitoringThread()
{
    ThreadScheduling scheduling;
    std::thread([&] {
        ApplyPriorityToCurrentThread();
        scheduling = ThreadSchedulingOf();
    }).join();
    return scheduling;
}

// A monitoring thread that lives across every change (a check engine's), made at Normal.
class LongLivedThread {
public:
    LongLivedThread()
        : m_thread([this] {
            std::unique_lock lock(m_mutex);
            m_id = ::gettid();
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_ending; });
        })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_id != 0; });
    }
    ~LongLivedThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ThreadScheduling Scheduling() const { return ThreadSchedulingOf(m_id); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    pid_t m_id = 0;
    bool m_ending = false;
    std::thread m_thread;
};

const ThreadScheduling Normal { SCHED_OTHER, 0 };
// Idle for a program that could not leave SCHED_IDLE again.
const ThreadScheduling Idle { SCHED_BATCH, 0 };
const ThreadScheduling IdleClass { SCHED_IDLE, 0 };

void ExpectScheduling(QStringList& failures, const QString& which, const ThreadScheduling& seen,
    const ThreadScheduling& wanted)
{
    if (!(seen == wanted))
        failures << QStringLiteral("%1 at %2/%3").arg(which).arg(seen.Policy).arg(seen.Nice);
}

} // namespace

class TestProcessPriority : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyChangeWorksWithoutPrivilege_data();
    void everyChangeWorksWithoutPrivilege();
    void idleClassWhereItCanBeLeft();
    void higherLevelsWithPrivilege();
    void unknownValueChangesNothing();
    void cleanup() { ApplyPriority(2); }
};

void TestProcessPriority::initTestCase()
{
    // Desktops leave the user no room to raise priorities.
    const rlimit noRoom { 0, 0 };
    QCOMPARE(::setrlimit(RLIMIT_NICE, &noRoom), 0);
}

void TestProcessPriority::everyChangeWorksWithoutPrivilege_data()
{
    // The levels chosen in turn, from Normal; a privileged level is refused and leaves
    // everything at Normal.
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("idle and back") << QList<int> { 3, 2 };
    QTest::newRow("idle, back, idle again, back") << QList<int> { 3, 2, 3, 2 };
    QTest::newRow("high refused, idle, high refused, normal") << QList<int> { 1, 3, 0, 2 };
}

void TestProcessPriority::everyChangeWorksWithoutPrivilege()
{
    QFETCH(QList<int>, levels);
    QStringList failures;
    // This thread stands for the window's thread of a program without privilege.
    std::thread([&] {
        if (!DropNiceCapability()) {
            failures << QStringLiteral("cannot drop CAP_SYS_NICE");
            return;
        }
        // Made by it, so without privilege too, as every thread of such a program.
        const LongLivedThread engine;
        for (const int level : levels) {
            ApplyPriority(level);
            const ThreadScheduling expected = level == 3 ? Idle : Normal;
            const auto check = [&](const char* which, const ThreadScheduling& seen,
                                   const ThreadScheduling& wanted) {
                ExpectScheduling(failures,
                    QStringLiteral("level %1: %2").arg(level).arg(QLatin1String(which)), seen,
                    wanted);
            };
            check("new monitoring thread", NewMonitoringThread(), expected);
            check("running monitoring thread", engine.Scheduling(), expected);
            // The window's thread never leaves the interactive class.
            check("window thread", ThreadSchedulingOf(), Normal);
        }
    }).join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

// With CAP_SYS_NICE the idle class can be left again, so Idle is the real idle class.
void TestProcessPriority::idleClassWhereItCanBeLeft()
{
    if (::geteuid() != 0)
        QSKIP("leaving the idle class needs CAP_SYS_NICE");
    QStringList failures;
    const LongLivedThread engine;
    ApplyPriority(3);
    ExpectScheduling(
        failures, QStringLiteral("idle: new monitoring thread"), NewMonitoringThread(), IdleClass);
    ExpectScheduling(failures, QStringLiteral("idle: running monitoring thread"),
        engine.Scheduling(), IdleClass);
    ExpectScheduling(failures, QStringLiteral("idle: window thread"), ThreadSchedulingOf(), Normal);
    ApplyPriority(2);
    ExpectScheduling(
        failures, QStringLiteral("normal: new monitoring thread"), NewMonitoringThread(), Normal);
    ExpectScheduling(
        failures, QStringLiteral("normal: running monitoring thread"), engine.Scheduling(), Normal);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void TestProcessPriority::higherLevelsWithPrivilege()
{
    if (::geteuid() != 0)
        QSKIP("raising a priority needs CAP_SYS_NICE");
    const LongLivedThread engine;
    ApplyPriority(1);
    QCOMPARE(ThreadSchedulingOf(), (ThreadScheduling { SCHED_OTHER, -5 }));
    QCOMPARE(engine.Scheduling(), (ThreadScheduling { SCHED_OTHER, -5 }));
    ApplyPriority(0);
    QCOMPARE(NewMonitoringThread(), (ThreadScheduling { SCHED_OTHER, -10 }));
    ApplyPriority(2);
    QCOMPARE(ThreadSchedulingOf(), Normal);
    QCOMPARE(engine.Scheduling(), Normal);
    QCOMPARE(NewMonitoringThread(), Normal);
}

void TestProcessPriority::unknownValueChangesNothing()
{
    ApplyPriority(3);
    ApplyPriority(7);
    ApplyPriority(-1);
    QCOMPARE(NewMonitoringThread(), ::geteuid() == 0 ? IdleClass : Idle);
    QVERIFY(!SchedulingOfPriority(7).has_value());
    QVERIFY(!SchedulingOfPriority(-1).has_value());
}

QTEST_GUILESS_MAIN(TestProcessPriority)
#include "tst_ProcessPriority.moc"
