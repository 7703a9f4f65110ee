#pragma once

#include <QString>

// The product's own addresses: the home page and the support mail address, shown in the
// report page's foot and opened by the Home Page and Support commands.
inline const QString ProductName = QStringLiteral("Orvane Host Monitor");
inline const QString HomePageAddress = QStringLiteral("https://orvane.example.org/");
inline const QString SupportMailAddress = QStringLiteral("support@orvane.example.org");
