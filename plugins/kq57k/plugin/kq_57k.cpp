/*
 * Drives a unit's session for the host: it lists the units a probe finds, builds the tabbed pages
 * over the configuration model, connects to a unit locally or through the tunnel, and takes the
 * session down again. Local links work in a worker thread, so requests leave as signals and their
 * answers are awaited in nested event loops. The connector, or the plug-in object itself, may be
 * gone after such a wait, hence the QPointer checks that follow the waits. The stages share
 * _connector, _thread, _source and the unit's record in info. The pages have to be created before
 * a connect, which wires just those that exist, and disconnectDevice serves failed connects and
 * lost links alike.
 */
#include "kq_57k.h"

#include "configuration.h"
#include "event.h"
#include "frameworktiming.h"
#include "informations.h"
#include "inputs.h"
#include "linktiming.h"
#include "localconnector.h"
#include "model.h"
#include "outputs.h"
#include "plugintiming.h"
#include "remoteconnector.h"
#include "settings.h"
#include "signatureconnect.h"
#include "texts.h"
#include "users.h"
#include "widget.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QThread>

namespace moduleKQ_57K {

namespace {

const char* const StyleResource = ":/styles/KQ_57_Style.qss";

// The timing fields a test may set, by name.
struct TimingField
{
    // Key of the field in the map given to setTimings; it is compared exactly, case included.
    const char* name;
    // At most one of the two member pointers is set. An entry with both null stands for
    // FrameworkTiming's passCheckMs, so a second entry of that kind would write to the same field.
    int LinkTiming::*link;
    int PluginTiming::*plugin;
};

// The lookup goes by name, so the order of the entries has no effect. A timing field missing here
// cannot be set by a test: setTimings refuses its name as unknown.
const TimingField TimingFields[] = {
    {"writeWaitMs", &LinkTiming::writeWaitMs, nullptr},
    {"pieceWaitMs", &LinkTiming::pieceWaitMs, nullptr},
    {"appVersionWaitMs", &LinkTiming::appVersionWaitMs, nullptr},
    {"lateOkWaitMs", &LinkTiming::lateOkWaitMs, nullptr},
    {"settleMs", &LinkTiming::settleMs, nullptr},
    {"resyncTries", &LinkTiming::resyncTries, nullptr},
    {"pollIntervalMs", &LinkTiming::pollIntervalMs, nullptr},
    {"afterRunPauseMs", &LinkTiming::afterRunPauseMs, nullptr},
    {"reopenPauseMs", &LinkTiming::reopenPauseMs, nullptr},
    {"reopenTries", &LinkTiming::reopenTries, nullptr},
    {"afterRunModeZeroPauseMs", &LinkTiming::afterRunModeZeroPauseMs, nullptr},
    {"clockOverlayMinMs", &LinkTiming::clockOverlayMinMs, nullptr},
    {"passCheckMs", nullptr, nullptr}, // the framework's, in FrameworkTiming
    {"remoteFirstAnswerMs", &LinkTiming::remoteFirstAnswerMs, nullptr},
    {"remoteCodeAnswerMs", &LinkTiming::remoteCodeAnswerMs, nullptr},
    {"remoteConfigReadMs", &LinkTiming::remoteConfigReadMs, nullptr},
    {"remoteConfigWriteMs", &LinkTiming::remoteConfigWriteMs, nullptr},
    {"remoteSaveSettleMs", &LinkTiming::remoteSaveSettleMs, nullptr},
    {"remoteResendMs", &LinkTiming::remoteResendMs, nullptr},
    {"remotePollMs", &LinkTiming::remotePollMs, nullptr},
    {"remoteLogReadMs", &LinkTiming::remoteLogReadMs, nullptr},
    {"searchWaitMs", nullptr, &PluginTiming::searchWaitMs},
};

} // namespace

KQ_57K::KQ_57K() : QObject(nullptr), _searchWait(PluginTiming::current().searchWaitMs)
{
    qDebug() << "Creating KQ_57K";
    info = DeviceInfo();
    info.type = deviceType();
    info.vorx.port = 0;
    info.vorx.enc = 1;
    info.vorx.ms = true;
    info.vorx.sessionHack = false;
    // findConnected tells a finished wait by isActive() turning false, which a repeating timer
    // would not do.
    _searchTimer.setSingleShot(true);
    registerEventMetaTypes();
    readExtendedSetting();
}

// The order matters: the connector is given up first, then the worker thread is ended, and the
// configuration is deleted last. The pages are left alone, since they belong to the host's window.
KQ_57K::~KQ_57K()
{
    qDebug() << "Destroying KQ_57K";
    writeExtendedSetting();
    if (_connector) {
        // A deferred deletion in this thread could run after the host has unloaded the library.
        if (_connector->thread() == QThread::currentThread())
            delete _connector.data();
        else
            _connector->deleteLater(); // runs as the worker thread ends
    }
    // The worker may still post a pass to the tree: it ends first, and deleting the tree then
    // drops any pass it left queued while this library is still loaded.
    stopThread();
    delete _configuration;
    _configuration = nullptr;
    qDebug() << "KQ_57K destroyed";
}

// Works on copies of the three timing sets and stores them only after the whole map has been
// accepted. With {"searchWaitMs": 50, "settleMs": "abc"} the text does not convert to a number, so
// the call returns false and searchWaitMs keeps its old value too, whichever key came first.
bool KQ_57K::setTimings(const QVariantMap& values)
{
    if (values.isEmpty()) {
        LinkTiming::reset();
        PluginTiming::reset();
        Framework::FrameworkTiming::reset();
        _searchWait = PluginTiming::current().searchWaitMs;
        return true;
    }
    LinkTiming link = LinkTiming::current();
    PluginTiming plugin = PluginTiming::current();
    Framework::FrameworkTiming framework = Framework::FrameworkTiming::current();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const TimingField* field = nullptr;
        for (const TimingField& f : TimingFields) {
            if (it.key() == QLatin1String(f.name))
                field = &f;
        }
        bool ok = false;
        const int value = it.value().toInt(&ok);
        if (!field || !ok)
            return false;
        // The final branch is reached by the entry without any member pointer, passCheckMs.
        if (field->link)
            link.*(field->link) = value;
        else if (field->plugin)
            plugin.*(field->plugin) = value;
        else
            framework.passCheckMs = value;
    }
    LinkTiming::set(link);
    PluginTiming::set(plugin);
    Framework::FrameworkTiming::set(framework);
    // A search under way may already have had its wait cut to 0 by allDevicesFound or stopSearch,
    // and a new value would make it wait again. The new wait is picked up when that search ends.
    if (!_searching)
        _searchWait = plugin.searchWaitMs;
    return true;
}

// Gives the pages that exist at the moment: before createWidget, or once the host has destroyed
// its window, the guarded pointers are null and are skipped, so callers can loop over the result
// without checks.
QList<Framework::TableView*> KQ_57K::pages() const
{
    QList<Framework::TableView*> list;
    const std::initializer_list<Framework::TableView*> all = {_users.data(), _inputs.data(), _outputs.data(),
                                                              _informations.data()};
    for (Framework::TableView* page : all) {
        if (page)
            list << page;
    }
    return list;
}

// ---- search ------------------------------------------------------------------------------

void KQ_57K::createLocalConnector()
{
    // Precondition: _connector is null. The pointer is overwritten here without deleting what it
    // held.
    auto* local = new LocalConnector();
    _connector = local;
    // Probes of an earlier link end with it.
    _probeRunning = false;
    // A count left over from the old link would make deviceFound drop the units of the new one,
    // waiting for probe ends that can no longer arrive.
    _abandonedProbes = 0;
    if (!_thread)
        _thread = new QThread();
    local->moveToWorkerThread(_thread);
    // Does nothing if the thread is already running, so a thread kept from an earlier connector is
    // simply reused.
    _thread->start(QThread::InheritPriority);
}

// Meant to be called repeatedly: the first call starts the probe, each call hands out the next
// unit, and null ends the search and resets it for another. The returned pointer aims into
// _foundDevices, which the call that returns null clears, so it must not be kept beyond that.
const DeviceInfo* KQ_57K::findConnected()
{
    if (!_connector) {
        createLocalConnector();
        connectSignature(this, "getDevicesSignal()", _connector, "getSerialDevices()", Qt::UniqueConnection);
        connectSignature(_connector, "allDevicesFound()", this, "allDevicesFound()", Qt::UniqueConnection);
    }
    if (!qobject_cast<LocalConnector*>(_connector.data())) {
        qDebug() << "No local connector to search with";
        return nullptr;
    }
    if (!_searching) {
        _searching = true;
        _foundIndex = 0;
        // Made per search, because allDevicesFound removes it when the probe ends. A search that
        // gave up waiting leaves it in place, and the unique connection then keeps the next search
        // from listing units twice.
        connectSignature(_connector, "deviceFound(DeviceInfo)", this, "deviceFound(DeviceInfo)",
                         Qt::UniqueConnection);
        _probeRunning = true;
        emit getDevicesSignal();
    }

    {
        QEventLoop loop;
        // Made after the connection to deviceFound: the new unit is listed when the loop ends.
        connect(&_searchTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connectSignature(_connector, "deviceFound(DeviceInfo)", &loop, "quit()");
        // The whole wait starts anew for each unit asked for. A wait of 0 does not skip the loop
        // when no unit is at hand: the timer counts as active until its timeout is delivered, so
        // the event loop still gets a turn.
        _searchTimer.start(_searchWait);
        // A unit of an abandoned probe ends the loop without being listed.
        while (_foundIndex >= _foundDevices.size() && _searchTimer.isActive())
            loop.exec();
        _searchTimer.stop();
    }

    // Units already listed are handed out even after the probe has ended or the search was
    // stopped; the end is reported only once the list is used up.
    if (_foundIndex < _foundDevices.size())
        return &_foundDevices[_foundIndex++];
    _searching = false;
    _foundDevices.clear();
    _foundIndex = 0;
    // Undoes the 0 that allDevicesFound or stopSearch may have left, so that the next search waits
    // its full time.
    _searchWait = PluginTiming::current().searchWaitMs;
    if (_probeRunning) {
        // What the probe still finds belongs to no search, nor does its end.
        _probeRunning = false;
        // Suppose the first search times out while its probe still runs: the count becomes 1. If a
        // second search starts, late units of the first probe are dropped until that probe's
        // allDevicesFound brings the count back to 0, and from then on units are listed for the
        // second. This relies on the link finishing its probes in the order they were asked for.
        ++_abandonedProbes;
    }
    return nullptr;
}

void KQ_57K::deviceFound(DeviceInfo di)
{
    if (_abandonedProbes > 0)
        return;
    // The tunnel options come from this object's own record, not from the probe; the port is left
    // as the probe gave it.
    di.vorx.enc = info.vorx.enc;
    di.vorx.ms = info.vorx.ms;
    di.vorx.sessionHack = info.vorx.sessionHack;
    _foundDevices.append(di);
}

// Ends either an abandoned probe, which only lowers the count, or the current one. In the first
// case _probeRunning stays set, because the current search's probe is still to come.
void KQ_57K::allDevicesFound()
{
    if (_abandonedProbes > 0) {
        --_abandonedProbes;
        return;
    }
    _probeRunning = false;
    if (_connector)
        disconnectSignature(_connector, "deviceFound(DeviceInfo)", this, "deviceFound(DeviceInfo)");
    // Changing the interval of a running timer restarts it, so a wait in findConnected ends at
    // once. The zero in _searchWait does the same for the calls that follow: with two units
    // listed, they are handed out without delay and the next call returns null.
    _searchTimer.setInterval(0);
    _searchWait = 0;
}

// Cuts the waiting short but cannot stop the probe itself. _probeRunning stays as it is, so the
// findConnected call that ends the search counts the probe as abandoned and its later finds are
// ignored.
void KQ_57K::stopSearch()
{
    _searchTimer.setInterval(0);
    _searchWait = 0;
}

// ---- widget ------------------------------------------------------------------------------

QWidget* KQ_57K::createWidget()
{
    // From here on getDevicesSignal no longer starts a probe on this connector, which may go on to
    // serve the session.
    if (auto* local = qobject_cast<LocalConnector*>(_connector.data()))
        disconnectSignature(this, "getDevicesSignal()", local, "getSerialDevices()");

    bool ok = false;
    // Has to succeed before any page is made, since the pages are built on its models. On failure
    // the pointer goes back to null, which the other methods test for, and the host gets no
    // widget.
    _configuration = new Configuration(&ok);
    if (!ok) {
        delete _configuration;
        _configuration = nullptr;
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba konfigurace!"));
        return nullptr;
    }

    _widget = new Framework::Widget(true);
    // The frame shows itself minimized as a window of its own; it belongs inside the host's window,
    // which shows it as its page unless it was hidden on purpose.
    _widget->hide();
    // hide() has just set this flag, and Qt does not show an explicitly hidden child together with
    // its parent.
    _widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);

    _users = new Users(_configuration->usersModel);
    _inputs = new Inputs(_configuration->inputsModel, _widget);
    _outputs = new Outputs(_configuration->outputsModel, _widget);
    _settings = new Settings(_widget);
    _texts = new Texts(_configuration->textsModel, _widget);
    _informations = new Informations(_configuration->informationsModel, _widget);

    // Signals and slots are named by text here, so the compiler does not notice a renamed slot or
    // a changed parameter type; these strings have to be changed along with the declarations.
    connectSignature(_outputs, "testButtonPressedSignal(int)", this, "testOutput(int)");
    connectSignature(_outputs, "callControlEnabledForEverybody(bool,bool)", _users,
                     "setCallControlEnabledForEverybody(bool,bool)");
    connectSignature(_outputs, "smsControlEnabledForEverybody(bool,bool)", _users,
                     "setSmsControlEnabledForEverybody(bool,bool)");
    connectSignature(_informations, "showInstallationInfo()", this, "showInstallationInfo()");

    // These six tabs last as long as the frame. The events tab is not among them: connectSession
    // adds it for a session with a unit and disconnectDevice removes it.
    _widget->addTab(_users, _configuration->users);
    _widget->addTab(_inputs, _configuration->inputs);
    _widget->addTab(_outputs, _configuration->outputs);
    _widget->addTab(_settings, _configuration->settings);
    _widget->addTab(_texts, _configuration->texts);
    _widget->addTab(_informations, _configuration->informations);

    connectSignature(_widget, "discardClicked()", this, "discard()");
    connectSignature(_widget, "saveClicked()", this, "configurationSaveRequest()");
    // Stored at the moment of the switch as well as in the destructor, so the choice does not
    // depend on an orderly end of the program.
    connect(_widget, &Framework::Widget::extendedToggled, this, [this](bool extended) {
        _extended = extended;
        writeExtendedSetting();
    });

    if (_configuration->settings)
        _objectsConnector.connect(_settings, _configuration->settings->children());

    for (Framework::Item* item :
         {_configuration->inputs, _configuration->outputs, _configuration->settings, _configuration->users,
          _configuration->texts, _configuration->informations, _configuration->events})
        _widget->bindTabState(item);
    _widget->bindState(&_configuration->topItem);

    connectSignature(_settings, "stopTimeUpdates()", this, "stopTimeUpdates()");
    connectSignature(_settings, "startTimeUpdates()", this, "startTimeUpdates()");

    connectSignature(_configuration, "configurationLoaded(bool)", this, "configurationLoaded(bool)",
                     Qt::UniqueConnection);
    connectSignature(_configuration, "deviceLoaded(bool)", this, "deviceLoaded(bool)", Qt::UniqueConnection);
    connectSignature(_configuration, "configurationSaved(bool)", this, "configurationSaved(bool)",
                     Qt::UniqueConnection);
    connectSignature(_configuration, "configurationDiffers()", this, "enableHistory()", Qt::UniqueConnection);
    return _widget;
}

// Takes effect only after createWidget, as the style is set on the frame. The path from the host
// is not used, because the style sheet is built in as a resource; if it cannot be opened, the
// frame keeps the style it has.
void KQ_57K::loadStyle(const QString& rootPath)
{
    Q_UNUSED(rootPath)
    QFile file(QString::fromLatin1(StyleResource));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Unable to open KQ-57K style file!";
        return;
    }
    if (_widget)
        _widget->setStyleSheet(QString::fromUtf8(file.readAll()));
}

// ---- connection --------------------------------------------------------------------------

bool KQ_57K::connectDevice(ConfigurationSource source)
{
    qDebug() << Q_FUNC_INFO << source;
    // A connect to a unit is followed by a read that overwrites the pages, so marked edits are set
    // aside first. The views have to be left before that, or values of the history or an import
    // would be taken for edits. On success the kept edits stay in _keptEdits until the read has
    // finished.
    if (source == SourceLocal || source == SourceRemote) {
        leaveViews();
        keepMarkedEdits();
    } else {
        _keptEdits.clear();
    }
    QPointer<KQ_57K> self(this);
    const bool connected = connectSession(source);
    // Without a unit no read follows; the edits simply stay where they are.
    if (self && !connected)
        _keptEdits.clear();
    return connected;
}

// Goes through up to two waits: a local unit is first selected in the worker thread, then a local
// or remote link is wired up and asked to connect. An offline session needs neither and returns
// true early, without setting _connected. The result of the second wait decides whether the
// session stands or is taken down.
bool KQ_57K::connectSession(ConfigurationSource source)
{
    // Every wait below runs the event loop: the session, and this object, may end in it.
    QPointer<KQ_57K> self(this);
    // The session's record: a unit that turns out to be another leaves nothing of its own in it.
    const DeviceInfo sessionRecord = info;
    _unitLeft = false;
    _source = source;
    if (_configuration)
        _configuration->setSource(source);
    for (Framework::TableView* page : pages())
        page->setConfigurationSource(source);
    fillDeviceInformation();
    registerLinkMetaTypes();
    // Arguments of signals that cross to the worker thread are copied into queued events, which Qt
    // can do only for registered types.
    qRegisterMetaType<QVector<int>>("QVector<int>");

    switch (source) {
    case SourceLocal: {
        // Deleting the remote connector clears the guarded pointer, so the next check creates a
        // local one. A local connector left from the search is used again.
        if (_connector && !qobject_cast<LocalConnector*>(_connector.data()))
            delete _connector.data();
        if (!_connector)
            createLocalConnector();
        QPointer<LocalConnector> local = qobject_cast<LocalConnector*>(_connector.data());
        connectSignature(local, "flashIndicator()", this, "flashIndicator()", Qt::UniqueConnection);
        connectSignature(this, "localDeviceSelectedSignal(DeviceInfo)", local, "deviceSelected(DeviceInfo)",
                         Qt::QueuedConnection);
        if (_settings)
            connectSignature(_settings, "setTime(QDateTime)", local, "setTime(QDateTime)",
                             Qt::UniqueConnection);

        bool done = false;
        bool selected = false;
        QEventLoop loop;
        // The handler refers to local variables of this call, so it has to be disconnected before
        // the call goes on. It lives on this object, so it vanishes with it if the object is
        // deleted during the wait.
        const QMetaObject::Connection handler =
            connect(local, &LocalConnector::deviceSelectionResult, this, [&](bool ok, DeviceInfo di) {
                done = true;
                selected = ok;
                // The selected unit's record replaces the session's, except for the tunnel
                // settings, which are carried over.
                di.vorx = info.vorx;
                info = di;
                loop.quit();
            });
        const QMetaObject::Connection portTaken =
            connect(local, &LocalConnector::unitPortSelected, this,
                    [this](QString portName) { _sessionPort = portName; });
        // A session ended during the wait takes its connector along: no answer comes then.
        const QMetaObject::Connection gone = connect(local, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Queued ahead of the selection, in the link's thread.
        LocalConnector* link = local.data();
        // The port is copied into the call, because it runs later and in another thread. With the
        // connector as its context, the call is dropped if the connector is deleted first.
        QMetaObject::invokeMethod(
            link, [link, port = _sessionPort] { link->setSessionPort(port); }, Qt::QueuedConnection);
        emit localDeviceSelectedSignal(info);
        // quit() has no effect on a loop that has not started yet. An answer that came during the
        // emit would be missed and the loop would wait for ever, hence the flag.
        if (!done)
            loop.exec();
        disconnect(gone);
        if (!self)
            return false;
        disconnect(handler);
        disconnect(portTaken);
        // The object survived but its connector did not. There is no link left to take down, so
        // this returns without disconnectDevice and without a box.
        if (!local) {
            qDebug() << "The connector went during the device selection";
            return false;
        }
        disconnectSignature(this, "localDeviceSelectedSignal(DeviceInfo)", local,
                            "deviceSelected(DeviceInfo)");
        // The session is ended before the box opens: the box runs an event loop of its own, in
        // which other parts should already find the session offline.
        if (!selected) {
            disconnectDevice();
            reportNoAnswer(source);
            return false;
        }
        break;
    }
    case SourceRemote:
        createRemoteConnector();
        break;
    case SourceOffline:
        return true;
    default:
        qDebug() << "Unknown source:" << int(source);
        qDebug() << Q_FUNC_INFO << "Selected unknown source:" << int(source);
        return false;
    }

    // Wiring of a session with a unit.
    QPointer<Connector> c = _connector;
    if (!c)
        return false;
    // The same local connector can come through here more than once, and unique connections keep
    // one click from sending its command twice. Pages the host has destroyed are passed over.
    if (_inputs)
        connectSignature(_inputs, "resetInputCounter(int)", c, "resetInputCounter(int)",
                         Qt::UniqueConnection);
    if (_outputs)
        connectSignature(_outputs, "resetOutputCounter(int)", c, "resetOutputCounter(int)",
                         Qt::UniqueConnection);
    if (_informations) {
        connectSignature(_informations, "resetSentSms()", c, "resetSentSms()", Qt::UniqueConnection);
        connectSignature(_informations, "resetSentServiceSms()", c, "resetSentServiceSms()",
                         Qt::UniqueConnection);
    }
    if (_configuration) {
        connectSignature(_configuration, "loadSignal(Framework::Item*)", c, "load(Framework::Item*)",
                         Qt::UniqueConnection);
        connectSignature(_configuration, "saveSignal(Framework::Item*)", c, "save(Framework::Item*)",
                         Qt::UniqueConnection);
        // Qt cannot make a connection to a lambda unique, so the previous one is removed by hand;
        // otherwise each answer would be taken once per connect.
        disconnect(_readAnswers);
        const quint64 link = _sessionLink = ++_links;
        _readAnswers = connect(c, &Connector::loadedSignal, this, [this, link](bool ok) {
            // Disconnecting does not recall an answer already queued to this thread. If link 1 has
            // left one and link 2 is now in use, 1 differs from 2 and the answer is dropped;
            // between sessions _sessionLink is 0, which no link carries.
            if (link != _sessionLink) {
                qDebug() << "Read answer of an ended session's link dropped";
                return;
            }
            if (_configuration)
                _configuration->loaded(ok);
        });
        connectSignature(c, "savedSignal(bool)", _configuration, "saved(bool)", Qt::UniqueConnection);
        connectSignature(c, "saveOutcomeKnown(bool)", this, "saveOutcomeKnown(bool)", Qt::UniqueConnection);
    }
    connectSignature(c, "showLoaderSignal(bool,QString)", this, "showLoaderSignal(bool,QString)",
                     Qt::UniqueConnection);
    connectSignature(c, "setLoaderTimer(const QTimer*)", this, "setLoaderTimer(const QTimer*)",
                     Qt::UniqueConnection);
    connectSignature(c, "setLoaderMax(int)", this, "setLoaderMax(int)", Qt::UniqueConnection);
    connectSignature(c, "setLoaderValue(int)", this, "setLoaderValue(int)", Qt::UniqueConnection);
    addEventsPage(c);
    connectSignature(c, "deviceInfoChanged(DeviceInfo)", this, "deviceInfoChanged(DeviceInfo)",
                     Qt::UniqueConnection);
    connectSignature(c, "deviceInfoChanged(DeviceInfo)", this, "onDeviceInfoChange(DeviceInfo)",
                     Qt::UniqueConnection);
    connectSignature(c, "communicationError()", this, "bailOut()", Qt::UniqueConnection);
    connectSignature(this, "disconnectDeviceSignal()", c, "disconnectDevice()", Qt::UniqueConnection);
    connectSignature(this, "requestPing(bool)", c, "ping(bool)", Qt::UniqueConnection);
    connectSignature(this, "testOutputSignal(int)", c, "testOutput(int)", Qt::UniqueConnection);
    connectSignature(this, "resetDeviceSignal()", c, "resetDevice()", Qt::UniqueConnection);
    connectStatus();

    bool done = false;
    Connector::ConnectionResult result = Connector::NoAnswer;
    {
        QEventLoop loop;
        const QMetaObject::Connection handler =
            connect(c, &Connector::connectionResult, this, [&](Connector::ConnectionResult r) {
                result = r;
                done = true;
                loop.quit();
            });
        // The tunnel is opened only through a connect wait.
        QMetaObject::Connection opener;
        if (auto* remote = qobject_cast<RemoteConnector*>(c))
            opener = connect(remote, &RemoteConnector::openVorxSignal, this, &KQ_57K::openVorxSignal);
        const QMetaObject::Connection gone = connect(c, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Connected for this one request and removed after the wait, so connectDeviceSignal
        // reaches the link only from here.
        connectSignature(this, "connectDeviceSignal()", c, "connectDevice()", Qt::UniqueConnection);
        emit connectDeviceSignal();
        // A remote connector lives in this thread and can answer within the emit itself, before
        // the loop runs.
        if (!done)
            loop.exec();
        disconnect(gone);
        if (!self)
            return false;
        disconnect(handler);
        disconnect(opener);
        if (!c) {
            qDebug() << "The connector went during the connect";
            return false;
        }
        disconnectSignature(this, "connectDeviceSignal()", c, "connectDevice()");
    }

    // _connected becomes true in two cases only, a plain connect and a successful update from the
    // bootloader. bailOut depends on it to tell a lost session from a connect that failed.
    switch (result) {
    case Connector::Connected:
        connectStatus();
        _connected = true;
        return true;
    case Connector::NoAnswer:
        qDebug() << "Zarizeni neodpovida!";
        disconnectDevice();
        reportNoAnswer(source);
        return false;
    case Connector::OtherUnit:
        // During the connect, info may have taken on the record of the unit actually found. It is
        // restored before the box, because reportOtherUnit names the session's unit by
        // info.serialNumber: with a session for A and unit B on the port, the text has to say A.
        info = sessionRecord;
        disconnectDevice();
        reportOtherUnit();
        // The box ran an event loop, so the object is checked again before its members are read.
        if (self && source == SourceLocal && !_loaded)
            emit close(false, true);
        return false;
    case Connector::UnsupportedFirmware:
        // Anything but Yes counts as declined, closing the box included.
        if (QMessageBox::warning(nullptr, tr("Varování"), tr("Nalezen nepodporovaný firmware, aktualizovat?"),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            // Declined: the unit stays in its bootloader and answers nothing a session asks, so
            // no session starts with it. At the program's first connect the device work ends,
            // back at the start as when an offered update is declined there; "Online" leaves the
            // session offline.
            if (!self)
                return false;
            disconnectDevice();
            if (source == SourceLocal && !_loaded)
                emit close(false, true);
            return false;
        }
        if (!self)
            return false;
        // Cleared beforehand so that the check after a failed upload speaks of this upload and not
        // of an earlier one.
        _otherUnitFlashed = false;
        if (uploadFirmware(QString())) {
            // The unit runs the new application and the link polls it: a session like any other.
            if (!self)
                return false;
            connectStatus();
            _connected = true;
            return true;
        }
        if (self && _otherUnitFlashed)
            info = sessionRecord;
        // The upload's box has told the user. At the program's first connect the host would
        // add a box of its own: the device work ends here instead, back at the start.
        if (self && source == SourceLocal && !_loaded)
            emit close(false, true);
        return false;
    case Connector::AuthorisationRefused:
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba autorizace!"));
        disconnectDevice();
        return false;
    case Connector::AuthorisationCancelled:
        disconnectDevice();
        return false;
    }
    return false;
}

void KQ_57K::reportNoAnswer(ConfigurationSource source)
{
    // A local unit that fails the program's first connect is reported by the host as it ends
    // the device work; one box is enough.
    if (source == SourceLocal && !_loaded)
        return;
    QMessageBox::critical(nullptr, tr("Chyba"), tr("Zařízení neodpovídá!"));
}

void KQ_57K::reportOtherUnit()
{
    // The text holds %1 twice, and a single arg() fills both places.
    QMessageBox::critical(nullptr, tr("Chyba"),
                          tr("Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte "
                             "offline a úpravy zůstávají zachovány pro zařízení %1.")
                              .arg(info.serialNumber));
}

// Also called when a connect fails, so it copes with missing pages, thread or connector. Read
// answers are cut off first, then model and pages go offline, then the link is told and released,
// and only at the end is a read still pending closed as failed and the host informed.
void KQ_57K::disconnectDevice()
{
    qDebug() << "moduleKQ_57K::KQ_57K::disconnectDevice";
    _sessionLink = 0;
    disconnect(_readAnswers);
    disconnectStatus();
    // Has to be decided before _source is overwritten below. A repeated call finds the source
    // already offline and leaves _unitLeft as the first one set it.
    if (_source == SourceLocal || _source == SourceRemote)
        _unitLeft = true;
    _source = SourceOffline;
    if (_configuration)
        _configuration->setSource(SourceOffline);
    for (Framework::TableView* page : pages())
        page->setConfigurationSource(SourceOffline);
    // Has to go out while the connector still exists, as it is handed over for deletion further
    // down.
    emit disconnectDeviceSignal();
    _connected = false;
    // Edits still marked go on with the offline session: they can be stored or discarded there.
    buttonsFollowEdits();
    _historyNoticeShown = false;
    removeEventsPage();
    if (_connector) {
        // A remote connector stays alive until this thread's event loop deletes it, and a load
        // asked for in the meantime must not reach it.
        if (_configuration)
            disconnectSignature(_configuration, "loadSignal(Framework::Item*)", _connector,
                                "load(Framework::Item*)");
        // Asked for before the thread is stopped: the deletion of a local connector runs in the
        // worker thread as that thread ends, so the guarded pointer is null once stopThread
        // returns.
        _connector->deleteLater();
        stopThread();
    }
    // The link has stopped (a remote one is on its way out): the read it was asked ends now.
    QPointer<KQ_57K> self(this);
    endReadWithSession();
    // Ending the read can open a box, and the object may be deleted while it is open.
    if (self)
        emit connectionStateChangedSignal(ConnectionNone);
}

// Blocks until the worker has finished, so it must not be called from the worker itself. Without a
// thread it does nothing, and afterwards _thread is null, so the next local connector gets a new
// one.
void KQ_57K::stopThread()
{
    if (!_thread)
        return;
    if (_thread->isRunning()) {
        // A worker waiting for a pass in this thread would wait for ever while we wait for it.
        _thread->requestInterruption();
        _thread->quit();
        _thread->wait();
    }
    delete _thread;
    _thread = nullptr;
}

// Chooses who tells the user about a broken link: a write or update under way does it itself, a
// connect still in progress reports through its own result, and only an established session gets
// the box here.
void KQ_57K::bailOut()
{
    qDebug() << "communication error!";
    // A write or an update under way fails with the link: its own box tells it and ends the
    // session. One failure, one box.
    if (_connected && (_writing || _uploading)) {
        qDebug() << "Told by the write or update under way";
        return;
    }
    emit connectionStateChangedSignal(ConnectionNone);
    if (!_connected)
        return;
    // Further errors of the same break arrive while the box is open; one box is enough.
    _connected = false;
    // Lets endReadWithSession, reached through disconnectDevice below, close a pending read
    // without a second box for the same failure.
    _lossTold = true;
    QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba komunikace se zařízením!"));
    disconnectDevice();
}

// ---- constant answers ----------------------------------------------------------------------

QString KQ_57K::version()
{
    return QStringLiteral("0.0.0.035");
}

// The constructor also puts this text into info.type, so the record and this answer agree from the
// start.
QString KQ_57K::deviceType()
{
    return QStringLiteral("KQ-57K");
}

// Hands out the session's own record, not a copy. The pointer holds as long as this object does,
// but the contents change when a unit is selected or a foreign unit's record is taken back.
DeviceInfo* KQ_57K::deviceInfo()
{
    return &info;
}

bool KQ_57K::isRemoteCapable()
{
    return true;
}

bool KQ_57K::requiresPhoneNumber()
{
    return true;
}

bool KQ_57K::listFirst()
{
    return true;
}

} // namespace moduleKQ_57K
