/*
 * Runs the thermostat form and keeps its two SMS commands in step with the commands of output 1.
 * Edits and the texts set by a switch go out as signals with column 2 or 3, and changes made
 * elsewhere return through reportValueChanged with the same numbers.
 */
#include "thermostat.h"

#include "pictures.h"
#include "ui_thermostat.h"

#include <QCoreApplication>
#include <QDebug>

namespace moduleKQ_31 {

Thermostat::Thermostat(QWidget* parent) : QWidget(parent), ui(new Ui::Thermostat)
{
    initPagePictures();
    ui->setupUi(this);
    // The choice is known by its index and the step changes on the way: index 4 is 0.5 and index 5
    // is 1.0. Keep the order when adding entries.
    ui->cbHystereze->addItems({QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("0.3"),
                               QStringLiteral("0.4"), QStringLiteral("0.5"), QStringLiteral("1.0"),
                               QStringLiteral("2.0"), QStringLiteral("3.0"), QStringLiteral("4.0"),
                               QStringLiteral("5.0"), QStringLiteral("6.0"), QStringLiteral("7.0"),
                               QStringLiteral("8.0"), QStringLiteral("9.0")});
    ui->leSMSTC->setRegularExpression(QStringLiteral("[a-zA-Z0-9-+*/:,_.&!\\s]{0,10}"));
    ui->leSMSTE->setRegularExpression(QStringLiteral("[a-zA-Z0-9-+*/:,_.&!\\s]{0,10}"));

    connect(ui->cbActTermostat, &QCheckBox::toggled, this, &Thermostat::cbActTermostatChanged);
    connect(ui->leSMSTC, &QLineEdit::textEdited, this, &Thermostat::textSMSTCEdited);
    connect(ui->leSMSTE, &QLineEdit::textEdited, this, &Thermostat::textSMSTEEdited);
}

Thermostat::~Thermostat()
{
    delete ui;
}

QString Thermostat::helpText()
{
    return tr("Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.");
}

// Fills a field without sending the text out again, because textEdited is not raised by setText.
// Columns other than 2 and 3 are ignored.
void Thermostat::reportValueChanged(int col, const QString& val)
{
    qDebug() << "reportValueChanged - " << val;
    if (col == 2)
        ui->leSMSTC->setText(QVariant(val));
    else if (col == 3)
        ui->leSMSTE->setText(QVariant(val));
}

// Replaces both commands on every switch, so texts of one's own must be set afterwards. Listeners
// get the new texts first and ThermostatEnable last.
void Thermostat::cbActTermostatChanged(bool val)
{
    ui->leSMSTC->setEnabled(val);
    ui->leSMSTE->setEnabled(val);
    ui->leTC->setEnabled(val);
    ui->leTE->setEnabled(val);
    ui->cbHystereze->setEnabled(val);

    // Off, REL1 gets back the outputs page's own commands for output 1.
    const QString on =
        val ? tr("ZATOP") : QCoreApplication::translate("moduleKQ_31::Outputs", "ZAPNI") + QString::number(1);
    // Translated in the context of the outputs page so that both pages show the same word;
    // untranslated, the result is VYPNI1.
    const QString off =
        val ? tr("NETOP") : QCoreApplication::translate("moduleKQ_31::Outputs", "VYPNI") + QString::number(1);
    ui->leSMSTC->setText(QVariant(on));
    ui->leSMSTE->setText(QVariant(off));
    emit textSMSCommandEdited(2, on);
    emit textSMSCommandEdited(3, off);
    emit ThermostatEnable(val);
}

void Thermostat::textSMSTCEdited(const QString& val)
{
    emit textSMSCommandEdited(2, val);
}

void Thermostat::textSMSTEEdited(const QString& val)
{
    emit textSMSCommandEdited(3, val);
}

} // namespace moduleKQ_31
