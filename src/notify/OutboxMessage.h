#pragma once

#include <QList>
#include <QString>

// The channels a message can wait for, in their default failover order.
enum class OutboxChannel { Email = 0, Sms = 1, Icq = 2 };

inline constexpr int OutboxChannelCount = 3;

// "e-mail", "SMS", "ICQ": as the journal and the outbox view name a channel.
QString OutboxChannelName(OutboxChannel channel);
// "email", "sms", "icq": as the outbox file and /metrics name a channel.
QString OutboxChannelKey(OutboxChannel channel);
// The channel of a key; false when the key names none.
bool OutboxChannelFromKey(const QString& key, OutboxChannel* channel);

// What one alert says, made once from the templates for every channel it may go through,
// so that a failover copy says what its own channel's template says.
struct OutboxTexts {
    QString MailSubject;
    QString MailBody;
    QString Sms;
    QString Icq;

    // The text a message of the channel carries (the body of an e-mail).
    const QString& For(OutboxChannel channel) const;

    bool operator==(const OutboxTexts&) const = default;
};

// One message to one recipient through one channel, from the moment it is written to the
// outbox until the channel confirms it (or it is given up or discarded).
struct OutboxMessage {
    quint64 Id = 0;
    // The alert it belongs to: every message made for one alert shares it.
    quint64 Alert = 0;
    OutboxChannel Channel = OutboxChannel::Email;
    // A mailer.list entry, the SMS number, or a notice.list line.
    QString Recipient;
    OutboxTexts Texts;
    // The channels the alert went to at first (bits by OutboxChannel): a failover never
    // sends the alert again through one of them.
    int AlertChannels = 0;
    qint64 CreatedMs = 0;
    // Its age limit and failover wait count from here: its creation, or the user's last
    // "Retry now" of a message given up.
    qint64 SinceMs = 0;
    int Attempts = 0;
    qint64 NextAttemptMs = 0;
    QString LastError;
    bool GivenUp = false;
    // The alert was also sent through the next channel for this one.
    bool FailedOver = false;
    // It is itself such a copy, and never fails over again.
    bool FailoverCopy = false;

    const QString& Text() const { return Texts.For(Channel); }

    bool operator==(const OutboxMessage&) const = default;
};

inline int ChannelBit(OutboxChannel channel)
{
    return 1 << int(channel);
}
