/*
 * Filters a fixed module tree by the controlled camera's model and publishes the result to QML as
 * nested maps. A change of controlled camera, or of that camera's model or connection state, leads
 * to refresh, which rebuilds the whole list and replaces the old one. The registry decides which
 * camera counts as controlled, and updates for other cameras are dropped.
 */
#include "DeviceModuleConfigVM.h"

#include "VideoDeviceManage.h"

#include <QDebug>

DeviceModuleConfigVM::DeviceModuleConfigVM(VideoDeviceManage* registry, QList<DeviceModuleConfig> tree, QObject* parent)
    : QObject(parent), registry_(registry)
{
    connect(registry_, &VideoDeviceManage::deviceUpdated, this, &DeviceModuleConfigVM::onDeviceUpdated);
    connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this,
            [this](std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice) {
                onControlledDeviceChanged(std::move(device), std::move(oldDevice));
            });
    // The tree must be in place before the call below, which filters it at once. That call covers
    // a camera that was already controlled before the signals were connected.
    fullTree_ = std::move(tree);
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}

QList<QVariantMap> DeviceModuleConfigVM::getModulesByDeviceType(const QList<DeviceModuleConfig>& modules,
                                                                DeviceType currentDeviceType,
                                                                ConnectedSta connectedSta) const
{
    QList<QVariantMap> out;
    for (const auto& node : modules) {
        // Skipping a node drops its whole subtree, even children that support the model
        // themselves.
        if (!node.isDeviceSupported(currentDeviceType))
            continue;
        QVariantList children;
        for (const auto& child : getModulesByDeviceType(node.children(), currentDeviceType, connectedSta))
            children.append(QVariant(child));
        // The icon path gets a "qrc" prefix to form a URL QML can load: ":/a.svg" becomes
        // "qrc:/a.svg". A node whose children were all filtered out still appears, with an empty
        // list.
        out.append(QVariantMap{{"label", node.label()},
                               {"value", node.value()},
                               {"icon", QStringLiteral("qrc") + node.icon()},
                               {"fixedBottom", node.fixedBottom()},
                               {"children", children}});
    }
    return out;
}

void DeviceModuleConfigVM::setControlledDeviceModules(const QList<QVariantMap>& modules)
{
    // There is no comparison with the old list, so the signal goes out even when the modules are
    // the same.
    controlledDeviceModules_ = modules;
    emit controlledDeviceModulesChanged();
}

void DeviceModuleConfigVM::refresh(DeviceType type, ConnectedSta sta)
{
    setControlledDeviceModules(getModulesByDeviceType(fullTree_, type, sta));
}

void DeviceModuleConfigVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                                     std::pair<QString, quint32>)
{
    // With no controlled camera, or one the registry cannot find, the last list stays as it was
    // and no signal is sent.
    if (controlledDevice.first.isEmpty())
        return;
    const auto device = registry_->findVideoDeviceByKey(controlledDevice.first);
    if (!device)
        return;
    qInfo() << "[DeviceModuleConfigVM] controlled device" << controlledDevice.first
            << "connectedSta:" << int(device->connectedSta());
    refresh(device->deviceType(), device->connectedSta());
}

void DeviceModuleConfigVM::onDeviceUpdated(QString deviceKey, VideoDeviceInfo newDevice, VideoDeviceInfo oldDevice)
{
    if (deviceKey.isEmpty() || deviceKey != registry_->controlledDeviceKey())
        return;
    // Updates that touch neither the model nor the connection state end here, so they do not make
    // QML rebuild the page.
    if (newDevice.deviceType() == oldDevice.deviceType() && newDevice.connectedSta() == oldDevice.connectedSta())
        return;
    refresh(newDevice.deviceType(), newDevice.connectedSta());
}

void DeviceModuleConfigVM::onDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType, quint32)
{
    if (deviceKey.isEmpty() || deviceKey != registry_->controlledDeviceKey())
        return;
    if (const auto device = registry_->findVideoDeviceByKey(deviceKey))
        refresh(device->deviceType(), sta);
}
