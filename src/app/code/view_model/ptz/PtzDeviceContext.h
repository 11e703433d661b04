#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzPeers.h"
#include "PtzTrackMath.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

enum DeviceCapability : quint64;
class AvDeviceInfo;
class PtzDeviceOptVM;
class VideoDeviceManage;

// What every feature class of the PTZ view model reads (the registry, the peers, the
// clock and the controlled device) and how it tells its changes: by the view model's
// signals. GUI thread only.
class PtzDeviceContext {
public:
    PtzDeviceContext(PtzDeviceOptVM* view, VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock);

    // Emits signal of the view model with args.
    template <typename... P, typename... A> void tell(void (PtzDeviceOptVM::*signal)(P...), A&&... args) const
    {
        emit(view_->*signal)(std::forward<A>(args)...);
    }

    VideoDeviceManage* registry() const { return registry_; }
    PtzPeers* peers() const { return peers_; }
    vn::Clock clock() const { return clock_; }

    QString controlledKey() const;
    // Whether deviceKey is the controlled device's, at the moment of the call.
    bool isControlled(const QString& deviceKey) const;
    std::optional<VideoDeviceInfo> controlledDeviceInfo() const;
    // The device of deviceKey, or the controlled one for an empty key.
    std::optional<VideoDeviceInfo> deviceOrControlled(const QString& deviceKey) const;
    // The preview item at itemIndex with its info; none, with the warning of caller, when
    // the index is off the list or the item has no info.
    std::optional<PtzPeers::PreviewSlot> previewItemAt(int itemIndex, const char* caller) const;

private:
    PtzDeviceOptVM* view_;
    VideoDeviceManage* registry_;
    PtzPeers* peers_;
    vn::Clock clock_;
};

// Base of the feature classes: the context they share. A feature belongs to one view
// model and is never copied.
class PtzFeature {
protected:
    explicit PtzFeature(const PtzDeviceContext& context) : context_(context) {}
    PtzFeature(const PtzFeature&) = delete;
    PtzFeature& operator=(const PtzFeature&) = delete;

    const PtzDeviceContext& context_;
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

// Whether the notice for key may show at now, at most once every intervalMs; when it may,
// now is kept as its last time.
template <typename Times> bool takeNoticeTime(Times& lastTimes, const QString& key, qint64 now, qint64 intervalMs)
{
    const auto last = lastTimes.constFind(key);
    if (last != lastTimes.constEnd() && now - *last < intervalMs)
        return false;
    lastTimes.insert(key, now);
    return true;
}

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
