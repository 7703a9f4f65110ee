#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands for the desktop's handler of a scheme: register it with
// QDesktopServices::setUrlHandler(scheme, &recorder, "Open").
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> Opened;

public Q_SLOTS:
    void Open(const QUrl& url) { Opened.append(url); }
};
