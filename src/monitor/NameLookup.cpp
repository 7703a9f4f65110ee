#include "monitor/NameLookup.h"

#include "monitor/MonitoredItem.h"
#include "platform/HostNames.h"
#include "platform/SocketConnect.h"

QString LookUpName(const QString& host)
{
    if (const std::optional<QString> name = HostNameOfAddress(DottedIpv4Address(host)))
        return *name;
    if (const std::optional<QString> name = OfficialHostName(host))
        return *name;
    return NotAvailableText;
}
