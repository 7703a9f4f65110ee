#include "monitor/RunControl.h"

RunControlLook InitialRunControlLook()
{
    RunControlLook look = RunControlLookFor(false);
    look.RunMenuCaption = QStringLiteral("Run Monitor");
    return look;
}

RunControlLook RunControlLookFor(bool running)
{
    if (running) {
        return { QStringLiteral("&Stop"), QStringLiteral("Stop monitor"), 4,
            QStringLiteral("Stop monitor"), 4, true, 38 };
    }
    return { QStringLiteral("&Run"), QStringLiteral("Run monitor"), 3,
        QStringLiteral("Run monitor"), 3, false, 37 };
}

FreezeLook FreezeLookFor(bool active)
{
    if (active) {
        return { QStringLiteral("Freeze"), 57, QStringLiteral("Freeze"),
            QStringLiteral("Pause monitoring"), 57, true };
    }
    return { QStringLiteral("Activate"), 3, QStringLiteral("Activate"),
        QStringLiteral("Resume monitoring"), 3, false };
}

SelectionCommands CommandsForSelection(const std::optional<MonitoredItem>& selected)
{
    SelectionCommands commands;
    commands.DeleteAll1 = true;
    if (!selected)
        return commands;
    commands.btEdit = commands.btFreeze = true;
    commands.MoveUp1 = commands.MoveDown1 = commands.Delete1 = true;
    commands.Edit1 = commands.MoveUp2 = commands.MoveDown2 = commands.Freeze1 = true;
    commands.ools1 = commands.UserTools1 = commands.Delete2 = true;
    commands.Freeze = FreezeLookFor(selected->IsActive());
    commands.Refresh1 = commands.Freeze->Refresh1Enabled;
    return commands;
}
