#pragma once

#include "common/CancelFlag.h"

#include <QMetaType>
#include <QString>
#include <QThread>

class IniFile;

// What one scan covers: the host text as the host list holds it and the PortScanner
// settings of config.ini.
struct PortScanJob {
    QString Host;
    int FromPort = 1;
    int ToPort = 6555;
    // Probes per batch minus one.
    int Sockets = 40;
    // Seconds a batch waits for its answers.
    int TimeOut = 2;

    // The batch size the scan uses: Sockets + 1, with Sockets held to 0..40.
    int BatchSize() const;
    // TimeOut in milliseconds, with a negative TimeOut read as 0.
    int BatchTimeoutMs() const;
};

// Section PortScanner of config.ini into the job's settings; the host stays.
void ReadPortScanSettings(const IniFile& ini, PortScanJob& job);

// One open port found: host text, port and the service name (or "unknown").
struct PortScanRow {
    QString Host;
    int Port = 0;
    QString Service;

    bool operator==(const PortScanRow&) const = default;
};
Q_DECLARE_METATYPE(PortScanRow)

// The service name of a TCP port for a result row: the system's name, else "unknown".
QString PortServiceText(int port);

// Where a scan reports, in order: every open port as its batch ends, in rising port order,
// and after each batch the next port to probe.
class PortScanSink {
public:
    virtual ~PortScanSink() = default;
    virtual void PortFound(const PortScanRow& row) = 0;
    virtual void ProgressChanged(int position) = 0;
};

// Scans the job's ports in batches: every probe of a batch is in flight at once, and the
// batch ends when each has answered or its time-out has passed. The host resolves to its
// first IPv4 address; a host that does not resolve finds nothing. Ports above 65535 are
// never probed, whatever ToPort says. A set cancel ends the batch in flight at once and
// the scan with it.
void RunPortScan(const PortScanJob& job, const CancelFlag& cancel, PortScanSink& sink);

// The scan thread of the port scanner window: runs one scan and hands its rows, progress
// and end to the thread that owns the object, in order. Stop() ends the scan within a
// moment; the thread then finishes on its own.
class TNewThread : public QThread {
    Q_OBJECT

public:
    explicit TNewThread(PortScanJob job, QObject* parent = nullptr);
    ~TNewThread() override;

    const PortScanJob& Job() const { return m_job; }
    void Stop() { m_stop.Cancel(); }
    bool IsStopped() const { return m_stop.IsCancelled(); }

Q_SIGNALS:
    void PortFound(const PortScanRow& row);
    void ProgressChanged(int position);
    // After the last batch, stopped or not.
    void ScanEnded();

protected:
    void run() override;

private:
    const PortScanJob m_job;
    CancelFlag m_stop;
};
