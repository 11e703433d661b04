// The one-command requests, generated from the rows of HidConfigRequests.def.

#include "HidConfigRequests.h"

#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VnHidCmdHelper.h"

using namespace hidconfig;
using H = VnHidCmdHelper;

#define VN_HID_GET(member, line, send)                                                         \
    void HidConfigRequests::member(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl) \
    {                                                                                          \
        sendOn(context_.hid(), deviceKey, std::move(ctrl), line, &H::send);                    \
    }
#define VN_HID_KEY_GET(member, line, send)                          \
    void HidConfigRequests::member(const QString& deviceKey)        \
    {                                                               \
        sendOn(context_.hid(), deviceKey, nullptr, line, &H::send); \
    }
#define VN_HID_SET(member, T, arg, text, shown, sent, send)                               \
    void HidConfigRequests::member(const QString& deviceKey, T arg)                       \
    {                                                                                     \
        sendOn(context_.hid(), deviceKey, nullptr, logLine(text, shown), &H::send, sent); \
    }
#define VN_HID_KEYED(member, T, arg, text, label, shown, sent, send)                                        \
    void HidConfigRequests::member(const QString& deviceKey, T arg)                                         \
    {                                                                                                       \
        sendOn(context_.hid(), deviceKey, nullptr, keyLine(text, deviceKey, label, shown), &H::send, sent); \
    }
#include "HidConfigRequests.def"
