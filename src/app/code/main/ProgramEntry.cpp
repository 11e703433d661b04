#include "ProgramMain.h"
#include "ShellStartup.h"

namespace {

// Runs before the libraries' constructors and main: from here on a SIGTERM ends the
// program through its own shutdown, with status 0.
void catchTerminationEarly(int, char**, char**)
{
    shell::catchTerminationSignals();
}

using EarlyInit = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const EarlyInit kCatchTerminationEarly = catchTerminationEarly;

}  // namespace

int main(int argc, char** argv)
{
    return vn::program::run(argc, argv);
}
