#pragma once

#include <QMainWindow>

class HostList;

// The main window. For now it only shows how many hosts the list holds.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(HostList& hosts, QWidget* parent = nullptr);
};
