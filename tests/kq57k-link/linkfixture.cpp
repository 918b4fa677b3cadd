/*
 * Drives a local connector against simulated units on pseudo-terminals and records what it
 * reports. LinkFixture owns the units, the worker thread and the connector. Calls go into that
 * thread through inWorker() or queued invocations, and the connector's signals come back through
 * queued connections into Recorder, whose event list fills only while the test's thread handles
 * events. DescriptionTree supplies the item tree to load and save, and LogCapture collects debug
 * messages. Timing is shortened before a connector exists and reset after the worker has ended.
 */
#include "linkfixture.h"

#include "frameworktiming.h"
#include "linktiming.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTest>

#include <future>

#include <unistd.h>

using moduleKQ_57K::Connector;
using moduleKQ_57K::LinkTiming;
using moduleKQ_57K::LocalConnector;

namespace kq57ktest {

namespace {
// One argument per state, so args.at(i) of a recorded event is the i-th state as a plain number
// that a test can compare without knowing the enum's metatype.
QVariantList asInts(const QList<IoState>& states)
{
    QVariantList result;
    for (IoState state : states)
        result += int(state);
    return result;
}
} // namespace

// Connects each signal to the slot of the same name, which appends an event under that name. The
// connections are queued, so the slots run in the recorder's thread and the event list needs no
// lock, but nothing is recorded until that thread handles events.
void Recorder::attach(LocalConnector* c)
{
    // String connections are checked only at run time. Ending the process on a mismatch names the
    // signal at once; otherwise a misspelt one would show up later as a wait that times out.
    const auto wire = [this, c](const char* signal, const char* slot) {
        const bool ok = QObject::connect(c, signal, this, slot, Qt::QueuedConnection);
        if (!ok)
            qFatal("Cannot connect %s", signal);
    };
    // SIGNAL and SLOT turn the signature into text, and the lookup goes by that text. Each side
    // therefore keeps the spelling of its own class's declaration, short in the connector and
    // fully qualified in Recorder.
    wire(SIGNAL(connectionResult(ConnectionResult)),
         SLOT(connectionResult(moduleKQ_57K::Connector::ConnectionResult)));
    wire(SIGNAL(deviceInfoChanged(DeviceInfo)), SLOT(deviceInfoChanged(DeviceInfo)));
    wire(SIGNAL(communicationError()), SLOT(communicationError()));
    wire(SIGNAL(showLoaderSignal(bool, QString)), SLOT(showLoaderSignal(bool, QString)));
    wire(SIGNAL(setLoaderMax(int)), SLOT(setLoaderMax(int)));
    wire(SIGNAL(setLoaderValue(int)), SLOT(setLoaderValue(int)));
    wire(SIGNAL(flashIndicator()), SLOT(flashIndicator()));
    wire(SIGNAL(inputStatesChanged(QList<IoState>)), SLOT(inputStatesChanged(QList<IoState>)));
    wire(SIGNAL(outputStatesChanged(QList<IoState>)), SLOT(outputStatesChanged(QList<IoState>)));
    wire(SIGNAL(outputsCountersChanged(Connector::Outputs)),
         SLOT(outputsCountersChanged(moduleKQ_57K::Connector::Outputs)));
    wire(SIGNAL(inputsCountersChanged(Connector::Inputs)),
         SLOT(inputsCountersChanged(moduleKQ_57K::Connector::Inputs)));
    wire(SIGNAL(inputsVoltageChanged(Connector::Inputs)),
         SLOT(inputsVoltageChanged(moduleKQ_57K::Connector::Inputs)));
    wire(SIGNAL(imeiChanged(QString)), SLOT(imeiChanged(QString)));
    wire(SIGNAL(voltageChanged(int)), SLOT(voltageChanged(int)));
    wire(SIGNAL(rssiChanged(int)), SLOT(rssiChanged(int)));
    wire(SIGNAL(operatorChanged(QString)), SLOT(operatorChanged(QString)));
    wire(SIGNAL(lastCreditChanged(qint32)), SLOT(lastCreditChanged(qint32)));
    wire(SIGNAL(smsSentChanged(int)), SLOT(smsSentChanged(int)));
    wire(SIGNAL(serviceSmsSentChanged(int)), SLOT(serviceSmsSentChanged(int)));
    wire(SIGNAL(timeChanged(QString)), SLOT(timeChanged(QString)));
    wire(SIGNAL(protocolVersionChanged(QString)), SLOT(protocolVersionChanged(QString)));
    wire(SIGNAL(firmwareChanged(QString)), SLOT(firmwareChanged(QString)));
    wire(SIGNAL(deviceFound(DeviceInfo)), SLOT(deviceFound(DeviceInfo)));
    wire(SIGNAL(allDevicesFound()), SLOT(allDevicesFound()));
    wire(SIGNAL(deviceSelectionResult(bool, DeviceInfo)), SLOT(deviceSelectionResult(bool, DeviceInfo)));
    wire(SIGNAL(unitPortSelected(QString)), SLOT(unitPortSelected(QString)));
    wire(SIGNAL(firmwareWasUploaded(LocalConnector::FirmwareUploadResult)),
         SLOT(firmwareWasUploaded(moduleKQ_57K::LocalConnector::FirmwareUploadResult)));
    wire(SIGNAL(loadedSignal(bool)), SLOT(loadedSignal(bool)));
    wire(SIGNAL(savedSignal(bool)), SLOT(savedSignal(bool)));
    wire(SIGNAL(saveOutcomeKnown(bool)), SLOT(saveOutcomeKnown(bool)));
    wire(SIGNAL(eventsLoaded(bool)), SLOT(eventsLoaded(bool)));
}

// Keeps the order of arrival, so an index into the result counts the events of that name alone;
// connectTo() takes the newest with last() and answer() picks one by position.
QList<Recorder::Event> Recorder::named(const QString& name) const
{
    QList<Event> result;
    for (const Event& e : events) {
        if (e.name == name)
            result += e;
    }
    return result;
}

QStringList Recorder::names() const
{
    QStringList result;
    for (const Event& e : events)
        result += e.name;
    return result;
}

// The wait handles events while it runs, which is what delivers the queued signals. The wanted
// number is a total since the last clear(), not a number of new events: to wait for one more, pass
// the present count plus one.
bool Recorder::waitFor(const QString& name, int wanted, int timeoutMs)
{
    return QTest::qWaitFor([&] { return count(name) >= wanted; }, timeoutMs);
}

void Recorder::connectionResult(Connector::ConnectionResult result)
{
    add("connectionResult", {int(result)});
}
void Recorder::deviceInfoChanged(DeviceInfo info)
{
    // Wrapped with fromValue because the type is not one QVariant knows by itself; readers unpack
    // it with value<DeviceInfo>(), as connectTo() does.
    add("deviceInfoChanged", {QVariant::fromValue(info)});
}
void Recorder::communicationError()
{
    add("communicationError", {});
}
void Recorder::showLoaderSignal(bool show, QString text)
{
    add("showLoaderSignal", {show, text});
}
void Recorder::setLoaderMax(int max)
{
    add("setLoaderMax", {max});
}
void Recorder::setLoaderValue(int value)
{
    add("setLoaderValue", {value});
}
void Recorder::flashIndicator()
{
    add("flashIndicator", {});
}
void Recorder::inputStatesChanged(QList<IoState> states)
{
    add("inputStatesChanged", asInts(states));
}
void Recorder::outputStatesChanged(QList<IoState> states)
{
    add("outputStatesChanged", asInts(states));
}
void Recorder::outputsCountersChanged(Connector::Outputs counters)
{
    add("outputsCountersChanged", {counters.x, counters.y});
}
void Recorder::inputsCountersChanged(Connector::Inputs counters)
{
    add("inputsCountersChanged", {counters.a, counters.b, counters.c, counters.d});
}
void Recorder::inputsVoltageChanged(Connector::Inputs voltages)
{
    add("inputsVoltageChanged", {voltages.a, voltages.b, voltages.c, voltages.d});
}
void Recorder::imeiChanged(QString imei)
{
    add("imeiChanged", {imei});
}
void Recorder::voltageChanged(int voltage)
{
    add("voltageChanged", {voltage});
}
void Recorder::rssiChanged(int rssi)
{
    add("rssiChanged", {rssi});
}
void Recorder::operatorChanged(QString name)
{
    add("operatorChanged", {name});
}
void Recorder::lastCreditChanged(qint32 credit)
{
    add("lastCreditChanged", {credit});
}
void Recorder::smsSentChanged(int count)
{
    add("smsSentChanged", {count});
}
void Recorder::serviceSmsSentChanged(int count)
{
    add("serviceSmsSentChanged", {count});
}
void Recorder::timeChanged(QString time)
{
    add("timeChanged", {time});
}
void Recorder::protocolVersionChanged(QString protocol)
{
    add("protocolVersionChanged", {protocol});
}
void Recorder::firmwareChanged(QString firmware)
{
    add("firmwareChanged", {firmware});
}
void Recorder::deviceFound(DeviceInfo device)
{
    add("deviceFound", {QVariant::fromValue(device)});
}
void Recorder::allDevicesFound()
{
    add("allDevicesFound", {});
}
void Recorder::deviceSelectionResult(bool ok, DeviceInfo di)
{
    add("deviceSelectionResult", {ok, QVariant::fromValue(di)});
}
void Recorder::unitPortSelected(QString portName)
{
    add("unitPortSelected", {portName});
}
void Recorder::firmwareWasUploaded(LocalConnector::FirmwareUploadResult result)
{
    add("firmwareWasUploaded", {int(result)});
}

void Recorder::loadedSignal(bool ok)
{
    add("loadedSignal", {ok});
}
void Recorder::savedSignal(bool ok)
{
    add("savedSignal", {ok});
}

void Recorder::saveOutcomeKnown(bool known)
{
    add("saveOutcomeKnown", {known});
}
void Recorder::eventsLoaded(bool ok)
{
    add("eventsLoaded", {ok});
}

// The leading colon makes this a Qt resource path, so the description must be built into the test
// binary.
const char* const DescriptionTree::defaultPath = ":/KQ57K.json";

// A file that cannot be opened ends the process. Text that is not a JSON object gives an empty
// object instead, and a tree built from that reports isComplete() as false.
QJsonObject DescriptionTree::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(path));
    return QJsonDocument::fromJson(file.readAll()).object();
}

DescriptionTree::DescriptionTree(const QString& path) : DescriptionTree(read(path)) {}

// Adds the sections in the order of the list, which gives them their indexes. The first missing
// key stops the loop and leaves the tree incomplete: without "settings", top holds three sections
// and isComplete() stays false. Only the presence of the section keys is checked, not their
// content.
DescriptionTree::DescriptionTree(const QJsonObject& description)
{
    for (const char* name : {"users", "inputs", "outputs", "settings", "texts", "informations", "events"}) {
        const QString key = QLatin1String(name);
        if (!description.contains(key))
            return;
        // No pointer is kept here; the item hangs below top as its parent, and section() finds it
        // again by its position there.
        new Framework::Item(key, &top, description.value(key).toObject());
    }
    complete = true;
}

Framework::Item* DescriptionTree::section(int index) const
{
    return top.children().value(index);
}

// Goes down by column first and then by row. A missing section, column or row gives null instead
// of an error, so callers can test the result.
Framework::Item* DescriptionTree::cell(int sectionIndex, int column, int row) const
{
    Framework::Item* s = section(sectionIndex);
    Framework::Item* c = s ? s->children().value(column) : nullptr;
    return c ? c->children().value(row) : nullptr;
}

// Searches all levels below the section. With duplicate names the first in depth-first order wins.
Framework::Item* DescriptionTree::named(int sectionIndex, const QString& name) const
{
    const Framework::Item* s = section(sectionIndex);
    if (!s)
        return nullptr;
    for (Framework::Item* item : allItems(*s)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

// Puts each child before its own descendants and leaves root itself out. A root with children A
// and D, where A holds B and C, gives A, B, C, D.
QList<Framework::Item*> allItems(const Framework::Item& root)
{
    QList<Framework::Item*> items;
    for (Framework::Item* child : root.children())
        items += QList<Framework::Item*>{child} + allItems(*child);
    return items;
}

namespace {
// The message handler is a plain function pointer without access to an object, so the lines live
// in static storage. Every instance of this LogCapture shares them, and constructing another one
// empties them.
QStringList& captured()
{
    static QStringList lines;
    return lines;
}

// Messages can come from the worker thread while the test reads the text, so both appending and
// reading take this lock.
QMutex& captureMutex()
{
    static QMutex m;
    return m;
}
} // namespace

// Empties the list and installs the handler under one lock, so a message arriving meanwhile is
// appended after the clearing. The handler does not pass messages on, so the previous handler sees
// none of them while it is installed.
LogCapture::LogCapture()
{
    QMutexLocker lock(&captureMutex());
    captured().clear();
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        QMutexLocker lock(&captureMutex());
        captured() += message;
    });
}

// Puts back the handler found at construction. Captures that overlap must therefore end in the
// reverse order of their start.
LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
}

QString LogCapture::text() const
{
    QMutexLocker lock(&captureMutex());
    return captured().join(QLatin1Char('\n'));
}

// Looks for the simulated unit's default values, not for those a test has changed since; changed
// ones have to be passed in.
QStringList LogCapture::secretsFound(const QStringList& more) const
{
    QStringList secrets = more;
    const QMap<QString, QString> config = kq57ksim::SimulatedUnit::defaultConfiguration();
    const QMap<QString, QString> status = kq57ksim::SimulatedUnit::defaultStatus();
    for (const char* key :
         {"config.system.sim_pin", "config.system.service_pwd", "config.system.gprs.password"})
        secrets += config.value(QLatin1String(key));
    secrets += status.value(QStringLiteral("status.system.reg_key"));
    const QString all = text();
    QStringList found;
    for (QString secret : qAsConst(secrets)) {
        // The unit keeps text values in double quotes. Searching for the bare value finds it in
        // the log with or without them.
        secret.remove(QLatin1Char('"'));
        // An empty text is contained in every string and would be reported as found each time.
        if (!secret.isEmpty() && all.contains(secret))
            found += secret;
    }
    return found;
}

// Reads where each open descriptor of this process points and compares that with the dropped
// terminals. The first match is returned.
QString droppedTerminalHeldOpen(const kq57ksim::SimulatedUnit& unit)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Without QDir::System the listing would leave out descriptors on devices, sockets and pipes,
    // the terminals looked for among them.
    const QFileInfoList entries = fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& terminal : unit.droppedTerminals()) {
        if (terminal == unit.terminalPath())
            continue;
        for (const QFileInfo& fd : entries) {
            char target[512];
            // readlink() writes no terminating zero, so the length comes from its result. A
            // descriptor closed since the listing, such as the one used for the listing itself,
            // gives -1 and an empty path that matches no terminal.
            const ssize_t n = ::readlink(QFile::encodeName(fd.filePath()).constData(), target, sizeof target);
            const QString path = n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
            // Linux appends " (deleted)" to a target that is gone. Asking for the space keeps
            // /dev/pts/3 from matching /dev/pts/31.
            if (path == terminal || path.startsWith(terminal + QLatin1Char(' ')))
                return terminal;
        }
    }
    return QString();
}

// Fields not assigned here keep the defaults of a newly made LinkTiming. The values are set for
// the whole process, so they must be in place before a connector starts working.
void useShortTiming()
{
    LinkTiming t;
    t.writeWaitMs = 500;
    t.pieceWaitMs = 400;
    t.appVersionWaitMs = 400;
    t.settleMs = 60;
    t.resyncMaxMs = 3000;
    t.exchangeMaxMs = 15000; // the whole configuration, byte by byte
    t.lineAllowanceMs = t.pieceWaitMs;
    t.pollIntervalMs = 50;
    t.afterRunPauseMs = 60; // the unit must have taken its port away by then
    t.reopenPauseMs = 20;
    t.afterRunModeZeroPauseMs = 60;
    t.clockOverlayMinMs = 150;
    LinkTiming::set(t);
    Framework::FrameworkTiming pass;
    pass.passCheckMs = 10;
    Framework::FrameworkTiming::set(pass);
}

LinkFixture::LinkFixture()
{
    useShortTiming();
}

// The order matters: the connector is deleted in its own thread, the worker ends, the units stop,
// and only then do the timings return to their defaults. No unit disappears while the link may
// still be talking to it.
LinkFixture::~LinkFixture()
{
    if (link) {
        // The worker deletes the link and ends its own loop once this thread's post is out: a
        // wake-up written from here while the worker closes its dispatcher would look unordered
        // to the thread checker, which cannot see Qt's own locks.
        auto posted = std::make_shared<std::promise<void>>();
        // The shared future can be copied into the lambda, and that copy keeps the state alive
        // after the promise here is gone.
        std::shared_future<void> out = posted->get_future().share();
        // The lambda takes this local copy because the member is cleared before the worker gets to
        // run it.
        LocalConnector* ending = link;
        link = nullptr;
        QMetaObject::invokeMethod(
            ending,
            [ending, out] {
                // Blocks the worker until set_value() below, which comes after the call has been
                // posted.
                out.wait();
                delete ending;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        posted->set_value();
    }
    // Returns at once if no connector was ever asked for, since the thread was then never started.
    worker.wait();
    for (auto& unit : units)
        unit->stop();
    LinkTiming::reset();
    Framework::FrameworkTiming::reset();
}

// The returned reference stays valid when more units are added, because the vector holds pointers
// and not the units themselves. A unit that cannot start ends the process.
kq57ksim::SimulatedUnit& LinkFixture::addUnit(kq57ksim::SimulatedUnit::Mode mode)
{
    static int serial = 0;
    // The static serial goes on counting across fixtures, so together with the process number no
    // two units share a name: kq57k-4321-1, then kq57k-4321-2.
    const QString path =
        dir.filePath(QStringLiteral("kq57k-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial));
    units.push_back(std::make_unique<kq57ksim::SimulatedUnit>(path));
    kq57ksim::SimulatedUnit& unit = *units.back();
    unit.setMode(mode);
    unit.setRestartMs(200);
    QString error;
    if (!unit.start(&error))
        qFatal("%s", qPrintable(error));
    return unit;
}

QString LinkFixture::missingPath() const
{
    return dir.filePath(QStringLiteral("no-such-port"));
}

// Creates the connector on first use. The port lister and the recorder are attached before the
// thread starts, so no signal is missed. Afterwards the object belongs to the worker, and its
// methods should be called through inWorker() or a queued call.
LocalConnector& LinkFixture::connector()
{
    if (!link) {
        link = new LocalConnector;
        link->setPortLister(portLister);
        record.attach(link);
        link->moveToWorkerThread(&worker);
        worker.start();
    }
    return *link;
}

namespace {
// Takes the first answer after those already recorded. With before = 2 it waits for a third event
// and reads index 2. The recorder must not be cleared between counting and waiting, or the index
// no longer fits. No value means the time ran out, which differs from an answer of false.
std::optional<bool> answer(Recorder& record, const char* name, int before, int timeoutMs)
{
    if (!record.waitFor(QLatin1String(name), before + 1, timeoutMs))
        return std::nullopt;
    return record.named(QLatin1String(name)).at(before).args.at(0).toBool();
}
} // namespace

// Counts earlier answers before posting the request, so an old one is not taken for the new. The
// worker uses the tree through the bare pointer, so it must outlive the load.
std::optional<bool> LinkFixture::load(Framework::Item* topItem, int timeoutMs)
{
    LocalConnector& c = connector();
    const int before = record.count(QStringLiteral("loadedSignal"));
    QMetaObject::invokeMethod(&c, "load", Qt::QueuedConnection, Q_ARG(Framework::Item*, topItem));
    return answer(record, "loadedSignal", before, timeoutMs);
}

std::optional<bool> LinkFixture::save(Framework::Item* topItem, int timeoutMs)
{
    LocalConnector& c = connector();
    const int before = record.count(QStringLiteral("savedSignal"));
    QMetaObject::invokeMethod(&c, "save", Qt::QueuedConnection, Q_ARG(Framework::Item*, topItem));
    return answer(record, "savedSignal", before, timeoutMs);
}

// Lists one port, searches, selects the device found and connects, each step relying on the one
// before. inWorker() delivers the queued signals before it returns, so every result can be read
// from the recorder straight away.
Connector::ConnectionResult LinkFixture::connectTo(const kq57ksim::SimulatedUnit& unit)
{
    LocalConnector& c = connector();
    portLister->entries = {{unit.linkPath(), QString::fromLatin1(LocalConnector::portDescription)}};
    const int found = record.count(QStringLiteral("deviceFound"));
    inWorker([&] { c.getSerialDevices(); });
    if (record.count(QStringLiteral("deviceFound")) == found)
        qFatal("The unit at %s was not found", qPrintable(unit.linkPath()));
    // Earlier calls may have left their own events in the recorder; the last one belongs to this
    // search.
    const DeviceInfo di = record.named(QStringLiteral("deviceFound")).last().args.at(0).value<DeviceInfo>();
    inWorker([&] { c.deviceSelected(di); });
    // Counted just before the call, so that exactly one new result can be demanded from
    // connectDevice().
    const int results = record.count(QStringLiteral("connectionResult"));
    inWorker([&] { c.connectDevice(); });
    if (record.count(QStringLiteral("connectionResult")) != results + 1)
        qFatal("connectDevice gave no single result");
    return Connector::ConnectionResult(
        record.named(QStringLiteral("connectionResult")).last().args.at(0).toInt());
}

} // namespace kq57ktest
