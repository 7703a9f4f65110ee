#pragma once

#include "support/SavedVariable.h"

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: ORVANE_HOME and the user's configuration folder
// point into a temporary folder, the settings store holds its defaults and update checks
// go to a closed loopback port. Everything is put back when it goes out of scope.
class TestHome {
public:
    TestHome();
    ~TestHome();

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString Path() const { return m_folder.path(); }
    QString FilePath(const QString& name) const;

    // Writes a file of the program folder; lines are joined with CR LF.
    void WriteFile(const QString& name, const QByteArray& content) const;
    QByteArray ReadFile(const QString& name) const;

private:
    SavedVariable m_home { "ORVANE_HOME" };
    SavedVariable m_configHome { "XDG_CONFIG_HOME" };
    QTemporaryDir m_folder;
};
