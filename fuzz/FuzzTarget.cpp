// One libFuzzer program per entry; ORV_FUZZ_ENTRY names it at build time.
#include "fuzz/FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareFuzzing();
    FuzzCheck(FindFuzzEntry(ORV_FUZZ_ENTRY) != nullptr, "the entry exists");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzEntry* const entry = FindFuzzEntry(ORV_FUZZ_ENTRY);
    entry->run(QByteArrayView(data, qsizetype(size)));
    return 0;
}
