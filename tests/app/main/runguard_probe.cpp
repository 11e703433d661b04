// Child process for the guard tests: prints "run" or "busy", then holds the guard
// until standard input closes (or the process is killed). A second argument starts
// that many idle threads first: a killed process with threads is reaped before the
// system has dropped its attachment to the shared segment.
#include "RunGuard.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int i = 0; i < threads; ++i)
        std::thread([] {
            for (;;)
                ::pause();
        }).detach();
    RunGuardMac guard(QString::fromLocal8Bit(argv[1]));
    const bool ok = guard.tryToRun();
    std::printf("%s\n", ok ? "run" : "busy");
    std::fflush(stdout);
    if (!ok)
        return 1;
    char buf[16];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    return 0;
}
