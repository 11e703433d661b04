/*
 * Answers the feature classes' questions about the controlled device by asking the registry anew
 * on each call, so no key is cached that could go stale. The ptz_vm helpers below turn keys into
 * translated rows and an AvDeviceInfo into plain geometry for the tracking math.
 */
#include "PtzDeviceContext.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "VideoDeviceManage.h"

#include <QCoreApplication>
#include <QDebug>

PtzDeviceContext::PtzDeviceContext(PtzDeviceOptVM* view, VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock)
    : view_(view), registry_(registry), peers_(peers), clock_(clock)
{}

QString PtzDeviceContext::controlledKey() const
{
    return registry_->controlledDeviceKey();
}

bool PtzDeviceContext::isControlled(const QString& deviceKey) const
{
    // A plain comparison: an empty deviceKey counts as controlled whenever the controlled key is
    // empty too.
    return deviceKey == controlledKey();
}

std::optional<VideoDeviceInfo> PtzDeviceContext::controlledDeviceInfo() const
{
    return registry_->findVideoDeviceByKey(controlledKey());
}

std::optional<VideoDeviceInfo> PtzDeviceContext::deviceOrControlled(const QString& deviceKey) const
{
    return registry_->findVideoDeviceByKey(deviceKey.isEmpty() ? controlledKey() : deviceKey);
}

std::optional<PtzPeers::PreviewSlot> PtzDeviceContext::previewItemAt(int itemIndex, const char* caller) const
{
    // Taken once, so the range test and the read see the same list. With two items, -1 and 2 are
    // both refused.
    const QList<PtzPeers::PreviewSlot> items = peers_->previewItems();
    if (itemIndex < 0 || itemIndex >= items.size()) {
        qWarning().noquote() << QStringLiteral("[PtzDeviceOptVM] %1: invalid itemIndex:").arg(QLatin1String(caller))
                             << itemIndex;
        return std::nullopt;
    }
    if (!items.at(itemIndex).info) {
        qWarning().noquote()
            << QStringLiteral("[PtzDeviceOptVM] %1: previewItem or avDeviceInfo is null").arg(QLatin1String(caller));
        return std::nullopt;
    }
    return items.at(itemIndex);
}

namespace ptz_vm {

QString text(const char* key)
{
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

QList<ListItemConfig*> makeRows(std::initializer_list<Row> rows)
{
    // The rows get no parent here, so whoever takes the list must release them, as replaceList()
    // does. Their text is fixed in the language of this moment; another language needs new rows.
    QList<ListItemConfig*> list;
    for (const Row& r : rows)
        list.append(new ListItemConfig(QVariant(r.value), text(r.key)));
    return list;
}

bool hasCapability(DeviceType type, DeviceCapability cap)
{
    return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

ptz_track::PreviewGeometry geometryOf(const AvDeviceInfo& info)
{
    ptz_track::PreviewGeometry g;
    g.rotation = info.rotation();
    g.hFlip = info.hFlip();
    g.vFlip = info.vFlip();
    g.ptzX = info.ptzX();
    g.ptzY = info.ptzY();
    g.ptzW = info.ptzW();
    g.ptzH = info.ptzH();
    return g;
}

}  // namespace ptz_vm
