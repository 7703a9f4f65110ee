#include "common/ProductInfo.h"
#include "ui/OrvApplication.h"
#include "ui/fmMain.h"

#include <QSessionManager>

int main(int argc, char* argv[])
{
    OrvApplication app(argc, argv);
    HostList hosts;
    // Creating the window runs its start-up steps and makes its dialogs.
    TMainForm window(hosts);
    window.setWindowTitle(ProductName);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager&) { window.SessionEnding(); });
    window.ExecMonitor();
    if (!window.StartsHidden())
        window.show();
    return OrvApplication::exec();
}
