/*
 * Lets the user enter or confirm a registration code and a phone number, and enables OK only while
 * both pass. The constructor builds the widgets, connects both fields to validateInputs and then
 * fills them from the device, so each change by program or by hand goes through the same check.
 * The result stays in the fields: the caller reads it with values() after the dialog closes, and
 * reject() empties the code first.
 */
#include "remoteconnectiondialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace core {

RemoteConnectionDialog::RemoteConnectionDialog(const DeviceInfo& device, bool phoneRequired, QWidget* parent)
    : QDialog(parent), phoneRequired(phoneRequired)
{
    // Must come first: everything below uses the widgets and the OK button made there.
    setupUi();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    connect(rkEdit, &QLineEdit::textChanged, this, &RemoteConnectionDialog::validateInputs);
    connect(phoneEdit, &QLineEdit::textChanged, this, &RemoteConnectionDialog::validateInputs);

    // Set after the connections, so that OK reflects the values taken over.
    rkEdit->setText(device.vorx.rk);
    // A code the device already has is shown but cannot be edited; only the phone number stays
    // open.
    if (!device.vorx.rk.isEmpty())
        rkEdit->setEnabled(false);
    phoneEdit->setText(device.vorx.phone);
    rkEdit->setCursorPosition(0);

    // Lets through an empty field or digits with an optional leading plus. A lone plus can be
    // typed as a step towards a number, and validateInputs refuses it when a phone number is
    // required.
    phoneEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(^$|^\\+?\\d+$)")), phoneEdit));
    // Empty fields emit nothing; the reason is shown from the start all the same.
    validateInputs();
}

void RemoteConnectionDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("core__RemoteConnectionDialog"));
    resize(217, 89);
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    // Keeps the dialog at the size of its contents, so it grows and shrinks as the reason line
    // appears and goes.
    verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
    verticalLayout->setContentsMargins(6, 6, 6, verticalLayout->contentsMargins().bottom());

    formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    rkEdit = new QLineEdit(this);
    rkEdit->setObjectName(QStringLiteral("rkEdit"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    phoneEdit = new QLineEdit(this);
    phoneEdit->setObjectName(QStringLiteral("phoneEdit"));
    for (QLineEdit* edit : {rkEdit, phoneEdit}) {
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setHeightForWidth(edit->sizePolicy().hasHeightForWidth());
        edit->setSizePolicy(policy);
        edit->setMaximumWidth(120);
        edit->setInputMask(QString());
        edit->setText(QString());
    }
    formLayout->setWidget(0, QFormLayout::LabelRole, label);
    formLayout->setWidget(0, QFormLayout::FieldRole, rkEdit);
    formLayout->setWidget(1, QFormLayout::LabelRole, label_2);
    formLayout->setWidget(1, QFormLayout::FieldRole, phoneEdit);
    verticalLayout->addLayout(formLayout);

    // Why OK stays disabled, so that nobody is left guessing at an invalid code.
    reasonLabel = new QLabel(this);
    reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    verticalLayout->addWidget(reasonLabel);

    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    // The labels get their texts only here, so the widgets must exist by now.
    retranslateUi();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The override, not QDialog's own slot, so that the code is cleared. As reject() is virtual,
    // Escape and closing the window come through it too.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &RemoteConnectionDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void RemoteConnectionDialog::retranslateUi()
{
    setWindowTitle(tr("Nastavení vzdálené komunikace"));
    label->setText(tr("Registrační kód:"));
    label_2->setText(tr("Telefonní číslo:"));
}

// The code comes first, then the phone number. After a cancel the first is empty while the second
// keeps its text; the OK button cannot lead to an empty code, since it needs 16 characters.
QStringList RemoteConnectionDialog::values() const
{
    return {rkEdit->text(), phoneEdit->text()};
}

void RemoteConnectionDialog::reject()
{
    // Works on a disabled field as well, so a code taken from the device is also cleared. It emits
    // textChanged, so validateInputs runs once more and disables OK.
    rkEdit->clear();
    QDialog::reject();
}

void RemoteConnectionDialog::validateInputs()
{
    // Only the shape is checked: 5 + 1 + 5 + 1 + 4 characters make 16, which puts the dashes at 5
    // and 11, as in 12345-67890-1234. The length test stands first because at() must not be called
    // beyond the end of a shorter text.
    const QString code = rkEdit->text();
    const bool codeOk =
        code.size() == 16 && code.at(5) == QLatin1Char('-') && code.at(11) == QLatin1Char('-');
    // When the plug-in needs no phone number, whatever the field holds passes. Otherwise +420 and
    // 00420 pass, while 420, a lone plus and an empty field do not.
    const QString phone = phoneEdit->text();
    const bool phoneOk =
        !phoneRequired ||
        (phone.size() > 1 && (phone.startsWith(QLatin1Char('+')) || phone.startsWith(QLatin1String("00"))));
    QStringList reasons;
    if (!codeOk)
        reasons << tr("Registrační kód musí mít tvar XXXXX-XXXXX-XXXX.");
    if (!phoneOk)
        reasons << tr("Telefonní číslo musí začínat „+“ a číslicí, nebo „00“.");
    // With both fields wrong the two reasons stand on separate lines; with none the label is
    // hidden and takes no room.
    reasonLabel->setText(reasons.join(QLatin1Char('\n')));
    reasonLabel->setVisible(!reasons.isEmpty());
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(codeOk && phoneOk);
}

} // namespace core
