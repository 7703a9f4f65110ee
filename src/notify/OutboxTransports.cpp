#include "notify/OutboxTransports.h"

#include "common/HandOverGate.h"
#include "notify/GsmModem.h"
#include "notify/IcqClient.h"
#include "notify/IcqNotifier.h"
#include "notify/MailNotifier.h"
#include "notify/MailSender.h"

#include <algorithm>

MailOutboxTransport::MailOutboxTransport(const SettingsStore& settings, QObject* context)
    : m_settings(settings)
    , m_gate(HandOverGate::Create(context))
{
}

MailOutboxTransport::~MailOutboxTransport()
{
    m_gate->Close();
    m_mailThread.Close();
}

void MailOutboxTransport::Send(const OutboxMessage& message, Done done)
{
    const AppSettings settings = m_settings.Current();
    const SmtpAccount account { settings.NotifyServer, settings.Username, settings.NotifyPassword,
        {} };
    MailMessage mail;
    mail.Subject = message.Texts.MailSubject;
    mail.From = settings.Sender;
    mail.To = message.Recipient;
    mail.TextBody = message.Texts.MailBody;
    m_mailThread.Submit(
        [gate = m_gate, account, mail, done = std::move(done),
            journalSuccess = settings.MailSuccess, journalFailure = settings.MailFailure] {
            QString refusal;
            const bool sent = SendMailMessage(account, mail, &refusal);
            JournalMailResult(mail.To, sent, refusal, journalSuccess, journalFailure);
            const QString error = sent ? QString() : MailFailureText(mail.To, refusal);
            gate->Post([done, sent, error] { done(sent, error); }, {});
        },
        {});
}

void SmsOutboxTransport::Send(const OutboxMessage& message, Done done)
{
    if (!m_modem.IsConnected()) {
        done(false, GsmNotConnectedText);
        return;
    }
    m_modem.SendSms(message.Recipient, message.Text(),
        [done = std::move(done)](const SmsAttempt& attempt) { done(attempt.Sent, attempt.Error); });
}

IcqOutboxTransport::IcqOutboxTransport(TICQClient& client)
    : m_client(client)
{
    QObject::connect(&client, &TICQClient::OnMessageSent, &m_context, [this](quint32 uin) {
        const auto sent = std::find_if(m_pending.begin(), m_pending.end(),
            [uin](const auto& pending) { return pending.first == uin; });
        if (sent == m_pending.end())
            return;
        const Done done = std::move(sent->second);
        m_pending.erase(sent);
        done(true, {});
    });
    // The client's queue goes with its session.
    for (const auto end : { &TICQClient::OnLogOff, &TICQClient::OnConnectionFailed })
        QObject::connect(&client, end, &m_context, [this] { FailPending(); });
    QObject::connect(&client, &TICQClient::OnError, &m_context, [this] { FailPending(); });
    QObject::connect(
        &client, &TICQClient::OnServerDisconnect, &m_context, [this] { FailPending(); });
}

IcqOutboxTransport::~IcqOutboxTransport() = default;

void IcqOutboxTransport::FailPending()
{
    std::deque<std::pair<quint32, Done>> failed;
    failed.swap(m_pending);
    for (const auto& [uin, done] : failed)
        done(false, IcqOfflineText);
}

void IcqOutboxTransport::Send(const OutboxMessage& message, Done done)
{
    if (!m_client.LoggedIn() || m_client.QueuedMessages() >= TICQClient::MaxQueuedMessages) {
        done(false, IcqOfflineText);
        return;
    }
    const quint32 uin = IcqRecipientUin(message.Recipient);
    m_pending.emplace_back(uin, std::move(done));
    m_client.SendMessage(uin, message.Text());
}
