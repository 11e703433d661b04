#pragma once

#include "VideoDeviceInfo.h"
#include "VnClock.h"
#include "WirelessPeers.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

class VideoDeviceManage;
namespace vn {
class ClockTimer;
}

// The dialogs that put a wireless-capable camera on a Wi-Fi network: the cameras seen,
// the candidates plugged in over USB, the join with or without a password, the waiting
// states of a connect (180000 ms limit) and of a disconnect, and the outcome notices.
// GUI thread.
class WirelessDeviceModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(QVariantList deviceGroupData READ getDeviceGroupData NOTIFY deviceListChanged)
    Q_PROPERTY(QString hostWifiName READ hostWifiName WRITE setHostWifiName NOTIFY hostWifiNameChanged)
    Q_PROPERTY(bool isWirelessConnDlgLoading READ isWirelessConnDlgLoading WRITE setIsWirelessConnDlgLoading NOTIFY
                   isWirelessConnDlgLoadingChanged)
    Q_PROPERTY(QString currentConnectingDeviceKey READ currentConnectingDeviceKey WRITE setCurrentConnectingDeviceKey
                   NOTIFY currentConnectingDeviceKeyChanged)
    Q_PROPERTY(bool isWirelessDisconnDlgLoading READ isWirelessDisconnDlgLoading WRITE setIsWirelessDisconnDlgLoading
                   NOTIFY isWirelessDisconnDlgLoadingChanged)
    Q_PROPERTY(QString currentDisconnectingDeviceKey READ currentDisconnectingDeviceKey WRITE
                   setCurrentDisconnectingDeviceKey NOTIFY currentDisconnectingDeviceKeyChanged)
    // The time limit of a connect's waiting state.
    Q_PROPERTY(int connectWaitMs READ connectWaitMs CONSTANT)
    // Cameras on the network without a record: {index, name, model, adding}.
    Q_PROPERTY(QVariantList foundNetDevices READ foundNetDevices NOTIFY foundNetDevicesChanged)
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,
        TypeRole,
        NameRole,
        VersionRole,
        ImgUrlRole,
        BatteryLevelRole,
        IsSavedRole,
    };
    static constexpr int kConnectWaitMs = 180000;

    WirelessDeviceModel(VideoDeviceManage* registry, WirelessPeers* peers, vn::Clock clock = {},
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int deviceCount() const { return int(rows_.size()); }
    int connectWaitMs() const { return kConnectWaitMs; }
    QString hostWifiName() const { return hostWifiName_; }
    void setHostWifiName(const QString& value);
    bool isWirelessConnDlgLoading() const { return connLoading_; }
    void setIsWirelessConnDlgLoading(bool value);
    QString currentConnectingDeviceKey() const { return connKey_; }
    void setCurrentConnectingDeviceKey(const QString& value);
    bool isWirelessDisconnDlgLoading() const { return disconnLoading_; }
    void setIsWirelessDisconnDlgLoading(bool value);
    QString currentDisconnectingDeviceKey() const { return disconnKey_; }
    void setCurrentDisconnectingDeviceKey(const QString& value);
    bool isConnectWaitRunning() const;

    Q_INVOKABLE void removeDevice(const QString& key);
    Q_INVOKABLE QVariant getDevice(const QString& key) const;
    Q_INVOKABLE void clearAllDevices();
    Q_INVOKABLE void loadFromManage();
    Q_INVOKABLE void scanWifi(const QString& key);
    Q_INVOKABLE void connectedNetwork(const QString& key, const QString& ssid, const QString& bssid, const QString& psk,
                                      bool isEncrypted = false, bool isSaved = false);
    Q_INVOKABLE void connectedNetworkWithoutPwd(const QString& deviceKey);
    Q_INVOKABLE void connectedWithUsb(const QString& key);
    // The user left the provisioning of a camera: one still on USB and not in the camera
    // list yet (no connection type) is used over USB; any other is left as it is.
    Q_INVOKABLE void leaveProvisioning(const QString& key);
    Q_INVOKABLE void scanNetDevice();
    QVariantList foundNetDevices() const;
    // Adds a camera of foundNetDevices; the outcome comes as sigFoundNetDeviceAdded.
    Q_INVOKABLE bool addFoundNetDevice(quint32 index);
    Q_INVOKABLE QVariantList getDeviceGroupData() const;
    Q_INVOKABLE void checkConnStaByProductName(const QString& productName);
    Q_INVOKABLE bool generateIsSameNetAsComputer(const QString& deviceKey) const;
    Q_INVOKABLE void updateDeviceIsSameNetAsComputer(const QString& deviceKey, bool isSaved);
    Q_INVOKABLE void refreshIsSameNetAsComputer(const QString& deviceKey);
    Q_INVOKABLE void cancelConnectWireless(const QString& deviceKey);
    Q_INVOKABLE void cancelDisconnect(const QString& deviceKey);
    Q_INVOKABLE void toShowConfigWifiDlg(const QString& deviceKey, const QString& deviceName,
                                         const QString& deviceImgUrl);

public slots:
    void onDeviceBatteryLevelChanged(const QString& deviceKey, uchar val);
    void onDeviceIsChargingChanged(const QString& deviceKey, bool isCharging);
    void onDeviceIsUsedChanged(const QString& deviceKey, bool isUsed);
    void onWirelessDeviceAdded(const VideoDeviceInfo& device);
    void onWirelessDeviceRemoved(const QString& deviceKey);
    void onComputerWifiChanged(const QString& wifiName);
    void onDeviceConfiguringNetInfoChanged(const QString& deviceKey, const ConfiguringNetInfo& info);
    void onDeviceConfiguringNetInfoReseted();
    void onConnectedWifiResult(const QString& deviceKey, bool isConnected, int type);

signals:
    void deviceCountChanged();
    void deviceListChanged();
    void hostWifiNameChanged(QString value);
    void isWirelessConnDlgLoadingChanged(bool value);
    void currentConnectingDeviceKeyChanged(QString value);
    void isWirelessDisconnDlgLoadingChanged(bool value);
    void currentDisconnectingDeviceKeyChanged(QString value);
    // `type`: the outcome's ConnWifiResultType (4 the link's own verdict, such as the wait
    // running out; another non-zero value the camera's own refusal of the join).
    void sigConnectedResult(QString deviceKey, bool isConnected, QString wiFiSsid = QString(),
                            QString wiFiPwd = QString(), bool wiFiIsEncrypted = false, int type = 0);
    void sigShowConfigWifiDlg(QString deviceKey, QString deviceName, QString deviceImgUrl);
    void sigShowWirelessReconnectFailedToast();
    void sigShowWirelessConnPwdDlg(bool isShow);
    void foundNetDevicesChanged();
    void sigFoundNetDeviceAdded(QString deviceName, bool isAdded);

private:
    void beginWaiting(const QString& key);
    void appendRow(const VideoDeviceInfo& device);
    template <typename F> void updateFirst(const QString& key, F&& change);

    VideoDeviceManage* registry_;
    WirelessPeers* peers_;
    QList<VideoDeviceInfo> rows_;
    QString hostWifiName_;
    bool connLoading_ = false;
    QString connKey_;
    bool disconnLoading_ = false;
    QString disconnKey_;
    vn::ClockTimer* connectWait_ = nullptr;
};
