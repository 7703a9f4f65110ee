#include "common/HandOverGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace {

// Receives the gate's slice events on the context's thread. The event carries nothing: the
// slice finds its steps under the gate's mutex, so what a worker hands over reaches the
// context's thread through a lock the thread sanitizer sees. A queued call would carry its
// functor through Qt's event queue, whose lock the sanitizer cannot see.
class SliceRunner : public QObject {
public:
    SliceRunner(QObject* context, std::function<void()> runSlice)
        : QObject(context)
        , m_runSlice(std::move(runSlice))
    {
    }

protected:
    void customEvent(QEvent*) override { m_runSlice(); }

private:
    const std::function<void()> m_runSlice;
};

} // namespace

std::shared_ptr<HandOverGate> HandOverGate::Create(QObject* context)
{
    std::shared_ptr<HandOverGate> gate(new HandOverGate(context));
    QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<HandOverGate>(gate)] {
        if (const auto alive = weak.lock())
            alive->Close();
    });
    // A child of the context, so it goes after the context's destroyed signal has closed
    // the gate: no worker posts to it once it is gone.
    gate->m_sliceRunner = new SliceRunner(context, [weak = std::weak_ptr<HandOverGate>(gate)] {
        if (const auto alive = weak.lock())
            alive->RunSlice();
    });
    return gate;
}

HandOverGate::HandOverGate(QObject* context)
    : m_context(context)
    , m_contextThread(context->thread())
{
}

namespace {

thread_local HandOverGate::PostBatch* t_postBatch = nullptr;

} // namespace

struct HandOverGate::PostBatch::Held {
    std::shared_ptr<HandOverGate> Gate;
    std::shared_ptr<Pending> Step;
};

HandOverGate::PostBatch::PostBatch()
    : m_outer(std::exchange(t_postBatch, this))
{
}

HandOverGate::PostBatch::~PostBatch()
{
    Flush();
    t_postBatch = m_outer;
}

void HandOverGate::PostBatch::Flush()
{
    // Taken first: a dropped step may post again.
    std::vector<Held> held;
    held.swap(m_held);
    std::vector<std::function<void()>> dropped;
    for (size_t first = 0; first < held.size();) {
        HandOverGate& gate = *held[first].Gate;
        size_t end = first;
        {
            std::lock_guard lock(gate.m_mutex);
            // The steps of one gate in a row go in under one lock, in their order.
            for (; end < held.size() && held[end].Gate.get() == &gate; ++end) {
                if (!gate.EnqueueLocked(held[end].Step) && held[end].Step->dropped)
                    dropped.push_back(std::move(held[end].Step->dropped));
            }
        }
        first = end;
    }
    for (const auto& drop : dropped)
        drop();
}

bool HandOverGate::Run(std::function<void()> step)
{
    // The steps this thread posted before go first.
    if (t_postBatch)
        t_postBatch->Flush();
    if (QThread::currentThread() == m_contextThread) {
        if (IsClosed())
            return false;
        step();
        return true;
    }

    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    std::unique_lock lock(m_mutex);
    if (m_closed || !m_context)
        return false;
    m_waiting.push_back(pending);
    if (!m_slicePosted && !PostSliceLocked()) {
        m_waiting.pop_back();
        return false;
    }
    pending->changed.wait(lock, [&] {
        return pending->state == Pending::State::Done
            || pending->state == Pending::State::Abandoned;
    });
    return pending->state == Pending::State::Done;
}

bool HandOverGate::Post(std::function<void()> step, std::function<void()> dropped)
{
    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    pending->dropped = std::move(dropped);
    if (t_postBatch && QThread::currentThread() != m_contextThread) {
        if (m_closed)
            return false;
        t_postBatch->m_held.push_back({ shared_from_this(), std::move(pending) });
        return true;
    }
    std::lock_guard lock(m_mutex);
    return EnqueueLocked(std::move(pending));
}

bool HandOverGate::EnqueueLocked(std::shared_ptr<Pending> pending)
{
    if (m_closed || !m_context)
        return false;
    m_waiting.push_back(std::move(pending));
    if (!m_slicePosted && !PostSliceLocked()) {
        m_waiting.pop_back();
        return false;
    }
    return true;
}

bool HandOverGate::PostSliceLocked()
{
    // Posting under the lock keeps it apart from Close, which runs as the context starts
    // to be destroyed: a context that is going away is never posted to. An event that
    // outlives the gate does nothing.
    m_slicePosted = !m_sliceRunner.isNull();
    if (m_slicePosted)
        QCoreApplication::postEvent(m_sliceRunner.data(), new QEvent(QEvent::User));
    return m_slicePosted;
}

void HandOverGate::RunSlice()
{
    // A slice counts as posted until it ends, so that the workers arriving meanwhile do not
    // post slices of their own; steps left over, or come in, go to the next slice, which
    // is posted behind what the event loop has queued meanwhile. This holds also when a
    // step throws: the exception goes on to the application's handler, and the workers
    // behind it are still served.
    struct EndSlice {
        HandOverGate* gate;
        ~EndSlice()
        {
            std::lock_guard lock(gate->m_mutex);
            if (gate->m_waiting.empty() || !gate->PostSliceLocked())
                gate->m_slicePosted = false;
        }
    } endSlice { this };

    QElapsedTimer slice;
    slice.start();
    std::unique_lock lock(m_mutex);
    while (!m_waiting.empty() && slice.elapsed() < SliceMs) {
        const std::shared_ptr<Pending> pending = m_waiting.front();
        m_waiting.pop_front();
        pending->state = Pending::State::Running;
        lock.unlock();
        {
            // The worker is released even when the step throws.
            struct Release {
                HandOverGate* gate;
                const std::shared_ptr<Pending>& pending;
                ~Release() { gate->Finish(pending); }
            } release { this, pending };
            pending->step();
        }
        lock.lock();
    }
}

void HandOverGate::Finish(const std::shared_ptr<Pending>& pending)
{
    std::lock_guard lock(m_mutex);
    pending->state = Pending::State::Done;
    pending->changed.notify_one();
}

void HandOverGate::Close()
{
    std::deque<std::shared_ptr<Pending>> abandoned;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        for (const auto& pending : m_waiting) {
            pending->state = Pending::State::Abandoned;
            pending->changed.notify_one();
        }
        abandoned.swap(m_waiting);
    }
    // Outside the lock: what a dropped step does may use the gate again.
    for (const auto& pending : abandoned) {
        if (pending->dropped)
            pending->dropped();
    }
}

bool HandOverGate::IsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int HandOverGate::WaitingSteps() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}
