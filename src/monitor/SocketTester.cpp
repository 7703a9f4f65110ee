#include "monitor/SocketTester.h"

#include "common/ElapsedText.h"
#include "common/TextFields.h"
#include "monitor/ConnectEngine.h"
#include "platform/HostLookup.h"
#include "platform/SocketConnect.h"
#include "platform/SocketLayer.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

QString LabelOf(int type)
{
    return type == SOCK_STREAM ? QStringLiteral("TCP ") : QStringLiteral("UDP ");
}

// Sets the label and gives the port, which is used modulo 65536, as the conversion to 16
// bits does.
quint16 PreparePort(CheckFields& fields, const QString& methodText, int type)
{
    const QString portField = ExtractField(u' ', methodText, 2);
    fields.CheckMethodLabel = LabelOf(type) + portField;
    return static_cast<quint16>(ReadLenientNumber(portField));
}

void Classify(CheckFields& fields, const ConnectReport& report, qint64 elapsedMs)
{
    fields.CheckReason = SystemErrorText(report.Error);
    if (!report.SocketMade) {
        fields.CheckResult = QStringLiteral("Error");
        fields.CheckOutcome = OutcomeError;
    } else if (report.Error != 0) {
        fields.CheckResult = QStringLiteral("Failure");
        fields.CheckOutcome = OutcomeFailure;
    } else {
        fields.CheckResult = QStringLiteral("OK") + ElapsedText(elapsedMs);
        fields.RoundTripMs = int(elapsedMs);
        fields.CheckOutcome = OutcomeOK;
    }
}

void TestSocket(
    CheckFields& fields, const QString& methodText, int type, const CancelFlag& cancel)
{
    QElapsedTimer clock;
    clock.start();
    const quint16 port = PreparePort(fields, methodText, type);
    const int layerError = SocketLayerStartError();
    const ConnectReport report = layerError
        ? ConnectReport { .SocketMade = false, .Error = layerError }
        : ConnectOnce(type, DottedIpv4Address(fields.CheckHost), port, cancel);
    Classify(fields, report, clock.elapsed());
}

} // namespace

void TestTcp(CheckFields& fields, const QString& methodText, const CancelFlag& cancel)
{
    TestSocket(fields, methodText, SOCK_STREAM, cancel);
}

void TestUdp(CheckFields& fields, const QString& methodText)
{
    // A UDP connect returns at once; there is nothing to give up.
    TestSocket(fields, methodText, SOCK_DGRAM, CancelFlag());
}

void StartSocketTest(ConnectEngine& engine, const CheckFields& fields, const QString& methodText,
    int type, std::function<void(const CheckFields& fields, bool abandoned)> done)
{
    CheckFields check = fields;
    const quint16 port = PreparePort(check, methodText, type);
    if (const int layerError = SocketLayerStartError()) {
        Classify(check, { .SocketMade = false, .Error = layerError }, 0);
        done(check, false);
        return;
    }
    const quint32 address = DottedIpv4Address(check.CheckHost);
    if (address != INADDR_NONE)
        check.CheckAddress = ntohl(address);
    engine.Connect(type, address, port,
        [check, done = std::move(done)](const ConnectEngine::Result& result) mutable {
            if (!result.Abandoned)
                Classify(check, { result.SocketMade, result.Error }, result.ElapsedMs);
            done(check, result.Abandoned);
        });
}
