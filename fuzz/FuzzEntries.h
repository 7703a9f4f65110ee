#pragma once

#include <QByteArrayView>

#include <span>
#include <string_view>

// The entry points of the fuzzers: one per parser that reads what comes from outside the
// program. Each takes any bytes, runs them through the parser as the program would, and
// aborts on a broken invariant (beside what the sanitizers catch), so that libFuzzer
// keeps the input. The same entries replay the kept corpora in the ordinary tests.
struct FuzzEntry {
    const char* name; // also the folder of its corpus: fuzz/corpus/<name>
    void (*run)(QByteArrayView input);
};

std::span<const FuzzEntry> FuzzEntries();
const FuzzEntry* FindFuzzEntry(std::string_view name);

// Makes the process safe to fuzz in: the program folder and the configuration folder
// become a fresh temporary one, so no parser reads or writes the user's files.
void PrepareFuzzing();

// Aborts, naming the broken invariant, when condition does not hold.
void FuzzCheck(bool condition, const char* invariant);
