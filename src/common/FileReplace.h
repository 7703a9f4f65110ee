#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Replaces a file's whole content atomically: the content goes to a temporary file in the
// same folder, which then takes the file's place, so a crash or a full disk part way
// never leaves a cut or empty file behind; the old content stays instead. The new file
// gets the given permissions before any content is written. False, with the reason in
// error when asked for, when the file was not replaced.
bool ReplaceFileContent(const QString& path, const QByteArray& content, QString* error = nullptr,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);
