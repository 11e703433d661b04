#pragma once

// Receive state machines of the V2 and V1 framings: reassemble multi-report messages.
// Not thread-safe: one machine is used by one thread.

#include "UsbHidCtrl.h"
#include "VnHidCmdDefs.h"

// onDataRecv results beyond the base's 0 (complete) and 1 (more needed).
enum VnHidFsmResult : quint8 {
    HID_FSM_COMPLETE = 0,
    HID_FSM_MORE = 1,
    HID_FSM_ALLOC_FAILED = 2,
    HID_FSM_BAD_REPORT = 3,       // too short or wrong protocol id
    HID_FSM_BAD_LENGTH = 4,       // payload length larger than the bytes carried
    HID_FSM_INDEX_NOT_ZERO = 5,   // a message started with an index other than 0
    HID_FSM_TOTAL_TOO_LARGE = 6,  // declared total does not fit a message length
    HID_FSM_OVERRUN = 7,          // payload beyond the declared total
};

namespace vn::hidframing {

// Where the fields of one framing's reports stand. The head is the first headLen bytes.
struct Layout {
    quint8 protocolId;
    quint8 headLen;
    quint8 indexAt;  // report index within the message
    quint8 totalAt;  // two bytes: the message's payload length
    bool totalBigEndian;
    quint8 countAt;    // payload bytes carried by this report
    quint8 headerLen;  // the payload starts here

    constexpr quint16 maxTotal() const { return quint16(65535 - headerLen); }
    constexpr quint32 chunk() const { return quint32(vn::hidwire::kReportSize - headerLen); }
    quint32 total(const quint8* report) const
    {
        const quint32 a = report[totalAt];
        const quint32 b = report[totalAt + 1];
        return totalBigEndian ? (a << 8) | b : a | (b << 8);
    }
};

inline constexpr Layout kV2{vn::hidwire::kProtocolIdV2, 4, 4, 5, false, 7, 8};
inline constexpr Layout kV1{vn::hidwire::kProtocolIdV1, 3, 3, 4, true, 6, 7};

}  // namespace vn::hidframing

// The machine of one report layout; the V2 and V1 machines differ only in it.
class VnHidFramedRecvFsm : public VnHidCmdRecvFsm {
public:
    quint8 onDataRecv(quint8* report, quint8 length) override;

protected:
    explicit VnHidFramedRecvFsm(const vn::hidframing::Layout& layout) : layout_(layout) {}

private:
    quint8 startMessage(const quint8* report, quint8 payload);
    quint8 finish(quint8 result);  // clears the message state, back to idle
    void clear();

    vn::hidframing::Layout layout_;
    quint8 head_[4] = {};
    quint8 lastIndex_ = 0;
    quint16 total_ = 0;
    quint16 received_ = 0;
};

class VnHidCmdV2RecvFsm final : public VnHidFramedRecvFsm {
public:
    static constexpr quint16 kMaxTotal = vn::hidframing::kV2.maxTotal();
    VnHidCmdV2RecvFsm() : VnHidFramedRecvFsm(vn::hidframing::kV2) {}
};

class VnHidCmdV1RecvFsm final : public VnHidFramedRecvFsm {
public:
    static constexpr quint16 kMaxTotal = vn::hidframing::kV1.maxTotal();
    VnHidCmdV1RecvFsm() : VnHidFramedRecvFsm(vn::hidframing::kV1) {}
    quint8 onDataRecv(quint8* report, quint8 length) override;
};
