#pragma once

#include "common/CancelFlag.h"
#include "monitor/CheckFields.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HttpCheckTransfer;

// The HTTP checks, carried by one thread on libcurl's multi interface: at most
// MaxTransfers run at once and the rest wait their turn, so a thousand checks hold one
// thread, plus at most one resolver thread per running transfer (libcurl's threaded
// resolver).
class HttpEngine {
public:
    static constexpr int MaxTransfers = 16;
    // The check's fields as TestHttp fills them, or abandoned (the engine stopped first).
    using Done = std::function<void(const CheckFields& fields, bool abandoned)>;

    HttpEngine();
    ~HttpEngine();

    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Queues the check; done runs on the engine's thread, or at once as abandoned once
    // the engine is stopping.
    void Submit(const CheckFields& fields, Done done);
    // Ends every queued and running check as abandoned and ends the engine's thread.
    void Stop();

private:
    struct Request {
        CheckFields Fields;
        Done Finished;
    };
    struct Running;

    void StartLocked();
    void Run();

    CancelFlag m_cancel;
    std::mutex m_mutex;
    std::deque<Request> m_waiting;
    bool m_stopping = false;
    void* m_multi = nullptr; // CURLM*, made with the thread
    std::thread m_thread;
};
