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

void VnHidFramedRecvFsm::clear()
{
    std::memset(head_, 0, sizeof head_);
    lastIndex_ = 0;
    total_ = 0;
    received_ = 0;
}

quint8 VnHidFramedRecvFsm::finish(quint8 result)
{
    clear();
    state_ = StateIdle;
    return result;
}

quint8 VnHidFramedRecvFsm::startMessage(const quint8* report, quint8 p)
{
    const quint32 hl = layout_.headerLen;
    if (report[layout_.indexAt] != 0) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read index not zero.");
        state_ = StateIdle;
        return HID_FSM_INDEX_NOT_ZERO;
    }
    const quint32 total = layout_.total(report);
    if (total > layout_.maxTotal()) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read total too large: " + std::to_string(total));
        return finish(HID_FSM_TOTAL_TOO_LARGE);
    }
    if (p > total) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read payload beyond total.");
        return finish(HID_FSM_OVERRUN);
    }
    std::memcpy(head_, report, layout_.headLen);
    lastIndex_ = 0;
    total_ = static_cast<quint16>(total);
    received_ = 0;
    if (!resetMessage(total + hl)) {
        fsmLog(LOG_LEVEL_ERROR, "Hid read malloc err.");
        return finish(HID_FSM_ALLOC_FAILED);
    }
    msgLen_ = static_cast<quint16>(total + hl);
    std::memcpy(msgBuf_, report, hl + p);
    received_ = p;
    state_ = received_ >= total_ ? StateComplete : StateReceiving;
    return HID_FSM_MORE;
}

quint8 VnHidFramedRecvFsm::onDataRecv(quint8* report, quint8 n)
{
    const quint8 hl = layout_.headerLen;
    if (!report || n < hl || report[0] != layout_.protocolId)
        return HID_FSM_BAD_REPORT;
    const quint8 p = report[layout_.countAt];
    if (p > n - hl)
        return HID_FSM_BAD_LENGTH;
    bool restart = state_ != StateReceiving;
    if (state_ == StateReceiving) {
        if (std::memcmp(head_, report, layout_.headLen) != 0) {
            fsmLog(LOG_LEVEL_ERROR, "Hid read parse interrupt.");
            restart = true;
        }
        if (report[layout_.indexAt] != static_cast<quint8>(lastIndex_ + 1)) {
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
            return finish(HID_FSM_OVERRUN);
        }
        lastIndex_ = report[layout_.indexAt];
        std::memcpy(msgBuf_ + hl + received_, report + hl, p);
        received_ = static_cast<quint16>(received_ + p);
        if (received_ >= total_)
            state_ = StateComplete;
    }
    if (state_ != StateComplete)
        return HID_FSM_MORE;
    fsmLog(LOG_LEVEL_DEBUG, "onDataRecv totalLen_:" + std::to_string(total_ + hl));
    return finish(HID_FSM_COMPLETE);
}

quint8 VnHidCmdV1RecvFsm::onDataRecv(quint8* report, quint8 n)
{
    // A version reply whose second entry is zero is one 3-byte entry.
    if (report && n >= 13 && report[0] == vn::hidwire::kProtocolIdV1 && report[1] == 2 && report[2] == 9 &&
        report[10] == 0 && report[11] == 0 && report[12] == 0) {
        report[5] = 3;
        report[6] = 3;
    }
    return VnHidFramedRecvFsm::onDataRecv(report, n);
}
