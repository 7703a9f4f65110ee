// Two threads write one counter without a lock. Under the thread sanitizer, with the
// options and suppressions the tests run with, this must be reported and end the process
// with the failing exit code; if it is not, a sanitizer run could pass without looking.
#include <thread>

namespace {
int g_unguarded = 0;
}

int main()
{
    std::thread other([] { ++g_unguarded; });
    ++g_unguarded;
    other.join();
    return 0;
}
