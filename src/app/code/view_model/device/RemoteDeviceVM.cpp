/*
 * Presents the remote manager's receivers to QML and keeps the selection and the key-mapping flag.
 * Device data is not cached: lists and single entries are read from the manager on each call, and
 * its signals merely tell QML to read again. Removing the selected remote also clears the
 * selection and closes its key mapping.
 */
#include "RemoteDeviceVM.h"

#include "VmProperty.h"

#include <QDebug>

RemoteDeviceVM::RemoteDeviceVM(RemoteDeviceManage* remoteManage, QObject* parent)
    : QObject(parent), remoteManage_(remoteManage)
{
    connect(remoteManage_, &RemoteDeviceManage::deviceAdded, this, &RemoteDeviceVM::onDeviceAdded);
    connect(remoteManage_, &RemoteDeviceManage::deviceRemoved, this, &RemoteDeviceVM::onDeviceRemoved);
    connect(remoteManage_, &RemoteDeviceManage::deviceCountChanged, this, &RemoteDeviceVM::onDeviceCountChanged);
}

VN_VM_SETTER(RemoteDeviceVM, setSelectedDeviceSn, const QString&, selectedDeviceSn_, selectedDeviceChanged)

VN_VM_SETTER(RemoteDeviceVM, setShowKeyMapping, bool, showKeyMapping_, showKeyMappingChanged)

QJsonObject RemoteDeviceVM::toJson(const RemoteDeviceInfo& d)
{
    // The cast selects QJsonValue's 64-bit integer constructor. The key names are what QML reads,
    // so renaming one breaks its bindings without a compile error.
    return {{"index", qint64(d.index)},
            {"serialNumber", d.serialNumber},
            {"displayName", d.displayName},
            {"version", d.version},
            {"isConnected", d.isConnected}};
}

QList<QJsonObject> RemoteDeviceVM::getDeviceList() const
{
    QList<QJsonObject> out;
    for (const auto& d : remoteManage_->getRemoteDevices())
        out.append(toJson(d));
    return out;
}

QJsonObject RemoteDeviceVM::getDeviceInfo(const QString& sn) const
{
    const auto d = remoteManage_->findDeviceBySn(sn);
    // An unknown serial number gives an empty object, so QML has to test for a missing field, not
    // for null.
    return d ? toJson(*d) : QJsonObject();
}

void RemoteDeviceVM::openKeyMapping(const QString& sn)
{
    qDebug() << "[RemoteDeviceVM] Opening key mapping for device:" << sn;
    // The selection is set before the flag, so a handler of showKeyMappingChanged already reads
    // the new serial number.
    setSelectedDeviceSn(sn);
    setShowKeyMapping(true);
}

void RemoteDeviceVM::closeKeyMapping()
{
    qDebug() << "[RemoteDeviceVM] Closing key mapping";
    // Only the flag changes; the selected remote stays selected.
    setShowKeyMapping(false);
}

void RemoteDeviceVM::openRemoteControlSetting()
{
    emit openSettingRequested();
    qDebug() << "[RemoteDeviceVM] Opening remote control setting";
}

void RemoteDeviceVM::onDeviceAdded(RemoteDeviceInfo device)
{
    qInfo() << "[RemoteDeviceVM] Device added:" << device.serialNumber;
    emit deviceListChanged();
}

void RemoteDeviceVM::onDeviceRemoved(QString serialNumber)
{
    qInfo() << "[RemoteDeviceVM] Device removed:" << serialNumber;
    // The selection is cleared before deviceListChanged goes out, so QML does not rebuild the list
    // while a removed remote is still selected.
    if (serialNumber == selectedDeviceSn_) {
        setSelectedDeviceSn(QString());
        setShowKeyMapping(false);
    }
    emit deviceListChanged();
}

void RemoteDeviceVM::onDeviceCountChanged(int)
{
    // The count argument is ignored because deviceCount and hasDevice ask the manager again when
    // QML rereads them.
    emit deviceCountChanged();
}
