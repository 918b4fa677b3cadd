#pragma once

#include "deviceinfo.h"

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace core {

// Asks for a remote device's registration code and, when its plug-in needs one, its phone
// number. Cancel clears the code, which is how the caller tells it apart.
class RemoteConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    RemoteConnectionDialog(const DeviceInfo& device, bool phoneRequired, QWidget* parent = nullptr);

    // The code and the phone number as the fields hold them.
    QStringList values() const;

public slots:
    void reject() override;

private slots:
    void validateInputs();

private:
    void setupUi();
    void retranslateUi();

    QVBoxLayout* verticalLayout = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* rkEdit = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLabel* reasonLabel = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    bool phoneRequired = false;
};

} // namespace core
