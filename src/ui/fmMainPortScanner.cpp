// The main window's Port Scanner command of the Common Tools menu.
#include "ui/fmMain.h"

#include "common/ProductInfo.h"
#include "ui/HostTableModel.h"
#include "ui/MessageService.h"
#include "ui/fmPscanner.h"

void TMainForm::PortScanner2Click()
{
    const std::optional<MonitoredItem> item = m_hosts.ItemById(m_model->IdAt(SelectedRow()));
    if (!item) {
        Messages().ShowMessage(
            this, ProductName, tr("Oops... Nothing to scan :("), MessageIcon::Error);
        return;
    }
    if (item->Host.isEmpty())
        return;
    m_form8->SetHost(item->Host);
    Messages().ExecDialog(m_form8, this);
}
