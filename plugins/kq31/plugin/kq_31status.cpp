// The live status of a local session: items, page values and the host's indicators, and the
// inputs' and outputs' states.
#include "configuration.h"
#include "counter.h"
#include "kq_31.h"
#include "kq_31items.h"
#include "localconnector.h"

#include <QDebug>
#include <QLocale>
#include <QMutexLocker>

namespace moduleKQ_31 {

namespace {

using Framework::Item;

// Null for a null parent or an index beyond the children, so the fixed positions used below may be
// missing without harm.
Item* childAt(Item* parent, int index)
{
    return parent ? parent->children().value(index) : nullptr;
}

void setIfPresent(Item* item, const QVariant& value)
{
    if (item)
        item->setValue(value);
}

// One row pair of a states column: colour first, then the text.
void setStateRows(Item* column, bool first, bool second, const QString& on, const QString& off)
{
    // Row 0 belongs to the first input or relay, row 1 to the second; active is red, inactive dark
    // green.
    const bool active[] = {first, second};
    for (int row = 0; row < 2; ++row) {
        if (Item* cell = childAt(column, row)) {
            cell->setTextColor(active[row] ? Qt::red : Qt::darkGreen);
            cell->setValue(active[row] ? on : off);
        }
    }
}

} // namespace

// Spreads one status of the unit over the pages: the information column, the states of inputs and
// outputs, thermometer, thermostat and counter, and the clock field in the settings. The two
// signals at the end go out even without a configuration, since they are built from the status
// alone.
void KQ_31::deviceStatusChanged(moduleKQ_31::KQ31Status status)
{
    if (configuration) {
        const QString temperature = LocalConnector::temperatureText(status.temperature);
        const QString currentTemperature = LocalConnector::currentTemperatureText(status.temperature);
        const QString counterText = LocalConnector::counterValueText(status.counterValue, status.counterUnit);

        // The rows are found by position, so the numbers here must follow the order of the
        // children in the configuration's tree. A row that is absent is skipped.
        if (Item* values = childAt(configuration->informationsItem(), 1)) {
            setIfPresent(childAt(values, 6), status.operatorName);
            setIfPresent(childAt(values, 1), QString::number(status.signalPercent) + QLatin1Char('%'));
            setIfPresent(childAt(values, 7), status.imei);
            setIfPresent(childAt(values, 9), status.smsSentToday);
            setIfPresent(childAt(values, 0), status.mainsPower ? tr("Ano") : tr("Ne"));
            setIfPresent(childAt(values, 10), QString::number(status.batteryPercent) + QLatin1Char('%'));
            // An invalid time leaves the row empty.
            setIfPresent(childAt(values, 11),
                         status.deviceTime.isValid()
                             ? status.deviceTime.toString(LocalConnector::dateTimeDisplayFormat())
                             : QString());
            setIfPresent(childAt(values, 12), temperature + tr("[°C]"));
            setIfPresent(childAt(values, 13), LocalConnector::thermostatStateText(status.thermostatState));
            setIfPresent(childAt(values, 14), counterText);
            // The own phone number can be edited: a poll must not overwrite an unsaved edit.
            Item* ownNumber = childAt(values, 15);
            if (ownNumber && !ownNumber->flags().testFlag(Item::Changed))
                ownNumber->setValue(status.ownPhoneNumber);
        }

        setStateRows(childAt(configuration->inputsItem(), 4), status.input1Active, status.input2Active,
                     tr("Aktivní"), tr("Neaktivní"));
        setStateRows(childAt(configuration->outputsItem(), 8), status.relay1On, status.relay2On,
                     tr("Zapnuto"), tr("Vypnuto"));

        // Without a connector a default-constructed configuration stands in, from which the
        // nominal temperature text below is then made.
        const KQ31_Config linkConfig = connector ? connector->config() : KQ31_Config();
        if (Item* current = childAt(childAt(configuration->thermometerItem(), 2), 0)) {
            current->setValue(currentTemperature);
            // The bare number: the label text around it would never convert.
            bool ok = false;
            // The C locale expects a decimal point whatever the PC's regional settings are. Text
            // that is no number leaves ok false, and the background keeps the colour it had.
            const double value = QLocale::c().toDouble(temperature, &ok);
            if (ok && connector) {
                // The lower limit is outside the band and the upper one inside: with limits 5 and
                // 30, a reading of 5 turns the field yellow while 30 leaves it white.
                const bool inBand =
                    value > connector->lowerTemperatureLimit() && value <= connector->upperTemperatureLimit();
                current->setBackgroundColor(inBand ? Qt::white : Qt::yellow);
            }
        }

        Item* thermostatValues = childAt(configuration->thermostatItem(), 1);
        setIfPresent(childAt(thermostatValues, 0), currentTemperature);
        setIfPresent(childAt(thermostatValues, 1),
                     tr("Stav: ") + LocalConnector::thermostatStateText(status.thermostatState));
        setIfPresent(childAt(thermostatValues, 2),
                     LocalConnector::nominalTemperatureText(status.thermostatState, linkConfig));

        setIfPresent(childAt(childAt(configuration->counterItem(), 1), 0), counterText);

        if (Item* settings = configuration->settingsItem()) {
            // The clock field is looked up by its object name, three levels down: group, label,
            // field. Labels that carry a command are passed over together with their fields.
            for (Item* group : settings->children()) {
                for (Item* label : group->children()) {
                    if (!label->command().isEmpty())
                        continue;
                    for (Item* field : label->children()) {
                        if (field->objectName().isEmpty() || field->objectName() != QLatin1String("teCas"))
                            continue;
                        // The flag is copied under the lock and the lock released before
                        // setValue(), so whatever reacts to the new value can take the mutex
                        // itself, as typNastaveniCasuChanged does.
                        bool live = false;
                        {
                            QMutexLocker lock(&statusMutex);
                            live = liveDeviceTime;
                        }
                        if (!live)
                            continue;
                        // ISO text is the second form that setDeviceTime can parse, so the value
                        // stays readable if the user then turns to the manual time. An invalid
                        // unit time gives an empty text here, and the PC's clock is shown instead.
                        QString text = status.deviceTime.toString(Qt::ISODate);
                        if (text.isEmpty())
                            text = QDateTime::currentDateTime().toString(Qt::ISODate);
                        field->setValue(text);
                    }
                }
            }
        }
    }

    // While the thermometer or the counter function holds IN2, its level is reported as unknown,
    // whatever the status says. For example, with in2Blocked set and input2Active true the list
    // still carries IoStateUnknown in second place.
    const IoState in2 = in2Blocked ? IoStateUnknown : (status.input2Active ? IoStateActive : IoStateInactive);
    emit inputStatesSignal({status.input1Active ? IoStateActive : IoStateInactive, in2});
    emit outputStatesSignal({status.relay1On ? IoStateActive : IoStateInactive,
                             status.relay2On ? IoStateActive : IoStateInactive});
}

// Empties the thermometer, thermostat and counter readings that deviceStatusChanged fills, by the
// same positions; a reading moved in the tree has to be changed in both. The information column
// and the states of inputs and outputs are left as they are.
void KQ_31::clearLiveTexts()
{
    if (!configuration)
        return;
    if (Item* current = childAt(childAt(configuration->thermometerItem(), 2), 0)) {
        current->setValue(QString());
        // A default QColor is invalid, which takes the white or yellow of the limit check away.
        current->setBackgroundColor(QColor());
    }
    Item* thermostatValues = childAt(configuration->thermostatItem(), 1);
    for (int row = 0; row < 3; ++row)
        setIfPresent(childAt(thermostatValues, row), QString());
    setIfPresent(childAt(childAt(configuration->counterItem(), 1), 0), QString());
}

// Keeps the shown row and deviceRecord in step. If the row is missing, the record stays unchanged
// too and nothing is announced. languageFirmwarePath takes the last three characters of the stored
// version for its file name, so the text must be kept as the unit gave it.
void KQ_31::firmwareChanged(QString firmware)
{
    Item* values = configuration ? childAt(configuration->informationsItem(), 1) : nullptr;
    Item* row = childAt(values, 3);
    if (!row)
        return;
    row->setValue(firmware);
    deviceRecord.firmwareVersion = firmware;
    emit deviceInfoChanged(deviceRecord);
}

using pluginitems::childNamed;

// --- Inputs' and outputs' states ---------------------------------------------------------------

void KQ_31::setStateCells(Item* top, const QList<IoState>& states)
{
    // Both rows are read from the list below, so a shorter one is ignored as a whole.
    if (states.size() < 2)
        return;
    Item* column = childNamed(top, QStringLiteral("states"));
    for (int row = 0; row < 2; ++row) {
        Item* cell = column ? column->children().value(row) : nullptr;
        if (!cell)
            continue;
        if (states.at(row) == IoStateInactive) {
            cell->setTextColor(Qt::darkGreen);
            cell->setValue(tr("Neaktivní"));
        } else if (states.at(row) == IoStateActive) {
            cell->setTextColor(Qt::red);
            cell->setValue(tr("Aktivní"));
        } else {
            // An unknown state blanks the text alone; the colour is set anew with the next known
            // state.
            cell->setValue(QString());
        }
    }
}

void KQ_31::inputStatesChanged(QList<IoState> states)
{
    if (configuration)
        setStateCells(configuration->inputsItem(), states);
}

void KQ_31::outputStatesChanged(QList<IoState> states)
{
    if (configuration)
        setStateCells(configuration->outputsItem(), states);
}

// Two functions can claim IN2, and each claim has its own flag. The sender tells them apart: a
// signal from the counter page sets the counter's flag, while any other caller, a direct call
// included, sets the thermometer's.
void KQ_31::blockIN2(bool blocked)
{
    // A load announces both functions, the thermometer first: the counter's "off" must not
    // free IN2 while the thermometer holds it.
    if (sender() && sender() == counterPage.data())
        counterHoldsIn2 = blocked;
    else
        thermometerHoldsIn2 = blocked;
    // IN2 is free when both claims are gone: thermometer true followed by counter false still
    // leaves it blocked. deviceStatusChanged reads the result with the next status.
    in2Blocked = thermometerHoldsIn2 || counterHoldsIn2;
}

} // namespace moduleKQ_31
