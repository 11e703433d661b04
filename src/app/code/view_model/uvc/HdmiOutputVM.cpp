#include "HdmiOutputVM.h"

#include "UvcConfigPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QMetaEnum>
#include <QVariantMap>

HdmiOutputVM::HdmiOutputVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent)
    : QObject(parent), registry_(registry ? registry : VideoDeviceManage::Instance()), peers_(peers)
{}

QVariantList HdmiOutputVM::orientationList() const
{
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
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[HdmiOutputVM] setOrientation: no controlled device";
        return;
    }
    const char* name = QMetaEnum::fromType<Orientation>().valueToKey(orientation);
    qInfo().noquote() << "[HdmiOutputVM] setOrientation:" << (name ? name : "Unknown");
    peers_->sendSetHdmiVideoDir(key, quint8(orientation));
}

DetailEnhancementVM::DetailEnhancementVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent)
    : QObject(parent), registry_(registry ? registry : VideoDeviceManage::Instance()), peers_(peers)
{}

void DetailEnhancementVM::setMultiSpectral(bool enabled)
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[DetailEnhancementVM] setMultiSpectral: no controlled device";
        return;
    }
    qInfo().noquote() << "[DetailEnhancementVM] setMultiSpectral:" << (enabled ? "true" : "false");
    peers_->sendSetMultiSpectral(key, enabled ? 1 : 0);
}

void DetailEnhancementVM::setHdr(bool enabled)
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[DetailEnhancementVM] setHdr: no controlled device";
        return;
    }
    qInfo().noquote() << "[DetailEnhancementVM] setHdr:" << (enabled ? "true" : "false");
    peers_->sendSetImageHdrSwitch(key, enabled);
}
