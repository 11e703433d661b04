#pragma once

// Wire facts of the HID command protocols that the channel itself needs: the report
// size, the protocol ids and the two heads it recognises. Header only, so that the
// channel (below the protocol library) and the protocol share one definition.

#include <QtGlobal>

#include <cstddef>

// Head of a V2 command: protocol id 9, type byte, group, command id.
struct VnHidCmdV2Head {
    quint8 protocolId = 0;
    quint8 type = 0;
    quint8 group = 0;
    quint8 cmd = 0;

    constexpr VnHidCmdV2Head() = default;
    constexpr VnHidCmdV2Head(quint8 p, quint8 t, quint8 g, quint8 c) : protocolId(p), type(t), group(g), cmd(c) {}
    constexpr bool operator==(const VnHidCmdV2Head&) const = default;
    // The four bytes as a big-endian number (the form of the logs).
    constexpr quint32 value() const
    {
        return (quint32(protocolId) << 24) | (quint32(type) << 16) | (quint32(group) << 8) | cmd;
    }
};

// Head of a V1 command: protocol id 7, group, command id.
struct VnHidCmdV1Head {
    quint8 protocolId = 0;
    quint8 group = 0;
    quint8 cmd = 0;

    constexpr VnHidCmdV1Head() = default;
    constexpr VnHidCmdV1Head(quint8 p, quint8 g, quint8 c) : protocolId(p), group(g), cmd(c) {}
    constexpr bool operator==(const VnHidCmdV1Head&) const = default;
};

namespace vn::hidwire {

// Every report is this long on the wire, in both directions.
inline constexpr std::size_t kReportSize = 32;

inline constexpr quint8 kProtocolIdV2 = 9;
inline constexpr quint8 kProtocolIdV1 = 7;

// The V2 type byte: sub-device in the top 3 bits, command family in the low 5.
inline constexpr quint8 kFuncTypeMask = 0x1F;

// The ready handshake; also the heartbeat probe. Family 1 (system).
inline constexpr VnHidCmdV2Head kHidStatusHead{kProtocolIdV2, 1, 0, 17};
// Object-tracking reports (family 4, video), whose delivery the channel times.
inline constexpr VnHidCmdV2Head kObjectTrackHead{kProtocolIdV2, 4, 1, 3};

// True when data starts with the four bytes of head (exact type byte).
constexpr bool startsWithHead(const quint8* data, std::size_t len, const VnHidCmdV2Head& head)
{
    return data && len >= 4 && data[0] == head.protocolId && data[1] == head.type && data[2] == head.group &&
           data[3] == head.cmd;
}

// Same, with any sub-device in the type byte.
constexpr bool startsWithFamilyHead(const quint8* data, std::size_t len, const VnHidCmdV2Head& head)
{
    return data && len >= 4 && data[0] == head.protocolId && (data[1] & kFuncTypeMask) == head.type &&
           data[2] == head.group && data[3] == head.cmd;
}

}  // namespace vn::hidwire
