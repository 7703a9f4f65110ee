#include "tools/InterfacesTable.h"

#include <utility>

InterfacesTable::InterfacesTable(QString sysNetRoot, QObject* parent)
    : CaptionedTableModel({ QStringLiteral("Interface"), QStringLiteral("MAC Address"),
                              QStringLiteral("Inbound (KB)"), QStringLiteral("Outbound (KB)") },
        parent)
    , m_sysNetRoot(std::move(sysNetRoot))
{
}

QString InterfacesTable::MacText(const QByteArray& address)
{
    if (address.isEmpty())
        return QStringLiteral("00-00-00-00-00-00");
    return QString::fromLatin1(address.toHex('-'));
}

InterfacesTable::RowTexts InterfacesTable::TextsOf(const NetworkInterface& item)
{
    return { item.Name, MacText(item.HardwareAddress), QString::number(item.ReceivedBytes / 1024),
        QString::number(item.SentBytes / 1024) };
}

void InterfacesTable::RefreshInterfacesTable()
{
    Rebuild(ReadNetworkInterfaces(m_sysNetRoot).value_or(QList<NetworkInterface>()));
}

void InterfacesTable::Rebuild(const QList<NetworkInterface>& interfaces)
{
    beginResetModel();
    m_rows.clear();
    for (const NetworkInterface& item : interfaces)
        m_rows.append(TextsOf(item));
    endResetModel();
}

void InterfacesTable::UpdateInterfaceCounters()
{
    const std::optional<QList<NetworkInterface>> interfaces = ReadNetworkInterfaces(m_sysNetRoot);
    if (!interfaces)
        return;
    bool sameInterfaces = interfaces->size() == m_rows.size();
    for (qsizetype i = 0; sameInterfaces && i < m_rows.size(); ++i)
        sameInterfaces = interfaces->at(i).Name == m_rows.at(i)[Interface];
    if (!sameInterfaces) {
        Rebuild(*interfaces);
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        RowTexts texts = TextsOf(interfaces->at(i));
        if (texts == m_rows.at(i))
            continue;
        m_rows[i] = std::move(texts);
        Q_EMIT dataChanged(index(int(i), MacAddress), index(int(i), Outbound), { Qt::DisplayRole });
    }
}

int InterfacesTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InterfacesTable::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_rows.at(index.row())[std::size_t(index.column())];
}
