/*
 * Asks the user for the programming password in a small modal dialog, with a red line above the
 * field when the previous code was wrong. The constructor builds the widgets, and retranslate
 * gives them their texts, then and at each language change. Every edit runs validate, which
 * switches the Ok button; after the dialog is accepted the caller reads the entry through code().
 */
#include "authorisationdialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace moduleKQ_57K {

AuthorisationDialog::AuthorisationDialog(bool wrongCode, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K__AuthorisationDialog"));
    resize(242, 76);
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(6, 6, 6, 6);

    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    QFont bold = label_2->font();
    bold.setBold(true);
    bold.setWeight(75);
    label_2->setFont(bold);
    label_2->setStyleSheet(QStringLiteral("color:red"));
    // The label always exists, so retranslate can set its text without a check; only its
    // visibility depends on wrongCode.
    label_2->setVisible(wrongCode);
    verticalLayout->addWidget(label_2);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    pcEdit = new QLineEdit(this);
    pcEdit->setObjectName(QStringLiteral("pcEdit"));
    pcEdit->setMaxLength(30);
    pcEdit->setEchoMode(QLineEdit::Password); // the code is a secret
    horizontalLayout->addWidget(pcEdit);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // The field starts empty and textChanged has not fired yet, so Ok must be disabled by hand
    // here.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    verticalLayout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pcEdit, &QLineEdit::textChanged, this, &AuthorisationDialog::validate);
    // Comes last because it writes to labels that must already exist.
    retranslate();
}

AuthorisationDialog::~AuthorisationDialog() = default;

QString AuthorisationDialog::code() const
{
    return pcEdit->text();
}

void AuthorisationDialog::validate()
{
    // At least two characters are needed: "1" leaves Ok disabled, "12" enables it. Spaces count,
    // as the text is not trimmed.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(pcEdit->text().size() > 1);
}

void AuthorisationDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when the application's translators change, so an open dialog switches
    // language at once.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void AuthorisationDialog::retranslate()
{
    setWindowTitle(tr("Autorizace"));
    label_2->setText(tr("Chybný kód!"));
    label->setText(tr("Programovací heslo") + QLatin1Char(':'));
}

} // namespace moduleKQ_57K
