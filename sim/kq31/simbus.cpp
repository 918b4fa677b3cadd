/*
 * Stands in for the USB-serial driver and keeps all simulated traffic in time-stamped queues. A
 * write goes through device(), which checks the handle, to the bootloader or the unit; the unit's
 * reply chunks pass through schedule(), which finds them a place on the line and cuts them into
 * packets, and enqueue(), which orders them. No event fires by itself: getStatus() and read()
 * compare the queue with nowMs(), so bytes appear as the clock moves on. Handles store an index
 * into the device list, which stays valid because devices are added but not removed, even when
 * unplugged.
 */
#include "simbus.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kq31sim {

using namespace ftdidriver;

namespace {
void copyField(char* target, int size, const QString& text, bool unterminated)
{
    QByteArray bytes = text.toLatin1().left(size);
    // Padding leaves no room for a terminating zero: "AB" in a field of 4 becomes "ABXX".
    // Otherwise the memset ends a shorter text with zeros.
    if (unterminated)
        bytes = bytes.leftJustified(size, 'X');
    std::memset(target, 0, size_t(size));
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
}
} // namespace

SimBus::SimBus(Clock clock) : clock(clock)
{
    // Started for the virtual clock too, where nowMs() does not read it.
    realClock.start();
}

SimBus::~SimBus() = default;

SimUnit& SimBus::addUnit(const QString& usbSerial, const QString& serialNumber)
{
    // Device owns unique pointers and can't be copied, so the list holds shared pointers. The
    // returned reference also survives later additions, since the unit itself doesn't move.
    auto entry = std::make_shared<Device>();
    entry->usbSerial = usbSerial;
    entry->description = QStringLiteral("QUORVALEN KQ-31-DIN");
    entry->unit = std::make_unique<SimUnit>(usbSerial, serialNumber);
    devices.append(entry);
    return *entry->unit;
}

void SimBus::addForeignDevice(const QString& usbSerial, const QString& description)
{
    // Without a unit, the device can be listed and opened, but its writes go unanswered and a
    // BREAK is merely timed.
    auto entry = std::make_shared<Device>();
    entry->usbSerial = usbSerial;
    entry->description = description;
    devices.append(entry);
}

int SimBus::deviceOf(const SimUnit& unit) const
{
    // Units are matched by address, so a unit that replaceUnit() has handed back is no longer
    // found.
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i)->unit.get() == &unit)
            return i;
    }
    return -1;
}

void SimBus::invalidateHandles(const SimUnit& unit)
{
    const int index = deviceOf(unit);
    // Dead handles stay in the table, so the host can still close them. For an unknown unit the
    // index is -1, which no open handle carries.
    for (OpenHandle& open : handles) {
        if (open.device == index)
            open.alive = false;
    }
}

void SimBus::unplug(const SimUnit& unit)
{
    invalidateHandles(unit);
    const int index = deviceOf(unit);
    if (index >= 0) {
        devices[index]->plugged = false;
        devices[index]->queue.clear();
        devices[index]->wire.clear();
    }
}

void SimBus::replug(const SimUnit& unit)
{
    const int index = deviceOf(unit);
    // Handles opened before the unplug stay dead, so the host must open again. The boot mode is
    // left alone: a unit in its bootloader is still there.
    if (index >= 0)
        devices[index]->plugged = true;
}

void SimBus::restoreUnit(const SimUnit& unit)
{
    const int index = deviceOf(unit);
    if (index < 0)
        return;
    // Open handles, recorded BREAK times and the failing-status flag are not reset.
    Device& entry = *devices[index];
    entry.plugged = true;
    entry.bootMode = BootMode::Application;
    entry.bootloader.reset();
    entry.breakSince = -1;
    entry.queue.clear();
    entry.wire.clear();
}

std::unique_ptr<SimUnit> SimBus::replaceUnit(const SimUnit& unit, std::unique_ptr<SimUnit> other,
                                             bool inBootloader)
{
    const int index = deviceOf(unit);
    // On failure the caller gets back the unit it passed in, so ownership isn't lost.
    if (index < 0 || !other)
        return other;
    Device& entry = *devices[index];
    // The caller now owns the old unit; references from addUnit() die with it if the result is
    // dropped.
    std::unique_ptr<SimUnit> previous = std::move(entry.unit);
    entry.unit = std::move(other);
    entry.bootloader.reset();
    if (inBootloader)
        entry.bootloader = std::make_unique<SimBootloader>();
    entry.breakSince = -1;
    entry.queue.clear();
    entry.wire.clear();
    entry.bootMode = inBootloader ? BootMode::Bootloader : BootMode::Application;
    return previous;
}

void SimBus::queueBytes(const SimUnit& unit, const QByteArray& bytes, double delayMs)
{
    const int index = deviceOf(unit);
    // Bypasses schedule(), so these bytes take no line time and wait for no latency timer, but
    // enqueue() may still hold them behind earlier bytes.
    if (index >= 0)
        enqueue(*devices[index], {nowMs() + delayMs, bytes});
}

void SimBus::setStatusFails(const SimUnit& unit, bool fails)
{
    const int index = deviceOf(unit);
    if (index >= 0)
        devices[index]->statusFails = fails;
}

double SimBus::nowMs() const
{
    return clock == Clock::Virtual ? virtualNow : double(realClock.nsecsElapsed()) / 1e6;
}

void SimBus::sleepMs(int ms)
{
    if (ms <= 0)
        return;
    if (clock == Clock::Virtual)
        virtualNow += ms;
    else
        QThread::msleep(ulong(ms));
}

int SimBus::openHandleCount() const
{
    // Counts dead handles as well, until they are closed.
    return handles.size();
}

QList<double> SimBus::breakDurations(const SimUnit& unit) const
{
    const int index = deviceOf(unit);
    return index >= 0 ? devices.at(index)->breaks : QList<double>();
}

SimBus::Device* SimBus::device(Handle handle, Status& status)
{
    // An unknown or closed handle gives StatusInvalidHandle, while a known one whose device is
    // gone gives StatusIoError.
    auto it = handles.constFind(reinterpret_cast<quintptr>(handle));
    if (it == handles.constEnd()) {
        status = StatusInvalidHandle;
        return nullptr;
    }
    Device* entry = devices.at(it->device).get();
    if (!it->alive || !entry->plugged) {
        status = StatusIoError;
        return nullptr;
    }
    status = StatusOk;
    return entry;
}

void SimBus::schedule(Device& target, double startMs, const QByteArray& bytes)
{
    // The unit sends one reply at a time: a reply due while the line is busy follows the one on it.
    const double duration = bytes.size() / bytesPerMs;
    const double now = nowMs();
    // Stretches already over can't delay a new reply, and dropping them keeps the list short.
    while (!target.wire.isEmpty() && target.wire.first().second <= now)
        target.wire.removeFirst();
    int slot = 0;
    // Takes the first gap that is long enough. With the line busy at 10-20 and 22-40 ms, a reply
    // due at 12 and lasting 2 ms goes at 20, but one lasting 3 ms doesn't fit there and goes at
    // 40. The stretches thus stay sorted and free of overlap.
    for (; slot < target.wire.size(); ++slot) {
        const QPair<double, double>& busy = target.wire.at(slot);
        if (startMs + duration <= busy.first)
            break;
        startMs = qMax(startMs, busy.second);
    }
    target.wire.insert(slot, qMakePair(startMs, startMs + duration));
    // Bytes leave the unit at the wire rate; the converter hands them over per packet.
    for (int from = 0; from < bytes.size(); from += packetSize) {
        const QByteArray packet = bytes.mid(from, packetSize);
        const double firstAt = startMs + from / bytesPerMs;
        const double lastAt = startMs + (from + packet.size()) / bytesPerMs;
        // A full packet shows once its last byte has arrived; a short one waits for the timer,
        // counted from its first byte. With the default settings, 100 bytes starting at 0 give 62
        // bytes at about 5.4 ms and the other 38 at about 21.4 ms.
        const double visibleAt =
            packet.size() == packetSize ? lastAt : qMax(lastAt, firstAt + latencyTimerMs);
        enqueue(target, {visibleAt, packet, firstAt});
    }
}

void SimBus::enqueue(Device& target, Pending pending)
{
    if (pending.wireAt < 0)
        pending.wireAt = pending.visibleAt;
    target.queue.append(pending);
    // The stable sort keeps bytes with equal line times in the order they were queued.
    std::stable_sort(target.queue.begin(), target.queue.end(),
                     [](const Pending& a, const Pending& b) { return a.wireAt < b.wireAt; });
    // Makes visibility times non-decreasing, which lets available() and read() stop at the first
    // entry not yet due. Bytes on the line at 10 ms behind a packet that shows at 21 ms also show
    // at 21.
    for (int i = 1; i < target.queue.size(); ++i)
        target.queue[i].visibleAt = qMax(target.queue.at(i).visibleAt, target.queue.at(i - 1).visibleAt);
}

quint32 SimBus::available(const Device& entry) const
{
    const double now = nowMs();
    quint32 count = 0;
    for (const Pending& pending : entry.queue) {
        if (pending.visibleAt > now)
            break;
        count += quint32(pending.bytes.size());
    }
    return count;
}

Status SimBus::createDeviceInfoList(quint32* count)
{
    if (faults.listCountFails)
        return StatusOtherError;
    // This snapshot is what getDeviceInfoList() reports, so the host has to call this first; a
    // device unplugged in between is still listed.
    listed.clear();
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i)->plugged)
            listed.append(i);
    }
    *count = quint32(listed.size());
    return StatusOk;
}

Status SimBus::getDeviceInfoList(DeviceNode* nodes, quint32* count)
{
    if (faults.listInfoFails)
        return StatusOtherError;
    // The count comes in as the room in the array and goes out as the entries filled.
    const quint32 n = qMin(*count, quint32(listed.size()));
    for (quint32 i = 0; i < n; ++i) {
        const Device& entry = *devices.at(listed.at(int(i)));
        nodes[i] = DeviceNode();
        nodes[i].id = 0x04036001;
        copyField(nodes[i].serialNumber, SerialNumberSize, entry.usbSerial, faults.unterminatedStrings);
        copyField(nodes[i].description, DescriptionSize, entry.description, faults.unterminatedStrings);
    }
    *count = n;
    return StatusOk;
}

Status SimBus::openBySerialNumber(const char* serialNumber, Handle* handle)
{
    *handle = nullptr;
    const QString wanted = QString::fromLatin1(serialNumber);
    // Checked before the search, so a refused serial gives this status even if no such device is
    // plugged in.
    if (faults.openRefused.contains(wanted))
        return StatusDeviceNotOpened;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i)->usbSerial != wanted || !devices.at(i)->plugged)
            continue;
        // Each open gets a fresh id, even for a device that is already open. Ids start at 0x1000,
        // so a null handle means failure.
        const quintptr id = nextHandle;
        nextHandle += 0x10;
        handles.insert(id, {i, true});
        *handle = reinterpret_cast<Handle>(id);
        return StatusOk;
    }
    return StatusDeviceNotFound;
}

Status SimBus::setBaudRate(Handle handle, quint32 rate)
{
    Status status;
    if (!device(handle, status))
        return status;
    if (faults.baudRateRefused)
        return StatusInvalidParameter;
    // Merely recorded: the pace of replies follows bytesPerMs whatever the rate.
    baudRate = rate;
    return StatusOk;
}

Status SimBus::write(Handle handle, const void* data, quint32 length, quint32* written)
{
    *written = 0;
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    // A short write affects just the reported count; the unit still receives every byte.
    const QByteArray bytes(static_cast<const char*>(data), int(length));
    *written = faults.shortWrite && length > 0 ? length - 1 : length;
    if (entry->breakSince >= 0 || !entry->unit)
        return StatusOk; // a line held in BREAK, or a device that is not a unit, answers nothing
    if (bootloaderWrite(*entry, bytes))
        return StatusOk;
    const QList<ReplyChunk> chunks = entry->unit->receive(bytes);
    // The unit answers once the whole request has crossed the line: with the defaults, 1152 bytes
    // take 100 ms, so the earliest reply starts 102 ms after the write.
    const double start = nowMs() + bytes.size() / bytesPerMs + latencyMs;
    for (const ReplyChunk& chunk : chunks)
        schedule(*entry, start + chunk.delayMs, chunk.bytes);
    return StatusOk;
}

Status SimBus::getStatus(Handle handle, quint32* rxBytes, quint32* txBytes, quint32* events)
{
    *rxBytes = *txBytes = *events = 0;
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    if (entry->statusFails)
        return StatusIoError;
    *rxBytes = available(*entry);
    return StatusOk;
}

Status SimBus::read(Handle handle, void* buffer, quint32 length, quint32* returned)
{
    *returned = 0;
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    if (faults.readFails)
        return StatusIoError;
    const double now = nowMs();
    char* out = static_cast<char*>(buffer);
    quint32 done = 0;
    // Doesn't wait for missing bytes, so the host may get fewer than it asked for. A packet larger
    // than the remaining room is split: reading 10 of 62 bytes leaves 52 at the head of the queue,
    // still visible.
    while (done < length && !entry->queue.isEmpty() && entry->queue.first().visibleAt <= now) {
        Pending& first = entry->queue.first();
        const int take = int(qMin<quint32>(length - done, quint32(first.bytes.size())));
        std::memcpy(out + done, first.bytes.constData(), size_t(take));
        done += quint32(take);
        first.bytes.remove(0, take);
        if (first.bytes.isEmpty())
            entry->queue.removeFirst();
    }
    *returned = done;
    return StatusOk;
}

Status SimBus::setBreakOn(Handle handle)
{
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    // A second call during a BREAK doesn't restart its timing.
    if (entry->breakSince < 0)
        entry->breakSince = nowMs();
    return StatusOk;
}

Status SimBus::setBreakOff(Handle handle)
{
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    if (entry->breakSince >= 0) {
        const double held = nowMs() - entry->breakSince;
        // Recorded even when too short to reach the bootloader.
        entry->breaks.append(held);
        entry->breakSince = -1;
        // Ending a BREAK of any length discards replies not yet read.
        entry->queue.clear();
        entry->wire.clear();
        if (held >= breakThresholdMs && entry->unit)
            enterBootloader(*entry);
    }
    return StatusOk;
}

Status SimBus::getDeviceInfo(Handle handle, quint32* type, quint32* id, char* serialNumber, char* description)
{
    Status status;
    Device* entry = device(handle, status);
    if (!entry)
        return status;
    if (type)
        *type = 5;
    if (id)
        *id = 0x04036001;
    // The output pointers may be null; a buffer that is given must hold the full field size, as
    // copyField() clears all of it.
    if (serialNumber)
        copyField(serialNumber, SerialNumberSize, entry->usbSerial, false);
    if (description)
        copyField(description, DescriptionSize, entry->description, false);
    return StatusOk;
}

Status SimBus::close(Handle handle)
{
    // Touches the handle alone: unread bytes and a BREAK still held stay with the device for the
    // next open. Closing twice gives StatusInvalidHandle.
    return handles.remove(reinterpret_cast<quintptr>(handle)) ? StatusOk : StatusInvalidHandle;
}

Status SimBus::getLibraryVersion(quint32* version)
{
    if (faults.versionFails)
        return StatusOtherError;
    *version = libraryVersion;
    return StatusOk;
}

} // namespace kq31sim
