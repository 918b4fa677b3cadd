/*
 * Tests two editor widgets. The line edit limits its text by UTF-8 bytes, not by characters, and
 * takes an over-long edit back later, in the event loop, so those results are awaited. Its pattern
 * works in two ways: a validator refuses keys that do not fit the whole pattern, while
 * onTextChange() looks for a match anywhere in the text and reports a failure through a queued
 * signal. The second widget, a label with a button, passes the button's click on as its own
 * signal.
 */
#include "lineedit.h"
#include "testenvironment.h"
#include "textboxwithbuttonwidget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>

using Framework::LineEdit;
using Framework::TextBoxWithButtonWidget;

class TestTextEditors : public QObject
{
    Q_OBJECT
private slots:
    void utf8LimitTakesBackWhatWasAdded_data();
    void utf8LimitTakesBackWhatWasAdded();
    void textSetByProgramIsCutFromTheEnd();
    void patternSearch_data();
    void patternSearch();
    void validatorHoldsTypingToWholePattern();
    void textBoxWithButton();
};

void TestTextEditors::utf8LimitTakesBackWhatWasAdded_data()
{
    // maxLength counts UTF-8 bytes: abc with č is 3 + 2 = 5, one too many for 4. The paste between
    // a and b ends as aččb, 1 + 2 + 2 + 1 = 6 bytes, with the cursor at 3 behind the part that was
    // kept.
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed"); // typed key by key
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");

    QTest::newRow("two-byte letter at the end")
        << 4 << "abc" << 3 << QString::fromUtf8("č") << QString() << "abc" << 3;
    QTest::newRow("two-byte letter fits")
        << 5 << "abc" << 3 << QString::fromUtf8("č") << QString() << QString::fromUtf8("abcč") << 4;
    // The typed letter goes, not the last one of the text.
    QTest::newRow("two-byte letter in the middle")
        << 4 << "abc" << 1 << QString::fromUtf8("č") << QString() << "abc" << 1;
    // Cut back over several turns of the event loop, each at the cursor.
    QTest::newRow("paste in the middle keeps its fitting start")
        << 6 << "ab" << 1 << QString() << QString::fromUtf8("čččč") << QString::fromUtf8("aččb") << 3;
    // The emoji takes four bytes and two QChars, so 3 + 4 = 7 is over 5. Removing a single QChar
    // would leave half a character, so both have to go.
    QTest::newRow("four-byte character goes whole")
        << 5 << "abc" << 3 << QString() << QString::fromUtf8("😀") << "abc" << 3;
    // One line: pasted line breaks go, the cursor stays after what was pasted.
    QTest::newRow("pasted line breaks go")
        << 20 << "ab" << 1 << QString() << QStringLiteral("VYP\r\nX") << "aVYPXb" << 5;
}

void TestTextEditors::utf8LimitTakesBackWhatWasAdded()
{
    QFETCH(int, maxLength);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(int, cursorAfter);

    LineEdit edit(nullptr);
    edit.setMaxLength(maxLength);
    edit.setText(start);
    // setText() leaves the cursor at the end, so the position is set after it. Recording starts
    // later still, which keeps this setup out of the list.
    edit.setCursorPosition(cursor);
    QStringList seen;
    connect(&edit, &QLineEdit::textChanged, &edit, [&seen](const QString& t) { seen << t; });

    for (const QChar c : typed) // by key events that carry the letter, as a keyboard layout sends it
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    if (!pasted.isEmpty())
        edit.insert(pasted);

    QTRY_COMPARE(edit.text(), text);
    QCOMPARE(edit.cursorPosition(), cursorAfter);
    // Nothing of the original text was lost on the way, and no broken character showed up.
    for (const QString& t : qAsConst(seen)) {
        // The edit happens at the cursor, so the parts before and after it must frame each text
        // seen: for ab with cursor 1, a in front and b behind. In the next check, half a surrogate
        // pair would not survive the trip through UTF-8.
        QVERIFY2(t.startsWith(start.left(cursor)) && t.endsWith(start.mid(cursor)), qPrintable(t));
        QVERIFY2(QString::fromUtf8(t.toUtf8()) == t, qPrintable(t));
    }
}

void TestTextEditors::textSetByProgramIsCutFromTheEnd()
{
    LineEdit edit(nullptr);
    edit.setMaxLength(4);
    edit.setText(QString::fromUtf8("ččččč"));
    QTRY_COMPARE(edit.text(), QString::fromUtf8("čč"));
    QCOMPARE(edit.text().toUtf8().size(), 4);

    // An over-long text only goes back; the pattern judges what stays.
    edit.setRegularExpression(QStringLiteral("^[a-z]*$"));
    // 12345 is five bytes against a limit of four and has no letter, yet it counts as valid, since
    // the length is judged before the pattern.
    QVERIFY(edit.onTextChange(QStringLiteral("12345")));
}

void TestTextEditors::patternSearch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no pattern") << QString() << 32767 << "anything" << true;
    // The pattern is searched for, not held against the whole text: 12 inside ab12cd is enough. In
    // the last row {0,20} can match nothing at all, so ### passes too.
    QTest::newRow("found inside the text") << "[0-9]+" << 32767 << "ab12cd" << true;
    QTest::newRow("found nowhere") << "[0-9]+" << 32767 << "abcd" << false;
    QTest::newRow("anchored, not matching") << "^\\+?[0-9]*$" << 32767 << "12a" << false;
    QTest::newRow("can match empty text") << "[0-9a-z ]{0,20}" << 32767 << "###" << true;
}

void TestTextEditors::patternSearch()
{
    QFETCH(QString, pattern);
    QFETCH(int, maxLength);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    LineEdit edit(nullptr);
    edit.setMaxLength(maxLength);
    edit.setRegularExpression(pattern);
    QCOMPARE(edit.regularExpression(), pattern);
    QSignalSpy invalid(&edit, &LineEdit::isInvalid);

    // Called directly and not by typing, so the edit itself stays empty, as the last check shows.
    QCOMPARE(edit.onTextChange(text), valid);
    // The signal is queued: it arrives after the edit has been handled.
    QCOMPARE(invalid.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(invalid.count(), valid ? 0 : 1);
    QCOMPARE(edit.text(), QString());
}

void TestTextEditors::validatorHoldsTypingToWholePattern()
{
    LineEdit edit(nullptr);
    edit.setRegularExpression(QStringLiteral("[0-9]{0,3}"));
    // The a is refused and the other keys go in, giving 123; a fourth digit would then break
    // {0,3}.
    QTest::keyClicks(&edit, QStringLiteral("1a23"));
    QCOMPARE(edit.text(), QStringLiteral("123"));
    QTest::keyClicks(&edit, QStringLiteral("4"));
    QCOMPARE(edit.text(), QStringLiteral("123"));

    // Replacing the pattern leaves one validator; an empty one removes it.
    edit.setRegularExpression(QStringLiteral("[a-z]*"));
    QCOMPARE(edit.findChildren<QRegularExpressionValidator*>().size(), 1);
    edit.setRegularExpression(QString());
    QVERIFY(!edit.validator());
    QVERIFY(edit.findChildren<QRegularExpressionValidator*>().isEmpty());
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(edit.text(), QStringLiteral("123x"));
}

void TestTextEditors::textBoxWithButton()
{
    TextBoxWithButtonWidget widget(nullptr);
    QCOMPARE(widget.objectName(), QStringLiteral("Framework__TextBoxWithButtonWidget"));
    auto* label = widget.findChild<QLabel*>(QStringLiteral("label"));
    auto* button = widget.findChild<QPushButton*>(QStringLiteral("pushButton"));
    QVERIFY(label);
    QVERIFY(button);

    // A known text, so that its clearing shows that the event was handled.
    label->setText(QStringLiteral("left over"));
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(&widget, &languageChange);
    QCOMPARE(label->text(), QString());

    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCOMPARE(button->size(), QSize(18, 18));
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->icon().pixmap(QSize(16, 16)).isNull()); // the reset image is in the resources

    QSignalSpy clicked(&widget, &TextBoxWithButtonWidget::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

MORVANE_TEST_MAIN(TestTextEditors)
#include "tst_texteditors.moc"
