/*
 * Checks FTDIEnc against a simulated bus: which units it lists and opens, how it keeps and regains
 * handles, when its reads end, and what it logs. Before each test, init makes a new bus and
 * restores the shared LinkTiming values; the test then adds units, or calls openOne for a single
 * current one. Bytes are queued with a delay in milliseconds and the bus clock is read before and
 * after a call, so waiting times are compared as exact numbers. The logging tests read the log
 * file back from the sandbox.
 */
#include "ftdienc.h"
#include "linktiming.h"
#include "simbus.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <thread>

using kq31sim::SimBus;
using kq31sim::SimUnit;
using QTFTDI::FTDIEnc;

namespace {
QString logPath()
{
    return testsupport::sandboxPath() + QStringLiteral("/port.log");
}

// Counts the queued calls delivered in the thread that installed it.
struct QueuedCalls : QObject
{
    int count = 0;
    // Installed on the application object, the filter sees events for objects of the main thread
    // only. Queued slot calls arrive as MetaCall events; they are counted and then passed on
    // through the base class, so delivery is unchanged.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return QObject::eventFilter(receiver, event);
    }
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

class TestFtdiPort : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimBus> bus;
    SimUnit* unit = nullptr;
    std::unique_ptr<FTDIEnc> port;

    // One unit, opened and current.
    void openOne()
    {
        unit = &bus->addUnit("FT01", "KQ31000000001A");
        port = std::make_unique<FTDIEnc>(logPath(), bus);
        // The order matters: openAll leaves no unit current, so currentHandle() stays null until
        // select(0).
        port->openAll(port->listDevices());
        port->select(0);
        // A failed QVERIFY returns from this helper only; the calling test is marked failed but
        // runs on.
        QVERIFY(port->currentHandle());
    }

private slots:
    void init()
    {
        // Timing set by one test lasts beyond it, so it is restored here, before each test and
        // each data row.
        moduleKQ_31::LinkTiming::reset();
        bus = std::make_shared<SimBus>();
        unit = nullptr;
        port.reset();
    }

    void listsOnlyUnitsByExactDescription()
    {
        bus->addForeignDevice("FX01", "USB Serial Converter");
        bus->addUnit("FT02", "A");
        bus->addForeignDevice("FX03", "quorvalen kq-31-din");
        bus->addForeignDevice("FX04", "QUORVALEN KQ-31-DIN ");
        bus->addUnit("FT05", "B");
        FTDIEnc enc(logPath(), bus);
        QCOMPARE(enc.listDevices(), QStringList({"FT02", "FT05"}));

        // Each failing driver call is tried alone: the first fault is cleared before the second is
        // set, and both give an empty list.
        bus->faults.listCountFails = true;
        QVERIFY(enc.listDevices().isEmpty());
        bus->faults.listCountFails = false;
        bus->faults.listInfoFails = true;
        QVERIFY(enc.listDevices().isEmpty());
    }

    void unterminatedDriverStringsAreBounded()
    {
        bus->addUnit("ABCDEFGHIJKLMNOP", "A"); // a serial that fills all 16 bytes
        bus->faults.unterminatedStrings = true;
        FTDIEnc enc(logPath(), bus);
        // The description is padded to 64 characters without a terminator, so it no longer matches.
        QVERIFY(enc.listDevices().isEmpty());
    }

    void openAllKeepsOrderAndSkipsFailedOpens()
    {
        bus->addUnit("FT01", "A");
        bus->addUnit("FT02", "B");
        bus->addUnit("FT03", "C");
        // A refused open leaves no empty record: FT03 moves up to index 1, so record indexes can
        // differ from those of listDevices().
        bus->faults.openRefused.insert("FT02");
        // A refused baud rate does not drop a unit when opening; both remaining ones still get a
        // record and a handle.
        bus->faults.baudRateRefused = true;
        FTDIEnc enc(logPath(), bus);
        enc.openAll(enc.listDevices());
        const auto records = enc.devices();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).usbSerial, QString("FT01"));
        QCOMPARE(records.at(1).usbSerial, QString("FT03"));
        QVERIFY(records.at(0).handle && records.at(1).handle && records.at(0).handle != records.at(1).handle);
        QVERIFY(records.at(0).deviceSerial.isEmpty());
        QVERIFY(!enc.currentHandle());
    }

    void searchAgainClosesEarlierHandles()
    {
        bus->addUnit("FT01", "A");
        bus->addUnit("FT02", "B");
        FTDIEnc enc(logPath(), bus);
        enc.openAll(enc.listDevices());
        enc.setDeviceSerial(1, "B-SERIAL");
        QVERIFY(enc.select("B-SERIAL"));
        enc.closeAll();
        QCOMPARE(bus->openHandleCount(), 0);
        // closeAll keeps the records and nulls their handles, so checkHandle can still find the
        // current unit later.
        for (const auto& record : enc.devices())
            QVERIFY(!record.handle);
        QVERIFY(!enc.currentHandle());
        QVERIFY(!enc.write("x", 1));
        char buffer[8];
        QCOMPARE(enc.readUntilEtx(buffer, 8, 100), FTDIEnc::LostPort);

        enc.openAll(enc.listDevices());
        // Opening twice in a row ends with two handles, not four, because the second call closes
        // those of the first.
        enc.openAll(enc.listDevices());
        QCOMPARE(enc.devices().size(), 2);
        QCOMPARE(bus->openHandleCount(), 2);
        QVERIFY(!enc.select("B-SERIAL")); // the earlier search's serials are gone with its records
    }

    void selectByIndexAndSerial()
    {
        bus->addUnit("FT01", "A");
        bus->addUnit("FT02", "B");
        FTDIEnc enc(logPath(), bus);
        enc.openAll(enc.listDevices());
        enc.setDeviceSerial(0, "S-A");
        enc.setDeviceSerial(1, "S-B");
        enc.setDeviceSerial(7, "nothing");
        QVERIFY(enc.select("S-B"));
        QCOMPARE(enc.currentHandle(), enc.devices().at(1).handle);
        // A serial or index that is not found leaves the earlier choice current instead of
        // clearing it.
        QVERIFY(!enc.select("S-C"));
        QCOMPARE(enc.currentHandle(), enc.devices().at(1).handle);
        enc.select(5);
        QCOMPARE(enc.currentHandle(), enc.devices().at(1).handle);
    }

    void writeHandsOneCommandToTheUnit()
    {
        openOne();
        QVERIFY(port->writeText("$RD_STATUS$"));
        QCOMPARE(unit->received, QList<QByteArray>({"$RD_STATUS$"}));
        QCOMPARE(bus->lastBaudRate(), quint32(115200));
        // With this fault the driver takes fewer bytes than given, and write() must report that as
        // a failure.
        bus->faults.shortWrite = true;
        QVERIFY(!port->write("$RD", 3));
    }

    // The rows use 4 as ETX and 5 as DLE. capacity is the size passed to the read, and leftInQueue
    // tells bytes that were taken and dropped from bytes still waiting in the driver.
    void readUntilEtx_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("leftInQueue");

        QTest::newRow("plain chunk") << QByteArray("$TIME_OK$") << 100 << QByteArray("$TIME_OK$") << 0;
        // Five bytes are taken from the queue but only three returned: c and d after the marker
        // are discarded, so the queue ends at 0.
        QTest::newRow("ends at ETX, rest dropped")
            << bytes({'a', 'b', 4, 'c', 'd'}) << 100 << bytes({'a', 'b', 4}) << 0;
        QTest::newRow("DLE ETX is data") << bytes({'a', 5, 4, 'b'}) << 100 << bytes({'a', 5, 4, 'b'}) << 0;
        // The first 5 escapes the second, so the 4 is not escaped and ends the chunk after four
        // bytes.
        QTest::newRow("DLE DLE ETX ends") << bytes({'a', 5, 5, 4, 'b'}) << 100 << bytes({'a', 5, 5, 4}) << 0;
        QTest::newRow("never past capacity") << QByteArray(100, 'x') << 10 << QByteArray(10, 'x') << 90;
    }

    void readUntilEtx()
    {
        QFETCH(QByteArray, queued);
        QFETCH(int, capacity);
        QFETCH(QByteArray, expected);
        QFETCH(int, leftInQueue);
        openOne();
        bus->queueBytes(*unit, queued, 30);
        // Eight extra bytes of 0xAA behind the capacity show a write past the end.
        QByteArray buffer(capacity + 8, '\xAA');
        const double start = bus->nowMs();
        const int count = port->readUntilEtx(buffer.data(), capacity, 100);
        QCOMPARE(count, expected.size());
        QCOMPARE(buffer.left(count), expected);
        QCOMPARE(buffer.mid(capacity), QByteArray(8, '\xAA'));
        QCOMPARE(bus->nowMs() - start, 100.0); // waits before the first look, answers at the first read
        QCOMPARE(port->bytesOnPort(), leftInQueue);
    }

    void aLoneLastByteWaitsForCompany()
    {
        openOne();
        bus->queueBytes(*unit, "$TIME_OK", 0);
        bus->queueBytes(*unit, "$", 150);
        char buffer[64];
        // The poll at 100 ms finds eight bytes and returns them; the closing $ is due only at 150
        // ms.
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), 8);
        const double start = bus->nowMs();
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), 0);
        // The first poll sees the byte (a change from 0), then 61 unchanged polls.
        QCOMPARE(bus->nowMs() - start, 6200.0);
        // The read that gave up left the byte in the queue, so nothing is lost: X joins it and
        // both come back together.
        QCOMPARE(port->bytesOnPort(), 1);
        bus->queueBytes(*unit, "X");
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), 2);
        QCOMPARE(QByteArray(buffer, 2), QByteArray("$X"));
    }

    void silenceAndLostPortEndReads()
    {
        openOne();
        char buffer[64];
        double start = bus->nowMs();
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), 0);
        // 61 polls of 100 ms: the read gives up when the unchanged polls exceed the limit, not
        // when they reach it. With the limit of 3 set below it takes four polls, 400 ms.
        QCOMPARE(bus->nowMs() - start, 6100.0);
        start = bus->nowMs();
        QCOMPARE(port->readFrame(100), 0);
        QCOMPARE(bus->nowMs() - start, 1100.0);

        moduleKQ_31::LinkTiming timing;
        timing.readIdleLimit = 3;
        moduleKQ_31::LinkTiming::set(timing);
        start = bus->nowMs();
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), 0);
        QCOMPARE(bus->nowMs() - start, 400.0);

        bus->setStatusFails(*unit, true);
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), FTDIEnc::LostPort);
        QCOMPARE(port->readFrame(100), FTDIEnc::LostPort);
        QCOMPARE(port->bytesOnPort(), -1);
        bus->setStatusFails(*unit, false);
        bus->unplug(*unit);
        QCOMPARE(port->readUntilEtx(buffer, 64, 100), FTDIEnc::LostPort);
    }

    void readFrameKeepsReadingASteadyStream()
    {
        openOne();
        // 20 bytes every poll for 30 polls: equal counts at every poll, then the end marker.
        QByteArray frame;
        // Pieces fall due at 50, 150, up to 2950 ms, midway between the polls, so each poll finds
        // exactly 20 bytes. Thirty such polls are well past the 11 after which readFrame gives up
        // on silence, so equal counts must not pass for an idle line.
        for (int i = 0; i < 30; ++i) {
            const QByteArray piece(20, char('A' + i % 26));
            bus->queueBytes(*unit, piece, 50 + 100 * i);
            frame += piece;
        }
        // Due at 3050 ms. The frame is 603 bytes, 600 of data and the three up to the marker; both
        // z are dropped.
        bus->queueBytes(*unit, bytes({0, 0, 4, 'z', 'z'}), 50 + 100 * 30);
        frame += bytes({0, 0, 4});
        QCOMPARE(port->readFrame(100), frame.size());
        QCOMPARE(port->frameBytes(frame.size()), frame);
        QCOMPARE(port->bytesOnPort(), 0);
    }

    void readFrameStopsAtItsBuffer()
    {
        openOne();
        bus->queueBytes(*unit, QByteArray(50, 'q'), 10);
        char buffer[24];
        QCOMPARE(port->readFrame(buffer, 16, 100), 16);
        QCOMPARE(port->bytesOnPort(), 34);
    }

    void checkHandleReacquiresByUsbSerial()
    {
        bus->addUnit("FT01", "A");
        SimUnit& second = bus->addUnit("FT02", "B");
        FTDIEnc enc(logPath(), bus);
        enc.openAll(enc.listDevices());
        enc.select(1);
        const auto before = enc.devices();

        QVERIFY(enc.checkHandle());
        QCOMPARE(enc.devices().at(0).handle, before.at(0).handle);
        QCOMPARE(bus->openHandleCount(), 2);

        // One dead handle makes checkHandle close all of them and reopen only the current unit,
        // found by its USB serial, so one handle remains open out of two.
        bus->invalidateHandles(second);
        QVERIFY(enc.checkHandle());
        const auto after = enc.devices();
        QVERIFY(!after.at(0).handle); // closed with the others, and nulled
        QVERIFY(after.at(1).handle && after.at(1).handle != before.at(1).handle);
        QCOMPARE(enc.currentHandle(), after.at(1).handle);
        QCOMPARE(bus->openHandleCount(), 1);
        QVERIFY(enc.writeText("$RD_STATUS$"));
        QCOMPARE(second.received.size(), 1);

        bus->unplug(second);
        QVERIFY(!enc.checkHandle());
        QVERIFY(!enc.currentHandle());
        QCOMPARE(bus->openHandleCount(), 0);
        // The current unit is kept by its record, not by its handle: once back, it is reopened,
        // also after every handle was closed.
        bus->replug(second);
        QVERIFY(enc.checkHandle());
        QCOMPARE(enc.currentIndex(), 1);
        QCOMPARE(enc.currentHandle(), enc.devices().at(1).handle);
        enc.closeAll();
        QVERIFY(!enc.currentHandle());
        QVERIFY(enc.checkHandle());
        QVERIFY(enc.writeText("$RD_STATUS$"));
        QCOMPARE(second.received.size(), 2);
        QCOMPARE(bus->openHandleCount(), 1);
        // A new search forgets it.
        enc.openAll(enc.listDevices());
        QCOMPARE(enc.currentIndex(), -1);
        QVERIFY(!enc.checkHandle());
    }

    void refusedRateOnReacquireStillOwnsTheHandle()
    {
        openOne();
        bus->invalidateHandles(*unit);
        bus->faults.baudRateRefused = true;
        // The reopen works but the rate is refused, so checkHandle fails. The new handle still has
        // to be stored in the record, otherwise closeAll could not release it and it would stay
        // open.
        QVERIFY(!port->checkHandle());
        QCOMPARE(bus->openHandleCount(), 1);
        QCOMPARE(port->devices().at(0).handle, port->currentHandle());
        port->closeAll();
        QCOMPARE(bus->openHandleCount(), 0);
    }

    void syncBootloader()
    {
        openOne();
        moduleKQ_31::LinkTiming timing;
        timing.syncTries = 5;
        moduleKQ_31::LinkTiming::set(timing);
        const double start = bus->nowMs();
        QVERIFY(!port->syncBootloader());
        QCOMPARE(bus->nowMs() - start, 50.0);
        QCOMPARE(unit->received.size(), 5);
        // The answer is due at 25 ms, so the tries at 0, 10 and 20 ms miss it; five earlier writes
        // plus four make nine.
        bus->queueBytes(*unit, bytes({0x0F}), 25);
        QVERIFY(port->syncBootloader());
        QCOMPARE(unit->received.size(), 9); // the echo shows at the fourth try (30 ms)
    }

    void breakIsHeldOnTheCurrentUnit()
    {
        openOne();
        QCOMPARE(port->setBreakOn(), ftdidriver::StatusOk);
        port->sleepMs(2000);
        QCOMPARE(port->setBreakOff(), ftdidriver::StatusOk);
        QCOMPARE(bus->breakDurations(*unit), QList<double>({2000.0}));
        quint32 version = 0;
        QCOMPARE(port->libraryVersion(version), 0);
        QCOMPARE(version, quint32(0x00030215));
        bus->faults.versionFails = true;
        QCOMPARE(port->libraryVersion(version), 1);
    }

    void logFileHoldsOnlyTheLoggedStretch()
    {
        openOne();
        port->write("\x0F\xAB", 2); // before logging: not in the file
        port->setLogging(true);
        port->write("\x0F\xAB", 2);
        port->bytesOnPort();
        port->setLogging(false);
        port->write("\x0F\xCD", 2);
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        // Both headings must open the file although earlier tests made ports on the same path.
        QVERIFY(text.startsWith("Start komunikace.\nStart zapisu.\n"));
        QVERIFY(text.contains("\n\nZapis : \nDelka dat : 2\n0fab\nftStatus : 0 BytesWritten : 2"));
        QVERIFY(text.contains("BytesOnPort() RxBytes 0\n"));
        QCOMPARE(text.count("Zapis"), 1);
        QVERIFY(!text.contains("0fcd"));
    }

    // The link makes its port in the GUI thread and logs in its own: the stretches, their closes
    // and the cut-back of a long log leave nothing for the GUI thread to run on the log while the
    // link's thread writes on.
    void logWrittenInAnotherThreadStaysThere()
    {
        openOne();
        QueuedCalls calls;
        QCoreApplication::instance()->installEventFilter(&calls);
        const QByteArray big(600 * 1024, char(0xA5)); // the third stretch cuts the log back
        std::thread link([&] {
            for (int i = 0; i < 3; ++i) {
                // Logging lasts as long as this object, so each pass of the loop opens and closes
                // one stretch.
                const FTDIEnc::LogStretch logged(*port);
                port->write("\x0F\xAB", 2);
                port->write(big.constData(), big.size());
                port->bytesOnPort();
            }
        });
        // The thread must be finished before the posted events are delivered by hand; no event
        // loop runs in this test, so a call queued to the main thread would show up only now.
        link.join();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::instance()->removeEventFilter(&calls);
        QCOMPARE(calls.count, 0);
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("Start zapisu.\n\n\nZapis : \nDelka dat : 2\n0fab\n"));
        // A write's entry ends without a line break, so the next entry follows directly on the
        // byte count.
        QVERIFY(
            text.endsWith("BytesWritten : " + QByteArray::number(big.size()) + "BytesOnPort() RxBytes 0\n"));
    }

    // The path is read from the program's own settings file, written here by hand, group [KQ-31];
    // without it the log lies in the program's data folder.
    void logPathIsASetting()
    {
        const QString home = testsupport::sandboxPath() + QStringLiteral("/home");
        const QString ini = home + QStringLiteral("/.config/Quorvalen/Morvane/Morvane.ini");
        QFile::remove(ini);
        const QString fallback = home + QStringLiteral("/.local/share/Quorvalen/Morvane/FWDownload.log");
        QCOMPARE(FTDIEnc::defaultLogPath(), fallback);
        {
            FTDIEnc enc(FTDIEnc::defaultLogPath(), bus);
        }
        QVERIFY(QFile::exists(fallback));

        const QString chosen = testsupport::sandboxPath() + QStringLiteral("/elsewhere/usb.log");
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // The key stands in its own group behind another one, so a lookup without the group would
        // miss it.
        file.write("[General]\nlastLanguage=cs\n\n[KQ-31]\ndefaultPassword=8069\nusbLogPath=" +
                   chosen.toUtf8() + "\n");
        file.close();
        QCOMPARE(FTDIEnc::defaultLogPath(), chosen);
        QFile::remove(ini);
    }

    // The log keeps its newest part: past twice the kept size it is cut back to the kept size,
    // from the start of a line.
    void logSizeIsBounded()
    {
        openOne();
        port->setLogging(true);
        const QByteArray block(100 * 1024, char(0xA5)); // 200 KiB of text a write
        for (int i = 0; i < 12; ++i) {
            QByteArray data = block;
            // The first byte numbers the block, 0x00 to 0x0b, so the checks below can tell the
            // first from the last.
            data[0] = char(i);
            QVERIFY(port->write(data.constData(), data.size()));
        }
        port->write("\x0F\xEE", 2);
        port->setLogging(false);
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.size() <= 2 * FTDIEnc::LogKeptBytes, QByteArray::number(text.size()));
        QVERIFY2(text.size() >= FTDIEnc::LogKeptBytes, QByteArray::number(text.size()));
        QVERIFY(text.endsWith("\n0fee\nftStatus : 0 BytesWritten : 2"));
        QVERIFY(text.contains("\n0ba5a5"));  // the last big write
        QVERIFY(!text.contains("\n00a5a5")); // the first one is gone
        // Blocks are long runs of a5, so a cut in mid-line would usually show as a leading a5.
        QVERIFY(!text.startsWith("a5"));     // cut at a line start
    }
};

MORVANE_TEST_GUILESS_MAIN(TestFtdiPort)
#include "tst_ftdiport.moc"
