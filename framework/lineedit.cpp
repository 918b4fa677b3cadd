#include "lineedit.h"

#include <QDebug>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace Framework {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &LineEdit::onTextChange);
}

void LineEdit::setRegularExpression(const QString& pattern)
{
    regularExpressionPattern = pattern;
    expression = QRegularExpression(pattern);
    QRegularExpressionValidator* previous = ownValidator;
    if (pattern.isEmpty()) {
        setValidator(nullptr);
    } else {
        if (!expression.isValid())
            qWarning() << "Framework::LineEdit: invalid pattern" << pattern << expression.errorString();
        ownValidator = new QRegularExpressionValidator(expression, this);
        setValidator(ownValidator);
    }
    delete previous;
}

bool LineEdit::onTextChange(QString text)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // One line: a pasted line break would reach no unit as shown (the links cannot carry
        // one), so it goes at once, the cursor staying after what was pasted.
        const int cursor = restoringCursor >= 0 ? restoringCursor : cursorPosition();
        const QString before = text.left(cursor);
        changedCursorPosition = cursor - before.count(QLatin1Char('\n')) - before.count(QLatin1Char('\r'));
        changedText = text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QTimer::singleShot(0, this, &LineEdit::setChangedText);
        return true;
    }
    if (text.toUtf8().size() > maxLength()) {
        // Take back the character just typed or pasted, the one before the cursor, and keep the
        // cursor with it; a text set by the program has its cursor at the end.
        int cursor = restoringCursor >= 0 ? restoringCursor : cursorPosition();
        if (cursor <= 0 || cursor > text.size())
            cursor = text.size();
        int length = 1;
        if (cursor >= 2 && text.at(cursor - 1).isLowSurrogate() && text.at(cursor - 2).isHighSurrogate())
            length = 2;
        changedText = text.remove(cursor - length, length);
        changedCursorPosition = cursor - length;
        QTimer::singleShot(0, this, &LineEdit::setChangedText);
        return true;
    }

    if (!regularExpressionPattern.isEmpty()) {
        // Found anywhere in the text; the validator alone judges the whole text while typing.
        if (!expression.match(text).hasMatch()) {
            QTimer::singleShot(0, this, &LineEdit::isInvalid);
            return false;
        }
    }
    return true;
}

void LineEdit::setChangedText()
{
    const int cursor = changedCursorPosition;
    restoringCursor = cursor;
    setText(changedText);
    restoringCursor = -1;
    setCursorPosition(cursor);
}

} // namespace Framework
