#include "deviceinfo.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerContractMetaTypes();
    return 0;
}
