#pragma once

// The simulated camera's command families. Each family lists the heads it answers
// (function type, group and command of a V2 head; group and command of a V1 or legacy
// head) with a name and the answer it gives from the camera's state.

#include "VnSimHidCamera.h"
#include "VnSimHidWire.h"

#include <vector>

namespace vn::sim {

// One request being answered.
struct SimHidCall {
    SimCameraState& s;
    uint8_t dev;            // sub-device: the top three bits of a V2 type byte (0 otherwise)
    const Bytes& p;         // request payload (legacy: the report from byte 7 on)
    Bytes r;                // reply payload (legacy: the reply from byte 7 on)
    bool silent = false;    // set: the camera does not answer
    bool separate = false;  // set: `each` holds one reply message per entry instead of r
    std::vector<Bytes> each;
    std::string note;              // for the command log
    size_t shownBytes = SIZE_MAX;  // payload bytes the command log may show

    uint8_t p0() const { return wire::at(p, 0); }
    void code(uint8_t c = wire::kOk) { r.push_back(c); }
    // The usual one-byte set: store P0, answer with the success code.
    void set(uint8_t& field)
    {
        field = p0();
        code();
    }
};

struct SimHidCommand {
    uint8_t function;  // V2 function type (low five bits of the type byte); 0 for V1 and legacy
    uint8_t group;
    uint8_t cmd;
    const char* name;
    void (*answer)(SimHidCall&);
};

struct SimHidFamily {
    const char* name;
    std::vector<SimHidCommand> commands;
};

// V2 families.
const SimHidFamily& simHidFamilyPower();        // function 0
const SimHidFamily& simHidFamilySystem();       // function 1
const SimHidFamily& simHidFamilyInteraction();  // function 2: posture, privacy, lights, keys
const SimHidFamily& simHidFamilyGimbal();       // function 3: motors, gimbal, remote pairing
const SimHidFamily& simHidFamilyVideo();        // function 4, group 0: image and video output
const SimHidFamily& simHidFamilyTracking();     // function 4, groups 1 and 2: tracking, gestures
const SimHidFamily& simHidFamilyAudio();        // function 5
const SimHidFamily& simHidFamilyNetwork();      // function 6: Wi-Fi, access point, stream push
const SimHidFamily& simHidFamilyClock();        // function 8
const SimHidFamily& simHidFamilyUpgrade();      // function 9
const SimHidFamily& simHidFamilySdCard();       // function 10

// V1 and legacy families (group and command of the head).
const SimHidFamily& simHidFamilyV1();
const SimHidFamily& simHidFamilyLegacy();

}  // namespace vn::sim
