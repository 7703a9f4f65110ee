#pragma once

#include <QStringList>

// The serial devices the system has, by their device paths (/dev/ttyUSB0, /dev/ttyS0),
// sorted.
QStringList SerialDevicePaths();
