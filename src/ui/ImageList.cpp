#include "ui/ImageList.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// A fallback picture: a coloured disc with a short white sign. Off states of the status
// glyphs are drawn grey, so on and off always differ.
struct Drawing {
    const char* themeName;
    const char* sign;
    QRgb colour;
};

constexpr QRgb Grey = 0xff9e9e9e;
constexpr QRgb Blue = 0xff2f6fb5;
constexpr QRgb Green = 0xff2e9e4f;
constexpr QRgb Red = 0xffc0392b;
constexpr QRgb Orange = 0xffe08a1e;
constexpr QRgb Teal = 0xff138d8d;
constexpr QRgb Purple = 0xff7d4fb0;

Drawing DrawingOf(int index)
{
    switch (index) {
    case Pic::Add:
        return { "list-add", "+", Green };
    case Pic::Edit:
        return { "document-edit", "E", Blue };
    case Pic::Manage:
        return { "view-list-details", "\u2261", Blue };
    case Pic::Run:
        return { "media-playback-start", "\u25B6", Green };
    case Pic::Stop:
        return { "media-playback-stop", "\u25A0", Red };
    case Pic::Logs:
        return { "text-x-generic", "L", Teal };
    case Pic::Settings:
        return { "preferences-system", "S", Purple };
    case Pic::Help:
        return { "help-browser", "?", Blue };
    case Pic::Quit:
        return { "application-exit", "X", Red };
    case Pic::Minimize:
        return { "go-down", "\u25BC", Blue };
    case Pic::Restore:
        return { "go-up", "\u25B2", Blue };
    case Pic::Refresh:
        return { "view-refresh", "\u21BB", Green };
    case Pic::Backup:
        return { "document-save", "B", Teal };
    case Pic::RestoreList:
        return { "document-open", "R", Teal };
    case Pic::Terminate:
        return { "process-stop", "T", Red };
    case Pic::ConnectionsTab:
        return { "network-wired", "C", Teal };
    case Pic::MonitorTab:
        return { "utilities-system-monitor", "M", Green };
    case Pic::Delete:
        return { "edit-delete", "\u2212", Red };
    case Pic::About:
        return { "help-about", "i", Blue };
    case Pic::MonitoringStopped:
        return { nullptr, "M", Grey };
    case Pic::MonitoringRunning:
        return { nullptr, "M", Green };
    case Pic::PopupOff:
        return { nullptr, "P", Grey };
    case Pic::PopupOn:
        return { nullptr, "P", Orange };
    case Pic::BlinkOff:
        return { nullptr, "*", Grey };
    case Pic::BlinkOn:
        return { nullptr, "*", Orange };
    case Pic::SoundOn:
        return { nullptr, "\u266A", Blue };
    case Pic::SoundOff:
        return { nullptr, "\u266A", Grey };
    case Pic::ApplicationOff:
        return { nullptr, "A", Grey };
    case Pic::ApplicationOn:
        return { nullptr, "A", Purple };
    case Pic::MailOff:
        return { nullptr, "@", Grey };
    case Pic::MailOn:
        return { nullptr, "@", Blue };
    case Pic::IcqLoggedIn:
        return { nullptr, "I", Green };
    case Pic::IcqConnecting:
        return { nullptr, "I", Orange };
    case Pic::IcqOff:
        return { nullptr, "I", Grey };
    case Pic::SmsNotConnected:
        return { nullptr, "G", Red };
    case Pic::SmsOff:
        return { nullptr, "G", Grey };
    case Pic::SmsConnected:
        return { nullptr, "G", Green };
    case Pic::WebStopped:
        return { nullptr, "W", Grey };
    case Pic::WebActive:
        return { nullptr, "W", Green };
    case Pic::Freeze:
        return { "media-playback-pause", "\u2016", Blue };
    case Pic::UserTools:
        return { "applications-utilities", "U", Purple };
    case Pic::CommonTools:
        return { "applications-system", "N", Teal };
    default:
        return { nullptr, "", Grey };
    }
}

QIcon Drawn(const char* sign, QRgb colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(sign));
    return QIcon(pixmap);
}

// Status pictures stay ours even when the theme has icons: their on and off forms must
// differ at a glance, which theme icons do not promise.
QIcon Build(int index)
{
    const Drawing drawing = DrawingOf(index);
    const QIcon fallback = Drawn(drawing.sign, drawing.colour);
    return drawing.themeName ? QIcon::fromTheme(QLatin1String(drawing.themeName), fallback)
                             : fallback;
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

QIcon StatePicture(int stateIcon)
{
    static const std::array<QRgb, 6> colours { 0xffd0d0d0, 0xff008080, 0xff000080, 0xff800000, 0,
        0xff4a90d9 };
    static const std::array<const char*, 6> signs { "", "\u2713", "!", "\u00D7", "", "\u2016" };
    if (stateIcon < 0 || stateIcon >= 6 || colours[stateIcon] == 0)
        return {};
    static std::array<QIcon, 6> pictures;
    if (pictures[stateIcon].isNull())
        pictures[stateIcon] = Drawn(signs[stateIcon], colours[stateIcon]);
    return pictures[stateIcon];
}
