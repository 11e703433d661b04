#pragma once

// One received HID message, decoded once: its framing (V2 or V1), its head and where its
// payload stands. Plain C++ (no Qt), so the channel, the manager and every consumer read
// the same decode. The heads to compare with are those of VnHidCmds.def.

#include <cstddef>
#include <cstdint>

enum class VnHidGeneration : std::uint8_t {
    None = 0,  // too short for a head, or a protocol id of no framing
    V1 = 1,    // protocol id 7: V1 and legacy fixed reports
    V2 = 2,    // protocol id 9
};

struct VnHidReply {
    static constexpr std::uint8_t kProtocolIdV2 = 9;
    static constexpr std::uint8_t kProtocolIdV1 = 7;
    static constexpr std::size_t kHeadLenV2 = 4;
    static constexpr std::size_t kHeadLenV1 = 3;
    static constexpr std::size_t kHeaderLenV2 = 8;
    static constexpr std::size_t kHeaderLenV1 = 7;
    static constexpr std::uint8_t kFuncTypeMask = 0x1F;

    VnHidGeneration generation = VnHidGeneration::None;
    // Bytes 0 to 3 as they arrived, 0 past the end of a shorter message.
    std::uint8_t head[4] = {};
    // Bytes that may be read: the claimed length, never more than arrived.
    std::size_t size = 0;
    // Length the message claimed.
    std::size_t claimed = 0;
    // The payload starts here (the framing's header length) when complete().
    std::size_t payloadOffset = 0;

    constexpr bool accepted() const { return generation != VnHidGeneration::None; }
    constexpr std::size_t headerLen() const
    {
        return generation == VnHidGeneration::V2 ? kHeaderLenV2 : generation == VnHidGeneration::V1 ? kHeaderLenV1 : 0;
    }
    // A known framing with its whole header.
    constexpr bool complete() const { return accepted() && size >= headerLen(); }
    constexpr std::size_t payloadSize() const { return complete() ? size - payloadOffset : 0; }

    constexpr std::uint8_t protocolId() const { return head[0]; }
    // V2: the type byte whole, its command family (low 5 bits) and sub-device (top 3).
    constexpr std::uint8_t type() const { return head[1]; }
    constexpr std::uint8_t family() const { return head[1] & kFuncTypeMask; }
    constexpr std::uint8_t subDevice() const { return std::uint8_t(head[1] >> 5); }
    // Command group and id: bytes 2 and 3 of a V2 head, 1 and 2 of a V1 head.
    constexpr std::uint8_t group() const { return generation == VnHidGeneration::V1 ? head[1] : head[2]; }
    constexpr std::uint8_t command() const { return generation == VnHidGeneration::V1 ? head[2] : head[3]; }

    // Four head bytes as a big-endian number, the type byte by its family only: the same
    // for every sub-device.
    static constexpr std::uint32_t keyOf(std::uint8_t protocolId, std::uint8_t type, std::uint8_t group,
                                         std::uint8_t cmd)
    {
        return (std::uint32_t(protocolId) << 24) | (std::uint32_t(type & kFuncTypeMask) << 16) |
               (std::uint32_t(group) << 8) | cmd;
    }
    // The key of a table head (Head: VnHidCmdV2Head or alike).
    template <class Head> static constexpr std::uint32_t keyOf(const Head& h)
    {
        return keyOf(h.protocolId, h.type, h.group, h.cmd);
    }
    // The key of this message's head; equal to keyOf(h) for every sub-device of head h.
    constexpr std::uint32_t key() const { return keyOf(head[0], head[1], head[2], head[3]); }
    // A V1 head (three bytes) as a big-endian number.
    template <class Head> static constexpr std::uint32_t keyV1Of(const Head& h)
    {
        return (std::uint32_t(h.protocolId) << 16) | (std::uint32_t(h.group) << 8) | h.cmd;
    }
    constexpr std::uint32_t keyV1() const
    {
        return (std::uint32_t(head[0]) << 16) | (std::uint32_t(head[1]) << 8) | head[2];
    }

    // At least four bytes, equal to the head's (Head: VnHidCmdV2Head or alike).
    template <class Head> constexpr bool is(const Head& h) const
    {
        return size >= kHeadLenV2 && head[0] == h.protocolId && head[1] == h.type && head[2] == h.group &&
               head[3] == h.cmd;
    }
    // Same, with any sub-device in the type byte.
    template <class Head> constexpr bool isFamily(const Head& h) const
    {
        return size >= kHeadLenV2 && head[0] == h.protocolId && (head[1] & kFuncTypeMask) == (h.type & kFuncTypeMask) &&
               head[2] == h.group && head[3] == h.cmd;
    }
    // At least three bytes, equal to a V1 head.
    template <class Head> constexpr bool isV1(const Head& h) const
    {
        return size >= kHeadLenV1 && head[0] == h.protocolId && head[1] == h.group && head[2] == h.cmd;
    }
};

// Decodes a message of `available` bytes at data that claims `claimed` bytes. Reads at
// most min(available, claimed) bytes and never past four of them.
constexpr VnHidReply vnHidDecodeReply(const std::uint8_t* data, std::size_t available, std::size_t claimed)
{
    VnHidReply r;
    r.claimed = claimed;
    r.size = data ? (claimed < available ? claimed : available) : 0;
    for (std::size_t i = 0; i < 4 && i < r.size; ++i)
        r.head[i] = data[i];
    if (r.size >= VnHidReply::kHeadLenV2 && r.head[0] == VnHidReply::kProtocolIdV2)
        r.generation = VnHidGeneration::V2;
    else if (r.size >= VnHidReply::kHeadLenV1 && r.head[0] == VnHidReply::kProtocolIdV1)
        r.generation = VnHidGeneration::V1;
    r.payloadOffset = r.complete() ? r.headerLen() : 0;
    return r;
}

// The same for a message whose claimed length is its size.
constexpr VnHidReply vnHidDecodeReply(const std::uint8_t* data, std::size_t length)
{
    return vnHidDecodeReply(data, length, length);
}
