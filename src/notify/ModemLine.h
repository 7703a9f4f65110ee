#pragma once

#include "notify/ChannelTestResult.h"

#include <QSerialPort>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// The link to the GSM modem, as the SMS indicator of the status bar shows it.
enum class GsmLinkState {
    Closed, // no port held (picture 53)
    Failed, // the port did not open or its set-up failed (picture 52)
    Connected, // opened and set up: messages go out (picture 54)
};

int GsmIndicatorPicture(GsmLinkState state);

inline const QString GsmConnectedText = QStringLiteral("GSM device connected.");
inline const QString GsmNotConnectedText
    = QStringLiteral("GSM device not connected. Check settings.");
inline const QString GsmReadFailedText = QStringLiteral("Failed to read GSM device port.");
inline const QString TestSmsText = QStringLiteral("Hello World!");

// "SMS not sent in full: the GSM device refused part 2 of 3." ("SMS not sent: the GSM
// device refused it." for a message of one part).
QString SmsPartRefusedText(int part, int parts);
// "SMS not sent in full: the GSM device did not answer part 2 of 3 within 60 s."
QString SmsPartUnansweredText(int part, int parts, std::chrono::milliseconds replyTimeOut);
// "SMS notify sended to 70000000000."
QString SmsSentText(const QString& number);

// How one message fared with the modem.
struct SmsAttempt {
    bool Sent = false;
    // For a message not sent: the journal line that says why.
    QString Error;
};

// Where the modem is and how fast it is.
struct ModemSetup {
    QString Port;
    QString BaudRate;
    // How long a part's final answer to the message may take: the network takes the
    // message before the modem answers, which can take a minute.
    std::chrono::milliseconds ReplyTimeOut { 60000 };
};

// The exchange with the modem on its serial port, blocking, on the one thread that made it
// (the modem's thread). Everything the modem answers is journaled in "_SYS_sms", in the
// order it comes.
class ModemLine {
public:
    // How the line waits before its next step; tests replace it so that nothing sleeps.
    using PauseFunction = std::function<void(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds SettlePause { 1500 };
    static constexpr std::chrono::milliseconds PromptPause { 1000 };
    static constexpr std::chrono::milliseconds ReadTimeOut { 1000 };
    static constexpr std::chrono::milliseconds WriteTimeOut { 1000 };
    static constexpr qint64 MaxAnswerBytes = 1500;

    // Every wait ends soon after stop is set, so an owner going away never waits out a
    // slow modem.
    ModemLine(PauseFunction pause, const std::atomic<bool>& stop);

    // Opens the port (closing the one held first) at the speed, 8 data bits, no parity,
    // 1 stop bit and no flow control; journals whether the modem is connected, then
    // pauses 1.5 s. A port whose set-up failed stays held until the next close.
    GsmLinkState Open(const ModemSetup& setup);
    void Close();
    bool IsOpen() const { return m_port.isOpen(); }

    // Sends the text with "AT+CMGS=" in PDU mode, in as many parts as it needs. Each
    // part's final answer is awaited up to the reply time-out; an "ERROR" or "+CMS ERROR"
    // (to the command or to the message), that time-out or a failed read ends the message,
    // journaled with the part. A message the modem took whole ends with "SMS notify sended
    // to <number>.".
    SmsAttempt Send(const QString& number, const QString& text, const ModemSetup& setup);
    // The settings dialog's "Test message": "Hello World!" to the number; only the first
    // answer is journaled.
    ChannelTestResult SendTest(const QString& number, const ModemSetup& setup);

private:
    bool SetUpPort(const QString& baudRateText);
    // Writes the bytes, then reads what the modem answers within the time-out; nothing
    // when the read fails.
    std::optional<QByteArray> Exchange(
        const QByteArray& bytes, bool awaitingPrompt, std::chrono::milliseconds timeOut);
    std::optional<QByteArray> ReadAnswer(bool awaitingPrompt, std::chrono::milliseconds timeOut);
    void DropUnreadInput();

    PauseFunction m_pause;
    const std::atomic<bool>& m_stop;
    QSerialPort m_port;
    quint8 m_nextReference;
};
