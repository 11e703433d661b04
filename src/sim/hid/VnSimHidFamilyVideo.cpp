// Video and image family (function 4, group 0) and the tracking and gesture family
// (function 4, groups 1 and 2).
#include "VnSimHidFamilies.h"

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// Five bytes come out whatever the length of p: missing ones become 0 and further ones are
// ignored, so 01 20 turns into 01 20 00 00 00. The focus and meter getters therefore have five
// bytes to return even after a short request.
std::array<uint8_t, 5> square(const Bytes& p)
{
    return {at(p, 0), at(p, 1), at(p, 2), at(p, 3), at(p, 4)};
}

}  // namespace

// A set command and its get command work on the same field of c.s, so a new pair must name one
// field in both rows. Settings wider than one byte, or kept under a key, have handlers written out
// here.
const SimHidFamily& simHidFamilyVideo()
{
    static const SimHidFamily& f = *new SimHidFamily{
        "video",
        {
            {4, 0, 0x01, "set focus mode",
             [](C& c) {
                 // Replaces all five bytes at once; a short request clears the tail and does not
                 // keep the earlier values there.
                 c.s.focus = square(c.p);
                 c.code();
             }},
            {4, 0, 0x02, "get focus mode", [](C& c) { c.r.assign(c.s.focus.begin(), c.s.focus.end()); }},
            {4, 0, 0x03, "set meter mode",
             [](C& c) {
                 c.s.meter = square(c.p);
                 c.code();
             }},
            {4, 0, 0x04, "get meter mode", [](C& c) { c.r.assign(c.s.meter.begin(), c.s.meter.end()); }},
            {4, 0, 0x05, "set OSD", [](C& c) { c.set(c.s.osd); }},
            {4, 0, 0x06, "get OSD", [](C& c) { c.r.push_back(c.s.osd); }},
            {4, 0, 0x07, "get reverse",
             [](C& c) {
                 // The key is repeated ahead of the value, so whoever asked can tell which entry
                 // the value belongs to.
                 c.r = {c.p0(), c.s.reverse[c.p0()]};
             }},
            {4, 0, 0x08, "set reverse",
             [](C& c) {
                 // If byte 1 is absent, at() yields 0 and the entry is set to 0, not left
                 // unchanged.
                 c.s.reverse[c.p0()] = at(c.p, 1);
                 // The result code is the second byte here, after the key; the gesture setter uses
                 // the same order.
                 c.r = {c.p0(), kOk};
             }},
            {4, 0, 0x09, "set white-balance lock", [](C& c) { c.set(c.s.wbLock); }},
            {4, 0, 0x0A, "get white-balance lock", [](C& c) { c.r.push_back(c.s.wbLock); }},
            {4, 0, 0x0B, "set exposure lock",
             [](C& c) {
                 c.s.evLock = c.p0();
                 // Bytes 1 to 4, low byte first: E8 03 00 00 is 1000. All four must be present,
                 // else the value becomes 0 while the lock flag is still stored.
                 c.s.evValue = get32(c.p, 1);
                 c.code();
             }},
            {4, 0, 0x0C, "get exposure lock",
             [](C& c) {
                 // Writes five bytes in the order the set command reads them: the flag, then the
                 // 32-bit value.
                 c.r.push_back(c.s.evLock);
                 le32(c.r, c.s.evValue);
             }},
            {4, 0, 0x0D, "set focus lock", [](C& c) { c.set(c.s.focusLock); }},
            {4, 0, 0x0E, "get focus lock", [](C& c) { c.r.push_back(c.s.focusLock); }},
            {4, 0, 0x12, "set HDR", [](C& c) { c.set(c.s.hdr); }},
            {4, 0, 0x13, "get HDR", [](C& c) { c.r.push_back(c.s.hdr); }},
            {4, 0, 0x18, "get video formats",
             [](C& c) {
                 // The count is a single byte, so videoParams must hold no more than 255 entries
                 // for it to match what follows. Each entry adds 2 + 2 + 4 + 4 = 12 bytes, so two
                 // formats make 1 + 24 = 25 bytes.
                 c.r.push_back(uint8_t(c.s.videoParams.size()));
                 for (const auto& v : c.s.videoParams) {
                     // Field order and widths are the format itself, since no tags or lengths
                     // separate the fields. A width of 1920 (0x0780) goes out as 80 07.
                     le16(c.r, v.w);
                     le16(c.r, v.h);
                     le32(c.r, v.flags);
                     le32(c.r, v.format);
                 }
             }},
            {4, 0, 0x19, "set multi-spectral", [](C& c) { c.set(c.s.multiSpectral); }},
            {4, 0, 0x1A, "get multi-spectral", [](C& c) { c.r.push_back(c.s.multiSpectral); }},
            {4, 0, 0x1B, "set multi-spectral function", [](C& c) { c.set(c.s.multiSpectralFunc); }},
            {4, 0, 0x1C, "get multi-spectral function", [](C& c) { c.r.push_back(c.s.multiSpectralFunc); }},
            {4, 0, 0x1D, "set UVC direction", [](C& c) { c.set(c.s.uvcDir); }},
            {4, 0, 0x1E, "get UVC direction", [](C& c) { c.r.push_back(c.s.uvcDir); }},
            {4, 0, 0x21, "set power-line mode", [](C& c) { c.set(c.s.powerLine); }},
            {4, 0, 0x22, "get power-line mode", [](C& c) { c.r.push_back(c.s.powerLine); }},
            {4, 0, 0x27, "set LUT", [](C& c) { c.set(c.s.lut); }},
            {4, 0, 0x28, "get LUT", [](C& c) { c.r.push_back(c.s.lut); }},
            {4, 0, 0x29, "get zoom formats",
             [](C& c) {
                 // The one-byte count limits this list to 255 entries too. An entry takes 17
                 // bytes, not the 12 of a video format, so three zoom formats make 1 + 51 = 52
                 // bytes.
                 c.r.push_back(uint8_t(c.s.zooms.size()));
                 for (const auto& z : c.s.zooms) {
                     le16(c.r, z.w);
                     le16(c.r, z.h);
                     le32(c.r, z.flags);
                     le32(c.r, z.extra);
                     // Within an entry the zoom limits start at offsets 12 and 14 and the kind at
                     // 16; moving a line here shifts what a reader finds at those places.
                     le16(c.r, z.minZoom);
                     le16(c.r, z.maxZoom);
                     c.r.push_back(z.kind);
                 }
             }},
            {4, 0, 0x2A, "set HDMI direction", [](C& c) { c.set(c.s.hdmiDir); }},
            {4, 0, 0x2B, "get HDMI direction", [](C& c) { c.r.push_back(c.s.hdmiDir); }},
            {4, 0, 0x2C, "get HDMI connection", [](C& c) { c.r.push_back(c.s.hdmiConn); }},
            {4, 0, 0x31, "set white-balance fine tune", [](C& c) { c.set(c.s.wbFine); }},
            {4, 0, 0x32, "get white-balance fine tune", [](C& c) { c.r.push_back(c.s.wbFine); }},
            {4, 0, 0x33, "set filter intensity", [](C& c) { c.set(c.s.filter); }},
            {4, 0, 0x34, "get filter intensity", [](C& c) { c.r.push_back(c.s.filter); }},
            {4, 0, 0x35, "set low light", [](C& c) { c.set(c.s.lowLight); }},
            {4, 0, 0x36, "get low light", [](C& c) { c.r.push_back(c.s.lowLight); }},
        }};
    return f;
}

// Target and object tracking keep separate modes and coordinates, so setting one leaves the other
// alone. In both, mode 0 shortens what the getter returns to the mode byte.
const SimHidFamily& simHidFamilyTracking()
{
    static const SimHidFamily& f =
        *new SimHidFamily{"tracking",
                          {
                              {4, 1, 0x00, "set target track",
                               [](C& c) {
                                   c.s.targetMode = c.p0();
                                   // Three floats at offsets 1, 5 and 9, so a full request has 13
                                   // bytes. A float that is cut short reads as 0.0, and the
                                   // coordinates are replaced even when the mode is 0.
                                   c.s.target = {getF(c.p, 1), getF(c.p, 5), getF(c.p, 9)};
                                   c.code();
                               }},
                              {4, 1, 0x01, "get target track",
                               [](C& c) {
                                   // One byte when the mode is 0, else 1 + 3 * 4 = 13 bytes; a
                                   // reader has to look at the mode before it expects coordinates.
                                   c.r.push_back(c.s.targetMode);
                                   if (c.s.targetMode != 0)
                                       for (float v : c.s.target)
                                           f32(c.r, v);
                               }},
                              {4, 1, 0x02, "set object track",
                               [](C& c) {
                                   c.s.objectMode = c.p0();
                                   c.s.objectId = at(c.p, 1);
                                   // The floats follow the mode and the id, at offsets 2, 6, 10,
                                   // 14 and 18. The last one needs bytes 18 to 21, so a full
                                   // request has 22 bytes.
                                   for (size_t i = 0; i < 5; ++i)
                                       c.s.object[i] = getF(c.p, 2 + 4 * i);
                                   c.code();
                               }},
                              {4, 1, 0x03, "get object track",
                               [](C& c) {
                                   // With a nonzero mode the output has the layout of the set
                                   // request, 22 bytes; with mode 0 the id and the floats are left
                                   // out although they are still stored.
                                   c.r.push_back(c.s.objectMode);
                                   if (c.s.objectMode != 0) {
                                       c.r.push_back(c.s.objectId);
                                       for (float v : c.s.object)
                                           f32(c.r, v);
                                   }
                               }},
                              {4, 1, 0x04, "set object track report", [](C& c) { c.set(c.s.trackReport); }},
                              {4, 1, 0x05, "get object track report", [](C& c) { c.r.push_back(c.s.trackReport); }},
                              {4, 2, 0x00, "set gesture",
                               [](C& c) {
                                   // Each gesture has its own entry, so changing one leaves the
                                   // others as they were. A request without byte 1 stores 0.
                                   c.s.gestures[c.p0()] = at(c.p, 1);
                                   c.r = {c.p0(), kOk};
                               }},
                              {4, 2, 0x01, "get gesture",
                               [](C& c) {
                                   // Three bytes: the key, the stored value and a 1 that is
                                   // constant and does not depend on the state.
                                   c.r = {c.p0(), c.s.gestures[c.p0()], 1};
                               }},
                          }};
    return f;
}

}  // namespace vn::sim
