#pragma once

#include "config/SettingsStore.h"
#include "monitor/LookupPool.h"
#include "notify/Outbox.h"

#include <QObject>

#include <deque>
#include <memory>

class GsmModem;
class HandOverGate;
class TICQClient;

// E-mail through the SMTP server of the settings, on a mail thread of its own, one message
// after another; journaled in "_SYS_mailer" as MailSuccess and MailFailure ask. Results
// come back to the context's thread (the outbox's).
class MailOutboxTransport final : public OutboxTransport {
public:
    MailOutboxTransport(const SettingsStore& settings, QObject* context);
    // Results still under way are dropped.
    ~MailOutboxTransport() override;

    bool NeedsUplink() const override { return true; }
    void Send(const OutboxMessage& message, Done done) override;

private:
    const SettingsStore& m_settings;
    std::shared_ptr<HandOverGate> m_gate;
    LookupPool m_mailThread { 1 };
};

// SMS through the modem's thread. A modem that is not connected fails the attempt.
class SmsOutboxTransport final : public OutboxTransport {
public:
    explicit SmsOutboxTransport(GsmModem& modem)
        : m_modem(modem)
    {
    }

    bool NeedsUplink() const override { return false; }
    void Send(const OutboxMessage& message, Done done) override;

private:
    GsmModem& m_modem;
};

// ICQ through the client's session: a message counts as sent once the client has written
// it to the server; an offline client, or a session that ends first, fails the attempt.
class IcqOutboxTransport final : public OutboxTransport {
public:
    explicit IcqOutboxTransport(TICQClient& client);
    ~IcqOutboxTransport() override;

    bool NeedsUplink() const override { return true; }
    void Send(const OutboxMessage& message, Done done) override;

private:
    void FailPending();

    TICQClient& m_client;
    // Receives the client's signals while the transport lives.
    QObject m_context;
    // The attempts the client has queued, in its order, with their UINs: messages that
    // others queue on the same client are told apart by their recipient.
    std::deque<std::pair<quint32, Done>> m_pending;
};

inline const QString IcqOfflineText = QStringLiteral("Not connected to the ICQ server.");
