#pragma once

#include "report/CpuSpeedSampler.h"
#include "report/SystemProbes.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// The figures of the page's "Server Hardware" table, in its order.
struct HardwareFigures {
    QString OS;
    QString CPUName;
    QString CPUIdentifier;
    double CPUSpeed = 0; // MHz
    QString TotalRAM;
    QString AvaliableRAM;
    QString MemoryLoad;
    QString TotalPageFile;
    QString AvaliablePageFile;
    QString TotalVirtualMemory;
    QString AvaliableVirtualMemory;
};

// The machine queries a page build makes. SystemReportProbes asks the system; tests and
// the benchmark put fixed or faster answers in their place.
class ReportProbes {
public:
    virtual ~ReportProbes() = default;

    virtual QString MyIP() = 0;
    // Looks the program's own owner up again and gives the current user text.
    virtual QString CurrentUser() = 0;
    // Runs the probes in the order of the hardware table.
    virtual HardwareFigures Hardware() = 0;
};

// The system's own answers. The processor's clock comes from a background sampler, so a
// build does not wait for it; a benchmark may put another source in its place.
class SystemReportProbes : public ReportProbes {
public:
    SystemReportProbes();
    explicit SystemReportProbes(std::function<double()> cpuSpeed);

    QString MyIP() override;
    QString CurrentUser() override;
    HardwareFigures Hardware() override;

private:
    const std::unique_ptr<CpuSpeedSampler> m_sampler;
    const std::function<double()> m_cpuSpeed;
    std::once_flag m_fixedRead;
    HardwareFigures m_fixed; // the names, read once
};
