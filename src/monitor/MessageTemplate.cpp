#include "monitor/MessageTemplate.h"

#include <utility>

QString ExpandMessageTemplate(
    const QString& messageTemplate, const MonitoredItem& item, const QString& reason)
{
    const std::pair<QString, const QString*> steps[] = {
        { QStringLiteral("%description%"), &item.Description },
        { QStringLiteral("%hostname%"), &item.Host },
        { QStringLiteral("%method%"), &item.MethodText },
        { QStringLiteral("%result%"), &item.Result },
        { QStringLiteral("%time%"), &item.LastCheck },
        { QStringLiteral("%uptime%"), &item.Uptime },
        { QStringLiteral("%reason%"), &reason },
    };
    QString text = messageTemplate;
    for (const auto& [placeholder, value] : steps)
        text.replace(placeholder, *value, Qt::CaseInsensitive);
    return text;
}
