#pragma once

#include "monitor/CheckFields.h"
#include "monitor/MonitorClock.h"

#include <memory>
#include <optional>

class AppLauncher;
class EventsList;
class HostList;
class IcqChannel;
class PopupChannel;
class SmsChannel;
class SoundPlayer;
struct ChannelFlags;

// The share of OK outcomes as shown in Uptime: a whole percentage, exact halves rounded to
// the even neighbour (12.5 gives "12%", 37.5 gives "38%"). Nothing while all counters are
// 0, where the share is undefined.
std::optional<QString> UptimeText(quint32 okCount, quint32 errorCount, quint32 failureCount);

// Applies finished checks to their items on the window's thread: counters, uptime, state
// icon, LastCheck and Result; an events-list row for every outcome that is not OK; the
// item's journal entry; and, for Error and Failure of items that ask for it outside the
// silent window, the popup, ICQ, SMS, sound and custom application in that order.
//
// Popup, ICQ, SMS and sound come from other subsystems and stay off until they are set
// (the sound player belongs to the windows); the application launcher has a working
// default that tests may replace. Relative sound and application paths are taken from the
// program folder.
class OutcomeProcessor {
public:
    OutcomeProcessor(
        HostList& hosts, EventsList& events, const ChannelFlags& flags, const MonitorClock& clock);
    ~OutcomeProcessor();

    OutcomeProcessor(const OutcomeProcessor&) = delete;
    OutcomeProcessor& operator=(const OutcomeProcessor&) = delete;

    // Drops the outcome, changing nothing, while monitorStopped or when the item is gone;
    // true when it was applied.
    bool ApplyOutcome(const CheckFields& check, bool monitorStopped);
    // ApplyOutcome without its notification step, which the caller sends or not; the item
    // as the outcome left it, or nothing when the outcome was dropped.
    std::optional<MonitoredItem> ApplyWithoutNotifying(
        const CheckFields& check, bool monitorStopped);
    // The notification step of an applied outcome: the channels, for an Error or Failure
    // of an item that asks for it, outside the silent window.
    void NotifyFailure(const MonitoredItem& item, const CheckFields& check);
    // The channels for a notification that stands for no one check (the uplink's), outside
    // the silent window; item gives the message templates their values.
    void NotifyChannels(int outcome, const MonitoredItem& item, const QString& reason);

    void SetPopupChannel(PopupChannel* popup) { m_popup = popup; }
    void SetIcqChannel(IcqChannel* icq) { m_icq = icq; }
    void SetSmsChannel(SmsChannel* sms) { m_sms = sms; }
    void SetSoundPlayer(SoundPlayer* player) { m_sound = player; }
    // Null puts the default back.
    void SetAppLauncher(AppLauncher* launcher);

private:
    void WriteHostJournal(const MonitoredItem& item, const CheckFields& check) const;
    void Notify(int outcome, const MonitoredItem& item, const QString& reason);

    HostList& m_hosts;
    EventsList& m_events;
    const ChannelFlags& m_flags;
    NowStamper m_now;
    PopupChannel* m_popup = nullptr;
    IcqChannel* m_icq = nullptr;
    SmsChannel* m_sms = nullptr;
    SoundPlayer* m_sound = nullptr;
    std::unique_ptr<AppLauncher> m_defaultLauncher;
    AppLauncher* m_launcher;
};
