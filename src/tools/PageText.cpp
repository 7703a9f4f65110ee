#include "tools/PageText.h"

#include <QRegularExpression>
#include <QStringDecoder>

PageText DecodePage(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return { text, true };
    return { QString::fromLatin1(bytes), false };
}

QByteArray EncodeLines(const QString& text, bool utf8)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A break at the very end closes the last line; it starts none.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    for (const QString& line : std::as_const(lines))
        bytes += (utf8 ? line.toUtf8() : line.toLatin1()) + "\r\n";
    return bytes;
}

std::optional<ByteRange> FindNextInUtf8(
    const QByteArray& utf8, qsizetype fromByte, const QString& needle, bool matchCase)
{
    if (needle.isEmpty() || fromByte < 0 || fromByte > utf8.size())
        return std::nullopt;
    const QString text = QString::fromUtf8(utf8);
    const qsizetype from = QString::fromUtf8(utf8.left(fromByte)).size();
    const qsizetype found
        = text.indexOf(needle, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (found < 0)
        return std::nullopt;
    const qsizetype start = text.left(found).toUtf8().size();
    return ByteRange { start, start + text.mid(found, needle.size()).toUtf8().size() };
}
