// Loads and saves of the KQ-57K link in its worker thread while the GUI thread reads and
// paints models over the same tree. Built also with the thread checker (see tsan.sh).
#include "linkfixture.h"
#include "model.h"
#include "sectionpasses.h"
#include "testenvironment.h"

#include <QTableView>
#include <QtTest>

using Framework::Item;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
namespace S = moduleKQ_57K::SectionPasses;

namespace {
// Asks for a load or save as the device object does and serves events until the answer.
// The wait stays in this file: the thread checker's suppressions name the fixture's files,
// whose hand-overs through Qt it cannot see, and a race seen here must not fall under them.
std::optional<bool> ask(moduleKQ_57K::LocalConnector& link, const char* slot, Item* topItem)
{
    std::optional<bool> answer;
    QObject receiver;
    const auto take = [&](bool ok) { answer = ok; };
    if (qstrcmp(slot, "load") == 0)
        QObject::connect(&link, &Connector::loadedSignal, &receiver, take, Qt::QueuedConnection);
    else
        QObject::connect(&link, &Connector::savedSignal, &receiver, take, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&link, slot, Qt::QueuedConnection, Q_ARG(Framework::Item*, topItem));
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000))
        return std::nullopt;
    return answer;
}
} // namespace

class TestKq57kConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void loadAndSaveWhileModelsArePainted();
};

void TestKq57kConcurrency::loadAndSaveWhileModelsArePainted()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    kq57ktest::DescriptionTree tree;
    QVERIFY(tree.isComplete());

    // Models keep updating on purpose: the link must be safe even then.
    std::vector<std::unique_ptr<Framework::Model>> models;
    std::vector<std::unique_ptr<QTableView>> views;
    for (int section : {S::Users, S::Inputs, S::Outputs, S::Texts, S::Informations, S::Events}) {
        models.push_back(std::make_unique<Framework::Model>(tree.section(section), true));
        views.push_back(std::make_unique<QTableView>());
        views.back()->setModel(models.back().get());
        views.back()->resize(800, 600);
        views.back()->show();
    }
    int reads = 0;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (auto& model : models) {
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column)
                    model->data(model->index(row, column));
            }
        }
        for (auto& view : views)
            view->viewport()->repaint();
        ++reads;
    });
    reader.start(0);

    const int rounds = 4;
    for (int round = 1; round <= rounds; ++round) {
        unit.setConfiguration(QStringLiteral("config.user[%1].name").arg(round),
                              QStringLiteral("\"U%1\"").arg(round));
        // Every load reads the log too: the events table grows and shrinks under its view.
        const int logLines = round % 2 ? 40 : 3;
        QStringList log;
        for (int line = 0; line < logLines; ++line)
            log += QStringLiteral("A3") + QString::number(line, 16).rightJustified(2, QLatin1Char('0')) +
                   QStringLiteral("000000040D");
        unit.setEventLog(log);
        QCOMPARE(ask(fixture.connector(), "load", &tree.top), std::optional<bool>(true));
        QCOMPARE(tree.cell(S::Users, 1, round - 1)->value(), QVariant(QStringLiteral("U%1").arg(round)));
        QCOMPARE(models.back()->rowCount(), logLines);
        QCOMPARE(tree.cell(S::Events, 6, logLines - 1)->value(), QVariant(13));
        QCOMPARE(models.front()->data(1, round - 1, Qt::DisplayRole),
                 QVariant(QStringLiteral("U%1").arg(round)));

        for (int row = 0; row < 100; ++row)
            tree.cell(S::Users, 2, row)->setCurrentValue(QStringLiteral("+420%1%2").arg(round).arg(row));
        QCOMPARE(ask(fixture.connector(), "save", &tree.top), std::optional<bool>(true));
        QTRY_COMPARE(unit.configuration().value(QStringLiteral("config.user[100].phone_number")),
                     QStringLiteral("\"+420%1%2\"").arg(round).arg(99));
    }
    reader.stop();
    QVERIFY(reads > rounds);
}

MORVANE_TEST_MAIN(TestKq57kConcurrency)
#include "tst_kq57kconcurrency.moc"
