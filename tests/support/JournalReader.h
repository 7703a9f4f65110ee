#pragma once

#include <QString>
#include <QStringList>

// The texts of today's entries in a journal's text form (".txt"), newest first, each
// without its time field. An entry whose text spans several lines (a modem's answer)
// comes back whole. Needs TXTLog on and the locale's long time as h:mm:ss or hh:mm:ss.
QStringList ReadJournalTexts(const QString& base);
