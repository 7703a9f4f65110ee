#include "monitor/SocketTester.h"

#include "common/ElapsedText.h"
#include "common/TextFields.h"
#include "platform/SocketConnect.h"

#include <QElapsedTimer>

#include <sys/socket.h>

#include <system_error>

namespace {

// The system's message for an error code, as strerror gives it, safe on any thread.
QString SystemErrorText(int code)
{
    return QString::fromStdString(std::system_category().message(code));
}

void TestSocket(CheckFields& fields, const QString& methodText, int type, const QString& label,
    std::stop_token stop)
{
    QElapsedTimer clock;
    clock.start();
    const QString portField = ExtractField(u' ', methodText, 2);
    fields.CheckMethodLabel = label + portField;

    // The port is used modulo 65536, as the conversion to 16 bits does.
    const auto port = static_cast<quint16>(ReadLenientNumber(portField));
    const ConnectReport report
        = ConnectOnce(type, DottedIpv4Address(fields.CheckHost), port, std::move(stop));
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

void TestTcp(CheckFields& fields, const QString& methodText, std::stop_token stop)
{
    TestSocket(fields, methodText, SOCK_STREAM, QStringLiteral("TCP "), std::move(stop));
}

void TestUdp(CheckFields& fields, const QString& methodText)
{
    TestSocket(fields, methodText, SOCK_DGRAM, QStringLiteral("UDP "), {});
}
