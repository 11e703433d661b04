#pragma once

// Simulated windowing system for the system-wide hotkeys: a US-like layout (the plus
// sign shares the key of the equals sign), a grab table, keys other clients already
// hold, the held modifiers, and key presses and releases the test types.

#include "HotkeyBackend.h"

#include <set>
#include <utility>

namespace vn::sim {

class SimHotkeyBackend : public vn::os::HotkeyBackend {
public:
    using Grab = std::pair<quint32, quint32>;  // key code, modifiers

    bool available() override { return available_; }
    quint32 keycodeForKeysym(quint32 keysym) override;
    bool grab(quint32 key, quint32 modifier) override;
    void ungrab(quint32 key, quint32 modifier) override;
    bool modifiersHeld(quint32 modifier) override { return (held_ & modifier) == modifier; }
    void setEventSink(EventSink sink) override { sink_ = std::move(sink); }

    void setAvailable(bool available) { available_ = available; }
    // Another client holds this key: a grab of it is refused.
    void takeByOtherClient(quint32 key, quint32 modifier) { foreign_.insert({key, modifier}); }
    const std::set<Grab>& grabs() const { return grabs_; }
    // Number of grab calls, refused ones included.
    int grabCalls() const { return grabCalls_; }

    // The user presses or releases a key while holding these modifiers; a press also
    // holds the modifiers, a release of the key leaves them held. A key that is not
    // grabbed goes to nobody.
    void press(quint32 key, quint32 modifier);
    void release(quint32 key);
    void setHeldModifiers(quint32 modifier) { held_ = modifier; }

private:
    bool available_ = true;
    std::set<Grab> grabs_;
    std::set<Grab> foreign_;
    int grabCalls_ = 0;
    quint32 held_ = 0;
    EventSink sink_;
};

}  // namespace vn::sim
