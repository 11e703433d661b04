/*
 * Decides once whether the areas run on simulated or Linux backends, and keeps the list of slots
 * that can be told to drop theirs. A slot's first get() goes through make(), which asks choice()
 * and, when simulating, makeSimulated(). They share one State behind a mutex. The simulated side
 * has to be registered before the first choice, because the outcome is cached, including a
 * fallback to Linux.
 */
#include "VnBackends.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vn::os {

namespace {

// Made on first use: the simulation library registers from a static initialiser.
struct State {
    Mutex mutex;
    std::shared_ptr<SimulatedBackends> simulated VN_GUARDED_BY(mutex);
    std::optional<BackendChoice> choice VN_GUARDED_BY(mutex);
    std::vector<BackendSlotBase*> areas VN_GUARDED_BY(mutex);
};

State& state()
{
    static State s;
    return s;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

void Backends::registerSimulated(std::shared_ptr<SimulatedBackends> simulated)
{
    State& s = state();
    LockGuard<Mutex> lock(s.mutex);
    s.simulated = std::move(simulated);
}

BackendChoice Backends::choice()
{
    State& s = state();
    LockGuard<Mutex> lock(s.mutex);
    if (s.choice)
        return *s.choice;
    BackendChoice c;
    const char* env = std::getenv("VN_SIMULATE");
    if (env && *env) {
        c.simulated = true;
        c.scenario = env;
        if (!s.simulated) {
            qCritical().noquote() << "[Backends] VN_SIMULATE=" + q(c.scenario)
                                  << ": this program has no simulated devices; the Linux backends are used";
            // With the flag cleared, make() goes straight to the Linux factory, so the message is
            // not repeated for each area.
            c.simulated = false;
        } else {
            std::string name;
            std::string error;
            // Runs with the mutex held, so a second thread asking for the choice waits for this
            // load instead of starting another.
            c.scenarioLoaded = s.simulated->loadScenario(c.scenario, &name, &error);
            if (c.scenarioLoaded)
                qInfo().noquote() << "[Backends] simulated devices of scenario" << q(name)
                                  << "(VN_SIMULATE=" + q(c.scenario) + ")";
            else
                qCritical().noquote() << "[Backends] scenario" << q(c.scenario) << "cannot be used:" << q(error)
                                      << "- simulated backends without devices";
        }
    }
    s.choice = c;
    return c;
}

void Backends::resetChoice()
{
    State& s = state();
    LockGuard<Mutex> lock(s.mutex);
    s.choice.reset();
}

void Backends::forgetAll()
{
    State& s = state();
    std::vector<BackendSlotBase*> areas;
    {
        LockGuard<Mutex> lock(s.mutex);
        // Dropped before the slots are emptied, so that a backend made anew during the loop below
        // follows a new choice.
        s.choice.reset();
        areas = s.areas;
    }
    // Outside the lock: a backend's destructor may ask for another area's.
    for (BackendSlotBase* slot : areas)
        slot->forget();
}

// Calling state() here completes State before a static slot is complete. It is therefore destroyed
// after the slot, whose destructor still needs the list and the mutex.
BackendSlotBase::BackendSlotBase()
{
    State& s = state();
    LockGuard<Mutex> lock(s.mutex);
    s.areas.push_back(this);
}

BackendSlotBase::~BackendSlotBase()
{
    State& s = state();
    LockGuard<Mutex> lock(s.mutex);
    s.areas.erase(std::remove(s.areas.begin(), s.areas.end(), this), s.areas.end());
}

std::shared_ptr<void> Backends::makeSimulated(std::type_index area, const char* areaName)
{
    std::shared_ptr<SimulatedBackends> simulated;
    {
        State& s = state();
        LockGuard<Mutex> lock(s.mutex);
        // Copied out so that make() runs unlocked: building one area's backend may ask for another
        // area's, and that needs this mutex again.
        simulated = s.simulated;
    }
    std::shared_ptr<void> backend = simulated ? simulated->make(area) : nullptr;
    if (!backend)
        qCritical().noquote() << "[Backends] no simulated backend for" << areaName << "- the Linux backend is used";
    return backend;
}

}  // namespace vn::os
