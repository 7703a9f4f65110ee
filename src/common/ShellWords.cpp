#include "common/ShellWords.h"

namespace {

bool IsWordSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool EscapableInDoubleQuotes(QChar c)
{
    return c == u'\\' || c == u'"' || c == u'$' || c == u'`' || c == u'\n';
}

} // namespace

QStringList SplitShellWords(const QString& text)
{
    QStringList words;
    QString word;
    // A quoted empty text still makes a word, so whether one was begun is kept apart.
    bool inWord = false;
    const qsizetype length = text.size();
    const auto escapes = [&](qsizetype i) { return text.at(i) == u'\\' && i + 1 < length; };
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (escapes(i) && text.at(i + 1) == u'\n') {
            ++i;
        } else if (IsWordSeparator(c)) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else if (c == u'\'') {
            inWord = true;
            const qsizetype end = text.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? length : end;
            word += text.sliced(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'"') {
            inWord = true;
            for (++i; i < length && text.at(i) != u'"'; ++i) {
                if (!escapes(i) || !EscapableInDoubleQuotes(text.at(i + 1)))
                    word += text.at(i);
                else if (text.at(++i) != u'\n')
                    word += text.at(i);
            }
        } else {
            inWord = true;
            word += text.at(escapes(i) ? ++i : i);
        }
    }
    if (inWord)
        words.append(word);
    return words;
}
