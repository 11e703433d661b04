/*
 * Tracks which key and modifier pairs are grabbed and passes typed keys to the sink only when they
 * match one.
 */
#include "VnSimHotkeyBackend.h"

namespace vn::sim {

quint32 SimHotkeyBackend::keycodeForKeysym(quint32 keysym)
{
    if (keysym == 0x2B)  // plus: shifted equals
        keysym = 0x3D;
    // Both cases of a letter share one key, so 'A' (0x41) becomes 'a' (0x61).
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    // Keysyms below 0x20 and above the keypad block have no key here.
    if (keysym < 0x20 || (keysym > 0xFF && keysym < 0xFF00))
        return 0;
    return keysym & 0xFFFF;
}

bool SimHotkeyBackend::grab(quint32 key, quint32 modifier)
{
    ++grabCalls_;
    if (!available_ || foreign_.count({key, modifier}) || grabs_.count({key, modifier}))
        return false;
    grabs_.insert({key, modifier});
    return true;
}

void SimHotkeyBackend::ungrab(quint32 key, quint32 modifier)
{
    grabs_.erase({key, modifier});
}

void SimHotkeyBackend::press(quint32 key, quint32 modifier)
{
    // Set before the sink runs, so modifiersHeld() already answers for this press.
    held_ = modifier;
    if (sink_ && grabs_.count({key, modifier}))
        sink_(key, modifier, true);
}

void SimHotkeyBackend::release(quint32 key)
{
    if (!sink_)
        return;
    // Matches the key alone, because the modifiers may have changed since the press. Returning
    // after the first match gives one release event, and the loop does not go on if the sink
    // changes grabs_.
    for (const Grab& g : grabs_)
        if (g.first == key) {
            sink_(key, held_, false);
            return;
        }
}

}  // namespace vn::sim
