#pragma once

#include <QList>
#include <QStringList>

class QBoxLayout;
class QDialog;
class QLabel;
class QWidget;

namespace core {

class RichTextPushButton;

// Form shared by the host's small question dialogs: a question icon on the left,
// the message and a column of flat choice buttons on the right.
struct QuestionDialogForm
{
    QLabel* questionLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QList<RichTextPushButton*> buttons; // in the order of the names given to setupUi

    void setupUi(QDialog* dialog, const QString& objectName, const QStringList& buttonNames);

    // The question icon at the top of a column of its own, appended to row; returns the icon's label.
    static QLabel* addQuestionColumn(QWidget* parent, QBoxLayout* row);
};

} // namespace core
