#pragma once

#include "UsbUvcMsgHandler.h"
#include "UvcAsyncCtrl.h"
#include "UvcKind.h"
#include "VnUsbDevice.h"

// UvcAsyncCtrl of a USB camera: every operation posts one message to the UVC worker
// and returns its answer. Any thread; source is set by the holder before posting.
class UsbUvcAsyncCtrl final : public UvcAsyncCtrl {
public:
    UsbUvcAsyncCtrl(const VnUsbDevice& device, UsbUvcMsgHandler* handler) : device_(device), handler_(handler) {}
    ~UsbUvcAsyncCtrl() override = default;

    // The get and set of every control, each posting one request of its kind.
#define VN_UVC_ASYNC_PAIR(Kind, number)                          \
    int get##Kind() override                                     \
    {                                                            \
        return post(UvcType::Get, UvcKind::Kind, 0, false);      \
    }                                                            \
    int set##Kind(qint64 value, bool isAuto) override            \
    {                                                            \
        return post(UvcType::Set, UvcKind::Kind, value, isAuto); \
    }
    VN_UVC_ASYNC_KINDS(VN_UVC_ASYNC_PAIR)
#undef VN_UVC_ASYNC_PAIR

    // Copied into every request this object posts.
    UvcParamSource source = UvcParamSource::Default;

private:
    int post(UvcType type, UvcKind kind, qint64 value, bool isAuto)
    {
        return handler_->sendMsg(device_, type, kind, value, isAuto, source);
    }

    VnUsbDevice device_;
    UsbUvcMsgHandler* handler_;
};
