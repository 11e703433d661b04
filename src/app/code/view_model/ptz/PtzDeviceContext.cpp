#include "PtzDeviceContext.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "VideoDeviceManage.h"

#include <QCoreApplication>

PtzDeviceContext::PtzDeviceContext(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock)
    : registry_(registry), peers_(peers), clock_(clock)
{}

QString PtzDeviceContext::controlledKey() const
{
    return registry_->controlledDeviceKey();
}

bool PtzDeviceContext::isControlled(const QString& deviceKey) const
{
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

namespace ptz_vm {

QString text(const char* key)
{
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

QList<ListItemConfig*> makeRows(std::initializer_list<Row> rows)
{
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
