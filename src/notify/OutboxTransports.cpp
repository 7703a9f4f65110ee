#include "notify/OutboxTransports.h"

#include "common/HandOverGate.h"
#include "notify/GsmModem.h"
#include "notify/IcqClient.h"
#include "notify/IcqNotifier.h"
#include "notify/MailNotifier.h"
#include "notify/MailSender.h"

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

void IcqOutboxTransport::Send(const OutboxMessage& message, Done done)
{
    if (!m_client.LoggedIn()) {
        done(false, IcqOfflineText);
        return;
    }
    m_client.SendMessage(IcqRecipientUin(message.Recipient), message.Text());
    done(true, {});
}
