#pragma once

#include "AvDeviceInfo.h"
#include "PtzPeers.h"

#include <QStringList>

#include <memory>

// Records every command as one line and answers the preview and preference queries
// from its fields.
class FakePtzPeers final : public PtzPeers {
public:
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
        calls << QStringLiteral("track %1 %2 id=%3").arg(k).arg(int(m)).arg(id);
        lastBox = {x, y, w, h, conf};
    }
    void sendSetObjectTrackReport(const QString& k, bool on) override { log("report", k, on); }
    void sendGetObjectTrack(const QString& k) override { calls << "getTrack " + k; }
    void sendGetObjectTrackReport(const QString& k) override { calls << "getReport " + k; }
    void sendSetDeviceAlias(const QString& k, const QString& alias) override
    {
        calls << QStringLiteral("alias %1 [%2]").arg(k, alias);
    }

    QList<PreviewSlot> previewItems() const override { return items; }
    int areaClipState(const QString&) const override { return clipState; }
    bool objectTrackGuideHidden() const override { return guideHidden; }

    // One preview item for the key, its info owned here.
    AvDeviceInfo* addPreview(const QString& key)
    {
        infos.push_back(std::make_unique<AvDeviceInfo>());
        AvDeviceInfo* info = infos.back().get();
        info->set_deviceKey(key);
        info->set_userVisible(true);
        info->set_ptzW(1.0f);
        info->set_ptzH(1.0f);
        items.append({key, info});
        return info;
    }

    QStringList take()
    {
        QStringList c = calls;
        calls.clear();
        return c;
    }

    QStringList calls;
    struct {
        float x, y, w, h, conf;
    } lastBox{};
    QList<PreviewSlot> items;
    std::vector<std::unique_ptr<AvDeviceInfo>> infos;
    int clipState = 0;
    bool guideHidden = false;

private:
    void log(const char* what, const QString& k, int v) { calls << QStringLiteral("%1 %2 %3").arg(what, k).arg(v); }
};
