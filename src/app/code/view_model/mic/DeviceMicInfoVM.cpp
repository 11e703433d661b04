#include "DeviceMicInfoVM.h"

#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"
#include "VnGlobalSignalSlot.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

bool hasMicChoice(quint32 type)
{
    return type == 0x00DD || type == 0x0126;
}

}  // namespace

DeviceMicInfoVM::DeviceMicInfoVM(VideoDeviceManage* registry, DeviceMicPeers* peers, bool connectHub, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers)
{
    if (registry_) {
        connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this,
                &DeviceMicInfoVM::onControlledDeviceChanged);
        connect(registry_, &VideoDeviceManage::sigDeviceMicInfoChanged, this, &DeviceMicInfoVM::onDeviceMicInfoChanged);
    }
    if (connectHub) {
        connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
                &DeviceMicInfoVM::retranslateOptions);
        connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigVolumeChanged, this,
                &DeviceMicInfoVM::onVolumeChanged);
    }
    initDeviceMicOptions();
}

DeviceMicInfoVM::~DeviceMicInfoVM()
{
    for (QObject* panel : std::as_const(panels_))
        disconnect(panel, &QObject::destroyed, this, &DeviceMicInfoVM::onAudioPanelDestroyed);
    qDeleteAll(fullOptions_);
    for (ListItemConfig* item : std::as_const(retired_))
        if (!fullOptions_.contains(item))
            delete item;
}

void DeviceMicInfoVM::setDeviceMicOptions(const QList<ListItemConfig*>& value)
{
    if (value == deviceMicOptions_)
        return;
    deviceMicOptions_ = value;
    emit deviceMicOptionsChanged(value);
    // Replaced items go once the pages have rebound (after this signal) and control is
    // back in the event loop.
    for (auto it = retired_.begin(); it != retired_.end();) {
        if (deviceMicOptions_.contains(*it) || fullOptions_.contains(*it)) {
            ++it;
            continue;
        }
        (*it)->deleteLater();
        it = retired_.erase(it);
    }
}

VN_VM_SETTER(DeviceMicInfoVM, setDeviceMicInfo, const QJsonObject&, deviceMicInfo_, deviceMicInfoChanged)

VN_VM_SETTER(DeviceMicInfoVM, setMicLevel, int, micLevel_, micLevelChanged)

void DeviceMicInfoVM::initDeviceMicOptions()
{
    for (ListItemConfig* item : std::as_const(fullOptions_)) {
        if (deviceMicOptions_.contains(item))
            retired_.append(item);  // still published: freed after the next rebind
        else
            item->deleteLater();
    }
    fullOptions_ = {
        new ListItemConfig(int(DeviceMicType(1)), QCoreApplication::translate("VANTRELSTUDIO", "BuildInMic")),
        new ListItemConfig(int(DeviceMicType(2)), QCoreApplication::translate("VANTRELSTUDIO", "ExternalMic")),
    };
}

void DeviceMicInfoVM::filterDeviceMicOptions(DeviceType type)
{
    if (hasMicChoice(quint32(type)))
        setDeviceMicOptions(fullOptions_);
}

void DeviceMicInfoVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                                std::pair<QString, quint32>)
{
    deviceIndex_ = controlledDevice.second;
    setMicLevel(0);
    const auto device = registry_ ? registry_->findVideoDeviceByKey(controlledDevice.first) : std::nullopt;
    if (!device)
        return;
    filterDeviceMicOptions(device->deviceType());
    onDeviceMicInfoChanged(device->deviceKey(), device->deviceMicInfo());
}

void DeviceMicInfoVM::onDeviceMicInfoChanged(const QString& deviceKey, std::optional<DeviceMicInfo> info)
{
    if (!registry_ || deviceKey != registry_->controlledDeviceKey())
        return;
    setDeviceMicInfo(info ? info->toJson() : QJsonObject());
}

void DeviceMicInfoVM::retranslateOptions()
{
    initDeviceMicOptions();
    if (registry_)
        onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}

void DeviceMicInfoVM::onVolumeChanged(uint micDeviceIndex, int leftVolume, int rightVolume)
{
    const quint32 micIndex = peers_ ? peers_->getMicIndexByDeviceIndex(deviceIndex_) : 0;
    if (micDeviceIndex != micIndex && micDeviceIndex != deviceIndex_)
        return;
    // A report still on its way when the last panel turned the monitor off would raise the
    // hidden meter again.
    if (monitorOffByPanels_)
        return;
    const int peak = qMax(leftVolume, rightVolume);
    const int level = qBound(0, peak, 100);
    const bool toActive = micLevel_ == 0 && peak > 0;
    const bool toSilent = micLevel_ != 0 && peak <= 0;
    if (toActive || toSilent)
        qInfo().noquote() << "[AudioLevel] mic level" << (toActive ? "-> active" : "-> silent")
                          << "micIndex:" << micDeviceIndex << "L:" << leftVolume << "R:" << rightVolume;
    setMicLevel(level);
}

void DeviceMicInfoVM::setAudioPanelVisible(QObject* panel, bool visible)
{
    if (!panel)
        return;
    const bool wasEmpty = panels_.isEmpty();
    if (visible) {
        connect(panel, &QObject::destroyed, this, &DeviceMicInfoVM::onAudioPanelDestroyed, Qt::UniqueConnection);
        panels_.insert(panel);
    } else {
        if (panels_.remove(panel))
            disconnect(panel, &QObject::destroyed, this, &DeviceMicInfoVM::onAudioPanelDestroyed);
    }
    if (panels_.isEmpty() == wasEmpty)
        return;
    applyAudioPanelVisible(!panels_.isEmpty());
}

void DeviceMicInfoVM::applyAudioPanelVisible(bool visible)
{
    if (peers_) {
        peers_->setAudioSetDialogVisible(visible);
        peers_->enableAudioLevelMonitor(visible);
    }
    monitorOffByPanels_ = !visible;
    if (!visible) {
        if (micLevel_ != 0)
            qInfo().noquote() << "[AudioLevel] mic level -> silent (monitor off)";
        setMicLevel(0);
    }
}

void DeviceMicInfoVM::onAudioPanelDestroyed(QObject* panel)
{
    // The object is half gone: only its address is used.
    const bool wasEmpty = panels_.isEmpty();
    panels_.remove(panel);
    if (panels_.isEmpty() != wasEmpty)
        applyAudioPanelVisible(false);
}

void DeviceMicInfoVM::changeActiveDeviceMic(const QString& deviceKey, int type)
{
    if (peers_)
        peers_->sendSetMicSwitch(deviceKey, DeviceMicType(type));
}

void DeviceMicInfoVM::changeDeviceMicGain(const QString& deviceKey, float val)
{
    if (peers_)
        peers_->sendSetMicGain(deviceKey, val);
}

void DeviceMicInfoVM::changeDeviceVolume(const QString& deviceKey, int val)
{
    const float volume = float(val) / 100.0f;
    qDebug() << "newVal" << volume;
    if (peers_)
        peers_->sendSetMicVolume(deviceKey, volume);
}

void DeviceMicInfoVM::changeIsAutoGain(const QString& deviceKey, bool isAgc)
{
    if (peers_)
        peers_->sendSetMicIsAgc(deviceKey, isAgc);
}

void DeviceMicInfoVM::toggleMicIsMute(const QString& deviceKey)
{
    if (peers_)
        peers_->toggleMicIsMute(deviceKey);
}
