#pragma once

#include <QString>

// Field n (counted from 1) of a separated line. A line that does not end with the
// separator gets one appended first; a field beyond the last separator is empty.
QString ExtractField(QChar separator, const QString& line, int n);

// Numbers that arrive as text are read leniently: leading blanks, an optional sign, then
// digits ("$" or "0x" in front selects hexadecimal); reading stops at the first other
// character and yields what was read so far. Empty or digit-less text reads as 0.
// Values beyond the 32-bit range are clamped to it.
int ReadLenientNumber(const QString& text);

// A flag counts as set only when its text reads as exactly 1.
bool ReadFlag(const QString& text);

// The text with every control character (CR, LF, TAB, NUL, ... and DEL) turned into a
// blank: what a one-line field may hold.
QString BlankControlCharacters(QString text);
bool IsControlCharacter(QChar c);
