// Audio output, monitor and the connected microphones of the device view.
#include "VnDeviceViewAudio.h"

#include "LanguageManagerV2.h"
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
    // A microphone without a full USB id pair goes by its name. Two such microphones with the same
    // name then share one key, and sortMicDevices lists only the one with the lower index.
    if (mic.vendorId == 0 || mic.productId == 0)
        return QString::fromStdString(mic.name);
    // These are the same four inputs from which onSettingDeviceListChanged builds a camera's key,
    // so a built-in microphone and its camera compare equal. Without a USB record the real product
    // id counts as 0.
    return VideoDeviceManage::generateUniqueSn(mic.vendorId, mic.productId, QString::fromStdString(mic.serialNumber),
                                               usb ? usb->realProductId : 0);
}

const char* boolText(bool v)
{
    return v ? "true" : "false";
}

}  // namespace

// ---- output mode and monitor ----

void VnDeviceViewAudio::setAudioModeOptions()
{
    LanguageManagerV2* language = LanguageManagerV2::getInstance();
    // The numbers 0 and 1 must match int(AudioOutputMode), because getTypeSelectedIndex compares
    // an option's id with the mode. The texts are looked up now and stored, so a change of
    // language shows only after another call.
    audioModeOptions_ = {
        {QStringLiteral("mix"), language->vntr("Mixing"), 0, true},
        {QStringLiteral("singer"), language->vntr("SingleDevicePickup"), 1, true},
    };
}

// The mode is recorded before the signal goes out, so a directly connected slot that reads
// config() or isSingleOutPutMode() already sees the new mode. The save takes effect only in scene
// mode, as saveAudioConfig returns at once otherwise.
void VnDeviceViewAudio::setAudioOutPutMode(AudioOutputMode mode, bool save)
{
    audioConfig_.audioOutPutMode = mode;
    qDebug() << "控制器，修改混音模式-----------!" << int(mode);
    view_.tell(&VnDeviceViewController::sigChangeAudioOutPutMode, int(mode));
    if (save)
        saveAudioConfig();
}

// Gives the position in the option list, not the option's id. The result is -1 when no option has
// the mode, which includes the time before setAudioModeOptions has filled the list.
int VnDeviceViewAudio::getTypeSelectedIndex(AudioOutputMode mode) const
{
    for (int i = 0; i < audioModeOptions_.size(); ++i)
        if (audioModeOptions_[i].id == int(mode))
            return i;
    return -1;
}

void VnDeviceViewAudio::setIsMonitorOn(bool on, bool save)
{
    audioConfig_.isMonitorOn = on;
    view_.tell(&VnDeviceViewController::sigChangeIsMonitorOn, on);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewAudio::setMonitorVolume(double volume, bool save)
{
    // The volume is a percentage. The record keeps the fraction while the signal carries the
    // truncated whole number: 72.9 is stored as 72.9 and announced as 72.
    audioConfig_.monitorVolume = volume;
    view_.tell(&VnDeviceViewController::sigMonitorVolumeChanged, int(volume));
    if (!audioConfig_.isMuteMonitor)
        qDebug() << "percent" << std::clamp(volume / 100.0, 0.0, 1.0);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewAudio::setIsMuteMonitor(bool mute, bool save)
{
    audioConfig_.isMuteMonitor = mute;
    view_.tell(&VnDeviceViewController::sigIsMuteMonitorChanged, mute);
    if (save)
        saveAudioConfig();
}

// Unlike setIsMuteMonitor this asks for a save each time, because it answers a user's command and
// is not part of loading a scene.
void VnDeviceViewAudio::onToggleMuteMonitor()
{
    audioConfig_.isMuteMonitor = !audioConfig_.isMuteMonitor;
    view_.tell(&VnDeviceViewController::sigIsMuteMonitorChanged, audioConfig_.isMuteMonitor);
    saveAudioConfig();
}

void VnDeviceViewAudio::unmuteMonitor()
{
    audioConfig_.isMuteMonitor = false;
    view_.tell(&VnDeviceViewController::sigIsMuteMonitorChanged, false);
    saveAudioConfig();
}

// The speaker index lies outside audioConfig_, so it is neither written into a scene nor changed
// by loadAudioConfig.
void VnDeviceViewAudio::setMonitorSpeakerIndex(int index)
{
    monitorSpeakerIndex_ = index;
    view_.tell(&VnDeviceViewController::sigChangeMonitorSpeakerIndex, index);
}

// ---- per-microphone settings ----

void VnDeviceViewAudio::setActiveSingleModeMicDeviceIndex(quint32 micDeviceIndex, bool save)
{
    qDebug() << "setActiveSingleModeMicDeviceIndex" << micDeviceIndex;
    // The old index is read first because the signal carries both the new and the old one, and the
    // field is overwritten further down.
    const quint32 old = quint32(audioConfig_.activeSingleModeMicDeviceIndex);
    // Only the single-device mode announces the choice. In mixing mode the index is still
    // recorded, ready for a later switch. The signal precedes the assignment, so a direct slot
    // that reads config() still finds the old index.
    if (isSingleOutPutMode())
        view_.tell(&VnDeviceViewController::sigChangeActiveSingleModeMicDeviceIndex, micDeviceIndex, old);
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.constFind(micDeviceIndex);
        // The key is what loadAudioConfig compares to find this microphone again. It becomes empty
        // when no connected microphone has the index, and an empty key matches nothing there.
        audioConfig_.activeSingleModeMicDeviceKey = it != micDevicesMap_.constEnd() ? it->deviceKey : QString();
    }
    audioConfig_.activeSingleModeMicDeviceIndex = int(micDeviceIndex);
    if (save)
        saveAudioConfig();
}

// The value, the record's field and the signal must agree on T, so one call cannot mix a bool
// setting with a double one. The device is asked before micMutex_ is taken here, so readers on
// other threads need not wait for the hardware.
template <class T>
void VnDeviceViewAudio::applyMicChange(quint32 micDeviceIndex, T value, bool save, const char* caller,
                                       const std::function<int(UsbMicCtrl&)>& setOnDevice,
                                       T VnAudioDeviceConfig::*field,
                                       void (VnDeviceViewController::*changed)(quint32, T))
{
    // An unknown microphone, or one without a controller, ends the call silently: no record
    // changes and no signal goes out.
    VnMicDevice mic;
    if (view_.services->getMicDeviceByIndex(micDeviceIndex, mic) != 0)
        return;
    const std::shared_ptr<UsbMicCtrl> ctrl = view_.services->getUsbMicCtrl(mic);
    if (!ctrl)
        return;
    if (setOnDevice(*ctrl) != 0) {
        // The device keeps its state: so do the record and the views.
        QMutexLocker lock(&micMutex_);
        qWarning() << (QByteArray(caller) + ": the microphone refused the change").constData() << micDeviceIndex;
        // The views may already show the value the user asked for, so the kept value is sent again
        // to bring them back. A microphone without a record announces the value of a default
        // record.
        view_.tell(changed, micDeviceIndex, micDevicesMap_.value(micDeviceIndex).*field);
        return;
    }
    {
        QMutexLocker lock(&micMutex_);
        // The index operator creates a record when there is none yet. That happens while
        // onMicAdded loads saved settings, and the finished record it inserts afterwards replaces
        // this one.
        micDevicesMap_[micDeviceIndex].*field = value;
    }
    view_.tell(changed, micDeviceIndex, value);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewAudio::muteMicDevice(quint32 micDeviceIndex, bool muted, bool save)
{
    qDebug() << "控制层，麦克风设备静音，麦克风索引-----------!" << micDeviceIndex << boolText(muted);
    applyMicChange(
        micDeviceIndex, muted, save, "muteMicDevice",
        [muted](UsbMicCtrl& ctrl) { return ctrl.setAudioDeviceMute(muted); }, &VnAudioDeviceConfig::isMuted,
        &VnDeviceViewController::sigMute);
}

// The volume is handed to the device as a scalar, not as the percentage that setMonitorVolume
// takes. The record and the signal keep the double that was passed in, while the device gets it as
// a float.
void VnDeviceViewAudio::setAudioDeviceVolume(quint32 micDeviceIndex, double volume, bool save)
{
    qDebug() << "控制层，拾音音量变化-----------!" << volume;
    applyMicChange(
        micDeviceIndex, volume, save, "setAudioDeviceVolume",
        [volume](UsbMicCtrl& ctrl) { return ctrl.setAudioDeviceVolumeScalar(float(volume)); },
        &VnAudioDeviceConfig::volume, &VnDeviceViewController::sigPickupVolumeChanged);
}

// The offset exists only in the record, so no device call is needed and nothing can refuse it.
// Unlike applyMicChange, an unknown index creates no record, and the call ends without a signal or
// a save.
void VnDeviceViewAudio::setOffset(quint32 micDeviceIndex, double offset, bool save)
{
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.find(micDeviceIndex);
        if (it == micDevicesMap_.end())
            return;
        it->offset = offset;
    }
    qDebug() << "setOffset" << micDeviceIndex << offset;
    view_.tell(&VnDeviceViewController::sigAudioOffsetChanged, micDeviceIndex, offset);
    if (save)
        saveAudioConfig();
}

void VnDeviceViewAudio::setFollowMode(quint32 micDeviceIndex, const AudioFollowMode& mode, bool save)
{
    // The copy is needed because mode is a reference: a slot called below could change the object
    // behind it, and the second signal would then carry another value than the record.
    const AudioFollowMode value = mode;
    {
        QMutexLocker lock(&micMutex_);
        auto it = micDevicesMap_.find(micDeviceIndex);
        if (it == micDevicesMap_.end())
            return;
        qDebug() << "控制层，修改音频跟随模式-----------!" << micDeviceIndex << int(value);
        it->mode = value;
    }
    // In single-device mode the change is recorded and shown, but sigFollowModeChanged is held
    // back; only the signal for the user interface goes out in both modes.
    if (!isSingleOutPutMode())
        view_.tell(&VnDeviceViewController::sigFollowModeChanged, micDeviceIndex, value);
    view_.tell(&VnDeviceViewController::sigFollowModeChangedUpdateUI, micDeviceIndex, value);
    if (save)
        saveAudioConfig();
}

// ---- scene copy ----

void VnDeviceViewAudio::saveAudioConfig()
{
    // General mode keeps its audio settings in memory only. Each setter may therefore ask for a
    // save without checking the mode itself.
    if (!view_.front.isSceneMode())
        return;
    qDebug() << "saveAudioConfig";
    {
        QMutexLocker lock(&micMutex_);
        // The active index may have been chosen before its microphone had a record, which left the
        // key empty. It is filled in here once the record exists, and an absent microphone leaves
        // the last key as it is.
        auto active = micDevicesMap_.constFind(quint32(audioConfig_.activeSingleModeMicDeviceIndex));
        if (active != micDevicesMap_.constEnd())
            audioConfig_.activeSingleModeMicDeviceKey = active->deviceKey;
        // Records are added or overwritten, not removed, so the settings of an unplugged
        // microphone stay in the copy and can be applied when it returns. Records without a key
        // are left out because they could not be matched later.
        for (const VnAudioDeviceConfig& record : micDevicesMap_)
            if (!record.deviceKey.isEmpty())
                audioConfig_.micDevicesMap.insert(record.deviceKey, record);
    }
    view_.scenesMap[view_.activeSceneOrder].audioConfig = audioConfig_;
    view_.front.saveScenesToJson(view_.deviceViewPath);
}

void VnDeviceViewAudio::loadAudioConfig()
{
    if (!view_.front.isSceneMode() || !view_.scenesMap.contains(view_.activeSceneOrder))
        return;
    // Works on a copy, since the setters below emit signals whose slots might store into the same
    // scene. The setters are called with save off, so loading a scene does not itself cause a
    // write.
    const VnAudioConfig scene = view_.scenesMap.value(view_.activeSceneOrder).audioConfig;
    if (scene.isMonitorOn != audioConfig_.isMonitorOn) {
        audioConfig_.isMonitorOn = scene.isMonitorOn;
        view_.tell(&VnDeviceViewController::sigChangeIsMonitorOn, scene.isMonitorOn);
    }
    setMonitorVolume(scene.monitorVolume, false);
    audioConfig_.isMuteMonitor = scene.isMuteMonitor;
    view_.tell(&VnDeviceViewController::sigIsMuteMonitorChanged, scene.isMuteMonitor);
    if (scene.audioOutPutMode != audioConfig_.audioOutPutMode)
        setAudioOutPutMode(scene.audioOutPutMode, false);

    // The snapshot lets the loop run without holding the lock while the setters change the
    // records.
    const QMap<quint32, VnAudioDeviceConfig> mics = getMicDevicesMap();
    for (auto r = mics.constBegin(); r != mics.constEnd(); ++r) {
        const quint32 index = r.key();
        const QString key = r->deviceKey;
        // The empty check matters: a microphone without a key would otherwise match a scene that
        // has no active microphone key.
        if (!key.isEmpty() && key == scene.activeSingleModeMicDeviceKey)
            setActiveSingleModeMicDeviceIndex(index, false);
        for (const VnAudioDeviceConfig& s : scene.micDevicesMap) {
            if (key.isEmpty() || s.deviceKey != key)
                continue;
            // The record is read again for each match, because the snapshot does not show what an
            // earlier step has changed. Only values that differ are set, which spares the device
            // needless mute and volume commands.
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

// Puts the monitor, the output mode, the offsets and the follow modes back to their defaults. The
// microphones' own mute and volume stay as they are, since those live on the devices.
void VnDeviceViewAudio::initAudioConfig()
{
    if (audioConfig_.isMonitorOn) {
        audioConfig_.isMonitorOn = false;
        view_.tell(&VnDeviceViewController::sigChangeIsMonitorOn, false);
        saveAudioConfig();
    }
    if (isSingleOutPutMode())
        setAudioOutPutMode(AudioOutputMode::Mix, true);
    const QList<quint32> indexes = getMicDevicesMap().keys();
    for (quint32 index : indexes) {
        setOffset(index, 0.0, false);
        setFollowMode(index, AudioFollowMode::FollowVideo, false);
    }
    // The microphone loop above ran without saving; this call saves its changes together. The mode
    // is Mix by now, so the reset to index 0 is not announced.
    setActiveSingleModeMicDeviceIndex(0, true);
    if (audioConfig_.monitorVolume != 100.0)
        setMonitorVolume(100.0, true);
    if (audioConfig_.isMuteMonitor) {
        audioConfig_.isMuteMonitor = false;
        view_.tell(&VnDeviceViewController::sigIsMuteMonitorChanged, false);
        saveAudioConfig();
    }
}

// Takes over a state that the device itself reports, so nothing is sent back to it. A mute is
// announced only when it differs from the record, the volume on each report. The last index and
// volume are kept for onMicRefreshTimeout.
void VnDeviceViewAudio::onMicStaChanged(quint32 micIndex, bool muted, float volume)
{
    qDebug() << "micStaChanged" << volume;
    {
        QMutexLocker lock(&micMutex_);
        VnAudioDeviceConfig& record = micDevicesMap_[micIndex];
        if (record.isMuted != muted) {
            record.isMuted = muted;
            view_.tell(&VnDeviceViewController::sigMute, micIndex, muted);
        }
        lastMicIndex_ = micIndex;
        lastVolume_ = volume;
        record.volume = volume;
    }
    view_.tell(&VnDeviceViewController::sigPickupVolumeChanged, micIndex, double(volume));
    if (view_.front.isSceneMode())
        saveAudioConfig();
}

void VnDeviceViewAudio::onMicRefreshTimeout()
{
    qDebug() << "lastVolume_" << lastVolume_;
    // Acts only when the record no longer has the volume last reported. The record is set before
    // the device, so if the device refuses, applyMicChange announces this volume and not the older
    // one.
    if (getMicDevicesMap().value(lastMicIndex_).volume != lastVolume_) {
        {
            QMutexLocker lock(&micMutex_);
            micDevicesMap_[lastMicIndex_].volume = lastVolume_;
        }
        setAudioDeviceVolume(lastMicIndex_, lastVolume_, true);
    }
}

// ---- connected microphones ----

void VnDeviceViewAudio::initMicDevices()
{
    VnDeviceViewController* front = &view_.front;
    // The signals go to the controller's slots, which forward back to this class. They are
    // connected before the present microphones are listed, so one that arrives in between is not
    // missed; adding the same index twice just replaces its record.
    QObject::connect(view_.services, &VnDeviceViewServices::micAddedSig, front, &VnDeviceViewController::onMicAdded);
    QObject::connect(view_.services, &VnDeviceViewServices::micRemovedSig, front,
                     &VnDeviceViewController::onMicRemoved);
    QObject::connect(view_.services, &VnDeviceViewServices::micStaChanged, front,
                     &VnDeviceViewController::onMicStaChanged);
    micRefreshTimer_ = new QTimer(front);
    micRefreshTimer_->setSingleShot(true);
    QObject::connect(micRefreshTimer_, &QTimer::timeout, front, [this] { onMicRefreshTimeout(); });
    initMicDevicesMap();
}

void VnDeviceViewAudio::initMicDevicesMap()
{
    qDebug() << "initMicDevicesMap获取麦克风设备--------------->";
    const QList<VnMicDevice> all = view_.services->getVnMicDevices();
    const QList<VnMicDevice> others = view_.services->get3rdMicDevices();
    // A microphone from the second list counts as "other", which makes onMicAdded start it with
    // its audio off and not following the video.
    for (const VnMicDevice& mic : all)
        onMicAdded(mic.index, others.contains(mic) ? 1 : 0);
}

// Builds the whole record first, including the device queries, and takes the locks only to insert
// and sort. In a scene the saved settings win; in general mode the device's own state is read.
void VnDeviceViewAudio::onMicAdded(quint32 micDeviceIndex, quint32 isOther)
{
    qDebug() << "onMicAdded新增麦克风设备--------------->" << micDeviceIndex;
    VnAudioDeviceConfig config(micDeviceIndex, int(micDeviceIndex));
    VnMicDevice mic;
    view_.services->getMicDeviceByIndex(micDeviceIndex, mic);
    VnUsbDevice usb;
    const bool hasUsb = view_.services->getUsbDeviceByMic(mic, usb) == 0;
    config.deviceKey = micDeviceKey(mic, hasUsb ? &usb : nullptr);
    config.flag2 = mic.vendorId != 0 && mic.productId != 0;
    config.name = QString::fromStdString(mic.name);
    config.flag3 = isOther != 0;
    config.mode = isOther != 0 ? AudioFollowMode::AudioOff : AudioFollowMode::FollowVideo;
    config.volume2 = 1.0;
    config.volume3 = 0.0;
    if (view_.activeSceneOrder != 0)
        loadMicDeviceByFile(mic, config);
    else
        loadMicDeviceByDevice(mic, config);
    qDebug() << "audioConfig.mode" << int(config.mode);

    // The order is the microphone lock, then the sort lock, as in onMicRemoved and sortMicDevices;
    // a different order could deadlock. Both are recursive, which lets sortMicDevices and slots
    // that call the getters lock again on this thread.
    QMutexLocker lock(&micMutex_);
    QMutexLocker sortLock(&micSortMutex_);
    micDevicesMap_.insert(micDeviceIndex, config);
    view_.tell(&VnDeviceViewController::sigGetAudCapDevicesMap, micDevicesMap_);
    sortMicDevices();
}

void VnDeviceViewAudio::loadMicDeviceByFile(const VnMicDevice& mic, VnAudioDeviceConfig& config)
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
        // Each setting is also copied into config, because onMicAdded inserts config afterwards
        // and thereby replaces whatever record the setters touched.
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

// The two reads stand alone: if one fails, its field keeps the value it had in config and the
// other is still taken. Without a controller both stay unchanged.
void VnDeviceViewAudio::loadMicDeviceByDevice(const VnMicDevice& mic, VnAudioDeviceConfig& config)
{
    qDebug() << "loadMicDeviceByDevice";
    const std::shared_ptr<UsbMicCtrl> ctrl = view_.services->getUsbMicCtrl(mic);
    if (!ctrl)
        return;
    float scalar = 0.0f;
    if (ctrl->getAudioDeviceVolumeScalar(scalar) == 0) {
        qDebug() << "获取设备音量---->" << scalar;
        config.volume = scalar;
        view_.tell(&VnDeviceViewController::sigPickupVolumeChanged, config.micIndex, config.volume);
    }
    int mute = 0;
    if (ctrl->getAudioDeviceMute(mute) == 0) {
        qDebug() << "获取设备是否静音，0-unmute, 1-mute---->" << mute;
        config.isMuted = mute != 0;
        view_.tell(&VnDeviceViewController::sigMute, config.micIndex, config.isMuted);
    }
}

void VnDeviceViewAudio::onMicRemoved(quint32 micDeviceIndex)
{
    QMutexLocker lock(&micMutex_);
    QMutexLocker sortLock(&micSortMutex_);
    qDebug() << "onMicRemoved移除麦克风设备--------------->" << micDeviceIndex;
    micDevicesMap_.remove(micDeviceIndex);
    view_.tell(&VnDeviceViewController::sigGetAudCapDevicesMap, micDevicesMap_);
    sortMicDevices();
    // sortMicDevices may already have picked a successor, and then this test fails. Otherwise the
    // first microphone of the new order takes over, or index 0 when none is left.
    if (quint32(audioConfig_.activeSingleModeMicDeviceIndex) == micDeviceIndex) {
        qDebug() << "onMicRemoved当前选中设备被拔出--------------->" << micDeviceIndex;
        setActiveSingleModeMicDeviceIndex(sortedMicDevices_.isEmpty() ? 0 : sortedMicDevices_.first(), true);
    }
}

// Lists the microphones in the order of the device settings, then the remaining ones by index, one
// per key. With microphones 1:C, 2:A, 3:X and settings A, C the result is 2, 1, 3.
void VnDeviceViewAudio::sortMicDevices()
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
    const QMap<int, VnDeviceSetting> settings = view_.models->getDeviceSettingMap();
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
    view_.tell(&VnDeviceViewController::sigGetAudCapDevicesList, ordered);
    // Microphones are added one by one at start-up, so a replacement for a missing active one is
    // chosen only when the list is as long as the services' own. With three connected, the first
    // two additions choose nothing.
    if (!sortedMicDevices_.isEmpty() && sortedMicDevices_.size() == view_.services->getVnMicDevices().size() &&
        !micDevicesMap_.contains(quint32(audioConfig_.activeSingleModeMicDeviceIndex)) && view_.isConnectedPage)
        setActiveSingleModeMicDeviceIndex(sortedMicDevices_.first(), true);
    qDebug() << "sortMicDevices end--------------------->";
}

// Returns a copy, which callers can walk without the lock and while the live map changes.
QMap<quint32, VnAudioDeviceConfig> VnDeviceViewAudio::getMicDevicesMap() const
{
    QMutexLocker lock(&micMutex_);
    return micDevicesMap_;
}

QList<quint32> VnDeviceViewAudio::getSortedMicDevices() const
{
    // This lock alone is enough, because sortMicDevices changes the list with micMutex_ held.
    QMutexLocker lock(&micMutex_);
    return sortedMicDevices_;
}

AudioFollowMode VnDeviceViewAudio::getFollowMode(quint32 micIndex) const
{
    QMutexLocker lock(&micMutex_);
    auto it = micDevicesMap_.constFind(micIndex);
    // An unknown microphone counts as switched off, so no audio follows from a record that does
    // not exist.
    return it != micDevicesMap_.constEnd() ? it->mode : AudioFollowMode::AudioOff;
}

double VnDeviceViewAudio::getOffset(quint32 micIndex) const
{
    return getMicDevicesMap().value(micIndex).offset;
}

bool VnDeviceViewAudio::getIsMuted(quint32 micIndex) const
{
    return getMicDevicesMap().value(micIndex).isMuted;
}

quint32 VnDeviceViewAudio::getMicIndexByDeviceIndex(quint32 deviceIndex)
{
    VnUsbDevice usb;
    if (view_.services->getDeviceByIndex(deviceIndex, usb) != 0)
        return 0;
    VnMicDevice mic;
    if (view_.services->getMicDeviceByUsb(usb, mic) != 0)
        return 0;
    return mic.index;
}

quint32 VnDeviceViewAudio::getDeviceIndexByMicIndex(quint32 micIndex)
{
    VnMicDevice mic;
    if (view_.services->getMicDeviceByIndex(micIndex, mic) != 0)
        return 0;
    VnUsbDevice usb;
    if (view_.services->getUsbDeviceByMic(mic, usb) != 0)
        return 0;
    return usb.index;
}

void VnDeviceViewAudio::setAudioSetDialogVisible(bool visible)
{
    // The exchange stores the new value and returns the old one in a single step, so a repeated
    // call with the same value is neither logged nor announced, and capture threads can read the
    // flag without a lock.
    if (audioSetDialogVisible_.exchange(visible) == visible)
        return;
    qInfo().noquote() << "[AudioLevel] audioSetDialogVisible changed:" << boolText(visible);
    view_.tell(&VnDeviceViewController::sigAudioSetDialogVisibleChanged, visible);
}
