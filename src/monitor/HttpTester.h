#pragma once

#include "common/CancelFlag.h"
#include "monitor/CheckFields.h"

// The HTTP check: one GET of the URL in CheckHost, classified by the status of the final
// answer after redirects. A text without a scheme is requested over plain HTTP, and
// CheckHost then holds the URL as requested. HTTPS certificates are verified against the
// system's trust store. The transfer gives up when cancel is set.
void TestHttp(CheckFields& fields, const CancelFlag& cancel);

// Trusts the CA certificates of the PEM file as well for every later HTTPS check (a
// private CA of the site's owner, or one a test made); the system's store stays in force.
// An empty path trusts the system's store alone again.
void SetHttpsExtraCaFile(const QString& path);
