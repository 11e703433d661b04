/*
 * Turns a reported signal strength into a level from 0 to 3 and an icon URL, and converts the
 * record to and from JSON. Strength is the source value: setting it recomputes level and icon
 * together, and both the JSON reader and the station-info parser go through that setter. The JSON
 * writer also emits the level and icon, but the reader ignores them and derives them again.
 */
#include "WirelessNetworkInfo.h"

#include <QDebug>

// The sign picks the scale: -60 is read as dBm and gives level 2, while 180 is read on the
// positive scale and gives level 1.
void WirelessNetworkInfo::setSignalStrength(int strength)
{
    signalStrength_ = strength;
    signalStrengthLevel_ = strength <= 0 ? getSignalLevelByDbmVal(strength)
                                         : getSignalLevelByValue(static_cast<quint32>(strength));
    wifiLevelImg_ = getWifiImgUrlByLevel(signalStrengthLevel_);
}

// Leaves the stored strength alone, so a level set here is lost when the strength is next set or
// the record is reloaded from JSON.
void WirelessNetworkInfo::setSignalStrengthLevel(const Order& level)
{
    signalStrengthLevel_ = level;
    wifiLevelImg_ = getWifiImgUrlByLevel(level);
}

Order WirelessNetworkInfo::getSignalLevelByValue(quint32 value) const
{
    if (value >= 207) {
        return Order(3);
    }
    if (value >= 187) {
        return Order(2);
    }
    if (value >= 172) {
        return Order(1);
    }
    return Order(0);
}

Order WirelessNetworkInfo::getSignalLevelByDbmVal(int value)
{
    if (value >= -50) {
        return Order(3);
    }
    if (value >= -65) {
        return Order(2);
    }
    if (value >= -75) {
        return Order(1);
    }
    return Order(0);
}

QString WirelessNetworkInfo::getWifiImgPathByLevel(const Order& level) const
{
    switch (static_cast<int>(level)) {
    case 0: return QStringLiteral(":res2/data/image/icon/wifi/gray.svg");
    case 1: return QStringLiteral(":res2/data/image/icon/wifi/wifi_1.svg");
    case 2: return QStringLiteral(":res2/data/image/icon/wifi/wifi_2.svg");
    case 3: return QStringLiteral(":res2/data/image/icon/wifi/wifi_3.svg");
    default: return {};
    }
}

QString WirelessNetworkInfo::getWifiImgUrlByLevel(const Order& level) const
{
    const QString path = getWifiImgPathByLevel(level);
    // An unknown level stays an empty string instead of becoming a bare "qrc" prefix.
    return path.isEmpty() ? QString() : QStringLiteral("qrc") + path;
}

QJsonObject WirelessNetworkInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("ssid"), ssid_);
    o.insert(QStringLiteral("macAddress"), macAddress_);
    o.insert(QStringLiteral("signalStrength"), signalStrength_);
    o.insert(QStringLiteral("signalStrengthLevel"), int(signalStrengthLevel_));
    o.insert(QStringLiteral("wifiLevelImg"), wifiLevelImg_);
    o.insert(QStringLiteral("isConnected"), isConnected_);
    o.insert(QStringLiteral("isEncrypted"), isEncrypted_);
    o.insert(QStringLiteral("bssid"), bssid_);
    o.insert(QStringLiteral("ssidLen"), int(ssidLen_));
    return o;
}

// A key that is absent or of another type leaves its field unchanged, so loading into a used
// record merges.
void WirelessNetworkInfo::fromJson(const QJsonObject& o)
{
    auto str = [&o](const char* key, QString& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString()) {
            out = v.toString();
        }
    };
    auto flag = [&o](const char* key, bool& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isBool()) {
            out = v.toBool();
        }
    };
    str("ssid", ssid_);
    str("macAddress", macAddress_);
    str("bssid", bssid_);
    const QJsonValue strength = o.value(QLatin1String("signalStrength"));
    if (strength.isDouble()) {
        setSignalStrength(strength.toInt());
    }
    flag("isConnected", isConnected_);
    flag("isEncrypted", isEncrypted_);
    const QJsonValue len = o.value(QLatin1String("ssidLen"));
    if (len.isDouble()) {
        ssidLen_ = static_cast<quint8>(len.toInt() & 0xFF);
    }
}

WirelessNetworkInfo WirelessNetworkInfo::fromStationInfo(const QByteArray& staInfo)
{
    // Reads past the end yield 0, so a short reply is accepted. The unsigned cast keeps byte 0xC8
    // at 200; as a negative number it would select the dBm scale.
    auto byteAt = [&staInfo](int i) -> quint8 { return i < staInfo.size() ? quint8(staInfo[i]) : 0; };
    WirelessNetworkInfo info;
    const int reported = byteAt(10);
    const int available = qMax(0, int(staInfo.size()) - 11);
    // With 20 bytes and a reported length of 40, 9 bytes are available, so 9 are read. This is a
    // count of UTF-8 bytes, not characters.
    const int len = qMin(qMin(reported, 32), available);
    const QString ssid = QString::fromUtf8(staInfo.constData() + qMin(11, int(staInfo.size())), len);
    info.setSsid(ssid);
    info.setMacAddress(QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", byteAt(4), byteAt(5), byteAt(6),
                                         byteAt(7), byteAt(8), byteAt(9)));
    info.setSsidLen(static_cast<quint8>(len));
    info.setSignalStrength(byteAt(1));
    info.setIsConnected(true);
    qInfo().noquote() << "wirelessConfigToSSIDString:" << ssid;
    return info;
}
