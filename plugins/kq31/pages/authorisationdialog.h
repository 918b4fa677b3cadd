#pragma once

#include <QDialog>

namespace Ui {
class AuthorisationDialog;
}

// Asks for the unit's start password; the caller compares it.
class AuthorisationDialog : public QDialog
{
    Q_OBJECT
public:
    AuthorisationDialog(bool wrongCode, QWidget* parent = nullptr);
    ~AuthorisationDialog() override;

    QString code() const;

signals:
    void sendPassword();

private slots:
    void validate();
    void sendPasswordClicked();

private:
    Ui::AuthorisationDialog* ui;
};
