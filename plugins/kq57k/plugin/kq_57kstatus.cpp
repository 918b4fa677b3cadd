// The unit's live values on the pages and the host's indicators.

#include "configuration.h"
#include "kq_57k.h"
#include "localconnector.h"
#include "model.h"
#include "signatureconnect.h"

#include <QColor>
#include <QDebug>

namespace moduleKQ_57K {

namespace {

// Columns of the inputs and outputs tables and rows of the informations values.
enum InputsColumn
{
    // Table positions counted from 0. The model's setData takes the column first and the row
    // second, so these go in as its first argument.
    InputState = 5,
    InputCounter = 8,
    InputVoltage = 9
};
enum OutputsColumn
{
    OutputState = 8,
    OutputTest = 9,
    OutputCounter = 10
};
// Rows of the informations table. Their values are all written to column InformationValues through
// setInformation.
enum InformationRow
{
    VoltageRow = 0,
    RssiRow = 1,
    RegistrationRow = 2,
    FirmwareRow = 3,
    HardwareRow = 4,
    SerialRow = 5,
    OperatorRow = 6,
    ImeiRow = 7,
    CreditRow = 8,
    SmsSentRow = 9,
    ServiceSmsSentRow = 10,
    PhoneRow = 11
};
constexpr int InformationValues = 1;
// Child indexes in the settings tree, counted from 0: settingsValue uses them to reach the clock
// item that timeChanged fills.
constexpr int TimeSection = 3;
constexpr int ClockRow = 0;
constexpr int MinimumVoltageMv = 500;

// Millivolts as volts cut to whole tenths; below half a volt nothing is connected.
QString voltageText(int millivolts)
{
    // Integer division drops everything below 100 mV before the limit is tested: 12680 becomes
    // 12600 and shows as "12.6", while 480 becomes 400 and shows as "0". Negative readings also
    // end as 0.
    int tenths = (millivolts / 100) * 100;
    if (tenths < MinimumVoltageMv)
        tenths = 0;
    // The 'g' format leaves out trailing zeros, so 12000 gives "12" and not "12.0".
    return QString::number(tenths / 1000.0, 'g', 6);
}

// One pair of signature texts for connectSignature. They are looked up at run time, so renaming a
// signal or slot needs the same change in these tables.
struct StatusConnection
{
    const char* signal;
    const char* method;
};

// The live values of every session with a unit.
const StatusConnection CommonStatus[] = {
    {"inputStatesChanged(QList<IoState>)", "inputStatesSignal(QList<IoState>)"},
    {"inputStatesChanged(QList<IoState>)", "inputStatesChanged(QList<IoState>)"},
    {"outputStatesChanged(QList<IoState>)", "outputStatesSignal(QList<IoState>)"},
    {"outputStatesChanged(QList<IoState>)", "outputStatesChanged(QList<IoState>)"},
    {"outputsCountersChanged(Connector::Outputs)", "outputCountersChanged(Connector::Outputs)"},
    {"inputsCountersChanged(Connector::Inputs)", "inputCountersChanged(Connector::Inputs)"},
    {"voltageChanged(int)", "voltageChanged(int)"},
    {"rssiChanged(int)", "rssiChanged(int)"},
    {"operatorChanged(QString)", "operatorChanged(QString)"},
    {"lastCreditChanged(qint32)", "lastCreditChanged(qint32)"},
    {"smsSentChanged(int)", "smsSentChanged(int)"},
    {"serviceSmsSentChanged(int)", "serviceSmsSentChanged(int)"},
    {"imeiChanged(QString)", "imeiChanged(QString)"},
};

// Values only the local link reports.
const StatusConnection LocalStatus[] = {
    {"inputsVoltageChanged(Connector::Inputs)", "inputVoltageChanged(Connector::Inputs)"},
    {"timeChanged(QString)", "timeChanged(QString)"},
    {"protocolVersionChanged(QString)", "protocolVersionChanged(QString)"},
};

// Kept out of LocalStatus because wireStatus adds it only when the connector really is a
// LocalConnector.
const StatusConnection FirmwareStatus = {"firmwareChanged(QString)", "firmwareChanged(QString)"};

} // namespace

// Makes or breaks the connections from the same tables, so both directions cover the same pairs.
// That holds only while _connector and _source stay the same between the two calls: breaking after
// _source has left SourceLocal would skip the local pairs.
void KQ_57K::wireStatus(bool make)
{
    Connector* c = _connector;
    if (!c)
        return;
    auto apply = [&](const StatusConnection& s) {
        // The unique type keeps a repeated call from delivering each value twice. It also covers
        // timeChanged, which startTimeUpdates may connect as well.
        if (make)
            connectSignature(c, s.signal, this, s.method, Qt::UniqueConnection);
        else
            disconnectSignature(c, s.signal, this, s.method);
    };
    for (const StatusConnection& s : CommonStatus)
        apply(s);
    if (_source != SourceLocal)
        return;
    for (const StatusConnection& s : LocalStatus)
        apply(s);
    if (qobject_cast<LocalConnector*>(c))
        apply(FirmwareStatus);
}

void KQ_57K::connectStatus()
{
    if (_source != SourceLocal && _source != SourceRemote)
        return;
    wireStatus(true);
    // Asked for after the wiring, so that whatever the ping sets off finds the slots already
    // connected.
    if (_source == SourceLocal && _connected)
        emit requestPing(true);
}

void KQ_57K::disconnectStatus()
{
    if (_source != SourceLocal && _source != SourceRemote)
        return;
    // The connections go before the cells are emptied, otherwise a value emitted in between could
    // fill them again. This happens even without a model, which only the clearing needs.
    wireStatus(false);
    if (!_configuration)
        return;
    // A valid variant holding an empty string, not an invalid variant.
    const QVariant empty{QString()};
    for (int row : {0, 1})
        _configuration->outputsModel->setData(OutputCounter, row, empty, Framework::Model::StoredValueRole);
    for (int row = 0; row < 4; ++row) {
        _configuration->inputsModel->setData(InputCounter, row, empty, Framework::Model::StoredValueRole);
        _configuration->inputsModel->setData(InputVoltage, row, empty, Framework::Model::StoredValueRole);
    }
    // Only the changing values are emptied. Registration, firmware, hardware, serial number, IMEI
    // and phone stay on the page after the session, as do the last input and output states.
    for (int row : {VoltageRow, RssiRow, OperatorRow, CreditRow, SmsSentRow, ServiceSmsSentRow})
        setInformation(row, empty);
}

// Common way into the informations table. Without a model the value is dropped silently, so the
// slots that use it need no check of their own.
void KQ_57K::setInformation(int row, const QVariant& value)
{
    if (_configuration && _configuration->informationsModel)
        _configuration->informationsModel->setData(InformationValues, row, value,
                                                   Framework::Model::StoredValueRole);
}

void KQ_57K::fillDeviceInformation()
{
    setInformation(FirmwareRow, info.firmwareVersion);
    setInformation(HardwareRow, info.hardwareVersion);
    setInformation(SerialRow, info.serialNumber);
    setInformation(RegistrationRow, info.vorx.rk);
    // An empty phone number is not written, so a number already shown in the row survives.
    if (!info.vorx.phone.isEmpty())
        setInformation(PhoneRow, info.vorx.phone);
}

// A list with fewer than four states is ignored as a whole, so the rows are never updated in part;
// entries past the fourth are not read.
void KQ_57K::inputStatesChanged(QList<IoState> states)
{
    if (!_configuration || states.size() < 4)
        return;
    Framework::Model* model = _configuration->inputsModel;
    for (int row = 0; row < 4; ++row) {
        switch (states.at(row)) {
        case IoStateInactive:
            model->setData(InputState, row, QColor(Qt::darkGreen), Qt::ForegroundRole);
            model->setData(InputState, row, tr("Neaktivní"), Framework::Model::StoredValueRole);
            break;
        case IoStateActive:
            model->setData(InputState, row, QColor(Qt::red), Qt::ForegroundRole);
            model->setData(InputState, row, tr("Aktivní"), Framework::Model::StoredValueRole);
            break;
        // An unknown state keeps the text and colour of the last known one.
        case IoStateUnknown:
            break;
        default:
            qDebug() << "Unknown input state!" << int(states.at(row));
            break;
        }
    }
}

// Works like inputStatesChanged for two outputs, and also ends the wait begun by testOutput: a
// known state, on or off, enables the row's test cell again.
void KQ_57K::outputStatesChanged(QList<IoState> states)
{
    if (!_configuration || states.size() < 2)
        return;
    Framework::Model* model = _configuration->outputsModel;
    for (int row = 0; row < 2; ++row) {
        switch (states.at(row)) {
        case IoStateInactive:
            model->setData(OutputState, row, QColor(Qt::darkGreen), Qt::ForegroundRole);
            model->setData(OutputState, row, tr("Vypnut"), Framework::Model::StoredValueRole);
            model->setData(OutputTest, row, true, Framework::Model::EnabledRole);
            break;
        case IoStateActive:
            model->setData(OutputState, row, QColor(Qt::red), Qt::ForegroundRole);
            model->setData(OutputState, row, tr("Zapnut"), Framework::Model::StoredValueRole);
            model->setData(OutputTest, row, true, Framework::Model::EnabledRole);
            break;
        // Nothing is written here, so a test cell disabled by testOutput stays disabled until a
        // known state arrives.
        case IoStateUnknown:
            break;
        default:
            qDebug() << "Unknown output state!" << int(states.at(row));
            break;
        }
    }
}

void KQ_57K::outputCountersChanged(Connector::Outputs counters)
{
    if (!_configuration)
        return;
    _configuration->outputsModel->setData(OutputCounter, 0, counters.x, Framework::Model::StoredValueRole);
    _configuration->outputsModel->setData(OutputCounter, 1, counters.y, Framework::Model::StoredValueRole);
}

void KQ_57K::inputCountersChanged(Connector::Inputs counters)
{
    if (!_configuration)
        return;
    // The position in this array is the table row, so the order of the entries decides which input
    // shows which counter.
    const qint32 values[] = {counters.a, counters.b, counters.c, counters.d};
    for (int row = 0; row < 4; ++row)
        _configuration->inputsModel->setData(InputCounter, row, values[row],
                                             Framework::Model::StoredValueRole);
}

void KQ_57K::inputVoltageChanged(Connector::Inputs voltages)
{
    if (!_configuration)
        return;
    // Position is the row here too. A reading of 12680 is shown as "12.6 V", one below 500 as "0
    // V".
    const qint32 values[] = {voltages.a, voltages.b, voltages.c, voltages.d};
    for (int row = 0; row < 4; ++row)
        _configuration->inputsModel->setData(InputVoltage, row,
                                             voltageText(values[row]) + QStringLiteral(" V"),
                                             Framework::Model::StoredValueRole);
}

void KQ_57K::voltageChanged(int voltage)
{
    setInformation(VoltageRow, voltageText(voltage) + QStringLiteral("V"));
}

void KQ_57K::rssiChanged(int rssi)
{
    // Negative readings are raised to zero: -1 shows as "0%". There is no upper limit.
    setInformation(RssiRow, QString::number(qMax(0, rssi)) + QStringLiteral("%"));
}

void KQ_57K::imeiChanged(QString imei)
{
    setInformation(ImeiRow, imei);
}

void KQ_57K::operatorChanged(QString name)
{
    setInformation(OperatorRow, name);
}

void KQ_57K::lastCreditChanged(qint32 credit)
{
    setInformation(CreditRow, credit);
}

void KQ_57K::smsSentChanged(int count)
{
    setInformation(SmsSentRow, count);
}

void KQ_57K::serviceSmsSentChanged(int count)
{
    setInformation(ServiceSmsSentRow, count);
}

void KQ_57K::timeChanged(QString time)
{
    // The clock item is looked up for every update, so without a model or a matching settings row
    // the time is simply not shown.
    if (Framework::Item* clock = settingsValue(TimeSection, ClockRow))
        clock->setValue(time);
}

// The value is not used, but LocalStatus names this slot: without it connectSignature would fail,
// and in a debug build stop the program.
void KQ_57K::protocolVersionChanged(QString protocol)
{
    Q_UNUSED(protocol)
}

void KQ_57K::firmwareChanged(QString firmware)
{
    setInformation(FirmwareRow, firmware);
    // Stored before the signal goes out, because the signal carries a copy of info and listeners
    // must get the new version.
    info.firmwareVersion = firmware;
    emit deviceInfoChanged(DeviceInfo(info));
}

// Merges a newly reported record into info. A type and access code already held here win over the
// reported ones, the vorx part is always kept, and the rest comes from the report.
void KQ_57K::onDeviceInfoChange(DeviceInfo di)
{
    if (!info.type.isEmpty())
        di.type = info.type;
    // With "1234" held and "0000" reported, info keeps "1234" and the flag records the difference.
    // An empty code held here takes the reported one and leaves the flag alone.
    if (!info.accessCode.isEmpty() && info.accessCode != di.accessCode) {
        accessCodeChanged = true;
        di.accessCode = info.accessCode;
    }
    // Must precede the assignment below, which replaces the whole record and would lose the vorx
    // data.
    di.vorx = info.vorx;
    // Assigned in place: the remote connector holds a reference to info, so the object itself has
    // to stay the same.
    info = di;
    if (!info.vorx.rk.isEmpty())
        setInformation(RegistrationRow, info.vorx.rk);
    setInformation(HardwareRow, info.hardwareVersion);
    setInformation(SerialRow, info.serialNumber);
    setInformation(FirmwareRow, info.firmwareVersion);
}

void KQ_57K::testOutput(int index)
{
    // Disabled before the signal is sent, so the cell cannot be used again until
    // outputStatesChanged reports a known state. The index is both the table row and the signal's
    // argument.
    if (_configuration)
        _configuration->outputsModel->setData(OutputTest, index, false, Framework::Model::EnabledRole);
    emit testOutputSignal(index);
}

// Cuts off the clock alone; the other live values keep coming. startTimeUpdates restores it, and
// for a remote source both do nothing.
void KQ_57K::stopTimeUpdates()
{
    if (_source == SourceLocal && _connector)
        disconnectSignature(_connector, "timeChanged(QString)", this, "timeChanged(QString)");
}

void KQ_57K::startTimeUpdates()
{
    if (_source == SourceLocal && _connector)
        connectSignature(_connector, "timeChanged(QString)", this, "timeChanged(QString)",
                         Qt::UniqueConnection);
}

// Walks from section to row to the row's first child, which holds the value. value() gives null
// for an index out of range, so a missing section or row ends in nullptr, and callers must check
// for it.
Framework::Item* KQ_57K::settingsValue(int section, int row) const
{
    if (!_configuration || !_configuration->settings)
        return nullptr;
    Framework::Item* sectionItem = _configuration->settings->children().value(section);
    Framework::Item* rowItem = sectionItem ? sectionItem->children().value(row) : nullptr;
    if (!rowItem || rowItem->children().isEmpty())
        return nullptr;
    return rowItem->children().first();
}

// The same cell that fillDeviceInformation writes through PhoneRow, or null without a model.
Framework::Item* KQ_57K::phoneNumberItem() const
{
    return _configuration && _configuration->informationsModel
               ? _configuration->informationsModel->item(InformationValues, PhoneRow)
               : nullptr;
}

} // namespace moduleKQ_57K
