#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "VnDeviceViewContext.h"
#include "VnDeviceViewTasks.h"
#include "VnHidConfig.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class Debouncer;
class QThreadPool;
class UsbHidCtrl;
class VnDeviceViewRestore;

// The cameras' HID channels and what is sent through them: the set-up of a camera, the
// queries, locks, focus and meter ways, flips and the steps of the HID update queue.
// The set-up may run on a pool thread; the channel cache has its own lock.
class VnDeviceViewHid : private VnDeviceViewConcern {
public:
    VnDeviceViewHid(VnDeviceViewContext& view, VnDeviceViewTasks& tasks, VnDeviceViewRestore& restore);
    ~VnDeviceViewHid();

    // The debounce of the flips; once, from the controller's constructor.
    void initDebouncer();
    // Blocks until the gesture sequences started so far have run.
    void waitForTasks();

    // ---- channels and set-up ----
    std::shared_ptr<UsbHidCtrl> getHidCtrlByDeviceIndex(quint32 deviceIndex);
    // The channels of the cameras that went (the view's records are made again).
    void forgetChannels();
    // The controlled camera's channel, made again.
    void setHidControl(quint32 deviceIndex);
    void initHidConfig(const QString& deviceKey, quint32 deviceIndex);
    void loadHidConfig(const QString& deviceKey, quint32 deviceIndex);
    void setUpHidOrPend(const QString& deviceKey, quint32 deviceIndex);
    // A camera's channel that became ready: its pending set-up and load.
    void onHidReady(const QString& deviceKey);
    void loadHidConfigByDevicesMap();
    void loadHidConfigByDevice(quint32 deviceIndex);

    // ---- queries and sets, by feature (the replies come back through the reply handling) ----
    // The locks, through the old protocol on such a camera; setLockSta picks one by key
    // (0: the controlled camera).
    void getDeviceWbLockSta(quint32 deviceIndex);
    void setWbLockSta(bool on, quint32 deviceIndex);
    void getDeviceEvLockSta(quint32 deviceIndex);
    void setEvLockSta(bool on, quint32 deviceIndex);
    void getDeviceFocusLockSta(quint32 deviceIndex);
    void setFocusLockSta(bool on, quint32 deviceIndex);
    void setLockSta(const FilterParamKey& key, bool on, quint32 deviceIndex);
    // Focus way (then the meter mode) and meter mode; None sends nothing.
    void getDeviceFocusWay(quint32 deviceIndex);
    void setToogleFocusWay(FocusWay way, const SquareInfo& area, quint32 deviceIndex);
    void setToogleFocusWayForDravik(FocusWay way, const SquareInfo& area, quint32 deviceIndex);
    FocusWay getToogleFocusWay();
    void getDeviceMeterMode(quint32 deviceIndex);
    void setToogleMeterMode(FocusWay way, quint32 deviceIndex);
    // Audio mode (announced to the page first) and denoise.
    void getMusicMode(quint32 deviceIndex);
    void setToogleMusicMode(const MusicMode& mode, quint32 deviceIndex);
    // The audio mode the page shows, kept in the camera's HID settings.
    void setMusicModeForUI(quint32 deviceIndex, const MusicMode& mode);
    void getDenoiseSta(quint32 deviceIndex);
    void setDenoiseSta(bool on, quint32 deviceIndex);
    // A gimbal camera's presets, device mode, privacy time and gesture switch.
    void getPresetPosMode(quint32 deviceIndex);
    void getPresetPosModeForPosIndex(quint32 slot, quint32 deviceIndex);
    void getDeviceMode(quint32 deviceIndex);
    void getPrivacyTime(quint32 deviceIndex);
    void setPrivacyTime(quint32 time, quint32 deviceIndex);
    void getGestureRecogSta(quint32 deviceIndex);

    // ---- flips ----
    void getDeviceReverseSta(const ReverseType& type, quint32 deviceIndex);
    void onToggleReverseSta(const ReverseType& type);
    void setToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex);
    void onSetToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex);

    // ---- update queue ----
    VnDeviceViewTasks::HidSyncQueue getHidSyncQueue();
    void setHidSyncQueue(const VnDeviceViewTasks::HidSyncQueue& queue);
    // Advances the HID update queue by one step.
    void syncUpdateHid(int type, quint32 deviceIndex);
    quint32 lastPresetPosIndex() const { return lastPresetPosIndex_; }

    // ---- read-only and gesture sequence ----
    std::optional<FocusWay> getFocusWay(quint32 deviceIndex) const;
    std::optional<bool> getFlipSta(const ReverseType& type, quint32 deviceIndex) const;
    std::optional<std::pair<bool, bool>> getFlipSta(quint32 deviceIndex) const;
    // Gesture switches 8, 9 and 10 queued, then gesture type 1 sent (serial task runner).
    void setAllGestureRecogSta(bool on, quint32 deviceIndex);

private:
    std::shared_ptr<UsbHidCtrl> hidCtrlOf(quint32 deviceIndex) { return getHidCtrlByDeviceIndex(deviceIndex); }
    bool isOldProtocol(const std::shared_ptr<UsbHidCtrl>& ctrl) const;
    std::optional<VnHidConfig> hidRecordOf(quint32 deviceIndex) const;
    // One step of syncUpdateHid, with the update queue's lock held.
    void syncUpdateHidLocked(VnDeviceViewTasks::HidSyncQueue& queue, int type, quint32 deviceIndex);

    VnDeviceViewTasks& tasks_;
    VnDeviceViewRestore& restore_;
    std::shared_ptr<UsbHidCtrl> hidContrl_;
    QMutex hidCtrlCacheMutex_;
    QHash<quint32, std::shared_ptr<UsbHidCtrl>> hidCtrlCache_;
    QMap<QString, std::pair<quint32, quint32>> pendingHidSetups_;
    QSet<QString> pendingHidLoads_;
    quint32 lastPresetPosIndex_ = 1;
    QPointer<Debouncer> reverseDebouncer_;
    // One task at a time, in order; waited for when the controller goes.
    std::unique_ptr<QThreadPool> hidTaskPool_;
};
