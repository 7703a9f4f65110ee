#include "monitor/HttpEngine.h"

#include "common/CurlInit.h"
#include "monitor/HttpTester.h"
#include "platform/ProcessPriority.h"

#include <curl/curl.h>

#include <map>

namespace {

// The longest libcurl is left without a call when it asked for none.
constexpr int IdleWaitMs = 1000;

CURLM* Multi(void* multi)
{
    return static_cast<CURLM*>(multi);
}

} // namespace

struct HttpEngine::Running {
    std::unique_ptr<HttpCheckTransfer> Transfer;
    Done Finished;
};

HttpEngine::HttpEngine() = default;

HttpEngine::~HttpEngine()
{
    Stop();
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
}

void HttpEngine::Submit(const CheckFields& fields, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            StartLocked();
            m_waiting.push_back({ fields, std::move(done) });
            curl_multi_wakeup(Multi(m_multi));
            return;
        }
    }
    done(fields, true);
}

void HttpEngine::StartLocked()
{
    if (m_thread.joinable())
        return;
    EnsureCurlInitialised();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] {
        ApplyPriorityToCurrentThread();
        Run();
    });
}

void HttpEngine::Run()
{
    std::map<CURL*, Running> running;
    const auto startWaiting = [&] {
        std::lock_guard lock(m_mutex);
        while (!m_waiting.empty() && running.size() < size_t(MaxTransfers)) {
            Request request = std::move(m_waiting.front());
            m_waiting.pop_front();
            auto transfer = std::make_unique<HttpCheckTransfer>(request.Fields, m_cancel);
            CURL* const handle = transfer->Handle();
            if (!handle || curl_multi_add_handle(Multi(m_multi), handle) != CURLM_OK) {
                // As TestHttp: without a handle the check has no outcome.
                const CheckFields fields = transfer->Fields;
                request.Finished(fields, false);
                continue;
            }
            running.emplace(handle, Running { std::move(transfer), std::move(request.Finished) });
        }
        return !m_stopping;
    };

    while (startWaiting()) {
        int active = 0;
        curl_multi_perform(Multi(m_multi), &active);
        int left = 0;
        bool finishedAny = false;
        while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = running.find(message->easy_handle);
            if (found == running.end())
                continue;
            Running done = std::move(found->second);
            running.erase(found);
            curl_multi_remove_handle(Multi(m_multi), message->easy_handle);
            done.Transfer->Finish(message->data.result);
            done.Finished(done.Transfer->Fields, false);
            finishedAny = true;
        }
        // Freed places go to the waiting checks at once: a wait now could sit out the whole
        // idle time with nothing left running, a second for every MaxTransfers checks.
        if (!finishedAny)
            curl_multi_poll(Multi(m_multi), nullptr, 0, IdleWaitMs, nullptr);
    }

    for (auto& [handle, transfer] : running) {
        curl_multi_remove_handle(Multi(m_multi), handle);
        transfer.Finished(transfer.Transfer->Fields, true);
    }
    std::deque<Request> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting.swap(m_waiting);
    }
    for (Request& request : waiting)
        request.Finished(request.Fields, true);
}

void HttpEngine::Stop()
{
    m_cancel.Cancel();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_multi)
            curl_multi_wakeup(Multi(m_multi));
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
