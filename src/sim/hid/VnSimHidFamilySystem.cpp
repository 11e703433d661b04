// System, power, clock and upgrade-control families.
#include "VnSimHidFamilies.h"

#include <algorithm>

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// The scripted result of an upgrade-mode command, else success.
void upgradeCode(C& c, uint8_t cmd)
{
    // The lookup uses find, not operator[], so asking about a command without an entry adds none;
    // an added entry would be found the next time and replace kOk. The key is the command number
    // alone, so "set device version" (0x0D) shares this table with the upgrade family, which uses
    // 0x00, 0x01, 0x04 and 0x05.
    const auto it = c.s.upgradeResults.find(cmd);
    c.code(it == c.s.upgradeResults.end() ? kOk : it->second);
}

}  // namespace

// Each row holds the function, group and command numbers, a name and the handler. The handlers
// capture nothing: what one command stores in c.s is how a later one finds it.
const SimHidFamily& simHidFamilyPower()
{
    // Built on the first call and not deleted, so the returned reference stays valid even while
    // other static objects are being destroyed at exit.
    static const SimHidFamily& f =
        *new SimHidFamily{"power",
                          {
                              {0, 0, 0x00, "reboot", [](C& c) { c.code(); }},
                              {0, 0, 0x01, "get battery level", [](C& c) { c.r.push_back(c.s.battery); }},
                              {0, 0, 0x02, "set auto shutdown",
                               [](C& c) {
                                   // Any nonzero value counts as enabled, so a 5 stored here is
                                   // read back as 1.
                                   c.s.shutdownEnable = c.p0() != 0;
                                   // The minutes sit in bytes 1 and 2 of c.p, low byte first: 2C
                                   // 01 gives 0x012C, or 300. If either byte is absent, get16
                                   // returns 0 and the earlier minutes are overwritten with it.
                                   c.s.shutdownMinutes = get16(c.p, 1);
                                   c.code();
                               }},
                              {0, 0, 0x03, "get auto shutdown",
                               [](C& c) {
                                   // Uses the layout the set command takes, flag first and then
                                   // two bytes of minutes, so 300 minutes while enabled goes out
                                   // as 01 2C 01.
                                   c.r.push_back(c.s.shutdownEnable ? 1 : 0);
                                   le16(c.r, c.s.shutdownMinutes);
                               }},
                              {0, 0, 0x05, "get charge state", [](C& c) { c.r.push_back(c.s.chargeSta); }},
                              {0, 0, 0x06, "set auto power on", [](C& c) { c.set(c.s.autoPowerOn); }},
                              {0, 0, 0x07, "get auto power on", [](C& c) { c.r.push_back(c.s.autoPowerOn); }},
                              {0, 0, 0x08, "set power mode", [](C& c) { c.set(c.s.powerMode); }},
                              {0, 0, 0x09, "get power mode", [](C& c) { c.r.push_back(c.s.powerMode); }},
                          }};
    return f;
}

// Some handlers here depend on earlier requests: "set alias" uses up its refusals and "get HID
// status" counts its calls, so the order and number of requests change the outcome.
const SimHidFamily& simHidFamilySystem()
{
    static const SimHidFamily& f =
        *new SimHidFamily{"system",
                          {
                              {1, 0, 0x03, "get serial number",
                               [](C& c) {  // per sub-device
                                   // A sub-device without an entry is marked silent and gets no
                                   // text, which keeps it apart from one whose serial number is an
                                   // empty string.
                                   auto it = c.s.serials.find(c.dev);
                                   if (it == c.s.serials.end())
                                       c.silent = true;
                                   else
                                       text(c.r, it->second);
                               }},
                              {1, 0, 0x04, "get version",
                               [](C& c) {
                                   // The same rule as for serial numbers, but the value is a
                                   // number written low byte first: 0x0102 goes out as 02 01.
                                   auto it = c.s.versions.find(c.dev);
                                   if (it == c.s.versions.end())
                                       c.silent = true;
                                   else
                                       le16(c.r, it->second);
                               }},
                              {1, 0, 0x05, "factory reset", [](C& c) { c.code(c.s.factoryResetResult); }},
                              {1, 0, 0x08, "get function state",
                               [](C& c) {
                                   // Spreads the low four bits of funcMask over four bytes, bit 0
                                   // first: a mask of 5 gives 1, 0, 1, 0. Higher bits are not
                                   // reported.
                                   for (int i = 0; i < 4; ++i)
                                       c.r.push_back((c.s.funcMask >> i) & 1);
                               }},
                              {1, 0, 0x0D, "set device version",
                               [](C& c) {
                                   // Stored before the scripted result is looked up, so a version
                                   // that is answered with a failure still shows up in "get device
                                   // version". All bytes of c.p are kept as they are, zero bytes
                                   // included.
                                   c.s.deviceVersion.assign(c.p.begin(), c.p.end());
                                   upgradeCode(c, 0x0D);
                               }},
                              {1, 0, 0x0E, "get device version",
                               [](C& c) {
                                   c.code();
                                   text(c.r, c.s.deviceVersion);
                               }},
                              {1, 0, 0x0F, "set alias",
                               [](C& c) {
                                   // Lets a test refuse the first few attempts: with aliasRefusals
                                   // at 2, two calls answer 0x21 and leave the alias alone, and
                                   // the third one stores it.
                                   if (c.s.aliasRefusals > 0) {
                                       --c.s.aliasRefusals;
                                       c.code(0x21);
                                       return;
                                   }
                                   // Skips the first byte and takes c.p0() characters after it,
                                   // cut off at the end of c.p. With c.p0() at 3 and six bytes in
                                   // c.p, bytes 1 to 3 are stored; with c.p0() at 9, bytes 1 to 5.
                                   // For an empty c.p both ends of the range must be begin(),
                                   // which is why the start offset drops to 0.
                                   c.s.alias.assign(c.p.begin() + (c.p.empty() ? 0 : 1),
                                                    c.p.begin() + std::min<size_t>(c.p.size(), 1u + c.p0()));
                                   c.code();
                               }},
                              {1, 0, 0x10, "get alias",
                               [](C& c) {
                                   c.code();
                                   text(c.r, c.s.alias);
                               }},
                              {1, 0, 0x11, "get HID status",
                               [](C& c) {
                                   // The zero-based number of this request. It is counted before
                                   // the silent check, so unanswered requests also bring the
                                   // opening closer.
                                   const int n = c.s.hidStatusRequests++;
                                   if (c.s.hidStatusSilent) {
                                       c.silent = true;
                                       return;
                                   }
                                   // A negative hidOpenAtRequest means the status stays 0 for
                                   // good. With 2, requests 0 and 1 report 0, and request 2 and
                                   // later ones report hidStatus.
                                   const bool open = c.s.hidOpenAtRequest >= 0 && n >= c.s.hidOpenAtRequest;
                                   c.r.push_back(open ? c.s.hidStatus : 0);
                               }},
                              {1, 1, 0x00, "set device mode", [](C& c) { c.set(c.s.deviceMode); }},
                              {1, 1, 0x01, "get device mode", [](C& c) { c.r.push_back(c.s.deviceMode); }},
                          }};
    return f;
}

const SimHidFamily& simHidFamilyClock()
{
    static const SimHidFamily& f = *new SimHidFamily{"clock",
                                                     {
                                                         {8, 1, 0x06, "set clock",
                                                          [](C& c) {
                                                              // The bytes are neither parsed nor advanced with
                                                              // time; "get clock" returns exactly what was stored
                                                              // last.
                                                              c.s.rtc.assign(c.p.begin(), c.p.end());
                                                              // Both clock commands lead with a plain 0, not with
                                                              // the kOk that upgrade commands use by default.
                                                              c.r.push_back(0);
                                                          }},
                                                         {8, 1, 0x07, "get clock",
                                                          [](C& c) {
                                                              // The leading 0 comes first, so the clock text
                                                              // starts one byte later.
                                                              c.r.push_back(0);
                                                              text(c.r, c.s.rtc);
                                                          }},
                                                     }};
    return f;
}

// The start and end commands only look up their scripted result. They do not assign upgradeSta, so
// "get upgrade state" does not follow them by itself; a test that needs a change of state has to
// set that field.
const SimHidFamily& simHidFamilyUpgrade()
{
    static const SimHidFamily& f =
        *new SimHidFamily{"upgrade",
                          {
                              {9, 0, 0x00, "start device upgrade", [](C& c) { upgradeCode(c, 0x00); }},
                              {9, 0, 0x01, "start master upgrade", [](C& c) { upgradeCode(c, 0x01); }},
                              {9, 0, 0x04, "end master upgrade", [](C& c) { upgradeCode(c, 0x04); }},
                              {9, 0, 0x05, "end device upgrade", [](C& c) { upgradeCode(c, 0x05); }},
                              {9, 0, 0x06, "get upgrade state", [](C& c) { c.r.push_back(c.s.upgradeSta); }},
                          }};
    return f;
}

}  // namespace vn::sim
