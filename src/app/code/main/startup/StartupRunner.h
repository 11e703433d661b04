#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vn::startup {

// One named start-up step. `start` brings its part up and answers whether start-up
// may go on; a start that answers false leaves nothing of its own behind. `stop`
// (may be empty) takes the part down again.
struct Step {
    Step() = default;
    Step(std::string name, std::function<bool()> start, std::function<void()> stop = {})
        : name(std::move(name)), start(std::move(start)), stop(std::move(stop))
    {}

    std::string name;
    std::function<bool()> start;
    std::function<void()> stop;
};

// Runs the start halves in list order and the stop halves of the steps that started,
// in the order of a separate shutdown list (not always the reverse), each at most
// once. Writes no log line of its own. GUI thread.
class Runner {
public:
    // Every step with a stop half is named exactly once in `shutdownOrder`.
    Runner(std::vector<Step> steps, std::vector<std::string> shutdownOrder);

    // Diagnostics: the step named by the environment variable VN_FAIL_STEP (read here)
    // fails instead of starting.
    static std::string failStepFromEnvironment();
    void setFailStep(std::string name) { failStep_ = std::move(name); }
    // Asked before each start half: true ends start-up there, the steps started so far
    // are stopped, and start() answers false with stoppedOnRequest() true.
    void setStopRequest(std::function<bool()> requested) { stopRequest_ = std::move(requested); }
    bool stoppedOnRequest() const { return stoppedOnRequest_; }

    // Empty when the two lists agree, else what is wrong.
    std::string checkLists() const;

    // Runs every start half in order. On the first failing one (or a list mismatch,
    // reported on standard error) the steps started so far are stopped and the
    // answer is false.
    bool start();
    // Stop halves of the started steps, in shutdown order. Safe to call again.
    void stop();

    const std::vector<std::string>& started() const { return startedNames_; }

private:
    std::vector<Step> steps_;
    std::vector<std::string> shutdownOrder_;
    std::string failStep_;
    std::function<bool()> stopRequest_;
    bool stoppedOnRequest_ = false;
    std::vector<bool> started_;
    std::vector<bool> stopped_;
    std::vector<std::string> startedNames_;
};

}  // namespace vn::startup
