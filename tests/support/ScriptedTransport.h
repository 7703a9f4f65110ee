#pragma once

#include "notify/Outbox.h"

// An outbox channel that answers as the test says, at once, and writes down what it was
// given.
class ScriptedTransport final : public OutboxTransport {
public:
    explicit ScriptedTransport(bool needsUplink)
        : m_needsUplink(needsUplink)
    {
    }

    bool NeedsUplink() const override { return m_needsUplink; }
    void Send(const OutboxMessage& message, Done done) override
    {
        Sent.append(message);
        done(Accepts, Accepts ? QString() : QStringLiteral("refused"));
    }

    bool Accepts = false;
    QList<OutboxMessage> Sent;

private:
    bool m_needsUplink;
};
