// Saves one configuration, optionally under a file-size limit, for the database tests:
//   database_save_child <settings file> <system settings folder> <serial> <data> <limit, 0: none>
// Exit code 0: saved, 1: the save failed, 2: bad arguments.

#include "configuration.h"

#include <QCoreApplication>
#include <QSettings>

#include <csignal>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool numeric = false;
    const qulonglong limit = args.value(5).toULongLong(&numeric);
    if (args.size() != 6 || !numeric)
        return 2;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, args[2]);
    QSettings settings(args[1], QSettings::IniFormat);

    // Code and phone given: the save does not read the old file first.
    DeviceInfo record;
    record.type = QStringLiteral("KQ-31");
    record.serialNumber = args[3];
    record.vorx.rk = QStringLiteral("RK");
    record.vorx.phone = QStringLiteral("+420");

    if (limit > 0) {
        // A write past the limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        if (getrlimit(RLIMIT_FSIZE, &r) != 0)
            return 2;
        r.rlim_cur = rlim_t(limit);
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            return 2;
    }
    return core::Configuration::save(settings, record, args[4], core::Configuration::Installation(), false)
               ? 0
               : 1;
}
