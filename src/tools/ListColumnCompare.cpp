#include "tools/ListColumnCompare.h"

#include "common/DateTimeText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

const QDateTime UnreadableDateTime(QDate(1799, 1, 1), QTime(0, 0));

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

int CompareText(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int difference
            = int(FoldAscii(a.at(i).unicode())) - int(FoldAscii(b.at(i).unicode()));
        if (difference != 0)
            return difference;
    }
    return int(a.size() - b.size());
}

QDateTime ReadDateTime(const QString& text)
{
    const QLocale locale;
    const QDateTime value = locale.toDateTime(
        text.trimmed(), locale.dateFormat(QLocale::ShortFormat) + u' ' + LongTimeFormat());
    return value.isValid() ? value : UnreadableDateTime;
}

QDate ReadDate(const QString& text)
{
    const QDate value = QLocale().toDate(text.trimmed(), QLocale::ShortFormat);
    if (value.isValid())
        return value;
    // A date-time text is a date too.
    return ReadDateTime(text).date();
}

qint64 ReadInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

template <typename T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

ListColumnComparison ComparisonForCaption(const QString& caption)
{
    if (caption.contains(u"DateTime"))
        return ListColumnComparison::DateTime;
    if (caption.contains(u"Date"))
        return ListColumnComparison::Date;
    if (caption.contains(u"Chiffre"))
        return ListColumnComparison::Integer;
    return ListColumnComparison::Text;
}

int CompareListColumn(
    const QString& a, const QString& b, ListColumnComparison comparison, bool ascending)
{
    int result = 0;
    switch (comparison) {
    case ListColumnComparison::Text:
        result = CompareText(a, b);
        break;
    case ListColumnComparison::DateTime:
        // Times carry whole milliseconds, so "less than a millisecond apart" is equality.
        result = Order(ReadDateTime(a), ReadDateTime(b));
        break;
    case ListColumnComparison::Date:
        result = Order(ReadDate(a), ReadDate(b));
        break;
    case ListColumnComparison::Integer:
        result = Order(ReadInteger(a), ReadInteger(b));
        break;
    }
    return ascending ? result : -result;
}

ListSortState& SharedListSort()
{
    static ListSortState state;
    return state;
}

ListSortState ClickListColumn(int column)
{
    ListSortState& state = SharedListSort();
    state.SortAscending = !state.SortAscending;
    state.SortColumn = column;
    return state;
}

QList<int> SortedRowOrder(const QStringList& texts, const QString& caption, bool ascending)
{
    const ListColumnComparison comparison = ComparisonForCaption(caption);
    QList<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareListColumn(texts.at(a), texts.at(b), comparison, ascending) < 0;
    });
    return order;
}
