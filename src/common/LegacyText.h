#pragma once

#include <QByteArray>
#include <QString>

// Text files the program reads (hosts.default, config.ini, the recipient lists,
// menuconf.txt) are UTF-8 when this program wrote them, but a file brought over from a
// Windows machine holds the 8-bit code page those files were made in there: windows-1251.
// A file that is valid UTF-8 (a byte order mark in front is dropped) reads as UTF-8;
// any other reads as windows-1251, so that no byte turns into a replacement character
// and is lost at the next save. Files are always written as UTF-8.
QString DecodeTextFile(const QByteArray& bytes);

// The text without the byte order marks (zero-width blanks, U+FEFF) in front of it.
QString WithoutLeadingMarks(QString text);
