#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The SMTP server setting: a host name or address, optionally followed by a colon and a
// port number.
struct MailServerAddress {
    QString Host;
    int Port = 25;
};

// Splits at the first colon; no port (or nothing after the colon) gives 25. Nothing when the host
// is empty or the port is not a number from 1 to 65535.
std::optional<MailServerAddress> SplitMailServer(const QString& server);

// The address of one written address: the text inside angle brackets when there are any
// ("John Doe <john@example.org>"), else the whole text; blanks around it are dropped.
QString ExtractMailAddress(const QString& written);

// The addresses of a recipient entry: split at commas outside double quotes, each taken
// by ExtractMailAddress; empty pieces are left out.
QStringList SplitMailAddresses(const QString& entry);

// The pieces of an entry as written, split the same way and trimmed; empty ones left out.
QStringList SplitWrittenAddresses(const QString& entry);
