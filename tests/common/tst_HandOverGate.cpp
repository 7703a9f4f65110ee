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

QTEST_GUILESS_MAIN(TestHandOverGate)
#include "tst_HandOverGate.moc"
