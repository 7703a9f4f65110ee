#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A fresh program folder for one test: ORVANE_HOME and the user's configuration folder
// point into a temporary folder, and the settings store holds its defaults. Everything is
// put back when it goes out of scope.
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
    QTemporaryDir m_folder;
    std::optional<QByteArray> m_oldHome;
    std::optional<QByteArray> m_oldConfigHome;
};
