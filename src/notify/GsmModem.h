#pragma once

#include "config/SettingsStore.h"
#include "monitor/OutcomeChannels.h"
#include "notify/ChannelTestResult.h"
#include "notify/ModemAnswers.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QSerialPort;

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

// "SMS not sent in full: the GSM device refused part 2 of 3."
QString SmsPartRefusedText(int part, int parts);

// The modem on its serial port: opened when the settings are loaded and held until the
// next load or the end, it sends each text with "AT+CMGS=" in PDU mode and journals what
// the modem answers in "_SYS_sms". Everything runs on the window's thread and blocks it:
// about 1.5 s to open, about 3 s per message part (two reads of 1 s and a pause of 1 s).
class GsmModem : public QObject, public SmsChannel {
    Q_OBJECT

public:
    // How the modem waits before its next step; tests replace it so that nothing sleeps.
    using PauseFunction = std::function<void(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds SettlePause { 1500 };
    static constexpr std::chrono::milliseconds PromptPause { 1000 };
    static constexpr std::chrono::milliseconds ReadTimeOut { 1000 };
    static constexpr std::chrono::milliseconds WriteTimeOut { 1000 };
    static constexpr qint64 MaxAnswerBytes = 1500;

    explicit GsmModem(const SettingsStore& settings, QObject* parent = nullptr);
    ~GsmModem() override;

    void SetPause(PauseFunction pause);

    // Opens the port named by Port at BaudRate, 8 data bits, no parity, 1 stop bit and no
    // flow control; journals whether the modem is connected, then pauses 1.5 s.
    void OpenGsmPort();
    void CloseGsmPort();

    bool GsmPortOpen() const;
    bool GsmConnected() const { return m_state == GsmLinkState::Connected; }
    GsmLinkState State() const { return m_state; }

    bool IsConnected() const override { return GsmConnected(); }
    // The answers are journaled. Each part waits for the modem's final answer (within the
    // read time-out) before the next command, and what the modem had left unread is thrown
    // away before each command. A part of a long message that the modem refuses, or does
    // not accept in time, ends the message with a failure line; a one-part message is only
    // journaled, whatever the modem answered.
    void SendSms(const QString& number, const QString& text) override;

    // The settings dialog's "Test message": "Hello World!" to the number over the port as
    // it is open; only the first answer is journaled.
    ChannelTestResult SendTestSms(const QString& number);

Q_SIGNALS:
    void StateChanged(GsmLinkState state);

private:
    bool SetUpPort();
    void SetState(GsmLinkState state);
    // Writes the bytes, then reads what the modem answers within the read time-out;
    // nothing when the read fails.
    std::optional<QByteArray> Exchange(const QByteArray& bytes, bool awaitingPrompt);
    std::optional<QByteArray> ReadAnswer(bool awaitingPrompt);
    void DropUnreadInput();
    static QByteArray MessageBytes(const QString& pdu);

    const SettingsStore& m_settings;
    QSerialPort* m_port = nullptr;
    GsmLinkState m_state = GsmLinkState::Closed;
    PauseFunction m_pause;
    quint8 m_nextReference;
};
