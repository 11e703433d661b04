#pragma once

#include "HidDeviceParams.h"

#include <QJsonObject>
#include <QString>

// One Wi-Fi network as the program shows it, with a signal level derived from
// the reported strength (dBm when 0 or below, else a 0 to 255 scale).
class WirelessNetworkInfo {
public:
    QString ssid() const { return ssid_; }
    void setSsid(const QString& v) { ssid_ = v; }
    QString macAddress() const { return macAddress_; }
    void setMacAddress(const QString& v) { macAddress_ = v; }
    int signalStrength() const { return signalStrength_; }
    void setSignalStrength(int strength);
    Order signalStrengthLevel() const { return signalStrengthLevel_; }
    void setSignalStrengthLevel(const Order& level);
    QString wifiLevelImg() const { return wifiLevelImg_; }
    void setWifiLevelImg(const QString& v) { wifiLevelImg_ = v; }
    bool isConnected() const { return isConnected_; }
    void setIsConnected(bool v) { isConnected_ = v; }
    bool isEncrypted() const { return isEncrypted_; }
    void setIsEncrypted(bool v) { isEncrypted_ = v; }
    QString bssid() const { return bssid_; }
    void setBssid(QString v) { bssid_ = std::move(v); }
    quint8 ssidLen() const { return ssidLen_; }
    void setSsidLen(quint8 v) { ssidLen_ = v; }

    Order getSignalLevelByValue(quint32 value) const;
    static Order getSignalLevelByDbmVal(int value);
    QString getWifiImgPathByLevel(const Order& level) const;
    QString getWifiImgUrlByLevel(const Order& level) const;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    // The network a camera is on, from its station information laid out as
    // the HID reply gives it: byte 1 signal strength (0 to 255), bytes 4 to 9
    // the MAC, byte 10 the SSID length, the SSID (UTF-8) from byte 11. The
    // length is limited to 32 and to the bytes present.
    static WirelessNetworkInfo fromStationInfo(const QByteArray& staInfo);

    bool operator==(const WirelessNetworkInfo&) const = default;

private:
    QString ssid_;
    QString macAddress_;
    int signalStrength_ = 0;
    Order signalStrengthLevel_ = Order(0);
    QString wifiLevelImg_;
    bool isConnected_ = false;
    bool isEncrypted_ = false;
    QString bssid_;
    quint8 ssidLen_ = 0;
};
