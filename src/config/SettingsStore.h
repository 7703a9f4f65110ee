#pragma once

#include "config/AppSettings.h"

#include <functional>
#include <shared_mutex>

// The program's settings, shared between the window's thread, which replaces them at
// every load, and the threads that read them as they stand (check workers, the report
// server, the journal writer).
class SettingsStore {
public:
    AppSettings Current() const;
    void Update(const std::function<void(AppSettings&)>& change);
    // Puts every field back to its default (tests, and a fresh start).
    void Reset();

private:
    // The standard library's lock, which the thread sanitizer sees, unlike Qt's own.
    mutable std::shared_mutex m_lock;
    AppSettings m_settings;
};

// The program's one settings store.
SettingsStore& AppSettingsStore();
