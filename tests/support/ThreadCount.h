#pragma once

#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

// The number of threads of this process now, as /proc/self/stat gives it; 0 when it
// cannot be read. Callers sample it every few milliseconds while they measure, so it
// keeps the file open and reads it with one call, leaving the figures it watches alone.
inline int ProcessThreadCount()
{
    static const int stat = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    char text[1024];
    const ssize_t size = stat < 0 ? -1 : ::pread(stat, text, sizeof text - 1, 0);
    if (size <= 0)
        return 0;
    text[size] = '\0';
    // The name in parentheses may hold blanks; the thread count is the 18th field after it.
    const char* field = std::strrchr(text, ')');
    for (int blanks = 0; field && blanks < 18; ++blanks)
        field = std::strchr(field + 1, ' ');
    return field ? std::atoi(field + 1) : 0;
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
