#pragma once

#include <QString>

#include <optional>

// What /proc/cpuinfo says of the first processor; fields it does not carry stay empty.
struct CpuInfo {
    QString ModelName;
    QString Family;
    QString Model;
    QString Stepping;
};

// Nothing when /proc/cpuinfo is there but cannot be read.
std::optional<CpuInfo> ReadCpuInfo(const QString& root);

// The machine's architecture as the kernel names it ("x86_64", "aarch64").
QString MachineArchitecture();

// The processor's cycle counter (the time-stamp counter), or nothing where the processor
// offers none to programs.
std::optional<quint64> ReadCycleCounter();

// The processor's highest clock in MHz as the kernel's frequency driver reports it, for
// machines without a readable cycle counter; nothing when the kernel does not say.
std::optional<double> ReadCpuMaxFrequencyMHz(const QString& root);
