#include "config/LanguageTranslator.h"

LanguageTranslator::LanguageTranslator(const LanguageFile& file, QObject* parent)
    : QTranslator(parent)
    , m_name(file.Name)
{
    for (const LanguageFile::Entry& entry : file.Entries) {
        if (entry.Translation.isEmpty() || m_translations.contains(entry.Source))
            continue;
        m_translations.insert(entry.Source, entry.Translation);
        if (!m_sources.contains(entry.Translation))
            m_sources.insert(entry.Translation, entry.Source);
    }
}

QString LanguageTranslator::translate(
    const char* /*context*/, const char* sourceText, const char* /*disambiguation*/, int /*n*/) const
{
    if (!sourceText)
        return {};
    // An empty answer sends Qt on to the next translator, or to the English text.
    return m_translations.value(QString::fromUtf8(sourceText));
}
