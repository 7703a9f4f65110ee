#pragma once

// Lowers the calling thread's priority by the given number of nice steps (lowering needs
// no privilege), so that when the processors are busy it yields to threads of the
// process's own level, the window's thread above all.
void LowerCurrentThreadPriority(int steps);
