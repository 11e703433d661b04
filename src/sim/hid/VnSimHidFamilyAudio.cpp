// Audio family (function 5).
#include "VnSimHidFamilies.h"

namespace vn::sim {

using C = SimHidCall;

// Answers the audio commands by storing request bytes in the camera state and reading them back.
// Each row pairs a command head with a lambda that works on the call it is given. A set stores P0
// as received and replies with the success code, while a get replies with the bare value and no
// code.
const SimHidFamily& simHidFamilyAudio()
{
    // Built on the first call and never deleted, so the returned reference stays valid even while
    // other static objects are being destroyed.
    static const SimHidFamily& f =
        *new SimHidFamily{"audio",
                          {
                              {5, 0, 0x00, "set denoise", [](C& c) { c.set(c.s.denoise); }},
                              {5, 0, 0x01, "get denoise", [](C& c) { c.r.push_back(c.s.denoise); }},
                              {5, 0, 0x02, "set microphone switch", [](C& c) { c.set(c.s.micSwitch); }},
                              {5, 0, 0x03, "set music mode", [](C& c) { c.set(c.s.musicMode); }},
                              {5, 0, 0x04, "get music mode", [](C& c) { c.r.push_back(c.s.musicMode); }},
                              {5, 0, 0x05, "get current microphone", [](C& c) { c.r.push_back(c.s.micCur); }},
                              {5, 0, 0x06, "set mute", [](C& c) { c.set(c.s.mute); }},
                              {5, 0, 0x07, "get mute", [](C& c) { c.r.push_back(c.s.mute); }},
                              {5, 0, 0x08, "set gain control", [](C& c) { c.set(c.s.agc); }},
                              {5, 0, 0x09, "get gain control", [](C& c) { c.r.push_back(c.s.agc); }},
                              {5, 0, 0x0A, "set input gain",
                               [](C& c) {
                                   // The cast reads P0 as signed: 0xFA becomes -6, and the get
                                   // below casts it back to 0xFA.
                                   c.s.gain = int8_t(c.p0());
                                   c.code();
                               }},
                              {5, 0, 0x0B, "get input gain", [](C& c) { c.r.push_back(uint8_t(c.s.gain)); }},
                              {5, 1, 0x00, "set output volume", [](C& c) { c.set(c.s.volume); }},
                          }};
    return f;
}

}  // namespace vn::sim
