#pragma once

#include <QByteArray>

#include <optional>

// Keeps an environment variable's value (or its absence) and puts it back when it goes
// out of scope.
class SavedVariable {
public:
    explicit SavedVariable(const char* name)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_value = qgetenv(name);
    }
    ~SavedVariable()
    {
        if (m_value)
            qputenv(m_name, *m_value);
        else
            qunsetenv(m_name);
    }

    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_value;
};
