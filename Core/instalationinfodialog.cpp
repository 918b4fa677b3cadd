/*
 * Shows eight texts about an installation for editing and hands them back as one plain struct. The
 * constructor builds three groups of rows, ties the editors to a single change flag and sets the
 * captions last. A caller passes data in with setInstallation(), runs the dialog and reads the
 * result with installation(). No struct is kept in between: the editors themselves hold the data.
 */
#include "instalationinfodialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace core {

// Compares all eight fields exactly, so case and spaces count. A new field has to be added here,
// in installation() and in setInstallation(), or edits to it go unnoticed.
bool InstalationInfoDialog::Installation::operator==(const Installation& o) const
{
    return installerName == o.installerName && installerPhone == o.installerPhone &&
           installerMail == o.installerMail && userName == o.userName && userPhone == o.userPhone &&
           userMail == o.userMail && address == o.address && note == o.note;
}

namespace {
// The parent owns the new widget, so no caller deletes it.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// One labelled row of a group's form: the label and its editor, both children of the group.
template <typename Editor>
void addRow(QFormLayout* form, QLabel*& label, const char* labelName, Editor*& editor, const char* editorName)
{
    // label and editor are references to the caller's pointers, so this line and the next fill the
    // members. form->parentWidget() is the group box only because each form is constructed on its
    // group box.
    label = named<QLabel>(form->parentWidget(), labelName);
    editor = named<Editor>(form->parentWidget(), editorName);
    form->addRow(label, editor);
}
} // namespace

InstalationInfoDialog::InstalationInfoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("core__InstalationInfoDialog"));
    resize(400, 351);
    setStyleSheet(QStringLiteral("QDialog {background-color: #AAE0FF;}"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);

    m_installerGroupBox = named<QGroupBox>(this, "installerGroupBox");
    auto* installerForm = new QFormLayout(m_installerGroupBox);
    addRow(installerForm, m_installerNameLabel, "installerNameLabel", m_installerNameLineEdit,
           "installerNameLineEdit");
    addRow(installerForm, m_installerPhoneLabel, "installerPhoneLabel", m_installerPhoneLineEdit,
           "installerPhoneLineEdit");
    addRow(installerForm, m_installerEmailLabel, "installerEmailLabel", m_installerEmailLineEdit,
           "installerEmailLineEdit");
    layout->addWidget(m_installerGroupBox);

    m_userGroupBox = named<QGroupBox>(this, "userGroupBox");
    auto* userForm = new QFormLayout(m_userGroupBox);
    addRow(userForm, m_userNameLabel, "userNameLabel", m_userNameLineEdit, "userNameLineEdit");
    addRow(userForm, m_userPhoneLabel, "userPhoneLabel", m_userPhoneLineEdit, "userPhoneLineEdit");
    addRow(userForm, m_userEmailLabel, "userEmailLabel", m_userEmailLineEdit, "userEmailLineEdit");
    layout->addWidget(m_userGroupBox);

    m_instalationGroupBox = named<QGroupBox>(this, "instalationGroupBox");
    auto* installationForm = new QFormLayout(m_instalationGroupBox);
    addRow(installationForm, m_installationAddressLabel, "installationAddressLabel",
           m_installationAddressLineEdit, "installationAddressLineEdit");
    addRow(installationForm, m_installationNoteLabel, "installationNoteLabel",
           m_installationNotePlainTextEdit, "installationNotePlainTextEdit");
    // Stretch 1 gives this group the extra height when the dialog grows, which makes room for the
    // multi-line note.
    layout->addWidget(m_instalationGroupBox, 1);

    m_buttonBox = named<QDialogButtonBox>(this, "buttonBox");
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel only sets the dialog's result. The editors keep what was typed, and installation()
    // would still return it.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QLineEdit* edit :
         {m_installerNameLineEdit, m_installerPhoneLineEdit, m_installerEmailLineEdit, m_userNameLineEdit,
          m_userPhoneLineEdit, m_userEmailLineEdit, m_installationAddressLineEdit})
        connect(edit, &QLineEdit::textChanged, this, &InstalationInfoDialog::markChanged);
    // The note is not a QLineEdit, so it cannot join the list above and needs its own connection.
    connect(m_installationNotePlainTextEdit, &QPlainTextEdit::textChanged, this,
            &InstalationInfoDialog::markChanged);

    // Uses the label and group pointers without a check, so it has to come after all rows are
    // built.
    retranslateUi();
}

InstalationInfoDialog::Installation InstalationInfoDialog::installation() const
{
    Installation i;
    i.installerName = m_installerNameLineEdit->text();
    i.installerPhone = m_installerPhoneLineEdit->text();
    i.installerMail = m_installerEmailLineEdit->text();
    i.userName = m_userNameLineEdit->text();
    i.userPhone = m_userPhoneLineEdit->text();
    i.userMail = m_userEmailLineEdit->text();
    i.address = m_installationAddressLineEdit->text();
    i.note = m_installationNotePlainTextEdit->toPlainText();
    return i;
}

void InstalationInfoDialog::setInstallation(const Installation& i)
{
    m_installerNameLineEdit->setText(i.installerName);
    m_installerPhoneLineEdit->setText(i.installerPhone);
    m_installerEmailLineEdit->setText(i.installerMail);
    m_userNameLineEdit->setText(i.userName);
    m_userPhoneLineEdit->setText(i.userPhone);
    m_userEmailLineEdit->setText(i.userMail);
    m_installationAddressLineEdit->setText(i.address);
    m_installationNotePlainTextEdit->setPlainText(i.note);
    // Filling the editors emitted textChanged; that was not the user.
    m_changed = false;
}

// Records that a text changed, not that it differs: typing a letter and deleting it again leaves
// changed() true. Comparing two Installation values tells whether they really differ.
void InstalationInfoDialog::markChanged()
{
    m_changed = true;
}

void InstalationInfoDialog::changeEvent(QEvent* event)
{
    // Qt sends LanguageChange when a translator is installed or removed, so an open dialog
    // switches its captions at once.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Sets captions only and leaves the editors alone, so a language switch does not raise the change
// flag.
void InstalationInfoDialog::retranslateUi()
{
    setWindowTitle(tr("Informace o instalaci"));
    m_installerGroupBox->setTitle(tr("Montážní firma"));
    m_installerNameLabel->setText(tr("Jméno"));
    m_installerPhoneLabel->setText(tr("Telefon"));
    m_installerEmailLabel->setText(tr("Email"));
    m_userGroupBox->setTitle(tr("Zákazník"));
    m_userNameLabel->setText(tr("Jméno"));
    m_userPhoneLabel->setText(tr("Telefon"));
    m_userEmailLabel->setText(tr("Email"));
    m_instalationGroupBox->setTitle(tr("Instalace"));
    m_installationAddressLabel->setText(tr("Umístění"));
    m_installationNoteLabel->setText(tr("Poznámka"));
}

} // namespace core
