/*
 * Runs the simulated unit in a worker thread and gives callers a locked view of its state. One
 * State object is shared by this class and its engine: setters change it under its mutex, and
 * getters copy out of it under the same mutex. Because the State outlives the engine, values may
 * be set before start() and remain after stop(). Starting and stopping reach the engine through
 * calls run in its own thread, and a change of fault switches is also announced to it that way.
 * The default tables are built afresh on each call and touch no shared state.
 */
#include "simulatedunitengine.h"

namespace kq57ksim {

SimulatedUnit::SimulatedUnit(const QString& linkPath) : state(std::make_shared<State>())
{
    state->linkPath = linkPath;
}

SimulatedUnit::~SimulatedUnit()
{
    // The engine and the thread are held by plain pointers, so nothing else would end them. On a
    // unit that is not running this returns at once.
    stop();
}

// Returns true only once the engine has opened. A call while the unit is running also returns
// true, but leaves *error untouched.
bool SimulatedUnit::start(QString* error)
{
    if (thread)
        return true;
    thread = new QThread;
    engine = new Engine(state);
    // The move has to come before the calls below: they run in the thread the engine lives in, and
    // a blocking queued call into the caller's own thread would deadlock.
    engine->moveToThread(thread);
    thread->start();
    bool opened = false;
    QString message;
    // Waits until open() has returned in the engine's thread, which is why the lambda may capture
    // the two locals by reference.
    QMetaObject::invokeMethod(
        engine, [&] { opened = engine->open(&message); }, Qt::BlockingQueuedConnection);
    // Written on success too, with whatever open() left in the message.
    if (error)
        *error = message;
    // The thread pointer is already set, so stop() does the full teardown and nulls both pointers;
    // a later start() can then try again from nothing.
    if (!opened) {
        stop();
        return false;
    }
    // Switches set before start() found no engine to tell, so they are applied here. The call is
    // queued and not waited for, so the lambda takes the pointer by value instead of reading the
    // member later.
    QMetaObject::invokeMethod(
        engine, [e = engine] { e->applyFaults(); }, Qt::QueuedConnection);
    return true;
}

// Does nothing when the unit is not running. It must not be called from the engine's own thread,
// since the blocking call would then wait for itself.
void SimulatedUnit::stop()
{
    if (!thread)
        return;
    // The engine is deleted in the thread it lives in, while that thread's event loop still runs.
    // Queued calls still pending for it are discarded by Qt along with the object.
    QMetaObject::invokeMethod(
        engine,
        [this] {
            engine->removeLink();
            delete engine;
        },
        Qt::BlockingQueuedConnection);
    engine = nullptr;
    // quit() only asks the event loop to end; wait() returns once the thread has finished.
    // Deleting a QThread that still runs aborts the program.
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}

QString SimulatedUnit::linkPath() const
{
    QMutexLocker lock(&state->mutex);
    // The returned copy is made before the locker goes out of scope, so the caller holds a value
    // the engine's thread can't change. The other getters rely on the same order.
    return state->linkPath;
}

QString SimulatedUnit::terminalPath() const
{
    QMutexLocker lock(&state->mutex);
    return state->terminalPath;
}

QStringList SimulatedUnit::droppedTerminals() const
{
    QMutexLocker lock(&state->mutex);
    return state->droppedTerminals;
}

SimulatedUnit::Mode SimulatedUnit::mode() const
{
    QMutexLocker lock(&state->mutex);
    return state->mode;
}

void SimulatedUnit::setMode(Mode mode)
{
    QMutexLocker lock(&state->mutex);
    state->mode = mode;
}

bool SimulatedUnit::isAway() const
{
    QMutexLocker lock(&state->mutex);
    return state->away;
}

Faults SimulatedUnit::faults() const
{
    QMutexLocker lock(&state->mutex);
    return state->faults;
}

// Replaces the whole set of switches. To change just one, take faults(), alter it and pass it
// back.
void SimulatedUnit::setFaults(const Faults& faults)
{
    QMutexLocker lock(&state->mutex);
    state->faults = faults;
    // The counts restart under the same lock that swaps the switches, so no holder of the mutex
    // sees new switches with old counts.
    state->writesTaken = 0;
    state->writesSeen = 0;
    state->repliesInTurn.clear();
    state->stopped = false;
    // Released before the engine is told, so its thread need not wait for this one if it takes the
    // mutex.
    lock.unlock();
    if (engine)
        QMetaObject::invokeMethod(
            engine, [e = engine] { e->applyFaults(); }, Qt::QueuedConnection);
}

QMap<QString, QString> SimulatedUnit::status() const
{
    QMutexLocker lock(&state->mutex);
    return state->status;
}

// Overwrites a value already there. The text is stored as given, so a string value must bring its
// own quotes.
void SimulatedUnit::setStatus(const QString& key, const QString& valueText)
{
    QMutexLocker lock(&state->mutex);
    state->status.insert(key, valueText);
}

void SimulatedUnit::removeStatus(const QString& key)
{
    QMutexLocker lock(&state->mutex);
    state->status.remove(key);
}

void SimulatedUnit::setStatusStore(const QMap<QString, QString>& store)
{
    QMutexLocker lock(&state->mutex);
    state->status = store;
}

QMap<QString, QString> SimulatedUnit::configuration() const
{
    QMutexLocker lock(&state->mutex);
    return state->configuration;
}

QMap<QString, QString> SimulatedUnit::storedConfiguration() const
{
    QMutexLocker lock(&state->mutex);
    return state->stored;
}

// Writing both maps makes the value count as committed. Uncommitted writes to other keys stay
// pending.
void SimulatedUnit::setConfiguration(const QString& key, const QString& valueText)
{
    QMutexLocker lock(&state->mutex);
    state->configuration.insert(key, valueText);
    state->stored.insert(key, valueText);
}

// Afterwards both maps are equal, so any uncommitted writes are gone, as are keys absent from the
// new store.
void SimulatedUnit::setConfigurationStore(const QMap<QString, QString>& store)
{
    QMutexLocker lock(&state->mutex);
    state->configuration = store;
    state->stored = store;
}

void SimulatedUnit::setApplicationIdentification(const QByteArray& raw)
{
    QMutexLocker lock(&state->mutex);
    state->identification = raw;
}

void SimulatedUnit::setRestartMs(int ms)
{
    QMutexLocker lock(&state->mutex);
    state->restartMs = ms;
}

int SimulatedUnit::commits() const
{
    QMutexLocker lock(&state->mutex);
    return state->commits;
}

void SimulatedUnit::expectImage(const QByteArray& body, const QString& version)
{
    QMutexLocker lock(&state->mutex);
    state->programming.expect(body, version);
}

void SimulatedUnit::setProgrammingFaults(const ProgrammingFaults& faults)
{
    QMutexLocker lock(&state->mutex);
    state->programming.setFaults(faults);
}

QByteArray SimulatedUnit::programmedBody() const
{
    QMutexLocker lock(&state->mutex);
    return state->programming.body();
}

QList<int> SimulatedUnit::programmedBlockSizes() const
{
    QMutexLocker lock(&state->mutex);
    return state->programming.blockSizes();
}

QStringList SimulatedUnit::eventLog() const
{
    QMutexLocker lock(&state->mutex);
    return state->eventLog;
}

void SimulatedUnit::setEventLog(const QStringList& hexLines)
{
    QMutexLocker lock(&state->mutex);
    state->eventLog = hexLines;
}

QStringList SimulatedUnit::log() const
{
    QMutexLocker lock(&state->mutex);
    return state->log;
}

void SimulatedUnit::clearLog()
{
    QMutexLocker lock(&state->mutex);
    state->log.clear();
}

QMap<QString, QString> SimulatedUnit::defaultStatus()
{
    QMap<QString, QString> s;
    for (int n = 1; n <= 2; ++n) {
        s.insert(QStringLiteral("status.relay[%1]").arg(n), QStringLiteral("false"));
        s.insert(QStringLiteral("status.relay_counter[%1]").arg(n), QString::number(10 * n));
    }
    for (int n = 1; n <= 4; ++n) {
        // Input 2 alone is active. Counters run from 101 to 104 and voltages from 1201 to 1204, so
        // a mix-up of inputs shows in the values.
        s.insert(QStringLiteral("status.input[%1]").arg(n),
                 n == 2 ? QStringLiteral("true") : QStringLiteral("false"));
        s.insert(QStringLiteral("status.input_counter[%1]").arg(n), QString::number(100 + n));
        s.insert(QStringLiteral("status.input_voltage[%1]").arg(n), QString::number(1200 + n));
    }
    s.insert(QStringLiteral("status.gsm.rssi"), QStringLiteral("21"));
    s.insert(QStringLiteral("status.gsm.operator_name"), QStringLiteral("\"Operator CZ\""));
    s.insert(QStringLiteral("status.gsm.last_credit"), QStringLiteral("250"));
    s.insert(QStringLiteral("status.gsm.sms_sent"), QStringLiteral("7"));
    s.insert(QStringLiteral("status.gsm.service_sms_sent"), QStringLiteral("2"));
    s.insert(QStringLiteral("status.gsm.imei"), QStringLiteral("\"356938035643809\""));
    s.insert(QStringLiteral("status.system.voltage"), QStringLiteral("12150"));
    s.insert(QStringLiteral("status.system.time"), QStringLiteral("\"2026-12-17,08:15:00+04\""));
    s.insert(QStringLiteral("status.system.protocol_version"), QStringLiteral("\"1.4\""));
    s.insert(QStringLiteral("status.system.fw_version"), QStringLiteral("\"TV70215\""));
    s.insert(QStringLiteral("status.system.serial_number"), QStringLiteral("\"57K12345678901\""));
    s.insert(QStringLiteral("status.system.hw_version"), QStringLiteral("\"HW3\""));
    s.insert(QStringLiteral("status.system.reg_key"), QStringLiteral("\"rk-secret-0042\""));
    // A fixed text that agrees with the entries above: B1 for input 2, zeros elsewhere. Changing
    // an input or relay with setStatus() does not update it.
    s.insert(QStringLiteral("status.io_summary"), QStringLiteral("\"A0 B1 C0 D0 X0 Y0\""));
    return s;
}

// Gives 1672 keys: 16 for each of 100 users, 6 for each of 4 inputs and 2 relays, and 36 for the
// system. Indexes in keys count from 1.
QMap<QString, QString> SimulatedUnit::defaultConfiguration()
{
    QMap<QString, QString> c;
    // Two quote characters: an empty text value still carries its quotes.
    const QString empty = QStringLiteral("\"\"");
    const QString no = QStringLiteral("false");
    const QString yes = QStringLiteral("true");
    for (int u = 1; u <= 100; ++u) {
        const QString p = QStringLiteral("config.user[%1].").arg(u);
        c.insert(p + "name", empty);
        c.insert(p + "phone_number", empty);
        for (int i = 1; i <= 4; ++i) {
            // arg() applies to the literal alone, before the prefix is joined on. User 7 and input
            // 2 give "config.user[7].input_permissions[2].report_on".
            c.insert(p + QStringLiteral("input_permissions[%1].report_on").arg(i), no);
            c.insert(p + QStringLiteral("input_permissions[%1].report_off").arg(i), no);
        }
        for (int r = 1; r <= 2; ++r) {
            c.insert(p + QStringLiteral("relay_permissions[%1].can_sms").arg(r), no);
            c.insert(p + QStringLiteral("relay_permissions[%1].can_call").arg(r), no);
            c.insert(p + QStringLiteral("relay_permissions[%1].usage_limit").arg(r), QStringLiteral("0"));
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const QString p = QStringLiteral("config.input[%1].").arg(i);
        // Inputs 1 to 4 become A to D, so input 2 gets the texts "B1" and "B0", quotes included.
        const QString letter(QLatin1Char(char('A' + i - 1)));
        c.insert(p + "name", empty);
        c.insert(p + "on_text", QLatin1Char('"') + letter + QStringLiteral("1\""));
        c.insert(p + "off_text", QLatin1Char('"') + letter + QStringLiteral("0\""));
        c.insert(p + "call_after_sms", no);
        c.insert(p + "turn_on_delay", QStringLiteral("500"));
        c.insert(p + "turn_off_delay", QStringLiteral("500"));
    }
    for (int r = 1; r <= 2; ++r) {
        const QString p = QStringLiteral("config.relay[%1].").arg(r);
        c.insert(p + "name", empty);
        c.insert(p + "on_text", empty);
        c.insert(p + "off_text", empty);
        c.insert(p + "on_time", QStringLiteral("0"));
        c.insert(p + "use_call_permissions", yes);
        c.insert(p + "use_sms_permissions", yes);
    }
    const QString s = QStringLiteral("config.system.");
    c.insert(s + "device_name", QStringLiteral("\"Garage\""));
    c.insert(s + "device_phone_number", empty);
    c.insert(s + "service_phone_number[1]", empty);
    c.insert(s + "service_phone_number[2]", empty);
    c.insert(s + "service_pwd", QStringLiteral("\"svc-secret\""));
    c.insert(s + "status_cmd", QStringLiteral("\"STATUS\""));
    c.insert(s + "sim_pin", QStringLiteral("\"8426\""));
    for (const char* dip : {"bad_sms_forwarding", "daily_service_calls", "on_change_sms_forwarding",
                            "sms_limit", "relay_status_feedback", "reply_to_user_commands"})
        c.insert(s + "dip." + QLatin1String(dip), no);
    c.insert(s + "dst_enable", yes);
    c.insert(s + "clock_sync_source", QStringLiteral("1"));
    c.insert(s + "gprs.enable", yes);
    c.insert(s + "gprs.enable_logging", no);
    c.insert(s + "gprs.apn", QStringLiteral("\"internet\""));
    c.insert(s + "gprs.username", empty);
    c.insert(s + "gprs.password", QStringLiteral("\"gprs-secret\""));
    c.insert(s + "gprs.server_url", QStringLiteral("\"relay.example.test\""));
    c.insert(s + "gprs.server_port", QStringLiteral("5050"));
    c.insert(s + "ussd.command", QStringLiteral("\"*101#\""));
    c.insert(s + "ussd.credit_limit", QStringLiteral("0"));
    c.insert(s + "ussd.period", QStringLiteral("1"));
    c.insert(s + "ussd.reply_credit_position", QStringLiteral("0"));
    const char* const texts[][2] = {{"program_ok", "PROGRAM OK"},
                                    {"program_error", "PROGRAM ERROR"},
                                    {"power_on", "POWER ON"},
                                    {"power_fail", "POWER FAIL"},
                                    {"power_restored", "POWER RECOVERY"},
                                    {"line_ok", "GSM RECOVERED"},
                                    {"erased", "DIALING LIMIT WAS REACHED"},
                                    {"status", "STATUS:"},
                                    {"ok", "OK"},
                                    {"error", "ERROR"}};
    // Each pair is a key ending and its bare text; the quotes are added here. The ending "ok"
    // gives "config.system.text.ok" with the value "OK" in quotes.
    for (const auto& text : texts)
        c.insert(s + "text." + QLatin1String(text[0]), QStringLiteral("\"%1\"").arg(QLatin1String(text[1])));
    return c;
}

} // namespace kq57ksim
