/*
 * Collects a password typed in hidden characters and leaves judging it to the caller. Each text
 * change runs validate, which lets OK be pressed once the text is long enough; after acceptance
 * the caller reads code(). A request to have the password sent goes out through the sendPassword
 * signal, and that handler does not close the dialog.
 */
#include "authorisationdialog.h"

#include "ui_authorisationdialog.h"

#include <QDebug>
#include <QPushButton>

namespace {
// A unit's password may have a single digit; the dialog must be able to confirm it.
constexpr int ShortestCode = 1;
constexpr int LongestCode = 8;
} // namespace

AuthorisationDialog::AuthorisationDialog(bool wrongCode, QWidget* parent)
    : QDialog(parent), ui(new Ui::AuthorisationDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Autorizace"));
    ui->label_2->setText(tr("Chybný kód!"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(ui->pcEdit, &QLineEdit::textChanged, this, &AuthorisationDialog::validate);
    connect(ui->pbSendCode, &QPushButton::clicked, this, &AuthorisationDialog::sendPasswordClicked);

    // Needed because the field starts empty and textChanged has not fired yet; without it OK could
    // confirm an empty password.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ui->label->setText(tr("Přístupové heslo") + QLatin1Char(':'));
    ui->pcEdit->setMaxLength(LongestCode);
    ui->pcEdit->setEchoMode(QLineEdit::Password);
    ui->pbSendCode->setText(tr("Poslat heslo"));

    ui->label_2->setVisible(wrongCode);
}

AuthorisationDialog::~AuthorisationDialog()
{
    delete ui;
}

QString AuthorisationDialog::code() const
{
    return ui->pcEdit->text();
}

void AuthorisationDialog::validate()
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ui->pcEdit->text().size() >= ShortestCode);
}

void AuthorisationDialog::sendPasswordClicked()
{
    qDebug() << "sendPasswordClicked";
    emit sendPassword();
}
