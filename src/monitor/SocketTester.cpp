#include "monitor/SocketTester.h"

#include "common/ElapsedText.h"
#include "common/TextFields.h"
#include "platform/HostLookup.h"
#include "platform/SocketConnect.h"
#include "platform/SocketLayer.h"

#include <QElapsedTimer>

#include <sys/socket.h>

namespace {

void TestSocket(CheckFields& fields, const QString& methodText, int type, const QString& label,
    const CancelFlag& cancel)
{
    QElapsedTimer clock;
    clock.start();
    const QString portField = ExtractField(u' ', methodText, 2);
    fields.CheckMethodLabel = label + portField;

    // The port is used modulo 65536, as the conversion to 16 bits does.
    const auto port = static_cast<quint16>(ReadLenientNumber(portField));
    const int layerError = SocketLayerStartError();
    const ConnectReport report = layerError
        ? ConnectReport { .SocketMade = false, .Error = layerError }
        : ConnectOnce(type, DottedIpv4Address(fields.CheckHost), port, cancel);
    const qint64 elapsed = clock.elapsed();
    fields.CheckReason = SystemErrorText(report.Error);
    if (!report.SocketMade) {
        fields.CheckResult = QStringLiteral("Error");
        fields.CheckOutcome = OutcomeError;
    } else if (report.Error != 0) {
        fields.CheckResult = QStringLiteral("Failure");
        fields.CheckOutcome = OutcomeFailure;
    } else {
        fields.CheckResult = QStringLiteral("OK") + ElapsedText(elapsed);
        fields.CheckOutcome = OutcomeOK;
    }
}

} // namespace

void TestTcp(CheckFields& fields, const QString& methodText, const CancelFlag& cancel)
{
    TestSocket(fields, methodText, SOCK_STREAM, QStringLiteral("TCP "), cancel);
}

void TestUdp(CheckFields& fields, const QString& methodText)
{
    // A UDP connect returns at once; there is nothing to give up.
    TestSocket(fields, methodText, SOCK_DGRAM, QStringLiteral("UDP "), CancelFlag());
}
