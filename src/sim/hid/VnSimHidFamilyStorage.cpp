// SD card family (function 10); every request starts with the card id.
#include "VnSimHidFamilies.h"

#include <algorithm>

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

// Answers the SD card commands from one set of card and recording fields in the camera state. The
// card id is echoed by the sets but never selects anything, so every id reaches the same card.
// Replies start with a result code, followed by the id for a set or by the data for a get.
// Recording time is worked out from the camera's clock when it is asked for.
const SimHidFamily& simHidFamilySdCard()
{
    static const SimHidFamily& f = *new SimHidFamily{
        "sd card",
        {
            {10, 0, 0x00, "get card info",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.s.sdMounted);
                 c.r.push_back(0);
                 le64(c.r, c.s.sdTotal);
                 le64(c.r, c.s.sdUsed);
             }},
            {10, 0, 0x01, "format card",
             [](C& c) {
                 // A configured failure code is passed on in the reply and leaves the used space
                 // as it was.
                 if (c.s.sdFormatCode == kOk)
                     c.s.sdUsed = 0;
                 c.code(c.s.sdFormatCode);
                 c.r.push_back(c.p0());
             }},
            {10, 0, 0x02, "set record info",
             [](C& c) {
                 c.s.sdRecordInfo.assign(c.p.begin() + 1, c.p.begin() + std::min<size_t>(c.p.size(), 17));
                 // A short request is padded with zeros: 5 data bytes are stored with 11 zeros
                 // after them.
                 c.s.sdRecordInfo.resize(16);
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {10, 0, 0x03, "get record info",
             [](C& c) {
                 c.code();
                 c.r.insert(c.r.end(), c.s.sdRecordInfo.begin(), c.s.sdRecordInfo.end());
             }},
            {10, 0, 0x04, "set record state",
             [](C& c) {
                 const bool start = at(c.p, 1) != 0;
                 // A start during a running recording changes neither the start time nor the
                 // duration, so repeating it does not restart the count.
                 if (start && !c.s.recording) {
                     c.s.recordStartMs = c.s.nowMs;
                     c.s.recordDuration = 0;
                 }
                 c.s.recording = start;
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {10, 0, 0x05, "get record state",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.s.recording ? 1 : 0);
             }},
            {10, 0, 0x06, "get record error",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.s.recordErr);
             }},
            {10, 0, 0x07, "get record duration",
             [](C& c) {
                 c.code();
                 // A running recording counts on the camera's clock.
                 const int64_t ran = c.s.recording ? (c.s.nowMs - c.s.recordStartMs) / 1000 : 0;
                 // Whole seconds, rounded down: 2500 ms count as 2. The max keeps a clock that is
                 // behind the start time from turning into a huge unsigned number.
                 le32(c.r, c.s.recordDuration + uint32_t(std::max<int64_t>(0, ran)));
             }},
            {10, 0, 0x08, "set segment length",
             [](C& c) {
                 c.s.segmentSeconds = get16(c.p, 1);
                 c.code();
                 c.r.push_back(c.p0());
             }},
            {10, 0, 0x09, "get segment length",
             [](C& c) {
                 c.code();
                 le16(c.r, c.s.segmentSeconds);
             }},
            {10, 0, 0x0A, "get record formats",
             [](C& c) {
                 c.code();
                 // A count byte, then 9 bytes per format: two each for width and height, one for
                 // the frame rate and four for the bitrate.
                 c.r.push_back(uint8_t(c.s.sdFormats.size()));
                 for (const auto& fm : c.s.sdFormats) {
                     le16(c.r, fm.w);
                     le16(c.r, fm.h);
                     c.r.push_back(fm.fps);
                     le32(c.r, fm.bitrate);
                 }
             }},
        }};
    return f;
}

}  // namespace vn::sim
