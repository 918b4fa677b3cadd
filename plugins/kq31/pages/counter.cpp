#include "counter.h"

#include "ui_counter.h"

namespace moduleKQ_31 {

Counter::Counter(QWidget* parent) : QWidget(parent), ui(new Ui::Counter)
{
    ui->setupUi(this);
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

void Counter::setConfigurationSource(ConfigurationSource) {}

void Counter::enableControls(bool) {}

void Counter::cbActCounterChanged(bool val)
{
    _counterActive = val;
    emit CounterEnable(val);
}

void Counter::pbResetCounterClicked() {}

void Counter::pbResetHistoryClicked() {}

void Counter::enablePBResetCounter(const QString&) {}

void Counter::adjustImpulseCountValue(const QString&) {}

} // namespace moduleKQ_31
