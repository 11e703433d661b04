#include "VnHidCmdRecvFsms.h"

#include "UsbCommonUtils.h"

#include <cstring>
#include <string>

namespace {
void fsmLog(LogLevel level, const std::string& text)
{
    UsbCommonUtils::printLog(level, text);
}
}  // namespace

// ---- V2 ----

void VnHidCmdV2RecvFsm::clear()
{
    std::memset(head_, 0, sizeof head_);
    lastIndex_ = 0;
    total_ = 0;
    received_ = 0;
}

quint8 VnHidCmdV2RecvFsm::startMessage(const quint8* report, quint8 p)
{
    if (report[4] != 0) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read index not zero.");
        state_ = StateIdle;
        return HID_FSM_INDEX_NOT_ZERO;
    }
    const quint32 total = quint32(report[5]) | (quint32(report[6]) << 8);
    if (total > kMaxTotal) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read total too large: " + std::to_string(total));
        clear();
        state_ = StateIdle;
        return HID_FSM_TOTAL_TOO_LARGE;
    }
    if (p > total) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read payload beyond total.");
        clear();
        state_ = StateIdle;
        return HID_FSM_OVERRUN;
    }
    std::memcpy(head_, report, 4);
    lastIndex_ = 0;
    total_ = static_cast<quint16>(total);
    received_ = 0;
    if (!resetMessage(total + 8)) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read malloc err.");
        clear();
        state_ = StateIdle;
        return HID_FSM_ALLOC_FAILED;
    }
    msgLen_ = static_cast<quint16>(total + 8);
    std::memcpy(msgBuf_, report, 8u + p);
    received_ = p;
    state_ = received_ >= total_ ? StateComplete : StateReceiving;
    return HID_FSM_MORE;
}

quint8 VnHidCmdV2RecvFsm::onDataRecv(quint8* report, quint8 n)
{
    if (!report || n < 8 || report[0] != vn::hidwire::kProtocolIdV2)
        return HID_FSM_BAD_REPORT;
    const quint8 p = report[7];
    if (p > n - 8)
        return HID_FSM_BAD_LENGTH;
    bool restart = state_ != StateReceiving;
    if (state_ == StateReceiving) {
        if (head_[0] != vn::hidwire::kProtocolIdV2 || head_[1] != report[1] || head_[2] != report[2] || head_[3] != report[3]) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read parse interrupt.");
            restart = true;
        }
        if (report[4] != static_cast<quint8>(lastIndex_ + 1)) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read index not continue.");
            restart = true;
        }
        if (restart)
            state_ = StateIdle;
    }
    if (restart) {
        const quint8 r = startMessage(report, p);
        if (r != HID_FSM_MORE)
            return r;
    } else {
        if (quint32(received_) + p > total_) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read payload beyond total.");
            clear();
            state_ = StateIdle;
            return HID_FSM_OVERRUN;
        }
        lastIndex_ = report[4];
        std::memcpy(msgBuf_ + 8 + received_, report + 8, p);
        received_ = static_cast<quint16>(received_ + p);
        if (received_ >= total_)
            state_ = StateComplete;
    }
    if (state_ != StateComplete)
        return HID_FSM_MORE;
    fsmLog(LOG_LEVEL_DEBUG, "onDataRecv totalLen_:" + std::to_string(total_ + 8));
    clear();
    state_ = StateIdle;
    return HID_FSM_COMPLETE;
}

// ---- V1 ----

void VnHidCmdV1RecvFsm::clear()
{
    std::memset(head_, 0, sizeof head_);
    lastIndex_ = 0;
    total_ = 0;
    received_ = 0;
}

quint8 VnHidCmdV1RecvFsm::startMessage(const quint8* report, quint8 p)
{
    if (report[3] != 0) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read index not zero.");
        state_ = StateIdle;
        return HID_FSM_INDEX_NOT_ZERO;
    }
    const quint32 total = (quint32(report[4]) << 8) | quint32(report[5]);
    if (total > kMaxTotal) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read total too large: " + std::to_string(total));
        clear();
        state_ = StateIdle;
        return HID_FSM_TOTAL_TOO_LARGE;
    }
    if (p > total) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read payload beyond total.");
        clear();
        state_ = StateIdle;
        return HID_FSM_OVERRUN;
    }
    std::memcpy(head_, report, 3);
    lastIndex_ = 0;
    total_ = static_cast<quint16>(total);
    received_ = 0;
    if (!resetMessage(total + 7)) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read malloc err.");
        clear();
        state_ = StateIdle;
        return HID_FSM_ALLOC_FAILED;
    }
    msgLen_ = static_cast<quint16>(total + 7);
    std::memcpy(msgBuf_, report, 7u + p);
    received_ = p;
    state_ = received_ >= total_ ? StateComplete : StateReceiving;
    return HID_FSM_MORE;
}

quint8 VnHidCmdV1RecvFsm::onDataRecv(quint8* report, quint8 n)
{
    if (!report || n < 7 || report[0] != vn::hidwire::kProtocolIdV1)
        return HID_FSM_BAD_REPORT;
    // A version reply whose second entry is zero is one 3-byte entry.
    if (n >= 13 && report[1] == 2 && report[2] == 9 && report[10] == 0 && report[11] == 0 && report[12] == 0) {
        report[5] = 3;
        report[6] = 3;
    }
    const quint8 p = report[6];
    if (p > n - 7)
        return HID_FSM_BAD_LENGTH;
    bool restart = state_ != StateReceiving;
    if (state_ == StateReceiving) {
        if (head_[0] != report[0] || head_[1] != report[1] || head_[2] != report[2]) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read parse interrupt.");
            restart = true;
        }
        if (report[3] != static_cast<quint8>(lastIndex_ + 1)) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read index not continue.");
            restart = true;
        }
        if (restart)
            state_ = StateIdle;
    }
    if (restart) {
        const quint8 r = startMessage(report, p);
        if (r != HID_FSM_MORE)
            return r;
    } else {
        if (quint32(received_) + p > total_) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read payload beyond total.");
            clear();
            state_ = StateIdle;
            return HID_FSM_OVERRUN;
        }
        lastIndex_ = report[3];
        std::memcpy(msgBuf_ + 7 + received_, report + 7, p);
        received_ = static_cast<quint16>(received_ + p);
        if (received_ >= total_)
            state_ = StateComplete;
    }
    if (state_ != StateComplete)
        return HID_FSM_MORE;
    fsmLog(LOG_LEVEL_DEBUG, "onDataRecv totalLen_:" + std::to_string(total_ + 7));
    clear();
    state_ = StateIdle;
    return HID_FSM_COMPLETE;
}
