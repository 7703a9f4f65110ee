#include "report/ReportProbes.h"

#include <utility>

SystemReportProbes::SystemReportProbes()
    : m_sampler(std::make_unique<CpuSpeedSampler>())
    , m_cpuSpeed([sampler = m_sampler.get()] { return sampler->Megahertz(); })
{
}

SystemReportProbes::SystemReportProbes(std::function<double()> cpuSpeed)
    : m_cpuSpeed(std::move(cpuSpeed))
{
}

QString SystemReportProbes::MyIP()
{
    return GetMyIP();
}

QString SystemReportProbes::CurrentUser()
{
    RefreshCurrentUserText();
    return CurrentUserText();
}

HardwareFigures SystemReportProbes::Hardware()
{
    HardwareFigures figures;
    figures.OS = GetOS();
    figures.CPUName = GetCPUName();
    figures.CPUIdentifier = GetCPUIdentifier();
    figures.CPUSpeed = m_cpuSpeed();
    figures.TotalRAM = GetTotalRAM();
    figures.AvaliableRAM = GetAvaliableRAM();
    figures.MemoryLoad = MemoryLoad();
    figures.TotalPageFile = TotalPageFile();
    figures.AvaliablePageFile = AvaliablePageFile();
    figures.TotalVirtualMemory = TotalVirtualMemory();
    figures.AvaliableVirtualMemory = AvaliableVirtualMemory();
    return figures;
}
