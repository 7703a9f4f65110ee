#pragma once

#include "tools/PortScanner.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The port scanner's files and printout. Every file line ends with CR LF, the last one
// too. Text and CSV files are UTF-8, as all the program's text files; the HTML file is in the
// windows-1251 code page it declares, with the characters that code page lacks written
// as character references.

// "Host<TAB>Port<TAB>Port service name", then one line per row.
QByteArray PortScanTextFile(const QList<PortScanRow>& rows);
// Every field in double quotes and followed by a semicolon; a quote inside a value is
// doubled, so a value can never end its field early.
QByteArray PortScanCsvFile(const QList<PortScanRow>& rows);
// A table of the rows; the values are escaped, so a host text can never add markup.
QByteArray PortScanHtmlFile(const QList<PortScanRow>& rows);

// The printed report, one printed line each.
QStringList PortScanReportLines(const QString& host, const QList<PortScanRow>& rows);

// Text in windows-1251: characters that code page lacks become "&#N;" (N the code point).
QByteArray ToWindows1251(const QString& text);
