/*
 * Checks that the FTDI layer takes its backend from the library named in an environment variable,
 * which each test sets before it creates its port. One test names a file that does not exist and
 * expects an empty device list and refused writes. The other loads the simulator library with two
 * units and exchanges one command with the second.
 */
#include "ftdienc.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using QTFTDI::FTDIEnc;

class TestFtdiDriver : public QObject
{
    Q_OBJECT

    static QString logPath() { return testsupport::sandboxPath() + QStringLiteral("/driver.log"); }

private slots:
    void cleanup() { qunsetenv(ftdidriver::BackendLibraryVariable); }

    void libraryThatCannotLoadGivesNoDevices()
    {
        qputenv(ftdidriver::BackendLibraryVariable, "/nonexistent/libnothing.so");
        // The expected warning has to be announced before the port tries the library; QtTest also
        // fails the test if it never comes.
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
