#include "AvDeviceInfo.h"

#include "DeviceCapabilityConfig.h"
#include "VnGlobalSignalSlot.h"

#include <charconv>

namespace {

constexpr uint kNetDeviceBit = 1u << 31;

template <typename T> QString shortest(T value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString point(const QString& format, const QPointF& p)
{
    return format.arg(shortest(p.x()), shortest(p.y()));
}

// Connects each of `changes` of `o` to `slot`, in that order.
template <class Slot, class... Change> void connectEach(AvDeviceInfo* o, Slot slot, Change... changes)
{
    (QObject::connect(o, changes, o, slot), ...);
}

}  // namespace

AvDeviceInfo::AvDeviceInfo(QObject* parent) : QObject(parent)
{
    wireReactions();
}

AvDeviceInfo::AvDeviceInfo(const AvDeviceInfo& other) : QObject(nullptr)
{
    copyFields(other);
}

AvDeviceInfo& AvDeviceInfo::operator=(const AvDeviceInfo& other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

void AvDeviceInfo::copyFields(const AvDeviceInfo& o)
{
    set_deviceKey(o.deviceKey_);
    set_resolution(o.resolution_);
    set_fps(o.fps_);
    set_bitrate(o.bitrate_);
    set_ristBufferMs(o.ristBufferMs_);
    set_rotation(o.rotation_);
    set_vFlip(o.vFlip_);
    set_hFlip(o.hFlip_);
    set_softZoom(o.softZoom_);
    set_lensSelect(o.lensSelect_);
    set_areaClip(o.areaClip_);
    set_areaClipLT(o.areaClipLT_);
    set_areaClipLB(o.areaClipLB_);
    set_areaClipRT(o.areaClipRT_);
    set_areaClipRB(o.areaClipRB_);
    set_userVisible(o.userVisible_);
    set_virtualPtzEnabled(o.virtualPtzEnabled_);
    set_ptzX(o.ptzX_);
    set_ptzY(o.ptzY_);
    set_ptzW(o.ptzW_);
    set_ptzH(o.ptzH_);
    set_cameraDirection(o.cameraDirection_);
}

bool AvDeviceInfo::operator!=(const AvDeviceInfo& o) const
{
    return differs(deviceKey_, o.deviceKey_) || differs(resolution_, o.resolution_) || differs(fps_, o.fps_) ||
           differs(bitrate_, o.bitrate_) || differs(ristBufferMs_, o.ristBufferMs_) ||
           differs(rotation_, o.rotation_) || differs(vFlip_, o.vFlip_) || differs(hFlip_, o.hFlip_) ||
           differs(softZoom_, o.softZoom_) || differs(lensSelect_, o.lensSelect_) || differs(areaClip_, o.areaClip_) ||
           differs(areaClipLT_, o.areaClipLT_) || differs(areaClipLB_, o.areaClipLB_) ||
           differs(areaClipRT_, o.areaClipRT_) || differs(areaClipRB_, o.areaClipRB_) ||
           differs(userVisible_, o.userVisible_) || differs(virtualPtzEnabled_, o.virtualPtzEnabled_) ||
           differs(ptzX_, o.ptzX_) || differs(ptzY_, o.ptzY_) || differs(ptzW_, o.ptzW_) || differs(ptzH_, o.ptzH_) ||
           differs(cameraDirection_, o.cameraDirection_);
}

void AvDeviceInfo::wireReactions()
{
    connect(this, &AvDeviceInfo::cameraIndexChanged, this, [this] {
        // Network cameras carry bit 31 in their index.
        const bool net = (cameraIndex_ & kNetDeviceBit) != 0;
        if (net != isNetDevice_) {
            isNetDevice_ = net;
            emit isNetDeviceChanged(isNetDevice_);
        }
    });
    connect(this, &AvDeviceInfo::resolutionChanged, this, &AvDeviceInfo::on_resolutionChanged);
    connect(this, &AvDeviceInfo::fpsChanged, this, &AvDeviceInfo::on_fpsChanged);
    connect(this, &AvDeviceInfo::bitrateChanged, this, &AvDeviceInfo::on_bitrateChanged);
    connect(this, &AvDeviceInfo::ristBufferMsChanged, this, &AvDeviceInfo::on_ristBufferMsChanged);
    connect(this, &AvDeviceInfo::softZoomChanged, this, &AvDeviceInfo::on_zoomChanged);
    connect(this, &AvDeviceInfo::rotationChanged, this, &AvDeviceInfo::on_rotationChanged);
    connect(this, &AvDeviceInfo::isOutPutChanged, this, &AvDeviceInfo::on_isOutPutChanged);
    connect(this, &AvDeviceInfo::hFlipChanged, this, &AvDeviceInfo::on_hFlipChanged);
    connect(this, &AvDeviceInfo::vFlipChanged, this, &AvDeviceInfo::on_vFlipChanged);
    connect(this, &AvDeviceInfo::areaClipChanged, this, &AvDeviceInfo::on_areaClipChanged);
    connectEach(this, &AvDeviceInfo::on_ptzChanged, &AvDeviceInfo::ptzXChanged, &AvDeviceInfo::ptzYChanged,
                &AvDeviceInfo::ptzWChanged, &AvDeviceInfo::ptzHChanged);
    connect(this, &AvDeviceInfo::cameraDirectionChanged, this, &AvDeviceInfo::on_cameraDirectionChanged);

    connectEach(
        this, [this] { emit areaClipActiveChanged(); }, &AvDeviceInfo::areaClipChanged,
        &AvDeviceInfo::areaClipSelectingChanged);
    connectEach(
        this, [this] { emit previewInteractiveChanged(); }, &AvDeviceInfo::isConnectedChanged,
        &AvDeviceInfo::userVisibleChanged, &AvDeviceInfo::is3rdUsedChanged, &AvDeviceInfo::isNetDeviceChanged,
        &AvDeviceInfo::isUVCUsedChanged, &AvDeviceInfo::isRistUsedChanged, &AvDeviceInfo::isPrivacyChanged,
        &AvDeviceInfo::areaClipSelectingChanged);
    connectEach(
        this, [this] { emit zoomEntryOperableChanged(); }, &AvDeviceInfo::isConnectedChanged,
        &AvDeviceInfo::isPrivacyChanged, &AvDeviceInfo::is3rdUsedChanged, &AvDeviceInfo::isNetDeviceChanged,
        &AvDeviceInfo::isUVCUsedChanged, &AvDeviceInfo::isRistUsedChanged);
}

void AvDeviceInfo::pushInputParams()
{
    UIToAVConverter::instance().setInputParams(cameraIndex_, buildInputParams());
}

void AvDeviceInfo::on_resolutionChanged()
{
    pushInputParams();
    emit update();
}

void AvDeviceInfo::on_fpsChanged()
{
    pushInputParams();
    emit VnGlobalSignalSlot::instance()->sigDeviceCaptureFpsChanged(deviceKey_, fps_);
    emit update();
}

void AvDeviceInfo::on_bitrateChanged()
{
    pushInputParams();
    emit update();
}

void AvDeviceInfo::on_ristBufferMsChanged()
{
    pushInputParams();
    emit update();
}

void AvDeviceInfo::on_zoomChanged()
{
    const float z = softZoom_;
    const float w = z > 1.0f ? 1.0f / z : 1.0f;
    auto clamp = [w](float v) { return v < 0.0f ? 0.0f : (v > 1.0f - w ? 1.0f - w : v); };
    const float x = clamp(ptzX_ + ptzW_ * 0.5f - w * 0.5f);
    const float y = clamp(ptzY_ + ptzH_ * 0.5f - w * 0.5f);
    set_virtualPtzEnabled(z > 1.0f);
    set_ptzX(x);
    set_ptzY(y);
    set_ptzW(w);
    set_ptzH(w);
    emit update();
}

void AvDeviceInfo::on_rotationChanged()
{
    emit update();
}

void AvDeviceInfo::on_isOutPutChanged()
{
    emit update();
}

// A flip reaches the OBS output through the manager, not through update().
void AvDeviceInfo::on_hFlipChanged() {}
void AvDeviceInfo::on_vFlipChanged() {}

void AvDeviceInfo::on_areaClipChanged()
{
    emit update();
}

void AvDeviceInfo::on_ptzChanged()
{
    emit update();
}

void AvDeviceInfo::on_cameraDirectionChanged()
{
    if (resolution_.width() > 0 && resolution_.height() > 0) {
        pushInputParams();
        emit VnGlobalSignalSlot::instance()->avInputParamsChanged(cameraIndex_);
    }
    emit update();
}

bool AvDeviceInfo::occupied() const
{
    return isNetDevice_ ? isUVCUsed_ : isRistUsed_;
}

bool AvDeviceInfo::areaClipActive() const
{
    return areaClip_ || areaClipSelecting_;
}

bool AvDeviceInfo::previewInteractive() const
{
    return isConnected_ && userVisible_ && !is3rdUsed_ && !isPrivacy_ && !areaClipSelecting_ && !occupied();
}

bool AvDeviceInfo::zoomEntryOperable() const
{
    return isConnected_ && !isPrivacy_ && (is3rdUsed_ || !occupied());
}

AvInputParams AvDeviceInfo::buildInputParams() const
{
    AvInputParams p;
    p.width = resolution_.width();
    p.height = resolution_.height();
    p.fps = static_cast<int32_t>(fps_);
    p.bitrate = static_cast<int32_t>(bitrate_);
    p.ristBufferMs = ristBufferMs_;
    p.isPortrait = false;
    if (cameraDirection_ == 1 && p.width > p.height) {
        bool ok = false;
        const qulonglong n = deviceKey_.section(QLatin1Char('_'), 0, 0).toULongLong(&ok, 10);
        const quint32 type = (ok && n <= 0xFFFFFFFFull) ? static_cast<quint32>(n) : 0;
        if (DeviceCapabilityConfig::Instance()->hasCapability(toDeviceType(type), CAP_UVC_VIDEO_DIR))
            std::swap(p.width, p.height);
    }
    return p;
}

QString AvDeviceInfo::print() const
{
    QString s = QString::asprintf("%p", static_cast<const void*>(this));
    s += QStringLiteral(" cameraIndex:%1").arg(cameraIndex_);
    s += QStringLiteral(" deviceKey:%1").arg(deviceKey_);
    s += QStringLiteral(" isNetDevice:%1").arg(flag(isNetDevice_));
    s += QStringLiteral(" isConnected:%1").arg(flag(isConnected_));
    s += QStringLiteral(" resolution:%1x%2").arg(resolution_.width()).arg(resolution_.height());
    s += QStringLiteral(" fps:%1").arg(shortest(fps_));
    s += QStringLiteral(" bitrate:%1").arg(shortest(bitrate_));
    s += QStringLiteral(" ristBufferMs:%1").arg(ristBufferMs_);
    s += QStringLiteral(" rotation:%1").arg(rotation_);
    s += QStringLiteral(" vFlip:%1").arg(flag(vFlip_));
    s += QStringLiteral(" hFlip:%1").arg(flag(hFlip_));
    s += QStringLiteral(" softZoom:%1").arg(shortest(softZoom_));
    s += QStringLiteral(" lensSelect:%1").arg(lensSelect_);
    s += QStringLiteral(" cameraDirection:%1").arg(cameraDirection_);
    s += QStringLiteral(" userVisible:%1").arg(flag(userVisible_));
    s += QStringLiteral(" isUVCUsed:%1").arg(flag(isUVCUsed_));
    s += QStringLiteral(" isRistUsed:%1").arg(flag(isRistUsed_));
    s += QStringLiteral(" is3rdUsed:%1").arg(flag(is3rdUsed_));
    s += QStringLiteral(" areaClip_:%1").arg(flag(areaClip_));
    if (areaClip_) {
        s += point(QStringLiteral(" areaClipLT:%1x%2"), areaClipLT_);
        s += point(QStringLiteral(" areaClipLB:%1x%2"), areaClipLB_);
        s += point(QStringLiteral(" areaClipRT:%1x%2"), areaClipRT_);
        s += point(QStringLiteral(" areaClipRB:%1x%2"), areaClipRB_);
    }
    return s;
}
