/*
 * Drives two modal question dialogs, the about box and a rich-text button with a hover menu
 * through Qt events, and checks what they show and return. Slots ending in _data fill a table, and
 * the slot named without that ending runs once per row. Modal dialogs block in exec(), so the
 * answer is queued beforehand with a zero timer and acts from the dialog's own event loop. The
 * menu tests use the real mouse pointer and place it before the button or menu has to decide.
 */
#include "aboutdialog.h"
#include "configurationsavequery.h"
#include "importsavedialog.h"
#include "richtextpushbutton.h"
#include "testenvironment.h"
#include "version.h"
#include "windowtiming.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using core::RichTextPushButton;

namespace {

// Runs `dialog` modally and lets `answer` act on it once it is up.
template <typename Dialog> int runWith(Dialog& dialog, std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, &dialog, [&dialog, answer] { answer(dialog); });
    dialog.exec();
    return dialog.code;
}

// Searches all descendants, so the depth of the layout does not matter. A missing name ends the
// run through qFatal, which is why callers use the result without a check.
RichTextPushButton* button(QWidget* dialog, const char* name)
{
    auto* b = dialog->findChild<RichTextPushButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

QString message(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->text();
}

} // namespace

class TestQuestionDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Starts from the default values and changes the hover delay alone.
        // hoverMenuTimingAndClosing later waits 50 ms to show that a disabled button opens
        // nothing; with a delay longer than that, the check would pass without proving anything.
        core::WindowTiming t;
        t.menuHoverMs = 5;
        core::WindowTiming::set(t);
    }

    void saveQueryMessage_data()
    {
        // flags is a bit set, and the rows fix which bit wins. 0x4 beats 0x2: 0x6 gives the text
        // of 0x4 and hides the save button. 0x2 beats 0x1, so 0x3 reads like 0x2. 0x8 alone gives
        // the same general text as 0.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canSave");

        QTest::newRow("none") << 0 << "Byly provedeny změny" << true;
        QTest::newRow("not stored") << 0x1 << "Databáze není uložena" << true;
        QTest::newRow("changed") << 0x2 << "Byly provedeny změny v nastavení" << true;
        QTest::newRow("changed, not stored") << 0x3 << "Byly provedeny změny v nastavení" << true;
        QTest::newRow("invalid") << 0x4 << "Nelze provést uložení. Upravte prosím zvýrazněné položky"
                                 << false;
        QTest::newRow("changed and invalid")
            << 0x6 << "Nelze provést uložení. Upravte prosím zvýrazněné položky" << false;
        QTest::newRow("access code only") << 0x8 << "Byly provedeny změny" << true;
    }

    void saveQueryMessage()
    {
        QFETCH(int, flags);
        QFETCH(QString, text);
        QFETCH(bool, canSave);
        core::ConfigurationSaveQuery query(flags);
        query.show();
        QCOMPARE(message(&query), text);
        QCOMPARE(button(&query, "saveButton")->isVisible(), canSave);
        QVERIFY(button(&query, "ignoreButton")->isVisible());
        QVERIFY(button(&query, "stornoButton")->isVisible());
        // No button has been pressed yet: the code starts as 2, the cancel answer, so a dialog
        // that goes away unanswered reads as cancelled.
        QCOMPARE(query.code, 2);
        QCOMPARE(query.objectName(), QStringLiteral("core__ConfigurationSaveQuery"));
        QVERIFY(!(query.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!query.styleSheet().isEmpty());
    }

    void answerCodes_data()
    {
        // code is the dialog's own answer and result is what exec() returns. The two do not map
        // one to one: code 2 comes with Rejected in some rows and with Accepted in another.
        QTest::addColumn<bool>("importDialog");
        QTest::addColumn<QString>("buttonName"); // empty: Escape
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");

        QTest::newRow("save: write") << false << "saveButton" << 0 << int(QDialog::Accepted);
        QTest::newRow("save: ignore") << false << "ignoreButton" << 1 << int(QDialog::Accepted);
        QTest::newRow("save: storno") << false << "stornoButton" << 2 << int(QDialog::Rejected);
        QTest::newRow("save: escape") << false << "" << 2 << int(QDialog::Rejected);
        QTest::newRow("import: device") << true << "toDeviceButton" << 0 << int(QDialog::Accepted);
        QTest::newRow("import: database and device")
            << true << "toDeviceAndDatabaseButton" << 1 << int(QDialog::Accepted);
        // Here the cancel button ends with Accepted, while Escape in the next row ends with
        // Rejected. Both leave 2 in code, so a caller has to read code to tell a cancel from an
        // answer.
        QTest::newRow("import: storno") << true << "stornoButton" << 2 << int(QDialog::Accepted);
        QTest::newRow("import: escape") << true << "" << 2 << int(QDialog::Rejected);
    }

    void answerCodes()
    {
        QFETCH(bool, importDialog);
        QFETCH(QString, buttonName);
        QFETCH(int, code);
        QFETCH(int, result);

        std::unique_ptr<QDialog> dialog;
        if (importDialog)
            dialog = std::make_unique<core::ImportSaveDialog>();
        else
            dialog = std::make_unique<core::ConfigurationSaveQuery>(0x2);
        QDialog* d = dialog.get();
        // Queued before exec(), because exec() does not return until the dialog is finished. The
        // name is captured by value, and passing d as context drops the call if the dialog is
        // destroyed first.
        QTimer::singleShot(0, d, [d, buttonName] {
            if (buttonName.isEmpty())
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(button(d, buttonName.toLatin1().constData()), Qt::LeftButton);
        });
        QCOMPARE(d->exec(), result);
        // QDialog has no code member, so the pointer is cast back to the concrete type. The cast
        // has to follow the same flag that chose the type above.
        const int answered = importDialog ? static_cast<core::ImportSaveDialog*>(d)->code
                                          : static_cast<core::ConfigurationSaveQuery*>(d)->code;
        QCOMPARE(answered, code);
    }

    void closingTheWindowCancels()
    {
        core::ConfigurationSaveQuery query(0x2);
        QTimer::singleShot(0, &query, [&query] { query.close(); });
        query.exec();
        QCOMPARE(query.code, 2);
        core::ImportSaveDialog import;
        QTimer::singleShot(0, &import, [&import] { import.close(); });
        import.exec();
        QCOMPARE(import.code, 2);
    }

    void buttonTexts()
    {
        core::ConfigurationSaveQuery query(0);
        QCOMPARE(button(&query, "saveButton")->html(),
                 QStringLiteral(
                     "<span style=\" font-size:15pt; font-weight:300; color: #0066CC\"> Zapsat změny</span>"
                     "<br><span style=\"color: #0066CC\">Akce bude pokračovat, jakmile budou změny "
                     "uloženy</span>"));
        QCOMPARE(button(&query, "stornoButton")->plainText(), QStringLiteral("Storno\nAkce bude přerušena"));
        core::ImportSaveDialog import;
        QCOMPARE(button(&import, "toDeviceAndDatabaseButton")->html(),
                 QStringLiteral("<span style=\" font-size:15pt; font-weight:300; color: #0066CC\"> "
                                "Uložit do databáze a zařízení</span>"));
    }

    void languageChangeResetsMessage()
    {
        // 0x4 starts the query with the text about highlighted items, so the general text expected
        // below can come from the event alone.
        core::ConfigurationSaveQuery query(0x4);
        core::ImportSaveDialog import;
        for (QDialog* d : {static_cast<QDialog*>(&query), static_cast<QDialog*>(&import)}) {
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(d, &change);
            QCOMPARE(message(d), QStringLiteral("Byly provedeny změny"));
        }
    }

    void richButtonSizeHint()
    {
        RichTextPushButton plain;
        plain.setText("Plain");
        QPushButton reference;
        reference.setText("Plain");
        QCOMPARE(plain.sizeHint(), reference.sizeHint());
        QCOMPARE(plain.minimumHeight(), 45);
        QCOMPARE(plain.plainText(), QStringLiteral("Plain"));

        RichTextPushButton rich;
        const QString html = RichTextPushButton::titleHtml("Title", "Second line");
        rich.setHtml(html);
        // Lays out the same markup in the same font to get the expected size independently of the
        // button. The button adds 18 to the width, and int() drops fractions: a document of 100.7
        // x 40.2 would give 118 x 40.
        QTextDocument doc;
        doc.setDefaultFont(rich.font());
        doc.setHtml(html);
        QCOMPARE(rich.sizeHint(), QSize(int(doc.size().width()) + 18, int(doc.size().height())));
        rich.show();
        QVERIFY(rich.height() >= 45);
        QCOMPARE(rich.plainText(), QStringLiteral("Title\nSecond line"));
        // The plain text, if any, never shows through.
        QCOMPARE(rich.palette().color(QPalette::Active, QPalette::ButtonText).alpha(), 0);
        QCOMPARE(rich.palette().color(QPalette::Disabled, QPalette::ButtonText).alpha(), 0);
    }

    void richButtonPaintsLabelRightOfIcon()
    {
        RichTextPushButton rich;
        rich.setFlat(true);
        rich.setHtml("<span style=\"color: #0066CC; font-size:15pt\">MMMM</span>");
        rich.resize(200, 45);
        const QImage image = rich.grab().toImage();
        // The label colour has red 0 and blue 204 and passes. A white background fails on red, and
        // an edge pixel blended half with white has red near 127 and fails as well.
        auto isBlue = [](const QColor& c) { return c.blue() > 150 && c.red() < 80; };
        // The count is split at x = 18, the width that the size hint adds. A label painted from
        // the left edge would show in the first counter; the second proves that it was painted at
        // all.
        int leftOfLabel = 0, label = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isBlue(image.pixelColor(x, y)))
                    ++(x < 18 ? leftOfLabel : label);
        QCOMPARE(leftOfLabel, 0);
        QVERIFY(label > 50);
    }

    void hoverMenu_data()
    {
        // The rows fix the rule for a button 200 wide. Past its right edge the height does not
        // matter, so (230, 60) opens the menu; within its width the pointer has to be on the
        // button, so (100, 60) does not.
        QTest::addColumn<QPoint>("pointer"); // relative to the button, which is 200 x 45
        QTest::addColumn<bool>("opens");

        QTest::newRow("on the button") << QPoint(100, 20) << true;
        QTest::newRow("left of it") << QPoint(-5, 20) << false;
        QTest::newRow("above it") << QPoint(100, -5) << false;
        QTest::newRow("below it") << QPoint(100, 60) << false;
        QTest::newRow("right of it") << QPoint(230, 20) << true;
        QTest::newRow("right and below") << QPoint(230, 60) << true;
    }

    void hoverMenu()
    {
        QFETCH(QPoint, pointer);
        QFETCH(bool, opens);

        QWidget window;
        window.setGeometry(50, 50, 400, 200);
        RichTextPushButton b(&window);
        b.setGeometry(0, 0, 200, 45);
        QMenu menu;
        menu.addAction("Otevřít");
        b.attachMenu(&menu);
        QCOMPARE(menu.objectName(), QStringLiteral("menu"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // showMenu() takes no position and judges by the real pointer, so the pointer has to be
        // moved first.
        QCursor::setPos(b.mapToGlobal(pointer));
        b.showMenu();
        QCOMPARE(menu.isVisible(), opens);
        // topRight() of a QRect is the last pixel inside it, (199, 0) here, so the menu starts on
        // the button's last column and leaves no gap between the two.
        if (opens)
            QCOMPARE(menu.pos(), b.mapToGlobal(b.rect().topRight()));
        menu.hide();
    }

    void hoverMenuTimingAndClosing()
    {
        QWidget window;
        window.setGeometry(50, 50, 400, 200);
        RichTextPushButton b(&window);
        b.setGeometry(0, 0, 200, 45);
        QMenu menu;
        menu.addAction("Otevřít");
        b.attachMenu(&menu);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCursor::setPos(b.mapToGlobal(QPoint(100, 20)));

        // Resting on the enabled button opens the menu after the delay.
        QHoverEvent enter(QEvent::HoverEnter, QPoint(100, 20), QPoint(-1, -1));
        // The event alone must not open the menu. QTRY_VERIFY then runs the event loop, which lets
        // the delay end.
        QApplication::sendEvent(&b, &enter);
        QVERIFY(!menu.isVisible());
        QTRY_VERIFY(menu.isVisible());

        // Moving over the menu keeps it open while right of the button; below it closes it.
        QCursor::setPos(b.mapToGlobal(QPoint(210, 30)));
        // Both move events carry the same local point (5, 5). What differs is the real pointer, at
        // x 210 and then at x 100 below the button, so the decision rests on the pointer and not
        // on the event.
        QMouseEvent moveRight(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &moveRight);
        QVERIFY(menu.isVisible());
        QCursor::setPos(b.mapToGlobal(QPoint(100, 60)));
        QMouseEvent moveBelow(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &moveBelow);
        QVERIFY(!menu.isVisible());

        // A disabled button never opens it.
        b.setEnabled(false);
        QCursor::setPos(b.mapToGlobal(QPoint(100, 20)));
        QApplication::sendEvent(&b, &enter);
        QTest::qWait(50);
        QVERIFY(!menu.isVisible());
    }

    // The pointer still rests on the button when its menu opens: the button stops looking hovered
    // while the menu is open and looks so again once it is gone.
    void hoverLookEndsWhileTheMenuIsOpen()
    {
        QWidget window;
        window.setGeometry(50, 50, 400, 200);
        RichTextPushButton b(&window);
        b.setGeometry(0, 0, 200, 45);
        b.setHtml(RichTextPushButton::titleHtml(QStringLiteral("Offline")));
        b.setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; }"
                                       "QPushButton:hover { background: red; }"));
        QMenu menu;
        menu.addAction("Otevřít");
        b.attachMenu(&menu);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCursor::setPos(b.mapToGlobal(QPoint(100, 20)));
        // Sets the hover state directly, so the first shot does not depend on the window system
        // delivering an enter event for the moved pointer.
        b.setAttribute(Qt::WA_UnderMouse, true);
        const QPoint spot(190, 40); // clear of the label
        const auto shade = [&] { return b.grab().toImage().pixelColor(spot); };
        QCOMPARE(shade(), QColor(Qt::red));

        b.showMenu();
        QVERIFY(menu.isVisible());
        QCOMPARE(shade(), QColor(Qt::white));
        // The pointer has stayed on the button, so hiding the menu has to bring the hover look
        // back without a new enter event from the test.
        menu.hide();
        QCOMPARE(shade(), QColor(Qt::red));
    }

    void aboutBox()
    {
        core::AboutDialog about;
        QCOMPARE(about.objectName(), QStringLiteral("core__AboutDialog"));
        QCOMPARE(about.size(), QSize(428, 212));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(about.windowTitle().isEmpty());
        auto* app = about.findChild<QLabel*>("appLabel");
        QCOMPARE(app->text(),
                 QStringLiteral("<span style=\" font-size:16pt; font-weight:300;\">Morvane</span>"
                                "&nbsp;&nbsp;&nbsp;2.1.0.035"));
        auto* build = about.findChild<QLabel*>("buildLabel");
        // The label must equal the program's own constant and also start with the number shown in
        // appLabel. That number is written out in both expectations, so they have to change
        // together.
        QCOMPARE(build->text(), QString::fromLatin1(core::buildText));
        QVERIFY(build->text().startsWith(QStringLiteral("2.1.0.035_")));
        QCOMPARE(build->styleSheet(), QStringLiteral("font: 7pt;"));
        auto* logo = about.findChild<QLabel*>("label");
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(logo->maximumSize(), QSize(128, 128));
    }
};

MORVANE_TEST_MAIN(TestQuestionDialogs)
#include "tst_questiondialogs.moc"
