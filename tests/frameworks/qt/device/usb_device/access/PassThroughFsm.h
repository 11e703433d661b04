#pragma once

// Receive state machine of the tests: every report is one complete message, except
// reports starting with 0xEE, which ask for more (1), and 0xEF, which are rejected (2).

#include "UsbHidCtrl.h"

#include <cstring>

class PassThroughFsm final : public VnHidCmdRecvFsm {
public:
    quint8 onDataRecv(quint8* report, quint8 length) override
    {
        if (length > 0 && report[0] == 0xEE)
            return 1;
        if (length > 0 && report[0] == 0xEF)
            return 2;
        if (!resetMessage(length))
            return 2;
        std::memcpy(msgBuf_, report, length);
        msgLen_ = length;
        state_ = StateComplete;
        return 0;
    }
};
