#pragma once

#include "monitor/MonitoredItem.h"

#include <optional>

// What the window shows of the run state: the Run/Stop button btRunStop, the tray menu
// item Run1, the Refresh button and the "Monitoring" status glyph RzGlyphStatus3.
// Pictures are indices into the main window's image list.
struct RunControlLook {
    QString RunStopCaption;
    QString RunStopHint;
    int RunStopPicture = 0;
    QString RunMenuCaption;
    int RunMenuPicture = 0;
    bool RefreshEnabled = false;
    int MonitoringGlyph = 0;

    bool operator==(const RunControlLook&) const = default;
};

// The look at program start, before the first Run.
RunControlLook InitialRunControlLook();
// The look after Run (running) or a stop.
RunControlLook RunControlLookFor(bool running);

// The Freeze/Activate button btFreeze and context-menu item Freeze1 for an item, and
// whether Refresh1 may check it.
struct FreezeLook {
    QString ButtonCaption;
    int ButtonPicture = 0;
    QString MenuCaption;
    QString MenuHint;
    int MenuPicture = 0;
    bool Refresh1Enabled = false;

    bool operator==(const FreezeLook&) const = default;
};

// Freeze for an active item, Activate for a frozen one.
FreezeLook FreezeLookFor(bool active);

// Which commands of the window are enabled for the selection in hScanList, named after
// the window's components.
struct SelectionCommands {
    bool btEdit = false;
    bool btFreeze = false;
    bool MoveUp1 = false;
    bool MoveDown1 = false;
    bool Delete1 = false;
    bool DeleteAll1 = false;
    bool Edit1 = false;
    bool MoveUp2 = false;
    bool MoveDown2 = false;
    bool Freeze1 = false;
    bool ools1 = false; // "Common Tools"
    bool UserTools1 = false;
    bool Delete2 = false;
    bool Refresh1 = false;
    // The Freeze look for the selected item; nothing when the selection was removed, which
    // leaves the captions as they are.
    std::optional<FreezeLook> Freeze;

    bool operator==(const SelectionCommands&) const = default;
};

// The enabling for a newly selected item, or for a removed selection (nothing).
SelectionCommands CommandsForSelection(const std::optional<MonitoredItem>& selected);
