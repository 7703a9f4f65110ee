#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A GSM modem on a pseudo-terminal that the test opens: it answers "AT+CMGS=" with its
// prompt "> " and a message ended by Ctrl+Z with "+CMGS: n" and "OK", or, when silent,
// answers nothing at all. It serves on its own thread, since the program waits for the
// answers on another thread. Like a real modem while the network takes a message, it may
// give its final answer to a message late; the prompt comes at once.
class FakeModem {
public:
    // refusedMessage: the message (counted from 1) that the modem refuses with
    // "+CMS ERROR: 500" instead of taking it; 0 takes every one. reportDelay: how late the
    // final answer to each message comes.
    explicit FakeModem(bool answers = true, int refusedMessage = 0,
        std::chrono::milliseconds reportDelay = std::chrono::milliseconds(0));
    ~FakeModem();

    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    // The device the program opens, such as /dev/pts/3.
    QString DevicePath() const { return m_devicePath; }
    // Every byte the modem was sent.
    QByteArray Received() const;
    // The modem goes away: its side of the line is closed.
    void Unplug();
    // Bytes the modem sends of its own accord, such as a late answer or a "RING".
    void SendUnsolicited(const QByteArray& bytes) { Answer(bytes); }
    // Bytes the modem sent that wait unread in the program's end of the line.
    int UnreadByProgram() const;

private:
    void Serve();
    void Answer(const QByteArray& bytes);

    const bool m_answers;
    const int m_refusedMessage;
    const std::chrono::milliseconds m_reportDelay;
    int m_master = -1;
    int m_device = -1;
    QString m_devicePath;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};
