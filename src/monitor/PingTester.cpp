#include "monitor/PingTester.h"

#include "common/ElapsedText.h"
#include "config/SettingsStore.h"
#include "platform/HostLookup.h"
#include "platform/IcmpEcho.h"
#include "platform/SocketLayer.h"

#include <QHash>

namespace {

const QString PingLabel = QStringLiteral("Ping");
const QString ErrorResult = QStringLiteral("Error");
const QString FailureResult = QStringLiteral("Failure");

void SetError(CheckFields& check, const QString& reason)
{
    check.CheckResult = ErrorResult;
    check.CheckReason = reason;
    check.CheckOutcome = OutcomeError;
}

} // namespace

std::array<quint8, 4> EchoRequestData(int requestSize)
{
    const auto value = quint32(requestSize);
    return { quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24) };
}

QString EchoResultText(int roundTripMs)
{
    return QStringLiteral("OK") + ElapsedText(roundTripMs);
}

std::optional<QString> IcmpStatusText(int status)
{
    static const QHash<int, QString> texts {
        { IpSuccess, QStringLiteral("Status success") },
        { IpBufTooSmall, QStringLiteral("Reply buffer too small") },
        { IpDestNetUnreachable, QStringLiteral("Destination network unreachable") },
        { IpDestHostUnreachable, QStringLiteral("Destination host unreachable") },
        { IpDestProtUnreachable, QStringLiteral("Destination protocol unreachable") },
        { IpDestPortUnreachable, QStringLiteral("Destination port unreachable") },
        { IpNoResources, QStringLiteral("Insufficient IP resources available") },
        { IpBadOption, QStringLiteral("Bad IP option specified") },
        { IpHwError, QStringLiteral("Hardware error occurred") },
        { IpPacketTooBig, QStringLiteral("Packet is too big") },
        { IpReqTimedOut, QStringLiteral("Request timeout") },
        { IpBadReq, QStringLiteral("Bad request") },
        { IpBadRoute, QStringLiteral("Bad route") },
        { IpTtlExpiredTransit, QStringLiteral("Time to live (TTL) expired in transit") },
        { IpTtlExpiredReassem,
            QStringLiteral("Time to live (TTL) expired during fragment reassembly") },
        { IpParamProblem, QStringLiteral("Parameter problem") },
        { IpSourceQuench,
            QStringLiteral("Datagrams are arriving too fast to be processed and "
                           "datagrams may have been discarded") },
        { IpOptionTooBig, QStringLiteral("IP option is too big") },
        { IpBadDestination, QStringLiteral("Bad destination") },
        { IpGeneralFailure,
            QStringLiteral("General failure. This error can be returned for some "
                           "malformed ICMP packets") },
    };
    const auto found = texts.constFind(status);
    if (found == texts.constEnd())
        return std::nullopt;
    return *found;
}

void PingOnce(CheckFields& check, const CancelFlag& cancel)
{
    check.CheckMethodLabel = PingLabel;
    if (const int error = SocketLayerStartError()) {
        SetError(check, SystemErrorText(error));
        return;
    }
    const Ipv4Lookup lookup = LookUpIpv4(check.CheckHost);
    if (!lookup.Address) {
        SetError(check, lookup.Error);
        return;
    }

    const AppSettings settings = AppSettingsStore().Current();
    EchoRequest request;
    request.Address = *lookup.Address;
    request.Ttl = settings.TTL & 0xff;
    request.TimeoutMs = settings.Timeout;
    const auto size = quint32(settings.RequestSize);
    request.Data = { quint8(size), quint8(size >> 8), quint8(size >> 16), quint8(size >> 24) };

    const EchoReply reply = SendIcmpEcho(request, cancel);
    if (reply.Kind == EchoSocketKind::None) {
        SetError(check, SystemErrorText(reply.SocketError));
        return;
    }
    if (const auto reason = IcmpStatusText(reply.Status))
        check.CheckReason = *reason;
    if (reply.Status == IpSuccess) {
        check.CheckResult = EchoResultText(reply.RoundTripMs);
        check.RoundTripMs = reply.RoundTripMs;
        check.CheckOutcome = OutcomeOK;
    } else {
        check.CheckResult = FailureResult;
        check.CheckOutcome = OutcomeFailure;
    }
}
