/*
 * Declares a list model that gives QML both the networks on offer and the computer's network
 * state. The rows change through addNetwork and clearAllNetWork, and the host properties through
 * their setters, which peers signals also drive. updateHostNetwork ties the host values together,
 * so a name or encryption change can also alter hasNetwork and isComputerUseWifi.
 */
#pragma once

#include "WirelessNetworkInfo.h"
#include "WirelessPeers.h"

#include <QAbstractListModel>
#include <QList>

class VideoDeviceManage;

// The networks a camera reports for its provisioning, one row per SSID in arrival order,
// and the computer's own network state (Wi-Fi name, encryption, on Wi-Fi, usable
// network). GUI thread.
class WirelessNetworkModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isComputerUseWifi READ isComputerUseWifi WRITE setIsComputerUseWifi NOTIFY computerWifiTypeChanged)
    Q_PROPERTY(bool isComputerWifiEncrypt READ isComputerWifiEncrypt WRITE setIsComputerWifiEncrypt NOTIFY
                   computerWifiEncryptChanged)
    Q_PROPERTY(bool hasNetwork READ hasNetwork WRITE setHasNetwork NOTIFY hasNetworkChanged)
    Q_PROPERTY(QString hostWifiName READ hostWifiName WRITE setHostWifiName NOTIFY hostWifiNameChanged)
public:
    // Numbering starts above Qt::UserRole to stay clear of Qt's built-in roles. A role added here
    // also needs a case in data() and a name in roleNames() to reach QML.
    enum Roles {
        SsidRole = Qt::UserRole + 1,
        MacAddressRole,
        SignalStrengthRole,
        IsConnectedRole,
        IsEncryptedRole,
    };

    WirelessNetworkModel(VideoDeviceManage* registry, WirelessPeers* peers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    bool isComputerUseWifi() const { return useWifi_; }
    void setIsComputerUseWifi(bool value);
    bool isComputerWifiEncrypt() const { return encrypt_; }
    void setIsComputerWifiEncrypt(bool value);
    bool hasNetwork() const { return hasNetwork_; }
    Q_INVOKABLE void setHasNetwork(bool type);
    QString hostWifiName() const { return hostWifiName_; }
    void setHostWifiName(const QString& name);

    Q_INVOKABLE void addNetwork(const WirelessNetworkInfo& network);
    Q_INVOKABLE void clearAllNetWork();
    // Returns nothing: the model takes the host's name and encryption from the peers' signals.
    Q_INVOKABLE void getHostNetwork();
    Q_INVOKABLE bool isNetworkReachable();

signals:
    void countChanged();
    void computerWifiTypeChanged();
    void computerWifiEncryptChanged();
    void hasNetworkChanged();
    void hostWifiNameChanged();

private:
    void updateHostNetwork();

    // Not owned, and may be null.
    WirelessPeers* peers_;
    QList<WirelessNetworkInfo> rows_;
    QString hostWifiName_;
    bool useWifi_ = false;
    // Starts as true, so a first report of an encrypted network is no change and is not passed on
    // to the peers, while a first report of an open one is.
    bool encrypt_ = true;
    bool hasNetwork_ = false;
};
