#include "platform/KernelSockets.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// "0100007F:0277": the address as the kernel prints the 32-bit words it stores in network
// order (one for IPv4, four for IPv6), then the port in host order. Each word is printed
// from its value, so its bytes in memory are network order again.
bool ReadEndpoint(const QByteArray& text, quint8* address, int words, quint16& port)
{
    const qsizetype colon = text.indexOf(':');
    if (colon != 8 * words)
        return false;
    for (int i = 0; i < words; ++i) {
        bool ok = false;
        const quint32 word = text.mid(8 * i, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(address + 4 * i, &word, sizeof word);
    }
    bool portOk = false;
    const uint portValue = text.mid(colon + 1).toUInt(&portOk, 16);
    if (!portOk || portValue > 0xFFFF)
        return false;
    port = quint16(portValue);
    return true;
}

bool ReadEndpoints(const QByteArray& local, const QByteArray& remote, KernelSocket& socket)
{
    if (socket.Ipv6) {
        return ReadEndpoint(local, socket.LocalAddress6.data(), 4, socket.LocalPort)
            && ReadEndpoint(remote, socket.RemoteAddress6.data(), 4, socket.RemotePort);
    }
    return ReadEndpoint(local, reinterpret_cast<quint8*>(&socket.LocalAddress), 1, socket.LocalPort)
        && ReadEndpoint(
            remote, reinterpret_cast<quint8*>(&socket.RemoteAddress), 1, socket.RemotePort);
}

bool ReadSocketLine(const QByteArray& line, KernelSocket& socket)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    if (fields.size() < 10)
        return false;
    bool stateOk = false;
    bool inodeOk = false;
    socket.State = fields.at(3).toInt(&stateOk, 16);
    socket.Inode = fields.at(9).toULongLong(&inodeOk);
    return stateOk && inodeOk && ReadEndpoints(fields.at(1), fields.at(2), socket);
}

// Files under /proc report no size, so they are read until the end; 0 or the errno.
int ReadWholeFile(const QString& path, QByteArray& content)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    const int error = got < 0 ? errno : 0;
    close(fd);
    return error;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A directory entry made only of digits: a process id, or a descriptor number.
qint64 NumericName(const char* name)
{
    qint64 value = 0;
    if (*name == '\0')
        return -1;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9')
            return -1;
        value = value * 10 + (*name - '0');
    }
    return value;
}

// Gives the wanted sockets among one process's descriptors to that process, unless a
// process visited before (a lower id) holds them already.
void CollectSocketLinks(
    int fdFolder, qint64 processId, const QSet<quint64>& wanted, QHash<quint64, qint64>& owners)
{
    DirHandle dir(fdopendir(fdFolder));
    if (!dir) {
        close(fdFolder);
        return;
    }
    static constexpr char Prefix[] = "socket:[";
    char target[64];
    while (const dirent* entry = readdir(dir.get())) {
        if (NumericName(entry->d_name) < 0)
            continue;
        const ssize_t length
            = readlinkat(dirfd(dir.get()), entry->d_name, target, sizeof target - 1);
        if (length <= ssize_t(sizeof Prefix) || std::memcmp(target, Prefix, sizeof Prefix - 1) != 0)
            continue;
        target[length] = '\0';
        char* end = nullptr;
        const quint64 inode = std::strtoull(target + sizeof Prefix - 1, &end, 10);
        if (*end == ']' && wanted.contains(inode) && !owners.contains(inode))
            owners.insert(inode, processId);
    }
}

QList<qint64> ProcessIds(DIR* root)
{
    QList<qint64> ids;
    while (const dirent* entry = readdir(root)) {
        const qint64 processId = NumericName(entry->d_name);
        if (processId > 0)
            ids.append(processId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

KernelSocketTable ReadKernelSockets(const QString& procRoot, const QString& protocol)
{
    KernelSocketTable table;
    QByteArray content;
    table.Error = ReadWholeFile(procRoot + QStringLiteral("/net/") + protocol, content);
    if (table.Error != 0)
        return table;
    const QList<QByteArray> lines = content.split('\n');
    const bool ipv6 = protocol.endsWith(u'6');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line holds the captions
        KernelSocket socket;
        socket.Ipv6 = ipv6;
        if (ReadSocketLine(lines.at(i), socket))
            table.Sockets.append(socket);
    }
    return table;
}

QHash<quint64, qint64> SocketOwners(const QString& procRoot, const QSet<quint64>& wanted)
{
    QHash<quint64, qint64> owners;
    DirHandle root(opendir(QFile::encodeName(procRoot).constData()));
    if (!root || wanted.isEmpty())
        return owners;
    const QList<qint64> ids = ProcessIds(root.get());
    for (const qint64 processId : ids) {
        const QByteArray fdPath = QByteArray::number(processId) + "/fd";
        const int fdFolder
            = openat(dirfd(root.get()), fdPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdFolder >= 0)
            CollectSocketLinks(fdFolder, processId, wanted, owners);
        if (owners.size() == wanted.size())
            break;
    }
    return owners;
}

QString ProcessExecutable(const QString& procRoot, qint64 processId)
{
    const QByteArray link
        = QFile::encodeName(procRoot + u'/' + QString::number(processId) + QStringLiteral("/exe"));
    char target[4096];
    const ssize_t length = readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return {};
    return QFile::decodeName(QByteArray(target, length));
}
