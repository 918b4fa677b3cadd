#include "deviceinfo.h"
#include "startup.h"

#include <QApplication>
#include <QDateTime>
#include <cstdlib>

int main(int argc, char* argv[])
{
    std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch() & 0xffffffffu));
    QApplication app(argc, argv);
    registerContractMetaTypes();
    // The application object has taken its own options out of argv by now.
    const QString startPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    return core::runApplication(app, startPath);
}
