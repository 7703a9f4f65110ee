#pragma once

#include <QStringView>

#include <functional>
#include <memory>

// A single-shot timer of a notification channel. The channels take a factory, so tests
// fire the long waits (minutes of reconnection, the login limit) at once instead of
// sleeping.
class ChannelTimer {
public:
    virtual ~ChannelTimer() = default;
    // (Re)starts the timer to fire once after the interval.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> OnTimeout;
};

// Makes a timer for a role ("login", "keepalive", "reconnect") of a channel.
using ChannelTimerFactory = std::function<std::unique_ptr<ChannelTimer>(QStringView role)>;

// Real timers on the calling thread's event loop.
ChannelTimerFactory QtChannelTimers();
