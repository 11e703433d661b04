// Child process for the logger test. Default: logs a burst, a critical and a fatal
// message. With a third argument "exit": shuts the log down and returns, while a
// static object logs from its destructor after main. With "stalled": standard output is a
// pipe that nobody reads; threads log with the echo on, then the log shuts down. With
// "relayed": the same through the output relay, with one more thread that prints. With
// "hard-exit": standard output, read by the caller, goes through the relay; a burst is
// printed and logged, then the log shuts down and the process ends with _Exit.
#include "VnLog.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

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
    const bool relayed = argc > 3 && std::strcmp(argv[3], "relayed") == 0;
    if (argc > 3 && std::strcmp(argv[3], "hard-exit") == 0) {
        if (!LogRelayOutput(STDOUT_FILENO))
            return 4;
        // One write a line: the log's echo of its start lines, late on a loaded machine,
        // goes into the same pipe and would split a line cut at a buffer's end.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        QCoreApplication app(argc, argv);
        vnlog::testing::setConfigPath(QString::fromLocal8Bit(argv[2]));
        vnlog::testing::setEcho(true);
        LogInit(QString::fromLocal8Bit(argv[1]), "probe");
        for (int i = 0; i < 10000; ++i)
            std::printf("printed %05d %0300d\n", i, i);  // 3 MB: less than the relay holds
        std::fflush(stdout);
        qWarning("all logged");
        LogShutdown();
        std::_Exit(0);
    }
    if (relayed || (argc > 3 && std::strcmp(argv[3], "stalled") == 0)) {
        int fds[2];
        if (::pipe(fds) != 0 || ::dup2(fds[1], STDOUT_FILENO) < 0)
            return 3;
        if (relayed && !LogRelayOutput(STDOUT_FILENO))
            return 4;
        // fds[0] stays open and unread: once the pipe is full every write to it would wait
        QCoreApplication app(argc, argv);
        vnlog::testing::setConfigPath(QString::fromLocal8Bit(argv[2]));
        vnlog::testing::setEcho(true);
        LogInit(QString::fromLocal8Bit(argv[1]), "probe");
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 20000; ++i)
                    qInfo("stalled %d %05d %0100d", t, i, i);
            });
        if (relayed)  // a writer of standard output that is not the log
            threads.emplace_back([] {
                for (int i = 0; i < 20000; ++i)
                    std::printf("printed %05d %0300d\n", i, i);  // 6 MB: more than the relay holds
            });
        for (auto& th : threads)
            th.join();
        qWarning("all logged");
        LogShutdown();
        return 0;
    }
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
