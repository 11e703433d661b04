/*
 * Gives C++ components and QML one shared QObject to meet on, so that a sender needs no pointer to
 * its receivers. Part of it is state: fields with a getter, a setter and a change signal, most of
 * them also exposed as Qt properties that QML can bind to. The rest is plain signals that pass an
 * event on and leave nothing behind in the hub. Callers reach the object through instance(),
 * connect to what they need, and emit or set on that same object.
 */
#pragma once

#include "NotifyingField.h"
#include "VnInstalled.h"

#include <QAudioDevice>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVariant>

#include <utility>

// PTZ button direction (0/1 pitch, 2/3 yaw, 4 stop); defined with the device enumerations.
enum CloudPlatformDirect : quint8;

// Process-wide signal hub shared by components that do not know each other and by
// QML. Lives on the GUI thread; properties are set there, signals may be emitted from
// any thread.
class VnGlobalSignalSlot : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString VNAPPNAME READ VNAPPNAME WRITE setVNAPPNAME NOTIFY VNAPPNAMEChanged)
    Q_PROPERTY(bool mainWindowShow READ mainWindowShow WRITE setMainWindowShow NOTIFY mainWindowShowChanged)
    Q_PROPERTY(bool mainWindowMinimized READ mainWindowMinimized WRITE setMainWindowMinimized NOTIFY mainWindowMinimizedChanged)
    Q_PROPERTY(QRect mainWindowRect READ mainWindowRect WRITE setMainWindowRect NOTIFY mainWindowRectChanged)
    Q_PROPERTY(int mainWindowWidth READ mainWindowWidth WRITE setMainWindowWidth NOTIFY mainWindowWidthChanged)
    Q_PROPERTY(float previewScale READ previewScale WRITE setPreviewScale NOTIFY previewScaleChanged)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(int OBSCanvasFPS READ OBSCanvasFPS WRITE setOBSCanvasFPS NOTIFY OBSCanvasFPSChanged)
    Q_PROPERTY(double OBSRenderingMS READ OBSRenderingMS WRITE setOBSRenderingMS NOTIFY OBSRenderingMSChanged)
    Q_PROPERTY(double OBSFPSInterval READ OBSFPSInterval WRITE setOBSFPSInterval NOTIFY OBSFPSIntervalChanged)
    Q_PROPERTY(double OBSFPSStatistics READ OBSFPSStatistics WRITE setOBSFPSStatistics NOTIFY OBSFPSStatisticsChanged)
    Q_PROPERTY(bool sliderManualMode READ sliderManualMode WRITE setSliderManualMode NOTIFY sliderManualModeChanged)
    Q_PROPERTY(bool sliderManualExpanded READ sliderManualExpanded WRITE setSliderManualExpanded NOTIFY sliderManualExpandedChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)

public:
    // The process's hub: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static VnGlobalSignalSlot* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnGlobalSignalSlot>& installed();
    // Public, so the start-up code can build the hub and hand it to installed(). A second hub
    // built elsewhere would have its own connections and fields, and nothing emitted on it would
    // reach listeners of the installed one.
    VnGlobalSignalSlot();
    // QObject's destructor cuts the connections to and from the hub. Threads that emit through it
    // must have stopped by then, because a pointer they fetched earlier from instance() would
    // dangle.
    ~VnGlobalSignalSlot() override;
    // Nothing to do; called early so the hub exists before anyone connects to it.
    void init() {}

    Q_INVOKABLE void openDesktopPath(QString path);
    // Takes a difference, not a width: with a main window 1440 wide, -40 stands for 1400.
    // sigMainWindowWidthChange carries the same kind of value, while mainWindowWidthChanged
    // carries the absolute width.
    Q_INVOKABLE void requestMainWindowWidthChange(int widthDelta);
    // Takes both slider flags in one call; through the properties they are set one by one, with a
    // change signal for each.
    Q_INVOKABLE void setSliderManualState(bool isManual, bool isExpanded);
    Q_INVOKABLE void exitSliderManualMode();

    // Neither a Q_PROPERTY nor invokable, so QML cannot read it and has to follow
    // activeMenuChanged instead.
    QString activeMenu() const { return activeMenu_; }
    // Emits activeMenuChanged every time, also for the same value.
    void setActiveMenu(const QString& key);
    // Width first, then height, as in the 1920 by 1080 start value. This is also outside the
    // property system, so C++ callers read it here.
    std::pair<int, int> OBSCanvasResolution() const { return obsCanvasResolution_; }
    void setOBSCanvasResolution(const std::pair<int, int>& resolution);

    // Supplies the accessors that the Q_PROPERTY lines name. The third argument is the setter's
    // suffix: previewScale with PreviewScale gives setPreviewScale, next to the signal
    // previewScaleChanged and the member previewScale_. Names that already begin with a capital
    // are passed twice. A new field therefore needs four matching entries: property, macro line,
    // signal and member.
    VN_NOTIFYING_FIELD(QString, VNAPPNAME, VNAPPNAME)
    VN_NOTIFYING_FIELD(bool, mainWindowShow, MainWindowShow)
    VN_NOTIFYING_FIELD(bool, mainWindowMinimized, MainWindowMinimized)
    VN_NOTIFYING_FIELD(QRect, mainWindowRect, MainWindowRect)
    VN_NOTIFYING_FIELD(int, mainWindowWidth, MainWindowWidth)
    VN_NOTIFYING_FIELD(float, previewScale, PreviewScale)
    VN_NOTIFYING_FIELD(double, devicePixelRatio, DevicePixelRatio)
    VN_NOTIFYING_FIELD(int, OBSCanvasFPS, OBSCanvasFPS)
    VN_NOTIFYING_FIELD(double, OBSRenderingMS, OBSRenderingMS)
    VN_NOTIFYING_FIELD(double, OBSFPSInterval, OBSFPSInterval)
    VN_NOTIFYING_FIELD(double, OBSFPSStatistics, OBSFPSStatistics)
    VN_NOTIFYING_FIELD(bool, sliderManualMode, SliderManualMode)
    VN_NOTIFYING_FIELD(bool, sliderManualExpanded, SliderManualExpanded)
    VN_NOTIFYING_FIELD(QString, deviceName, DeviceName)

signals:
    // The signals down to deviceNameChanged are the NOTIFY side of the properties. QML bindings
    // re-read a property when its signal fires, so a value changed without it stays stale on
    // screen.
    void VNAPPNAMEChanged(QString value);
    void mainWindowShowChanged(bool value);
    void mainWindowMinimizedChanged(bool value);
    void mainWindowRectChanged(QRect value);
    void mainWindowWidthChanged(int value);
    void previewScaleChanged(float value);
    void devicePixelRatioChanged(double value);
    void OBSCanvasFPSChanged(int value);
    void OBSRenderingMSChanged(double value);
    void OBSFPSIntervalChanged(double value);
    void OBSFPSStatisticsChanged(double value);
    void sliderManualModeChanged(bool value);
    void sliderManualExpandedChanged(bool value);
    void deviceNameChanged(QString value);
    // From here on no signal belongs to a property. Apart from the active menu and the canvas
    // resolution the hub keeps no last value, so a listener that connects late has missed what was
    // sent before.
    void sigAppQuit();
    void sigCameraAccessDisabled();
    void cameraChanged(int camIndex);
    void cameraSelected(int camIndex);
    // The new index comes first and the old one second. Both are uint, so a swapped call still
    // compiles.
    void selectedCameraChanged(uint newCamIndex, uint oldCamIndex);
    void enableVirtualDevice(bool enabled);
    void resolutionChanged(QString resolution);
    // Carries a number where resolutionChanged carries text; they are two separate signals, and
    // neither triggers the other here.
    void resolutionChangedToSetting(int resolution);
    void avInputParamsChanged(uint camIndex);
    void inputResolutionChanged(uint camIndex, bool isPortrait);
    void sigClockwiseBtn(uint camIndex, float degree);
    void sigVerticalFlipToggled(uint camIndex, bool isChecked);
    void sigHorizontalFlipToggled(uint camIndex, bool isChecked);
    void directionChanged(uint camIndex, bool isVertical);
    void sigGeometryChanged(uint camIndex, QPointF Point, float Scale);
    // The signature does not fix what the QVariant holds, so emitter and receiver have to agree on
    // the type; a mismatch shows up only at run time.
    void sigManualWhiteBoardChecked(uint deviceIndex, QVariant pointData);
    void sigWhiteBoardToggled(uint deviceIndex, bool checked);
    void sigScalingFactorChanged(uint deviceIndex, double scale);
    void speakerChanged(QAudioDevice info);
    void macMonitorUnavailableChanged(bool unavailable);
    void systemDefaultSpeakerChanged(QString speaker);
    void sigOutputDeviceCountChanged();
    void sigToogleHotKeyOpen(bool open);
    void sigVolumeChanged(uint micDeviceIndex, int leftVolume, int rightVolume);
    void sigUvcReset(int camIndex);
    void sigShowGuide();
    void sigToSceneSetting();
    void sigToOutSetting();
    void sigSetPresetPos(QString objName);
    void sigResetPresetPos(QString objName);
    void sigUpdateRelativePos(CloudPlatformDirect direct, float toPos);
    // Three floats in the order yaw, pitch, roll. The direction codes of sigUpdateRelativePos
    // start with pitch instead, so the order is easy to mix up.
    void sigUpdateJoystickPos(float yawPos, float pitchPos, float rollPos);
    // The default lets a sender report a bare result, as in sigAIModelResp(false); listeners then
    // receive an empty content string.
    void sigAIModelResp(bool isSuccessful, QString content = QString());
    void sigZoomRatioChanged(float ratio);
    void sigWhiteBoardStatus(bool isEnabled);
    void sigWindowMinimized(bool isMin);
    void sigWindowActivated(bool isMin);
    void sigCompleteWhiteBoard();
    void sigWhiteBoardEnabled(bool isEnabled);
    void sigDeskModeEnabled(bool isEnabled);
    void sigDeskModeStatus(bool isEnabled);
    void sigDeskModeToSetting(bool isEnabled);
    void sigMainWindowsResize(bool isStart);
    void sigResetPoint();
    void sigDeviceConnected();
    void sigAllDeviceRemoved();
    void sigHotkeyRefreshActivedWin();
    void sigRefreshActivedWin();
    void sigFollowModeOpen();
    void wifiNameReady(QString ssid);
    void wifiEncryptReady(bool encrypted);
    void activeMenuChanged(QString activeKey);
    void deviceCountChanged(int deviceCount);
    void OBSCanvasResolutionChanged(std::pair<int, int> resolution);
    void sigPresetResolutionFpsChanged(uint camIndex, int resWidth, int resHeight, float fps);
    // Addresses the device by a string key, while the signal before it uses a camera index, so a
    // listener to both has to map one to the other.
    void sigDeviceCaptureFpsChanged(QString deviceKey, float fps);
    void sigWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);
    void sigMainWindowWidthChange(int widthDelta);
    void sigShowBetaVersionNotice(QString deviceName);
    void sigShowNotSupportDeviceNotice(QString deviceName);
    void sigShowRemoteControlTips(QString tipsKey);
    // Another address answered for a connected network camera; that address is not linked.
    // bound: the camera is bound to its MAC (else the notice says how to make it so).
    void sigShowNetDeviceConflict(QString deviceName, QString knownAddress, QString otherAddress, bool bound);
    // A host with another MAC answered as a saved network camera and was not connected.
    void sigShowNetDeviceImpostor(QString deviceName, QString otherAddress, QString otherMac);
    // A factory reset asked from outside the device page (the remote's restore key) waits for the user.
    void sigConfirmFactoryReset(QString deviceKey);
    // Device first, position second; both are strings, so the compiler does not catch a swap.
    void sigRemoteAppliedPresetPos(QString deviceKey, QString presetPosKey);

private:
    QString VNAPPNAME_ = QStringLiteral("VANTREL STUDIO");
    bool mainWindowShow_ = false;
    bool mainWindowMinimized_ = false;
    // A default QRect is null, with width and height 0, until a geometry is set. It is stored
    // apart from mainWindowWidth_, which starts at 1440.
    QRect mainWindowRect_;
    int mainWindowWidth_ = 1440;
    // Stays 0 until the first set, so it is no usable factor or divisor before previewScaleChanged
    // has fired.
    float previewScale_ = 0;
    double devicePixelRatio_ = 1.0;
    int OBSCanvasFPS_ = 30;
    double OBSRenderingMS_ = 0;
    double OBSFPSInterval_ = 0;
    double OBSFPSStatistics_ = 0;
    bool sliderManualMode_ = false;
    // True from the start although manual mode is off, so this flag alone does not tell that the
    // slider is in manual mode.
    bool sliderManualExpanded_ = true;
    QString deviceName_;
    QString activeMenu_;
    std::pair<int, int> obsCanvasResolution_{1920, 1080};
};
