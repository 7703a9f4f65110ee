// Port scan and range sweep figures, each side by side with a well-known peer in the same
// run when it is installed (the peers are never needed by the program or its tests):
//
//   1. Ports 1-6555 of 127.0.0.1 with 20 listeners this program opens, default settings
//      (batches of 41, 2 s time-out): scan time and found set, beside
//      "nmap -sT -p1-6555 127.0.0.1"; the two found sets must be equal.
//   2. Sockets 40 against a target that drops every packet (in a network namespace of
//      its own, root only): the time is bounded by the time-out per batch.
//   3. The range sweep of 127.0.0.1-255 through an echo engine of its own: time until every
//      row has its answer, beside
//      "fping -g 127.0.0.1 127.0.0.255".
//
//   bench_PortScan [--drop-ports N]

#include "monitor/EchoEngine.h"
#include "monitor/LookupPool.h"
#include "tools/PortScanner.h"
#include "tools/RangeSweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

struct CollectingSink final : PortScanSink {
    QList<int> found;
    int batches = 0;
    void PortFound(const PortScanRow& row) override { found << row.Port; }
    void ProgressChanged(int) override { ++batches; }
};

// Listens on up to count free ports of 127.0.0.1 between 1024 and 6555.
QList<int> OpenListeners(int count, QList<int>& fds)
{
    QList<int> ports;
    auto* random = QRandomGenerator::global();
    while (ports.size() < count) {
        const int port = int(random->bounded(1024, 6556));
        if (ports.contains(port))
            continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd, 64) == 0) {
            ports << port;
            fds << fd;
        } else {
            ::close(fd);
        }
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

QString PortsText(const QList<int>& ports)
{
    QStringList texts;
    for (const int port : ports)
        texts << QString::number(port);
    return texts.join(u',');
}

// Runs a peer program and gives its standard output and the wall time it took.
std::optional<std::pair<QByteArray, qint64>> RunPeer(
    const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(path, arguments);
    if (!process.waitForFinished(600000))
        return std::nullopt;
    return std::pair { process.readAllStandardOutput(), clock.elapsed() };
}

void ScanLoopback()
{
    QList<int> fds;
    const QList<int> listeners = OpenListeners(20, fds);
    std::printf("listeners opened: %s\n", qPrintable(PortsText(listeners)));

    PortScanJob job;
    job.Host = QStringLiteral("127.0.0.1");
    CollectingSink sink;
    QElapsedTimer clock;
    clock.start();
    RunPortScan(job, CancelFlag(), sink);
    const qint64 ours = clock.elapsed();
    std::printf("orvane scan 1-6555 (Sockets 40, TimeOut 2): %lld ms, %d batches, found %lld: %s\n",
        ours, sink.batches, qint64(sink.found.size()), qPrintable(PortsText(sink.found)));
    const bool allListenersFound = std::all_of(
        listeners.begin(), listeners.end(), [&](int p) { return sink.found.contains(p); });
    std::printf("  every listener found: %s\n", allListenersFound ? "yes" : "NO");

    const auto nmap = RunPeer(QStringLiteral("nmap"),
        { QStringLiteral("-sT"), QStringLiteral("-p1-6555"), QStringLiteral("-n"),
            QStringLiteral("-oG"), QStringLiteral("-"), QStringLiteral("127.0.0.1") });
    if (!nmap) {
        std::printf("nmap: not installed, no comparison\n");
    } else {
        QList<int> found;
        const QRegularExpression open(QStringLiteral("(\\d+)/open/tcp"));
        for (auto match = open.globalMatch(QString::fromUtf8(nmap->first)); match.hasNext();)
            found << match.next().captured(1).toInt();
        std::sort(found.begin(), found.end());
        std::printf("nmap -sT -p1-6555 127.0.0.1: %lld ms, found %lld: %s\n", nmap->second,
            qint64(found.size()), qPrintable(PortsText(found)));
        std::printf("  found sets equal: %s\n", found == sink.found ? "yes" : "NO");
    }
    for (const int fd : fds)
        ::close(fd);
}

// In a network namespace of its own, where the target's packets go to a veth peer that
// has no address and does not forward, so every connection request vanishes unanswered.
void ScanDroppingTarget(int ports)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        std::printf("dropping target: no network namespace (needs root), skipped\n");
        return;
    }
    const int setUp = QProcess::execute(QStringLiteral("sh"),
        { QStringLiteral("-ec"),
            QStringLiteral("ip link add v0 type veth peer name v1; ip link set v0 up; "
                           "ip link set v1 up; ip addr add 10.250.0.1/24 dev v0; "
                           "ip route add 10.251.0.0/16 dev v0; "
                           "mac=$(ip -o link show v1 | sed -n 's/.*link\\/ether "
                           "\\([0-9a-f:]*\\).*/\\1/p'); "
                           "ip neigh replace 10.251.0.1 lladdr $mac dev v0 nud permanent") });
    if (setUp != 0) {
        std::printf("dropping target: the namespace could not be set up, skipped\n");
        return;
    }
    PortScanJob job;
    job.Host = QStringLiteral("10.251.0.1");
    job.ToPort = ports;
    CollectingSink sink;
    QElapsedTimer clock;
    clock.start();
    RunPortScan(job, CancelFlag(), sink);
    std::printf("orvane scan of a dropping target, ports 1-%d (Sockets 40, TimeOut 2): %lld ms "
                "for %d batches (bound %d ms), found %lld\n",
        ports, clock.elapsed(), sink.batches, sink.batches * job.BatchTimeoutMs(),
        qint64(sink.found.size()));
}

void SweepLoopback()
{
    const QStringList addresses = *ParseAddressRange(QStringLiteral("127.0.0.1-255"));
    EchoEngine engine;
    LookupPool lookups;
    EngineSweepEchoes echoes(engine, lookups);
    RangeSweep sweep(echoes);
    int answered = 0;
    int ok = 0;
    QObject::connect(&sweep, &RangeSweep::Answered, [&](int, const RangePingResult& result) {
        ++answered;
        ok += result.Answered ? 1 : 0;
    });
    bool settled = false;
    QObject::connect(&sweep, &RangeSweep::Settled, [&] { settled = true; });
    QElapsedTimer clock;
    clock.start();
    sweep.Start(addresses);
    while (!settled && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("orvane sweep 127.0.0.1-255: %lld ms to settle, %d results, %d answered\n",
        clock.elapsed(), answered, ok);

    const auto fping = RunPeer(QStringLiteral("fping"),
        { QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-g"),
            QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.255") });
    if (!fping)
        std::printf("fping: not installed, no comparison\n");
    else
        std::printf("fping -g 127.0.0.1 127.0.0.255: %lld ms, %lld alive\n", fping->second,
            qint64(fping->first.count('\n')));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype dropAt = arguments.indexOf(QStringLiteral("--drop-ports"));
    const int dropPorts
        = dropAt > 0 && dropAt + 1 < arguments.size() ? arguments[dropAt + 1].toInt() : 205;
    ScanLoopback();
    SweepLoopback();
    ScanDroppingTarget(dropPorts);
    return 0;
}
