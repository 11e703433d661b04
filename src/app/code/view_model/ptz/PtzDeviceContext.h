#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzTrackMath.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

enum DeviceCapability : quint64;
class AvDeviceInfo;
class PtzPeers;
class VideoDeviceManage;

// What every feature class of the PTZ view model reads: the registry, the peers, the clock and
// the controlled device. GUI thread only.
class PtzDeviceContext {
public:
    PtzDeviceContext(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock);

    VideoDeviceManage* registry() const { return registry_; }
    PtzPeers* peers() const { return peers_; }
    vn::Clock clock() const { return clock_; }

    QString controlledKey() const;
    // Whether deviceKey is the controlled device's, at the moment of the call.
    bool isControlled(const QString& deviceKey) const;
    std::optional<VideoDeviceInfo> controlledDeviceInfo() const;
    // The device of deviceKey, or the controlled one for an empty key.
    std::optional<VideoDeviceInfo> deviceOrControlled(const QString& deviceKey) const;

private:
    VideoDeviceManage* registry_;
    PtzPeers* peers_;
    vn::Clock clock_;
};

// Helpers the feature classes share.
namespace ptz_vm {

// The model with target ids and its own option rows.
constexpr DeviceType kTargetIdType = toDeviceType(0x0116);

struct Row {
    int value;
    const char* key;
};

// The text of key in the current language.
QString text(const char* key);
QList<ListItemConfig*> makeRows(std::initializer_list<Row> rows);
bool hasCapability(DeviceType type, DeviceCapability cap);
ptz_track::PreviewGeometry geometryOf(const AvDeviceInfo& info);

// Publishes next through set, then lets the items of current that next does not keep go.
// The items of a replaced list may still be bound in QML until its bindings re-read the
// property, so they go only once control is back in the event loop.
template <typename Set> void replaceList(const QList<ListItemConfig*>& current, Set set, QList<ListItemConfig*> next)
{
    const QList<ListItemConfig*> old = current;
    set(next);
    for (ListItemConfig* item : old)
        if (!next.contains(item))
            item->deleteLater();
}

}  // namespace ptz_vm
