#include "config/SettingsStore.h"

AppSettings SettingsStore::Current() const
{
    QReadLocker lock(&m_lock);
    return m_settings;
}

void SettingsStore::Update(const std::function<void(AppSettings&)>& change)
{
    QWriteLocker lock(&m_lock);
    change(m_settings);
}

void SettingsStore::Reset()
{
    QWriteLocker lock(&m_lock);
    m_settings = AppSettings {};
}

SettingsStore& AppSettingsStore()
{
    static SettingsStore store;
    return store;
}
