#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

class QRegularExpressionValidator;

namespace Framework {

// Line edit that can hold its input to a regular expression and keeps the UTF-8 size
// of its text within maxLength() bytes.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);

    // An empty pattern removes the check.
    void setRegularExpression(const QString& pattern);
    QString regularExpression() const { return regularExpressionPattern; }

public slots:
    // False exactly when a pattern is set and found nowhere in text.
    bool onTextChange(QString text);
    void setChangedText();

signals:
    void isInvalid();

private:
    QString changedText;
    QString regularExpressionPattern;
    int changedCursorPosition = 0;
    QRegularExpression expression;
    QPointer<QRegularExpressionValidator> ownValidator;
    // Set while setChangedText() puts the shortened text back: the cursor it will get.
    int restoringCursor = -1;
};

} // namespace Framework
