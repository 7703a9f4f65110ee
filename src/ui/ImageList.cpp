#include "ui/ImageList.h"

#include <array>

// The icons live in the window library, a static library whose resource registration the
// linker would drop unless something refers to it.
static void LinkIconResources()
{
    static const bool linked = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(linked);
}

namespace {

// Each picture is the desktop theme's icon when the theme has one under the freedesktop name,
// else our own vector icon (a coloured disc with a white sign, drawn for any size).
struct Entry {
    const char* themeName;
    const char* bundled;
};

Entry EntryOf(int index)
{
    switch (index) {
    case Pic::Add:
        return { "list-add", "add" };
    case Pic::Edit:
        return { "document-edit", "edit" };
    case Pic::Manage:
        return { "view-list-details", "manage" };
    case Pic::Run:
        return { "media-playback-start", "run" };
    case Pic::Stop:
        return { "media-playback-stop", "stop" };
    case Pic::Logs:
        return { "text-x-generic", "logs" };
    case Pic::Settings:
        return { "preferences-system", "settings" };
    case Pic::Help:
        return { "help-browser", "help" };
    case Pic::Quit:
        return { "application-exit", "quit" };
    case Pic::Minimize:
        return { "go-down", "move-down" };
    case Pic::Restore:
        return { "go-up", "move-up" };
    case Pic::Refresh:
        return { "view-refresh", "refresh" };
    case Pic::Backup:
        return { "document-save", "backup" };
    case Pic::RestoreList:
        return { "document-open", "restore-list" };
    case Pic::SaveAs:
        return { "document-save-as", "backup" };
    case Pic::ExploreShell:
        return { "folder-remote", "explore-shell" };
    case Pic::PortScanner:
        return { nullptr, "port-scanner" };
    case Pic::Terminal:
        return { "utilities-terminal", "trace-route" };
    case Pic::WebBrowser:
        return { "internet-web-browser", "explore-browser" };
    case Pic::HtmlSource:
        return { "text-html", "html-source" };
    case Pic::UserApplication:
        return { "application-x-executable", "user-tools" };
    case Pic::Customize:
        return { "configure", "customize" };
    case Pic::Terminate:
        return { "process-stop", "terminate" };
    case Pic::ConnectionsTab:
        return { "network-wired", "connections" };
    case Pic::MonitorTab:
        return { "utilities-system-monitor", "monitor" };
    case Pic::Delete:
        return { "edit-delete", "delete" };
    case Pic::About:
        return { "help-about", "about" };
    // Status pictures are always ours: their on and off forms must differ at a glance, which
    // theme icons do not promise.
    case Pic::MonitoringStopped:
        return { nullptr, "monitoring-stopped" };
    case Pic::MonitoringRunning:
        return { nullptr, "monitoring-running" };
    case Pic::PopupOff:
        return { nullptr, "popup-off" };
    case Pic::PopupOn:
        return { nullptr, "popup-on" };
    case Pic::BlinkOff:
        return { nullptr, "blink-off" };
    case Pic::BlinkOn:
        return { nullptr, "blink-on" };
    case Pic::SoundOn:
        return { nullptr, "sound-on" };
    case Pic::SoundOff:
        return { nullptr, "sound-off" };
    case Pic::ApplicationOff:
        return { nullptr, "application-off" };
    case Pic::ApplicationOn:
        return { nullptr, "application-on" };
    case Pic::MailOff:
        return { nullptr, "mail-off" };
    case Pic::MailOn:
        return { nullptr, "mail-on" };
    case Pic::IcqLoggedIn:
        return { nullptr, "icq-online" };
    case Pic::IcqConnecting:
        return { nullptr, "icq-connecting" };
    case Pic::IcqOff:
        return { nullptr, "icq-off" };
    case Pic::SmsNotConnected:
        return { nullptr, "sms-not-connected" };
    case Pic::SmsOff:
        return { nullptr, "sms-off" };
    case Pic::SmsConnected:
        return { nullptr, "sms-connected" };
    case Pic::WebStopped:
        return { nullptr, "web-stopped" };
    case Pic::WebActive:
        return { nullptr, "web-active" };
    case Pic::Freeze:
        return { "media-playback-pause", "freeze" };
    case Pic::UserTools:
        return { "applications-utilities", "user-tools" };
    case Pic::CommonTools:
        return { "applications-system", "common-tools" };
    default:
        return { nullptr, "state-none" };
    }
}

QIcon Bundled(const char* name)
{
    LinkIconResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon Build(int index)
{
    const Entry entry = EntryOf(index);
    const QIcon bundled = Bundled(entry.bundled);
    return entry.themeName ? QIcon::fromTheme(QLatin1String(entry.themeName), bundled) : bundled;
}

} // namespace

QIcon Picture(int index)
{
    if (index < 0 || index >= Pic::Count)
        return {};
    static std::array<QIcon, Pic::Count> pictures;
    if (pictures[index].isNull())
        pictures[index] = Build(index);
    return pictures[index];
}

QIcon ProgramIcon()
{
    return QIcon::fromTheme(QStringLiteral("orvane"), Bundled("orvane"));
}

QIcon StatePicture(int stateIcon)
{
    static const std::array<const char*, 6> names { "state-none", "state-ok", "state-error",
        "state-failure", nullptr, "state-frozen" };
    if (stateIcon < 0 || stateIcon >= int(names.size()) || !names[stateIcon])
        return {};
    static std::array<QIcon, 6> pictures;
    if (pictures[stateIcon].isNull())
        pictures[stateIcon] = Bundled(names[stateIcon]);
    return pictures[stateIcon];
}
