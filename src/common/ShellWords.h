#pragma once

#include <QString>
#include <QStringList>

// Splits a command line into arguments the way a POSIX shell splits words, without
// expanding anything (no variables, globs or command substitution), so the arguments can
// go to a program started without a shell. Blanks, tabs and newlines separate words;
// single quotes keep everything literally; inside double quotes a backslash escapes only
// \ " $ ` and a newline; outside quotes it escapes any character. A backslash before a
// newline joins the lines. A quoted empty text ('' or "") is an empty argument. Where a
// shell would refuse the text, it is read leniently: an unterminated quote runs to the
// end, and a trailing lone backslash stays as it is.
QStringList SplitShellWords(const QString& text);
