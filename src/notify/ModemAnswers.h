#pragma once

#include <QByteArray>

// What an answer of the modem says so far.
enum class ModemVerdict {
    Pending, // no final result code yet
    Accepted, // "OK"
    Refused, // "ERROR", "+CMS ERROR: n" or "+CME ERROR: n"
};

// The final result code in an answer, each code alone on its line as the modem sends it;
// the first one found counts.
ModemVerdict FinalModemVerdict(const QByteArray& answer);
// Whether the answer holds the modem's prompt for the message ("> ") or a final result.
bool AnswerIsComplete(const QByteArray& answer, bool awaitingPrompt);
