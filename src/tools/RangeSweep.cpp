#include "tools/RangeSweep.h"

#include "common/HandOverGate.h"
#include "common/TextFields.h"
#include "monitor/PingTester.h"
#include "platform/HostLookup.h"
#include "platform/IcmpEcho.h"
#include "platform/SocketLayer.h"

#include <QThreadPool>

namespace {

constexpr int SweepTtl = 32;
constexpr int SweepTimeoutMs = 1000;
constexpr int SweepRequestSize = 32;
// Echoes of the pool in flight at once. A range of 255 silent addresses settles in
// about four time-outs; one that answers, in a moment.
constexpr int SweepPoolThreads = 64;

std::optional<int> ByteValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

class ThreadPoolSweepEchoes final : public SweepEchoes {
public:
    ThreadPoolSweepEchoes()
    {
        m_pool.setMaxThreadCount(SweepPoolThreads);
        m_pool.setObjectName(QStringLiteral("RangeSweep"));
    }

    void PingAll(const QStringList& addresses, std::shared_ptr<const CancelFlag> cancel,
        Report report) override
    {
        const auto shared = std::make_shared<const Report>(std::move(report));
        for (int row = 0; row < addresses.size(); ++row) {
            m_pool.start([address = addresses[row], row, cancel, shared] {
                if (cancel->IsCancelled())
                    return;
                const RangePingResult result = PingRangeAddress(address, *cancel);
                if (!cancel->IsCancelled())
                    (*shared)(row, result);
            });
        }
    }

private:
    QThreadPool m_pool;
};

} // namespace

std::optional<QStringList> ParseAddressRange(const QString& text)
{
    QStringList prefix;
    for (int field = 1; field <= 3; ++field) {
        const QString part = ExtractField(u'.', text, field);
        if (!ByteValue(part))
            return std::nullopt;
        prefix << part;
    }
    const QString last = ExtractField(u'.', text, 4);
    const std::optional<int> start = ByteValue(ExtractField(u'-', last, 1));
    const std::optional<int> end = ByteValue(ExtractField(u'-', last, 2));
    if (!start || !end)
        return std::nullopt;
    const QString leading = prefix.join(u'.') + u'.';
    QStringList addresses;
    for (int value = *start; value <= *end; ++value)
        addresses << leading + QString::number(value);
    return addresses;
}

RangePingResult PingRangeAddress(const QString& address, const CancelFlag& cancel)
{
    const RangePingResult error { QStringLiteral("Error"), false };
    if (SocketLayerStartError())
        return error;
    const Ipv4Lookup lookup = LookUpIpv4(address);
    if (!lookup.Address)
        return error;
    EchoRequest request;
    request.Address = *lookup.Address;
    request.Ttl = SweepTtl;
    request.TimeoutMs = SweepTimeoutMs;
    request.Data = EchoRequestData(SweepRequestSize);
    const EchoReply reply = SendIcmpEcho(request, cancel);
    if (reply.Kind == EchoSocketKind::None)
        return error;
    if (reply.Status != IpSuccess)
        return { QStringLiteral("Failure"), false };
    return { EchoResultText(reply.RoundTripMs), true };
}

SweepEchoes& PooledSweepEchoes()
{
    static ThreadPoolSweepEchoes echoes;
    return echoes;
}

RangeSweep::RangeSweep(SweepEchoes& echoes, QObject* parent)
    : QObject(parent)
    , m_echoes(echoes)
{
}

RangeSweep::~RangeSweep()
{
    Cancel();
}

void RangeSweep::Start(const QStringList& addresses)
{
    Cancel();
    m_cancel = std::make_shared<CancelFlag>();
    m_gate = HandOverGate::Create(this);
    m_outstanding = int(addresses.size());
    if (addresses.isEmpty()) {
        Q_EMIT Settled();
        return;
    }
    // The gate, not this object, is what the echoes hold: once it is closed (by Cancel or
    // by this object going away) a result that arrives runs nothing.
    m_echoes.PingAll(
        addresses, m_cancel, [gate = m_gate, this](int row, const RangePingResult& result) {
            gate->Run([this, row, result] {
                Q_EMIT Answered(row, result);
                if (--m_outstanding == 0)
                    Q_EMIT Settled();
            });
        });
}

void RangeSweep::Cancel()
{
    if (m_cancel)
        m_cancel->Cancel();
    if (m_gate)
        m_gate->Close();
    m_outstanding = 0;
}
