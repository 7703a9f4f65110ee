#include "platform/SerialDevices.h"

#include <QSerialPortInfo>

QStringList SerialDevicePaths()
{
    QStringList paths;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        paths.append(port.systemLocation());
    paths.sort();
    return paths;
}
