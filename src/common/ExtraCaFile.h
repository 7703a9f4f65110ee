#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

// A PEM file of CA certificates that libcurl transfers trust beside the system's store (a
// private CA of a site's owner, or one a test made). Set from any thread; each transfer
// reads it once when it is made.
class ExtraCaFile {
public:
    void Set(const QString& path)
    {
        const std::lock_guard lock(m_lock);
        m_path = path.toLocal8Bit();
    }

    // Empty when only the system's store is trusted.
    QByteArray Path() const
    {
        const std::lock_guard lock(m_lock);
        return m_path;
    }

private:
    mutable std::mutex m_lock;
    QByteArray m_path;
};
