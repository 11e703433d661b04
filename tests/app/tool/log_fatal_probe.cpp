// Child process for the logger test. Default: logs a burst, a critical and a fatal
// message. With a third argument "exit": shuts the log down and returns, while a
// static object logs from its destructor after main.
#include "VnLog.h"

#include <QCoreApplication>

#include <cstring>

namespace {

struct LogsAtExit {
    bool armed = false;
    ~LogsAtExit()
    {
        if (armed)
            qInfo("from a static destructor");
    }
};

LogsAtExit g_logsAtExit;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const bool exitMode = argc > 3 && std::strcmp(argv[3], "exit") == 0;
    {
        QCoreApplication app(argc, argv);
        vnlog::testing::setConfigPath(QString::fromLocal8Bit(argv[2]));
        vnlog::testing::setEcho(false);
        LogInit(QString::fromLocal8Bit(argv[1]), "probe");
        if (exitMode) {
            qInfo("before shutdown");
            LogShutdown();
            g_logsAtExit.armed = true;
            return 0;
        }
        // With the writer held, only a synchronous write can put these lines in the file.
        vnlog::testing::pauseWriter(true);
        for (int i = 0; i < 5000; ++i)
            qInfo("filler %d", i);
        qCritical("critical before");
        qFatal("the end");
    }
}
