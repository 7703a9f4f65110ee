#include "support/SigningKey.h"
#include "support/TestHttpServer.h"
#include "tools/UpdateCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class tst_UpdateCheck : public QObject {
    Q_OBJECT

    UpdateSite Site(const QString& base) const
    {
        UpdateSite site;
        site.BaseUrl = base;
        site.PublisherKey = m_key.PublicKey();
        site.ExecutablePath = m_folder->filePath("orv");
        site.ManifestLimits = { 2, 3 };
        site.ProgramLimits = { 2, 1, 3 };
        return site;
    }

    static TextDownload Fetch(const QString& url, const DownloadLimits& limits)
    {
        return DownloadURL_NOCache(url, UpdateAgent, limits);
    }

    QStringList FolderFiles() const
    {
        return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    SigningKey m_key;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    const QByteArray m_program = QByteArray("#!/bin/sh\n") + QByteArray(200000, 'p') + '\0' + "tail";

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("no_proxy", "*");
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->IsListening());
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QFile old(m_folder->filePath("orv"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old program");
    }

    void VersionNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<uint>("number");
        QTest::newRow("decimal") << "150231" << 150231u;
        QTest::newRow("blanks and trailing text") << "  12abc" << 12u;
        QTest::newRow("dollar hex") << "$FF" << 255u;
        QTest::newRow("x hex") << "x10" << 16u;
        QTest::newRow("X hex") << "X1f" << 31u;
        QTest::newRow("0x hex") << "0x10" << 16u;
        QTest::newRow("negative wraps") << "-1" << 4294967295u;
        QTest::newRow("low 32 bits") << "4294967297" << 1u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("html") << "<html><body>Not Found" << 0u;
    }

    void VersionNumbers()
    {
        QFETCH(QString, field);
        QTEST(uint(ManifestVersionNumber(field)), "number");
    }

    void OffersCompareTheJoinedNumbers_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("build");
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("one build newer") << 1 << 5 << 0 << 230 << QByteArray("150231|1.5.0.231|2048|") << true;
        QTest::newRow("same") << 1 << 5 << 0 << 230 << QByteArray("150230|1.5.0.230|2048|") << false;
        QTest::newRow("joined, not by part") << 1 << 10 << 0 << 1 << QByteArray("19099|1.9.0.99|1|") << true;
        // 2147483648 is negative as a signed 32-bit number.
        QTest::newRow("negative own number") << 2 << 1474 << 8364 << 8 << QByteArray("1|x|1|") << true;
        QTest::newRow("error page") << 1 << 0 << 0 << 1 << QByteArray("<html>404</html>") << false;
    }

    void OffersCompareTheJoinedNumbers()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, release);
        QFETCH(int, build);
        QFETCH(QByteArray, manifest);
        const qint32 own = VersionNumber(
            { quint16(major), quint16(minor), quint16(release), quint16(build) });
        m_server->SetPage("/site/update.txt", manifest);
        const ManifestResult result = CheckManifest(Site(m_server->Url("/site")), own, Fetch);
        QTEST(result.Check == ManifestCheck::Newer, "newer");
        QVERIFY(result.Check != ManifestCheck::Failed);
        QVERIFY(m_server->LastRequestHead().contains("User-Agent: Orvane"));
        QVERIFY(m_server->LastRequestHead().contains("Cache-Control: no-cache"));
    }

    void OwnVersionNumber()
    {
        QCOMPARE(VersionNumber({ 1, 5, 0, 230 }), 150230);
        QCOMPARE(VersionNumber({ 1, 10, 0, 1 }), 11001);
    }

    void ManifestFieldsAreCutAtTheFirstLineBreak()
    {
        const UpdateManifest manifest = ParseUpdateManifest("150231|1.5.0.231|2048\r\nnotes|x");
        QCOMPARE(manifest.Version, 150231u);
        QCOMPARE(manifest.VersionText, QString("1.5.0.231"));
        QCOMPARE(manifest.SizeText, QString("2048"));
    }

    void FailedChecks()
    {
        m_server->SetPage("/empty/update.txt", "");
        QCOMPARE(CheckManifest(Site(m_server->Url("/empty")), 1, Fetch).Check, ManifestCheck::Failed);

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QCOMPARE(CheckManifest(Site(QString("http://127.0.0.1:%1").arg(port)), 1, Fetch).Check,
            ManifestCheck::Failed);
    }

    void ASiteThatNeverAnswersGivesUpWithinTheLimit()
    {
        // Connections wait in the listen queue and are never answered.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer clock;
        clock.start();
        const ManifestResult result
            = CheckManifest(Site(QString("http://127.0.0.1:%1").arg(silent.serverPort())), 1, Fetch);
        QCOMPARE(result.Check, ManifestCheck::Failed);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void AVerifiedUpdateTakesTheExecutablesPlace()
    {
        m_server->SetPage("/good/stage/orv", m_program);
        m_server->SetPage("/good/stage/orv.sig", m_key.Sign(m_program));
        const UpdateSite site = Site(m_server->Url("/good"));
        int reports = 0;
        const UpdateDownload download = DownloadUpdate(site, [&](qint64, qint64) {
            ++reports;
            return true;
        });
        QCOMPARE(download.Status, UpdateDownloadStatus::Verified);
        QVERIFY(reports > 0);
        QCOMPARE(QFileInfo(download.VerifiedFile).absolutePath(), m_folder->path());
        QVERIFY(QFileInfo(download.VerifiedFile).isExecutable());
        QString error;
        QVERIFY(InstallUpdate(download.VerifiedFile, site.ExecutablePath, &error));
        QFile installed(site.ExecutablePath);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), m_program);
        QVERIFY(QFileInfo(site.ExecutablePath).isExecutable());
        QCOMPARE(FolderFiles(), QStringList { "orv" });
    }

    void UnverifiedDownloadsLeaveNothing_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<int>("status");
        const QByteArray program = m_program;
        SigningKey stranger;
        QTest::newRow("truncated") << program.left(program.size() - 10) << m_key.Sign(program)
                                   << int(UpdateDownloadStatus::VerificationFailed);
        QTest::newRow("altered") << QByteArray(program).replace("tail", "liat")
                                 << m_key.Sign(program) << int(UpdateDownloadStatus::VerificationFailed);
        QTest::newRow("other key") << program << stranger.Sign(program)
                                   << int(UpdateDownloadStatus::VerificationFailed);
        QTest::newRow("no signature") << program << QByteArray() << int(UpdateDownloadStatus::DownloadFailed);
    }

    void UnverifiedDownloadsLeaveNothing()
    {
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, signature);
        m_server->SetPage("/bad/stage/orv", served);
        if (signature.isEmpty())
            m_server->SetPage("/bad/stage/orv.sig", "gone", 404);
        else
            m_server->SetPage("/bad/stage/orv.sig", signature);
        const UpdateDownload download
            = DownloadUpdate(Site(m_server->Url("/bad")), [](qint64, qint64) { return true; });
        QTEST(int(download.Status), "status");
        QVERIFY(download.VerifiedFile.isEmpty());
        QCOMPARE(FolderFiles(), QStringList { "orv" });
    }

    void CancelStopsASlowDownload()
    {
        m_server->SetEndlessPage("/slow/stage/orv");
        bool cancel = false;
        qint64 seen = 0;
        const UpdateDownload download
            = DownloadUpdate(Site(m_server->Url("/slow")), [&](qint64 received, qint64 total) {
                  seen = received;
                  // The user presses Cancel once part of the program has come.
                  if (received > 0 && total > received)
                      cancel = true;
                  return !cancel;
              });
        QCOMPARE(download.Status, UpdateDownloadStatus::Cancelled);
        QVERIFY(seen > 0);
        QCOMPARE(FolderFiles(), QStringList { "orv" });
    }

    void SignatureCheck()
    {
        const QByteArray content = "program";
        QVERIFY(VerifyUpdateSignature(content, m_key.Sign(content), m_key.PublicKey()));
        QVERIFY(!VerifyUpdateSignature(content + "x", m_key.Sign(content), m_key.PublicKey()));
        QVERIFY(!VerifyUpdateSignature(content, m_key.Sign(content), QByteArray(32, 'k')));
        QVERIFY(!VerifyUpdateSignature(content, m_key.Sign(content), QByteArray(5, 'k')));
        QVERIFY(!VerifyUpdateSignature(content, QByteArray(), m_key.PublicKey()));
    }
};

QTEST_GUILESS_MAIN(tst_UpdateCheck)
#include "tst_UpdateCheck.moc"
