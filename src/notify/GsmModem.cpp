#include "notify/GsmModem.h"

#include "journal/Journal.h"
#include "notify/SmsPdu.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QThread>

namespace {

void Sleep(std::chrono::milliseconds duration)
{
    QThread::msleep(duration.count());
}

void JournalSms(const QString& text)
{
    WriteJournalEntry(SmsJournal, { text });
}

// The modem's answer as received, byte for byte.
QString AnswerText(const QByteArray& answer)
{
    return QString::fromLatin1(answer);
}

} // namespace

QString SmsPartRefusedText(int part, int parts)
{
    return QStringLiteral("SMS not sent in full: the GSM device refused part %1 of %2.")
        .arg(part)
        .arg(parts);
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

GsmModem::GsmModem(const SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_port(new QSerialPort(this))
    , m_pause(Sleep)
    // Phones join the parts of messages by sender and reference; starting anywhere keeps a
    // restarted program from reusing the reference of a message sent just before.
    , m_nextReference(quint8(QRandomGenerator::global()->bounded(256)))
{
}

GsmModem::~GsmModem() = default;

void GsmModem::SetPause(PauseFunction pause)
{
    m_pause = std::move(pause);
}

bool GsmModem::GsmPortOpen() const
{
    return m_port->isOpen();
}

void GsmModem::OpenGsmPort()
{
    m_port->setPortName(m_settings.Current().Port);
    if (!m_port->open(QIODevice::ReadWrite)) {
        SetState(GsmLinkState::Failed);
        JournalSms(GsmNotConnectedText);
    } else if (SetUpPort()) {
        SetState(GsmLinkState::Connected);
        JournalSms(GsmConnectedText);
    } else {
        // The port stays held until the next close, as a failed set-up leaves it.
        SetState(GsmLinkState::Failed);
    }
    m_pause(SettlePause);
}

bool GsmModem::SetUpPort()
{
    bool numeric = false;
    const int baudRate = m_settings.Current().BaudRate.toInt(&numeric);
    // The driver's queue sizes have no counterpart here: the kernel keeps its own.
    return numeric && baudRate > 0 && m_port->setBaudRate(baudRate)
        && m_port->setDataBits(QSerialPort::Data8) && m_port->setParity(QSerialPort::NoParity)
        && m_port->setStopBits(QSerialPort::OneStop)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
}

void GsmModem::CloseGsmPort()
{
    if (m_port->isOpen())
        m_port->close();
    SetState(GsmLinkState::Closed);
}

void GsmModem::SetState(GsmLinkState state)
{
    const bool changed = state != m_state;
    m_state = state;
    if (changed)
        Q_EMIT StateChanged(state);
}

void GsmModem::SendSms(const QString& number, const QString& text)
{
    // Each message takes a reference of its own, also one that fails part-way, so that a
    // phone never joins the parts of two messages.
    const QStringList pdus = BuildSmsPdus(number, text, m_nextReference++);
    for (qsizetype part = 0; part < pdus.size(); ++part) {
        const QString& pdu = pdus.at(part);
        const auto prompt = Exchange(CmgsCommand(pdu), true);
        if (!prompt) {
            JournalSms(GsmReadFailedText);
            return;
        }
        JournalSms(AnswerText(*prompt));
        const bool several = pdus.size() > 1;
        if (several && FinalModemVerdict(*prompt) == ModemVerdict::Refused) {
            JournalSms(SmsPartRefusedText(int(part) + 1, int(pdus.size())));
            return;
        }
        m_pause(PromptPause);
        const auto report = Exchange(MessageBytes(pdu), false);
        if (!report) {
            JournalSms(GsmReadFailedText);
            return;
        }
        JournalSms(AnswerText(*report));
        // Sending the next part before the modem has taken this one would mix its answer
        // into the next command's, and a part it refused leaves the message broken anyway.
        if (several && FinalModemVerdict(*report) != ModemVerdict::Accepted) {
            JournalSms(SmsPartRefusedText(int(part) + 1, int(pdus.size())));
            return;
        }
    }
}

ChannelTestResult GsmModem::SendTestSms(const QString& number)
{
    const ChannelTestResult readFailed { NoticeIcon::Error, GsmReadFailedText };
    const QString pdu = BuildSmsPdus(number, TestSmsText, 0).constFirst();
    const auto prompt = Exchange(CmgsCommand(pdu), true);
    if (!prompt)
        return readFailed;
    JournalSms(AnswerText(*prompt));
    m_pause(PromptPause);
    if (!Exchange(MessageBytes(pdu), false))
        return readFailed;
    return { NoticeIcon::Information, QStringLiteral("Test SMS sended successfully to ") + number };
}

QByteArray GsmModem::MessageBytes(const QString& pdu)
{
    return pdu.toLatin1() + "\x1a\r\n";
}

std::optional<QByteArray> GsmModem::Exchange(const QByteArray& bytes, bool awaitingPrompt)
{
    // What was written is not looked at: a port that cannot be written cannot be read
    // either, and the read reports it. A late answer to an earlier command must not pass
    // for the answer to this one.
    DropUnreadInput();
    m_port->write(bytes);
    m_port->waitForBytesWritten(int(WriteTimeOut.count()));
    return ReadAnswer(awaitingPrompt);
}

void GsmModem::DropUnreadInput()
{
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

std::optional<QByteArray> GsmModem::ReadAnswer(bool awaitingPrompt)
{
    // Whatever arrives within the whole time-out counts, however slowly it comes, until
    // the answer is complete (the prompt, or a final result) or fills the buffer.
    const QDeadlineTimer deadline(ReadTimeOut);
    while (m_port->bytesAvailable() < MaxAnswerBytes && !deadline.hasExpired()
        && !AnswerIsComplete(m_port->peek(MaxAnswerBytes), awaitingPrompt)) {
        if (m_port->waitForReadyRead(int(deadline.remainingTime())))
            continue;
        if (m_port->error() != QSerialPort::TimeoutError)
            return std::nullopt;
        m_port->clearError();
        break;
    }
    if (!m_port->isOpen())
        return std::nullopt;
    return m_port->read(MaxAnswerBytes);
}
