/*
 * Builds the widgets of a question dialog in code, as two columns side by side: the icon, then the
 * message above one button for each name. setupUi gets the icon column from the static
 * addQuestionColumn, which works without a form, and leaves the pointers in the struct for the
 * caller to set texts and connect buttons. The widgets belong to the dialog, not to the struct.
 */
#include "questiondialogform.h"

#include "richtextpushbutton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace core {

QLabel* QuestionDialogForm::addQuestionColumn(QWidget* parent, QBoxLayout* row)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(8, 12, 8, 0);
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("questionLabel"));
    label->setPixmap(QPixmap(QStringLiteral(":/icons/QuestionIcon.png")));
    column->addWidget(label);
    // Takes up the spare height, so the icon stays at the top however tall the right side grows.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(column);
    return label;
}

void QuestionDialogForm::setupUi(QDialog* dialog, const QString& objectName, const QStringList& buttonNames)
{
    dialog->setObjectName(objectName);
    dialog->resize(328, 192);
    dialog->setWindowTitle(QString());
    dialog->setModal(true);

    auto* outer = new QHBoxLayout(dialog);
    outer->setSpacing(0);
    // The dialog follows the size its contents ask for, so the size set above does not hold once
    // the layout is active.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);

    questionLabel = addQuestionColumn(dialog, outer);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 13, 6, 13);
    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    right->addWidget(messageLabel);
    for (const QString& name : buttonNames) {
        auto* button = new RichTextPushButton(dialog);
        button->setObjectName(name);
        button->setMinimumSize(273, 45);
        button->setMaximumHeight(45);
        button->setFlat(true);
        button->setIcon(QIcon(QStringLiteral(":/icons/arrow.png")));
        button->setMouseTracking(true);
        right->addWidget(button);
        // Appended, never cleared: an index matches buttonNames only if setupUi runs once on a
        // form.
        buttons << button;
    }
    outer->addLayout(right);
}

} // namespace core
