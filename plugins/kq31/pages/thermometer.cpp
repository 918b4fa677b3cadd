/*
 * Runs the temperature watch form and keeps its two limits at least LimitGap apart. Switching the
 * function swaps the two report texts and passes them on as signals with column numbers 2 and 3;
 * texts changed elsewhere come back through reportValueChanged with the same numbers. The limit
 * fields start with a wide range, and setThermometerLimits ties them together once the values have
 * been filled in.
 */
#include "thermometer.h"

#include "pictures.h"
#include "ui_thermometer.h"

#include <QDebug>

namespace moduleKQ_31 {

namespace {
// A limit read from the unit or a stored configuration must reach its field unchanged until
// the mutual bounds are applied: the unit keeps the limits as signed bytes.
constexpr int WideLowest = -128;
constexpr int WideHighest = 127;
// Smallest distance between the limits: with the upper one at 30 the lower one can reach 27.
constexpr int LimitGap = 3;

// The report delays the unit offers, index 0 first.
QStringList delayChoices()
{
    // The position is the meaning and the steps are uneven: index 5 is 1 s and index 15 is 1 min.
    // A new entry in the middle would shift every index after it.
    return {
        QStringLiteral("0.1 s"),  QStringLiteral("0.2 s"), QStringLiteral("0.3 s"), QStringLiteral("0.4 s"),
        QStringLiteral("0.5 s"),  QStringLiteral("1 s"),   QStringLiteral("2 s"),   QStringLiteral("3 s"),
        QStringLiteral("4 s"),    QStringLiteral("5 s"),   QStringLiteral("10 s"),  QStringLiteral("15 s"),
        QStringLiteral("20 s"),   QStringLiteral("25 s"),  QStringLiteral("30 s"),  QStringLiteral("1 min"),
        QStringLiteral("2 min"),  QStringLiteral("4 min"), QStringLiteral("5 min"), QStringLiteral("10 min"),
        QStringLiteral("15 min"), QStringLiteral("30 min")};
}
} // namespace

Thermometer::Thermometer(QWidget* parent) : QWidget(parent), ui(new Ui::Thermometer)
{
    // Must come before setupUi, so that the pictures are registered by the time the form is built.
    initPagePictures();
    ui->setupUi(this);
    ui->cbThermoDelay->addItems(delayChoices());
    ui->leSMSThermAct->setRegularExpression(QStringLiteral("[a-zA-Z0-9-+*/:,_.&!\\s]{0,20}"));
    ui->leSMSThermDeact->setRegularExpression(QStringLiteral("[a-zA-Z0-9-+*/:,_.&!\\s]{0,20}"));
    ui->leATH->setRange(WideLowest, WideHighest);
    ui->leATL->setRange(WideLowest, WideHighest);

    connect(ui->cbActFun, &QCheckBox::toggled, this, &Thermometer::cbActFunChanged);
    connect(ui->cbOverATH, &QCheckBox::toggled, this, &Thermometer::cbOverATHChanged);
    connect(ui->cbOverATL, &QCheckBox::toggled, this, &Thermometer::cbOverATLChanged);
    // The bounds move when a field is left, not with each key. On the way to 25 the field may hold
    // 2, which would push the lower limit's maximum down to -1.
    connect(ui->leATH, &Framework::SpinBoxConnectable::focusOut, this, &Thermometer::leATHLostFocus);
    connect(ui->leATL, &Framework::SpinBoxConnectable::focusOut, this, &Thermometer::leATLLostFocus);
    // textEdited reports only the user's own typing. Texts written by reportValueChanged therefore
    // do not echo back to their sender.
    connect(ui->leSMSThermAct, &QLineEdit::textEdited, this, &Thermometer::textSMSThermActEdited);
    connect(ui->leSMSThermDeact, &QLineEdit::textEdited, this, &Thermometer::textSMSThermDeactEdited);
}

Thermometer::~Thermometer()
{
    delete ui;
}

QString Thermometer::helpText()
{
    return tr("Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.");
}

// Works the other way round than its name suggests: true locks the activation box and false frees
// it. The other fields are left alone.
void Thermometer::enableControls(bool val)
{
    ui->cbActFun->setEnabled(!val);
}

// The upper limit wins a conflict. With 30 and 29 the lower field gets the maximum 27 and drops to
// it, and the upper field then gets the minimum 27 + 3 = 30 and stays. Call it after both values
// are in place, since from here on the bounds can alter a value being loaded.
void Thermometer::setThermometerLimits()
{
    qDebug() << "Set ATH and ATH limits";
    ui->leATL->setMaximum(ui->leATH->value() - LimitGap);
    ui->leATH->setMinimum(ui->leATL->value() + LimitGap);
}

void Thermometer::reportValueChanged(int column, const QString& text)
{
    qDebug() << "reportValueChanged - " << text;
    if (column == 2)
        ui->leSMSThermAct->setText(QVariant(text));
    else if (column == 3)
        ui->leSMSThermDeact->setText(QVariant(text));
}

// Each switch overwrites both report texts with the defaults of the new state, so a text of one's
// own must be set after the box, not before. setText does not raise textEdited, hence the explicit
// signals. A limit field stays usable with the function off while its own box is ticked.
void Thermometer::cbActFunChanged(bool val)
{
    ui->leSMSThermAct->setEnabled(val);
    ui->leSMSThermDeact->setEnabled(val);
    ui->cbThermoDelay->setEnabled(val);
    ui->leATH->setEnabled(val || ui->cbOverATH->isChecked());
    ui->leATL->setEnabled(val || ui->cbOverATL->isChecked());

    const QString activation = val ? tr("TEPLOTA MIMO MEZE") : tr("AKTIVACE IN2");
    const QString deactivation = val ? tr("TEPLOTA OK") : tr("DEAKTIVACE IN2");
    ui->leSMSThermAct->setText(QVariant(activation));
    ui->leSMSThermDeact->setText(QVariant(deactivation));
    emit textSMSReportEdited(2, activation);
    emit textSMSReportEdited(3, deactivation);
    emit ThermometerEnable(val);
}

void Thermometer::cbOverATHChanged(bool val)
{
    ui->leATH->setEnabled(val || ui->cbActFun->isChecked());
    emit OverATXChanged();
}

void Thermometer::cbOverATLChanged(bool val)
{
    ui->leATL->setEnabled(val || ui->cbActFun->isChecked());
    emit OverATXChanged();
}

// Moves only the lower field's bound: leaving this field at 20 caps the lower limit at 17.
void Thermometer::leATHLostFocus()
{
    qDebug() << "ATH Lost focus";
    ui->leATL->setMaximum(ui->leATH->value() - LimitGap);
}

void Thermometer::leATLLostFocus()
{
    qDebug() << "ATL Lost focus";
    ui->leATH->setMinimum(ui->leATL->value() + LimitGap);
}

void Thermometer::textSMSThermActEdited(const QString& val)
{
    emit textSMSReportEdited(2, val);
}

void Thermometer::textSMSThermDeactEdited(const QString& val)
{
    emit textSMSReportEdited(3, val);
}

void Thermometer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_31
