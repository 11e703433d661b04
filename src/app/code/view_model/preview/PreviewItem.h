/*
 * Gives QML one camera entry of the preview: selection lists, zoom position and flags, backed by a
 * shared AvDeviceInfo record. For zoom, the formats a camera reports, or fixed model tables in
 * their place, decide the mode and whether the current resolution and rate allow zooming. A zoom
 * report fills zoom_ and marks it with the camera's index; a slider position is then scaled to
 * that range and sent to the USB control. A lens choice that comes before the range of the current
 * camera waits in lensApplyPending_ until the next report.
 */
#pragma once

#include "AvDeviceInfo.h"
#include "ListItemConfig.h"
#include "PreviewPeers.h"
#include "PushPullParam.h"
#include "UvcFilterManage.h"
#include "VnClock.h"
#include "VnClockTimer.h"

#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <optional>
#include <utility>

// The item's timers: the format poll and the announce delay.
struct PreviewItemTiming {
    vn::Clock clock;
    int pollMs = 30000;
    int debounceMs = 50;
    int recordPollDelayMs = 500;
    int aspectDelayMs = 100;
};

// One camera source on the preview canvas: the formats and transport buffers it offers,
// the current choice, and the refresh that reopens a failed or held camera. A choice is
// written into the camera's AvDeviceInfo and announced 50 ms after the last change.
// GUI thread only.
class PreviewItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(quint32 cameraIndex READ cameraIndex WRITE setCameraIndex NOTIFY cameraIndexChanged)
    Q_PROPERTY(ComboxList* resolutionList READ resolutionList NOTIFY resolutionListChanged)
    Q_PROPERTY(ComboxList* fpsList READ fpsList NOTIFY fpsListChanged)
    Q_PROPERTY(ComboxList* transportBufferList READ transportBufferList NOTIFY transportBufferListChanged)
    Q_PROPERTY(bool transportBufferVisible READ transportBufferVisible WRITE setTransportBufferVisible NOTIFY
                   transportBufferVisibleChanged)
    Q_PROPERTY(UVCParamVM* zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(AvDeviceInfo* avDeviceInfo READ avDeviceInfoPtr NOTIFY avDeviceInfoChanged)
    Q_PROPERTY(bool multiVisible READ multiVisible WRITE setMultiVisible NOTIFY multiVisibleChanged)
    Q_PROPERTY(bool isDualDevice READ isDualDevice WRITE setIsDualDevice NOTIFY isDualDeviceChanged)
    Q_PROPERTY(int deviceZoomMode READ deviceZoomMode WRITE setDeviceZoomMode NOTIFY deviceZoomModeChanged)
    Q_PROPERTY(bool deviceZoomAvailable READ deviceZoomAvailable WRITE setDeviceZoomAvailable NOTIFY
                   deviceZoomAvailableChanged)
    Q_PROPERTY(bool deviceZoomLensSwitchOnly READ deviceZoomLensSwitchOnly WRITE setDeviceZoomLensSwitchOnly NOTIFY
                   deviceZoomLensSwitchOnlyChanged)

public:
    using Timing = PreviewItemTiming;

    // The item keeps a plain pointer to peers, so they must outlive it; PreviewVM deletes its
    // items first for this reason. The zoom methods also accept null peers and then act as if no
    // camera were found.
    explicit PreviewItem(PreviewPeers* peers, Timing timing = {}, QObject* parent = nullptr);
    ~PreviewItem() override;

    // The record of items without a camera; never freed.
    static std::shared_ptr<AvDeviceInfo> placeholder();

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    QString deviceKey() const { return deviceKey_; }
    void setDeviceKey(const QString& key);
    quint32 cameraIndex() const { return cameraIndex_; }
    void setCameraIndex(quint32 index);
    // The item keeps ownership of the lists it hands out here and below; the pointers end with the
    // item.
    ComboxList* resolutionList() const { return resolutionList_.get(); }
    ComboxList* fpsList() const { return fpsList_.get(); }
    ComboxList* transportBufferList() const { return transportBufferList_.get(); }
    bool transportBufferVisible() const { return transportBufferVisible_; }
    void setTransportBufferVisible(bool v);
    UVCParamVM* zoom() const { return zoom_.get(); }
    // The returned shared_ptr keeps the record alive even if the item moves on to another one.
    // avDeviceInfoPtr() gives no such hold and is there for the QML property.
    std::shared_ptr<AvDeviceInfo> avDeviceInfo() const { return avDeviceInfo_; }
    AvDeviceInfo* avDeviceInfoPtr() const { return avDeviceInfo_.get(); }
    // Emits avDeviceInfoChanged when it points elsewhere.
    void setAvDeviceInfo(std::shared_ptr<AvDeviceInfo> info);
    bool multiVisible() const { return multiVisible_; }
    void setMultiVisible(bool v);
    bool isDualDevice() const { return isDualDevice_; }
    void setIsDualDevice(bool v);
    int deviceZoomMode() const { return deviceZoomMode_; }
    void setDeviceZoomMode(int v);
    bool deviceZoomAvailable() const { return deviceZoomAvailable_; }
    void setDeviceZoomAvailable(bool v);
    bool deviceZoomLensSwitchOnly() const { return deviceZoomLensSwitchOnly_; }
    void setDeviceZoomLensSwitchOnly(bool v);

    // PreviewVM passes the result of a registry lookup without testing it, so nullopt is a regular
    // input, met when the key is unknown.
    bool reInitByVideoDeviceInfo(const std::optional<VideoDeviceInfo>& info);
    // Besides QML, PreviewVM calls this when the camera connects, changes its connection type or
    // becomes the controlled one.
    Q_INVOKABLE void refreshClick();
    void reInit(std::pair<int, int> resolution, int fps);
    void initPushPullParam(DeviceType type);
    void updateResolutonFps();
    void addSupportedRates();
    int getCurrentBitrate() const;
    static int transportBufferMsFromIndex(int index);
    static int transportBufferIndexFromMs(int ms);
    void tryResetSharpnessFor4K();

    // Device zoom.
    Q_INVOKABLE void deviceZoomChanged(float zoom);
    void applyDeviceZoomParam(const UVCParameter& param);
    void updateDeviceZoomMode(DeviceType type);
    void updateDeviceZoomAvailability();
    // Does the work of updateDeviceZoomAvailability() and, when the format has just become
    // lens-only, also sends the recorded lens choice to the camera. The plain update changes the
    // two flags and sends nothing.
    void refreshDeviceZoomAvailability();
    static int getDeviceZoomMode(DeviceType type);
    static int getDeviceZoomModeFromZoomParams(const QList<SupportZoomParam>& list);
    // The result is a rule number for updateDeviceZoomAvailability(), not a zoom factor; 0 means
    // that no format limits the zoom.
    static int getZoomLimitMode(DeviceType type);
    bool isRecording() const { return isRecording_; }

    QList<PushPullParam> pullParam() const { return pullParam_; }
    QList<PushPullParam> modelFormats() const { return modelFormats_; }
    bool pollRunning() const { return pollTimer_.isActive(); }

signals:
    void itemChanged();
    void deviceKeyChanged(QString value);
    void cameraIndexChanged(quint32 value);
    void resolutionListChanged();
    void fpsListChanged();
    void transportBufferListChanged();
    void transportBufferVisibleChanged(bool value);
    void zoomChanged();
    void avDeviceInfoChanged();
    void multiVisibleChanged(bool value);
    void isDualDeviceChanged(bool value);
    void deviceZoomModeChanged(int value);
    void deviceZoomAvailableChanged(bool value);
    void deviceZoomLensSwitchOnlyChanged(bool value);
    // PreviewVM passes this on as its own sigShowFirewallWarningDlg.
    void sigFirewallBlocking();

public slots:
    void on_DevicePullParamChanged(QString deviceKey, QList<PushPullParam> list);
    void on_DeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta sta, quint32 deviceIndex);
    void on_AvDeviceInfoChanged();
    void on_SdRecordSupportVideoParamChanged(QString deviceKey, QList<SupportVideoParam> list);
    void on_SdCardRecordInfoChanged(QString deviceKey, std::optional<SDCardRecordInfo> info);
    // The peers' signal carries a device key, and a list for a key other than deviceKey_ is
    // dropped.
    void on_UvcSupportZoomParamChanged(QString deviceKey, QList<SupportZoomParam> list);
    void on_timerOut();
    void on_presetResolutionFpsChanged(uint camIndex, int resWidth, int resHeight, float fps);
    void retranslate();

private:
    void on_deviceKeyChanged();
    void on_cameraIndexChanged();
    void on_uvcParamRecvSigChanged(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    void on_aspectRatioChanged();
    // The supported list of a USB camera, from its driver's formats.
    QList<PushPullParam> usbSupportedFormats(const VideoDeviceInfo& device);
    void on_resolutionChanged();
    void on_fpsChanged();
    void on_transportBufferChanged();
    void connectSelections(bool on);
    void buildTransportBuffers();
    // Guards the lens code: lensSelect of avDeviceInfo_ is read or written there only while this
    // returns true.
    bool ownsInfo() const;
    // Chooses and applies a format of pullParam_ when the record's one is not in it.
    void applyTargetIfUnsupported(const char* logPrefix);
    std::optional<PushPullParam> configuredDefault() const;
    void setCanvasResolution(const QString& name);

    PreviewPeers* peers_;
    Timing timing_;
    // The QML engine may destroy the item at any time; QPointer then turns null instead of
    // dangling.
    QPointer<QQuickItem> item_;
    QString deviceKey_;
    quint32 cameraIndex_ = 0xFFFFFFFFu;
    std::unique_ptr<ComboxList> resolutionList_;
    std::unique_ptr<ComboxList> fpsList_;
    std::unique_ptr<ComboxList> transportBufferList_;
    bool transportBufferVisible_ = false;
    // PreviewVM reads previewZ and sets output flags through this without a null test, so an item
    // in its list needs a record, if only the placeholder.
    std::shared_ptr<AvDeviceInfo> avDeviceInfo_;
    bool multiVisible_ = false;
    bool isDualDevice_ = false;
    // 0 means no zoom range, 1 a plain range, 2 a range whose zoomKind is 1. The model table uses
    // the same three values.
    int deviceZoomMode_ = 0;
    bool deviceZoomAvailable_ = true;
    bool deviceZoomLensSwitchOnly_ = false;
    vn::ClockTimer pollTimer_;
    vn::ClockTimer debounceTimer_;
    QList<PushPullParam> pullParam_;
    QList<PushPullParam> modelFormats_;
    QMetaObject::Connection resolutionConn_;
    QMetaObject::Connection fpsConn_;
    QMetaObject::Connection bufferConn_;
    // Holds the min and max that deviceZoomChanged() scales to. They belong to the current camera
    // only while zoomParamIndex_ equals cameraIndex_.
    std::unique_ptr<UVCParamVM> zoom_;
    vn::ClockTimer recordPollTimer_;
    vn::ClockTimer aspectTimer_;
    qint64 savedSharpness_ = -1;
    qint64 reducedSharpness_ = 1;
    QMetaObject::Connection restoreConn_;
    // Cached for the slider so that each move needs no new control lookup; valid for the camera in
    // zoomCtrlIndex_ and dropped when the camera index changes.
    std::shared_ptr<UvcAsyncCtrl> zoomCtrl_;
    // 64 bits wide so that -1 equals no camera index. In 32 bits it would equal 0xFFFFFFFF, the
    // value cameraIndex_ starts with.
    qint64 zoomCtrlIndex_ = -1;
    bool isRecording_ = false;
    QList<SupportVideoParam> sdRecordFormats_;
    // The last list reported for deviceKey_, replaced as a whole. While it is empty, the model
    // tables decide.
    QList<SupportZoomParam> zoomFormats_;
    qint64 zoomParamIndex_ = -1;
    // Set when a format turns lens-only before zoom_ holds this camera's range. Cleared by the
    // next zoom report, or by a change of camera, so that one camera's wait can't fire for
    // another.
    bool lensApplyPending_ = false;
};

QDebug operator<<(QDebug debug, const PreviewItem* item);
