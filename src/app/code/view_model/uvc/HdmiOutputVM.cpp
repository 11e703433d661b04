/*
 * Sends HDMI direction, multi-spectral and HDR requests for the camera that is controlled at the
 * moment of the call. Each setter asks the registry for that camera's key and logs the request,
 * then passes it to the peers. With no controlled camera the setter ends at a warning.
 */
#include "HdmiOutputVM.h"

#include "UvcConfigPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QMetaEnum>
#include <QVariantMap>

namespace {

// The controlled camera's key for `command`, logged with its value; empty, with a
// warning, when no camera is controlled.
QString controlledKeyFor(VideoDeviceManage* registry, const char* command, const char* value)
{
    const QString key = registry->controlledDeviceKey();
    if (key.isEmpty())
        qWarning().noquote() << QLatin1String(command) + QLatin1String(": no controlled device");
    else
        qInfo().noquote() << QLatin1String(command) + QLatin1Char(':') << value;
    return key;
}

const char* onOff(bool enabled)
{
    return enabled ? "true" : "false";
}

}  // namespace

// The peers pointer has no fallback and the setters use it unchecked, so it must be non-null and
// outlive this object.
HdmiOutputVM::HdmiOutputVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent)
    : QObject(parent), registry_(registry ? registry : VideoDeviceManage::Instance()), peers_(peers)
{}

QVariantList HdmiOutputVM::orientationList() const
{
    // The order must follow Orientation, because the index becomes the "key" of the entry: index 2
    // gives HdmiOrientationRotate90, and Rotate90 is 2.
    static constexpr const char* kLabels[] = {"HdmiOrientationAuto", "HdmiOrientationRotate0",
                                              "HdmiOrientationRotate90", "HdmiOrientationRotate180",
                                              "HdmiOrientationRotate270"};
    QVariantList out;
    for (int i = 0; i < 5; ++i)
        out << QVariantMap{{QStringLiteral("key"), i}, {QStringLiteral("labelKey"), QString::fromLatin1(kLabels[i])}};
    return out;
}

void HdmiOutputVM::setOrientation(HdmiOutputVM::Orientation orientation)
{
    // valueToKey returns null for a number outside the enum; the name serves the log only.
    const char* name = QMetaEnum::fromType<Orientation>().valueToKey(orientation);
    const QString key = controlledKeyFor(registry_, "[HdmiOutputVM] setOrientation", name ? name : "Unknown");
    if (!key.isEmpty())
        peers_->sendSetHdmiVideoDir(key, quint8(orientation));
}

DetailEnhancementVM::DetailEnhancementVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent)
    : QObject(parent), registry_(registry ? registry : VideoDeviceManage::Instance()), peers_(peers)
{}

void DetailEnhancementVM::setMultiSpectral(bool enabled)
{
    const QString key = controlledKeyFor(registry_, "[DetailEnhancementVM] setMultiSpectral", onOff(enabled));
    // This peer call takes a quint8, so the switch goes out as 1 or 0, while the HDR call takes
    // the bool itself.
    if (!key.isEmpty())
        peers_->sendSetMultiSpectral(key, enabled ? 1 : 0);
}

void DetailEnhancementVM::setHdr(bool enabled)
{
    const QString key = controlledKeyFor(registry_, "[DetailEnhancementVM] setHdr", onOff(enabled));
    if (!key.isEmpty())
        peers_->sendSetImageHdrSwitch(key, enabled);
}
