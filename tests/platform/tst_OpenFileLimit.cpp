#include "platform/OpenFileLimit.h"

#include <QTest>

#include <sys/resource.h>

class TestOpenFileLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void softLimitRisesToTheHardOne()
    {
        rlimit limit {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_max < 2)
            QSKIP("the hard limit leaves no room to lower the soft one");
        // Start-up finds the soft limit below the hard one, as a login session sets it.
        rlimit lowered = limit;
        lowered.rlim_cur = std::min<rlim_t>(limit.rlim_max - 1, 1024);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        QCOMPARE(CurrentOpenFileLimits().Soft, std::uint64_t(lowered.rlim_cur));

        const OpenFileLimits raised = RaiseOpenFileLimit();
        QCOMPARE(raised.Soft, std::uint64_t(limit.rlim_max));
        QCOMPARE(raised.Hard, std::uint64_t(limit.rlim_max));
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        QCOMPARE(limit.rlim_cur, limit.rlim_max);
    }
};

QTEST_GUILESS_MAIN(TestOpenFileLimit)
#include "tst_OpenFileLimit.moc"
