#include "notify/MailAddresses.h"

std::optional<MailServerAddress> SplitMailServer(const QString& server)
{
    MailServerAddress address;
    const qsizetype colon = server.indexOf(u':');
    address.Host = server.left(colon).trimmed();
    const QString port = colon >= 0 ? server.mid(colon + 1).trimmed() : QString();
    if (!port.isEmpty()) {
        bool numeric = false;
        address.Port = port.toInt(&numeric);
        if (!numeric || address.Port < 1 || address.Port > 65535)
            return std::nullopt;
    }
    if (address.Host.isEmpty())
        return std::nullopt;
    return address;
}

QString ExtractMailAddress(const QString& written)
{
    const qsizetype open = written.lastIndexOf(u'<');
    const qsizetype close = written.indexOf(u'>', open + 1);
    if (open < 0 || close < 0)
        return written.trimmed();
    return written.mid(open + 1, close - open - 1).trimmed();
}

QStringList SplitMailAddresses(const QString& entry)
{
    QStringList addresses;
    for (const QString& written : SplitWrittenAddresses(entry)) {
        const QString address = ExtractMailAddress(written);
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QStringList SplitWrittenAddresses(const QString& entry)
{
    QStringList addresses;
    QString current;
    bool quoted = false;
    const auto take = [&] {
        const QString written = current.trimmed();
        if (!written.isEmpty())
            addresses.append(written);
        current.clear();
    };
    for (const QChar c : entry) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u',' && !quoted)
            take();
        else
            current += c;
    }
    take();
    return addresses;
}
