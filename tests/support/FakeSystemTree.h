#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A made-up /proc or /sys tree in a temporary folder, for the readers that take the root of
// the tree they read.
class FakeSystemTree {
public:
    QString Root() const { return m_folder.path(); }

    // Writes a file below the root, creating its folders.
    void WriteFile(const QString& path, const QByteArray& content) const;
    // A symbolic link below the root to any target text, as /proc's descriptor links are.
    void Link(const QString& path, const QString& target) const;
    void Remove(const QString& path) const;

private:
    QTemporaryDir m_folder;
};
