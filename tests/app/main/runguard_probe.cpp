// Child process for the guard tests: prints "run" or "busy", then holds the guard
// until standard input closes (or the process is killed).
#include "RunGuard.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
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
