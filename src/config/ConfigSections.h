#pragma once

#include <QString>

// The sections of config.ini, named as stored files have always named them; the load, the
// settings dialog's form and its save all address the file through these.
namespace ConfigSection {

inline const QString Options = QStringLiteral("Options");
inline const QString Notify = QStringLiteral("Notify");
inline const QString Gsm = QStringLiteral("GSM");
inline const QString Screen = QStringLiteral("Screen");
inline const QString ShowColumnsSection = QStringLiteral("Show columns");
inline const QString WebServ = QStringLiteral("WebServ");
inline const QString WebPage = QStringLiteral("WebPage");
inline const QString IcqAccount = QStringLiteral("ICQAccount");
inline const QString IcqAuth = QStringLiteral("ICQAuth");
inline const QString IcqProxy = QStringLiteral("ICQProxy");
inline const QString PortScanner = QStringLiteral("PortScanner");
inline const QString OutboxSection = QStringLiteral("Outbox");

} // namespace ConfigSection
