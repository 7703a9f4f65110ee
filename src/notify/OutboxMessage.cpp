#include "notify/OutboxMessage.h"

QString OutboxChannelName(OutboxChannel channel)
{
    switch (channel) {
    case OutboxChannel::Email:
        return QStringLiteral("e-mail");
    case OutboxChannel::Sms:
        return QStringLiteral("SMS");
    case OutboxChannel::Icq:
        return QStringLiteral("ICQ");
    }
    return {};
}

QString OutboxChannelKey(OutboxChannel channel)
{
    switch (channel) {
    case OutboxChannel::Email:
        return QStringLiteral("email");
    case OutboxChannel::Sms:
        return QStringLiteral("sms");
    case OutboxChannel::Icq:
        return QStringLiteral("icq");
    }
    return {};
}

bool OutboxChannelFromKey(const QString& key, OutboxChannel* channel)
{
    for (int i = 0; i < OutboxChannelCount; ++i) {
        if (OutboxChannelKey(OutboxChannel(i)) == key) {
            *channel = OutboxChannel(i);
            return true;
        }
    }
    return false;
}

const QString& OutboxTexts::For(OutboxChannel channel) const
{
    switch (channel) {
    case OutboxChannel::Sms:
        return Sms;
    case OutboxChannel::Icq:
        return Icq;
    case OutboxChannel::Email:
        break;
    }
    return MailBody;
}
