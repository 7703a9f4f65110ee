#pragma once

#include <QString>

// Whether the executable lies in the folder the build installs programs to (the CMake
// install bindir compiled in). Such a copy belongs to the package manager, which also
// brings its updates; whether the folder is writable says nothing (root can write it).
bool RunsFromInstalledLocation(const QString& executablePath);

// The compiled-in install bindir, as an absolute path.
QString InstalledProgramFolder();
