#pragma once

#include "VnDeviceViewContext.h"
#include "VnDeviceViewRecords.h"

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>

class QTimer;
class UsbMicCtrl;
struct VnMicDevice;

// Audio of the device view: the output mode, the monitor, the connected microphones with
// their settings and the active scene's copy of them. GUI thread; the microphone records
// are also read from other threads, under their lock.
class VnDeviceViewAudio : private VnDeviceViewConcern {
public:
    using VnDeviceViewConcern::VnDeviceViewConcern;

    // Output mode and monitor.
    void setAudioModeOptions();
    QList<OptionConfig> audioModeOptions() const { return audioModeOptions_; }
    const VnAudioConfig& config() const { return audioConfig_; }
    bool isSingleOutPutMode() const { return audioConfig_.audioOutPutMode == AudioOutputMode::Singer; }
    void setAudioOutPutMode(AudioOutputMode mode, bool save);
    int getTypeSelectedIndex(AudioOutputMode mode) const;
    void setIsMonitorOn(bool on, bool save);
    void setMonitorVolume(double volume, bool save);
    void setIsMuteMonitor(bool mute, bool save);
    void onToggleMuteMonitor();
    // The remote's reset: the monitor is heard again.
    void unmuteMonitor();
    void setMonitorSpeakerIndex(int index);
    int monitorSpeakerIndex() const { return monitorSpeakerIndex_; }
    // Read by the capture threads.
    bool getAudioSetDialogVisible() const { return audioSetDialogVisible_.load(); }
    void setAudioSetDialogVisible(bool visible);

    // The active scene's copy.
    void saveAudioConfig();
    void loadAudioConfig();
    void initAudioConfig();

    // Each microphone's settings: set on the device, then kept and announced.
    void setActiveSingleModeMicDeviceIndex(quint32 micDeviceIndex, bool save);
    void muteMicDevice(quint32 micDeviceIndex, bool muted, bool save);
    bool getIsMuted(quint32 micIndex) const;
    void setAudioDeviceVolume(quint32 micDeviceIndex, double volume, bool save);
    void onMicStaChanged(quint32 micIndex, bool muted, float volume);
    void setOffset(quint32 micDeviceIndex, double offset, bool save);
    double getOffset(quint32 micIndex) const;
    void setFollowMode(quint32 micDeviceIndex, const AudioFollowMode& mode, bool save);
    AudioFollowMode getFollowMode(quint32 micIndex) const;

    // The connected microphones, in the order of the settings' devices.
    void initMicDevices();
    void initMicDevicesMap();
    void onMicAdded(quint32 micDeviceIndex, quint32 isOther);
    void onMicRemoved(quint32 micDeviceIndex);
    void sortMicDevices();
    QMap<quint32, VnAudioDeviceConfig> getMicDevicesMap() const;
    QList<quint32> getSortedMicDevices() const;
    // 0 when the USB device or its microphone is not known.
    quint32 getMicIndexByDeviceIndex(quint32 deviceIndex);
    quint32 getDeviceIndexByMicIndex(quint32 micIndex);

private:
    // Sets one microphone value on the device first: the record and the views take only
    // what the device took, and a refusal announces the value kept again.
    template <class T>
    void applyMicChange(quint32 micDeviceIndex, T value, bool save, const char* caller,
                        const std::function<int(UsbMicCtrl&)>& setOnDevice, T VnAudioDeviceConfig::*field,
                        void (VnDeviceViewController::*changed)(quint32, T));
    void loadMicDeviceByFile(const VnMicDevice& mic, VnAudioDeviceConfig& config);
    void loadMicDeviceByDevice(const VnMicDevice& mic, VnAudioDeviceConfig& config);
    void onMicRefreshTimeout();

    QList<OptionConfig> audioModeOptions_;
    VnAudioConfig audioConfig_;
    mutable QRecursiveMutex micMutex_;
    mutable QRecursiveMutex micSortMutex_;
    QMap<quint32, VnAudioDeviceConfig> micDevicesMap_;
    QList<quint32> sortedMicDevices_;
    int monitorSpeakerIndex_ = 0;
    quint32 lastMicIndex_ = 0;
    double lastVolume_ = 0.0;
    QTimer* micRefreshTimer_ = nullptr;
    std::atomic<bool> audioSetDialogVisible_{false};
};
