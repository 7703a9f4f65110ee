#include "common/HandOverGate.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Starts a worker that hands one step over and reports whether it ran.
std::future<bool> HandOverFromWorker(
    const std::shared_ptr<HandOverGate>& gate, std::atomic<QThread*>& ranOn)
{
    return std::async(std::launch::async,
        [gate, &ranOn] { return gate->Run([&ranOn] { ranOn = QThread::currentThread(); }); });
}

// Waits until one worker waits at the gate. It serves none of this thread's events, which
// would run the step and take the worker away again.
bool WorkerWaits(const HandOverGate& gate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gate.WaitingSteps() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return gate.WaitingSteps() == 1;
}

bool Finished(const std::future<bool>& result)
{
    return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

} // namespace

class TestHandOverGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepRunsOnContextThreadWhileWorkerWaits();
    void stepOnContextThreadRunsAtOnce();
    void closedGateRefuses();
    void closeReleasesWaitingWorker();
    void destroyedContextReleasesWaitingWorker();
    void batchedPostsKeepTheirOrder();
    void batchedPostToClosedGateIsDropped();
};

void TestHandOverGate::stepRunsOnContextThreadWhileWorkerWaits()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    std::atomic<QThread*> ranOn { nullptr };
    std::future<bool> result = HandOverFromWorker(gate, ranOn);

    // The worker cannot finish before the context's thread has run the step.
    QVERIFY(WorkerWaits(*gate));
    QVERIFY(!Finished(result));
    QTRY_VERIFY(Finished(result));
    QVERIFY(result.get());
    QCOMPARE(ranOn.load(), QThread::currentThread());
}

void TestHandOverGate::stepOnContextThreadRunsAtOnce()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    bool ran = false;
    QVERIFY(gate->Run([&ran] { ran = true; }));
    QVERIFY(ran);
}

void TestHandOverGate::closedGateRefuses()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    gate->Close();
    QVERIFY(gate->IsClosed());
    std::atomic<QThread*> ranOn { nullptr };
    std::future<bool> result = HandOverFromWorker(gate, ranOn);
    QVERIFY(!result.get());
    bool ranHere = false;
    QVERIFY(!gate->Run([&ranHere] { ranHere = true; }));
    QCoreApplication::processEvents();
    QVERIFY(ranOn.load() == nullptr && !ranHere);
}

void TestHandOverGate::closeReleasesWaitingWorker()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    std::atomic<QThread*> ranOn { nullptr };
    std::future<bool> result = HandOverFromWorker(gate, ranOn);
    QVERIFY(WorkerWaits(*gate));
    gate->Close();
    QCOMPARE(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QVERIFY(!result.get());
    // The queued step never runs once abandoned.
    QCoreApplication::processEvents();
    QVERIFY(ranOn.load() == nullptr);
}

void TestHandOverGate::destroyedContextReleasesWaitingWorker()
{
    auto context = std::make_unique<QObject>();
    const auto gate = HandOverGate::Create(context.get());
    std::atomic<QThread*> ranOn { nullptr };
    std::future<bool> result = HandOverFromWorker(gate, ranOn);
    QVERIFY(WorkerWaits(*gate));
    context.reset();
    QCOMPARE(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QVERIFY(!result.get());
    QVERIFY(gate->IsClosed());
}

// A worker's batch holds its posted steps until it ends, or until the worker hands over a
// step to wait for, which then runs after them: the context's thread sees them in the
// order they were posted.
void TestHandOverGate::batchedPostsKeepTheirOrder()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    QList<int> ran;
    std::promise<void> posted;
    std::promise<void> looked;
    std::future<void> worker = std::async(std::launch::async, [&, lookedAt = looked.get_future()] {
        const HandOverGate::PostBatch batch;
        for (int step = 1; step <= 3; ++step)
            gate->Post([&ran, step] { ran.append(step); }, {});
        posted.set_value();
        lookedAt.wait();
        gate->Run([&ran] { ran.append(4); });
        gate->Post([&ran] { ran.append(5); }, {});
    });
    posted.get_future().wait();
    QCoreApplication::processEvents();
    QCOMPARE(gate->WaitingSteps(), 0);
    QVERIFY(ran.isEmpty());
    looked.set_value();
    QTRY_COMPARE(ran, (QList<int> { 1, 2, 3, 4, 5 }));
    worker.get();
}

// A step held in a batch while its gate closes never runs; its dropped step runs instead,
// once, so that what the step stood for is still accounted for.
void TestHandOverGate::batchedPostToClosedGateIsDropped()
{
    QObject context;
    const auto gate = HandOverGate::Create(&context);
    bool ran = false;
    std::atomic<int> dropped { 0 };
    std::promise<void> posted;
    std::promise<void> closed;
    std::future<void> worker = std::async(std::launch::async, [&, closedNow = closed.get_future()] {
        const HandOverGate::PostBatch batch;
        gate->Post([&ran] { ran = true; }, [&dropped] { ++dropped; });
        posted.set_value();
        closedNow.wait();
    });
    posted.get_future().wait();
    gate->Close();
    closed.set_value();
    worker.get();
    QCOMPARE(dropped.load(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(TestHandOverGate)
#include "tst_HandOverGate.moc"
