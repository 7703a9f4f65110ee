#pragma once

#include <QFile>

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
