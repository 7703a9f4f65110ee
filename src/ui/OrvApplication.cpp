#include "ui/OrvApplication.h"

#include "common/ProductInfo.h"
#include "journal/ExceptionLog.h"

OrvApplication::OrvApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(ProductName);
    // The window hides to the tray instead of closing; only Quit ends the program.
    setQuitOnLastWindowClosed(false);
}

bool OrvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        WriteExceptionLog(std::current_exception());
    }
    return false;
}
