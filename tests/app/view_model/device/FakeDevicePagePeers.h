/*
 * Stands in for the device services in tests: commands and the wireless validation query append
 * text to one shared list in call order, while answers come from public tables a test fills
 * beforehand. Replies such as sdFormatted are emitted by the tests themselves.
 */
#pragma once

#include "DevicePagePeers.h"

#include <QMap>
#include <QStringList>

// Records what the view models asked of the device services, one line per call, and
// answers from its tables.
class FakeDevicePagePeers final : public DevicePagePeers {
public:
    void removeUsbDeviceByIndex(quint32 index) override { calls << QStringLiteral("removeUsb %1").arg(index); }
    std::optional<NetLink> netLink(const QString& key) const override
    {
        return links.contains(key) ? std::optional<NetLink>(links.value(key)) : std::nullopt;
    }
    bool isSameNetAsComputer(const QString& key) const override { return sameNet.contains(key); }
    bool isComputerUseWifi() const override { return computerOnWifi; }
    WirelessValidation canConnectWirelessWithoutPwd(const QString& key) const override
    {
        calls << "validate " + key;
        return validations.value(key, WirelessValidation{});
    }
    bool connectedWirelessWithoutPwd(const QString& key) override
    {
        calls << "join " + key;
        return true;
    }
    void disconnectNetDev(const QString& productName, const QString& sn, const QString& key) override
    {
        calls << QStringLiteral("disconnectNetDev %1 %2 %3").arg(productName, sn, key);
        // Runs after the line is recorded, so the hook already finds the call in the list; an
        // empty function is skipped.
        if (onDisconnect)
            onDisconnect();
    }
    void sendSetDeviceMode(const QString& key, int mode) override
    {
        // An empty key leaves its place empty: mode 2 gives "deviceMode  2", with two spaces.
        calls << QStringLiteral("deviceMode %1 %2").arg(key).arg(mode);
    }
    void formatSdCard(const QString& key) override { calls << "formatSd " + key; }
    void announceDeviceCount(int count) override { counts << count; }

    // Mutable because the const canConnectWirelessWithoutPwd() records its call too.
    mutable QStringList calls;
    QList<int> counts;
    QMap<QString, NetLink> links;
    QStringList sameNet;
    bool computerOnWifi = false;
    QMap<QString, WirelessValidation> validations;
    std::function<void()> onDisconnect;
};
