#pragma once

class ReportServer;

// The settings dialog's "Test": opens the local report page in the default browser, at
// the port the server is set to now (whether or not it listens).
void OpenLocalReportPage(const ReportServer& server);
