#include "configuration.h"

#include "descriptionfile.h"
#include "kqconfigimportparser.h"
#include "model.h"
#include "storeddate.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>

#include <stdexcept>

namespace moduleKQ_31 {

namespace {

using Framework::Item;

const char* const SettingsGroup = "KQ-31";
const char* const DefaultPasswordKey = "defaultPassword";
const char* const FactoryPassword = "8069";

// Rows of the information table that are configuration, not live values.
bool isConfigurationInformation(const QString& name)
{
    return name == QLatin1String("ownphonenumber") || name == QLatin1String("imei");
}

// The counter's new value goes to the unit but is never read back: the stored one is no difference.
const char* const CounterNewValue = "leNewValCounter";
// Beside the items' names, which never begin with '_': when the configuration was stored.

bool isWriteOnly(const QString& name)
{
    return name == QLatin1String(CounterNewValue);
}

// Copies that a read fills from the unit but nothing edits or writes (the settings' service-SMS
// switches, which the dialog's set holds, and the PIN beside the password, which the GSM group's
// field holds): a stored copy older than an edit of the original is no difference.
bool isUnitCopy(const Item* item)
{
    const Item* parent = item->parentItem();
    const QString parentName = parent ? parent->objectName() : QString();
    return (item->objectName() == QLatin1String("gbSMSReport") && parentName == QLatin1String("settings")) ||
           (item->objectName() == QLatin1String("lPINSIM") && parentName == QLatin1String("gbPasswords"));
}

// Every value counts, wherever it sits: a radio group holds its choice beside its buttons.
bool anyChanged(const Item* item, bool insideInformations)
{
    if (item->flags().testFlag(Item::Silent) || isWriteOnly(item->objectName()) || isUnitCopy(item))
        return false;
    if (item->isChangedItself() && (!insideInformations || isConfigurationInformation(item->objectName())))
        return true;
    for (const Item* child : item->children()) {
        if (anyChanged(child, insideInformations))
            return true;
    }
    return false;
}

// Resets the values only: labels and titles keep their texts, which would otherwise come back
// untranslated when the tree is reverted.
void resetValues(Item* item, int mode)
{
    if (item->children().isEmpty()) {
        item->reset(mode);
        return;
    }
    for (Item* child : item->children())
        resetValues(child, mode);
}

bool parseObject(const QByteArray& json, const char* parseError, QJsonObject* out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The text holds the unit's password and PIN: only the error is logged.
        qDebug().noquote() << parseError << error.errorString() << error.offset;
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "Json is not an object!";
        return false;
    }
    if (document.object().isEmpty()) {
        qDebug() << "Json object is empty!";
        return false;
    }
    *out = document.object();
    return true;
}

} // namespace

Item* Configuration::findItem(Item* top, const QString& name)
{
    if (!top || top->objectName() == name)
        return top;
    for (Item* child : top->children()) {
        if (Item* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

Configuration::Configuration(bool* ok, QObject* parent, const QString& descriptionPath)
    : QObject(parent), root(QStringLiteral("topItem"))
{
    qRegisterMetaType<Item::State>("Framework::Item::State");
    const bool success = readDescription(descriptionPath);
    if (ok)
        *ok = success;
    if (success) {
        if (Item* table = m_usersItem->children().value(0))
            m_usersModel = new Framework::Model(table, true);
        m_serviceSmsItem = m_usersItem->children().value(1);
        // Nothing reads it from the unit: without a stored empty text, its field showing the
        // empty text after a load would count as an edit.
        if (Item* newValue = findItem(m_counterItem, QLatin1String(CounterNewValue)))
            newValue->setValue(QStringLiteral(""));
        linkIn2Delays();
        m_inputsModel = new Framework::Model(m_inputsItem, true);
        m_outputsModel = new Framework::Model(m_outputsItem, false);
        m_thermometerModel = new Framework::Model(m_thermometerItem, true);
        m_thermostatModel = new Framework::Model(m_thermostatItem, true);
        m_counterModel = new Framework::Model(m_counterItem, true);
        m_informationsModel = new Framework::Model(m_informationsItem, true);
        m_eventsModel = new Framework::Model(m_eventsItem, true);
    }
    importData.clear();
}

// IN2's delay is one setting of the unit that the inputs table and the thermometer page both
// show; each follows the other, or the page collected last would write its stale copy.
void Configuration::linkIn2Delays()
{
    Item* column = findItem(m_inputsItem, QStringLiteral("delay"));
    Item* inTable = column ? column->children().value(1) : nullptr;
    Item* onPage = findItem(m_thermometerItem, QStringLiteral("cbThermoDelay"));
    if (!inTable || !onPage)
        return;
    connect(inTable, &Item::valueChanged, onPage,
            [onPage](const QVariant& value) { onPage->setCurrentValue(value); });
    connect(onPage, &Item::valueChanged, inTable,
            [inTable](const QVariant& value) { inTable->setCurrentValue(value); });
}

Configuration::~Configuration()
{
    // The models go before the tree they watch.
    delete m_outputsModel;
    delete m_inputsModel;
    delete m_usersModel;
    delete m_informationsModel;
    delete m_eventsModel;
    delete m_thermometerModel;
    delete m_thermostatModel;
    delete m_counterModel;
}

QString Configuration::defaultPassword()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.beginGroup(QLatin1String(SettingsGroup));
    return settings.value(QLatin1String(DefaultPasswordKey), QLatin1String(FactoryPassword)).toString();
}

bool Configuration::readDescription(const QString& path)
{
    QJsonObject description;
    if (!Framework::readDescriptionFile(path, &description))
        return false;
    Framework::setDescriptionDefault(description, {"settings", "gbPasswords", "lPassword", "lePassword"},
                                     defaultPassword());

    const struct
    {
        const char* name;
        Item** item;
    } sections[] = {
        {"users", &m_usersItem},           {"inputs", &m_inputsItem},
        {"outputs", &m_outputsItem},       {"thermometer", &m_thermometerItem},
        {"thermostat", &m_thermostatItem}, {"counter", &m_counterItem},
        {"settings", &m_settingsItem},     {"informations", &m_informationsItem},
        {"events", &m_eventsItem},
    };
    for (const auto& section : sections) {
        const QString name = QLatin1String(section.name);
        if (!description.contains(name)) {
            qDebug().noquote() << QStringLiteral("Json does not contain %1 object!").arg(name);
            return false;
        }
        QJsonObject member = description.value(name).toObject();
        *section.item = new Item(name, &root, member);
    }
    return true;
}

void Configuration::setUpdatesEnabled(bool on)
{
    for (Framework::Model* model : {m_usersModel, m_inputsModel, m_outputsModel, m_thermometerModel,
                                    m_thermostatModel, m_informationsModel}) {
        if (model)
            model->setUpdatesEnabled(on);
    }
}

void Configuration::setConfigurationSource(ConfigurationSource newSource)
{
    source = newSource;
}

void Configuration::setDynamicConfiguration(const QByteArray& json)
{
    dynamicConfiguration = json;
}

void Configuration::setImportData(const QByteArray& data, const QString& filter)
{
    if (data.isEmpty()) {
        importData.clear();
        return;
    }
    importData = data;
    importFilter = filter;
}

void Configuration::load()
{
    // A load replaces what an import or the history showed.
    beforeImport.clear();
    beforeHistory.clear();
    setUpdatesEnabled(false);
    if (source != SourceOffline) {
        emit loadSignal(&root);
        return;
    }
    finishLoad(true);
}

void Configuration::loaded(bool ok)
{
    qDebug() << Q_FUNC_INFO;
    finishLoad(ok);
}

void Configuration::finishLoad(bool ok)
{
    bool differs = false;
    if (ok) {
        applyDynamicConfiguration(&differs);
        root.reset(0);
    }
    // The user's marked edits (of a write the unit did not take, or made before the connection)
    // over what was read; a failed read leaves the tree as it was, and they stay in it.
    if (!keptEdits.isEmpty())
        qDebug() << "Putting back" << keptEdits.putBack(&root) << "marked edits";
    setUpdatesEnabled(true);
    emit configurationLoaded(ok, differs);
}

void Configuration::keepEditsOverNextRead()
{
    // What an import or the history put over the tree is no edit; the read replaces the view.
    leaveImport();
    leaveHistory();
    beforeImport.clear();
    beforeHistory.clear();
    // In place of a failed write's record: what is still marked now is what the user has.
    keptEdits.take(&root);
}

QString Configuration::jsonToStore() const
{
    return Framework::StoredDate::jsonToStore(root, QDateTime::currentDateTimeUtc());
}

QDateTime Configuration::storedDate() const
{
    return Framework::StoredDate::of(dynamicConfiguration);
}

bool Configuration::applyDynamicConfiguration(bool* differs)
{
    if (dynamicConfiguration.isEmpty()) {
        qDebug() << "Dynamic configuration is empty";
        return true;
    }
    QJsonObject object;
    if (!parseObject(dynamicConfiguration, "Dynamic configurations json parse error!", &object))
        return false;
    const bool offline = source == SourceOffline;
    setUpdatesEnabled(false);
    root.fromJson(object, offline, false);
    // Live values (signal, clock, counters) change on every read: they are no difference.
    if (differs)
        *differs = !offline && configurationChanged();
    setUpdatesEnabled(true);
    return true;
}

bool Configuration::configurationChanged() const
{
    for (const Item* section : root.children()) {
        if (anyChanged(section, section == m_informationsItem))
            return true;
    }
    return false;
}

void Configuration::saveToDevice()
{
    // What is saved now is the configuration: an import or history shown is taken, not left.
    beforeImport.clear();
    beforeHistory.clear();
    saveFailed = false;
    if (source == SourceOffline) {
        emit configurationSaved();
        return;
    }
    emit saveSignal(&root);
}

void Configuration::saved(bool ok)
{
    saveFailed = !ok;
    if (ok) {
        keptEdits.forgetUnconfirmed();
        importData.clear();
        // The unit took the edits: they are its values now, whatever the read after the save finds.
        setUpdatesEnabled(false);
        root.apply();
        setUpdatesEnabled(true);
    } else {
        // The read that follows must not drop what the unit did not take, even where it answers
        // the edits: the unit may hold part of a write it did not take.
        keptEdits.writeNotTaken(&root);
        keptEdits.take(&root);
    }
    emit configurationSaved();
}

bool Configuration::importConfiguration()
{
    if (importData.isEmpty()) {
        qDebug() << "Imported configuration is empty";
        return true;
    }
    const QStringList filters = importFilters();
    if (!filters.isEmpty() && importFilter == filters.first()) {
        setUpdatesEnabled(false);
        KQ31_Config config = importedConfig;
        try {
            KQConfigImportParser::parseFile(importData, &config);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            qDebug().noquote() << "Vyjimka v importu dat : " + text;
            emit importDataError(text);
            setUpdatesEnabled(true);
            return false;
        }
        importedConfig = config;
        if (beforeImport.isEmpty())
            beforeImport = Framework::ValueSnapshot(&root);
        // The file replaces the whole configuration, but only as edits: what the unit holds
        // stays the stored values that "Aktuální" goes back to.
        resetValues(&root, 2);
        emit dataImported(importedConfig, &root);
        setUpdatesEnabled(true);
        return true;
    }
    QJsonObject object;
    if (!parseObject(importData, "Imported configurations json parse error!", &object)) {
        emit importDataError(tr("Neplatný formát souboru."));
        return false;
    }
    if (beforeImport.isEmpty())
        beforeImport = Framework::ValueSnapshot(&root);
    setUpdatesEnabled(false);
    root.fromJson(object, false, false);
    setUpdatesEnabled(true);
    return true;
}

void Configuration::leaveImport()
{
    if (beforeImport.isEmpty())
        return;
    setUpdatesEnabled(false);
    beforeImport.restore();
    setUpdatesEnabled(true);
}

void Configuration::enterHistory()
{
    if (beforeHistory.isEmpty())
        beforeHistory = Framework::ValueSnapshot(&root);
    bool differs = false;
    applyDynamicConfiguration(&differs);
}

void Configuration::leaveHistory()
{
    if (beforeHistory.isEmpty())
        return;
    setUpdatesEnabled(false);
    beforeHistory.restore();
    setUpdatesEnabled(true);
}

bool Configuration::showStoredConfiguration()
{
    if (dynamicConfiguration.isEmpty())
        return false;
    QJsonObject object;
    if (!parseObject(dynamicConfiguration, "Dynamic configurations json parse error!", &object))
        return false;
    setUpdatesEnabled(false);
    root.fromJson(object, true, false);
    root.reset(0);
    setUpdatesEnabled(true);
    return true;
}

QStringList Configuration::importFilters() const
{
    return {tr("Soubor KQ-31 Config") + QStringLiteral(" (*.kq3)")};
}

void Configuration::revert()
{
    setUpdatesEnabled(false);
    root.reset(0);
    setUpdatesEnabled(true);
}

void Configuration::retranslate()
{
    setUpdatesEnabled(true);
}

void Configuration::setEditable(bool editable)
{
    for (Framework::Model* model : {m_usersModel, m_inputsModel, m_outputsModel, m_thermometerModel,
                                    m_thermostatModel, m_informationsModel}) {
        if (model)
            model->setEditable(editable);
    }
}

} // namespace moduleKQ_31
