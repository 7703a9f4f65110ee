#include "monitor/LookupPool.h"

#include "platform/ProcessPriority.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct LookupPool::State {
    struct Job {
        std::function<void()> Run;
        std::function<void()> Dropped;
    };

    std::mutex Mutex;
    std::condition_variable Queued;
    std::deque<Job> Jobs;
    int Threads = 0;
    int Idle = 0;
    bool Closed = false;

    static void Serve(const std::shared_ptr<State>& state)
    {
        ApplyPriorityToCurrentThread();
        std::unique_lock lock(state->Mutex);
        for (;;) {
            ++state->Idle;
            state->Queued.wait(lock, [&] { return state->Closed || !state->Jobs.empty(); });
            --state->Idle;
            if (state->Closed)
                break;
            Job job = std::move(state->Jobs.front());
            state->Jobs.pop_front();
            lock.unlock();
            try {
                job.Run();
            } catch (...) {
                // A failed job ends without a result; the thread serves the next one.
            }
            job = {};
            lock.lock();
        }
        --state->Threads;
    }
};

LookupPool::LookupPool(int maxThreads)
    : m_maxThreads(maxThreads)
    , m_state(std::make_shared<State>())
{
}

LookupPool::~LookupPool()
{
    Close();
}

bool LookupPool::Submit(std::function<void()> job, std::function<void()> dropped)
{
    std::lock_guard lock(m_state->Mutex);
    if (m_state->Closed)
        return false;
    m_state->Jobs.push_back({ std::move(job), std::move(dropped) });
    if (m_state->Idle < int(m_state->Jobs.size()) && m_state->Threads < m_maxThreads) {
        try {
            // Threads hold the state, so one still inside a look-up at closing is safe.
            std::thread([state = m_state] { State::Serve(state); }).detach();
            ++m_state->Threads;
        } catch (const std::system_error&) {
            // The threads already there serve the queue; with none, it is dropped below.
            if (m_state->Threads == 0) {
                m_state->Jobs.pop_back();
                return false;
            }
        }
    }
    m_state->Queued.notify_one();
    return true;
}

void LookupPool::Close()
{
    std::deque<State::Job> dropped;
    {
        std::lock_guard lock(m_state->Mutex);
        m_state->Closed = true;
        dropped.swap(m_state->Jobs);
    }
    m_state->Queued.notify_all();
    for (State::Job& job : dropped) {
        if (job.Dropped)
            job.Dropped();
    }
}
