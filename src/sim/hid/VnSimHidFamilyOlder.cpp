// The V1 and legacy families: group and command of the head. A V1 lock query answers
// with the lock, a V1 lock set with the success code; a legacy reply carries the value
// at byte 7.
#include "VnSimHidFamilies.h"

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// Answers the two older command sets from the camera state, with one table for each set and small
// get and set helpers behind the rows. The sets differ mainly in what a store returns: one answers
// with the success code, the other with the value just stored. Both work on the same lock fields,
// so a lock set through one table is seen through the other.
void v1Get(C& c, uint8_t& field)
{
    c.r.push_back(field);
}

// Stores P0 unchecked and returns only the code; the host has to query to see the value.
void v1Set(C& c, uint8_t& field)
{
    field = c.p0();
    c.r.push_back(kOk);
}

void legacyGet(C& c, uint8_t& field)
{
    c.r.push_back(field);
}

// Echoes the stored value instead of a code, so setting 1 answers 1, just as a following get
// would.
void legacySet(C& c, uint8_t& field)
{
    field = c.p0();
    c.r.push_back(field);
}

}  // namespace

const SimHidFamily& simHidFamilyV1()
{
    static const SimHidFamily& f =
        *new SimHidFamily{"v1",
                          {
                              {0, 2, 9, "get versions",
                               [](C& c) {
                                   // Versions follow one another at three bytes each with no
                                   // count, so two of them give six bytes.
                                   for (const auto& v : c.s.v1Versions)
                                       c.r.insert(c.r.end(), v.begin(), v.end());
                               }},
                              {0, 2, 18, "get serial number",
                               [](C& c) {
                                   // Looked up with find so that a missing serial number gives an
                                   // empty text and no new entry in the map.
                                   auto it = c.s.serials.find(0);
                                   text(c.r, it == c.s.serials.end() ? std::string() : it->second);
                               }},
                              {0, 2, 20, "factory reset", [](C& c) { c.r.push_back(kOk); }},
                              {0, 6, 110, "get white-balance lock", [](C& c) { v1Get(c, c.s.wbLock); }},
                              {0, 6, 111, "set white-balance lock", [](C& c) { v1Set(c, c.s.wbLock); }},
                              {0, 6, 112, "get exposure lock", [](C& c) { v1Get(c, c.s.evLock); }},
                              {0, 6, 113, "set exposure lock", [](C& c) { v1Set(c, c.s.evLock); }},
                              {0, 6, 114, "get focus lock", [](C& c) { v1Get(c, c.s.focusLock); }},
                              {0, 6, 115, "set focus lock", [](C& c) { v1Set(c, c.s.focusLock); }},
                          }};
    return f;
}

// Uses the same group and command numbers as the V1 table for version and locks, but with other
// reply rules, so the two tables cannot be merged. The flips and the white-balance adjust exist
// only here.
const SimHidFamily& simHidFamilyLegacy()
{
    static const SimHidFamily& f =
        *new SimHidFamily{"legacy",
                          {
                              {0, 2, 9, "get version",
                               [](C& c) {
                                   // Sends only the first version of the list that V1 returns in
                                   // full; an empty list gives 0, 0, 0.
                                   const auto v =
                                       c.s.v1Versions.empty() ? std::array<uint8_t, 3>{} : c.s.v1Versions.front();
                                   c.r.assign(v.begin(), v.end());
                               }},
                              {0, 6, 51, "get horizontal flip", [](C& c) { legacyGet(c, c.s.horizontal); }},
                              {0, 6, 52, "set horizontal flip", [](C& c) { legacySet(c, c.s.horizontal); }},
                              {0, 6, 53, "get vertical flip", [](C& c) { legacyGet(c, c.s.vertical); }},
                              {0, 6, 54, "set vertical flip", [](C& c) { legacySet(c, c.s.vertical); }},
                              {0, 6, 110, "get white-balance lock", [](C& c) { legacyGet(c, c.s.wbLock); }},
                              {0, 6, 111, "set white-balance lock", [](C& c) { legacySet(c, c.s.wbLock); }},
                              {0, 6, 112, "get exposure lock", [](C& c) { legacyGet(c, c.s.evLock); }},
                              {0, 6, 113, "set exposure lock", [](C& c) { legacySet(c, c.s.evLock); }},
                              {0, 6, 114, "get focus lock", [](C& c) { legacyGet(c, c.s.focusLock); }},
                              {0, 6, 115, "set focus lock", [](C& c) { legacySet(c, c.s.focusLock); }},
                              {0, 6, 116, "set white-balance adjust", [](C& c) { legacySet(c, c.s.wbAdjust); }},
                          }};
    return f;
}

}  // namespace vn::sim
