/*
 * Records what the PTZ view model asks of its peers, so that a test can compare plain text instead
 * of setting up expectations. Each command override turns its arguments into one line of a shared
 * list, and a test empties that list between steps to see what one step sent. The queries answer
 * from public fields that a test sets directly. Device answers go the other way: the tests emit
 * the signals inherited from PtzPeers on this same object. No command triggers an answer by
 * itself, so a test has to emit the answer it wants.
 */
#pragma once

#include "AvDeviceInfo.h"
#include "PtzPeers.h"

#include <QSet>
#include <QStringList>

#include <memory>

// Records every command as one line and answers the preview and preference queries
// from its fields.
class FakePtzPeers final : public PtzPeers {
public:
    // Enums are written as numbers and the key is written as it came. An empty key therefore
    // leaves two spaces in a row, as in "music  3", and the expected texts must keep them.
    void sendSetMusicMode(const QString& k, MusicMode m) override { log("music", k, int(m)); }
    void sendSetDenoiseMode(const QString& k, DenoiseMode m) override { log("denoise", k, int(m)); }
    void sendSetImageHdrSwitch(const QString& k, bool on) override { log("hdr", k, on); }
    void sendSetLowLightSwitch(const QString& k, bool on) override { log("lowLight", k, on); }
    void sendSetIsPowerOnWhenUsbConnect(const QString& k, bool on) override { log("powerOnUsb", k, on); }
    void sendSetAutoShutdownTime(const QString& k, TimeType t) override { log("autoOff", k, int(t)); }
    void sendSetSingleClickOfPower(const QString& k, SingleClickFunType f) override { log("click", k, int(f)); }
    void sendSetPrivacyTriggerTime(const QString& k, TimeType t) override { log("privacy", k, int(t)); }
    void sendSetGestureRecogSta(const QString& k, GestureType g, bool on) override
    {
        calls << QStringLiteral("gesture %1 %2 %3").arg(k).arg(int(g)).arg(int(on));
    }
    void resetCloud(const QString& k) override { calls << "resetCloud " + k; }
    void restoreEffectParams(const QString& k) override { calls << "restore " + k; }
    void resetFactory(const QString& k) override { calls << "factory " + k; }
    void sendSetDeviceMode(const QString& k, DeviceMode m) override { log("mode", k, int(m)); }
    void sendSetObjectTrack(const QString& k, ObjectTrackMode m, quint8 id, float x, float y, float w, float h,
                            float conf) override
    {
        // The box stays out of the line because its floats need a tolerance; a test reads it from
        // lastBox, which holds the latest call's values only.
        calls << QStringLiteral("track %1 %2 id=%3").arg(k).arg(int(m)).arg(id);
        lastBox = {x, y, w, h, conf};
    }
    void sendSetObjectTrackReport(const QString& k, bool on) override { log("report", k, on); }
    void sendGetObjectTrack(const QString& k) override { calls << "getTrack " + k; }
    void sendGetObjectTrackReport(const QString& k) override { calls << "getReport " + k; }
    void sendSetDeviceAlias(const QString& k, const QString& alias) override
    {
        // The brackets make an empty or trimmed name visible: a blank name reads "alias CAM []".
        calls << QStringLiteral("alias %1 [%2]").arg(k, alias);
    }

    void sendSetFocusMode(const QString& k, FocusMode m, const SquareInfo& s) override { square("focus", k, m, s); }
    void sendSetMeterMode(const QString& k, FocusMode m, const SquareInfo& s) override { square("meter", k, m, s); }
    void sendSetWbFineTune(const QString& k, int v) override { log("wb", k, v); }
    void sendSetLedLight(const QString& k, LedIndicatorType t, quint8 v) override
    {
        calls << QStringLiteral("led %1 %2 %3").arg(k).arg(int(t)).arg(v);
    }
    void sendSetLightRgbColor(const QString& k, LightColor c) override { log("ledColor", k, int(c)); }
    void sendSetLedLightSwitch(const QString& k, LedIndicatorType t, bool on) override
    {
        calls << QStringLiteral("lightSwitch %1 %2 %3").arg(k).arg(int(t)).arg(int(on));
    }
    void sendSetLightMode(const QString& k, RepairLightMode m) override { log("lightMode", k, int(m)); }
    void ensureLightColorType(const QString& k, LightColorType t) override { log("colorType", k, int(t)); }
    void sendSetLightBrightness(const QString& k, RepairLightMode m, quint8 b) override
    {
        calls << QStringLiteral("lightBrightness %1 %2 %3").arg(k).arg(int(m)).arg(b);
    }
    void sendSetLightPaletteColor(const QString& k, quint16 h, quint8 s, quint8 l) override
    {
        hsl("palette", k, h, s, l);
    }
    void sendSetLightBreathingSwitch(const QString& k, bool on) override { log("breathing", k, on); }
    void sendSetLightPowerOnEffectSwitch(const QString& k, bool on) override { log("powerOnEffect", k, on); }
    void sendSaveLightFavoriteColor(const QString& k, quint16 h, quint8 s, quint8 l) override
    {
        hsl("saveFavorite", k, h, s, l);
    }
    void sendDeleteLightFavoriteColor(const QString& k, quint16 h, quint8 s, quint8 l) override
    {
        hsl("deleteFavorite", k, h, s, l);
    }
    bool useNewPresetRgb() const override { return newPresetRgb; }
    bool useDeviceRgbForPresetFavorite() const override { return deviceRgbForFavorite; }
    void sendSetGimbalMode(const QString& k, GimbalMode m) override { log("gimbalMode", k, int(m)); }
    void sendSetGimbalFollowSpeed(const QString& k, GimbalFollowSpeed s) override { log("followSpeed", k, int(s)); }
    void sendSetMotorEnable(const QString& k, bool on, quint8 motor) override
    {
        // The switch comes before the motor number, so "motorEnable R47 1 0" means on for motor 0.
        calls << QStringLiteral("motorEnable %1 %2 %3").arg(k).arg(int(on)).arg(motor);
    }
    void sendSetMotorPos(const QString& k, MotorType m, float pos) override
    {
        calls << QStringLiteral("motorPos %1 %2 %3").arg(k).arg(int(m)).arg(pos);
    }
    void sendSetReverseSta(const QString& k, ReverseType t, quint8 v) override
    {
        calls << QStringLiteral("reverse %1 %2 %3").arg(k).arg(int(t)).arg(v);
    }
    void sendSetUvcVideoDir(const QString& k, quint8 dir) override { log("videoDir", k, dir); }
    void unionRemoteDevice(const QString& k) override { calls << "unionRemote " + k; }
    // The virtual flag chooses the word, and the closing 0 is a constant that fills log()'s
    // number, so an empty key gives "addPreset  0".
    void addPresetPos(const QString& k, bool v) override { log(v ? "addVirtual" : "addPreset", k, 0); }
    void updatePresetPos(const QString& k, const QString& p, bool v) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(v ? "updateVirtual" : "updatePreset", k, p);
    }
    void applyPresetPos(const QString& k, const QString& p, bool v) override
    {
        // A preset that is not virtual is recorded under the same word as sendSetMotorPos, but
        // with the preset key where that one has motor and position.
        calls << QStringLiteral("%1 %2 %3").arg(v ? "applyVirtual" : "motorPos", k, p);
    }
    void deletePresetPos(const QString& k, const QString& p) override
    {
        calls << QStringLiteral("deletePreset %1 %2").arg(k, p);
    }
    void updateJoystickPos(const QString& k, float yaw, float pitch, float roll) override
    {
        calls << QStringLiteral("joystick %1 %2 %3 %4").arg(k).arg(yaw).arg(pitch).arg(roll);
    }
    void updateRelativePos(const QString& k, CloudPlatformDirect d, float step, bool longPress) override
    {
        calls << QStringLiteral("relative %1 %2 %3 %4").arg(k).arg(int(d)).arg(step).arg(int(longPress));
    }
    void setPowerOnPos(const QString& k) override { calls << "setPowerOn " + k; }
    void clearPowerOnPos(const QString& k) override { calls << "clearPowerOn " + k; }
    QString powerOnScreenshotPath(const QString&) const override { return powerOnPath; }
    // Derived from the path, so setting powerOnPath alone changes both answers and they cannot
    // disagree.
    bool hasPowerOnPos(const QString&) const override { return !powerOnPath.isEmpty(); }
    bool supportsPowerOnPos(const QString&) const override { return powerOnSupported; }
    // Parameters count as automatic until a test puts them into manualParams. The device key is
    // ignored, so the answer is the same for each camera.
    bool isParamAuto(const QString&, FilterParamKey key) const override { return !manualParams.contains(key); }

    QList<PreviewSlot> previewItems() const override { return items; }
    int areaClipState(const QString&) const override { return clipState; }
    bool objectTrackGuideHidden() const override { return guideHidden; }

    // One preview item for the key, its info owned here.
    AvDeviceInfo* addPreview(const QString& key)
    {
        // Each info is allocated on its own, so the raw pointers held in items and by the tests
        // stay valid when the vector grows.
        infos.push_back(std::make_unique<AvDeviceInfo>());
        AvDeviceInfo* info = infos.back().get();
        info->set_deviceKey(key);
        info->set_userVisible(true);
        // A window of 1 by 1 takes in the full picture, so a box is not scaled by a crop until a
        // test sets a smaller one.
        info->set_ptzW(1.0f);
        info->set_ptzH(1.0f);
        items.append({key, info});
        return info;
    }

    QStringList take()
    {
        // Copied before clearing, so the caller keeps the lines and the next take() returns only
        // what was sent after this one.
        QStringList c = calls;
        calls.clear();
        return c;
    }

    QStringList calls;
    struct {
        float x, y, w, h, conf;
    } lastBox{};
    QList<PreviewSlot> items;
    // Owns the infos that items only points to.
    std::vector<std::unique_ptr<AvDeviceInfo>> infos;
    int clipState = 0;
    bool guideHidden = false;
    QSet<FilterParamKey> manualParams;
    QString powerOnPath;
    bool powerOnSupported = true;
    bool newPresetRgb = true;
    bool deviceRgbForFavorite = true;

private:
    // The two-argument arg fills %1 and %2 in one pass, and the number then goes to the lowest
    // marker left. A key that held a marker such as %1 itself would take the number instead, so
    // test keys must not contain one.
    void log(const char* what, const QString& k, int v) { calls << QStringLiteral("%1 %2 %3").arg(what, k).arg(v); }
    void hsl(const char* what, const QString& k, int h, int s, int l)
    {
        calls << QStringLiteral("%1 %2 %3,%4,%5").arg(what, k).arg(h).arg(s).arg(l);
    }
    void square(const char* what, const QString& k, FocusMode m, const SquareInfo& s)
    {
        // The square is written as x, y, w, h. A mode sent without an area shows up as (0,0,0,0),
        // which is how the tests tell the two apart.
        calls << QStringLiteral("%1 %2 %3 (%4,%5,%6,%7)").arg(what, k).arg(int(m)).arg(s.x).arg(s.y).arg(s.w).arg(s.h);
    }
};
