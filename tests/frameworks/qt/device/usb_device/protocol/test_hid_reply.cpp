// The decode of a received HID message: a table of messages taken from the protocol's
// other tests and the wire format, short and malformed ones among them. The expected
// fields are written by hand from the framings (V2: 4-byte head, 8-byte header; V1:
// 3-byte head, 7-byte header).
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"
#include "VnHidReply.h"
#include "VnHidWire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes padded(Bytes head, std::size_t size, std::size_t at = 0, std::uint8_t value = 0)
{
    head.resize(size, 0);
    if (at)
        head[at] = value;
    return head;
}

struct Case {
    std::string name;
    Bytes bytes;
    std::size_t claimed;
    VnHidGeneration generation;
    std::size_t size;
    bool complete;
    std::uint8_t family, subDevice, group, command;
    std::size_t payloadOffset, payloadSize;
    std::uint32_t key;
};

}  // namespace

TEST(HidReply, DecodesTheTable)
{
    const Bytes wifi = padded({0x09, 0x06, 0x01, 0x00}, 64, 21, 8);
    const std::vector<Case> cases = {
        {"camera message",
         {0x09, 0x21, 0x05, 0x07, 0x00, 0x02, 0x00, 0x00, 0xAB, 0xCD},
         10,
         VnHidGeneration::V2,
         10,
         true,
         1,
         1,
         5,
         7,
         8,
         2,
         0x09010507},
        {"tracking report, device bits set",
         {9, 0xE4, 1, 3, 0, 0, 0, 0},
         8,
         VnHidGeneration::V2,
         8,
         true,
         4,
         7,
         1,
         3,
         8,
         0,
         0x09040103},
        {"start ack", padded({9, 9, 0, 0}, 32, 8, 0x20), 32, VnHidGeneration::V2, 32, true, 9, 0, 0, 0, 8, 24,
         0x09090000},
        {"master start ack", padded({9, 0x29, 0, 1}, 32, 8, 0x20), 32, VnHidGeneration::V2, 32, true, 9, 1, 0, 1, 8, 24,
         0x09090001},
        {"wifi entry", wifi, 64, VnHidGeneration::V2, 64, true, 6, 0, 1, 0, 8, 56, 0x09060100},
        {"wifi entry claiming more than arrived", Bytes(wifi.begin(), wifi.begin() + 20), 64, VnHidGeneration::V2, 20,
         true, 6, 0, 1, 0, 8, 12, 0x09060100},
        {"wifi entry claiming 7 bytes", wifi, 7, VnHidGeneration::V2, 7, false, 6, 0, 1, 0, 0, 0, 0x09060100},
        {"V1 lock reply", {7, 6, 110, 0, 0, 1, 1, 1}, 8, VnHidGeneration::V1, 8, true, 6, 0, 6, 110, 7, 1, 0x07066E00},
        {"V1 version reply",
         {7, 2, 9, 0, 0, 3, 3, 1, 12, 3},
         10,
         VnHidGeneration::V1,
         10,
         true,
         2,
         0,
         2,
         9,
         7,
         3,
         0x07020900},
        {"legacy calibration report", padded({7, 6, 116, 0}, 32, 7, 0x20), 32, VnHidGeneration::V1, 32, true, 6, 0, 6,
         116, 7, 25, 0x07067400},
        {"truncated V2 report", {9, 1, 0, 4, 0, 0, 0}, 7, VnHidGeneration::V2, 7, false, 1, 0, 0, 4, 0, 0, 0x09010004},
        {"truncated V1 report", {7, 2, 9, 0, 0, 0}, 6, VnHidGeneration::V1, 6, false, 2, 0, 2, 9, 0, 0, 0x07020900},
        {"three bytes of a V2 head", {9, 0x24, 1}, 3, VnHidGeneration::None, 3, false, 4, 1, 1, 0, 0, 0, 0x09040100},
        {"upgrade ack cut to three bytes", {9, 9, 0}, 3, VnHidGeneration::None, 3, false, 9, 0, 0, 0, 0, 0, 0x09090000},
        {"two bytes of a V1 head", {7, 6}, 2, VnHidGeneration::None, 2, false, 6, 0, 0, 0, 0, 0, 0x07060000},
        {"other protocol id",
         {8, 6, 114, 0, 0, 1, 1, 1},
         8,
         VnHidGeneration::None,
         8,
         false,
         6,
         0,
         114,
         0,
         0,
         0,
         0x08067200},
        {"empty report", Bytes(32, 0), 32, VnHidGeneration::None, 32, false, 0, 0, 0, 0, 0, 0, 0},
        {"nothing", {}, 0, VnHidGeneration::None, 0, false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VnHidReply r = vnHidDecodeReply(c.bytes.data(), c.bytes.size(), c.claimed);
        EXPECT_EQ(r.generation, c.generation);
        EXPECT_EQ(r.accepted(), c.generation != VnHidGeneration::None);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.claimed, c.claimed);
        EXPECT_EQ(r.complete(), c.complete);
        EXPECT_EQ(r.family(), c.family);
        EXPECT_EQ(r.subDevice(), c.subDevice);
        EXPECT_EQ(r.group(), c.group);
        EXPECT_EQ(r.command(), c.command);
        EXPECT_EQ(r.payloadOffset, c.payloadOffset);
        EXPECT_EQ(r.payloadSize(), c.payloadSize);
        EXPECT_EQ(r.key(), c.key);
    }
}

TEST(HidReply, NeverReadsPastTheBytesThatMayBeRead)
{
    // The bytes past the readable ones are poison: none of them reaches the head.
    const Bytes buffer = {9, 0x24, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    for (std::size_t n = 0; n < 4; ++n) {
        const VnHidReply byAvailable = vnHidDecodeReply(buffer.data(), n, 8);
        const VnHidReply byClaimed = vnHidDecodeReply(buffer.data(), 8, n);
        for (const VnHidReply& r : {byAvailable, byClaimed}) {
            EXPECT_EQ(r.size, n);
            for (std::size_t i = n; i < 4; ++i)
                EXPECT_EQ(r.head[i], 0) << "n=" << n << " i=" << i;
            EXPECT_FALSE(r.accepted()) << n;
        }
    }
    const VnHidReply none = vnHidDecodeReply(nullptr, 32, 32);
    EXPECT_EQ(none.size, 0u);
    EXPECT_FALSE(none.accepted());
}

TEST(HidReply, MatchesTheHeadsOfTheCommandTable)
{
    using H = VnHidCmdHelper;
    const Bytes track = {9, 0xE4, 1, 3, 0, 0, 0, 0};
    const VnHidReply t = vnHidDecodeReply(track.data(), track.size());
    EXPECT_TRUE(t.isFamily(H::CMD_GET_OBJECT_TRACK));
    EXPECT_TRUE(t.isFamily(vn::hidwire::kObjectTrackHead));
    EXPECT_FALSE(t.is(H::CMD_GET_OBJECT_TRACK));  // the type byte counts whole
    EXPECT_EQ(t.key(), H::CMD_GET_OBJECT_TRACK.value());

    // Head 09 26 01 00 (sub-device 1) is the Wi-Fi list's family, not its exact head.
    const Bytes otherType = padded({0x09, 0x26, 0x01, 0x00}, 64);
    const VnHidReply o = vnHidDecodeReply(otherType.data(), otherType.size());
    EXPECT_FALSE(o.is(H::CMD_GET_WIFI_LIST));
    EXPECT_TRUE(o.isFamily(H::CMD_GET_WIFI_LIST));
    EXPECT_FALSE(o.is(H::CMD_SET_CONN_WIFI));

    const Bytes version = {9, 1, 0, 0x0D, 0, 1, 0, 1, 0x20};
    EXPECT_TRUE(vnHidDecodeReply(version.data(), version.size()).is(H::CMD_SET_DEVICE_VER));
    const Bytes subVersion = {9, 0x21, 0, 0x0D, 0, 1, 0, 1, 0x20};
    EXPECT_FALSE(vnHidDecodeReply(subVersion.data(), subVersion.size()).is(H::CMD_SET_DEVICE_VER));

    const Bytes lock = {7, 6, 110, 0, 0, 1, 1, 1};
    EXPECT_TRUE(vnHidDecodeReply(lock.data(), lock.size()).isV1(VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA));
    EXPECT_FALSE(vnHidDecodeReply(lock.data(), 2).isV1(VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA));
    EXPECT_EQ(vnHidDecodeReply(lock.data(), lock.size()).keyV1(), 0x07066Eu);
    EXPECT_EQ(VnHidReply::keyV1Of(VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA), 0x07066Eu);
    EXPECT_EQ(VnHidReply::keyOf(H::CMD_SET_CONN_WIFI), 0x09060101u);
    // A head needs its four bytes, whatever a shorter message starts with.
    EXPECT_FALSE(vnHidDecodeReply(track.data(), 3).isFamily(H::CMD_GET_OBJECT_TRACK));
}
