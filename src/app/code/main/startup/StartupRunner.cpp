/*
 * Brings the program's parts up in list order and takes them down in a separately given order.
 * start() first has checkLists compare the two lists, then runs one start half after another; a
 * failure or a stop request sends control to stop(). The flags in started_ and stopped_, indexed
 * like steps_, decide which stop halves run.
 */
#include "StartupRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vn::startup {

Runner::Runner(std::vector<Step> steps, std::vector<std::string> shutdownOrder)
    : steps_(std::move(steps)), shutdownOrder_(std::move(shutdownOrder)), failStep_(failStepFromEnvironment()),
      started_(steps_.size(), false), stopped_(steps_.size(), false)
{}

std::string Runner::failStepFromEnvironment()
{
    const char* v = std::getenv("VN_FAIL_STEP");
    return v ? std::string(v) : std::string();
}

std::string Runner::checkLists() const
{
    std::string problems;
    for (size_t i = 0; i < steps_.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (steps_[j].name == steps_[i].name)
                problems += "step \"" + steps_[i].name + "\" listed twice; ";
        const auto n = std::count(shutdownOrder_.begin(), shutdownOrder_.end(), steps_[i].name);
        // With stop halves on steps A and B and a shutdown list of A, A, this reports A named 2
        // times and B named 0 times. A step without a stop half is not reported here.
        if (steps_[i].stop && n != 1)
            problems += "step \"" + steps_[i].name + "\" named " + std::to_string(n) + " times in the shutdown list; ";
    }
    for (const std::string& name : shutdownOrder_) {
        const auto it = std::find_if(steps_.begin(), steps_.end(), [&](const Step& s) { return s.name == name; });
        if (it == steps_.end() || !it->stop)
            problems += "shutdown entry \"" + name + "\" has no stop half; ";
    }
    return problems;
}

bool Runner::start()
{
    const std::string problems = checkLists();
    if (!problems.empty()) {
        std::fprintf(stderr, "start-up lists disagree: %s\n", problems.c_str());
        return false;
    }
    if (!failStep_.empty() &&
        std::none_of(steps_.begin(), steps_.end(), [&](const Step& s) { return s.name == failStep_; }))
        std::fprintf(stderr, "VN_FAIL_STEP names no start-up step: %s\n", failStep_.c_str());
    for (size_t i = 0; i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        if (stopRequest_ && stopRequest_()) {
            stoppedOnRequest_ = true;
            stop();
            return false;
        }
        // The step chosen to fail does so without its start half being called; an empty start half
        // counts as success.
        const bool ok = s.name != failStep_ && (!s.start || s.start());
        if (!ok) {
            stop();
            return false;
        }
        started_[i] = true;
        startedNames_.push_back(s.name);
    }
    return true;
}

void Runner::stop()
{
    for (const std::string& name : shutdownOrder_) {
        for (size_t i = 0; i < steps_.size(); ++i) {
            if (steps_[i].name != name || !started_[i] || stopped_[i] || !steps_[i].stop)
                continue;
            // Marked before the call, so a stop half that leads back into stop() is not run twice.
            stopped_[i] = true;
            steps_[i].stop();
        }
    }
}

}  // namespace vn::startup
