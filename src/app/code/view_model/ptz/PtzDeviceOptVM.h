/*
 * Gives QML one object to bind to for a camera's operation pages, while the logic sits in feature
 * objects held here by value. Control comes in through the invokable methods and property setters
 * and goes on to the matching feature. Device events come in through the slots, most with a device
 * key saying which camera they concern. A feature that changes its state emits one of this
 * object's signals, and QML then reads the bound property again through its getter. The features
 * share one context object, which has to exist before them and outlive them.
 */
#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"
#include "ObjectTrackRetargetGuard.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceName.h"
#include "PtzDeviceSettings.h"
#include "PtzFillLight.h"
#include "PtzFocusMetering.h"
#include "PtzGimbal.h"
#include "PtzIndicators.h"
#include "PtzObjectTracking.h"
#include "PtzOptionLists.h"
#include "PtzPeers.h"
#include "PtzPresets.h"
#include "PtzTrackMath.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// A forward declaration is enough because the registry appears here only as a constructor pointer.
// The feature classes are members by value, so their headers must be included in full.
class VideoDeviceManage;

// The view model of the controlled camera's device-operation pages ("ptzDeviceOptVM"):
// option lists, plain device commands, object tracking over the preview and the
// device name. Every command goes through the peers; every state comes from the
// registry. GUI thread only.
//
// It declares what QML and the program see and follows the controlled device; the
// work is done by one class per feature, which it owns and forwards its members to.
class PtzDeviceOptVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ListItemConfig*> deviceModeOptions READ deviceModeOptions WRITE setDeviceModeOptions NOTIFY
                   deviceModeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> privacyTimeOptions READ privacyTimeOptions WRITE setPrivacyTimeOptions NOTIFY
                   privacyTimeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> musicModeOptions READ musicModeOptions WRITE setMusicModeOptions NOTIFY
                   musicModeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> denoiseModeOptions READ denoiseModeOptions WRITE setDenoiseModeOptions NOTIFY
                   denoiseModeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> autoPowerOffTimeOptions READ autoPowerOffTimeOptions WRITE
                   setAutoPowerOffTimeOptions NOTIFY autoPowerOffTimeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> brightnessOptions READ brightnessOptions WRITE setBrightnessOptions NOTIFY
                   brightnessOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> singleClickOptionsOfPower READ singleClickOptionsOfPower WRITE
                   setSingleClickOptionsOfPower NOTIFY singleClickOptionsOfPowerChanged)
    Q_PROPERTY(QList<ListItemConfig*> meterModeOptions READ meterModeOptions WRITE setMeterModeOptions NOTIFY
                   meterModeOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> focusModeOptions READ focusModeOptions WRITE setFocusModeOptions NOTIFY
                   focusModeOptionsChanged)
    Q_PROPERTY(int focusModeIntent READ focusModeIntent NOTIFY focusModeIntentChanged)
    Q_PROPERTY(int meterModeIntent READ meterModeIntent NOTIFY meterModeIntentChanged)
    Q_PROPERTY(bool meterFollowsFocus READ meterFollowsFocus NOTIFY meterFollowsFocusChanged)
    Q_PROPERTY(bool wbFineTuneSupported READ wbFineTuneSupported NOTIFY wbFineTuneSupportedChanged)
    Q_PROPERTY(bool spotMeteringActive READ spotMeteringActive NOTIFY spotMeteringActiveChanged)
    Q_PROPERTY(QVariantMap focusAreaData READ focusAreaData NOTIFY focusAreaDataChanged)
    Q_PROPERTY(QList<ListItemConfig*> ledIndicatorColorOptions READ ledIndicatorColorOptions WRITE
                   setLedIndicatorColorOptions NOTIFY ledIndicatorColorOptionsChanged)
    Q_PROPERTY(QList<QJsonObject> ledBrightnessCascadingOptions READ ledBrightnessCascadingOptions WRITE
                   setLedBrightnessCascadingOptions NOTIFY ledBrightnessCascadingOptionsChanged)
    Q_PROPERTY(QVariantList presetPosGroupData READ presetPosGroupData NOTIFY presetPosListChanged)
    Q_PROPERTY(QString presetPosKey READ presetPosKey NOTIFY presetPosKeyChanged)
    Q_PROPERTY(QVariantMap powerOnPosData READ powerOnPosData NOTIFY powerOnPosDataChanged)
    Q_PROPERTY(bool hasPowerOnPos READ hasPowerOnPos NOTIFY powerOnPosDataChanged)
    Q_PROPERTY(bool supportsPowerOnPos READ supportsPowerOnPos NOTIFY powerOnPosDataChanged)
    Q_PROPERTY(QVariantList gimbalModeOptions READ gimbalModeOptions NOTIFY gimbalModeOptionsChanged)
    Q_PROPERTY(
        QVariantList gimbalFollowSpeedOptions READ gimbalFollowSpeedOptions NOTIFY gimbalFollowSpeedOptionsChanged)
    Q_PROPERTY(bool stabilizePitchOnly READ stabilizePitchOnly NOTIFY stabilizePitchOnlyChanged)
    Q_PROPERTY(bool gimbalProtectExiting READ gimbalProtectExiting WRITE setGimbalProtectExiting NOTIFY
                   gimbalProtectExitingChanged)
    Q_PROPERTY(int deviceModeSelectedValue READ deviceModeSelectedValue NOTIFY deviceModeSelectedValueChanged)
    Q_PROPERTY(float wirelessGainMin READ wirelessGainMin WRITE setWirelessGainMin NOTIFY wirelessGainMinChanged)
    Q_PROPERTY(float wirelessGainMax READ wirelessGainMax WRITE setWirelessGainMax NOTIFY wirelessGainMaxChanged)
    Q_PROPERTY(QString deviceNameError READ deviceNameError WRITE setDeviceNameError NOTIFY deviceNameErrorChanged)
    Q_PROPERTY(bool vizaTrackingActive READ vizaTrackingActive NOTIFY vizaTrackingActiveChanged)
    Q_PROPERTY(bool vizaTrackingLost READ vizaTrackingLost NOTIFY vizaTrackingLostChanged)
    Q_PROPERTY(bool vizaInteractionEnabled READ vizaInteractionEnabled NOTIFY vizaInteractionEnabledChanged)
    Q_PROPERTY(bool vizaGuideVisible READ vizaGuideVisible NOTIFY vizaGuideVisibleChanged)
    Q_PROPERTY(QList<ListItemConfig*> fillLightColorTempOptions READ fillLightColorTempOptions WRITE
                   setFillLightColorTempOptions NOTIFY fillLightColorTempOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> fillLightAmbientColorOptions READ fillLightAmbientColorOptions WRITE
                   setFillLightAmbientColorOptions NOTIFY fillLightAmbientColorOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> morrinLightColorOptions READ morrinLightColorOptions WRITE
                   setMorrinLightColorOptions NOTIFY morrinLightColorOptionsChanged)
    Q_PROPERTY(bool fillLightShowAmbientColors READ fillLightShowAmbientColors WRITE setFillLightShowAmbientColors
                   NOTIFY fillLightShowAmbientColorsChanged)
    Q_PROPERTY(int fillLightHighlightedMode READ fillLightHighlightedMode WRITE setFillLightHighlightedMode NOTIFY
                   fillLightHighlightedModeChanged)
    Q_PROPERTY(bool fillLightBreathingActive READ fillLightBreathingActive WRITE setFillLightBreathingActive NOTIFY
                   fillLightBreathingActiveChanged)
    Q_PROPERTY(int fillLightFavoriteColorsMax READ fillLightFavoriteColorsMax CONSTANT)

public:
    // These constants repeat the values of the feature classes under this class's name, so code
    // that uses the view model need not name a feature class. Change a time in the feature class:
    // the value here follows at compile time and the two cannot drift apart.
    static constexpr qint64 kWeakNetworkToastMs = PtzObjectTracking::kWeakNetworkToastMs;
    static constexpr qint64 kElectricToastMs = PtzIndicators::kElectricToastMs;
    static constexpr qint64 kGimbalProtectExitMs = PtzGimbal::kGimbalProtectExitMs;

    // Also the value behind the fillLightFavoriteColorsMax property, so QML and C++ work with the
    // same limit.
    static constexpr int kFillLightFavoriteColorsMax = PtzFillLight::kFillLightFavoriteColorsMax;

    // The models with a fill light.
    static bool isFillLightCapableDevice(DeviceType type);
    // Static, like the other model and colour helpers here, so it can be asked about a type
    // without a view model or a connected camera.
    static bool isOrvelLXDevice(DeviceType type);
    // Whether a light's firmware is newer than "1.0.22" (a leading "v" is not part of the number).
    static bool checkOrvelLightNewFirmware(const QString& version);
    // The light's colour text "H,S,L" (hue 0..360, saturation and lightness 0..100).
    static QString quantizeColorToHslStr(const QColor& color);
    // Reads "H,S,L"; the numbers are written whenever there are three parts, valid or not.
    static bool parseHslStr(const QString& text, int& h, int& s, int& l);

    // clock: the retarget guard's timer and the weak-network notice's times.
    PtzDeviceOptVM(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock = vn::Clock::wall(),
                   QObject* parent = nullptr);
    // After this body the feature members are destroyed, last declared first, and the QObject base
    // goes last. Child objects and remaining connections are therefore still there while the
    // features are being torn down, because QObject's own destructor is what removes them.
    ~PtzDeviceOptVM() override;

    // The list comes back by value but holds plain pointers, so the copy refers to the same items
    // as the original. Changing an item through it is seen by everyone who shows that item, while
    // the list's own changed signal says nothing about such an edit.
    QList<ListItemConfig*> deviceModeOptions() const;
    QList<ListItemConfig*> privacyTimeOptions() const;
    QList<ListItemConfig*> musicModeOptions() const;
    QList<ListItemConfig*> denoiseModeOptions() const;
    QList<ListItemConfig*> autoPowerOffTimeOptions() const;
    QList<ListItemConfig*> brightnessOptions() const;
    QList<ListItemConfig*> singleClickOptionsOfPower() const;
    // Declared as the property's WRITE function, so an assignment in QML ends up here too. The
    // signal named in NOTIFY is what makes bindings read the list again; a list replaced without
    // it would leave the page showing the old items.
    void setDeviceModeOptions(const QList<ListItemConfig*>& v);
    void setPrivacyTimeOptions(const QList<ListItemConfig*>& v);
    void setMusicModeOptions(const QList<ListItemConfig*>& v);
    void setDenoiseModeOptions(const QList<ListItemConfig*>& v);
    void setAutoPowerOffTimeOptions(const QList<ListItemConfig*>& v);
    void setBrightnessOptions(const QList<ListItemConfig*>& v);
    void setSingleClickOptionsOfPower(const QList<ListItemConfig*>& v);

    QList<ListItemConfig*> meterModeOptions() const;
    QList<ListItemConfig*> focusModeOptions() const;
    void setMeterModeOptions(const QList<ListItemConfig*>& v);
    void setFocusModeOptions(const QList<ListItemConfig*>& v);
    // Kept apart from the option lists: the list says what can be picked, this number what is
    // picked. QML can read it but not assign it, as the property has no WRITE.
    int focusModeIntent() const;
    int meterModeIntent() const;
    bool meterFollowsFocus() const;
    bool wbFineTuneSupported() const;
    // This setter and the next three are for C++ callers. They are neither invokable nor slots,
    // and their properties declare no WRITE, so a page cannot force these values and has to go
    // through a command such as changeFocusMode.
    void setFocusModeIntent(int v);
    void setMeterModeIntent(int v);
    void setMeterFollowsFocus(bool v);
    void setWbFineTuneSupported(bool v);
    // There is no setter for this or for focusAreaData in this class. Both are results of the
    // metering work, and pages follow them through their changed signals.
    bool spotMeteringActive() const;
    QVariantMap focusAreaData() const;

    QList<ListItemConfig*> ledIndicatorColorOptions() const;
    void setLedIndicatorColorOptions(const QList<ListItemConfig*>& v);
    QList<QJsonObject> ledBrightnessCascadingOptions() const;
    // Takes JSON objects where the other option setters take ListItemConfig pointers. These are
    // values, so the list carries its own data and has no item lifetime to look after.
    void setLedBrightnessCascadingOptions(const QList<QJsonObject>& v);

    // Its NOTIFY signal is presetPosListChanged, which does not follow the property's name. Code
    // that alters this data has to emit that signal or the preset list on the page stays as it
    // was.
    QVariantList presetPosGroupData() const;
    // Callable from C++ only: the property is read-only for QML, which changes presets through the
    // add, update and delete commands.
    void setPresetPosGroupData(const QVariantList& v);
    QString presetPosKey() const;
    // This and the two flags after it share the signal powerOnPosDataChanged. One emission
    // refreshes all three, so it is also due when only the support flag changes, for instance
    // after a switch to another model, even if the position data is the same.
    QVariantMap powerOnPosData() const;
    bool hasPowerOnPos() const;
    bool supportsPowerOnPos() const;
    static constexpr float kShortPressStep = PtzPresets::kShortPressStep;
    static constexpr float kLongPressStep = PtzPresets::kLongPressStep;

    QVariantList gimbalModeOptions() const;
    QVariantList gimbalFollowSpeedOptions() const;
    // Read-only for QML, unlike gimbalProtectExiting below, which a page may set as well.
    bool stabilizePitchOnly() const;
    bool gimbalProtectExiting() const;
    void setGimbalProtectExiting(bool v);

    int deviceModeSelectedValue() const;
    // The two ends of the gain range are separate properties with separate signals. Setting a new
    // range takes two calls, and a binding that uses both can be evaluated in between. Going from
    // 0..10 to 20..30 minimum first, it would briefly see 20..10; setting the maximum first passes
    // through 0..30 instead.
    float wirelessGainMin() const;
    float wirelessGainMax() const;
    void setWirelessGainMin(float v);
    void setWirelessGainMax(float v);
    QString deviceNameError() const;
    // Writable from QML, so a page can set or replace the text itself as well as show what the
    // naming code put there.
    void setDeviceNameError(const QString& v);

    bool vizaTrackingActive() const;
    bool vizaTrackingLost() const;
    bool vizaInteractionEnabled() const;
    bool vizaGuideVisible() const;

    // Device commands; "" stands for the controlled device.
    Q_INVOKABLE void changeMusicMode(QString deviceKey, int mode);
    // Like the other device commands, this returns nothing, so the call itself does not tell
    // whether the camera took the value. A page should follow the state that comes back rather
    // than assume success.
    Q_INVOKABLE void changeDenoiseMode(QString deviceKey, int mode);
    Q_INVOKABLE void changeIsHdrOpen(QString deviceKey, bool isOpen);
    Q_INVOKABLE void changeIsLowLightOpen(QString deviceKey, bool isOpen);
    Q_INVOKABLE void changeAutoPowerOffTime(QString deviceKey, int mode);
    Q_INVOKABLE void changeIsPowerOnWhenUsbConnect(QString deviceKey, bool isOpen);
    // The value is one byte, 0 to 255. QML numbers are wider, so the page has to pass something
    // within that range; 256 does not fit and would not arrive as 256.
    Q_INVOKABLE void changeSingleClickOfPower(QString deviceKey, uchar val);
    Q_INVOKABLE void changePrivacyTime(QString deviceKey, int mode);
    Q_INVOKABLE void changeIsOpenPalmGesture(QString deviceKey, bool isOpen);
    Q_INVOKABLE void changeIsOpenYesGesture(QString deviceKey, bool isOpen);
    Q_INVOKABLE void resetCloud(QString deviceKey);
    Q_INVOKABLE void restoreEffectParams(QString deviceKey);
    Q_INVOKABLE void resetFactory(QString key);

    // The value is a QVariant because it comes from QML without a fixed C++ type, so it has to be
    // converted to a mode before use. There is no device key to pass, unlike the commands above.
    Q_INVOKABLE void applyDeviceModeSelection(QVariant inputSelectedValue);

    Q_INVOKABLE void changeFocusMode(QString deviceKey, int mode);
    Q_INVOKABLE void changeMeterMode(QString deviceKey, int mode);
    // The default for itemIndex makes moc register a four-argument form as well, so QML may leave
    // the index out and gets 0. The box is passed as left, top, width and height; all four are
    // doubles, so a swapped pair is not caught by the compiler.
    Q_INVOKABLE void setFocusMeteringAreaFromUI(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex = 0);
    Q_INVOKABLE void setMeteringArea(double nx, double ny, double nw, double nh);
    Q_INVOKABLE void setFocusArea(double nx, double ny, double nw, double nh);
    // Takes a value on the page's scale, as uiVal says. Whether a page should offer it is told by
    // wbFineTuneSupported, which depends on the device.
    Q_INVOKABLE void changeWbFineTune(QString deviceKey, int uiVal);

    Q_INVOKABLE void changeGimbalMode(QString deviceKey, int mode);
    Q_INVOKABLE void changeGimbalFollowSpeed(QString deviceKey, int level);
    Q_INVOKABLE void changeRollAxis(QString deviceKey, int angle);
    // Leaving protection is not instantaneous for the page: gimbalProtectExiting is the state to
    // bind to, and kGimbalProtectExitMs the time that belongs to it.
    Q_INVOKABLE void exitGimbalProtect(QString deviceKey);
    Q_INVOKABLE void changeDevicePlacementOrientation(QString deviceKey, int orientation);
    Q_INVOKABLE void changeReversePTZ(QString deviceKey, bool isReverse);
    Q_INVOKABLE void changeIsAutoRotateWhenUpDown(QString deviceKey, bool isAuto);
    Q_INVOKABLE void changeUvcVideoDirection(QString deviceKey, int dir);
    Q_INVOKABLE void changeUnionRemote(QString deviceKey);

    Q_INVOKABLE void changePresetPosKey(QString deviceKey, QString presetPosKey);
    Q_INVOKABLE void addPresetPos();
    // Both arguments are strings, device first and preset second. Swapped, they still compile and
    // run, but name a device and a preset that do not exist.
    Q_INVOKABLE void updatePresetPos(QString deviceKey, QString presetPosKey);
    Q_INVOKABLE void deletePresetPos(QString deviceKey, QString presetPosKey);
    Q_INVOKABLE void updateJoystickPos(QString deviceKey, float yawPos, float pitchPos, float rollPos);
    // QML looks invokable methods up by name at run time. Renaming one here compiles without
    // complaint and breaks the page that calls it, so a rename has to include the QML callers.
    Q_INVOKABLE void updateRelativePosForPresss(QString deviceKey, int direction, bool isLongPress);
    Q_INVOKABLE void setPowerOnPos();
    Q_INVOKABLE void updatePowerOnPos();
    Q_INVOKABLE void clearPowerOnPos();

    Q_INVOKABLE void changeLedIndicatorColor(QString deviceKey, int color);
    // type: the LED (LedIndicatorType) as QML passes it, a plain number.
    Q_INVOKABLE void changeLedLight(QString deviceKey, int type, quint8 val);
    Q_INVOKABLE void changeStatusLight(QString deviceKey, quint8 val);
    Q_INVOKABLE void changeBatteryLight(QString deviceKey, quint8 val);
    Q_INVOKABLE void applyStatusLightSelection(QString deviceKey, quint8 val);
    // Neither this method nor sigNeedConfirmTurnOffLed carries an argument. The choice that awaits
    // an answer therefore has to be remembered on the C++ side between the signal and this call;
    // the page only says yes.
    Q_INVOKABLE void confirmTurnOffLed();

    // Needs a whole box, whereas confirmVizaTrackPoint gets by with a position and no size. Both
    // return nothing; the course of tracking is told by the viza properties and signals.
    Q_INVOKABLE void confirmVizaTrackTarget(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex = 0);
    Q_INVOKABLE void confirmVizaTrackPoint(double uiNx, double uiNy, int itemIndex = 0);
    Q_INVOKABLE void exitVizaTracking();
    Q_INVOKABLE void dismissVizaGuide();

    // The device's answer comes separately, through onSetDeviceAliasResult, so a return from this
    // call does not mean the name has been stored.
    Q_INVOKABLE void changeCustomDeviceName(QString deviceKey, QString name);
    Q_INVOKABLE void resetToFactoryName(QString deviceKey);

    // Option lists in the current language; the "ForDevice" forms build a model's
    // variant or the standard list.
    void initDeviceModeOptions();
    // The init methods are plain public functions, open to C++ but not to QML, which sees the
    // outcome through the option properties.
    void initMusicModeOptions();
    void initDenoiseModeOptions();
    void initPrivacyTimeOptions();
    void initAutoPowerOffTimeOptions();
    void initBrightnessOptions();
    void initSingleClickOptionsOfPower();
    void initDeviceModeOptionsForDevice(DeviceType type);
    void initMusicModeOptionsForDevice(DeviceType type);
    void initPrivacyTimeOptionsForDravikDevices(DeviceType type);
    void initMeterModeOptions();
    void initFocusModeOptions();
    void filterMeterOptions(DeviceType type);
    void filterFocusOptions(DeviceType type);
    // The configuration is optional and may be empty, for example when none is known yet for the
    // device, so its value must not be read without a check.
    void syncInitialMeterMode(QString deviceKey, std::optional<DeviceCtrlConfig> config);
    bool isMeterBoundToCenterDevice(QString deviceKey) const;
    void initLedBrightnessCascadingOptions();
    void updateLedIndicatorColorOptions(DeviceType type);
    void tryShowElectricEnoughToast(QString deviceKey);

    // The controlled device's stored mode; -1 when none.
    int currentDeviceMode() const;

    // Takes the tracking mode along with the box, and itemIndex has no default here, so a C++
    // caller must state it. Not invokable: pages use the two confirm methods instead.
    void sendVizaTrackRequest(ObjectTrackMode mode, double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex);
    void setVizaTrackMode(ObjectTrackMode mode);
    void clearVizaTrackingLocalState();
    bool supportsObjectTrackingTargetId() const;
    bool isTrackingModeActive() const;
    bool isObjectTracking() const;
    bool isObjectTrackReportEnabled() const;
    void centerSoftZoomCropOnTrackingActivated();

    // Hands out the guard itself, read-only, and not a copy. A caller sees later changes through
    // the reference and must not keep it longer than this view model lives.
    const ObjectTrackRetargetGuard& retargetGuard() const;

    // Fill light.
    QList<ListItemConfig*> fillLightColorTempOptions() const;
    QList<ListItemConfig*> fillLightAmbientColorOptions() const;
    QList<ListItemConfig*> morrinLightColorOptions() const;
    void setFillLightColorTempOptions(const QList<ListItemConfig*>& v);
    void setFillLightAmbientColorOptions(const QList<ListItemConfig*>& v);
    void setMorrinLightColorOptions(const QList<ListItemConfig*>& v);
    bool fillLightShowAmbientColors() const;
    int fillLightHighlightedMode() const;
    bool fillLightBreathingActive() const;
    void setFillLightShowAmbientColors(bool v);
    void setFillLightHighlightedMode(int v);
    void setFillLightBreathingActive(bool v);
    // The property is marked CONSTANT and has no NOTIFY, so QML does not expect it to change. That
    // holds because the value is a compile-time constant; a limit that varied by device would need
    // a signal.
    int fillLightFavoriteColorsMax() const { return kFillLightFavoriteColorsMax; }

    Q_INVOKABLE void changeFillLightEnabled(QString deviceKey, bool enabled);
    Q_INVOKABLE void changeFillLightColorTemp(QString deviceKey, int colorTemp);
    Q_INVOKABLE void changeFillLightAmbientEnabled(QString deviceKey, bool enabled);
    Q_INVOKABLE void changeFillLightAmbientColor(QString deviceKey, int color);
    // Brightness travels with a colour temperature because the permitted range is asked for per
    // temperature, through getFillLightBrightnessRange. A brightness picked for one temperature
    // may lie outside the range of another.
    Q_INVOKABLE void changeFillLightBrightness(QString deviceKey, int brightness, int colorTemp);
    Q_INVOKABLE QVariantMap getFillLightBrightnessRange(int colorTemp) const;
    // Takes the colour as text, not as a QColor. In the "H,S,L" form, hue 210 with saturation 50
    // and lightness 40 is "210,50,40".
    Q_INVOKABLE void changeFillLightPaletteHsl(QString deviceKey, QString hslStr);
    Q_INVOKABLE void changeFillLightBreathingEnabled(QString deviceKey, bool enabled);
    Q_INVOKABLE void changeFillLightPowerOnEffectEnabled(QString deviceKey, bool enabled);
    // hexColor: the colour the page shows; true when a save was sent.
    Q_INVOKABLE bool addFillLightFavoriteColor(QString hexColor);
    // The display colour of a favourite that is an ambient preset; empty otherwise.
    Q_INVOKABLE QString getFillLightFavoriteUiColor(QString hslStr) const;
    // Identified by the colour text and not by the hex value given to addFillLightFavoriteColor. A
    // page therefore has to keep a favourite's own text next to the colour it draws.
    Q_INVOKABLE void removeFillLightFavoriteColor(QString hslStr);

    // checkOrvelLightNewFirmware yields such a flag, and its comparison is strict: "v1.0.22" gives
    // false, because the number equals the limit, while "1.0.23" gives true.
    void initFillLightColorTempOptions(bool newFirmware);
    void initFillLightAmbientColorOptions(bool newFirmware);
    void initMorrinLightColorOptions();
    void initOrvelLXLightModeOptions();
    void updateFillLightOptionsForDevice(QString deviceKey);
    void updateFillLightUIState(int lightMode, bool breathingEnabled);
    void resendBreathingIfEnabled(QString deviceKey);

signals:
    // In Qt 5 and later signals are public functions, which is what lets a feature class emit them
    // on this object. A NOTIFY signal may carry the new value as its one parameter, as here, or
    // nothing, as with focusModeIntentChanged.
    void deviceModeOptionsChanged(QList<ListItemConfig*> value);
    void privacyTimeOptionsChanged(QList<ListItemConfig*> value);
    void musicModeOptionsChanged(QList<ListItemConfig*> value);
    void denoiseModeOptionsChanged(QList<ListItemConfig*> value);
    void autoPowerOffTimeOptionsChanged(QList<ListItemConfig*> value);
    void brightnessOptionsChanged(QList<ListItemConfig*> value);
    void singleClickOptionsOfPowerChanged(QList<ListItemConfig*> value);
    void meterModeOptionsChanged(QList<ListItemConfig*> value);
    void focusModeOptionsChanged(QList<ListItemConfig*> value);
    void focusModeIntentChanged();
    void meterModeIntentChanged();
    void meterFollowsFocusChanged();
    void wbFineTuneSupportedChanged();
    void spotMeteringActiveChanged();
    void focusAreaDataChanged();
    void gimbalModeOptionsChanged();
    void gimbalFollowSpeedOptionsChanged();
    void stabilizePitchOnlyChanged();
    void gimbalProtectExitingChanged(bool value);
    void presetPosListChanged();
    void presetPosKeyChanged();
    void powerOnPosDataChanged();
    void ledIndicatorColorOptionsChanged(QList<ListItemConfig*> value);
    void ledBrightnessCascadingOptionsChanged(QList<QJsonObject> value);
    void sigNeedConfirmTurnOffLed();
    void sigShowElectricEnoughToast();
    void deviceModeSelectedValueChanged();
    void wirelessGainMinChanged(float value);
    void wirelessGainMaxChanged(float value);
    void deviceNameErrorChanged(QString value);

    void vizaTrackingActiveChanged();
    void vizaTrackingLostChanged();
    void vizaInteractionEnabledChanged();
    void vizaGuideVisibleChanged();
    // Uses double and int where onObjectTrackReport receives float and quint8. The wider types
    // match QML's numbers, and the conversion loses nothing.
    void sigVizaTrackingResult(double nx, double ny, double nw, double nh, int objId, double conf);
    void sigVizaTrackingResultInvalidated();
    void sigVizaTrackingExited();
    void sigVizaTrackingFailed();
    void sigVizaTrackTargetFailed();
    void sigShowWeakNetworkToast();

    void fillLightColorTempOptionsChanged(QList<ListItemConfig*> value);
    void fillLightAmbientColorOptionsChanged(QList<ListItemConfig*> value);
    void morrinLightColorOptionsChanged(QList<ListItemConfig*> value);
    void fillLightShowAmbientColorsChanged(bool value);
    void fillLightHighlightedModeChanged(int value);
    void fillLightBreathingActiveChanged(bool value);
    void sigShowFillLightFavoriteExistToast();

public slots:
    void onObjectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                             float conf);
    // A refusal by the device arrives here, some time after the request, with the mode it was
    // about and a one-byte code.
    void onSetObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    // Names the device by number, where the other slots in this group use a key. It must be
    // matched against an index, such as the quint32 that stands beside the key in
    // onControlledDeviceChanged, and not against a device key.
    void onWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);
    void onElectricSupplyStaChanged(QString deviceKey, bool insufficient);
    void onDevicePresetPosListChanged(QString deviceKey, QList<PresetPosConfig> presetPosList);
    void onRemoteAppliedPresetPos(QString deviceKey, QString presetPosKey);
    // Brings the key but no position, so the new data has to be fetched from where it is kept.
    void onPowerOnPosChanged(QString deviceKey);

private slots:
    // The items hold text already translated, so a language change does not reach them by itself;
    // the lists have to be built again.
    void retranslateOptions();
    // Without a second argument oldDevice is an empty string and 0, meaning no earlier device.
    // That allows a call with just the current device when there is nothing to switch from.
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {});
    // An empty optional means there is no microphone information, which has to be handled apart
    // from information with default values.
    void onDeviceMicInfoChanged(QString deviceKey, std::optional<DeviceMicInfo> info);
    // The controlled device can change between the request and this answer, so the key has to be
    // compared before the result is shown as that of the current page.
    void onSetDeviceAliasResult(QString deviceKey, bool success);
    void onSupportWbFineTuneChanged(QString deviceKey, bool supported);

private:
    void initOptionLists(bool withPrivacyTimes);
    // This and the next method are not slots. They can be reached by a direct call, a lambda or a
    // member-pointer connection, but not by a string-based SLOT() one.
    void onDeviceConnectedStaChanged(const QString& deviceKey, ConnectedSta sta);
    void onDeviceCtrlConfigChanged(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config);

    // The feature classes, in the order they are made; each tells its changes by this
    // object's signals, through the context.
    PtzDeviceContext context_;
    // C++ builds members in the order of declaration, whatever an initialiser list says, and
    // destroys them in reverse. Keep context_ first: moved below a feature, it would be handed
    // over before it is built and destroyed while that feature still exists. A feature that needs
    // another one in its constructor must likewise come after it.
    PtzOptionLists options_;
    PtzDeviceSettings settings_;
    PtzGimbal gimbal_;
    PtzObjectTracking tracking_;
    PtzFocusMetering focus_;
    PtzPresets presets_;
    PtzIndicators indicators_;
    PtzDeviceName name_;
    PtzFillLight fillLight_;
};
