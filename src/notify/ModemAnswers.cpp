#include "notify/ModemAnswers.h"

#include <QList>

ModemVerdict FinalModemVerdict(const QByteArray& answer)
{
    // Only whole lines count: a result code still arriving may be the start of another.
    const QList<QByteArray> lines = answer.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line == "OK")
            return ModemVerdict::Accepted;
        if (line == "ERROR" || line.startsWith("+CMS ERROR:") || line.startsWith("+CME ERROR:"))
            return ModemVerdict::Refused;
    }
    return ModemVerdict::Pending;
}

bool AnswerIsComplete(const QByteArray& answer, bool awaitingPrompt)
{
    return (awaitingPrompt && answer.contains("> "))
        || FinalModemVerdict(answer) != ModemVerdict::Pending;
}
