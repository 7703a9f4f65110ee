#include "common/LegacyText.h"

#include <QStringDecoder>

#include <utility>

QString DecodeTextFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Qt's converter for this code page comes from ICU, which Debian's Qt is built
        // with; every one of its 256 bytes maps to a character, so nothing is lost. Opening
        // it looks the name up in ICU's tables, so each thread opens it once.
        thread_local QStringDecoder windows1251("windows-1251", QStringDecoder::Flag::Stateless);
        text = windows1251.isValid() ? windows1251.decode(bytes) : QString::fromLatin1(bytes);
    }
    // Nothing in these files starts with a zero-width blank: a second mark in front (left by
    // an editor that added its own) goes too, so that what is written back reads the same.
    return WithoutLeadingMarks(std::move(text));
}

QString WithoutLeadingMarks(QString text)
{
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar(0xFEFF))
        ++marks;
    return text.remove(0, marks);
}
