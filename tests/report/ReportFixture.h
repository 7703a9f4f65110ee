#pragma once

#include "report/ReportProbes.h"

#include <QThread>

#include <algorithm>
#include <atomic>

// Probes with fixed answers that count their calls and notice overlapping builds.
class FixedProbes : public ReportProbes {
public:
    static HardwareFigures Figures()
    {
        HardwareFigures figures;
        figures.OS = QStringLiteral("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 #1 SMP");
        figures.CPUName = QStringLiteral("Intel(R) Xeon(R) CPU @ 2.20GHz");
        figures.CPUIdentifier = QStringLiteral("x86_64 Family 6 Model 85 Stepping 7");
        figures.CPUSpeed = 2200.456;
        figures.TotalRAM = QStringLiteral("4096 MB");
        figures.AvaliableRAM = QStringLiteral("2049 MB");
        figures.MemoryLoad = QStringLiteral("49");
        figures.TotalPageFile = QStringLiteral("1024 MB");
        figures.AvaliablePageFile = QStringLiteral("1001 MB");
        figures.TotalVirtualMemory = QStringLiteral("134217728 MB");
        figures.AvaliableVirtualMemory = QStringLiteral("134217000 MB");
        return figures;
    }

    QString MyIP() override
    {
        ++myIpCalls;
        return QStringLiteral("192.168.1.5");
    }

    QString CurrentUser() override
    {
        ++userCalls;
        return QStringLiteral("orvane-test@root");
    }

    HardwareFigures Hardware() override
    {
        const int now = ++active;
        mostActive = std::max(mostActive.load(), now);
        // Long enough for a second build to come in if the builds were not serialised.
        QThread::msleep(holdMs);
        --active;
        return Figures();
    }

    std::atomic<int> myIpCalls { 0 };
    std::atomic<int> userCalls { 0 };
    std::atomic<int> active { 0 };
    std::atomic<int> mostActive { 0 };
    std::atomic<unsigned long> holdMs { 0 }; // changed by the test while builds run
};
