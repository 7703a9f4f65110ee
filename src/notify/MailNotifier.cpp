#include "notify/MailNotifier.h"

#include "journal/Journal.h"
#include "monitor/MessageTemplate.h"

#include <QCoreApplication>

MailNotifier::MailNotifier(
    const HostList& hosts, const ChannelFlags& flags, const SettingsStore& settings)
    : m_hosts(hosts)
    , m_flags(flags)
    , m_settings(settings)
{
}

void MailNotifier::SendFailureMail(ItemId item, int outcome, const QString& reason)
{
    if ((outcome != OutcomeError && outcome != OutcomeFailure) || m_flags.SilentNow)
        return;
    // The window stays painted between servers, though not while one is being talked to.
    // The item is read after that, as the events may have changed or removed it.
    QCoreApplication::processEvents();
    const std::optional<MonitoredItem> found = m_hosts.ItemById(item);
    if (found)
        SendToEveryRecipient(*found, reason);
}

void MailNotifier::SendMail(const MonitoredItem& item, const QString& reason)
{
    if (!m_flags.SilentNow)
        SendToEveryRecipient(item, reason);
}

void MailNotifier::SendToEveryRecipient(const MonitoredItem& item, const QString& reason)
{
    const AppSettings settings = m_settings.Current();
    const SmtpAccount account { settings.NotifyServer, settings.Username, settings.NotifyPassword,
        {} };
    MailMessage message;
    message.Subject = ExpandMessageTemplate(settings.Subject, item, reason);
    message.From = settings.Sender;
    message.TextBody = ExpandMessageTemplate(settings.Message, item, reason);

    for (const QString& entry : settings.MailRecipients) {
        QCoreApplication::processEvents();
        message.To = entry;
        QString refusal;
        if (SendMailMessage(account, message, &refusal)) {
            if (settings.MailSuccess) {
                WriteJournalEntry(MailerJournal,
                    { QStringLiteral("Mail sended. Destination address: ") + entry + u'.' });
            }
        } else if (settings.MailFailure) {
            WriteJournalEntry(MailerJournal,
                { QStringLiteral("Mail sending failure. Destination address: ") + entry
                    + QStringLiteral(". Check firewall and SMTP settings.")
                    + (refusal.isEmpty() ? QString() : u' ' + refusal) });
        }
    }
}

ChannelTestResult SendTestMail(
    const SmtpAccount& account, const QString& sender, const QString& destination)
{
    if (destination.isEmpty())
        return { NoticeIcon::Warning, QStringLiteral("No destination address!") };

    MailMessage message;
    message.Subject = QStringLiteral("Orvane message");
    message.To = destination;
    message.From = sender;
    message.TextBody = QStringLiteral(
        "Congratulations. All the settings are correct. Sending e-mail is working OK!");
    if (SendMailMessage(account, message))
        return { NoticeIcon::Information, QStringLiteral("Sending success :)") };
    return { NoticeIcon::Error, QStringLiteral("Oops... Sending failed :(") };
}
