#pragma once

#include "VnDeviceUpgradeInfo.h"
#include "VnModelManagerServices.h"

#include <QStringList>

// Recorded neighbours of the model manager: a configuration folder, USB and remote
// lists, upgrade answers and developer flags set by the test.
struct FakeModelManagerServices final : VnModelManagerServices {
    QString config;
    QString movies;
    QList<VnUsbDevice> usb;
    QList<VnRemoteDevice> remotes;
    QList<quint32> removedRemotes;
    QList<quint32> upgradeSupported;
    QList<quint32> legacy;
    bool needUpgradeAnswer = false;
    QStringList upgradeAsked;  // "type sn version"
    bool release = true;
    bool updateRoot = false;
    int alphaCalls = 0;

    QString configPath() override { return config; }
    QString moviePath() override { return movies; }
    QList<VnUsbDevice> usbDevices() override { return usb; }
    QList<VnRemoteDevice> remoteDevices() override { return remotes; }
    void removeRemoteByIndex(quint32 index) override { removedRemotes.append(index); }
    bool isSupportUpgradeDevice(DeviceType type) override { return upgradeSupported.contains(quint32(type)); }
    bool isNeedUpgrade(DeviceType type, const VnDeviceLocalInfo& info) override
    {
        upgradeAsked.append(QStringLiteral("%1 %2 %3").arg(quint32(type)).arg(info.sn, info.version));
        return needUpgradeAnswer;
    }
    void setEnvAlpha() override { ++alphaCalls; }
    bool isOldHidProtocol(DeviceType type) override { return legacy.contains(quint32(type)); }
    bool releaseMode() override { return release; }
    bool isUpdateRoot() override { return updateRoot; }
    bool guideFlag() override { return false; }
    int languageType() override { return -1; }
    int ffmpegLogLevel() override { return -1; }
    void setLastLanguageType(int) override {}
    void setFirstUse(bool) override {}
    void connectNotices(VnModelManager*) override {}
};

inline VnUsbDevice usbDevice(quint32 index, quint16 pid, const char* sn, quint16 realPid = 0)
{
    VnUsbDevice d(0x328F, pid, sn, "maker", "camera");
    d.index = index;
    d.realProductId = realPid;
    return d;
}
