#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date and time texts the way the operator's locale writes them: the short date form and
// the long time of day without a time zone (22:30:00 in most English locales). They
// follow QLocale(), so a test can pin them with QLocale::setDefault.

// The locale's long time format with its time-zone parts taken out.
QString LongTimeFormat();

QString LongTimeText(const QTime& time);
QString ShortDateText(const QDate& date);

// Short date, one blank, long time: the form of every date and time shown to the user.
QString DateTimeText(const QDateTime& dateTime);

// Reads a time of day written by LongTimeText; nothing when the text is not one.
std::optional<QTime> ParseLongTime(const QString& text);
