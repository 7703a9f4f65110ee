#pragma once

#include <QFile>
#include <QTimer>

#include <algorithm>

// The number of threads of this process now, as /proc/self/status gives it; 0 when it
// cannot be read.
inline int ProcessThreadCount()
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

// Samples the thread count every 10 ms, from the event loop of the thread that makes it,
// until Stop(): how many threads more than at the start were seen at the most.
class ThreadGrowth {
public:
    ThreadGrowth()
    {
        m_sampler.callOnTimeout([this] { m_peak = std::max(m_peak, ProcessThreadCount()); });
        m_sampler.start(10);
    }

    void Stop() { m_sampler.stop(); }
    int Added() const { return m_peak - m_before; }

private:
    const int m_before = ProcessThreadCount();
    int m_peak = m_before;
    QTimer m_sampler;
};
