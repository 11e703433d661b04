#pragma once

#include "VnInstalled.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace vn::os {

// Keeps the display from sleeping while something long runs. Implementations: the
// Linux backend (a logind idle inhibitor, or a logged no-op without logind) and
// counters in tests. GUI thread.
class PowerAssertion {
public:
    virtual ~PowerAssertion() = default;

    // Takes an assertion; returns its id (never 0), or 0 when none could be taken.
    virtual quint32 preventDisplaySleep(const QString& name) = 0;
    // Gives back an assertion taken above; 0 is ignored.
    virtual void release(quint32 id) = 0;

    // The process's backend: the one a test set, else the one the start-up installed (the
    // Linux one, made on the first call when make-on-first-use is on).
    static PowerAssertion* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PowerAssertion>& installed();
    // The Linux backend.
    static std::unique_ptr<PowerAssertion> makeDefault();
    // Not owned; nullptr restores the default backend.
    static void setInstance(PowerAssertion* backend);
};

}  // namespace vn::os
