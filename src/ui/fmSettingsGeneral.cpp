// The settings dialog's page frame and its General, Testers and Logs pages.
#include "config/SettingsFile.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageService.h"
#include "ui/SettingsControls.h"
#include "ui/SettingsPages.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

SettingsPage::SettingsPage(const char* name, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewTitleBar(title, this));
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_body, 1);
}

void SettingsPage::ShowFirstSubPage()
{
    if (m_subPages)
        m_subPages->setCurrentIndex(0);
}

QBoxLayout* SettingsPage::AddSubPage(const char* name, const QString& caption)
{
    if (!m_subPages) {
        m_subPages = NewSubPages("SubPages", this);
        m_body->addWidget(m_subPages);
    }
    auto* page = new QWidget(m_subPages);
    page->setObjectName(QLatin1String(name));
    m_subPages->addTab(page, caption);
    return new QVBoxLayout(page);
}

GeneralPage::GeneralPage(QWidget* parent)
    : SettingsPage("GeneralPage", tr("General"), parent)
{
    QGroupBox* priority = NewGroup("gbPriority", tr(" Priority class "), this);
    tbPriority = new QSlider(Qt::Vertical, priority);
    tbPriority->setObjectName(QStringLiteral("tbPriority"));
    tbPriority->setAccessibleName(tr("Priority class"));
    tbPriority->setRange(0, 3);
    tbPriority->setPageStep(1);
    // 0, realtime, at the top.
    tbPriority->setInvertedAppearance(true);
    tbPriority->setInvertedControls(true);
    tbPriority->setTickPosition(QSlider::TicksRight);
    auto* names = new QVBoxLayout;
    for (const char* name :
        { QT_TR_NOOP("Realtime"), QT_TR_NOOP("High"), QT_TR_NOOP("Normal"), QT_TR_NOOP("Idle") })
        names->addWidget(new QLabel(tr(name), priority));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(tbPriority);
    sliderRow->addLayout(names);
    auto* note = new QLabel(
        tr("Note: High and Realtime priorities are not recommended."), priority);
    note->setWordWrap(true);
    auto* priorityLayout = new QVBoxLayout(priority);
    priorityLayout->addLayout(sliderRow);
    priorityLayout->addWidget(note);

    QGroupBox* startup = NewGroup("gbStartup", tr(" Startup settings "), this);
    cbRunWithWindows = NewCheckBox("cbRunWithWindows", tr("Launch at login"), startup);
    cbAutoMonitoring = NewCheckBox(
        "cbAutoMonitoring", tr("Allow monitoring on program start"), startup);
    cbUpdate = NewCheckBox("cbUpdate", tr("Check updates"), startup);
    cbHideOnRun = NewCheckBox("cbHideOnRun", tr("Run in background"), startup);
    auto* startupLayout = new QVBoxLayout(startup);
    for (QWidget* box : { cbRunWithWindows, cbAutoMonitoring, cbUpdate, cbHideOnRun })
        startupLayout->addWidget(box);

    QGroupBox* columns = NewGroup("gbColumns", tr(" Show columns "), this);
    lbColumns = new QListWidget(columns);
    lbColumns->setObjectName(QStringLiteral("lbColumns"));
    lbColumns->setAccessibleName(tr("Show columns"));
    for (const char* name : { QT_TR_NOOP("Description"), QT_TR_NOOP("Host"), QT_TR_NOOP("Method"),
             QT_TR_NOOP("Result"), QT_TR_NOOP("Last Check"), QT_TR_NOOP("Uptime"), QT_TR_NOOP("History") }) {
        auto* item = new QListWidgetItem(tr(name), lbColumns);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    MarkItemsAsCaptions(lbColumns);
    auto* columnsLayout = new QVBoxLayout(columns);
    columnsLayout->addWidget(lbColumns);

    QGroupBox* window = NewGroup("gbWindow", tr(" Window "), this);
    cbSticky = NewCheckBox("cbSticky", tr("Sticky main window"), window);
    cbStayOnTop = NewCheckBox("cbStayOnTop", tr("Stay on top"), window);
    cbHideOnIdle = NewCheckBox(
        "cbHideOnIdle", tr("Allow auto hide when program inactive"), window);
    seHideOnIdleInterval = NewSpinner("seHideOnIdleInterval", 1, 1200, window);
    seHideOnIdleInterval->setAccessibleName(tr("Auto hide after seconds"));
    cbAskBeforeStop = NewCheckBox(
        "cbAskBeforeStop", tr("Do not confirm before stop monitor"), window);
    auto* idleRow = new QHBoxLayout;
    idleRow->addWidget(seHideOnIdleInterval);
    idleRow->addWidget(new QLabel(tr("seconds"), window));
    idleRow->addStretch();
    auto* windowLayout = new QVBoxLayout(window);
    windowLayout->addWidget(cbSticky);
    windowLayout->addWidget(cbStayOnTop);
    windowLayout->addWidget(cbHideOnIdle);
    windowLayout->addLayout(idleRow);
    windowLayout->addWidget(cbAskBeforeStop);
    connect(cbHideOnIdle, &QCheckBox::toggled, seHideOnIdleInterval, &QWidget::setEnabled);

    QGroupBox* alarms = NewGroup("gbAlarms", tr(" Alarms "), this);
    cbUplinkAware = NewCheckBox("cbUplinkAware", tr("Uplink-aware alarms"), alarms);
    cbUplinkAware->setToolTip(
        tr("While the default gateway does not answer, hosts beyond it raise one alarm for "
           "the uplink instead of one each"));
    auto* alarmsLayout = new QVBoxLayout(alarms);
    alarmsLayout->addWidget(cbUplinkAware);

    auto* grid = new QGridLayout;
    grid->addWidget(priority, 0, 0);
    grid->addWidget(startup, 0, 1);
    grid->addWidget(columns, 1, 0);
    grid->addWidget(window, 1, 1);
    grid->addWidget(alarms, 2, 0, 1, 2);
    Body()->addLayout(grid);
}

void GeneralPage::Load(const SettingsForm& form)
{
    const AppSettings& s = form.Values;
    tbPriority->setValue(s.Priority);
    cbRunWithWindows->setChecked(s.RunWithWindows);
    cbAutoMonitoring->setChecked(s.AutoMonitoring);
    cbUpdate->setChecked(s.Update);
    cbHideOnRun->setChecked(s.HideOnRun);
    cbUplinkAware->setChecked(s.UplinkAware);
    for (int row = 0; row < lbColumns->count(); ++row)
        lbColumns->item(row)->setCheckState(s.Columns.Shown[row] ? Qt::Checked : Qt::Unchecked);
    cbSticky->setChecked(s.Sticky);
    cbStayOnTop->setChecked(s.StayOnTop);
    cbHideOnIdle->setChecked(s.HideOnIdle);
    seHideOnIdleInterval->setEnabled(s.HideOnIdle);
    seHideOnIdleInterval->setValue(s.HideOnIdleInterval);
    cbAskBeforeStop->setChecked(s.AskBeforeStop);
}

void GeneralPage::Save(SettingsForm& form) const
{
    AppSettings& s = form.Values;
    s.Priority = tbPriority->value();
    s.RunWithWindows = cbRunWithWindows->isChecked();
    s.AutoMonitoring = cbAutoMonitoring->isChecked();
    s.Update = cbUpdate->isChecked();
    s.HideOnRun = cbHideOnRun->isChecked();
    s.UplinkAware = cbUplinkAware->isChecked();
    for (int row = 0; row < lbColumns->count(); ++row)
        s.Columns.Shown[row] = lbColumns->item(row)->checkState() == Qt::Checked;
    s.Sticky = cbSticky->isChecked();
    s.StayOnTop = cbStayOnTop->isChecked();
    s.HideOnIdle = cbHideOnIdle->isChecked();
    s.HideOnIdleInterval = seHideOnIdleInterval->value();
    s.AskBeforeStop = cbAskBeforeStop->isChecked();
}

TestersPage::TestersPage(QWidget* parent)
    : SettingsPage("TestersPage", tr("Testers"), parent)
{
    QGroupBox* ping = NewGroup("gbPing", tr(" Ping options "), this);
    edRequestSize = NewDigitsEdit("edRequestSize", ping, true, 65527);
    edTTL = NewDigitsEdit("edTTL", ping, true, 255);
    edTimeout = NewDigitsEdit("edTimeout", ping, true);
    seRetries = NewSpinner("seRetries", 0, 100, ping);
    auto* pingLayout = new QFormLayout(ping);
    pingLayout->addRow(tr("Size (bytes)"), edRequestSize);
    pingLayout->addRow(tr("TTL (ms)"), edTTL);
    pingLayout->addRow(tr("Timeout (ms)"), edTimeout);
    pingLayout->addRow(tr("Retries"), seRetries);

    QGroupBox* scanner = NewGroup("gbPortScanner", tr(" Port scanner "), this);
    edFromPort = NewDigitsEdit("edFromPort", scanner);
    edToPort = NewDigitsEdit("edToPort", scanner);
    edSockets = NewDigitsEdit("edSockets", scanner);
    edScanTimeout = NewDigitsEdit("edScanTimeout", scanner);
    auto* scannerLayout = new QFormLayout(scanner);
    scannerLayout->addRow(tr("First port"), edFromPort);
    scannerLayout->addRow(tr("Last port"), edToPort);
    scannerLayout->addRow(tr("Sockets"), edSockets);
    scannerLayout->addRow(tr("Timeout (s)"), edScanTimeout);
    auto* note = new QLabel(
        tr("For optimal speed of ports' scan we recomends set value of Sockets - 40. "
                       "Timeout of 2 seconds allow more accurately determine open port. Use "
                       "value from 1 to 4 in depending of speed of connections."),
        scanner);
    note->setWordWrap(true);
    scannerLayout->addRow(note);

    Body()->addWidget(ping);
    Body()->addWidget(scanner);
    Body()->addStretch();
}

void TestersPage::Load(const SettingsForm& form)
{
    edRequestSize->setText(form.RequestSize);
    edTTL->setText(form.TTL);
    edTimeout->setText(form.Timeout);
    seRetries->setValue(form.Values.Retries);
    edFromPort->setText(form.FromPort);
    edToPort->setText(form.ToPort);
    edSockets->setText(form.Sockets);
    edScanTimeout->setText(form.ScanTimeout);
}

void TestersPage::Save(SettingsForm& form) const
{
    form.RequestSize = edRequestSize->text();
    form.TTL = edTTL->text();
    form.Timeout = edTimeout->text();
    form.Values.Retries = seRetries->value();
    form.FromPort = edFromPort->text();
    form.ToPort = edToPort->text();
    form.Sockets = edSockets->text();
    form.ScanTimeout = edScanTimeout->text();
}

LogsPage::LogsPage(QWidget* parent)
    : SettingsPage("LogsPage", tr("Logs"), parent)
{
    QGroupBox* file = NewGroup("gbLogFile", tr(" LOG file settings "), this);
    edLogPath = NewLineEdit("edLogPath", file);
    auto* browse = new QPushButton(QStringLiteral("..."), file);
    browse->setObjectName(QStringLiteral("btLogPath"));
    browse->setAccessibleName(tr("Browse log files directory"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edLogPath);
    pathRow->addWidget(browse);
    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(new QLabel(tr("Log files directory path"), file));
    fileLayout->addLayout(pathRow);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = Messages().DirectoryName(
            this, tr("Select directory"), edLogPath->text());
        if (!folder.isEmpty())
            edLogPath->setText(folder);
    });

    QGroupBox* format = NewGroup("gbFormat", tr(" Format "), this);
    rbCSV = new QRadioButton(tr("CSV file (*.csv)"), format);
    rbCSV->setObjectName(QStringLiteral("rbCSV"));
    rbTXT = new QRadioButton(tr("Plain text (tab - divider) (*.txt)"), format);
    rbTXT->setObjectName(QStringLiteral("rbTXT"));
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(rbCSV);
    formatLayout->addWidget(rbTXT);

    QGroupBox* events = NewGroup("gbEvents", tr(" Write monitoring events "), this);
    cbSuccessLog = NewCheckBox("cbSuccessLog", tr("Success"), events);
    cbFailureLog = NewCheckBox("cbFailureLog", tr("Failure"), events);
    cbErrorLog = NewCheckBox("cbErrorLog", tr("Error"), events);
    auto* eventsLayout = new QVBoxLayout(events);
    for (QWidget* box : { cbSuccessLog, cbFailureLog, cbErrorLog })
        eventsLayout->addWidget(box);

    QGroupBox* mail = NewGroup("gbMailEvents", tr(" Write email sending events "), this);
    cbMailSuccess = NewCheckBox("cbMailSuccess", tr("Success"), mail);
    cbMailFailure = NewCheckBox("cbMailFailure", tr("Failure"), mail);
    auto* mailLayout = new QVBoxLayout(mail);
    mailLayout->addWidget(cbMailSuccess);
    mailLayout->addWidget(cbMailFailure);

    auto* row = new QHBoxLayout;
    row->addWidget(events);
    row->addWidget(mail);
    Body()->addWidget(file);
    Body()->addWidget(format);
    Body()->addLayout(row);
    Body()->addStretch();
}

void LogsPage::Load(const SettingsForm& form)
{
    const AppSettings& s = form.Values;
    edLogPath->setText(s.LogPath);
    rbCSV->setChecked(s.CSVLog);
    rbTXT->setChecked(!s.CSVLog);
    cbSuccessLog->setChecked(s.SuccessLog);
    cbFailureLog->setChecked(s.FailureLog);
    cbErrorLog->setChecked(s.ErrorLog);
    cbMailSuccess->setChecked(s.MailSuccess);
    cbMailFailure->setChecked(s.MailFailure);
}

void LogsPage::Save(SettingsForm& form) const
{
    AppSettings& s = form.Values;
    s.LogPath = edLogPath->text();
    s.CSVLog = rbCSV->isChecked();
    s.TXTLog = !s.CSVLog;
    s.SuccessLog = cbSuccessLog->isChecked();
    s.FailureLog = cbFailureLog->isChecked();
    s.ErrorLog = cbErrorLog->isChecked();
    s.MailSuccess = cbMailSuccess->isChecked();
    s.MailFailure = cbMailFailure->isChecked();
}
