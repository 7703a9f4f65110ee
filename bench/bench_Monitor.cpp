// Runs the monitor headless over N Ping items on distinct loopback addresses for a few
// passes and prints, per N: items checked per pass, how long after the tick the last
// check of the pass was applied and the CPU time spent meanwhile, peak thread count,
// peak RSS, the longest single piece of work on the main thread, and the longest time the
// main thread was kept from its event loop (that work, or waiting for a processor).
//
//   bench_Monitor [N ...] [--passes P] [--tick MS]
// Without N it runs 100, 1000 and 5000, each in a fresh process. Needs ICMP sockets (root,
// or a ping_group_range that covers the user's group).

#include "config/SettingsStore.h"
#include "monitor/EventsList.h"
#include "monitor/HostList.h"
#include "monitor/MainThread.h"
#include "monitor/MonitorController.h"
#include "notify/ChannelFlags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Times every event the main thread handles.
class TimingApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        LongestEventNs = std::max(LongestEventNs, timer.nsecsElapsed());
        return handled;
    }

    qint64 LongestEventNs = 0;
};

struct Options {
    QList<int> Counts;
    int Passes = 3;
    int TickIntervalMs = TickMs;
};

Options ReadOptions(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--passes") && i + 1 < arguments.size())
            options.Passes = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--tick") && i + 1 < arguments.size())
            options.TickIntervalMs = arguments[++i].toInt();
        else
            options.Counts.append(arguments[i].toInt());
    }
    return options;
}

// 127.1.0.1, 127.1.0.2, ... skipping the .0 and .255 ends of every /24.
QString LoopbackAddress(int index)
{
    return QStringLiteral("127.%1.%2.%3")
        .arg(1 + index / (254 * 256))
        .arg(index / 254 % 256)
        .arg(index % 254 + 1);
}

int ProcessThreads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int RunOne(TimingApplication& app, int count, const Options& options)
{
    QTemporaryDir home;
    qputenv("ORVANE_HOME", home.path().toUtf8());

    HostList hosts;
    for (int i = 0; i < count; ++i) {
        MonitoredItem item;
        item.Host = item.Description = LoopbackAddress(i);
        item.MethodText = QStringLiteral("Ping");
        item.Active = 1;
        item.IntervalMs = item.CountdownMs = TickMs;
        hosts.Append(item);
    }
    EventsList events;
    ChannelFlags flags;
    MonitorController controller(hosts, events, flags);
    controller.SetTickIntervalForTest(options.TickIntervalMs);

    // The event loop's heartbeat: the longest gap between beats, less the beat itself, is
    // the longest time the main thread was kept from its loop.
    constexpr int BeatMs = 5;
    QElapsedTimer sinceBeat;
    qint64 longestBlockMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(BeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout,
        [&] { longestBlockMs = std::max(longestBlockMs, sinceBeat.restart() - BeatMs); });
    int peakProcessThreads = 0;
    QTimer threadCount;
    threadCount.setInterval(20);
    QObject::connect(&threadCount, &QTimer::timeout,
        [&] { peakProcessThreads = std::max(peakProcessThreads, ProcessThreads()); });

    int pass = 0;
    int applied = 0;
    qint64 lastAppliedMs = 0;
    double cpuAtTick = 0;
    double cpuAtLastApplied = 0;
    double busyCpu = 0;
    QElapsedTimer sinceTick;
    const auto endPass = [&] {
        busyCpu += cpuAtLastApplied - cpuAtTick;
        std::printf("N=%d pass %d: %d items checked, last applied %lld ms after the tick, "
                    "CPU %.2f s\n",
            count, pass, applied, static_cast<long long>(lastAppliedMs),
            cpuAtLastApplied - cpuAtTick);
        std::fflush(stdout);
    };
    QObject::connect(&controller, &MonitorController::OutcomeApplied, [&] {
        ++applied;
        lastAppliedMs = sinceTick.elapsed();
        cpuAtLastApplied = CpuSeconds();
        if (applied == count && pass == options.Passes)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    // Every tick starts the next pass; the pass before it is complete by then or never.
    QObject::connect(&controller, &MonitorController::ConnectionsRefreshRequested, [&] {
        if (pass == options.Passes) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        if (pass > 0)
            endPass();
        ++pass;
        applied = 0;
        lastAppliedMs = 0;
        cpuAtTick = cpuAtLastApplied = CpuSeconds();
        sinceTick.restart();
    });

    QTimer::singleShot(0, [&] {
        sinceBeat.start();
        heartbeat.start();
        threadCount.start();
        controller.Run();
    });
    QCoreApplication::exec();
    endPass();
    heartbeat.stop();
    controller.StopMonitor(StopCause::Self);
    controller.Shutdown();
    std::printf("N=%d: CPU %.2f s over %d passes, peak monitor threads %d, peak process threads "
                "%d, peak RSS %ld MiB, longest main-thread step %.1f ms, event loop kept waiting "
                "at most %lld ms\n",
        count, busyCpu, pass, controller.PeakThreads(), peakProcessThreads, PeakRssKiB() / 1024,
        double(app.LongestEventNs) / 1e6, static_cast<long long>(longestBlockMs));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    TimingApplication app(argc, argv);
    const Options options = ReadOptions(app.arguments());
    if (options.Counts.size() == 1)
        return RunOne(app, options.Counts.first(), options);

    const QList<int> counts
        = options.Counts.isEmpty() ? QList<int> { 100, 1000, 5000 } : options.Counts;
    for (const int count : counts) {
        QStringList arguments { QString::number(count), QStringLiteral("--passes"),
            QString::number(options.Passes), QStringLiteral("--tick"),
            QString::number(options.TickIntervalMs) };
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), arguments);
        run.waitForFinished(-1);
    }
    return 0;
}
