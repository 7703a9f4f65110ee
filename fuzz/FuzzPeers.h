#pragma once

#include <QByteArrayView>

// Entries for the parsers that read what a peer sends over the network: the report
// server's request handling and the HTTP check's reading of a server's answer. Neither
// sends anything beyond loopback.

// The input is a client's request bytes, sent to the report server on loopback.
void FuzzReportRequest(QByteArrayView input);
// The input is a web server's answer, served to the HTTP check by a peer on loopback.
void FuzzHttpAnswer(QByteArrayView input);
