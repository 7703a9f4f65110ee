#pragma once

#include <QObject>

// The child of parent with that object name. A missing one ends the run at once: every
// check after it would only dereference null.
template <typename T> T* RequiredChild(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}
