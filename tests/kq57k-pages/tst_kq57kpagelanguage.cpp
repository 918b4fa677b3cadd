// The KQ-57K pages follow a change of the program's language: choices, header, time
// sources and buttons take the new texts, what was chosen stays, the SMS texts localise.
#include "comboboxdelegate.h"
#include "hierarchicalheaderview.h"
#include "informations.h"
#include "modalanswerer.h"
#include "objectsconnector.h"
#include "outputs.h"
#include "pagesfixture.h"
#include "settings.h"
#include "testenvironment.h"
#include "texts.h"
#include "users.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTranslator>

using Framework::Item;

namespace {

// Reads the caption from row 0 of the header view's own header model, not from the table's model,
// so the check covers the text the hierarchical header holds after it was retexted.
QString usersHeaderText(const moduleKQ_57K::Users& users, int column)
{
    auto* header = qobject_cast<HierarchicalHeaderView*>(users.horizontalHeader());
    return header->headerModel()->index(0, column).data().toString();
}

} // namespace

class PageLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void pagesFollowTheLanguage();
};

void PageLanguageTest::pagesFollowTheLanguage()
{
    // Lives through the whole test, so that the last check on its records covers both language
    // switches.
    testsupport::ModalAnswerer answerer;
    kq57kpagestest::Tree tree;
    moduleKQ_57K::Configuration& c = tree.configuration;
    moduleKQ_57K::Users users(c.usersModel);
    moduleKQ_57K::Outputs outputs(c.outputsModel);
    moduleKQ_57K::Texts texts(c.textsModel);
    moduleKQ_57K::Informations informations(c.informationsModel);
    moduleKQ_57K::Settings settings;
    Framework::ObjectsConnector binder;
    binder.connect(&settings, c.settings->children());
    auto* timeSource = settings.findChild<QComboBox*>(QStringLiteral("timeSourceComboBox"));
    // Index 2 is chosen before the first switch and is not the index a freshly filled combo box
    // falls back to, so a choice lost in a refill would show.
    timeSource->setCurrentIndex(2);
    auto* functions = qobject_cast<Framework::ComboBoxDelegate*>(outputs.itemDelegateForColumn(2));
    QVERIFY(functions);
    users.setSmsControlEnabledForEverybody(false, false);

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(KQ57K_PAGES_QM)));
    // Installing a translator makes Qt send LanguageChange to the application, which posts it on
    // to the top-level widgets. The pages therefore take their new texts only once the event loop
    // has run, hence processEvents() before the checks.
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCoreApplication::processEvents();

    QCOMPARE(functions->choiceList(), (QStringList{"On/off", "Pulse"}));
    QCOMPARE(usersHeaderText(users, 3), QStringLiteral("Activation report"));
    QCOMPARE(usersHeaderText(users, 7), QStringLiteral("Control limit"));
    QVERIFY(users.isColumnHidden(12));
    QCOMPARE(timeSource->itemText(1), QStringLiteral("From the GSM network"));
    QCOMPARE(timeSource->currentIndex(), 2);
    QCOMPARE(settings.findChild<QCheckBox*>(QStringLiteral("passwordReveal"))->text(),
             QStringLiteral("Show"));
    QCOMPARE(informations.buttons().at(0)->text(), QStringLiteral("Installation information"));

    // In English the localised texts are the unit's own: nothing to save.
    texts.setLocalisedTexts();
    QCOMPARE(c.textsModel->item(1, 6)->value().toString(), QStringLiteral("DIALING LIMIT WAS REACHED"));
    // setLocalisedTexts() writes into the tree's items; a text equal to the stored one must leave
    // the parent without the Changed flag, or the program would see something to save.
    QVERIFY(!c.texts->flags().testFlag(Item::Changed));
    QVERIFY(texts.hasDefaultTexts());

    // With the translator gone the source texts come back, which are Czech. The same cells are
    // read again to show that the pages follow the switch in both directions, not only the first
    // time.
    QVERIFY(QCoreApplication::removeTranslator(&english));
    QCoreApplication::processEvents();
    QCOMPARE(functions->choiceList(), (QStringList{"Zapni/vypni", "Impulz"}));
    QCOMPARE(usersHeaderText(users, 3), QStringLiteral("Report aktivace"));
    QCOMPARE(timeSource->itemText(1), QStringLiteral("Z GSM sítě"));
    QCOMPARE(timeSource->currentIndex(), 2);
    QCOMPARE(informations.buttons().at(0)->text(), QStringLiteral("Informace o instalaci"));
    QVERIFY(answerer.records().isEmpty());
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
MORVANE_TEST_MAIN(PageLanguageTest)
#include "tst_kq57kpagelanguage.moc"
