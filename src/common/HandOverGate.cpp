#include "common/HandOverGate.h"

#include <QThread>

std::shared_ptr<HandOverGate> HandOverGate::Create(QObject* context)
{
    std::shared_ptr<HandOverGate> gate(new HandOverGate(context));
    QObject::connect(context, &QObject::destroyed,
                     [weak = std::weak_ptr<HandOverGate>(gate)] {
                         if (const auto alive = weak.lock())
                             alive->Close();
                     });
    return gate;
}

HandOverGate::HandOverGate(QObject* context)
    : m_context(context)
    , m_contextThread(context->thread())
{
}

bool HandOverGate::Run(std::function<void()> step)
{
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
    m_pending.push_back(pending);
    // Posting under the lock keeps it apart from Close, which runs as the context starts
    // to be destroyed: a context that is going away is never posted to. A queued call that
    // outlives the gate, or finds it closed, does nothing.
    const bool posted = QMetaObject::invokeMethod(
        m_context.data(),
        [weak = weak_from_this(), pending] {
            if (const auto gate = weak.lock())
                gate->Execute(pending);
        },
        Qt::QueuedConnection);
    if (!posted && pending->state == Pending::State::Waiting)
        pending->state = Pending::State::Abandoned;
    pending->changed.wait(lock, [&] {
        return pending->state == Pending::State::Done
               || pending->state == Pending::State::Abandoned;
    });
    m_pending.remove(pending);
    return pending->state == Pending::State::Done;
}

void HandOverGate::Execute(const std::shared_ptr<Pending>& pending)
{
    {
        std::lock_guard lock(m_mutex);
        if (pending->state != Pending::State::Waiting)
            return;
        pending->state = Pending::State::Running;
    }
    // The worker must be released even when the step throws; the exception then goes on
    // to the application's handler.
    struct Release {
        HandOverGate* gate;
        const std::shared_ptr<Pending>& pending;
        ~Release() { gate->Finish(pending); }
    } release{this, pending};
    pending->step();
}

void HandOverGate::Finish(const std::shared_ptr<Pending>& pending)
{
    std::lock_guard lock(m_mutex);
    pending->state = Pending::State::Done;
    pending->changed.notify_one();
}

void HandOverGate::Close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (const auto& pending : m_pending) {
        if (pending->state == Pending::State::Waiting) {
            pending->state = Pending::State::Abandoned;
            pending->changed.notify_one();
        }
    }
}

bool HandOverGate::IsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}
