/*
 * Runs FTDIEnc over three kinds of backend: a library that does not load, a serial port backend on
 * a pseudo-terminal, and the simulator library. A port made without a backend argument gets its
 * library through an environment variable, so a test sets that variable before it makes the port.
 * The pseudo-terminal test passes its backend in directly and plays the unit itself through the
 * master descriptor.
 */
#include "ftdienc.h"
#include "serialportbackend.h"
#include "testenvironment.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using QTFTDI::FTDIEnc;

class TestFtdiDriver : public QObject
{
    Q_OBJECT

    static QString logPath() { return testsupport::sandboxPath() + QStringLiteral("/driver.log"); }

private slots:
    // QtTest runs this after each test, failed ones included, so one test's library path cannot
    // reach the next.
    void cleanup() { qunsetenv(ftdidriver::BackendLibraryVariable); }

    void libraryThatCannotLoadGivesNoDevices()
    {
        qputenv(ftdidriver::BackendLibraryVariable, "/nonexistent/libnothing.so");
        // Has to come before the warning is issued; QtTest also fails the test if the warning does
        // not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("USB driver library /nonexistent/libnothing.so could "
                                                "not be loaded"));
        FTDIEnc port(logPath());
        QVERIFY(port.listDevices().isEmpty());
        port.openAll({"FT01"});
        QVERIFY(port.devices().isEmpty());
        QVERIFY(!port.checkHandle());
        QVERIFY(!port.writeText("$RD_STATUS$"));
    }

    // The real-unit backend over a pseudo-terminal pair; the test holds the far end.
    void serialPortBackendOverPseudoTerminal()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(ptsname(master));

        auto backend = std::make_shared<ftdidriver::SerialPortBackend>(1000);
        // listDevices keeps a device by its exact description, so this text decides whether
        // PTY0001 is listed.
        backend->addPort(slave, "QUORVALEN KQ-31-DIN", "PTY0001");
        {
            FTDIEnc port(logPath(), backend);
            QVERIFY(port.listDevices().contains("PTY0001"));
            port.openAll({"PTY0001"});
            QCOMPARE(port.devices().size(), 1);
            port.select(0);
            QVERIFY(port.checkHandle());

            QVERIFY(port.writeText("$RD_STATUS$"));
            char received[32] = {};
            qint64 got = 0;
            for (int i = 0; i < 100 && got < 11; ++i) {
                // A read may return part of the command, so pieces are appended until 11 bytes are
                // there; one byte of the array stays zero.
                const ssize_t n = ::read(master, received + got, size_t(sizeof(received) - 1 - size_t(got)));
                if (n > 0)
                    got += n;
                else
                    QTest::qWait(10);
            }
            QCOMPARE(QByteArray(received, int(got)), QByteArray("$RD_STATUS$"));

            QCOMPARE(::write(master, "$TIME_OK$", 9), ssize_t(9));
            int waiting = 0;
            // Waits for all nine bytes first, since a read started earlier could return only the
            // front part of the reply.
            for (int i = 0; i < 100 && waiting < 9; ++i) {
                waiting = port.bytesOnPort();
                if (waiting < 9)
                    QTest::qWait(10);
            }
            QCOMPARE(waiting, 9); // the queue count sees bytes although no event loop ran
            char buffer[64] = {};
            const int count = port.readUntilEtx(buffer, 64, 10);
            QCOMPARE(QByteArray(buffer, count), QByteArray("$TIME_OK$"));
            QCOMPARE(port.bytesOnPort(), 0);
            port.closeAll();
            QVERIFY(!port.writeText("x"));
        }
        ::close(master);
        char serial[ftdidriver::SerialNumberSize];
        // The test's own shared_ptr keeps the backend alive after the port is gone, and a null
        // handle must give an error status.
        QCOMPARE(backend->getDeviceInfo(nullptr, nullptr, nullptr, serial, nullptr),
                 ftdidriver::StatusInvalidHandle);
    }

    void simulatedUnitsFromTheirLibrary()
    {
        qputenv(ftdidriver::BackendLibraryVariable,
                testsupport::buildPath("sim/kq31/libkq31sim.so").toLocal8Bit());
        qputenv("MORVANE_KQ31SIM_UNITS", "2");
        qputenv("MORVANE_KQ31SIM_SERIALS", "FTA,FTB");
        qputenv("MORVANE_KQ31SIM_CLOCK", "virtual");
        FTDIEnc port(logPath());
        QCOMPARE(port.listDevices(), QStringList({"FTA", "FTB"}));
        port.openAll(port.listDevices());
        // Index 1 is the second serial of the list, FTB.
        port.select(1);
        QVERIFY(port.writeText("$SEND_PASSWORD$"));
        char buffer[64] = {};
        const int count = port.readUntilEtx(buffer, 64, 100);
        QCOMPARE(QByteArray(buffer, count), QByteArray("$SEND_PASSWORD_OK$"));
        port.closeAll();
    }
};

MORVANE_TEST_GUILESS_MAIN(TestFtdiDriver)
#include "tst_ftdidriver.moc"
