#include "platform/NetworkInterfaces.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

QByteArray ReadValue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

QByteArray ReadHardwareAddress(const QString& folder)
{
    const int length = ReadValue(folder + QStringLiteral("/addr_len")).toInt();
    const QByteArray address
        = QByteArray::fromHex(ReadValue(folder + QStringLiteral("/address")).replace(':', ""));
    return address.left(std::max(0, length));
}

} // namespace

std::optional<QList<NetworkInterface>> ReadNetworkInterfaces(const QString& sysNetRoot)
{
    const QDir root(sysNetRoot);
    if (!root.exists())
        return std::nullopt;
    QList<std::pair<int, NetworkInterface>> indexed;
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString folder = root.filePath(name);
        NetworkInterface item;
        item.Name = name;
        item.HardwareAddress = ReadHardwareAddress(folder);
        item.ReceivedBytes
            = ReadValue(folder + QStringLiteral("/statistics/rx_bytes")).toULongLong();
        item.SentBytes = ReadValue(folder + QStringLiteral("/statistics/tx_bytes")).toULongLong();
        indexed.append({ ReadValue(folder + QStringLiteral("/ifindex")).toInt(), item });
    }
    std::stable_sort(indexed.begin(), indexed.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NetworkInterface> interfaces;
    for (const auto& entry : indexed)
        interfaces.append(entry.second);
    return interfaces;
}
