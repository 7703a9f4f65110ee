#include "common/TextFields.h"

#include <algorithm>
#include <limits>

QString ExtractField(QChar separator, const QString& line, int n)
{
    if (n < 1)
        return {};
    QString text = line;
    if (!text.endsWith(separator))
        text += separator;
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    if (end < 0)
        return {};
    return text.mid(start, end - start);
}

namespace {

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return 10 + (u - u'a');
    if (base == 16 && u >= u'A' && u <= u'F')
        return 10 + (u - u'A');
    return -1;
}

} // namespace

int ReadLenientNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == u'0'
        && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // One past the largest magnitude keeps INT_MIN reachable; clamping does the rest.
    constexpr qint64 magnitudeLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text.at(i), base);
        if (digit < 0)
            break;
        magnitude = std::min(magnitude * base + digit, magnitudeLimit);
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ReadFlag(const QString& text)
{
    return ReadLenientNumber(text) == 1;
}

bool IsControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

QString BlankControlCharacters(QString text)
{
    for (QChar& c : text) {
        if (IsControlCharacter(c))
            c = u' ';
    }
    return text;
}
