#include "ui/ImageList.h"

#include <QApplication>
#include <QTest>

class tst_ImageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void EveryIndexShowsAPicture()
    {
        for (int index = 0; index < Pic::Count; ++index)
            QVERIFY2(!Picture(index).pixmap(16, 16).isNull(), qPrintable(QString::number(index)));
        QVERIFY(Picture(Pic::Count).isNull());
        for (const int state : { 0, 1, 2, 3, 5 })
            QVERIFY(!StatePicture(state).pixmap(16, 16).isNull());
        QVERIFY(StatePicture(4).isNull());
    }

    // Our own pictures are vectors: a large toolbar or a scaled screen gets a sharp picture of
    // the size it asks for, not a small one blown up.
    void OwnPicturesDrawAtAnySize()
    {
        for (const int size : { 16, 48, 128 }) {
            const QPixmap pixmap = Picture(Pic::WebActive).pixmap(size, size);
            QCOMPARE(pixmap.size(), QSize(size, size));
            QVERIFY(pixmap.toImage().pixelColor(size / 2, size / 8).alpha() > 0);
        }
    }

    void OnAndOffGlyphsDiffer_data()
    {
        QTest::addColumn<int>("off");
        QTest::addColumn<int>("on");
        QTest::newRow("monitoring") << int(Pic::MonitoringStopped) << int(Pic::MonitoringRunning);
        QTest::newRow("popup") << int(Pic::PopupOff) << int(Pic::PopupOn);
        QTest::newRow("sound") << int(Pic::SoundOff) << int(Pic::SoundOn);
        QTest::newRow("web") << int(Pic::WebStopped) << int(Pic::WebActive);
        QTest::newRow("sms") << int(Pic::SmsNotConnected) << int(Pic::SmsConnected);
    }

    void OnAndOffGlyphsDiffer()
    {
        QFETCH(int, off);
        QFETCH(int, on);
        QVERIFY(Picture(off).pixmap(16, 16).toImage() != Picture(on).pixmap(16, 16).toImage());
    }
};

QTEST_MAIN(tst_ImageList)
#include "tst_ImageList.moc"
