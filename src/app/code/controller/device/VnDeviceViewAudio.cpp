// Audio output, monitor and the connected microphones of the device view.
#include "UsbMicCtrl.h"
#include "VideoDeviceManage.h"
#include "VnDeviceViewController.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

namespace {

// The microphone's key as the registry builds its camera's key, so that a camera's
// built-in microphone carries the camera's device key; other microphones go by name.
QString micDeviceKey(const VnMicDevice& mic, const VnUsbDevice* usb)
{
    if (mic.vendorId == 0 || mic.productId == 0)
        return QString::fromStdString(mic.name);
    return VideoDeviceManage::generateUniqueSn(mic.vendorId, mic.productId, QString::fromStdString(mic.serialNumber),
                                               usb ? usb->realProductId : 0);
}

const char* boolText(bool v)
{
    return v ? "true" : "false";
}

}  // namespace

// ---- output mode and monitor ----

void VnDeviceViewController::setAudioOutPutMode(AudioOutputMode mode, bool save)
{
    audioConfig_.audioOutPutMode = mode;
    qDebug() << "控制器，修改混音模式-----------!" << int(mode);
    emit sigChangeAudioOutPutMode(int(mode));
    if (save)
        saveAudioConfig();
}

int VnDeviceViewController::getTypeSelectedIndex(AudioOutputMode mode) const
{
    for (int i = 0; i < audioModeOptions_.size(); ++i)
        if (audioModeOptions_[i].id == int(mode))
            return i;
    return -1;
}

void VnDeviceViewController::setIsMonitorOn(bool on, bool save)
{
    audioConfig_.isMonitorOn = on;
    emit sigChangeIsMonitorOn(on);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewController::setMonitorVolume(double volume, bool save)
{
    audioConfig_.monitorVolume = volume;
    emit sigMonitorVolumeChanged(int(volume));
    if (!audioConfig_.isMuteMonitor)
        qDebug() << "percent" << std::clamp(volume / 100.0, 0.0, 1.0);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewController::setIsMuteMonitor(bool mute, bool save)
{
    audioConfig_.isMuteMonitor = mute;
    emit sigIsMuteMonitorChanged(mute);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewController::onToggleMuteMonitor()
{
    audioConfig_.isMuteMonitor = !audioConfig_.isMuteMonitor;
    emit sigIsMuteMonitorChanged(audioConfig_.isMuteMonitor);
    saveAudioConfig();
}

void VnDeviceViewController::setMonitorSpeakerIndex(int index)
{
    monitorSpeakerIndex_ = index;
    emit sigChangeMonitorSpeakerIndex(index);
}

bool VnDeviceViewController::isAudioStreamOutput() const
{
    return isVideoStreamOutput() || audioConfig_.isMonitorOn;
}

bool VnDeviceViewController::isVideoStreamOutput() const
{
    return isVirtualCameraOpen_ || isRecording_;
}

// ---- per-microphone settings ----

void VnDeviceViewController::setActiveSingleModeMicDeviceIndex(quint32 micDeviceIndex, bool save)
{
    qDebug() << "setActiveSingleModeMicDeviceIndex" << micDeviceIndex;
    const quint32 old = quint32(audioConfig_.activeSingleModeMicDeviceIndex);
    if (isSingleOutPutMode())
        emit sigChangeActiveSingleModeMicDeviceIndex(micDeviceIndex, old);
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.constFind(micDeviceIndex);
        audioConfig_.activeSingleModeMicDeviceKey = it != micDevicesMap_.constEnd() ? it->deviceKey : QString();
    }
    audioConfig_.activeSingleModeMicDeviceIndex = int(micDeviceIndex);
    if (save)
        saveAudioConfig();
}

template <class T>
void VnDeviceViewController::applyMicChange(quint32 micDeviceIndex, T value, bool save, const char* caller,
                                            const std::function<int(UsbMicCtrl&)>& setOnDevice,
                                            T VnAudioDeviceConfig::*field,
                                            void (VnDeviceViewController::*changed)(quint32, T))
{
    VnMicDevice mic;
    if (services_->getMicDeviceByIndex(micDeviceIndex, mic) != 0)
        return;
    const std::shared_ptr<UsbMicCtrl> ctrl = services_->getUsbMicCtrl(mic);
    if (!ctrl)
        return;
    if (setOnDevice(*ctrl) != 0) {
        // The device keeps its state: so do the record and the views.
        QMutexLocker lock(&micMutex_);
        qWarning() << (QByteArray(caller) + ": the microphone refused the change").constData() << micDeviceIndex;
        emit(this->*changed)(micDeviceIndex, micDevicesMap_.value(micDeviceIndex).*field);
        return;
    }
    {
        QMutexLocker lock(&micMutex_);
        micDevicesMap_[micDeviceIndex].*field = value;
    }
    emit(this->*changed)(micDeviceIndex, value);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewController::muteMicDevice(quint32 micDeviceIndex, bool muted, bool save)
{
    qDebug() << "控制层，麦克风设备静音，麦克风索引-----------!" << micDeviceIndex << boolText(muted);
    applyMicChange(
        micDeviceIndex, muted, save, "muteMicDevice",
        [muted](UsbMicCtrl& ctrl) { return ctrl.setAudioDeviceMute(muted); }, &VnAudioDeviceConfig::isMuted,
        &VnDeviceViewController::sigMute);
}

void VnDeviceViewController::setAudioDeviceVolume(quint32 micDeviceIndex, double volume, bool save)
{
    qDebug() << "控制层，拾音音量变化-----------!" << volume;
    applyMicChange(
        micDeviceIndex, volume, save, "setAudioDeviceVolume",
        [volume](UsbMicCtrl& ctrl) { return ctrl.setAudioDeviceVolumeScalar(float(volume)); },
        &VnAudioDeviceConfig::volume, &VnDeviceViewController::sigPickupVolumeChanged);
}

void VnDeviceViewController::setOffset(quint32 micDeviceIndex, double offset, bool save)
{
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.find(micDeviceIndex);
        if (it == micDevicesMap_.end())
            return;
        it->offset = offset;
    }
    qDebug() << "setOffset" << micDeviceIndex << offset;
    emit sigAudioOffsetChanged(micDeviceIndex, offset);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewController::setFollowMode(quint32 micDeviceIndex, const AudioFollowMode& mode, bool save)
{
    const AudioFollowMode value = mode;
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.find(micDeviceIndex);
        if (it == micDevicesMap_.end())
            return;
        qDebug() << "控制层，修改音频跟随模式-----------!" << micDeviceIndex << int(value);
        it->mode = value;
    }
    if (!isSingleOutPutMode())
        emit sigFollowModeChanged(micDeviceIndex, value);
    emit sigFollowModeChangedUpdateUI(micDeviceIndex, value);
    if (save)
        saveAudioConfig();
}

// ---- scene copy ----

void VnDeviceViewController::saveAudioConfig()
{
    if (!isSceneMode())
        return;
    qDebug() << "saveAudioConfig";
    {
        QMutexLocker lock(&micMutex_);
        auto active = micDevicesMap_.constFind(quint32(audioConfig_.activeSingleModeMicDeviceIndex));
        if (active != micDevicesMap_.constEnd())
            audioConfig_.activeSingleModeMicDeviceKey = active->deviceKey;
        for (const VnAudioDeviceConfig& record : micDevicesMap_)
            if (!record.deviceKey.isEmpty())
                audioConfig_.micDevicesMap.insert(record.deviceKey, record);
    }
    scenesMap_[activeSceneOrder_].audioConfig = audioConfig_;
    saveScenesToJson(deviceViewPath_);
}

void VnDeviceViewController::loadAudioConfig()
{
    if (!isSceneMode() || !scenesMap_.contains(activeSceneOrder_))
        return;
    const VnAudioConfig scene = scenesMap_.value(activeSceneOrder_).audioConfig;
    if (scene.isMonitorOn != audioConfig_.isMonitorOn) {
        audioConfig_.isMonitorOn = scene.isMonitorOn;
        emit sigChangeIsMonitorOn(scene.isMonitorOn);
    }
    setMonitorVolume(scene.monitorVolume, false);
    audioConfig_.isMuteMonitor = scene.isMuteMonitor;
    emit sigIsMuteMonitorChanged(scene.isMuteMonitor);
    if (scene.audioOutPutMode != audioConfig_.audioOutPutMode)
        setAudioOutPutMode(scene.audioOutPutMode, false);

    const QMap<quint32, VnAudioDeviceConfig> mics = getMicDevicesMap();
    for (auto r = mics.constBegin(); r != mics.constEnd(); ++r) {
        const quint32 index = r.key();
        const QString key = r->deviceKey;
        if (!key.isEmpty() && key == scene.activeSingleModeMicDeviceKey)
            setActiveSingleModeMicDeviceIndex(index, false);
        for (const VnAudioDeviceConfig& s : scene.micDevicesMap) {
            if (key.isEmpty() || s.deviceKey != key)
                continue;
            const VnAudioDeviceConfig live = getMicDevicesMap().value(index);
            if (s.isMuted != live.isMuted)
                muteMicDevice(index, s.isMuted, false);
            if (s.offset != live.offset)
                setOffset(index, s.offset, false);
            if (s.mode != live.mode)
                setFollowMode(index, s.mode, false);
            if (s.volume != live.volume)
                setAudioDeviceVolume(index, s.volume, false);
        }
    }
}

void VnDeviceViewController::initAudioConfig()
{
    if (audioConfig_.isMonitorOn) {
        audioConfig_.isMonitorOn = false;
        emit sigChangeIsMonitorOn(false);
        saveAudioConfig();
    }
    if (isSingleOutPutMode())
        setAudioOutPutMode(AudioOutputMode::Mix, true);
    const QList<quint32> indexes = getMicDevicesMap().keys();
    for (quint32 index : indexes) {
        setOffset(index, 0.0, false);
        setFollowMode(index, AudioFollowMode::FollowVideo, false);
    }
    setActiveSingleModeMicDeviceIndex(0, true);
    if (audioConfig_.monitorVolume != 100.0)
        setMonitorVolume(100.0, true);
    if (audioConfig_.isMuteMonitor) {
        audioConfig_.isMuteMonitor = false;
        emit sigIsMuteMonitorChanged(false);
        saveAudioConfig();
    }
}

void VnDeviceViewController::onMicStaChanged(quint32 micIndex, bool muted, float volume, float)
{
    qDebug() << "micStaChanged" << volume;
    {
        QMutexLocker lock(&micMutex_);
        VnAudioDeviceConfig& record = micDevicesMap_[micIndex];
        if (record.isMuted != muted) {
            record.isMuted = muted;
            emit sigMute(micIndex, muted);
        }
        lastMicIndex_ = micIndex;
        lastVolume_ = volume;
        record.volume = volume;
    }
    emit sigPickupVolumeChanged(micIndex, double(volume));
    if (isSceneMode())
        saveAudioConfig();
}

void VnDeviceViewController::onMicRefreshTimeout()
{
    qDebug() << "lastVolume_" << lastVolume_;
    if (getMicDevicesMap().value(lastMicIndex_).volume != lastVolume_) {
        {
            QMutexLocker lock(&micMutex_);
            micDevicesMap_[lastMicIndex_].volume = lastVolume_;
        }
        setAudioDeviceVolume(lastMicIndex_, lastVolume_, true);
    }
}

// ---- connected microphones ----

void VnDeviceViewController::initMicDevices()
{
    connect(services_, &VnDeviceViewServices::micAddedSig, this, &VnDeviceViewController::onMicAdded);
    connect(services_, &VnDeviceViewServices::micRemovedSig, this, &VnDeviceViewController::onMicRemoved);
    connect(services_, &VnDeviceViewServices::micStaChanged, this, &VnDeviceViewController::onMicStaChanged);
    micRefreshTimer_ = new QTimer(this);
    micRefreshTimer_->setSingleShot(true);
    connect(micRefreshTimer_, &QTimer::timeout, this, &VnDeviceViewController::onMicRefreshTimeout);
    initMicDevicesMap();
}

void VnDeviceViewController::initMicDevicesMap()
{
    qDebug() << "initMicDevicesMap获取麦克风设备--------------->";
    const QList<VnMicDevice> all = services_->getVnMicDevices();
    const QList<VnMicDevice> others = services_->get3rdMicDevices();
    for (const VnMicDevice& mic : all)
        onMicAdded(mic.vendorId, mic.productId, QString::fromStdString(mic.serialNumber), mic.index,
                   others.contains(mic) ? 1 : 0);
}

void VnDeviceViewController::onMicAdded(quint16, quint16, QString, quint32 micDeviceIndex, quint32 isOther)
{
    qDebug() << "onMicAdded新增麦克风设备--------------->" << micDeviceIndex;
    VnAudioDeviceConfig config(micDeviceIndex, int(micDeviceIndex));
    VnMicDevice mic;
    services_->getMicDeviceByIndex(micDeviceIndex, mic);
    VnUsbDevice usb;
    const bool hasUsb = services_->getUsbDeviceByMic(mic, usb) == 0;
    config.deviceKey = micDeviceKey(mic, hasUsb ? &usb : nullptr);
    config.flag2 = mic.vendorId != 0 && mic.productId != 0;
    config.name = QString::fromStdString(mic.name);
    config.flag3 = isOther != 0;
    config.mode = isOther != 0 ? AudioFollowMode::AudioOff : AudioFollowMode::FollowVideo;
    config.volume2 = 1.0;
    config.volume3 = 0.0;
    if (activeSceneOrder_ != 0)
        loadMicDeviceByFile(mic, config);
    else
        loadMicDeviceByDevice(mic, config);
    qDebug() << "audioConfig.mode" << int(config.mode);

    QMutexLocker lock(&micMutex_);
    QMutexLocker sortLock(&micSortMutex_);
    micDevicesMap_.insert(micDeviceIndex, config);
    emit sigGetAudCapDevicesMap(micDevicesMap_);
    sortMicDevices();
}

void VnDeviceViewController::loadMicDeviceByFile(const VnMicDevice& mic, VnAudioDeviceConfig& config)
{
    qDebug() << "loadMicDeviceByFile";
    bool matched = false;
    const quint32 index = config.micIndex;
    for (const VnAudioDeviceConfig& entry : audioConfig_.micDevicesMap) {
        qDebug() << "audioConfig.deviceKey" << config.deviceKey << entry.deviceKey;
        if (config.deviceKey.isEmpty() || entry.deviceKey.isEmpty() || config.deviceKey != entry.deviceKey)
            continue;
        matched = true;
        qDebug() << "遍历缓存中的麦克风，找到，获取文件配置；没找到，读取设备配置";
        muteMicDevice(index, entry.isMuted, false);
        config.isMuted = entry.isMuted;
        setOffset(index, entry.offset, false);
        config.offset = entry.offset;
        setFollowMode(index, entry.mode, false);
        config.mode = entry.mode;
        setAudioDeviceVolume(index, entry.volume, false);
        config.volume = entry.volume;
    }
    if (!matched) {
        qDebug() << "没找到，读取设备配置";
        loadMicDeviceByDevice(mic, config);
    }
}

void VnDeviceViewController::loadMicDeviceByDevice(const VnMicDevice& mic, VnAudioDeviceConfig& config)
{
    qDebug() << "loadMicDeviceByDevice";
    const std::shared_ptr<UsbMicCtrl> ctrl = services_->getUsbMicCtrl(mic);
    if (!ctrl)
        return;
    float scalar = 0.0f;
    if (ctrl->getAudioDeviceVolumeScalar(scalar) == 0) {
        qDebug() << "获取设备音量---->" << scalar;
        config.volume = scalar;
        emit sigPickupVolumeChanged(config.micIndex, config.volume);
    }
    int mute = 0;
    if (ctrl->getAudioDeviceMute(mute) == 0) {
        qDebug() << "获取设备是否静音，0-unmute, 1-mute---->" << mute;
        config.isMuted = mute != 0;
        emit sigMute(config.micIndex, config.isMuted);
    }
}

void VnDeviceViewController::onMicRemoved(quint16, quint16, QString, quint32 micDeviceIndex, quint32)
{
    QMutexLocker lock(&micMutex_);
    QMutexLocker sortLock(&micSortMutex_);
    qDebug() << "onMicRemoved移除麦克风设备--------------->" << micDeviceIndex;
    micDevicesMap_.remove(micDeviceIndex);
    emit sigGetAudCapDevicesMap(micDevicesMap_);
    sortMicDevices();
    if (quint32(audioConfig_.activeSingleModeMicDeviceIndex) == micDeviceIndex) {
        qDebug() << "onMicRemoved当前选中设备被拔出--------------->" << micDeviceIndex;
        setActiveSingleModeMicDeviceIndex(sortedMicDevices_.isEmpty() ? 0 : sortedMicDevices_.first(), true);
    }
}

void VnDeviceViewController::sortMicDevices()
{
    QMutexLocker lock(&micMutex_);
    QMutexLocker sortLock(&micSortMutex_);
    // No microphone left: no list either (a stale one would name a removed microphone).
    if (micDevicesMap_.isEmpty()) {
        sortedMicDevices_.clear();
        return;
    }
    qDebug() << "sortMicDevices begin--------------------->";
    sortedMicDevices_.clear();
    QStringList keys;
    const QMap<int, VnDeviceSetting> settings = models_->getDeviceSettingMap();
    for (const VnDeviceSetting& s : settings) {
        if (keys.contains(s.serialNumber))
            continue;
        for (auto it = micDevicesMap_.constBegin(); it != micDevicesMap_.constEnd(); ++it)
            if (it->deviceKey == s.serialNumber) {
                sortedMicDevices_.append(it.key());
                keys.append(it->deviceKey);
                break;
            }
    }
    for (auto it = micDevicesMap_.constBegin(); it != micDevicesMap_.constEnd(); ++it)
        if (!keys.contains(it->deviceKey)) {
            sortedMicDevices_.append(it.key());
            keys.append(it->deviceKey);
        }
    QList<VnAudioDeviceConfig> ordered;
    for (quint32 index : sortedMicDevices_)
        ordered.append(micDevicesMap_.value(index));
    emit sigGetAudCapDevicesList(ordered);
    if (!sortedMicDevices_.isEmpty() && sortedMicDevices_.size() == services_->getVnMicDevices().size() &&
        !micDevicesMap_.contains(quint32(audioConfig_.activeSingleModeMicDeviceIndex)) && isConnectedPage_)
        setActiveSingleModeMicDeviceIndex(sortedMicDevices_.first(), true);
    qDebug() << "sortMicDevices end--------------------->";
}

QMap<quint32, VnAudioDeviceConfig> VnDeviceViewController::getMicDevicesMap() const
{
    QMutexLocker lock(&micMutex_);
    return micDevicesMap_;
}

QList<quint32> VnDeviceViewController::getSortedMicDevices() const
{
    QMutexLocker lock(&micMutex_);
    return sortedMicDevices_;
}

AudioFollowMode VnDeviceViewController::getFollowMode(quint32 micIndex) const
{
    QMutexLocker lock(&micMutex_);
    auto it = micDevicesMap_.constFind(micIndex);
    return it != micDevicesMap_.constEnd() ? it->mode : AudioFollowMode::AudioOff;
}

double VnDeviceViewController::getOffset(quint32 micIndex) const
{
    return getMicDevicesMap().value(micIndex).offset;
}

bool VnDeviceViewController::getIsMuted(quint32 micIndex) const
{
    return getMicDevicesMap().value(micIndex).isMuted;
}

quint32 VnDeviceViewController::getMicIndexByDeviceIndex(quint32 deviceIndex)
{
    VnUsbDevice usb;
    if (services_->getDeviceByIndex(deviceIndex, usb) != 0)
        return 0;
    VnMicDevice mic;
    if (services_->getMicDeviceByUsb(usb, mic) != 0)
        return 0;
    return mic.index;
}

quint32 VnDeviceViewController::getDeviceIndexByMicIndex(quint32 micIndex)
{
    VnMicDevice mic;
    if (services_->getMicDeviceByIndex(micIndex, mic) != 0)
        return 0;
    VnUsbDevice usb;
    if (services_->getUsbDeviceByMic(mic, usb) != 0)
        return 0;
    return usb.index;
}

void VnDeviceViewController::setAudioSetDialogVisible(bool visible)
{
    if (audioSetDialogVisible_.exchange(visible) == visible)
        return;
    qInfo().noquote() << "[AudioLevel] audioSetDialogVisible changed:" << boolText(visible);
    emit sigAudioSetDialogVisibleChanged(visible);
}
