#pragma once

#include <QStringList>

// Starts the custom application of a notification. Called on the window's thread; returns
// at once and does not look at what became of the start.
class AppLauncher {
public:
    virtual ~AppLauncher() = default;
    virtual void StartApplication(const QString& program, const QStringList& arguments) = 0;
};

// Starts the program detached and without a shell, so that no argument text can change
// what runs.
class DetachedAppLauncher final : public AppLauncher {
public:
    void StartApplication(const QString& program, const QStringList& arguments) override;
};
