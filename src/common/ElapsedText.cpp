#include "common/ElapsedText.h"

QString ElapsedText(qint64 ms)
{
    if (ms < 1000)
        return QStringLiteral(" (%1 ms)").arg(ms);
    return QStringLiteral(" (%1 s)").arg(ms / 1000);
}
