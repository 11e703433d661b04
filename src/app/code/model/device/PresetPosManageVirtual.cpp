#include "AvDeviceInfo.h"
#include "PresetPosManage.h"
#include "VideoDeviceInfo.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <cmath>

namespace {

void logWindow(const char* head, const QString& key, float softZoom, float x, float y, float w, float h, int width,
               int height, float fps, qint64 hardwareZoom)
{
    qInfo().noquote() << head << "presetPosKey:" << key << "softZoom:" << softZoom << "ptzX:" << x << "ptzY:" << y
                      << "ptzW:" << w << "ptzH:" << h << "resolution:" << QStringLiteral("%1x%2").arg(width).arg(height)
                      << "fps:" << fps << "hardwareZoom:" << hardwareZoom;
}

}  // namespace

bool PresetPosManage::isVirtualPtzDevice(const DeviceType& type) const
{
    return hasCapability(type, CAP_VIRTUAL_PTZ) && !hasCapability(type, CAP_PRESET_POS);
}

void PresetPosManage::addVirtualPresetPos(const QString& deviceKey)
{
    if (!checkPresetPosLimit(deviceKey))
        return;
    updateVirtualPresetPos(deviceKey, newPresetKey());
}

void PresetPosManage::updateVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    const QString key = device->deviceKey();
    requestScreenshot(*device, presetPosKey);

    std::shared_ptr<AvDeviceInfo> av = options_.capture ? options_.capture->avDeviceInfo(key) : nullptr;
    if (!av) {
        qWarning().noquote() << "[PresetPosManage] updateVirtualPresetPos: avInfo is null for deviceKey:" << key;
        return;
    }
    const float softZoom = av->softZoom();
    const float x = av->ptzX();
    const float y = av->ptzY();
    const float w = av->ptzW();
    const float h = av->ptzH();
    const int width = av->resolution().width();
    const int height = av->resolution().height();
    const float fps = av->fps();
    const qint64 hardwareZoom = device->getUvcValueByKey(FilterParamKey::Zoom);

    if (device->findPresetPosConfig(presetPosKey)) {
        logWindow("[PresetPosManage] updateVirtualPresetPos:", presetPosKey, softZoom, x, y, w, h, width, height, fps,
                  hardwareZoom);
        device->updatePresetPosVirtualParams(presetPosKey, softZoom, x, y, w, h, width, height, fps, hardwareZoom);
    } else {
        PresetPosConfig preset;
        preset.presetPosKey = presetPosKey;
        logWindow("[PresetPosManage] addVirtualPresetPos:", presetPosKey, softZoom, x, y, w, h, width, height, fps,
                  hardwareZoom);
        device->addPresetPos(preset);
        device->updatePresetPosVirtualParams(presetPosKey, softZoom, x, y, w, h, width, height, fps, hardwareZoom);
    }
    publish(*device);
}

void PresetPosManage::applyVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    std::optional<PresetPosConfig> found = device->findPresetPosConfig(presetPosKey);
    if (!found)
        return;
    const PresetPosConfig& p = *found;
    const QString key = device->deviceKey();
    std::shared_ptr<AvDeviceInfo> av = options_.capture ? options_.capture->avDeviceInfo(key) : nullptr;
    if (!av) {
        qWarning().noquote() << "[PresetPosManage] applyVirtualPresetPos: avInfo is null";
        return;
    }
    logWindow("[PresetPosManage] applyVirtualPresetPos:", p.presetPosKey, p.softZoom, p.ptzX, p.ptzY, p.ptzW, p.ptzH,
              p.resolutionWidth, p.resolutionHeight, p.fps, p.hardwareZoom);

    if (p.resolutionWidth > 0 && p.resolutionHeight > 0 && p.isVirtualPreset) {
        const QSize current = av->resolution();
        const float currentFps = av->fps();
        if (p.resolutionWidth != current.width() || p.resolutionHeight != current.height() ||
            std::fabs(double(currentFps) - double(p.fps)) > 0.1) {
            qInfo().noquote() << "[PresetPosManage] Switching resolution/fps from"
                              << QStringLiteral("%1x%2@%3").arg(current.width()).arg(current.height()).arg(currentFps)
                              << "to"
                              << QStringLiteral("%1x%2@%3").arg(p.resolutionWidth).arg(p.resolutionHeight).arg(p.fps);
            if (options_.presetFormatChanged)
                options_.presetFormatChanged(av->cameraIndex(), p.resolutionWidth, p.resolutionHeight, p.fps);
        }
    }
    if (p.isVirtualPreset) {
        qInfo().noquote() << "[PresetPosManage] Restoring hardwareZoom:" << p.hardwareZoom;
        // No zoom was read when the preset was saved: nothing to restore.
        if (p.hardwareZoom != kNoZoom && options_.changeUvcParam)
            options_.changeUvcParam(key, FilterParamKey::Zoom, p.hardwareZoom, false);
    }
    av->set_softZoom(p.softZoom);
    av->set_ptzX(p.ptzX);
    av->set_ptzY(p.ptzY);
    av->set_ptzW(p.ptzW);
    av->set_ptzH(p.ptzH);
}
