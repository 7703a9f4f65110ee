#pragma once

#include "config/SettingsForm.h"

#include <QWidget>

#include <functional>

class GsmModem;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class RecipientListEditor;
class ReportServer;
class TemplateEdit;
struct ChannelTestResult;

// A channel test's outcome in its message box.
void ShowChannelTestResult(QWidget* parent, const ChannelTestResult& result);

// What the settings dialog reaches beyond the configuration files: the report server it
// switches at once, the modem its SMS test uses, and the main window's steps around OK.
struct SettingsServices {
    ReportServer* Server = nullptr;
    GsmModem* Modem = nullptr;
    // The "Web report" indicator, set at once when the switch acts on the server.
    std::function<void(bool listening)> ShowWebIndicator;
    // OK: the host list and layout first, the settings load after the save.
    std::function<void()> SaveHostList;
    std::function<void()> LoadAppSettings;
};

// One page of the settings dialog: its navy title bar above its controls. Load fills the
// controls from the form, Save puts them back into it.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    SettingsPage(const char* name, const QString& title, QWidget* parent);

    virtual void Load(const SettingsForm& form) = 0;
    virtual void Save(SettingsForm& form) const = 0;
    // Tabbed pages open on their first sub-page.
    void ShowFirstSubPage();

protected:
    QBoxLayout* Body() const { return m_body; }
    // The page's tabbed sub-pages; each added page gets its own vertical layout.
    QBoxLayout* AddSubPage(const char* name, const QString& caption);

private:
    QBoxLayout* m_body = nullptr;
    QTabWidget* m_subPages = nullptr;
};

class GeneralPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit GeneralPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    QSlider* tbPriority = nullptr;
    QCheckBox* cbRunWithWindows = nullptr;
    QCheckBox* cbAutoMonitoring = nullptr;
    QCheckBox* cbUpdate = nullptr;
    QCheckBox* cbHideOnRun = nullptr;
    QCheckBox* cbUplinkAware = nullptr;
    QListWidget* lbColumns = nullptr;
    QCheckBox* cbSticky = nullptr;
    QCheckBox* cbStayOnTop = nullptr;
    QCheckBox* cbHideOnIdle = nullptr;
    QSpinBox* seHideOnIdleInterval = nullptr;
    QCheckBox* cbAskBeforeStop = nullptr;
};

class TestersPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit TestersPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    QLineEdit* edRequestSize = nullptr;
    QLineEdit* edTTL = nullptr;
    QLineEdit* edTimeout = nullptr;
    QSpinBox* seRetries = nullptr;
    QLineEdit* edFromPort = nullptr;
    QLineEdit* edToPort = nullptr;
    QLineEdit* edSockets = nullptr;
    QLineEdit* edScanTimeout = nullptr;
};

class NotificationsPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit NotificationsPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

    // The channel switches the tree's channel nodes look at.
    QCheckBox* cbSendEmail = nullptr;
    QCheckBox* cbSendICQ = nullptr;
    QCheckBox* cbSendSMS = nullptr;

private:
    void BrowseSound();
    void BrowseApplication();

    QCheckBox* cbBlinking = nullptr;
    QCheckBox* cbBaloon = nullptr;
    QSpinBox* seNotifyInterval = nullptr;
    QCheckBox* cbPlaySound = nullptr;
    QLineEdit* edSound = nullptr;
    QPushButton* btSound = nullptr;
    QCheckBox* cbCustom = nullptr;
    QLineEdit* edCustomApplication = nullptr;
    QPushButton* btCustomApplication = nullptr;
    QLineEdit* edCmdParam = nullptr;
    QCheckBox* cbSilent = nullptr;
    QTimeEdit* tpSilentAt = nullptr;
    QTimeEdit* tpSilentTo = nullptr;
    QLabel* lbSilentAt = nullptr;
    QLabel* lbSilentTo = nullptr;
};

class EmailPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit EmailPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    void TestMailClick();

    QLineEdit* edSender = nullptr;
    QLineEdit* edUsername = nullptr;
    QLineEdit* edNotifyPassword = nullptr;
    QLineEdit* edNotifyServer = nullptr;
    RecipientListEditor* m_recipients = nullptr;
    QLineEdit* edSubject = nullptr;
    TemplateEdit* meMessage = nullptr;
};

class IcqPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit IcqPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    void ProxyTypeChanged(int type);
    void ProxyAuthToggled(bool on);

    QLineEdit* edUIN = nullptr;
    QLineEdit* edICQPassword = nullptr;
    QComboBox* cbICQAuthServer = nullptr;
    QLineEdit* edICQAuthPort = nullptr;
    QComboBox* cbProxyType = nullptr;
    QLineEdit* edProxyServer = nullptr;
    QLineEdit* edProxyPort = nullptr;
    QCheckBox* cbProxyAuth = nullptr;
    QLabel* lbProxyLogin = nullptr;
    QLineEdit* edProxyLogin = nullptr;
    QLabel* lbProxyPassword = nullptr;
    QLineEdit* edProxyPassword = nullptr;
    RecipientListEditor* m_recipients = nullptr;
    TemplateEdit* meICQMessage = nullptr;
};

class SmsPage final : public SettingsPage {
    Q_OBJECT

public:
    SmsPage(GsmModem* modem, QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    void TestSmsClick();

    GsmModem* m_modem;
    QComboBox* cbGsmPort = nullptr;
    QComboBox* cbBaudRate = nullptr;
    QPushButton* btTestSms = nullptr;
    QLineEdit* edNumber = nullptr;
    TemplateEdit* meSMSTemplate = nullptr;
};

class LogsPage final : public SettingsPage {
    Q_OBJECT

public:
    explicit LogsPage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    QLineEdit* edLogPath = nullptr;
    QRadioButton* rbCSV = nullptr;
    QRadioButton* rbTXT = nullptr;
    QCheckBox* cbSuccessLog = nullptr;
    QCheckBox* cbFailureLog = nullptr;
    QCheckBox* cbErrorLog = nullptr;
    QCheckBox* cbMailSuccess = nullptr;
    QCheckBox* cbMailFailure = nullptr;
};

class WebStatisticsPage final : public SettingsPage {
    Q_OBJECT

public:
    WebStatisticsPage(const SettingsServices& services, QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    // The user ticked or unticked the service: the server follows at once.
    void ActiveClicked(bool on);
    void EnableServiceControls(bool on);
    void RestartClick();

    const SettingsServices& m_services;
    QCheckBox* cbActive = nullptr;
    QPushButton* btWebTest = nullptr;
    QPushButton* btWebRestart = nullptr;
    QSpinBox* seMaxConnections = nullptr;
    QSpinBox* seBindPort = nullptr;
    QCheckBox* cbKeepAlive = nullptr;
    QCheckBox* cbMetrics = nullptr;
    QCheckBox* cbAutoRefresh = nullptr;
    QSpinBox* seRefreshInterval = nullptr;
};

// The interface languages found at start; a click applies one to every window at once and
// stores it, whether the dialog then closes with OK or Cancel.
class LanguagePage final : public SettingsPage {
    Q_OBJECT

public:
    explicit LanguagePage(QWidget* parent);
    void Load(const SettingsForm& form) override;
    void Save(SettingsForm& form) const override;

private:
    void LanguageChosen(QListWidgetItem* item);

    QListWidget* lbLanguages = nullptr;
};
