#include "common/ProductInfo.h"
#include "platform/TerminationSignals.h"
#include "ui/MessageService.h"
#include "ui/OrvApplication.h"
#include "ui/fmMain.h"

#include <QSessionManager>

#include <cstdlib>
#include <utility>

int main(int argc, char* argv[])
{
    // First of all: from here on a signal to end waits for the program to save, even one
    // that comes while a start-up message is up.
    TerminationSignals::CatchEarly();
    OrvApplication app(argc, argv);
    TerminationSignals termination;
    HostList hosts;
    TMainForm* running = nullptr;
    bool endRequested = false;
    // The system ending the program by signal is a log-off without a session manager's
    // word: save as at a log-off, then leave the event loop, which ends the run in order.
    // During start-up its message closes and no other shows; the run ends as soon as the
    // window is made.
    QObject::connect(&termination, &TerminationSignals::TerminationRequested, &app, [&] {
        if (std::exchange(endRequested, true))
            return;
        if (!running) {
            Messages().EndAll();
            return;
        }
        running->SessionEnding();
        QCoreApplication::exit(0);
    });
    int exitCode = 0;
    bool workersEnded = true;
    {
        // Creating the window runs its start-up steps and makes its dialogs.
        TMainForm window(hosts);
        window.setWindowTitle(ProductName);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
            [&window](QSessionManager&) { window.SessionEnding(); });
        if (endRequested) {
            window.SessionEnding();
        } else {
            running = &window;
            window.ExecMonitor();
            if (!window.StartsHidden())
                window.show();
            exitCode = OrvApplication::exec();
            running = nullptr;
        }
        workersEnded = window.Controller().Shutdown();
    }
    // A check blocked in the system's name resolver, which cannot be interrupted, may outlive
    // the wait at shutdown. Everything is saved and closed by now; ending without destroying
    // the program's static objects keeps that check from touching them as they go.
    if (!workersEnded)
        std::_Exit(exitCode);
    return exitCode;
}
