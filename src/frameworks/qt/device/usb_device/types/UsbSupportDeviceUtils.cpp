#include "UsbSupportDeviceUtils.h"

const UsbSupportDevice* UsbSupportDeviceUtils::find(const QSet<UsbSupportDevice>& set, quint16 vid,
                                                    quint16 pid)
{
    if (set.isEmpty()) {
        return nullptr;
    }
    UsbSupportDevice probe;
    probe.vendorId = vid;
    probe.productId = pid;
    auto it = set.constFind(probe);
    return it == set.constEnd() ? nullptr : &*it;
}

bool UsbSupportDeviceUtils::needSupport(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid)
{
    return find(set, vid, pid) != nullptr;
}

quint16 UsbSupportDeviceUtils::getDeviceType(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d ? d->kind : 0;
}

quint16 UsbSupportDeviceUtils::getDeviceHidUsagePage(const QSet<UsbSupportDevice>& set, quint16 vid,
                                                     quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d ? d->usagePage : 0;
}

quint16 UsbSupportDeviceUtils::getHidProtocolVer(const QSet<UsbSupportDevice>& set, quint16 vid,
                                                 quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d ? d->protocolVer : 0;
}

bool UsbSupportDeviceUtils::isSupportHid(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d && (d->flags & SUPPORT_HID);
}

bool UsbSupportDeviceUtils::isSupportSonix(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d && (d->flags & SUPPORT_SONIX);
}

bool UsbSupportDeviceUtils::isUpgradeFailed(const QSet<UsbSupportDevice>& set, quint16 vid, quint16 pid)
{
    const auto* d = find(set, vid, pid);
    return d && d->kind == static_cast<quint16>(UsbSupportKind::Upgrade);
}
