#pragma once

#include <QString>

// How long a check took, as result texts append it: " (n ms)" below a second, otherwise
// " (n s)" in whole seconds rounded down.
QString ElapsedText(qint64 ms);
