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
    // The locale's own form first, then the 24-hour forms a person types into the file by
    // hand, which a 12-hour locale's form would refuse.
    const QString trimmed = text.trimmed();
    QTime time = QLocale().toTime(trimmed, LongTimeFormat());
    for (const QString& format : { QStringLiteral("H:mm:ss"), QStringLiteral("H:mm") }) {
        if (!time.isValid())
            time = QTime::fromString(trimmed, format);
    }
    if (!time.isValid())
        return std::nullopt;
    return time;
}
