#include "configuration.h"

#include "descriptionfile.h"
#include "deviceinfo.h"
#include "model.h"
#include "webimportparser.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>

namespace moduleKQ_57K {

namespace {

using Framework::Item;

// Host settings that hold the plug-in's built-in codes.
const char* const SettingsGroup = "KQ-57K";
const char* const ProgrammingCodeKey = "programmingCode";
const char* const ApnUserKey = "apnUser";
const char* const ApnPasswordKey = "apnPassword";
const char* const FactoryProgrammingCode = "XJ";
const char* const FactoryApnUser = "kalumbro";
const char* const FactoryApnPassword = "kalumbro";

QString builtInSetting(const char* key, const char* factoryValue)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.beginGroup(QLatin1String(SettingsGroup));
    return settings.value(QLatin1String(key), QLatin1String(factoryValue)).toString();
}

// Marks every item where its current value differs from its stored one.
void compareWithStored(Item* item)
{
    for (Item* child : item->children())
        compareWithStored(child);
    item->validate(false);
}

// Whether a record holds a value other than the one the tree stores (what the unit holds), beside
// the user's pending edits: the values fromJson() would set as current ones, wherever they sit.
bool recordDiffersFromStored(const QJsonObject& record, const Item* item)
{
    const QJsonValue json = record.value(QLatin1String("_value"));
    if (!json.isUndefined() &&
        record.value(QLatin1String("_role")).toString().toUpper() != QLatin1String("DYNAMICSTATE") &&
        item->role() != Item::DYNAMICONLY && Item::variantFromJson(json) != item->storedValue())
        return true;
    for (const Item* child : item->children()) {
        const auto member = record.constFind(child->objectName());
        if (member != record.constEnd() && recordDiffersFromStored(member.value().toObject(), child))
            return true;
    }
    return false;
}

Item* findItem(Item* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (Item* child : root->children()) {
        if (child->objectName() == name)
            return child;
        if (Item* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

Configuration::Configuration(bool* ok, QObject* parent, const QString& descriptionPath)
    : QObject(parent), topItem(QStringLiteral("topItem"))
{
    Item::registerMetaTypes();
    const bool success = loadDescription(descriptionPath);
    if (ok)
        *ok = success;
    if (!success)
        return;
    usersModel = new Framework::Model(users, true);
    inputsModel = new Framework::Model(inputs, true);
    outputsModel = new Framework::Model(outputs, true);
    textsModel = new Framework::Model(texts, true);
    informationsModel = new Framework::Model(informations, true);
    eventsModel = new Framework::Model(events, false);
}

Configuration::~Configuration()
{
    // The models go before the tree they watch.
    delete usersModel;
    delete inputsModel;
    delete outputsModel;
    delete textsModel;
    delete informationsModel;
    delete eventsModel;
}

QString Configuration::factoryProgrammingCode()
{
    return builtInSetting(ProgrammingCodeKey, FactoryProgrammingCode);
}

QString Configuration::defaultApnUser()
{
    return builtInSetting(ApnUserKey, FactoryApnUser);
}

QString Configuration::defaultApnPassword()
{
    return builtInSetting(ApnPasswordKey, FactoryApnPassword);
}

bool Configuration::loadDescription(const QString& path)
{
    QJsonObject description;
    if (!Framework::readDescriptionFile(path, &description))
        return false;

    // The description leaves the built-in codes empty: they are the host's settings.
    Framework::setDescriptionDefault(description,
                                     {"settings", "settings", "programmingCodeLabel", "programmingCode"},
                                     factoryProgrammingCode());
    Framework::setDescriptionDefault(description, {"settings", "gsm", "usernameLabel", "username"},
                                     defaultApnUser());
    Framework::setDescriptionDefault(description, {"settings", "gsm", "passwordLabel", "password"},
                                     defaultApnPassword());

    const struct
    {
        const char* name;
        Item** item;
    } sections[] = {
        {"users", &users},       {"inputs", &inputs}, {"outputs", &outputs},
        {"settings", &settings}, {"texts", &texts},   {"informations", &informations},
        {"events", &events},
    };
    for (const auto& section : sections) {
        const QString name = QLatin1String(section.name);
        if (!description.contains(name)) {
            qDebug().noquote() << QStringLiteral("Json does not contain %1 object!").arg(name);
            return false;
        }
        QJsonObject member = description.value(name).toObject();
        *section.item = new Item(name, &topItem, member);
    }
    return true;
}

void Configuration::setUpdatesEnabled(bool on)
{
    for (Framework::Model* model : {usersModel, inputsModel, outputsModel, textsModel, informationsModel}) {
        if (model)
            model->setUpdatesEnabled(on);
    }
}

void Configuration::setSource(int newSource)
{
    source = newSource;

    // The unit's own number can only be typed in where no unit could report it.
    Item* column = informations ? informations->children().value(1) : nullptr;
    if (Item* phoneNumber = column ? column->children().value(11) : nullptr)
        phoneNumber->setEditable(source == SourceOffline ? Item::EditableYes : Item::EditableInherit);

    const bool remote = source == SourceRemote;
    const bool offline = source == SourceOffline;
    if (Item* time = findItem(settings, QStringLiteral("time")))
        time->setEnabled(!remote && !offline);
    if (Item* gsm = findItem(settings, QStringLiteral("gsm")))
        gsm->setEnabled(!remote);
    if (Item* none = findItem(settings, QStringLiteral("communicationNone")))
        none->setEnabled(!remote);
}

void Configuration::setDynamicConfiguration(QByteArray text)
{
    if (text.isEmpty())
        dynamicConfiguration.clear();
    else
        dynamicConfiguration = text;
}

void Configuration::setImportedConfiguration(QByteArray data, QString filter)
{
    if (data.isEmpty()) {
        importedConfiguration.clear();
        return;
    }
    importedConfiguration = data;
    importFilter = filter;
}

void Configuration::load()
{
    // A load replaces what the history or an import showed.
    beforeView.clear();
    setUpdatesEnabled(false);
    if (source != SourceOffline) {
        readAsked = true;
        emit loadSignal(&topItem);
        return;
    }
    bool differs = false;
    applyDynamicConfiguration(&differs);
    storedDiffers = differs;
    topItem.reset(0);
    setUpdatesEnabled(true);
    emit configurationLoaded(true);
    if (differs)
        emit configurationDiffers();
}

void Configuration::loaded(bool ok)
{
    // Cleared before anyone hears of the answer, so a reload asked for from there holds.
    const bool onlyDevice = deviceOnly;
    deviceOnly = false;
    readAsked = false;

    bool differs = false;
    if (ok) {
        if (!onlyDevice)
            applyDynamicConfiguration(&differs);
        topItem.reset(0);
        setUpdatesEnabled(true);
    }
    if (!onlyDevice)
        storedDiffers = differs;
    if (onlyDevice)
        emit deviceLoaded(ok);
    else
        emit configurationLoaded(ok);
    if (ok && differs)
        emit configurationDiffers();
}

void Configuration::reloadFromDevice()
{
    beforeView.clear();
    setUpdatesEnabled(false);
    deviceOnly = true;
    readAsked = true;
    emit loadSignal(&topItem);
}

bool Configuration::applyDynamicConfiguration(bool* differs)
{
    if (dynamicConfiguration.isEmpty()) {
        qDebug() << "Dynamic configuration is empty";
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(dynamicConfiguration, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Dynamic configurations json parse error!" << error.errorString()
                           << error.offset;
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "Json is not an object!";
        return false;
    }
    const QJsonObject object = document.object();
    if (object.isEmpty()) {
        qDebug() << "Json object is empty!";
        return false;
    }

    const bool offline = source == SourceOffline;
    // Compared before the record goes over the tree, with what the unit holds.
    if (differs)
        *differs = !offline && recordDiffersFromStored(object, &topItem);
    setUpdatesEnabled(false);
    topItem.fromJson(object, offline, false);
    setUpdatesEnabled(true);
    return true;
}

bool Configuration::importConfiguration()
{
    if (importedConfiguration.isEmpty()) {
        qDebug() << "Imported configuration is empty";
        return false;
    }
    enterView();
    setUpdatesEnabled(false);
    // The import replaces the whole configuration, but only as edits: what the unit holds stays
    // the stored values that "Aktuální" goes back to.
    topItem.reset(2);

    bool ok = false;
    if (importFilters().contains(importFilter)) {
        ok = WebImportParser::parse(importedConfiguration, &topItem);
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(importedConfiguration, &error);
        if (error.error != QJsonParseError::NoError) {
            // The bytes hold the programming code, the SIM PIN and the APN password: never logged.
            qDebug().noquote() << "Imported configurations json parse error!" << error.errorString()
                               << "at offset" << error.offset << "of" << importedConfiguration.size()
                               << "bytes";
        } else if (!document.isObject()) {
            qDebug() << "Json is not an object!";
        } else if (document.object().isEmpty()) {
            qDebug() << "Json object is empty!";
        } else {
            topItem.fromJson(document.object(), false, true);
            ok = true;
        }
    }
    // Marked where the import differs from what the unit holds: that is what a save writes.
    compareWithStored(&topItem);
    setUpdatesEnabled(true);
    return ok;
}

void Configuration::enterView()
{
    if (beforeView.isEmpty())
        beforeView = Framework::ValueSnapshot(&topItem);
}

void Configuration::leaveView()
{
    if (beforeView.isEmpty())
        return;
    setUpdatesEnabled(false);
    beforeView.restore();
    setUpdatesEnabled(true);
}

bool Configuration::showStoredConfiguration()
{
    if (dynamicConfiguration.isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(dynamicConfiguration);
    if (!document.isObject() || document.object().isEmpty())
        return false;
    setUpdatesEnabled(false);
    topItem.fromJson(document.object(), true, false);
    topItem.reset(0);
    setUpdatesEnabled(true);
    return true;
}

QStringList Configuration::importFilters() const
{
    return {tr("Nastavení ") + QStringLiteral("MyQUORVALEN (*.txt)"),
            tr("Nastavení z KQ-57") + QStringLiteral(" (*.kq57)")};
}

void Configuration::revert()
{
    setUpdatesEnabled(false);
    topItem.reset(0);
    setUpdatesEnabled(true);
}

void Configuration::save()
{
    // What is saved now is the configuration: a history or an import shown is taken, not left.
    // A write the unit does not take leaves it as the user's edits.
    beforeView.clear();
    if (source == SourceOffline) {
        emit configurationSaved(true);
        return;
    }
    emit saveSignal(&topItem);
}

void Configuration::saved(bool ok)
{
    importedConfiguration.clear();
    // A local save is followed by a fresh read of the unit, which gives the stored values; a
    // save the unit did not take leaves the edits marked.
    if (ok && (source == SourceRemote || source == SourceOffline)) {
        setUpdatesEnabled(false);
        topItem.apply();
        setUpdatesEnabled(true);
    }
    emit configurationSaved(ok);
}

void Configuration::setEditable(bool editable)
{
    for (Framework::Model* model : {usersModel, inputsModel, outputsModel, textsModel, informationsModel}) {
        if (model)
            model->setEditable(editable);
    }
}

} // namespace moduleKQ_57K
