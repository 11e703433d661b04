#pragma once

#include "UsbSupportDevice.h"

#include <QSet>

// Static lookups in the supported-device set by vendor and product id.
// Stateless; safe from any thread as long as the set is not written meanwhile.
class UsbSupportDeviceUtils {
public:
    UsbSupportDeviceUtils() = delete;

    static bool needSupport(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    // Returns the row's kind (UsbSupportKind), not a DeviceType; 0 when absent.
    static quint16 getDeviceType(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    static quint16 getDeviceHidUsagePage(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    static quint16 getHidProtocolVer(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    static bool isSupportHid(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    static bool isSupportSonix(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
    static bool isUpgradeFailed(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);

private:
    static const UsbSupportDevice* find(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid);
};
