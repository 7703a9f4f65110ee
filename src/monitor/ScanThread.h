#pragma once

#include "monitor/CheckFields.h"

#include <functional>
#include <memory>

class MonitorRuntime;

// One check of one item, on a thread of its own: runs the tester of the item's
// MethodCode, hands its fields to outcome processing on the window's thread and waits
// for it, then, when SendEmail is on, hands them over again for the e-mail step and sends
// what that step prepared. It ends
// silently, applying nothing, when its item is gone or the monitor is closing, and frees
// itself.
class TScanThread {
public:
    // host is the item's Host as the check is made; item is the item it checks.
    static void Start(
        const std::shared_ptr<MonitorRuntime>& runtime, const QString& host, ItemId item);

private:
    TScanThread(std::shared_ptr<MonitorRuntime> runtime, const QString& host, ItemId item);

    void Execute();
    // Runs the tester of the item's MethodCode, read now; a code without a tester leaves
    // the outcome None. False when the check is to end without effect.
    bool RunCheck();
    bool PingWithRetries();
    bool UpdateItem(const std::function<void(MonitoredItem&)>& change) const;

    std::shared_ptr<MonitorRuntime> m_runtime;
    CheckFields m_check;
};
