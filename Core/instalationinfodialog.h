#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace core {

// Who installed the device, for whom and where. Travels in the "info" entry of
// the device's database file and is edited here.
class InstalationInfoDialog : public QDialog
{
    Q_OBJECT

public:
    struct Installation
    {
        QString installerName;
        QString installerPhone;
        QString installerMail;
        QString userName;
        QString userPhone;
        QString userMail;
        QString address;
        QString note;

        bool operator==(const Installation& other) const;
        bool operator!=(const Installation& other) const { return !(*this == other); }
    };

    explicit InstalationInfoDialog(QWidget* parent = nullptr);

    Installation installation() const;
    // Fills the editors; this alone does not count as a change.
    void setInstallation(const Installation& installation);
    // True once the user typed into any editor after construction or setInstallation.
    bool changed() const { return m_changed; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void markChanged();

    QGroupBox* m_installerGroupBox = nullptr;
    QGroupBox* m_userGroupBox = nullptr;
    QGroupBox* m_instalationGroupBox = nullptr;
    QLabel* m_installerNameLabel = nullptr;
    QLabel* m_installerPhoneLabel = nullptr;
    QLabel* m_installerEmailLabel = nullptr;
    QLabel* m_userNameLabel = nullptr;
    QLabel* m_userPhoneLabel = nullptr;
    QLabel* m_userEmailLabel = nullptr;
    QLabel* m_installationAddressLabel = nullptr;
    QLabel* m_installationNoteLabel = nullptr;
    QLineEdit* m_installerNameLineEdit = nullptr;
    QLineEdit* m_installerPhoneLineEdit = nullptr;
    QLineEdit* m_installerEmailLineEdit = nullptr;
    QLineEdit* m_userNameLineEdit = nullptr;
    QLineEdit* m_userPhoneLineEdit = nullptr;
    QLineEdit* m_userEmailLineEdit = nullptr;
    QLineEdit* m_installationAddressLineEdit = nullptr;
    QPlainTextEdit* m_installationNotePlainTextEdit = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_changed = false;
};

} // namespace core
