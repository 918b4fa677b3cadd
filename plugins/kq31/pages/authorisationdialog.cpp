#include "authorisationdialog.h"

#include "ui_authorisationdialog.h"

AuthorisationDialog::AuthorisationDialog(bool, QWidget* parent)
    : QDialog(parent), ui(new Ui::AuthorisationDialog)
{
    ui->setupUi(this);
}

AuthorisationDialog::~AuthorisationDialog()
{
    delete ui;
}

QString AuthorisationDialog::code() const
{
    return {};
}

void AuthorisationDialog::validate() {}

void AuthorisationDialog::sendPasswordClicked()
{
    emit sendPassword();
}
