#pragma once

#include "platform/NetworkInterfaces.h"
#include "tools/CaptionedTableModel.h"

#include <array>

// The interfaces table (NetEnumList): one row per network interface with its hardware
// address and the kilobytes received and sent so far. Window's thread only.
class InterfacesTable : public CaptionedTableModel {
    Q_OBJECT

public:
    enum Column { Interface, MacAddress, Inbound, Outbound, ColumnCount };

    explicit InterfacesTable(QString sysNetRoot = DefaultSysNetRoot, QObject* parent = nullptr);

    // The address's bytes as two lowercase hex digits each, joined with "-";
    // "00-00-00-00-00-00" for an interface without an address.
    static QString MacText(const QByteArray& address);

    // Rebuilds the rows; a failed read leaves the table empty.
    void RefreshInterfacesTable();
    // Updates the rows' texts in place. When the interfaces are no longer the ones the rows
    // show (one came or went), the table is rebuilt; a failed read keeps the old texts.
    void UpdateInterfaceCounters();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    using RowTexts = std::array<QString, ColumnCount>;
    static RowTexts TextsOf(const NetworkInterface& item);
    void Rebuild(const QList<NetworkInterface>& interfaces);

    const QString m_sysNetRoot;
    QList<RowTexts> m_rows;
};
