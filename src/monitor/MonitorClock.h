#pragma once

#include <QDateTime>
#include <QLocale>

// Where the monitor reads "now" for the texts it stamps (LastCheck, event times), so that
// a test can hold the time still. Read from any thread.
class MonitorClock {
public:
    virtual ~MonitorClock() = default;
    virtual QDateTime Now() const = 0;
    // The instant Now() gives, in ms since the epoch.
    virtual qint64 NowMSecsSinceEpoch() const { return Now().toMSecsSinceEpoch(); }
};

// The local wall clock.
const MonitorClock& SystemClock();

// "Now" as outcome processing stamps it: the instant and its DateTimeText. A local time
// costs a look at the system's time-zone file, and the text a walk through the locale's
// formats; both change at most once a second, so the text is made again only when the
// second or the locale has changed since the last stamp. One thread uses it.
class NowStamper {
public:
    struct Stamp {
        qint64 EpochMs = 0;
        QString Text;
    };

    explicit NowStamper(const MonitorClock& clock);

    Stamp Now();

private:
    const MonitorClock& m_clock;
    qint64 m_second = 0;
    QLocale m_locale;
    QString m_text;
    bool m_valid = false;
};
