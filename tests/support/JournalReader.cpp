#include "support/JournalReader.h"

#include "journal/Journal.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

QStringList ReadJournalTexts(const QString& base)
{
    QFile file(JournalDayFolder(QDate::currentDate()) + u'/' + SanitizeJournalName(base)
        + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString content = QString::fromUtf8(file.readAll());

    // Every entry starts a line with its time and a TAB and ends with CR LF.
    static const QRegularExpression entryStart(
        QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d\\t"), QRegularExpression::MultilineOption);
    QStringList texts;
    QRegularExpressionMatchIterator it = entryStart.globalMatch(content);
    qsizetype textStart = -1;
    const auto close = [&](qsizetype end) {
        if (textStart >= 0)
            texts.append(content.mid(textStart, end - textStart).chopped(2));
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        close(match.capturedStart());
        textStart = match.capturedEnd();
    }
    close(content.size());
    return texts;
}
