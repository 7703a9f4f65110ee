#pragma once

#include "common/ProductInfo.h"

#include <QString>

// What a channel's "Test message" command shows when it ends: one message box with the
// program's caption, this icon and this text. The settings dialog only displays it.
enum class NoticeIcon { Information, Warning, Error };

struct ChannelTestResult {
    NoticeIcon Icon = NoticeIcon::Information;
    QString Text;
    QString Caption = ProductName;

    bool operator==(const ChannelTestResult&) const = default;
};
