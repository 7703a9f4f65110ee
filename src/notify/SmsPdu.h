#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// SMS-SUBMIT protocol data units in UCS-2, written as hexadecimal text the way "AT+CMGS="
// in PDU mode takes them.

// Characters of UCS-2 text one message carries whole, and one part of a concatenated
// message (its user-data header takes the room of three).
inline constexpr int SingleSmsCharacters = 70;
inline constexpr int ConcatenatedSmsCharacters = 67;

// Four lower-case hexadecimal digits for each UTF-16 code unit of the text.
QString EncodeUcs2Hex(const QString& text);

// The number as semi-octets: "F" appended to an odd count, then every pair swapped
// (70000000000 gives 0700000000F0).
QString EncodeSemiOctets(const QString& number);

// The PDUs that carry the text to the number. A text of up to SingleSmsCharacters code
// units gives one plain message; a longer one gives the parts of a concatenated message,
// each of at most ConcatenatedSmsCharacters code units (a surrogate pair is never split),
// linked by the 8-bit reference. A text that would need more than 255 parts is cut after
// the 255th.
QStringList BuildSmsPdus(const QString& number, const QString& text, quint8 reference);

// "AT+CMGS=" with the PDU's length in octets without its service-centre part, then CR LF.
QByteArray CmgsCommand(const QString& pdu);
