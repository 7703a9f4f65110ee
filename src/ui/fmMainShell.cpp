// The main window's life on the desktop: tray, idle hiding, snapping, the welcome, the
// quit and log-off steps, and the keys of the host table.
#include "ui/fmMain.h"

#include "common/ProductInfo.h"
#include "config/SettingsFile.h"
#include "journal/Journal.h"
#include "journal/JournalWriter.h"
#include "monitor/HostListFile.h"
#include "report/SystemProbes.h"
#include "ui/EventsTableModel.h"
#include "ui/HostTableModel.h"
#include "ui/ImageList.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageService.h"
#include "ui/StickyWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolButton>

namespace {

std::optional<bool> TrayAvailableOverride;

} // namespace

bool TMainForm::TrayAvailable()
{
    return TrayAvailableOverride.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void TMainForm::OverrideTrayAvailable(std::optional<bool> available)
{
    TrayAvailableOverride = available;
}

void TMainForm::HideToTray()
{
    SetWindowShown(false);
    if (!TrayAvailable()) {
        // Nothing to hide into: the taskbar button brings the window back.
        showMinimized();
        return;
    }
    hide();
    if (!m_backgroundBalloonShown) {
        m_tray->showMessage(ProductName,
            tr("Working in background mode. Once click on this message "
                           "or double click on tray icon to show Orvane."),
            QSystemTrayIcon::Information, 10000);
        m_backgroundBalloonShown = true;
        Q_EMIT BalloonShown();
    }
}

void TMainForm::ShowFromTray()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    SetWindowShown(true);
}

void TMainForm::SetWindowShown(bool shown)
{
    m_windowShown = shown;
    Minimize1->setText(shown ? tr("Minimize") : tr("Restore"));
    Minimize1->setIcon(Picture(shown ? Pic::Minimize : Pic::Restore));
}

void TMainForm::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Status-notifier trays (KDE, GNOME's AppIndicator) report every click as Trigger.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        ShowFromTray();
}

void TMainForm::OnBalloonClicked()
{
    if (!m_windowShown)
        ShowFromTray();
}

void TMainForm::OnApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        IdleTimer.stop();
        // Not again while the welcome or the settings dialog is still open.
        if (m_windowShown && !ConfigIniExists() && !QApplication::activeModalWidget())
            ShowWelcome();
    } else if (m_hideOnIdle) {
        IdleTimer.start();
    } else {
        IdleTimer.stop();
    }
}

void TMainForm::OnIdleTimer()
{
    if (m_windowShown)
        HideToTray();
}

void TMainForm::ShowWelcome()
{
    Messages().ShowMessage(this, tr("Welcome to Orvane Host Monitor"),
        tr("Please configure the program before using it."), MessageIcon::Information);
    ShowSettingsDialog();
}

void TMainForm::SnapToWorkArea()
{
    // A program cannot place its own window under Wayland; the compositor decides.
    if (m_snapping || !isVisible() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QScreen* own = screen();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!own || !primary)
        return;
    const QRect frame = frameGeometry();
    const QPoint target
        = StickyPosition(frame, m_sticky, primary->availableGeometry(), own->availableGeometry());
    if (target != frame.topLeft()) {
        m_snapping = true;
        move(target);
        m_snapping = false;
    }
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    SnapToWorkArea();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    SnapToWorkArea();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    if (event->type() != QEvent::WindowStateChange)
        return;
    // With a tray the minimise button hides the window into it: a tool window has no
    // taskbar button to bring it back from.
    if (isMinimized() && m_windowShown)
        QMetaObject::invokeMethod(this, &TMainForm::HideToTray, Qt::QueuedConnection);
    // Without one, the taskbar button has restored the minimised window.
    else if (!isMinimized() && !m_windowShown && isVisible())
        SetWindowShown(true);
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        RzStatusPane1->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hScanList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto clickIfEnabled = [](auto* command, auto click) {
            if (command->isEnabled())
                click();
            return true;
        };
        if (key == Qt::Key_F2)
            return clickIfEnabled(btEdit, [this] { btEdit->click(); });
        if (key == Qt::Key_F5)
            return clickIfEnabled(MoveUp1, [this] { MoveUp1->trigger(); });
        if (key == Qt::Key_F6)
            return clickIfEnabled(MoveDown1, [this] { MoveDown1->trigger(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::SaveHostList()
{
    // A save that fails (a full disk, a folder made read-only) leaves its reason in the
    // journal, which may well live on another disk.
    IniFile ini = ConfigIni();
    QString error;
    const bool saved = ::SaveHostList(m_hosts, &error);
    if (!saved)
        WriteJournalEntry(ActionsJournal,
            { QStringLiteral("Cannot save the host list to %1: %2").arg(HostListFileName, error) });
    const bool layoutSaved = SaveWindowLayout(ini, CurrentLayout(), &error);
    if (!layoutSaved)
        WriteJournalEntry(ActionsJournal,
            { QStringLiteral("Cannot save the window layout to %1: %2")
                    .arg(ConfigFileName, error) });
    return saved && layoutSaved;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The session manager's quit offers the window its close after a log-off has saved.
    if (m_sessionEnding) {
        event->accept();
        return;
    }
    if (!Messages().Ask(this, ProductName, tr("Are you sure want to exit?"),
            MessageIcon::Question)) {
        event->ignore();
        return;
    }
    try {
        SaveHostList();
        m_backgroundBalloonShown = true;
        StopMonitorSelf();
        WriteJournalEntry(ActionsJournal,
            { QStringLiteral("Application quit. User: ") + CurrentUserText() + u'.' });
        m_icq.LogOffAtEnd();
    } catch (...) {
        // A failure while ending ends the process at once.
        std::_Exit(EXIT_FAILURE);
    }
    event->accept();
    QCoreApplication::quit();
}

void TMainForm::SessionEnding()
{
    m_sessionEnding = true;
    WriteJournalEntry(ActionsJournal, { QStringLiteral("Windows logs off. Quit.") });
    SaveHostList();
    m_icq.LogOffAtEnd();
    // The session may end the process soon after: the journal is on disk before that.
    FlushJournal();
}

void TMainForm::Retranslate()
{
    // The dialogs this window owns are re-labelled with it.
    RetranslateCaptions(this);
    emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    emit m_eventsModel->headerDataChanged(Qt::Horizontal, 0, m_eventsModel->columnCount() - 1);
}
