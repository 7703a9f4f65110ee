#include "config/SettingsFile.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"
#include "config/PasswordProtection.h"
#include "journal/Journal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString Options = QStringLiteral("Options");
const QString Notify = QStringLiteral("Notify");
const QString Gsm = QStringLiteral("GSM");
const QString Screen = QStringLiteral("Screen");
const QString ShowColumnsSection = QStringLiteral("Show columns");
const QString WebServ = QStringLiteral("WebServ");
const QString WebPage = QStringLiteral("WebPage");
const QString IcqAccount = QStringLiteral("ICQAccount");
const QString IcqAuth = QStringLiteral("ICQAuth");
const QString IcqProxy = QStringLiteral("ICQProxy");

const QString ShowColumnKeys[6] = {
    QStringLiteral("Description"),
    QStringLiteral("Host"),
    QStringLiteral("Method"),
    QStringLiteral("Result"),
    QStringLiteral("Last check"),
    QStringLiteral("Uptime"),
};

QString IndexedKey(const char* prefix, std::size_t index)
{
    return QLatin1String(prefix) + QString::number(index);
}

template <std::size_t N>
void ReadWidths(const IniFile& ini, const char* prefix, std::array<int, N>& widths)
{
    for (std::size_t i = 0; i < N; ++i)
        widths[i] = ini.ReadInteger(Screen, IndexedKey(prefix, i), widths[i]);
}

template <std::size_t N>
bool WriteWidths(IniFile& ini, const char* prefix, const std::array<int, N>& widths)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!ini.WriteInteger(Screen, IndexedKey(prefix, i), widths[i]))
            return false;
    }
    return true;
}

WindowLayout ReadWindowLayout(
    const IniFile& ini, const SettingsEffects& effects, ShowColumns& columns)
{
    WindowLayout layout;
    const QPoint centred = effects.CentredWindowPosition();
    layout.Left = ini.ReadInteger(Screen, QStringLiteral("Left"), centred.x());
    layout.Top = ini.ReadInteger(Screen, QStringLiteral("Top"), centred.y());
    layout.Height = ini.ReadInteger(Screen, QStringLiteral("Height"), layout.Height);
    layout.Width = ini.ReadInteger(Screen, QStringLiteral("Width"), layout.Width);
    layout.NdHeight = ini.ReadInteger(Screen, QStringLiteral("NdHeight"), layout.NdHeight);
    layout.EvHeight = ini.ReadInteger(Screen, QStringLiteral("EvHeight"), layout.EvHeight);
    ReadWidths(ini, "EvCol", layout.EvCol);
    ReadWidths(ini, "ConCol", layout.ConCol);
    ReadWidths(ini, "NdCol", layout.NdCol);

    // A shown column takes its stored width when that is above 0, else its default; a
    // hidden one gets 0, which is saved and replaced by the default once it shows again.
    const WindowLayout defaults;
    for (std::size_t i = 0; i < columns.Shown.size(); ++i) {
        const std::size_t column = i + 1;
        columns.Shown[i] = ini.ReadBool(ShowColumnsSection, ShowColumnKeys[i], true);
        const int stored = ini.ReadInteger(Screen, IndexedKey("Col", column), 0);
        layout.Col[column] = !columns.Shown[i] ? 0 : stored > 0 ? stored : defaults.Col[column];
    }
    return layout;
}

} // namespace

IniFile ConfigIni()
{
    return IniFile(ProgramFilePath(ConfigFileName));
}

bool ConfigIniExists()
{
    return QFileInfo::exists(ProgramFilePath(ConfigFileName));
}

QString DefaultLogPath()
{
    return ProgramFilePath(QStringLiteral("logs"));
}

bool LoadAppSettings(SettingsStore& store, SettingsEffects& effects)
{
    try {
        store.Update([](AppSettings& s) {
            s.IcqRecipients.clear();
            s.MailRecipients.clear();
        });
        const IniFile ini = ConfigIni();
        const auto update
            = [&store](const std::function<void(AppSettings&)>& change) { store.Update(change); };

        const bool stayOnTop = ini.ReadBool(Options, QStringLiteral("StayOnTop"), false);
        update([&](AppSettings& s) { s.StayOnTop = stayOnTop; });
        effects.SetStayOnTop(stayOnTop);

        update([&](AppSettings& s) {
            s.Priority = ini.ReadInteger(Options, QStringLiteral("Priority"), 2);
            s.RequestSize = ini.ReadInteger(Options, QStringLiteral("RequestSize"), 32);
            s.TTL = ini.ReadInteger(Options, QStringLiteral("TTL"), 128);
            s.Timeout = ini.ReadInteger(Options, QStringLiteral("Timeout"), 1000);
            s.Retries = ini.ReadInteger(Options, QStringLiteral("Retries"), 4);
            s.NotifyInterval = ini.ReadInteger(Options, QStringLiteral("NotifyInterval"), 15000);
            s.AskBeforeStop = ini.ReadBool(Options, QStringLiteral("AskBeforeStop"), true);
            s.Baloon = ini.ReadBool(Notify, QStringLiteral("Baloon"), true);
            s.Sticky = ini.ReadBool(Options, QStringLiteral("Sticky"), true);
            s.HideOnIdle = ini.ReadBool(Options, QStringLiteral("HideOnIdle"), true);
        });

        const int idleSeconds = ini.ReadInteger(Options, QStringLiteral("HideOnIdleInterval"), 60);
        update([&](AppSettings& s) { s.HideOnIdleInterval = idleSeconds; });
        effects.SetIdleTimerInterval(idleSeconds * 1000);

        effects.SetIndicator(StatusIndicator::Popup, store.Current().Baloon ? 40 : 39);

        const bool updateCheck = ini.ReadBool(Options, QStringLiteral("Update"), true);
        update([&](AppSettings& s) { s.Update = updateCheck; });
        effects.SetUpdateTimerEnabled(updateCheck);

        const bool playSound = ini.ReadBool(Notify, QStringLiteral("PlaySound"), false);
        const bool custom = ini.ReadBool(Notify, QStringLiteral("Custom"), false);
        update([&](AppSettings& s) {
            s.PlaySound = playSound;
            s.Sound = ini.ReadString(Notify, QStringLiteral("Sound"), QString());
            s.Custom = custom;
        });
        effects.SetIndicator(StatusIndicator::Sound, playSound ? 43 : 44);
        effects.SetIndicator(StatusIndicator::Application, custom ? 46 : 45);

        const bool blinking = ini.ReadBool(Notify, QStringLiteral("Blinking"), true);
        update([&](AppSettings& s) { s.Blinking = blinking; });
        effects.SetIndicator(StatusIndicator::Blinking, blinking ? 42 : 41);
        effects.SetBlinking(blinking);

        const bool sendEmail = ini.ReadBool(Notify, QStringLiteral("SendEmail"), false);
        update([&](AppSettings& s) {
            s.CustomApplication = ini.ReadString(Notify, QStringLiteral("CustomApplication"), {});
            s.CmdParam = ini.ReadString(Notify, QStringLiteral("CmdParam"), {});
            s.SuccessLog = ini.ReadBool(Options, QStringLiteral("SuccessLog"), false);
            s.ErrorLog = ini.ReadBool(Options, QStringLiteral("ErrorLog"), false);
            s.FailureLog = ini.ReadBool(Options, QStringLiteral("FailureLog"), false);
            s.SendEmail = sendEmail;
            s.SendICQ = ini.ReadBool(Notify, QStringLiteral("SendICQ"), false);
            s.Sender = ini.ReadString(Notify, QStringLiteral("Sender"), {});
            s.Username = ini.ReadString(Notify, QStringLiteral("Username"), {});
            s.NotifyPassword
                = UnprotectPassword(ini.ReadString(Notify, QStringLiteral("Password"), {}));
            s.NotifyServer = ini.ReadString(Notify, QStringLiteral("Server"), {});
            s.Subject = ini.ReadString(Notify, QStringLiteral("Subject"), DefaultMessageTemplate);
            s.Message = ini.ReadString(Notify, QStringLiteral("Message"), DefaultMessageTemplate);
            s.ICQMessage
                = ini.ReadString(Notify, QStringLiteral("ICQMessage"), DefaultMessageTemplate);
            s.CSVLog = ini.ReadBool(Options, QStringLiteral("CSVLog"), true);
            s.TXTLog = ini.ReadBool(Options, QStringLiteral("TXTLog"), false);
            s.LogPath = ini.ReadString(Options, QStringLiteral("LogPath"), DefaultLogPath());
            s.MailSuccess = ini.ReadBool(Options, QStringLiteral("MailSuccess"), false);
            s.MailFailure = ini.ReadBool(Options, QStringLiteral("MailFailure"), false);
        });
        effects.SetIndicator(StatusIndicator::Email, sendEmail ? 48 : 47);

        const bool silent = ini.ReadBool(Notify, QStringLiteral("Silent"), false);
        update([&](AppSettings& s) {
            s.Silent = silent;
            if (silent) {
                const QTime now = QTime::currentTime();
                s.SilentAt = ini.ReadTime(Notify, QStringLiteral("SilentAt"), now);
                s.SilentTo = ini.ReadTime(Notify, QStringLiteral("SilentTo"), now);
            }
        });
        effects.SetSilentMode(silent);

        const bool sendSms = ini.ReadBool(Notify, QStringLiteral("SendSMS"), false);
        update([&](AppSettings& s) { s.SendSMS = sendSms; });
        if (sendSms) {
            if (effects.IsGsmPortOpen())
                effects.CloseGsmPort();
            update([&](AppSettings& s) {
                s.SMSTemplate = ini.ReadString(
                    Gsm, QStringLiteral("SMSTemplate"), AppSettings {}.SMSTemplate);
                s.Number = ini.ReadString(Gsm, QStringLiteral("Number"), AppSettings {}.Number);
                s.Port = ini.ReadString(Gsm, QStringLiteral("Port"), AppSettings {}.Port);
                s.BaudRate
                    = ini.ReadString(Gsm, QStringLiteral("BaudRate"), AppSettings {}.BaudRate);
            });
            effects.OpenGsmPort();
        } else {
            effects.CloseGsmPort();
        }

        effects.ApplyPriority(store.Current().Priority);

        ShowColumns columns;
        const WindowLayout layout = ReadWindowLayout(ini, effects, columns);
        update([&](AppSettings& s) {
            s.Screen = layout;
            s.Columns = columns;
        });
        effects.ApplyWindowLayout(layout);

        update([&](AppSettings& s) {
            s.MaxConnections = ini.ReadInteger(WebServ, QStringLiteral("MaxConnections"), 0);
            s.BindPort = ini.ReadInteger(WebServ, QStringLiteral("BindPort"), 81);
            s.KeepAlive = ini.ReadBool(WebServ, QStringLiteral("KeepAlive"), false);
            s.Metrics = ini.ReadBool(WebServ, QStringLiteral("Metrics"), false);
            s.Active = ini.ReadBool(WebServ, QStringLiteral("Active"), false);
        });
        const bool listening = effects.ApplyReportServer(store.Current());
        effects.SetIndicator(StatusIndicator::WebReport, listening ? 56 : 55);

        update([&](AppSettings& s) {
            s.AutoRefresh = ini.ReadBool(WebPage, QStringLiteral("AutoRefresh"), false);
            s.RefreshInterval = ini.ReadInteger(WebPage, QStringLiteral("RefreshInterval"), 5);
        });

        update([&](AppSettings& s) {
            const AppSettings defaults;
            s.UIN = ini.ReadInteger(IcqAccount, QStringLiteral("UIN"), 0);
            s.ICQAccountPassword
                = UnprotectPassword(ini.ReadString(IcqAccount, QStringLiteral("Password"), {}));
            s.ICQAuthServer
                = ini.ReadString(IcqAuth, QStringLiteral("Server"), defaults.ICQAuthServer);
            s.ICQAuthPort = ini.ReadInteger(IcqAuth, QStringLiteral("Port"), defaults.ICQAuthPort);
            s.Type = ini.ReadInteger(IcqProxy, QStringLiteral("Type"), 0);
            s.ICQProxyServer = ini.ReadString(IcqProxy, QStringLiteral("Server"), {});
            s.ICQProxyPort = ini.ReadInteger(IcqProxy, QStringLiteral("Port"), 0);
            s.ProxyAuth = ini.ReadBool(IcqProxy, QStringLiteral("ProxyAuth"), false);
            s.Login = ini.ReadString(IcqProxy, QStringLiteral("Login"), {});
            s.ICQProxyPassword
                = UnprotectPassword(ini.ReadString(IcqProxy, QStringLiteral("Password"), {}));
        });
        effects.ApplyIcqClientProperties(store.Current());

        const QStringList icqRecipients = ReadRecipientList(ProgramFilePath(NoticeListFileName));
        update([&](AppSettings& s) { s.IcqRecipients = icqRecipients; });
        const QStringList mailRecipients = ReadRecipientList(ProgramFilePath(MailerListFileName));
        update([&](AppSettings& s) { s.MailRecipients = mailRecipients; });

        // The one step whose failure does not stop the load.
        try {
            effects.ApplyIcqConnection(store.Current().SendICQ);
        } catch (...) {
            WriteJournalEntry(IcqJournal, { IcqConnectFailedText });
        }
        effects.RebuildToolsMenu();
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveWindowLayout(IniFile& ini, const WindowLayout& layout)
{
    const std::pair<const char*, int> sizes[] = {
        { "Left", layout.Left },
        { "Top", layout.Top },
        { "Height", layout.Height },
        { "Width", layout.Width },
        { "EvHeight", layout.EvHeight },
        { "NdHeight", layout.NdHeight },
    };
    for (const auto& [key, value] : sizes) {
        if (!ini.WriteInteger(Screen, QLatin1String(key), value))
            return false;
    }
    return WriteWidths(ini, "Col", layout.Col) && WriteWidths(ini, "EvCol", layout.EvCol)
        && WriteWidths(ini, "ConCol", layout.ConCol) && WriteWidths(ini, "NdCol", layout.NdCol);
}

bool ReadHideOnRun(const IniFile& ini)
{
    return ini.ReadBool(Options, QStringLiteral("HideOnRun"), false);
}

bool ReadAutoMonitoring(const IniFile& ini)
{
    return ini.ReadBool(Options, QStringLiteral("AutoMonitoring"), false);
}

bool WriteAskBeforeStop(IniFile& ini, bool doNotAsk)
{
    return ini.WriteBool(Options, QStringLiteral("AskBeforeStop"), doNotAsk);
}

QStringList ReadRecipientList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(file.readAll()).split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteRecipientList(const QString& path, const QStringList& entries)
{
    QByteArray content;
    for (const QString& entry : entries)
        content += entry.toUtf8() + "\r\n";
    return ReplaceFileContent(path, content);
}
