#pragma once

#include <QByteArrayView>

// Entries for the parsers that read what a peer sends over the network: the report
// server's request handling and the HTTP check's reading of a server's answer. Neither
// sends anything beyond loopback or a socket pair of its own.

// The input is a client's request bytes, sent to the report server on loopback.
void FuzzReportRequest(QByteArrayView input);
// The input is a web server's answer, handed to the HTTP check through a socket pair.
void FuzzHttpAnswer(QByteArrayView input);
