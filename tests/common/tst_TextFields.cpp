#include "common/TextFields.h"

#include <QTest>

#include <limits>

class TestTextFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extractField_data();
    void extractField();
    void readLenientNumber_data();
    void readLenientNumber();
    void readFlag_data();
    void readFlag();
};

void TestTextFields::extractField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");

    QTest::newRow("first") << "Web|10.0.0.1|TCP 80" << 1 << "Web";
    QTest::newRow("middle") << "Web|10.0.0.1|TCP 80" << 2 << "10.0.0.1";
    QTest::newRow("last without trailing separator") << "Web|10.0.0.1|TCP 80" << 3 << "TCP 80";
    QTest::newRow("last with trailing separator") << "a|b|" << 2 << "b";
    QTest::newRow("beyond the last field") << "a|b" << 3 << "";
    QTest::newRow("far beyond") << "a|b" << 9 << "";
    QTest::newRow("empty middle field") << "a||c" << 2 << "";
    QTest::newRow("empty line") << "" << 1 << "";
    QTest::newRow("field zero") << "a|b" << 0 << "";
}

void TestTextFields::extractField()
{
    QFETCH(QString, line);
    QFETCH(int, n);
    QFETCH(QString, field);
    QCOMPARE(ExtractField(u'|', line, n), field);
}

void TestTextFields::readLenientNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "60000" << 60000;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("leading blanks") << "  42" << 42;
    QTest::newRow("stops at first other character") << "12ab34" << 12;
    QTest::newRow("negative") << "-15000" << -15000;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("dollar hexadecimal") << "$1F" << 31;
    QTest::newRow("0x hexadecimal") << "0x10" << 16;
    QTest::newRow("hex letters need a hex prefix") << "1F" << 1;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("trailing blank") << "8 " << 8;
    QTest::newRow("clamped above") << "99999999999" << std::numeric_limits<int>::max();
    QTest::newRow("clamped below") << "-99999999999" << std::numeric_limits<int>::min();
    QTest::newRow("non-ASCII digits stop") << QStringLiteral("1\u0663") << 1;
}

void TestTextFields::readLenientNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ReadLenientNumber(text), value);
}

void TestTextFields::readFlag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("set");

    QTest::newRow("one") << "1" << true;
    QTest::newRow("one with junk after") << "1x" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("two") << "2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("minus one") << "-1" << false;
}

void TestTextFields::readFlag()
{
    QFETCH(QString, text);
    QFETCH(bool, set);
    QCOMPARE(ReadFlag(text), set);
}

QTEST_APPLESS_MAIN(TestTextFields)
#include "tst_TextFields.moc"
