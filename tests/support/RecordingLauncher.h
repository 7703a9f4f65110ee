#pragma once

#include "tools/ToolLauncher.h"

#include <QList>

// Records what the host tools would start or open, and starts nothing.
class RecordingLauncher final : public ToolLauncher {
public:
    struct Start {
        QString Program;
        QStringList Arguments;
    };

    bool StartProgram(const QString& program, const QStringList& arguments) override
    {
        Starts.append({ program, arguments });
        return true;
    }
    bool OpenUrl(const QUrl& url) override
    {
        Opened.append(url);
        return true;
    }

    QList<Start> Starts;
    QList<QUrl> Opened;
};
