// Interaction and light family (function 2): posture, privacy time, LEDs, fill light
// and keys.
#include "VnSimHidFamilies.h"

#include <algorithm>

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// Answers the interaction commands by storing request bytes in the camera state, largely in tables
// indexed by the selector in P0, and reading them back. The small helpers above the command table
// cut colours and switch values out of the payload and decide where a fill light departs from
// other models. That choice affects LED switches, brightness slots and the colour type. Sets that
// take a selector usually reply with the success code and then the selector, while gets send no
// code.
std::array<uint8_t, 3> three(const Bytes& p)
{
    return {at(p, 1), at(p, 2), at(p, 3)};
}

// Starts at offset 0, where three() starts at 1, because palette and favourite colours come
// without a selector byte in front.
std::array<uint8_t, 4> colour(const Bytes& p)
{
    return {at(p, 0), at(p, 1), at(p, 2), at(p, 3)};
}

// True for the three light models that share ambient brightness, take the extra switch effects and
// track the colour type.
bool fillLight(const SimCameraState& s)
{
    return s.lightModel == 0x0125 || s.lightModel == 0x0129 || s.lightModel == 0x012D;
}

// Brightness slot of a selector: a fill light's ambient modes share channel 3.
uint8_t channel(const SimCameraState& s, uint8_t selector)
{
    // On a fill light selectors 3, 4 and 5 all reach slot 3, so a brightness set through 4 is also
    // what 3 and 5 read. On other models each selector keeps its own slot.
    return fillLight(s) && (selector == 4 || selector == 5) ? 3 : selector;
}

}  // namespace

const SimHidFamily& simHidFamilyInteraction()
{
    static const SimHidFamily& f = *new SimHidFamily{
        "interaction",
        {
            {2, 0, 0x00, "get posture", [](C& c) { c.r.push_back(c.s.posture); }},
            {2, 1, 0x00, "set privacy time",
             [](C& c) {
                 c.s.privacySeconds = get32(c.p, 0);
                 c.code();
             }},
            {2, 1, 0x01, "get privacy time", [](C& c) { le32(c.r, c.s.privacySeconds); }},
            {2, 2, 0x00, "set LED switch",
             [](C& c) {
                 const auto v = three(c.p);
                 // On a fill light, LED 3 with a first value of 2 or 3 controls an effect instead
                 // of a switch. The effect is on only if the other two bytes repeat that value: 3,
                 // 2, 2, 2 turns breathing on and 3, 2, 0, 0 turns it off. In both cases
                 // ledSwitch[3] keeps its old value.
                 if (fillLight(c.s) && c.p0() == 3 && v[0] == 2)
                     c.s.breathing = v[1] == 2 && v[2] == 2;
                 else if (fillLight(c.s) && c.p0() == 3 && v[0] == 3)
                     c.s.powerOnEffect = v[1] == 3 && v[2] == 3;
                 else
                     c.s.ledSwitch[c.p0()] = v;
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {2, 2, 0x01, "get LED switch",
             [](C& c) {
                 const auto v = c.s.ledSwitch[c.p0()];
                 // This model names its fill light LED 0 in the report.
                 const uint8_t led = c.s.lightModel == 0x0125 && c.p0() == 255 ? 0 : c.p0();
                 // Only the id in the reply is renamed; the values were looked up under the
                 // selector as it was sent, so 255 still reads entry 255.
                 c.r = {led, v[0], v[1], v[2]};
             }},
            {2, 2, 0x02, "set LED colour",
             [](C& c) {
                 c.s.ledColor[c.p0()] = three(c.p);
                 // On a fill light, whichever of this command for LED 0, set palette colour and
                 // set colour type ran last decides colorType.
                 if (fillLight(c.s) && c.p0() == 0)
                     c.s.colorType = 0;  // a preset colour is now in force
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {2, 2, 0x03, "get LED colour",
             [](C& c) {
                 const auto v = c.s.ledColor[c.p0()];
                 c.r = {c.p0(), v[0], v[1], v[2]};
             }},
            {2, 2, 0x04, "set LED brightness",
             [](C& c) {
                 // The value goes to the mapped slot but the reply echoes the selector as sent: on
                 // a fill light, 5 writes slot 3 and answers with 5.
                 c.s.ledBrightness[channel(c.s, c.p0())] = at(c.p, 1);
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {2, 2, 0x05, "get LED brightness",
             [](C& c) {
                 c.r = {c.p0(), c.s.ledBrightness[channel(c.s, c.p0())]};
             }},
            {2, 2, 0x06, "set light mode",
             [](C& c) {  // LED first, then the code
                 c.s.ledMode[c.p0()] = at(c.p, 1);
                 c.r = {c.p0(), kOk};
             }},
            {2, 2, 0x07, "get light mode",
             [](C& c) {
                 c.r = {c.p0(), c.s.ledMode[c.p0()]};
             }},
            {2, 2, 0x08, "get light adjust allowed", [](C& c) { c.r.push_back(c.s.adjustAllowed); }},
            {2, 2, 0x0B, "set brightness limit",
             [](C& c) {
                 c.s.ledLimit[c.p0()] = at(c.p, 1);
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {2, 2, 0x0C, "get brightness limit",
             [](C& c) {
                 c.r = {c.p0(), c.s.ledLimit[c.p0()]};
             }},
            {2, 2, 0x0D, "set palette colour",
             [](C& c) {
                 c.s.palette = colour(c.p);
                 if (fillLight(c.s))
                     c.s.colorType = 1;  // the palette colour is now in force
                 c.code();
             }},
            {2, 2, 0x0E, "get palette colour", [](C& c) { c.r.assign(c.s.palette.begin(), c.s.palette.end()); }},
            {2, 2, 0x0F, "set colour type", [](C& c) { c.set(c.s.colorType); }},
            {2, 2, 0x10, "get colour type", [](C& c) { c.r.push_back(c.s.colorType); }},
            {2, 2, 0x11, "get favourite colours",
             [](C& c) {
                 // One count byte, then four bytes per colour, so two favourites make a reply of 9
                 // bytes.
                 c.r.push_back(uint8_t(c.s.favourites.size()));
                 for (const auto& v : c.s.favourites)
                     c.r.insert(c.r.end(), v.begin(), v.end());
             }},
            {2, 2, 0x12, "save favourite colour",
             [](C& c) {
                 // Appended without looking for duplicates, so a colour saved twice is listed
                 // twice.
                 c.s.favourites.push_back(colour(c.p));
                 c.code();
             }},
            {2, 2, 0x13, "delete favourite colour",
             [](C& c) {
                 const auto v = colour(c.p);
                 auto& fav = c.s.favourites;
                 // Removes every entry that matches in all four bytes, so duplicates go together.
                 // A colour that is not in the list still gets the success code.
                 fav.erase(std::remove(fav.begin(), fav.end(), v), fav.end());
                 c.code();
             }},
            {2, 4, 0x00, "set key function",
             [](C& c) {
                 c.s.keyFunc[c.p0()] = at(c.p, 1);
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {2, 4, 0x01, "get key function",
             [](C& c) {
                 c.r = {c.p0(), c.s.keyFunc[c.p0()]};
             }},
        }};
    return f;
}

}  // namespace vn::sim
