#pragma once

#include <functional>

namespace vn::program {

// What a caller adds to one run of the program.
struct RunHooks {
    // Called once every start-up step has run, on the GUI thread, before the event loop.
    std::function<void()> started;
};

// The whole program: its start-up steps, the event loop and the shutdown list. Everything
// it makes is taken down before it returns, so a process may run it more than once.
int run(int argc, char** argv, const RunHooks& hooks = {});

}  // namespace vn::program
