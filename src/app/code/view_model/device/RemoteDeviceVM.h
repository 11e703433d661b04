/*
 * Declares the QML-facing view of the connected remotes. Counts and device entries come from
 * RemoteDeviceManage on demand, while the selection and the key-mapping flag are the only state
 * held here. Device signals from the manager enter through the private slots and leave as
 * argument-free change signals.
 */
#pragma once

#include "RemoteDeviceManage.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The handheld remotes whose receivers are plugged in, the remote the user selected and
// whether its key mapping is open. Describes the receivers only. GUI thread only.
class RemoteDeviceVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(bool hasDevice READ hasDevice NOTIFY deviceCountChanged)
    Q_PROPERTY(QList<QJsonObject> deviceList READ getDeviceList NOTIFY deviceListChanged)
    Q_PROPERTY(QString selectedDeviceSn READ selectedDeviceSn WRITE setSelectedDeviceSn NOTIFY selectedDeviceChanged)
    Q_PROPERTY(bool showKeyMapping READ showKeyMapping WRITE setShowKeyMapping NOTIFY showKeyMappingChanged)
public:
    // remoteManage is used at once to connect signals and later by the getters without a null
    // check, so it must be valid and outlive this object.
    explicit RemoteDeviceVM(RemoteDeviceManage* remoteManage, QObject* parent = nullptr);

    int deviceCount() const { return remoteManage_->getRemoteDeviceCount(); }
    // Shares deviceCountChanged with deviceCount, so both are reread together.
    bool hasDevice() const { return remoteManage_->hasRemoteDevice(); }
    QString selectedDeviceSn() const { return selectedDeviceSn_; }
    void setSelectedDeviceSn(const QString& sn);
    bool showKeyMapping() const { return showKeyMapping_; }
    void setShowKeyMapping(bool show);

    Q_INVOKABLE QList<QJsonObject> getDeviceList() const;
    Q_INVOKABLE QJsonObject getDeviceInfo(const QString& sn) const;
    Q_INVOKABLE void openKeyMapping(const QString& sn);
    Q_INVOKABLE void closeKeyMapping();
    Q_INVOKABLE void openRemoteControlSetting();

signals:
    void deviceCountChanged();
    void deviceListChanged();
    void selectedDeviceChanged();
    void showKeyMappingChanged();
    void openSettingRequested();

private slots:
    void onDeviceAdded(RemoteDeviceInfo device);
    void onDeviceRemoved(QString serialNumber);
    void onDeviceCountChanged(int count);

private:
    static QJsonObject toJson(const RemoteDeviceInfo& d);

    RemoteDeviceManage* remoteManage_;
    // Empty while no remote is selected.
    QString selectedDeviceSn_;
    bool showKeyMapping_ = false;
};
