#pragma once

#include "support/SavedVariable.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A folder of stand-in programs that becomes the whole PATH while the object lives
// (TERMINAL is unset too), so tests decide which programs are "installed". Each stand-in
// writes the arguments it was started with, one per line, to "<name>.args" in the folder.
class FakePrograms {
public:
    FakePrograms();

    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Returns the stand-in's full path.
    QString Add(const QString& name);
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    // The arguments a stand-in was last started with; empty when it has not run.
    QStringList Arguments(const QString& name) const;

private:
    SavedVariable m_path { "PATH" };
    SavedVariable m_terminal { "TERMINAL" };
    QTemporaryDir m_folder;
};
