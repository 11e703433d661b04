// Device zoom of a preview item: mode and limit by model or by the camera's zoom
// formats, the slider position sent to the camera's zoom control, and the lens choice
// of dual-lens cameras whose zoom only switches lenses at some formats.
#include "DeviceCapabilityConfig.h"
#include "PreviewItem.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Compares the low 16 bits of the type, the width in which the model tables are written.
bool among(DeviceType type, std::initializer_list<quint16> values)
{
    return std::find(values.begin(), values.end(), quint16(type)) != values.end();
}

// Text that is no whole number gives 0, so "59.94" matches neither the 30 nor the 60 of the model
// limits.
int nameToInt(const QString& name)
{
    bool ok = false;
    const int v = name.toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

int PreviewItem::getDeviceZoomMode(DeviceType type)
{
    if (among(type, {0x00DD, 0x0126, 0x0151, 0x0152}))
        return 0;
    if (among(type, {0x00E1, 0x00FD, 0x0101, 0x0102, 0x0111, 0x0116, 0x0137, 0x013E, 0x013F}))
        return 2;
    // A model in neither list gets the plain range, and so does an unknown type.
    return 1;
}

// Rules 3 and 4, which restrict zoom to a lens switch, go to models of zoom mode 2. Of that mode,
// 0x0116 alone has no limit.
int PreviewItem::getZoomLimitMode(DeviceType type)
{
    if (among(type, {0x00A5, 0x00C0, 0x00C7, 0x00C8, 0x00E5, 0x00E6, 0x00EB, 0x00EC, 0x00ED, 0x00EF, 0x00F3, 0x0110,
                     0x0118, 0x0125, 0x0129, 0x012D, 0x0136, 0x013B, 0x014E}))
        return 1;
    if (among(type, {0x00F1, 0x0105, 0x012C, 0x0134, 0x0135}))
        return 2;
    if (among(type, {0x0102}))
        return 3;
    if (among(type, {0x00E1, 0x00FD, 0x0101, 0x0111, 0x0137, 0x013E, 0x013F}))
        return 4;
    return 0;
}

// A range of zoomKind 1 wins wherever it stands in the list. Formats with equal bounds don't
// count: 100 to 100 of kind 1 beside 100 to 400 of kind 0 gives 1.
int PreviewItem::getDeviceZoomModeFromZoomParams(const QList<SupportZoomParam>& list)
{
    bool anyRange = false;
    for (const SupportZoomParam& p : list) {
        if (p.minZoom < p.maxZoom) {
            if (p.zoomKind == 1)
                return 2;
            anyRange = true;
        }
    }
    return anyRange ? 1 : 0;
}

void PreviewItem::updateDeviceZoomMode(DeviceType type)
{
    // A reported list counts only if the model also has CAP_ZOOM_PARAM;
    // updateDeviceZoomAvailability() tests the same pair, so mode and flags come from the same
    // source.
    const bool fromCamera = !zoomFormats_.isEmpty() && peers_ && peers_->hasCapability(type, quint64(CAP_ZOOM_PARAM));
    setDeviceZoomMode(fromCamera ? getDeviceZoomModeFromZoomParams(zoomFormats_) : getDeviceZoomMode(type));
}

void PreviewItem::updateDeviceZoomAvailability()
{
    const auto device = peers_ ? peers_->findVideoDeviceByKey(deviceKey_) : std::nullopt;
    // 0xFFFF stands in for a camera not found; it is in no limit list, so the table branch leaves
    // its zoom available.
    const DeviceType type = device ? device->deviceType() : DeviceType(0xFFFF);
    const QString res = resolutionList_->select()->name();
    const int fps = nameToInt(fpsList_->select()->name());
    bool available = true;
    bool lensOnly = false;
    if (!zoomFormats_.isEmpty() && peers_ && peers_->hasCapability(type, quint64(CAP_ZOOM_PARAM))) {
        // The camera's list is taken as complete: a resolution and rate missing from it can't
        // zoom.
        available = false;
        for (const SupportZoomParam& p : zoomFormats_) {
            // Sizes are compared by display name because the selection list holds names. The first
            // entry that matches decides.
            if (PushPullParam::resolutionTranslation(std::pair<int, int>(p.width, p.height)) == res && p.fps == fps) {
                available = p.minZoom < p.maxZoom;
                lensOnly = available && p.zoomKind == 1;
                break;
            }
        }
    } else {
        // The limits name exact pairs: under rule 1, 4K at 60 keeps its zoom while 4K at 30 loses
        // it. Rule 4 takes any resolution at 60.
        const bool at4K30 = res == QLatin1String("4K") && fps == 30;
        const bool at1080P60 = res == QLatin1String("1080P") && fps == 60;
        switch (getZoomLimitMode(type)) {
        case 1: available = !(at4K30 || at1080P60); break;
        case 2: available = !at4K30; break;
        case 3: lensOnly = at4K30 || at1080P60; break;
        case 4: lensOnly = at4K30 || fps == 60; break;
        default: break;
        }
    }
    setDeviceZoomAvailable(available);
    setDeviceZoomLensSwitchOnly(lensOnly);
}

void PreviewItem::refreshDeviceZoomAvailability()
{
    // Read before the update overwrites it: only the step into lens-only sends the lens, so a
    // repeated refresh doesn't.
    const bool wasLensOnly = deviceZoomLensSwitchOnly_;
    updateDeviceZoomAvailability();
    if (wasLensOnly || !deviceZoomLensSwitchOnly_ || !ownsInfo())
        return;
    // The range in zoom_ may still be that of an earlier camera, and scaling to it would send a
    // wrong value. Lens 1 maps to the upper end of the range, any other to the lower.
    if (zoomParamIndex_ >= 0 && zoomParamIndex_ == qint64(cameraIndex_))
        deviceZoomChanged(avDeviceInfo_->lensSelect() == 1 ? 1.0f : 0.0f);
    else
        lensApplyPending_ = true;
}

void PreviewItem::on_cameraIndexChanged()
{
    // Done before the peers are tested, so the former camera's control is gone on every path.
    zoomCtrl_.reset();
    zoomCtrlIndex_ = -1;
    lensApplyPending_ = false;
    if (!peers_)
        return;
    if (peers_->findUsbDevice(cameraIndex_)) {
        if (const auto ctrl = peers_->usbUvcCtrl(cameraIndex_))
            ctrl->getZoom();
    } else if (peers_->findNetDevice(cameraIndex_)) {
        // A network camera gets a default parameter at once, which also marks zoom_ as filled for
        // this index.
        if (peers_->netUvcCtrl(cameraIndex_))
            applyDeviceZoomParam(UVCParameter{});
    } else {
        qWarning() << "Can not find device = " << cameraIndex_;
    }
}

void PreviewItem::on_uvcParamRecvSigChanged(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource)
{
    if (kind == UvcKind::Zoom && index == cameraIndex_)
        applyDeviceZoomParam(param);
}

void PreviewItem::applyDeviceZoomParam(const UVCParameter& param)
{
    zoom_->updateData(param);
    zoomParamIndex_ = cameraIndex_;
    emit zoomChanged();
    if (!lensApplyPending_)
        return;
    // Cleared before sending, so one pending choice is sent at most once.
    lensApplyPending_ = false;
    if (deviceZoomLensSwitchOnly_ && ownsInfo())
        deviceZoomChanged(avDeviceInfo_->lensSelect() == 1 ? 1.0f : 0.0f);
}

void PreviewItem::deviceZoomChanged(float zoom)
{
    // NaN clamps to the lower bound.
    const float position = zoom >= 1.0f ? 1.0f : (zoom > 0.0f ? zoom : 0.0f);
    const qint64 lower = zoom_->min();
    const qint64 upper = zoom_->max();
    // Stored before the camera is looked up, so the choice is kept even if nothing can be sent.
    // The middle, 0.5, counts as lens 1.
    if (deviceZoomLensSwitchOnly_ && ownsInfo())
        avDeviceInfo_->set_lensSelect(position >= 0.5f ? 1 : 0);
    const std::optional<QString> device = peers_ ? peers_->findUsbDevice(cameraIndex_) : std::nullopt;
    if (!device) {
        zoomCtrl_.reset();
        zoomCtrlIndex_ = -1;
        qWarning() << "Can not find device." << cameraIndex_;
        return;
    }
    // A lookup that gave no control is tried again on the next call, since the null pointer fails
    // this test.
    if (!zoomCtrl_ || zoomCtrlIndex_ != qint64(cameraIndex_)) {
        zoomCtrl_ = peers_->usbUvcCtrl(cameraIndex_);
        zoomCtrlIndex_ = cameraIndex_;
    }
    if (!zoomCtrl_) {
        qWarning() << "Can not find uvc." << *device;
        return;
    }
    // With a range of 100 to 400, position 0.5 gives 0.5 * 300 + 100 = 250. The cast drops
    // fractions.
    const auto value = qint64(position * float(upper - lower) + float(lower));
    zoomCtrl_->setZoom(value, false);
}

void PreviewItem::on_UvcSupportZoomParamChanged(QString deviceKey, QList<SupportZoomParam> list)
{
    if (deviceKey != deviceKey_)
        return;
    qInfo() << "[PreviewItem] on_UvcSupportZoomParamChanged, deviceKey:" << deviceKey
            << ", params count:" << list.size();
    // Stored first, as both updates below read it. An empty list brings back the model tables.
    zoomFormats_ = list;
    if (peers_) {
        if (const auto device = peers_->findVideoDeviceByKey(deviceKey_))
            updateDeviceZoomMode(device->deviceType());
    }
    refreshDeviceZoomAvailability();
}
