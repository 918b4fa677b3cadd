// The plug-in object: its life, its constant answers, and the widget with its pages and boxes.
// The search and connection are in kq_31connection.cpp, loading and saving in kq_31loadsave.cpp.
#include "kq_31.h"
#include "configuration.h"
#include "connectable.h"
#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "kq_31items.h"
#include "localconnector.h"
#include "model.h"
#include "outputs.h"
#include "pagefill.h"
#include "plugintiming.h"
#include "pushbuttonconnectable.h"
#include "settings.h"
#include "thermometer.h"
#include "thermostat.h"
#include "users.h"
#include "widget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QThread>

namespace moduleKQ_31 {

namespace pluginitems {

using Framework::Item;

// Looks at direct children only, in key order, and returns the first match. A null parent gives
// null, so the result of one lookup can be passed straight to the next.
Item* childNamed(Item* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    for (Item* child : parent->children()) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

Item* findItem(Item* top, const QString& name)
{
    return Configuration::findItem(top, name);
}

} // namespace pluginitems

using pluginitems::childNamed;

namespace {

using Framework::Item;

// The caller owns the result. Both users hold it in a unique_ptr, whose end writes pending changes
// back to the file.
QSettings* userSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                         QStringLiteral("Morvane"));
}

QMap<int, Item*> childrenOf(Item* item)
{
    return item ? item->children() : QMap<int, Item*>();
}

// Works on a copy of the child map, so the item itself keeps all its children. Null entries stay
// in the result.
QMap<int, Item*> childrenWithout(Item* item, const QString& name)
{
    QMap<int, Item*> children = childrenOf(item);
    for (auto it = children.begin(); it != children.end();) {
        // erase() returns the entry after the removed one, so the iterator is advanced by hand
        // only when nothing was removed.
        if (it.value() && it.value()->objectName() == name)
            it = children.erase(it);
        else
            ++it;
    }
    return children;
}

} // namespace

// Sets up the device record and the stored view flag only. The model, the link and the worker
// thread stay null until later calls create them, so other methods have to allow for their
// absence.
KQ_31::KQ_31() : searchWait(PluginTiming::current().firstSearchWaitMs)
{
    qDebug() << "Creating KQ_31";
    deviceRecord.type = deviceType();
    deviceRecord.vorx.port = 0;
    deviceRecord.vorx.enc = 1;
    deviceRecord.vorx.ms = true;
    deviceRecord.vorx.sessionHack = false;
    searchTimer.setSingleShot(true);

    std::unique_ptr<QSettings> settings(userSettings());
    settings->sync();
    settings->beginGroup(QStringLiteral("KQ-31"));
    if (settings->contains(QStringLiteral("extended")))
        extendedView = settings->value(QStringLiteral("extended")).toBool();
    settings->endGroup();
}

// The order matters: settings are stored, open boxes closed, the link cut off and asked to stop,
// the device closed in the worker thread, and only when that thread has ended are the model, the
// link and the thread object deleted.
KQ_31::~KQ_31()
{
    qDebug() << "Destroying KQ_31";
    // Qt deletes a plug-in instance still loaded at process exit, after the application object:
    // the settings are gone by then.
    if (QCoreApplication::instance()) {
        std::unique_ptr<QSettings> settings(userSettings());
        settings->beginGroup(QStringLiteral("KQ-31"));
        settings->setValue(QStringLiteral("extended"), extendedView);
        settings->endGroup();
    }
    // A box this object opened ends with it; its caller sees the object gone and returns.
    for (const QPointer<QMessageBox>& box : qAsConst(openBoxes)) {
        // Ends the exec() that runBox() is waiting in. Control gets back there only after this
        // destructor has finished, when its guard pointer already reads null.
        if (box)
            box->reject();
    }

    if (connector) {
        // Nothing of the link reaches this object, the model or the pages any more; a worker
        // waiting for a fill or collect pass gives up, so the thread ends without the GUI
        // thread's help.
        disconnect(connector, nullptr, this, nullptr);
        disconnect(this, nullptr, connector, nullptr);
        if (configuration) {
            disconnect(connector, nullptr, configuration, nullptr);
            disconnect(configuration, nullptr, connector, nullptr);
        }
        // Has to come before the wait below, which has no time limit: a worker still waiting for
        // the GUI thread would otherwise block it for good.
        connector->requestStop();
    }
    // Written in the worker thread and read here only after wait() has returned, so it needs no
    // lock. It stays false when no thread ran the closing step, and the device is then closed from
    // this thread.
    bool closed = false;
    if (workerThread && workerThread->isRunning() && connector) {
        // The device is closed in the link's thread, after whatever it is doing now; the
        // thread then ends itself.
        LocalConnector* link = connector;
        // The connector as context object makes the call run in the link's thread. Capturing the
        // local flag by reference holds because this function does not go on until that thread has
        // ended.
        QMetaObject::invokeMethod(
            connector,
            [link, &closed] {
                link->disconnectDevice();
                closed = true;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        workerThread->wait();
    } else if (workerThread) {
        // Reached when the thread is not running, where both calls return at once, or when it runs
        // without a link, where it only has to leave its event loop.
        workerThread->quit();
        workerThread->wait();
    }
    // The thread has stopped: the link no longer runs anywhere else.
    if (connector && !closed)
        connector->disconnectDevice();
    delete configuration;
    configuration = nullptr;
    // Allowed from this thread only because the link's own thread has stopped; a QObject must not
    // be deleted while its thread may still be delivering events to it.
    delete connector;
    connector = nullptr;
    delete workerThread;
    workerThread = nullptr;
    qDebug() << "KQ_31 destroyed";
}

// --- Constant answers ---------------------------------------------------------------------

QString KQ_31::version()
{
    return QStringLiteral("0.0.0.035");
}

DeviceInfo* KQ_31::deviceInfo()
{
    // The host gets the member itself, not a copy: it sees later changes to the record, and the
    // pointer is valid only as long as this object.
    return &deviceRecord;
}

bool KQ_31::isRemoteCapable()
{
    return false;
}

bool KQ_31::requiresPhoneNumber()
{
    return true;
}

bool KQ_31::listFirst()
{
    return false;
}

QSet<QString> KQ_31::languageBlacklist()
{
    return {QStringLiteral("ru")};
}

QString KQ_31::deviceType()
{
    return QStringLiteral("KQ-31");
}

// Both remote receivers drop their data, in line with isRemoteCapable() answering false.
void KQ_31::vorxTalkRecieved(const QByteArray&) {}

void KQ_31::vorxBulkFileRecieved(const QByteArray&) {}

QString KQ_31::variantText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Six significant digits after scaling: 21.5 gives 21500, while 1234.5678 gives
        // 1.23457e+06.
        return QString::number(value.toDouble() * 1000, 'g', 6);
    case QMetaType::QString:
        return value.toString();
    default:
        // Types not listed above, an invalid variant among them, give an empty text.
        return QString();
    }
}

bool KQ_31::fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

// --- Widget ---------------------------------------------------------------------------------

QWidget* KQ_31::createWidget()
{
    // Builds in a fixed order: the model, the hidden frame, the pages on the model, the tabs, then
    // the bindings and signal connections. Each step uses pointers set by the ones before it.
    bool ok = false;
    configuration = new Configuration(&ok);
    configuration->setConfigurationSource(source);
    if (!ok) {
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba konfigurace!"), QMessageBox::Ok);
        // quit() only asks the event loop to end, so the host still gets the null result and has
        // to cope with it. No frame or page exists at this point.
        QCoreApplication::quit();
        return nullptr;
    }

    // Parent of all the pages, which are therefore deleted together with it. It has no parent
    // here, and stays hidden until it is shown from outside this method.
    pageFrame = new Framework::Widget(false);
    pageFrame->setObjectName(QStringLiteral("Widget"));
    pageFrame->hide();

    usersPage = new Users(configuration->usersModel(), pageFrame.data());
    inputsPage = new Inputs(configuration->inputsModel(), pageFrame.data());
    outputsPage = new Outputs(configuration->outputsModel(), pageFrame.data());
    settingsPage = new Settings(pageFrame.data());
    thermometerPage = new Thermometer(pageFrame.data());
    thermostatPage = new Thermostat(pageFrame.data());
    counterPage = new Counter(pageFrame.data());
    informationsPage = new Informations(configuration->informationsModel(), pageFrame.data());

    // Without this item in the configuration the button stays unbound, while the page itself still
    // works.
    if (Item* dialog = configuration->serviceSmsItem())
        usersPage->serviceSmsButton()->connect(dialog);

    pageFrame->addTab(usersPage, configuration->usersItem());
    pageFrame->addTab(inputsPage, configuration->inputsItem());
    pageFrame->addTab(outputsPage, configuration->outputsItem());
    pageFrame->addTab(thermometerPage, configuration->thermometerItem());
    pageFrame->addTab(thermostatPage, configuration->thermostatItem());
    pageFrame->addTab(counterPage, configuration->counterItem());
    pageFrame->addTab(settingsPage, configuration->settingsItem());
    pageFrame->addTab(informationsPage, configuration->informationsItem());

    // Applies the flag that the constructor read from the user's settings; the destructor writes
    // it back.
    inputsPage->showExtended(extendedView);
    outputsPage->showExtended(extendedView);

    const struct
    {
        QWidget* page;
        Item* item;
    } forms[] = {
        {thermometerPage, configuration->thermometerItem()},
        {thermostatPage, configuration->thermostatItem()},
        {counterPage, configuration->counterItem()},
        {settingsPage, configuration->settingsItem()},
    };
    for (const auto& form : forms) {
        // The settings entry is passed over here: connecting its children in one go would take in
        // the password group too, which is bound separately below.
        if (form.item && form.item != configuration->settingsItem())
            objectsConnector.connect(form.page, childrenOf(form.item));
    }
    // The PIN beside the password is a copy the link fills; the one PIN field belongs to the GSM
    // group's item alone, or loading the copy would overwrite the PIN through the shared field.
    if (Item* settings = configuration->settingsItem()) {
        const QString passwordsName = QStringLiteral("gbPasswords");
        // Three steps: the settings without the password group, then the group box itself, then
        // the group's children without the PIN copy.
        objectsConnector.connect(settingsPage, childrenWithout(settings, passwordsName));
        Item* passwords = childNamed(settings, passwordsName);
        QObject* passwordsBox = settingsPage->findChild<QObject*>(passwordsName);
        if (passwords && passwordsBox) {
            // Only a box that is connectable is bound to the group's item; its children are
            // connected in either case.
            if (auto* box = dynamic_cast<Framework::Connectable*>(passwordsBox))
                box->connect(passwords);
            objectsConnector.connect(passwordsBox, childrenWithout(passwords, QStringLiteral("lPINSIM")));
        }
    }

    for (Item* item :
         {configuration->inputsItem(), configuration->outputsItem(), configuration->settingsItem(),
          configuration->usersItem(), configuration->thermometerItem(), configuration->thermostatItem(),
          configuration->counterItem(), configuration->informationsItem()}) {
        if (item)
            pageFrame->bindTabState(item);
    }
    // The top item stands for the whole configuration, beside the state each tab follows for its
    // own item.
    pageFrame->bindState(configuration->topItem());

    // Thermometer and counter each drive the other's enableControls, and both also reach
    // blockIN2(). A change to one direction has to be matched in the other.
    connect(thermometerPage, &Thermometer::ThermometerEnable, counterPage, &Counter::enableControls);
    connect(thermometerPage, &Thermometer::ThermometerEnable, inputsPage, &Inputs::specFunction1);
    connect(thermometerPage, &Thermometer::ThermometerEnable, outputsPage, &Outputs::specFunction2);
    connect(thermometerPage, &Thermometer::ThermometerEnable, this, &KQ_31::blockIN2);
    connect(thermostatPage, &Thermostat::ThermostatEnable, outputsPage, &Outputs::specFunction1);
    connect(thermostatPage, &Thermostat::ThermostatEnable, inputsPage, &Inputs::specFunction2);
    connect(counterPage, &Counter::CounterEnable, thermometerPage, &Thermometer::enableControls);
    connect(counterPage, &Counter::CounterEnable, inputsPage, &Inputs::specFunction3);
    connect(counterPage, &Counter::CounterEnable, outputsPage, &Outputs::specFunction3);
    connect(counterPage, &Counter::CounterEnable, usersPage, &Users::specFunction3);
    connect(counterPage, &Counter::CounterEnable, this, &KQ_31::blockIN2);
    // The report and command texts run both ways between two pages: inputs with thermometer,
    // outputs with thermostat.
    connect(inputsPage, &Inputs::textValueChanged, thermometerPage, &Thermometer::reportValueChanged);
    connect(outputsPage, &Outputs::textValueChanged, thermostatPage, &Thermostat::reportValueChanged);
    connect(thermometerPage, &Thermometer::textSMSReportEdited, inputsPage, &Inputs::textSMSReportEdited);
    connect(thermostatPage, &Thermostat::textSMSCommandEdited, outputsPage, &Outputs::textSMSCommandEdited);
    connect(settingsPage, &Settings::AutoSMSActivatedChanged, usersPage, &Users::AutoSMSActivatedChanged);
    connect(pageFrame, &Framework::Widget::discardClicked, this, &KQ_31::discard);
    connect(pageFrame, &Framework::Widget::saveClicked, this, &KQ_31::saveConfiguration);
    // The slot and a signal share the name setDeviceTime; the empty qOverload picks the slot
    // without arguments. The signal that carries a time goes to the link in wireLinkToPages().
    connect(settingsPage, &Settings::setDeviceTime, this, qOverload<>(&KQ_31::setDeviceTime));
    connect(settingsPage, &Settings::typNastaveniCasuChanged, this, &KQ_31::typNastaveniCasuChanged);
    connect(this, &KQ_31::setTimeControl, settingsPage, &Settings::setTimeControl);
    connect(configuration, &Configuration::importDataError, this, &KQ_31::showErrorMsg);
    // An imported file fills the pages here, with a link or without one.
    connect(configuration, &Configuration::dataImported, this, &KQ_31::fillFromImport);
    // Queued, so that the slot runs from the event loop after the emitting code has returned, not
    // in the middle of the load.
    connect(configuration, &Configuration::configurationLoaded, this, &KQ_31::configurationLoaded,
            Qt::QueuedConnection);
    connect(configuration, &Configuration::configurationSaved, this, &KQ_31::configurationSaved);
    connect(this, &KQ_31::configurationDiffers, this, &KQ_31::enableHistory);
    connect(usersPage, &Users::servisSMSButtonPressedSignal, this, &KQ_31::showServisSMS);
    // Queued, so the mirroring runs after the directly connected receivers of the same signal.
    // With this object as context, the call is dropped once the object is gone.
    connect(
        thermometerPage, &Thermometer::OverATXChanged, this, [this] { mirrorTemperatureReports(false); },
        Qt::QueuedConnection);
    connect(counterPage, &Counter::resetCounter, this, &KQ_31::resetCounter);
    connect(counterPage, &Counter::resetCounterHistory, this, &KQ_31::resetCounterHistory);
    wirePeriphery();
    // Without a search before it (an offline session) there is no link yet; a local connect
    // makes these connections when it creates one.
    if (connector)
        wireLinkToPages();
    return pageFrame.data();
}

void KQ_31::wireLinkToPages()
{
    // Both createWidget() and a local connect can come here, whichever finds link and frame
    // present. The flag is set only when both exist and keeps a second call from doubling the
    // connections, which would run each slot twice.
    if (linkWiredToPages || !connector || !pageFrame)
        return;
    linkWiredToPages = true;
    // The pages' private slots are reached by their signatures.
    connect(thermometerPage, &Thermometer::OverATXChanged, connector, &LocalConnector::OverATXChanged);
    // Connections by signature are checked at run time only: renaming one of these slots still
    // compiles, and then gives just a warning and a dead connection.
    QObject::connect(connector, SIGNAL(setThermometerState(bool)), thermometerPage,
                     SLOT(cbActFunChanged(bool)));
    QObject::connect(connector, SIGNAL(setThermostatState(bool)), thermostatPage,
                     SLOT(cbActTermostatChanged(bool)));
    QObject::connect(connector, SIGNAL(setCounterState(bool)), counterPage, SLOT(cbActCounterChanged(bool)));
    connect(connector, &LocalConnector::setThermometerLimits, thermometerPage,
            &Thermometer::setThermometerLimits);
    // The overload with a time is this object's signal; the one without arguments is a slot and
    // must not be picked here.
    connect(this, qOverload<QDateTime>(&KQ_31::setDeviceTime), connector,
            qOverload<QDateTime>(&LocalConnector::setDeviceTime));
    connect(this, &KQ_31::switchLanguage, connector, qOverload<int>(&LocalConnector::setLang));
}

void KQ_31::loadStyle(const QString& rootPath)
{
    QFile file(rootPath + QStringLiteral("styles") + QStringLiteral("/KQ_57_Style.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A missing style file is no error for the host: the frame keeps the look it has.
        qDebug() << "Unable to open KQ-31 style file!";
        return;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    file.close();
    // The frame is null before createWidget() and again after the host has deleted it.
    if (pageFrame)
        pageFrame->setStyleSheet(sheet);
}

void KQ_31::setFrameEnabled(bool enabled)
{
    if (pageFrame)
        pageFrame->setEnabled(enabled);
}

bool KQ_31::runBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // exec() runs a nested event loop in which this object can be destroyed. The guard then reads
    // null, and no member may be used after that, which is why it is tested before the list is
    // touched again.
    QPointer<KQ_31> self(this);
    // On the heap: the plug-in's teardown closes the boxes still open.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    openBoxes.append(box);
    box->exec();
    // Deleted through the guarded pointer, which is null if the box has gone already; deleting
    // null does nothing.
    delete box.data();
    if (!self)
        return false;
    // The entry of the box just deleted reads null now. Boxes still open keep theirs, so the
    // destructor can close them.
    openBoxes.removeAll(nullptr);
    return true;
}

} // namespace moduleKQ_31
