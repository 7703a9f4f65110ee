#include "notify/SmsPdu.h"

namespace {

// No service-centre address (the modem uses its own), then the first octet: SMS-SUBMIT
// with a relative validity period, and with the user-data-header flag for a part.
const QString PlainHeader = QStringLiteral("001100");
const QString PartHeader = QStringLiteral("005100");
// Plain short message, UCS-2, valid for two days.
const QString MessageParameters = QStringLiteral("0008A8");

constexpr int MaxParts = 255;

QString HexOctet(int value, bool upperCase)
{
    const QString hex = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    return upperCase ? hex.toUpper() : hex;
}

QString DestinationFields(const QString& number)
{
    return HexOctet(number.size(), true) + QStringLiteral("91") + EncodeSemiOctets(number);
}

QStringList SplitIntoParts(const QString& text)
{
    QStringList parts;
    int start = 0;
    while (start < text.size() && parts.size() < MaxParts) {
        int length = qMin(ConcatenatedSmsCharacters, int(text.size()) - start);
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            --length;
        parts.append(text.mid(start, length));
        start += length;
    }
    return parts;
}

} // namespace

QString EncodeUcs2Hex(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 4);
    for (const QChar unit : text)
        hex += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
    return hex;
}

QString EncodeSemiOctets(const QString& number)
{
    QString digits = number;
    if (digits.size() % 2 != 0)
        digits += u'F';
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    return digits;
}

QStringList BuildSmsPdus(const QString& number, const QString& text, quint8 reference)
{
    const QString destination = DestinationFields(number) + MessageParameters;
    if (text.size() <= SingleSmsCharacters) {
        return { PlainHeader + destination + HexOctet(int(text.size()) * 2, false)
            + EncodeUcs2Hex(text) };
    }

    const QStringList parts = SplitIntoParts(text);
    QStringList pdus;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Concatenation element: identifier 0, three octets of reference, count, sequence.
        const QString userDataHeader = QStringLiteral("050003") + HexOctet(reference, false)
            + HexOctet(int(parts.size()), false) + HexOctet(int(i) + 1, false);
        const int userDataLength = 6 + int(parts[i].size()) * 2;
        pdus.append(PartHeader + destination + HexOctet(userDataLength, false) + userDataHeader
            + EncodeUcs2Hex(parts[i]));
    }
    return pdus;
}

QByteArray CmgsCommand(const QString& pdu)
{
    return "AT+CMGS=" + QByteArray::number((pdu.size() - 2) / 2) + "\r\n";
}
