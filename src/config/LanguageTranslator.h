#pragma once

#include "config/LanguageFile.h"

#include <QHash>
#include <QTranslator>

// A language file as the program's translation: every tr() text whose English form the
// file translates comes out translated, whatever the class asking.
class LanguageTranslator : public QTranslator {
    Q_OBJECT

public:
    explicit LanguageTranslator(const LanguageFile& file, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
        const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return m_translations.isEmpty(); }

    QString LanguageName() const { return m_name; }
    // The English text this translator shows as `shown`; empty when it shows no such text.
    QString SourceOf(const QString& shown) const { return m_sources.value(shown); }

private:
    QString m_name;
    QHash<QString, QString> m_translations;
    QHash<QString, QString> m_sources;
};
