#pragma once

#include <QString>

// Whether this program runs as installed by its package or `cmake --install`: its executable
// lies in the install's bin folder. Judged by place, never by whether the folder can be
// written (root can write /usr/bin). The installed program keeps its files in the user's data
// folder, takes updates from the package manager and finds its shared files under share/.
bool IsInstalledRun();

// The same test for a given executable folder and install bin folder.
bool IsInstalledLocation(const QString& executableFolder, const QString& installBinFolder);

// The same test for an executable given by its path.
bool IsInstalledExecutable(const QString& executablePath);

// The install's bin folder, compiled in, as an absolute path.
QString InstalledBinFolder();

// The installed program's shared, read-only data: language files and the example host list.
QString InstalledDataFolder();

// The program folder of an installed program without ORVANE_HOME: $XDG_DATA_HOME/orvane
// (by default ~/.local/share/orvane).
QString UserDataProgramFolder();
