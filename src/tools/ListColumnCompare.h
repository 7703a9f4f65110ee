#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The header-click sort of the host table and the connections table. The comparison is
// chosen by the column's caption, so a caption renamed by a language file can turn a
// column into a date or number column.
enum class ListColumnComparison { Text, DateTime, Date, Integer };

// Tested in this order, with regard to case: "DateTime", "Date", "Chiffre"; else text.
ListColumnComparison ComparisonForCaption(const QString& caption);

// Negative when a goes before b. ascending is the shared direction flag: set, the texts
// come in rising order; clear, in falling order. Text compares ordinally with only the
// ASCII letters folded; dates and times are read in the locale's short date and long time
// formats, an unreadable one counting as 1 January 1799; an unreadable integer counts as 0.
int CompareListColumn(
    const QString& a, const QString& b, ListColumnComparison comparison, bool ascending);

// The direction and column of the latest header click. One pair serves both tables, so a
// click in either flips the same flag. Window thread only.
struct ListSortState {
    bool SortAscending = false;
    int SortColumn = 0;
};

ListSortState& SharedListSort();

// A header click: flips the shared direction, remembers the column and returns the pair.
ListSortState ClickListColumn(int column);

// The row order after sorting a column whose cells hold texts: the old row numbers in
// their new order. Rows that compare equal keep their order.
QList<int> SortedRowOrder(const QStringList& texts, const QString& caption, bool ascending);
