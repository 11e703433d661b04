#pragma once

// Where the platform layers get their backends. Without VN_SIMULATE every area uses
// its Linux backend. With VN_SIMULATE=<scenario> (a JSON file, or the name of a
// scenario shipped with the program) every area uses the simulated backend the
// simulation library registered, with the scenario's devices; a scenario that cannot
// be used gives one critical line and simulated backends without devices.
//
// The choice is made at the first backend an area asks for, and kept until forgotten.

#include "VnMutex.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace vn::os {

// The simulated side, registered by the simulation library.
class SimulatedBackends {
public:
    virtual ~SimulatedBackends() = default;
    // Reads the scenario VN_SIMULATE names. On success `name` is what the log line
    // calls it; on failure `error` says why (the backends then have no devices).
    virtual bool loadScenario(const std::string& scenario, std::string* name, std::string* error) = 0;
    // The simulated backend of one area (its interface type), or null when this area
    // has none. Called at most once per area and installation.
    virtual std::shared_ptr<void> make(std::type_index area) = 0;
};

struct BackendChoice {
    bool simulated = false;  // VN_SIMULATE was set (not empty)
    std::string scenario;    // its value
    bool scenarioLoaded = false;
};

class Backends {
public:
    // Called once by the simulation library, before the first backend is made.
    static void registerSimulated(std::shared_ptr<SimulatedBackends> simulated);

    // The process's choice; the first call reads VN_SIMULATE, loads the scenario and logs.
    static BackendChoice choice();

    // The default backend of an area (named for the log): the simulated one when
    // simulating, else the Linux one. A program without simulated backends for the
    // area logs that and keeps the Linux one.
    template <class T>
    static std::shared_ptr<T> make(const char* area, const std::function<std::shared_ptr<T>()>& linuxBackend)
    {
        if (!choice().simulated)
            return linuxBackend();
        if (std::shared_ptr<void> simulated = makeSimulated(typeid(T), area))
            return std::static_pointer_cast<T>(simulated);
        return linuxBackend();
    }

    // Forgets the choice, so the next call reads VN_SIMULATE again (tests only).
    static void resetChoice();

    // Forgets the choice and every area's backend: the next backend an area asks for
    // is made anew, after a new choice. Who still holds one keeps it.
    static void forgetAll();

private:
    static std::shared_ptr<void> makeSimulated(std::type_index area, const char* areaName);
};

// What Backends::forgetAll() reaches of every area's slot while it exists.
class BackendSlotBase {
public:
    BackendSlotBase(const BackendSlotBase&) = delete;
    BackendSlotBase& operator=(const BackendSlotBase&) = delete;

protected:
    BackendSlotBase();
    ~BackendSlotBase();

private:
    friend class Backends;
    virtual void forget() = 0;
};

// The process-wide backend of one area: the one installed with set(), or the
// default of the choice, made at the first get().
template <class T> class BackendSlot final : public BackendSlotBase {
public:
    using Factory = std::shared_ptr<T> (*)();
    BackendSlot(const char* area, Factory linuxBackend) : area_(area), linux_(linuxBackend) {}
    ~BackendSlot() = default;

    std::shared_ptr<T> get() VN_EXCLUDES(mutex_)
    {
        LockGuard<Mutex> lock(mutex_);
        if (!backend_)
            backend_ = Backends::make<T>(area_, linux_);
        return backend_;
    }
    // Installs a backend (null restores the default); returns the previous one.
    std::shared_ptr<T> set(std::shared_ptr<T> backend) VN_EXCLUDES(mutex_)
    {
        LockGuard<Mutex> lock(mutex_);
        std::shared_ptr<T> previous = std::move(backend_);
        backend_ = std::move(backend);
        return previous;
    }

private:
    void forget() override VN_EXCLUDES(mutex_) { set(nullptr); }

    Mutex mutex_;
    const char* area_;
    Factory linux_;
    std::shared_ptr<T> backend_ VN_GUARDED_BY(mutex_);
};

}  // namespace vn::os

// Defines an area's accessors over its process-wide BackendSlot, named `area` for the log
// with the Linux backend linuxBackend(): `Type getter()` and `Type setter(Type backend)`
// returning the previous one.
#define VN_BACKEND_ACCESSORS(T, area, linuxBackend, getter, setter)             \
    namespace {                                                                 \
    ::vn::os::BackendSlot<T>& getter##Slot()                                    \
    {                                                                           \
        static ::vn::os::BackendSlot<T> s(area, [] { return linuxBackend(); }); \
        return s;                                                               \
    }                                                                           \
    }                                                                           \
    std::shared_ptr<T> getter()                                                 \
    {                                                                           \
        return getter##Slot().get();                                            \
    }                                                                           \
    std::shared_ptr<T> setter(std::shared_ptr<T> backend)                       \
    {                                                                           \
        return getter##Slot().set(std::move(backend));                          \
    }
