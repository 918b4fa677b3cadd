#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
class QDialogButtonBox;
class QLabel;
class QLineEdit;
QT_END_NAMESPACE

namespace moduleKQ_57K {

// Asks for the programming code of a remote unit. What is typed is masked.
class AuthorisationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AuthorisationDialog(bool wrongCode, QWidget* parent = nullptr);
    ~AuthorisationDialog() override;

    QString code() const;

public slots:
    void validate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QLineEdit* pcEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

} // namespace moduleKQ_57K
