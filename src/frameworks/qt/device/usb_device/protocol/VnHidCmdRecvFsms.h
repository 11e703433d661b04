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

class VnHidCmdV2RecvFsm final : public VnHidCmdRecvFsm {
public:
    static constexpr quint16 kMaxTotal = 65535 - 8;
    quint8 onDataRecv(quint8* report, quint8 length) override;

private:
    quint8 startMessage(const quint8* report, quint8 payload);
    void clear();

    quint8 head_[4] = {};
    quint8 lastIndex_ = 0;
    quint16 total_ = 0;
    quint16 received_ = 0;
};

class VnHidCmdV1RecvFsm final : public VnHidCmdRecvFsm {
public:
    static constexpr quint16 kMaxTotal = 65535 - 7;
    quint8 onDataRecv(quint8* report, quint8 length) override;

private:
    quint8 startMessage(const quint8* report, quint8 payload);
    void clear();

    quint8 head_[3] = {};
    quint8 lastIndex_ = 0;
    quint16 total_ = 0;
    quint16 received_ = 0;
};
