#pragma once

#include "report/SystemProbes.h"

#include <QString>

#include <functional>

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

// The system's own answers. The CPU-speed probe sleeps half a second per build; a
// benchmark puts a quicker one in its place.
class SystemReportProbes : public ReportProbes {
public:
    explicit SystemReportProbes(std::function<double()> cpuSpeed = &GetCPUSpeed);

    QString MyIP() override;
    QString CurrentUser() override;
    HardwareFigures Hardware() override;

private:
    const std::function<double()> m_cpuSpeed;
};
