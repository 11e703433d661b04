#pragma once

#include "DeviceControlTypes.h"
#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "LightColorTables.h"

#include <QString>

#include <memory>

class UsbHidCtrl;

// The one-command requests of every family, one row each in HidConfigRequests.def: each
// writes its log line, then sends its command on the controller given or the device's,
// and sends nothing without one. Their replies come back through the reply cases. GUI
// thread only.
class HidConfigRequests : private HidConfigConcern {
public:
    explicit HidConfigRequests(const HidConfigContext& context) : HidConfigConcern(context) {}

#define VN_HID_GET(member, line, send) void member(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
#define VN_HID_KEY_GET(member, line, send) void member(const QString& deviceKey);
#define VN_HID_SET(member, T, arg, text, shown, sent, send) void member(const QString& deviceKey, T arg);
#define VN_HID_KEYED(member, T, arg, text, label, shown, sent, send) void member(const QString& deviceKey, T arg);
#include "HidConfigRequests.def"
};
