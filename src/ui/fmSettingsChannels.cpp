// The settings dialog's ICQ and SMS pages.
#include "notify/GsmModem.h"
#include "platform/SerialDevices.h"
#include "ui/RecipientListEditor.h"
#include "ui/SettingsControls.h"
#include "ui/SettingsPages.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Login servers of the ICQ service, offered in the editable server list.
const char* const IcqLoginServers[] = {
    "login.icq.com",
    "slogin.icq.com",
    "ibucp-vip-d.blue.aol.com",
    "ibucp-vip-m.blue.aol.com",
    "ibucp2-vip-m.blue.aol.com",
    "bucp-m08.blue.aol.com",
    "icq.mirabilis.com",
    "login.oscar.aol.com",
    "64.12.161.153",
};

const char* const BaudRates[] = { "300", "1200", "2400", "4800", "9600", "19200", "38400",
    "57600", "115200", "230400", "460800" };

QComboBox* NewComboBox(const char* name, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    return box;
}

// Selects the text in the list, or shows it as typed when the list lacks it.
void ShowText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setEditText(text);
}

} // namespace

IcqPage::IcqPage(QWidget* parent)
    : SettingsPage("IcqPage", tr("ICQ settings"), parent)
{
    QBoxLayout* account = AddSubPage("AccountSheet", tr("Account"));
    QWidget* sheet = account->parentWidget();
    QGroupBox* icqAccount = NewGroup("gbIcqAccount", tr(" ICQ account "), sheet);
    edUIN = NewDigitsEdit("edUIN", icqAccount);
    edICQPassword = NewPasswordEdit("edICQPassword", icqAccount);
    auto* accountLayout = new QFormLayout(icqAccount);
    accountLayout->addRow(tr("UIN"), edUIN);
    accountLayout->addRow(tr("Password"), edICQPassword);
    QGroupBox* auth
        = NewGroup("gbIcqAuth", tr(" Authorization settings "), sheet);
    cbICQAuthServer = NewComboBox("cbICQAuthServer", true, auth);
    for (const char* server : IcqLoginServers)
        cbICQAuthServer->addItem(QLatin1String(server));
    edICQAuthPort = NewDigitsEdit("edICQAuthPort", auth);
    auto* authLayout = new QFormLayout(auth);
    authLayout->addRow(tr("Server"), cbICQAuthServer);
    authLayout->addRow(tr("Port"), edICQAuthPort);
    account->addWidget(icqAccount);
    account->addWidget(auth);
    account->addStretch();

    QBoxLayout* proxy = AddSubPage("ProxySheet", tr("Proxy"));
    QGroupBox* proxyGroup
        = NewGroup("gbProxy", tr(" Proxy settings "), proxy->parentWidget());
    cbProxyType = NewComboBox("cbProxyType", false, proxyGroup);
    cbProxyType->addItems({ QStringLiteral("NONE"), QStringLiteral("HTTP"), QStringLiteral("HTTPS"),
        QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5") });
    edProxyServer = NewLineEdit("edProxyServer", proxyGroup);
    edProxyPort = NewDigitsEdit("edProxyPort", proxyGroup);
    cbProxyAuth
        = NewCheckBox("cbProxyAuth", tr("Allow proxy authentication"), proxyGroup);
    edProxyLogin = NewLineEdit("edProxyLogin", proxyGroup);
    edProxyPassword = NewPasswordEdit("edProxyPassword", proxyGroup);
    lbProxyLogin = new QLabel(tr("Login"), proxyGroup);
    lbProxyPassword = new QLabel(tr("Password"), proxyGroup);
    auto* proxyLayout = new QFormLayout(proxyGroup);
    proxyLayout->addRow(tr("Type"), cbProxyType);
    proxyLayout->addRow(tr("Server"), edProxyServer);
    proxyLayout->addRow(tr("Port"), edProxyPort);
    proxyLayout->addRow(cbProxyAuth);
    proxyLayout->addRow(lbProxyLogin, edProxyLogin);
    proxyLayout->addRow(lbProxyPassword, edProxyPassword);
    proxy->addWidget(proxyGroup);
    proxy->addStretch();
    connect(cbProxyType, &QComboBox::activated, this, &IcqPage::ProxyTypeChanged);
    connect(cbProxyAuth, &QCheckBox::toggled, this, &IcqPage::ProxyAuthToggled);

    QBoxLayout* list = AddSubPage("IcqListSheet", tr("Sending list"));
    m_recipients = new RecipientListEditor("Icq", IcqListTexts, 4, list->parentWidget());
    list->addWidget(m_recipients);

    QBoxLayout* message = AddSubPage("IcqMessageSheet", tr("Message"));
    meICQMessage = new TemplateEdit("meICQMessage", message->parentWidget());
    meICQMessage->setAccessibleName(tr("ICQ message"));
    message->addWidget(meICQMessage);
}

void IcqPage::ProxyTypeChanged(int type)
{
    if (type == 0)
        cbProxyAuth->setChecked(false);
    cbProxyAuth->setEnabled(type != 0);
}

void IcqPage::ProxyAuthToggled(bool on)
{
    for (QWidget* control : { static_cast<QWidget*>(lbProxyLogin),
             static_cast<QWidget*>(edProxyLogin), static_cast<QWidget*>(lbProxyPassword),
             static_cast<QWidget*>(edProxyPassword) })
        control->setEnabled(on);
    if (!on) {
        edProxyLogin->clear();
        edProxyPassword->clear();
    }
}

void IcqPage::Load(const SettingsForm& form)
{
    const AppSettings& s = form.Values;
    edUIN->setText(form.UIN);
    edICQPassword->setText(s.ICQAccountPassword);
    ShowText(cbICQAuthServer, s.ICQAuthServer);
    edICQAuthPort->setText(form.ICQAuthPort);
    cbProxyType->setCurrentIndex(s.Type >= 0 && s.Type < cbProxyType->count() ? s.Type : 0);
    edProxyServer->setText(s.ICQProxyServer);
    edProxyPort->setText(form.ICQProxyPort);
    cbProxyAuth->setEnabled(cbProxyType->currentIndex() != 0);
    // The login fields are filled after the switch, whose unticking empties them.
    cbProxyAuth->setChecked(s.ProxyAuth);
    ProxyAuthToggled(s.ProxyAuth);
    edProxyLogin->setText(s.Login);
    edProxyPassword->setText(s.ICQProxyPassword);
    m_recipients->SetEntries(s.IcqRecipients);
    meICQMessage->setPlainText(s.ICQMessage);
}

void IcqPage::Save(SettingsForm& form) const
{
    AppSettings& s = form.Values;
    form.UIN = edUIN->text();
    s.ICQAccountPassword = edICQPassword->text();
    s.ICQAuthServer = cbICQAuthServer->currentText();
    form.ICQAuthPort = edICQAuthPort->text();
    s.Type = cbProxyType->currentIndex();
    s.ICQProxyServer = edProxyServer->text();
    form.ICQProxyPort = edProxyPort->text();
    s.ProxyAuth = cbProxyAuth->isChecked();
    s.Login = edProxyLogin->text();
    s.ICQProxyPassword = edProxyPassword->text();
    s.IcqRecipients = m_recipients->Entries();
    s.ICQMessage = meICQMessage->toPlainText();
}

SmsPage::SmsPage(GsmModem* modem, QWidget* parent)
    : SettingsPage("SmsPage", tr("SMS settings"), parent)
    , m_modem(modem)
{
    QBoxLayout* device = AddSubPage("DeviceSheet", tr("Device"));
    QWidget* sheet = device->parentWidget();
    cbGsmPort = NewComboBox("cbGsmPort", true, sheet);
    cbBaudRate = NewComboBox("cbBaudRate", true, sheet);
    for (const char* rate : BaudRates)
        cbBaudRate->addItem(QLatin1String(rate));
    btTestSms = new QPushButton(tr("Test message"), sheet);
    btTestSms->setObjectName(QStringLiteral("btTestSms"));
    auto* deviceLayout = new QFormLayout;
    deviceLayout->addRow(tr("Device port:"), cbGsmPort);
    deviceLayout->addRow(tr("Baud rate:"), cbBaudRate);
    device->addLayout(deviceLayout);
    device->addWidget(btTestSms, 0, Qt::AlignRight);
    device->addStretch();
    connect(btTestSms, &QPushButton::clicked, this, &SmsPage::TestSmsClick);

    QBoxLayout* list = AddSubPage("SmsListSheet", tr("Sending list"));
    edNumber = NewDigitsEdit("edNumber", list->parentWidget());
    auto* numberLayout = new QFormLayout;
    numberLayout->addRow(tr("Send to number:"), edNumber);
    list->addLayout(numberLayout);
    list->addWidget(
        new QLabel(tr("Multiple numbers list is under construction"), list->parentWidget()));
    list->addStretch();

    QBoxLayout* message = AddSubPage("SmsMessageSheet", tr("Message"));
    meSMSTemplate = new TemplateEdit("meSMSTemplate", message->parentWidget());
    meSMSTemplate->setAccessibleName(tr("SMS message"));
    message->addWidget(meSMSTemplate);
}

void SmsPage::TestSmsClick()
{
    if (!m_modem)
        return;
    // The modem may take a minute to answer; the dialog stays usable meanwhile.
    btTestSms->setEnabled(false);
    m_modem->SendTestSms(edNumber->text(), [page = QPointer<SmsPage>(this)](
                                               const ChannelTestResult& result) {
        if (!page)
            return;
        page->btTestSms->setEnabled(true);
        ShowChannelTestResult(page, result);
    });
}

void SmsPage::Load(const SettingsForm& form)
{
    const AppSettings& s = form.Values;
    cbGsmPort->clear();
    cbGsmPort->addItems(SerialDevicePaths());
    ShowText(cbGsmPort, s.Port);
    ShowText(cbBaudRate, s.BaudRate);
    // The test talks to the port as it is open now, so it waits for OK to reopen it.
    btTestSms->setEnabled(m_modem && m_modem->GsmConnected());
    edNumber->setText(s.Number);
    meSMSTemplate->setPlainText(s.SMSTemplate);
}

void SmsPage::Save(SettingsForm& form) const
{
    AppSettings& s = form.Values;
    s.Port = cbGsmPort->currentText();
    s.BaudRate = cbBaudRate->currentText();
    s.Number = edNumber->text();
    s.SMSTemplate = meSMSTemplate->toPlainText();
}
