#include "config/PasswordProtection.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestPasswordProtection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void storedFormIsOneLineAndNeverClear();
    void keyIsPrivateToItsOwner();
    void unreadableValues_data();
    void unreadableValues();
    void anotherUsersKeyReadsEmpty();
};

void TestPasswordProtection::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "s3cret";
    QTest::newRow("blanks at the ends") << "  padded  ";
    QTest::newRow("non-ASCII") << QStringLiteral("пароль=€");
    QTest::newRow("empty") << "";
}

void TestPasswordProtection::roundTrip()
{
    QFETCH(QString, password);
    TestHome home;
    QCOMPARE(UnprotectPassword(ProtectPassword(password)), password);
}

void TestPasswordProtection::storedFormIsOneLineAndNeverClear()
{
    TestHome home;
    const QString stored = ProtectPassword(QStringLiteral("s3cret"));
    QVERIFY(stored.startsWith(QLatin1String(ProtectedPasswordPrefix)));
    QCOMPARE(stored, stored.trimmed());
    QVERIFY(!stored.contains(u'\n') && !stored.contains(u' '));
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    // A fresh nonce each time: equal passwords do not give equal stored forms.
    QVERIFY(ProtectPassword(QStringLiteral("s3cret")) != stored);
}

void TestPasswordProtection::keyIsPrivateToItsOwner()
{
    TestHome home;
    ProtectPassword(QStringLiteral("x"));
    const QFileInfo key(PasswordKeyPath());
    QVERIFY(key.exists());
    QVERIFY(key.filePath().startsWith(home.Path()));
    QCOMPARE(key.permissions()
            & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());
}

void TestPasswordProtection::unreadableValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");

    QTest::newRow("typed by hand") << "hunter2"
                                   << "hunter2";
    QTest::newRow("prefix without data") << QString::fromLatin1(ProtectedPasswordPrefix) << "";
    QTest::newRow("not base64") << QString::fromLatin1(ProtectedPasswordPrefix) + "!!!"
                                << "";
    QTest::newRow("too short") << QString::fromLatin1(ProtectedPasswordPrefix) + "AAAA"
                               << "";
}

void TestPasswordProtection::unreadableValues()
{
    QFETCH(QString, stored);
    TestHome home;
    ProtectPassword(QStringLiteral("make the key"));
    QTEST(UnprotectPassword(stored), "password");

    // One flipped character of a real stored form fails authentication.
    QString damaged = ProtectPassword(QStringLiteral("s3cret"));
    const qsizetype at = damaged.size() - 5;
    damaged[at] = damaged.at(at) == u'A' ? u'B' : u'A';
    QCOMPARE(UnprotectPassword(damaged), QString());
}

void TestPasswordProtection::anotherUsersKeyReadsEmpty()
{
    QString stored;
    {
        TestHome first;
        stored = ProtectPassword(QStringLiteral("s3cret"));
    }
    TestHome second;
    QCOMPARE(UnprotectPassword(stored), QString()); // no key at all
    ProtectPassword(QStringLiteral("other"));
    QCOMPARE(UnprotectPassword(stored), QString()); // a different key
}

QTEST_GUILESS_MAIN(TestPasswordProtection)
#include "tst_PasswordProtection.moc"
