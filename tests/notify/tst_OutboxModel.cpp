#include "common/DateTimeText.h"
#include "notify/OutboxModel.h"
#include "support/FixedClock.h"
#include "support/ManualTimers.h"
#include "support/ScriptedTransport.h"
#include "support/TestHome.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTest>

namespace {

const QDateTime Start(QDate(2026, 3, 2), QTime(9, 0));

void Settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

// The outbox's table follows it row by row, and its "Retry now" and "Discard" act on the
// messages of a selection.
class TestOutboxModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rowsFollowTheOutbox();
    void retryNowAndDiscardActOnTheSelection();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FixedClock> m_clock;
    ManualTimers m_timers;
    std::unique_ptr<OutboxStore> m_store;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<OutboxModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestOutboxModel::init()
{
    m_home = std::make_unique<TestHome>();
    m_clock = std::make_unique<FixedClock>(Start);
    m_store = std::make_unique<OutboxStore>(OutboxStore::DefaultPath());
    m_outbox = std::make_unique<Outbox>(*m_store, *m_clock, m_timers.Factory());
    m_outbox->SetRecipients(
        OutboxChannel::Email, { QStringLiteral("ops@test"), QStringLiteral("dev@test") });
    m_outbox->SetRecipients(OutboxChannel::Sms, { QStringLiteral("70000000000") });
    m_outbox->Resume();
    m_model = std::make_unique<OutboxModel>(*m_outbox);
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestOutboxModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_outbox.reset();
    m_store.reset();
    m_home.reset();
}

void TestOutboxModel::rowsFollowTheOutbox()
{
    m_outbox->Enqueue({ QStringLiteral("subject"), QStringLiteral("web1\ndown"),
                          QStringLiteral("sms text"), {} },
        { OutboxChannel::Email, OutboxChannel::Sms });
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(Column(*m_model, OutboxModel::ChannelColumn),
        (QStringList { "e-mail", "e-mail", "SMS" }));
    QCOMPARE(Column(*m_model, OutboxModel::RecipientColumn),
        (QStringList { "ops@test", "dev@test", "70000000000" }));
    QCOMPARE(Column(*m_model, OutboxModel::TextColumn),
        (QStringList { "web1 down", "web1 down", "sms text" }));
    QCOMPARE(m_model->index(0, OutboxModel::TextColumn).data(Qt::ToolTipRole).toString(),
        QStringLiteral("web1\ndown"));
    QCOMPARE(m_model->index(2, OutboxModel::CreatedColumn).data().toString(), DateTimeText(Start));
    QCOMPARE(m_model->headerData(OutboxModel::NextAttemptColumn, Qt::Horizontal).toString(),
        QStringLiteral("Next attempt"));

    ScriptedTransport sms(false);
    m_outbox->SetTransport(OutboxChannel::Sms, &sms);
    ScriptedTransport mail(true);
    m_outbox->SetTransport(OutboxChannel::Email, &mail);
    Settle();
    QCOMPARE(Column(*m_model, OutboxModel::AttemptsColumn), (QStringList { "1", "1", "1" }));
    QCOMPARE(Column(*m_model, OutboxModel::LastErrorColumn),
        (QStringList { "refused", "refused", "refused" }));
    QCOMPARE(m_model->index(2, OutboxModel::NextAttemptColumn).data().toString(),
        DateTimeText(Start.addSecs(30)));

    sms.Accepts = true;
    m_outbox->RetryNow({ m_model->IdAt(2) });
    Settle();
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(Column(*m_model, OutboxModel::ChannelColumn), (QStringList { "e-mail", "e-mail" }));

    // A day later both are given up and say so.
    m_clock->Set(Start.addDays(1));
    m_outbox->Pump();
    QCOMPARE(Column(*m_model, OutboxModel::NextAttemptColumn),
        (QStringList { "Given up", "Given up" }));
}

void TestOutboxModel::retryNowAndDiscardActOnTheSelection()
{
    m_outbox->Enqueue({ QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("t"), {} },
        { OutboxChannel::Email, OutboxChannel::Sms });
    m_clock->Set(Start.addDays(1));
    m_outbox->Pump();
    QCOMPARE(m_outbox->Counters().GivenUpWaiting, 3);

    QItemSelectionModel selection(m_model.get());
    selection.select(m_model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(m_model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(m_model->IdsOf(selection.selectedIndexes()).size(), 2);
    m_model->Discard(selection.selectedIndexes());
    QCOMPARE(Column(*m_model, OutboxModel::RecipientColumn), QStringList { "dev@test" });

    // A message given up and tried again gets a new day before it is given up again.
    ScriptedTransport mail(true);
    m_outbox->SetTransport(OutboxChannel::Email, &mail);
    m_model->RetryNow({ m_model->index(0, OutboxModel::TextColumn) });
    Settle();
    QCOMPARE(mail.Sent.size(), 1);
    QCOMPARE(m_model->index(0, OutboxModel::NextAttemptColumn).data().toString(),
        DateTimeText(Start.addDays(1).addSecs(30)));
    QCOMPARE(m_outbox->Counters().Waiting[int(OutboxChannel::Email)], 1);
}

QTEST_GUILESS_MAIN(TestOutboxModel)
#include "tst_OutboxModel.moc"
