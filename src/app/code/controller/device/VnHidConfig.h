#pragma once

#include "HidDeviceParams.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

// Subject-tracking framing mode.
enum class SmartComposition : qint32 {
    None = 0,
    Face = 1,
    HalfBody = 2,
    FullBody = 3,
};

// How the camera chooses its focus (and metering) point.
enum class FocusWay : qint32 {
    None = 0,
    Face = 1,
    Center = 2,
    Custom = 3,
};

// One entry of a name table: the JSON name, an English label and a display order.
struct VnHidNameEntry {
    QString name;
    QString label;
    int order = 0;
};

// The settings one camera keeps behind its HID channel, as the device view remembers
// them between runs. Enumerations are stored in JSON by name.
class VnHidConfig {
public:
    VnHidConfig();

    SmartComposition getSmartComposition() const { return smartComposition_; }
    void setSmartComposition(SmartComposition v) { smartComposition_ = v; }
    FocusWay getFocusWay() const { return focusWay_; }
    void setFocusWay(FocusWay v) { focusWay_ = v; }
    SquareInfo getFocusWaySquareInfo() const { return focusWaySquareInfo_; }
    void setFocusWaySquareInfo(const SquareInfo& v) { focusWaySquareInfo_ = v; }
    ReverseType getReverseType() const { return reverseType_; }
    void setReverseType(ReverseType v) { reverseType_ = v; }
    MusicMode getMusicMode() const { return musicMode_; }
    void setMusicMode(MusicMode v) { musicMode_ = v; }
    MusicMode getMusicModeForUI() const { return musicModeForUI_; }
    void setMusicModeForUI(MusicMode v) { musicModeForUI_ = v; }
    DeviceMode getDeviceMode() const { return deviceMode_; }
    void setDeviceMode(DeviceMode v) { deviceMode_ = v; }
    quint32 getPrivacyTriggerTime() const { return privacyTriggerTime_; }
    void setPrivacyTriggerTime(quint32 v) { privacyTriggerTime_ = v; }
    bool getIsHorizontalFliped() const { return isHorizontalFliped_; }
    void setIsHorizontalFliped(bool v) { isHorizontalFliped_ = v; }
    bool getIsVerticalFliped() const { return isVerticalFliped_; }
    void setIsVerticalFliped(bool v) { isVerticalFliped_ = v; }
    bool getIsAutoFliped() const { return isAutoFliped_; }
    void setIsAutoFliped(bool v) { isAutoFliped_ = v; }
    bool getIsWbLocked() const { return isWbLocked_; }
    void setIsWbLocked(bool v) { isWbLocked_ = v; }
    bool getIsEvLocked() const { return isEvLocked_; }
    void setIsEvLocked(bool v) { isEvLocked_ = v; }
    bool getIsFocusLocked() const { return isFocusLocked_; }
    void setIsFocusLocked(bool v) { isFocusLocked_ = v; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);
    void loadConfig(const QString& path);

private:
    SmartComposition smartComposition_ = SmartComposition::None;
    FocusWay focusWay_ = FocusWay::None;
    SquareInfo focusWaySquareInfo_;
    ReverseType reverseType_ = ReverseType{0};
    MusicMode musicMode_ = MusicMode{0};
    MusicMode musicModeForUI_ = MusicMode{0};
    DeviceMode deviceMode_ = DeviceMode{0};
    quint32 privacyTriggerTime_ = 0;
    bool isHorizontalFliped_ = false;
    bool isVerticalFliped_ = false;
    bool isAutoFliped_ = false;
    bool isWbLocked_ = false;
    bool isEvLocked_ = false;
    bool isFocusLocked_ = false;
    QMap<quint8, VnHidNameEntry> musicModeNames_;
    QMap<qint32, VnHidNameEntry> smartCompositionNames_;
    QMap<qint32, VnHidNameEntry> focusWayNames_;
    QMap<quint8, VnHidNameEntry> reverseTypeNames_;
};
