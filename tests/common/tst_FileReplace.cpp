#include "common/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFileReplace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesWholeContent();
    void fullDiskKeepsOldContent();
    void permissionsComeFirst();
};

void TestFileReplace::replacesWholeContent()
{
    TestHome home;
    home.WriteFile(QStringLiteral("list"), "a much longer old content\r\n");
    QVERIFY(ReplaceFileContent(home.FilePath(QStringLiteral("list")), "new\r\n"));
    QCOMPARE(home.ReadFile(QStringLiteral("list")), QByteArray("new\r\n"));
}

void TestFileReplace::fullDiskKeepsOldContent()
{
    TestHome home;
    const QByteArray old(100, 'o');
    home.WriteFile(QStringLiteral("list"), old);
    QString error;
    {
        FileSizeLimit limit(4096);
        QVERIFY(!ReplaceFileContent(
            home.FilePath(QStringLiteral("list")), QByteArray(100000, 'n'), &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(home.ReadFile(QStringLiteral("list")), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(home.Path()).entryList(QDir::Files), QStringList { "list" });
}

void TestFileReplace::permissionsComeFirst()
{
    TestHome home;
    const QString path = home.FilePath(QStringLiteral("secret"));
    QVERIFY(ReplaceFileContent(path, "key", nullptr, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(
        QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_FileReplace.moc"
