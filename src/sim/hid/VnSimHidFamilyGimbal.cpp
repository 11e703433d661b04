// Motor and gimbal family (function 3); motor commands come with sub-device 3.
// A camera without a gimbal does not answer the motor position and speed commands.
#include "VnSimHidFamilies.h"

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// Position or speed of the motor in P0: set to, or moved by, the float at P1.
void moveMotor(C& c, std::map<uint8_t, float>& table, bool relative)
{
    // Checked before anything else, so a refused request leaves the motor tables untouched. The
    // enable, preset and mode commands do not go through this test and answer with or without a
    // gimbal.
    if (!c.s.hasGimbal) {
        c.silent = true;
        return;
    }
    const float v = getF(c.p, 1);
    // The table's address tells a position move from a speed change, so callers must pass
    // c.s.motorPos itself and not a copy. A speed change leaves the recorded start of the move
    // alone.
    if (&table == &c.s.motorPos) {
        // A position move starts where the motor is now.
        c.s.motorMoveFrom[c.p0()] = simMotorCurrent(c.s, c.p0());
        // Replaced only after simMotorCurrent has run, and before the new target is stored below,
        // so that call still sees the state of the previous move.
        c.s.motorMoveStartMs[c.p0()] = c.s.nowMs;
    }
    // A relative move adds to the stored target, not to where the motor is now: with a target of
    // 30 and the motor still at 10, a move by 5 gives 35. A motor without an entry counts from 0,
    // because the map creates it with that value.
    if (relative)
        table[c.p0()] += v;
    else
        table[c.p0()] = v;
    // Motor replies put the motor id ahead of the success code, the reverse of the light family's
    // usual order.
    c.r.push_back(c.p0());
    c.code();
}

// Replies with the motor id and two floats: the stored target, then the present value. For a
// position the second float is worked out by simMotorCurrent; for a speed the stored value is sent
// twice.
void readMotor(C& c, std::map<uint8_t, float>& table)
{
    if (!c.s.hasGimbal) {
        c.silent = true;
        return;
    }
    // A motor that was never set gets a zero entry here, so even a read can add to the table.
    const float v = table[c.p0()];
    c.r.push_back(c.p0());
    f32(c.r, v);
    f32(c.r, &table == &c.s.motorPos ? simMotorCurrent(c.s, c.p0()) : v);
}

}  // namespace

const SimHidFamily& simHidFamilyGimbal()
{
    // The lambdas capture nothing because SimHidCommand holds plain function pointers; all they
    // need must come through the call.
    static const SimHidFamily& f =
        *new SimHidFamily{"gimbal",
                          {
                              {3, 1, 0x00, "set motor position", [](C& c) { moveMotor(c, c.s.motorPos, false); }},
                              {3, 1, 0x01, "get motor position", [](C& c) { readMotor(c, c.s.motorPos); }},
                              {3, 1, 0x02, "set motor speed", [](C& c) { moveMotor(c, c.s.motorSpeed, false); }},
                              {3, 1, 0x03, "get motor speed", [](C& c) { readMotor(c, c.s.motorSpeed); }},
                              {3, 1, 0x11, "set motor enable",
                               [](C& c) {
                                   // Any non-zero byte after the motor id enables the motor.
                                   c.s.motorEnable[c.p0()] = at(c.p, 1) != 0;
                                   c.r.push_back(c.p0());
                                   c.code();
                               }},
                              {3, 1, 0x12, "get motor enable",
                               [](C& c) {
                                   c.r.push_back(c.p0());
                                   c.r.push_back(c.s.motorEnable[c.p0()] ? 1 : 0);
                               }},
                              {3, 1, 0x13, "set power-on position mode", [](C& c) { c.set(c.s.defaultPosMode); }},
                              {3, 1, 0x14, "get power-on position mode",
                               [](C& c) {
                                   c.r.push_back(c.s.defaultPosMode);
                                   // The stored position follows only in mode 1; in other modes
                                   // the reply is the mode byte alone.
                                   if (c.s.defaultPosMode == 1)
                                       for (float v : c.s.defaultPos)
                                           f32(c.r, v);
                               }},
                              {3, 1, 0x15, "set preset mode",
                               [](C& c) {
                                   // The preset id selects the entry but is not echoed, unlike the
                                   // motor id in the motor commands.
                                   c.s.presetModes[c.p0()] = at(c.p, 1);
                                   c.code();
                               }},
                              {3, 1, 0x16, "get preset mode",
                               [](C& c) {
                                   const uint8_t mode = c.s.presetModes[c.p0()];
                                   c.r.push_back(c.p0());
                                   c.r.push_back(mode);
                                   // The reply length depends on the mode: id and mode take two
                                   // bytes, and the preset's position values are added only for
                                   // mode 1.
                                   if (mode == 1)
                                       for (float v : c.s.presetPos[c.p0()])
                                           f32(c.r, v);
                               }},
                              {3, 1, 0x17, "save default position", [](C& c) { c.code(); }},
                              {3, 1, 0x18, "save preset position", [](C& c) { c.code(); }},
                              {3, 1, 0x19, "move motor by", [](C& c) { moveMotor(c, c.s.motorPos, true); }},
                              {3, 1, 0x20, "set motor running",
                               [](C& c) {
                                   // Three floats back to back from offset 0; no motor id comes
                                   // first, so the offsets are 0, 4 and 8 rather than starting at
                                   // 1.
                                   c.s.running = {getF(c.p, 0), getF(c.p, 4), getF(c.p, 8)};
                                   c.code();
                               }},
                              {3, 1, 0x25, "set gimbal mode", [](C& c) { c.set(c.s.gimbalMode); }},
                              {3, 1, 0x26, "get gimbal mode", [](C& c) { c.r.push_back(c.s.gimbalMode); }},
                              {3, 1, 0x27, "set follow speed", [](C& c) { c.set(c.s.followSpeed); }},
                              {3, 1, 0x28, "get follow speed", [](C& c) { c.r.push_back(c.s.followSpeed); }},
                              {3, 1, 0x29, "get soft limit",
                               [](C& c) {
                                   c.r.push_back(c.p0());
                                   c.r.push_back(simSoftLimitReached(c.s, c.p0()) ? 1 : 0);
                               }},
                              {3, 1, 0x30, "reset gimbal",
                               [](C& c) {
                                   // Zeroes the targets that have an entry; a motor without one
                                   // reads as 0 anyway. Speeds, presets and modes are kept.
                                   for (auto& [axis, pos] : c.s.motorPos)
                                       pos = 0.f;
                                   c.code();
                               }},
                              {3, 4, 0x03, "set remote pairing", [](C& c) { c.set(c.s.pairing); }},
                              {3, 4, 0x04, "get remote pairing", [](C& c) { c.r.push_back(c.s.pairing); }},
                          }};
    return f;
}

}  // namespace vn::sim
