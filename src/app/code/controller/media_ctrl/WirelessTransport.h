#pragma once

#include "DeviceType.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Which transport a network camera streams over: vntp or RIST, decided by its model.
// One model always uses vntp; a second does so only for the device that
// VNS_VNTP_TEST_R4710_ID names (read once per process).
class WirelessTransport {
public:
    static bool usesVntp(quint32 index);
    static bool matchesVntpDevice(DeviceType type, QStringView model, QStringView deviceId);

    // The device id the switch names; empty when unset. Read on the first call only.
    static const QString& testR4710Id();
};
