#include "common/DateTimeText.h"

#include <QLocale>

QString LongTimeFormat()
{
    // Drop every unquoted time-zone letter with the blanks in front of it; quoted text
    // in the pattern stays as it is.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (result.endsWith(u' '))
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

QString LongTimeText(const QTime& time)
{
    return QLocale().toString(time, LongTimeFormat());
}

QString ShortDateText(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString DateTimeText(const QDateTime& dateTime)
{
    return ShortDateText(dateTime.date()) + u' ' + LongTimeText(dateTime.time());
}

std::optional<QTime> ParseLongTime(const QString& text)
{
    const QTime time = QLocale().toTime(text.trimmed(), LongTimeFormat());
    if (!time.isValid())
        return std::nullopt;
    return time;
}
