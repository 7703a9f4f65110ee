#include "config/IniFile.h"
#include "support/TestHome.h"

#include <QFile>
#include <QLocale>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBoolIsAnInteger();
    void timeRoundTrip();
    void writeChangesOneKeyInPlace();
    void writeAddsKeyToItsSection();
    void writeCreatesFileAndSection();
    void writeKeepsValueOnOneLine();
    void missingFileReadsDefaults();
    void fileIsReadOnceAndAGroupWrittenOnce();
    void newFileIsPrivateAndAnOldOneKeepsItsMode();
    void windowsFileIsReadAsWindows1251();
    void clampedRead();

private:
    const QByteArray m_sample = "; settings\r\n"
                                "[Options]\r\n"
                                "TTL=64\r\n"
                                "  Retries =  3  \r\n"
                                "LogPath=/var/log/orv\r\n"
                                "\r\n"
                                "[notify]\r\n"
                                "Subject=%hostname% = down\r\n"
                                "Sender=\r\n"
                                "[Options]\r\n"
                                "TTL=1\r\n";
};

void TestIniFile::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "Options"
                           << "LogPath"
                           << "/var/log/orv";
    QTest::newRow("names ignore letter case") << "OPTIONS"
                                              << "logpath"
                                              << "/var/log/orv";
    QTest::newRow("blanks around key and value") << "Options"
                                                 << "Retries"
                                                 << "3";
    QTest::newRow("value holds an equals sign") << "Notify"
                                                << "Subject"
                                                << "%hostname% = down";
    QTest::newRow("empty value") << "Notify"
                                 << "Sender"
                                 << "";
    QTest::newRow("missing key") << "Notify"
                                 << "Server"
                                 << "default";
    QTest::newRow("missing section") << "GSM"
                                     << "Port"
                                     << "default";
    QTest::newRow("first section of a name wins") << "Options"
                                                  << "TTL"
                                                  << "64";
    QTest::newRow("comment is no key") << "Options"
                                       << "; settings"
                                       << "default";
}

void TestIniFile::readString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), m_sample);
    const IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QTEST(ini.ReadString(section, key, QStringLiteral("default")), "value");
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "128" << 128;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("hexadecimal") << "$FF" << 255;
    QTest::newRow("trailing letters read as default") << "12ms" << 99;
    QTest::newRow("words read as default") << "yes" << 99;
    QTest::newRow("empty reads as default") << "" << 99;
    QTest::newRow("out of range reads as default") << "99999999999" << 99;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, text);
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), "[Options]\r\nTimeout=" + text.toUtf8() + "\r\n");
    const IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QTEST(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Timeout"), 99), "value");
}

void TestIniFile::readBoolIsAnInteger()
{
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), "[Notify]\r\nA=1\r\nB=0\r\nC=2\r\nD=on\r\n");
    const IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.ReadBool(QStringLiteral("Notify"), QStringLiteral("A"), false));
    QVERIFY(!ini.ReadBool(QStringLiteral("Notify"), QStringLiteral("B"), true));
    QVERIFY(ini.ReadBool(QStringLiteral("Notify"), QStringLiteral("C"), false));
    QVERIFY(ini.ReadBool(QStringLiteral("Notify"), QStringLiteral("D"), true));
    QVERIFY(!ini.ReadBool(QStringLiteral("Notify"), QStringLiteral("D"), false));
}

void TestIniFile::timeRoundTrip()
{
    TestHome home;
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.WriteTime(QStringLiteral("Notify"), QStringLiteral("SilentAt"), QTime(22, 30)));
    QCOMPARE(ini.ReadString(QStringLiteral("Notify"), QStringLiteral("SilentAt"), {}),
        QStringLiteral("22:30:00"));
    QCOMPARE(ini.ReadTime(QStringLiteral("Notify"), QStringLiteral("SilentAt"), {}), QTime(22, 30));

    ini.WriteString(QStringLiteral("Notify"), QStringLiteral("SilentTo"), QStringLiteral("late"));
    QCOMPARE(ini.ReadTime(QStringLiteral("Notify"), QStringLiteral("SilentTo"), QTime(7, 0)),
        QTime(7, 0));

    // A 12-hour locale writes its own form and still reads a time typed in 24-hour form.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(ini.WriteTime(QStringLiteral("Notify"), QStringLiteral("SilentAt"), QTime(22, 30)));
    QCOMPARE(ini.ReadString(QStringLiteral("Notify"), QStringLiteral("SilentAt"), {}),
        QStringLiteral("10:30:00 PM"));
    QCOMPARE(ini.ReadTime(QStringLiteral("Notify"), QStringLiteral("SilentAt"), {}), QTime(22, 30));
    ini.WriteString(QStringLiteral("Notify"), QStringLiteral("SilentTo"), QStringLiteral("7:05"));
    QCOMPARE(ini.ReadTime(QStringLiteral("Notify"), QStringLiteral("SilentTo"), {}), QTime(7, 5));
    ini.WriteString(
        QStringLiteral("Notify"), QStringLiteral("SilentTo"), QStringLiteral("23:15:30"));
    QCOMPARE(
        ini.ReadTime(QStringLiteral("Notify"), QStringLiteral("SilentTo"), {}), QTime(23, 15, 30));
    QLocale::setDefault(previous);
}

void TestIniFile::writeChangesOneKeyInPlace()
{
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), m_sample);
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.WriteInteger(QStringLiteral("options"), QStringLiteral("RETRIES"), 9));
    QByteArray expected = m_sample;
    expected.replace("  Retries =  3  ", "Retries=9");
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")), expected);
}

void TestIniFile::writeAddsKeyToItsSection()
{
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), m_sample);
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.WriteBool(QStringLiteral("Options"), QStringLiteral("AskBeforeStop"), false));
    QByteArray expected = m_sample;
    expected.replace("LogPath=/var/log/orv\r\n", "LogPath=/var/log/orv\r\nAskBeforeStop=0\r\n");
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")), expected);
    QVERIFY(!ini.ReadBool(QStringLiteral("Options"), QStringLiteral("AskBeforeStop"), true));
}

void TestIniFile::writeCreatesFileAndSection()
{
    TestHome home;
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.WriteString(
        QStringLiteral("GSM"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0")));
    QVERIFY(ini.WriteString(
        QStringLiteral("WebServ"), QStringLiteral("BindPort"), QStringLiteral("81")));
    QVERIFY(
        ini.WriteString(QStringLiteral("GSM"), QStringLiteral("Number"), QStringLiteral("123")));
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")),
        QByteArray("[GSM]\r\nPort=/dev/ttyUSB0\r\nNumber=123\r\n[WebServ]\r\nBindPort=81\r\n"));
}

void TestIniFile::writeKeepsValueOnOneLine()
{
    TestHome home;
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(ini.WriteString(QStringLiteral("Notify"), QStringLiteral("Message"),
        QStringLiteral("down\r\n[Options]\nTTL=1")));
    QCOMPARE(ini.ReadString(QStringLiteral("Notify"), QStringLiteral("Message"), {}),
        QStringLiteral("down [Options] TTL=1"));
    QVERIFY(!ini.ValueExists(QStringLiteral("Options"), QStringLiteral("TTL")));
}

void TestIniFile::missingFileReadsDefaults()
{
    TestHome home;
    const IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("TTL"), 128), 128);
    QCOMPARE(
        ini.ReadString(QStringLiteral("Options"), QStringLiteral("LogPath"), QStringLiteral("x")),
        QStringLiteral("x"));
    QVERIFY(!ini.ValueExists(QStringLiteral("Options"), QStringLiteral("TTL")));
}

void TestIniFile::fileIsReadOnceAndAGroupWrittenOnce()
{
    TestHome home;
    home.WriteFile(QStringLiteral("config.ini"), m_sample);
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    // What the object answers was read when it was made.
    home.WriteFile(QStringLiteral("config.ini"), "[Options]\r\nTTL=5\r\n");
    QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("TTL"), 0), 64);

    home.WriteFile(QStringLiteral("config.ini"), m_sample);
    ini.BeginChanges();
    QVERIFY(ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("TTL"), 32));
    QVERIFY(ini.WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), QStringLiteral("p")));
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")), m_sample); // nothing written yet
    QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("TTL"), 0), 32);
    // A write made meanwhile through another object survives the group's write.
    IniFile other(home.FilePath(QStringLiteral("config.ini")));
    QVERIFY(other.WriteBool(QStringLiteral("WebServ"), QStringLiteral("Active"), true));
    QVERIFY(ini.CommitChanges());
    QByteArray expected = m_sample;
    expected.replace("TTL=64", "TTL=32");
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")),
        expected + "[WebServ]\r\nActive=1\r\n[GSM]\r\nPort=p\r\n");

    // A group that cannot be written says so, with the reason.
    IniFile blocked(home.Path());
    blocked.BeginChanges();
    blocked.WriteBool(QStringLiteral("Options"), QStringLiteral("Update"), true);
    QString error;
    QVERIFY(!blocked.CommitChanges(&error));
    QVERIFY(!error.isEmpty());
}

void TestIniFile::newFileIsPrivateAndAnOldOneKeepsItsMode()
{
    // Owner, group and others; Qt adds the bits of the user running the test as well.
    const auto mode = [](const QString& path) { return QFile::permissions(path) & 0x7077; };
    TestHome home;
    const QString path = home.FilePath(QStringLiteral("config.ini"));
    IniFile created(path);
    QVERIFY(created.WriteString(QStringLiteral("Notify"), QStringLiteral("Password"), "x"));
    QCOMPARE(mode(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, shared));
    IniFile existing(path);
    QVERIFY(existing.WriteString(QStringLiteral("Notify"), QStringLiteral("Sender"), "a@b"));
    QCOMPARE(mode(path), shared);
}

void TestIniFile::windowsFileIsReadAsWindows1251()
{
    TestHome home;
    // "Сервер упал" in windows-1251, as a file from a Windows machine holds it.
    home.WriteFile(QStringLiteral("config.ini"),
        "[Notify]\r\nSubject=\xd1\xe5\xf0\xe2\xe5\xf0 \xf3\xef\xe0\xeb\r\n");
    IniFile ini(home.FilePath(QStringLiteral("config.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Notify"), QStringLiteral("Subject"), {}),
        QStringLiteral("Сервер упал"));
    QVERIFY(ini.WriteBool(QStringLiteral("Notify"), QStringLiteral("Silent"), false));
    QCOMPARE(home.ReadFile(QStringLiteral("config.ini")),
        QByteArray("[Notify]\r\nSubject=Сервер упал\r\nSilent=0\r\n"));
}

void TestIniFile::clampedRead()
{
    const IniFile ini = IniFile::FromContent(
        "[Options]\r\nLow=-2147483648\r\nHigh=99999999999\r\nMid=7\r\nBad=x\r\n");
    const QString options = QStringLiteral("Options");
    QCOMPARE(ini.ReadInteger(options, QStringLiteral("Low"), 60, 1, 1200), 1);
    QCOMPARE(ini.ReadInteger(options, QStringLiteral("High"), 60, 1, 1200), 1200);
    QCOMPARE(ini.ReadInteger(options, QStringLiteral("Mid"), 60, 1, 1200), 7);
    QCOMPARE(ini.ReadInteger(options, QStringLiteral("Bad"), 60, 1, 1200), 60);
    QCOMPARE(ini.ReadInteger(options, QStringLiteral("Missing"), 0, 1, 1200), 1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
