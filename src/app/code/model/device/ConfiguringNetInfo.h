#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What is known about one network tried for a camera.
struct SsidConfigInfo {
    bool isSaved = false;
    bool isEncrypted = true;
    QString psk;
};

// Wi-Fi configuration state of one camera. In memory only; never saved.
struct ConfiguringNetInfo {
    quint8 configSta = 0;  // 0 none, 1 configuring, 2 ended, 3 deadline passed
    QString currentSsid;
    QMap<QString, SsidConfigInfo> ssidConfigs;

    void setSsidConfig(const QString& ssid, bool isSaved, bool isEncrypted, const QString& psk);
    bool getSsidConfig(const QString& ssid, SsidConfigInfo& out) const;
    void clearSsidConfig(const QString& ssid);
    void clearAllSsidConfig();
    QList<QString> getConfiguredSsidList() const;
};
