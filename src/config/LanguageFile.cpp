#include "config/LanguageFile.h"

#include "common/LegacyText.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct PairLine {
    QString Value;
    int Line = 0;
};

// The value as written: quoted with escapes, or bare. Nothing for a broken quoted value.
std::optional<QString> DecodeValue(const QString& raw)
{
    if (!raw.startsWith(u'"'))
        return raw;
    QString value;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'"')
            return i == raw.size() - 1 ? std::optional<QString>(value) : std::nullopt;
        if (c != u'\\') {
            value.append(c);
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw.at(i).unicode()) {
        case u'"': value.append(u'"'); break;
        case u'\\': value.append(u'\\'); break;
        case u'n': value.append(u'\n'); break;
        case u't': value.append(u'\t'); break;
        default: return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote
}

} // namespace

LanguageFile ParseLanguageFile(const QString& text)
{
    enum class Section { Other, General, Strings };
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression pairKey(
        QStringLiteral("^(source|text)([0-9]{1,9})$"), QRegularExpression::CaseInsensitiveOption);

    LanguageFile file;
    std::optional<QString> name;
    // Pair number to its lines; only the first of a key counts, as in any INI file.
    QMap<int, PairLine> sources;
    QMap<int, PairLine> texts;
    Section section = Section::Other;
    const QStringList lines = text.split(lineEnd);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = int(index) + 1;
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) {
                file.MalformedLines.append(lineNumber);
                section = Section::Other;
                continue;
            }
            const QString sectionName = line.mid(1, close - 1).trimmed();
            section = sectionName.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
                ? Section::General
                : sectionName.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0
                ? Section::Strings
                : Section::Other;
            continue;
        }
        if (section == Section::Other)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            file.MalformedLines.append(lineNumber);
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const std::optional<QString> value = DecodeValue(line.mid(equals + 1).trimmed());
        if (section == Section::General) {
            if (key.compare(QLatin1String("LanguageName"), Qt::CaseInsensitive) != 0)
                continue;
            if (!value)
                file.MalformedLines.append(lineNumber);
            else if (!name)
                name = *value;
            continue;
        }
        const QRegularExpressionMatch match = pairKey.match(key);
        if (!match.hasMatch() || !value) {
            file.MalformedLines.append(lineNumber);
            continue;
        }
        const int number = match.captured(2).toInt();
        QMap<int, PairLine>& pairs
            = match.captured(1).compare(QLatin1String("source"), Qt::CaseInsensitive) == 0
            ? sources
            : texts;
        if (pairs.contains(number))
            file.MalformedLines.append(lineNumber); // a repeated key: the first one counts
        else
            pairs.insert(number, PairLine { *value, lineNumber });
    }

    file.Name = name.value_or(QString());
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        if (it->Value.isEmpty()) {
            file.MalformedLines.append(it->Line);
            continue;
        }
        file.Entries.append({ it->Value, texts.value(it.key()).Value });
    }
    // A translation without its English text cannot be used.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (!sources.contains(it.key()))
            file.MalformedLines.append(it->Line);
    }
    std::sort(file.MalformedLines.begin(), file.MalformedLines.end());
    return file;
}

std::optional<LanguageFile> ReadLanguageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseLanguageFile(DecodeTextFile(file.readAll()));
}
