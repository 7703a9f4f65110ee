#pragma once

#include <QString>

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

class SystemReportProbes : public ReportProbes {
public:
    QString MyIP() override;
    QString CurrentUser() override;
    HardwareFigures Hardware() override;
};
