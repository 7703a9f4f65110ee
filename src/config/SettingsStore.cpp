#include "config/SettingsStore.h"

AppSettings SettingsStore::Current() const
{
    std::shared_lock lock(m_lock);
    return m_settings;
}

void SettingsStore::Update(const std::function<void(AppSettings&)>& change)
{
    std::unique_lock lock(m_lock);
    change(m_settings);
}

void SettingsStore::Reset()
{
    std::unique_lock lock(m_lock);
    m_settings = AppSettings {};
}

SettingsStore& AppSettingsStore()
{
    static SettingsStore store;
    return store;
}
