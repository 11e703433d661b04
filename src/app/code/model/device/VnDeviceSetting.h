#pragma once

#include "DeviceType.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

// One device entry of the device-setting and scene model.
struct VnDeviceSetting {
    qint32 lock = 0;
    qint32 order = 0;
    qint32 index = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    QString manufacturer;
    QString product;
    QString status = QStringLiteral("USB");
    bool isPresent = false;
    QString version = QStringLiteral("255.255.255/255.255.255/255.255.255");
    std::array<QString, 3> versionParts = {QStringLiteral("255.255.255"), QStringLiteral("255.255.255"),
                                           QStringLiteral("255.255.255")};
    QString showSn = QStringLiteral("000000000000");
    bool auxFlag = false;  // carried and copied only
    quint16 realProductId = 0;
    DeviceType deviceType = kUnknownDeviceType;
};

// One scene: its name, order, device entries and slot locks (slots 1 to 4).
struct VnDeviceScene {
    QString sceneName;
    qint32 order = 0;
    QList<VnDeviceSetting> deviceList;
    QMap<int, bool> slotLocks;
};
