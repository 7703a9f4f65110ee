#pragma once

#include <QObject>

class QSocketNotifier;

// The system shutting down (SIGTERM), the session's terminal going away (SIGHUP) and Ctrl+C
// in the terminal that started the program (SIGINT) would end the process on the spot,
// losing every change made since the host list was last saved. While a watcher lives, these
// signals instead reach it as TerminationRequested on its own thread, so the program can save
// and quit in order.
//
// A signal handler may do next to nothing, so it only writes the signal's number into a
// socket pair whose other end the watcher reads. CatchEarly sets this up before anything
// else runs; a signal that comes before the watcher exists, or before its thread's event
// loop runs, waits in the socket pair. One watcher at a time; going away it gives the
// signals their default handling back.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Takes the signals from now on, with no event loop yet; the watcher made later reads
    // what came meanwhile. False when they keep their default handling.
    static bool CatchEarly();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or a handler could not be set up; the signals then keep
    // their default handling.
    bool Installed() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void TerminationRequested(int signalNumber);

private:
    void ReadSignal();

    QSocketNotifier* m_notifier = nullptr;
};
