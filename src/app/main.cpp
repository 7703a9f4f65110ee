#include "common/ProductInfo.h"
#include "platform/TerminationSignals.h"
#include "ui/OrvApplication.h"
#include "ui/fmMain.h"

#include <QSessionManager>

int main(int argc, char* argv[])
{
    OrvApplication app(argc, argv);
    // Made first, so that a signal during start-up waits for the event loop.
    TerminationSignals termination;
    HostList hosts;
    // Creating the window runs its start-up steps and makes its dialogs.
    TMainForm window(hosts);
    window.setWindowTitle(ProductName);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager&) { window.SessionEnding(); });
    // The system ending the program by signal is a log-off without a session manager's
    // word: save as at a log-off, then leave the event loop, which ends the run in order.
    // exit rather than quit: quit would first offer every window its close, and the main
    // window's asks the user.
    QObject::connect(
        &termination, &TerminationSignals::TerminationRequested, &window,
        [&window] {
            window.SessionEnding();
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window.ExecMonitor();
    if (!window.StartsHidden())
        window.show();
    return OrvApplication::exec();
}
