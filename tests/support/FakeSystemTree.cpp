#include "support/FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {

QString PreparedPath(const QString& root, const QString& path)
{
    const QString full = root + u'/' + path;
    QDir().mkpath(QFileInfo(full).path());
    return full;
}

} // namespace

void FakeSystemTree::WriteFile(const QString& path, const QByteArray& content) const
{
    QFile file(PreparedPath(Root(), path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

void FakeSystemTree::Link(const QString& path, const QString& target) const
{
    const QByteArray link = QFile::encodeName(PreparedPath(Root(), path));
    QCOMPARE(symlink(QFile::encodeName(target).constData(), link.constData()), 0);
}

void FakeSystemTree::Remove(const QString& path) const
{
    const QString full = Root() + u'/' + path;
    if (QFileInfo(full).isDir())
        QVERIFY(QDir(full).removeRecursively());
    else
        QVERIFY(QFile::remove(full));
}
