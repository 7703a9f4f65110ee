#include "common/ShellWords.h"

#include <QTest>

class TestShellWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitShellWords_data();
    void splitShellWords();
};

void TestShellWords::splitShellWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("blanks, tabs and newlines separate")
        << " -a\tb  c\nd " << QStringList { "-a", "b", "c", "d" };
    QTest::newRow("nothing") << " \t" << QStringList();
    QTest::newRow("single quotes are literal")
        << R"('a "b" \n $x' c)" << QStringList { R"(a "b" \n $x)", "c" };
    QTest::newRow("double quotes escape only a few")
        << R"("a \"b\" \\ \$x \` \n 'c'")" << QStringList { R"(a "b" \ $x ` \n 'c')" };
    QTest::newRow("backslash outside quotes")
        << R"(a\ b \'c\" \\)" << QStringList { "a b", R"('c")", R"(\)" };
    QTest::newRow("backslash-newline joins")
        << "a\\\nb \"c\\\nd\" \\\n e" << QStringList { "ab", "cd", "e" };
    QTest::newRow("quoted parts join a word")
        << R"(--x='a b'"c d"e)" << QStringList { "--x=a bc de" };
    QTest::newRow("empty quoted words") << R"('' a "")" << QStringList { "", "a", "" };
    QTest::newRow("nothing expanded")
        << "$HOME * $(rm x) `id` ~ ;|&"
        << QStringList { "$HOME", "*", "$(rm", "x)", "`id`", "~", ";|&" };
    QTest::newRow("unterminated single quote runs to the end")
        << "a 'b c" << QStringList { "a", "b c" };
    QTest::newRow("unterminated double quote runs to the end")
        << R"(a "b \"c)" << QStringList { "a", R"(b "c)" };
    QTest::newRow("trailing backslash kept") << R"(a b\)" << QStringList { "a", R"(b\)" };
}

void TestShellWords::splitShellWords()
{
    QFETCH(QString, text);
    QTEST(SplitShellWords(text), "words");
}

QTEST_GUILESS_MAIN(TestShellWords)
#include "tst_ShellWords.moc"
