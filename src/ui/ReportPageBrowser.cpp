#include "ui/ReportPageBrowser.h"

#include "report/ReportServer.h"

#include <QDesktopServices>
#include <QUrl>

void OpenLocalReportPage(const ReportServer& server)
{
    QDesktopServices::openUrl(QUrl(ReportServerTestUrl(server)));
}
