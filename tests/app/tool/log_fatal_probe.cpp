// Child process for the logger test: logs a burst, a critical and a fatal message.
#include "VnLog.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    vnlog::testing::setConfigPath(QString::fromLocal8Bit(argv[2]));
    vnlog::testing::setEcho(false);
    LogInit(QString::fromLocal8Bit(argv[1]), "probe");
    // With the writer held, only a synchronous write can put these lines in the file.
    vnlog::testing::pauseWriter(true);
    for (int i = 0; i < 5000; ++i)
        qInfo("filler %d", i);
    qCritical("critical before");
    qFatal("the end");
}
