#include "notify/ModemLine.h"

#include "common/CancelFlag.h"
#include "journal/Journal.h"
#include "notify/ModemAnswers.h"
#include "notify/SmsPdu.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

namespace {

void JournalSms(const QString& text)
{
    WriteJournalEntry(SmsJournal, { text });
}

// The modem's answer as received, byte for byte.
QString AnswerText(const QByteArray& answer)
{
    return QString::fromLatin1(answer);
}

QByteArray MessageBytes(const QString& pdu)
{
    return pdu.toLatin1() + "\x1a\r\n";
}

} // namespace

QString SmsPartRefusedText(int part, int parts)
{
    if (parts == 1)
        return QStringLiteral("SMS not sent: the GSM device refused it.");
    return QStringLiteral("SMS not sent in full: the GSM device refused part %1 of %2.")
        .arg(part)
        .arg(parts);
}

QString SmsPartUnansweredText(int part, int parts, std::chrono::milliseconds replyTimeOut)
{
    const QString within = QString::number(double(replyTimeOut.count()) / 1000.0);
    if (parts == 1)
        return QStringLiteral("SMS not sent: the GSM device did not answer within %1 s.")
            .arg(within);
    return QStringLiteral("SMS not sent in full: the GSM device did not answer part %1 of %2 "
                          "within %3 s.")
        .arg(part)
        .arg(parts)
        .arg(within);
}

QString SmsSentText(const QString& number)
{
    return QStringLiteral("SMS notify sended to ") + number + u'.';
}

int GsmIndicatorPicture(GsmLinkState state)
{
    switch (state) {
    case GsmLinkState::Closed:
        return 53;
    case GsmLinkState::Failed:
        return 52;
    case GsmLinkState::Connected:
        return 54;
    }
    return 53;
}

ModemLine::ModemLine(PauseFunction pause, const std::atomic<bool>& stop)
    : m_pause(std::move(pause))
    , m_stop(stop)
    // Phones join the parts of messages by sender and reference; starting anywhere keeps a
    // restarted program from reusing the reference of a message sent just before.
    , m_nextReference(quint8(QRandomGenerator::global()->bounded(256)))
{
}

GsmLinkState ModemLine::Open(const ModemSetup& setup)
{
    Close();
    GsmLinkState state = GsmLinkState::Failed;
    m_port.setPortName(setup.Port);
    if (!m_port.open(QIODevice::ReadWrite)) {
        JournalSms(GsmNotConnectedText);
    } else if (SetUpPort(setup.BaudRate)) {
        state = GsmLinkState::Connected;
        JournalSms(GsmConnectedText);
    }
    m_pause(SettlePause);
    return state;
}

bool ModemLine::SetUpPort(const QString& baudRateText)
{
    bool numeric = false;
    const int baudRate = baudRateText.toInt(&numeric);
    // The driver's queue sizes have no counterpart here: the kernel keeps its own.
    return numeric && baudRate > 0 && m_port.setBaudRate(baudRate)
        && m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(QSerialPort::NoParity)
        && m_port.setStopBits(QSerialPort::OneStop)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
}

void ModemLine::Close()
{
    if (m_port.isOpen())
        m_port.close();
}

SmsAttempt ModemLine::Send(const QString& number, const QString& text, const ModemSetup& setup)
{
    const auto failed = [](const QString& line) {
        JournalSms(line);
        return SmsAttempt { false, line };
    };
    if (!m_port.isOpen())
        return { false, GsmNotConnectedText };
    // Each message takes a reference of its own, also one that fails part-way, so that a
    // phone never joins the parts of two messages.
    const QStringList pdus = BuildSmsPdus(number, text, m_nextReference++);
    const int parts = int(pdus.size());
    for (int part = 1; part <= parts; ++part) {
        const QString& pdu = pdus.at(part - 1);
        const auto prompt = Exchange(CmgsCommand(pdu), true, ReadTimeOut);
        if (!prompt)
            return failed(GsmReadFailedText);
        JournalSms(AnswerText(*prompt));
        if (FinalModemVerdict(*prompt) == ModemVerdict::Refused)
            return failed(SmsPartRefusedText(part, parts));
        m_pause(PromptPause);
        const auto report = Exchange(MessageBytes(pdu), false, setup.ReplyTimeOut);
        if (!report)
            return failed(GsmReadFailedText);
        JournalSms(AnswerText(*report));
        // The next part goes only once the modem has taken this one: its late answer would
        // pass for the next command's, and a part it refused leaves the message broken.
        switch (FinalModemVerdict(*report)) {
        case ModemVerdict::Accepted:
            break;
        case ModemVerdict::Refused:
            return failed(SmsPartRefusedText(part, parts));
        case ModemVerdict::Pending:
            return failed(SmsPartUnansweredText(part, parts, setup.ReplyTimeOut));
        }
    }
    JournalSms(SmsSentText(number));
    return { true, {} };
}

ChannelTestResult ModemLine::SendTest(const QString& number, const ModemSetup& setup)
{
    const ChannelTestResult readFailed { NoticeIcon::Error, GsmReadFailedText };
    const QString pdu = BuildSmsPdus(number, TestSmsText, 0).constFirst();
    const auto prompt = Exchange(CmgsCommand(pdu), true, ReadTimeOut);
    if (!prompt)
        return readFailed;
    JournalSms(AnswerText(*prompt));
    m_pause(PromptPause);
    const auto report = Exchange(MessageBytes(pdu), false, setup.ReplyTimeOut);
    if (!report)
        return readFailed;
    // A refused or unanswered test must not pass for a working modem.
    switch (FinalModemVerdict(*report)) {
    case ModemVerdict::Accepted:
        break;
    case ModemVerdict::Refused:
        return { NoticeIcon::Error, SmsPartRefusedText(1, 1) };
    case ModemVerdict::Pending:
        return { NoticeIcon::Error, SmsPartUnansweredText(1, 1, setup.ReplyTimeOut) };
    }
    return { NoticeIcon::Information, QStringLiteral("Test SMS sended successfully to ") + number };
}

std::optional<QByteArray> ModemLine::Exchange(
    const QByteArray& bytes, bool awaitingPrompt, std::chrono::milliseconds timeOut)
{
    // What was written is not looked at: a port that cannot be written cannot be read
    // either, and the read reports it. A late answer to an earlier command must not pass
    // for the answer to this one.
    DropUnreadInput();
    m_port.write(bytes);
    m_port.waitForBytesWritten(int(WriteTimeOut.count()));
    return ReadAnswer(awaitingPrompt, timeOut);
}

void ModemLine::DropUnreadInput()
{
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
}

std::optional<QByteArray> ModemLine::ReadAnswer(
    bool awaitingPrompt, std::chrono::milliseconds timeOut)
{
    // Whatever arrives within the whole time-out counts, however slowly it comes, until
    // the answer is complete (the prompt, or a final result) or fills the buffer. The wait
    // goes in slices, so that the owner's stop ends it.
    const QDeadlineTimer deadline(timeOut);
    while (m_port.bytesAvailable() < MaxAnswerBytes && !deadline.hasExpired() && !m_stop
        && !AnswerIsComplete(m_port.peek(MaxAnswerBytes), awaitingPrompt)) {
        const qint64 slice = qMin<qint64>(deadline.remainingTime(), CancelFlag::PollIntervalMs);
        if (m_port.waitForReadyRead(int(slice)))
            continue;
        if (m_port.error() != QSerialPort::TimeoutError)
            return std::nullopt;
        m_port.clearError();
    }
    if (!m_port.isOpen())
        return std::nullopt;
    return m_port.read(MaxAnswerBytes);
}
