#include "ui/fmMain.h"

#include "monitor/HostList.h"

#include <QLabel>

TMainForm::TMainForm(HostList& hosts, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orvane Host Monitor"));
    auto* label = new QLabel(tr("%n host(s) in the list", nullptr, hosts.Count()), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(750, 600);
}
