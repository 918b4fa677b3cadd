/*
 * Page for the pulse counter: it holds the activation box, a new counter value with its pulses per
 * unit, and two reset buttons, and passes the user's actions on as signals. Activation and the
 * typed value together decide whether the counter reset can be pressed, so both handlers work out
 * that condition. Changes to the value or the pulses also run adjustImpulseCountValue, which keeps
 * their product within the unit's register by lowering the pulses, not the value.
 */
#include "counter.h"

#include "pictures.h"
#include "ui_counter.h"

#include <QDebug>

#include <cmath>

namespace moduleKQ_31 {

namespace {
// The unit counts in an unsigned 32-bit register: new value × pulses per unit must fit.
constexpr double CounterLimit = 4294967295.0;
constexpr int PulsesPerUnitMaximum = 10000;

bool readNumber(QString text, double& number)
{
    bool ok = false;
    number = text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}
} // namespace

Counter::Counter(QWidget* parent) : QWidget(parent), ui(new Ui::Counter)
{
    initPagePictures();
    ui->setupUi(this);
    ui->leNewValCounter->setRegularExpression(QStringLiteral("\\d{0,6}((\\.|\\,)(\\d{0,3})?)?"));
    ui->leCountUnits->setRegularExpression(QStringLiteral("[a-zA-Z0-9\\-\\+\\*\\/\\:\\,_\\.\\&\\!\\s]*"));
    _counterActive = false;
    ui->pbResetCounter->setEnabled(false);
    ui->leImpCount2Unit->setMaximum(PulsesPerUnitMaximum);

    connect(ui->cbActCounter, &QCheckBox::toggled, this, &Counter::cbActCounterChanged);
    connect(ui->pbResetCounter, &QPushButton::clicked, this, &Counter::pbResetCounterClicked);
    connect(ui->pbResetHistory, &QPushButton::clicked, this, &Counter::pbResetHistoryClicked);
    connect(ui->leNewValCounter, &QLineEdit::textChanged, this, &Counter::enablePBResetCounter);
    // Raising the pulses per unit after the value was typed must not let the product wrap either.
    // Queued: a bound lowered inside the box's own change would reach its item before that change.
    connect(
        ui->leImpCount2Unit, qOverload<int>(&QSpinBox::valueChanged), this,
        [this] { adjustImpulseCountValue(ui->leNewValCounter->text()); }, Qt::QueuedConnection);
}

Counter::~Counter()
{
    delete ui;
}

QString Counter::helpText()
{
    return tr(
        "Pro tuto funkci je nutné ke KQ-31-DIN připojit elektroměr, vodoměr, plynoměr apod. s impulzním "
        "výstupem viz obrázek");
}

void Counter::setConfigurationSource(ConfigurationSource source)
{
    ui->pbResetHistory->setEnabled(source != SourceOffline);
}

// Takes a lock flag: true disables the activation box, false frees it.
void Counter::enableControls(bool val)
{
    qDebug() << "enableControls in Counter";
    ui->cbActCounter->setEnabled(!val);
}

void Counter::cbActCounterChanged(bool val)
{
    _counterActive = val;
    ui->leCountUnits->setEnabled(val);
    ui->leNewValCounter->setEnabled(val);
    ui->leImpCount2Unit->setEnabled(val);
    const bool empty = ui->leNewValCounter->text().isEmpty();
    const bool enable = val && !empty;
    qDebug() << "val && (!this->ui->leNewValCounter->text().isEmpty())" << val << ", " << empty << " = "
             << enable;
    ui->pbResetCounter->setEnabled(enable);
    emit CounterEnable(val);
}

void Counter::pbResetCounterClicked()
{
    emit resetCounter();
}

void Counter::pbResetHistoryClicked()
{
    emit resetCounterHistory();
}

void Counter::enablePBResetCounter(const QString& val)
{
    const bool enable = _counterActive && !val.isEmpty();
    qDebug() << "this->_counterActive && (!(val.isEmpty())) " << _counterActive << ", " << !val.isEmpty()
             << " = " << enable;
    ui->pbResetCounter->setEnabled(enable);
    adjustImpulseCountValue(val);
}

void Counter::adjustImpulseCountValue(const QString& val)
{
    double value = 0;
    double pulses = 0;
    // Each call starts again from the full range, so a bound lowered earlier is lifted once the
    // product fits; empty text gives the full range too.
    int maximum = PulsesPerUnitMaximum;
    if (readNumber(val, value) && readNumber(ui->leImpCount2Unit->text(), pulses) && pulses > 0 &&
        value > CounterLimit / pulses) {
        // For 999999 at 10000 pulses the limit gives 4294.97, rounded up to 4295; less 35 and cut
        // to whole hundreds that is 4200, and 4200 × 999999 = 4199995800 fits. For values the
        // input pattern allows, the result stays at 4200 or more.
        const double quotient = std::ceil(CounterLimit / value);
        maximum = int(std::floor((quotient - 35) / 100) * 100);
    }
    // A maximum below the value lowers the value, and its item follows.
    ui->leImpCount2Unit->setMaximum(maximum);
}

} // namespace moduleKQ_31
