#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Runs a step on the thread of a context object (the window's thread) while the calling
// worker waits for it: the synchronous hand-over by which checks and look-ups deliver
// their results. Unlike a blocking queued call it can be closed: closing releases every
// worker still waiting, and later hand-overs return at once without running. The owner
// closes the gate before it goes away, so no worker ever waits on a thread that has
// stopped serving it; the gate also closes itself when its context is destroyed.
//
// Steps waiting at the gate run in the order they came, in slices of SliceMs at most:
// however many workers hand over at once, the context's thread gets back to its event
// loop (input, painting, timers) between slices.
//
// Workers share the gate, so it may outlive its owner and be released on any thread.
class HandOverGate : public std::enable_shared_from_this<HandOverGate> {
public:
    static constexpr int SliceMs = 10;

    // Made on the context's thread.
    static std::shared_ptr<HandOverGate> Create(QObject* context);

    HandOverGate(const HandOverGate&) = delete;
    HandOverGate& operator=(const HandOverGate&) = delete;

    // Runs step on the context's thread and waits until it has run. True when it ran;
    // false when the gate was closed before it could run. Called on the context's own
    // thread, the step runs at once.
    bool Run(std::function<void()> step);

    // Runs step on the context's thread in turn with the waiting hand-overs, without
    // waiting for it; if the gate closes first, dropped runs instead, on the closing
    // thread. False, running neither, when the gate is already closed.
    bool Post(std::function<void()> step, std::function<void()> dropped);

    // While one lives on a thread, that thread's posted steps are gathered and handed to
    // their gates together when it ends (or when the thread hands over a step to wait
    // for, which keeps the thread's steps in order): a worker that finishes many checks in
    // one wake-up takes each gate's lock once and wakes its thread once, rather than per
    // step. A step whose gate closed meanwhile is dropped when the scope ends, on this
    // thread.
    class PostBatch {
    public:
        PostBatch();
        ~PostBatch();

        PostBatch(const PostBatch&) = delete;
        PostBatch& operator=(const PostBatch&) = delete;

    private:
        friend class HandOverGate;
        struct Held;
        void Flush();

        PostBatch* const m_outer;
        std::vector<Held> m_held;
    };

    // Releases every waiting worker and refuses later hand-overs.
    void Close();
    bool IsClosed() const;
    // Hand-overs waiting for their step to start, so that a test can tell that a worker
    // has got to the gate without guessing how long that takes.
    int WaitingSteps() const;

private:
    struct Pending {
        enum class State { Waiting, Running, Done, Abandoned };
        std::function<void()> step;
        // Set for a posted step, which nobody waits for.
        std::function<void()> dropped;
        State state = State::Waiting;
        // One per hand-over: a finished step wakes its own worker, not every worker
        // waiting at the gate.
        std::condition_variable changed;
    };

    explicit HandOverGate(QObject* context);
    // Queues steps for the context's thread; false when the gate is closed.
    bool EnqueueLocked(std::shared_ptr<Pending> pending);
    bool PostSliceLocked();
    void RunSlice();
    void Finish(const std::shared_ptr<Pending>& pending);

    QPointer<QObject> m_context;
    QThread* const m_contextThread;
    // Set once by Create; receives the slice events on the context's thread.
    QPointer<QObject> m_sliceRunner;
    mutable std::mutex m_mutex;
    // The steps not yet started, oldest first.
    std::deque<std::shared_ptr<Pending>> m_waiting;
    bool m_slicePosted = false;
    // Written under the mutex; read without it where a stale answer only costs a lock.
    std::atomic<bool> m_closed = false;
};
