// Runs the program's start sequence from the folder given as the first argument and
// prints "shown <what>" the moment the start dialog is shown (or, without plug-ins,
// the box saying so), then ends the process at once.
// With "--baseline" it only builds the application object and reports. "--ca FILE" after the
// folder trusts that certificate authority (the update server simulator's).

#include "deviceinfo.h"
#include "startup.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void report(const char* what)
{
    std::printf("shown %s\n", what);
    std::fflush(stdout);
    std::_Exit(0);
}

class ShowWatcher : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            report(watched->metaObject()->className());
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (qstrcmp(argv[1], "--baseline") == 0)
        report("baseline");
    registerContractMetaTypes();
    if (argc >= 4 && qstrcmp(argv[2], "--ca") == 0) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = config.caCertificates();
        cas << QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3]));
        config.setCaCertificates(cas);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    ShowWatcher watcher;
    app.installEventFilter(&watcher);
    core::setApplicationFolderOverride(QString::fromLocal8Bit(argv[1]));
    return core::runApplication(app, QString());
}
