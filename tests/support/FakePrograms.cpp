#include "support/FakePrograms.h"

#include <QFile>

FakePrograms::FakePrograms()
{
    qputenv("PATH", m_folder.path().toUtf8());
    qunsetenv("TERMINAL");
}

QString FakePrograms::Add(const QString& name)
{
    const QString path = Path(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // Written to a side file and renamed, so a reader never sees half the arguments.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && /bin/mv \"$0.args.part\" "
                 "\"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList FakePrograms::Arguments(const QString& name) const
{
    QFile record(Path(name) + QStringLiteral(".args"));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(record.readAll()).split(u'\n');
    lines.removeLast();
    return lines;
}
