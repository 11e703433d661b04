/*
 * Owns the list of live destinations and keeps it in step with live.json. Custom destinations are
 * loaded at construction, edited through a dialog that the QML item opens, and written back after
 * each change. Every item gets a callback into this object, so that two items cannot push to one
 * URL, and reports its playing changes here, where the overall playing flag is recomputed and
 * reconnects of stopped items are cancelled. A custom destination lives in two places under one
 * id: its LiveItem holds the joined URL, while customConfigs_ keeps server and key apart for the
 * dialog and the file.
 */
#include "LiveVM.h"

#include "FileStoreManager.h"
#include "LiveItem.h"
#include "LivePlatformService.h"
#include "LiveUrl.h"
#include "VmProperty.h"
#include "VnClockTimer.h"
#include "VnSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QVariantMap>

namespace {

const QString kCustomized = QStringLiteral("Customized");

// The strings must be literals or otherwise outlive the table, since only pointers are kept.
struct PlatformRow {
    const char* name;
    const char* icon;  // resource path; null for none
};

const PlatformRow kPlatforms[] = {
    {"YouTube", ":res2/data/image/icon/live/intel/YouTube.png"},
    {"Twitch", ":res2/data/image/icon/live/intel/Twitch.png"},
    {"Facebook", ":res2/data/image/icon/live/intel/FacebookLive.png"},
    {"Kuaishou", ":res2/data/image/icon/live/cn/kuaishou.png"},
    {"Douyin", ":res2/data/image/icon/live/cn/douyin.png"},
    {"TikTok", ":res2/data/image/icon/live/intel/TikTok.png"},
    {"Instagram", ":res2/data/image/icon/live/intel/Instagram.png"},
    {"Twitter", ":res2/data/image/icon/live/intel/X.png"},
    {"Trovo", nullptr},
    {"Bilibili", ":res2/data/image/icon/live/cn/bilibili.png"},
    {"Customized", ":res2/data/image/icon/live/intel/RTMP.png"},
};

bool isLinkedName(const QString& name)
{
    // Bilibili and Customized are in the table above but not here, so selectLiveAdd never sends
    // them to a login. The comparison is case-sensitive.
    static const QStringList linked = {"YouTube", "Twitch",    "Facebook", "Kuaishou", "Douyin",
                                       "TikTok",  "Instagram", "Twitter",  "Trovo"};
    return linked.contains(name);
}

}  // namespace

LiveVM::LiveVM(Options options, QObject* parent)
    : QObject(parent), av_(options.av), platforms_(options.platforms), clock_(options.clock)
{
    jsonPath_ = QDir(options.configDir).filePath(QStringLiteral("live.json"));
    qInfo() << QStringLiteral("jsonPath_:%1").arg(jsonPath_);
    initAllLivePlatform();
    // Items created here connect to av_ before this object does, so they handle a pusher event
    // ahead of the slots below; items created later handle it after them.
    readJson();
    if (av_) {
        connect(av_, &OutputPeers::pusherEventRecv, this, &LiveVM::onPusherEventRecv);
        connect(av_, &OutputPeers::pusherTimeRecv, this, &LiveVM::onPusherTimeRecv);
        // LiveItem does not emit startFailed when its pusher fails, so this forwards that case;
        // the failures an item finds itself, such as a timeout or an empty URL, come through the
        // connection made in adopt.
        connect(av_, &OutputPeers::pusherFailed, this, &LiveVM::sigLiveStartFailed);
        connect(av_, &OutputPeers::pusherFailed, this, &LiveVM::onPusherFailed);
        connect(av_, &OutputPeers::pusherReconnecting, this, &LiveVM::onControllerReconnecting);
        connect(av_, &OutputPeers::pusherReconnectSuccess, this, &LiveVM::onControllerReconnectEnded);
        connect(av_, &OutputPeers::pusherReconnectFailed, this, &LiveVM::onControllerReconnectFailed);
    }
    restoreLiveItemsFromCacheOnStartup();
    // The token refresh is put off by a single-shot timer instead of running inside the
    // constructor.
    startupRefreshTimer_ = new vn::ClockTimer(clock_, this);
    startupRefreshTimer_->setSingleShot(true);
    connect(startupRefreshTimer_, &vn::ClockTimer::timeout, this, &LiveVM::refreshOAuthTokensOnStartup);
    startupRefreshTimer_->start(kStartupRefreshMs);
    setupOAuthConnections();
}

LiveVM::~LiveVM()
{
    // Deleted here rather than left to the QObject parent, which would destroy the items only
    // after this class's own members, such as liveList_, are gone.
    cleanLiveList();
}

VN_VM_SETTER(LiveVM, setLiveList, const QList<LiveItem*>&, liveList_, liveListChanged)
VN_VM_SETTER(LiveVM, setHavePlaying, bool, havePlaying_, havePlayingChanged)
VN_VM_SETTER(LiveVM, setIsWaitingAuth, bool, isWaitingAuth_, isWaitingAuthChanged)
VN_VM_SETTER(LiveVM, setPendingAuthPlatform, const QString&, pendingAuthPlatform_, pendingAuthPlatformChanged)
VN_VM_SETTER(LiveVM, setPendingAuthPlatformIcon, const QString&, pendingAuthPlatformIcon_,
             pendingAuthPlatformIconChanged)

void LiveVM::setLivePlatformList(const QVariantList& value)
{
    // Emits on every call, even for an equal list.
    livePlatformList_ = value;
    emit livePlatformListChanged();
}

QString LiveVM::getPlatformIconPath(const QString& name)
{
    // YouTube gives qrc:res2/data/image/icon/live/intel/YouTube.png. Trovo, whose icon is null,
    // and a name not in the table both give an empty string.
    for (const PlatformRow& row : kPlatforms) {
        if (name == QLatin1String(row.name))
            return row.icon ? QStringLiteral("qrc") + QLatin1String(row.icon) : QString();
    }
    return {};
}

// Builds the path without checking that such an icon exists; customized gives
// qrc:res2/data/image/icon/live/customized.png.
QString LiveVM::getIconPathByName(const QString& name)
{
    return QStringLiteral("qrc:res2/data/image/icon/live/%1.png").arg(name);
}

void LiveVM::initAllLivePlatform()
{
    QVariantMap entry;
    entry.insert(QStringLiteral("buttonKey"), kCustomized);
    entry.insert(QStringLiteral("bgImageSource"), getPlatformIconPath(kCustomized));
    entry.insert(QStringLiteral("bottomTagText"), QString());
    entry.insert(QStringLiteral("topRightTagText"), QString());
    setLivePlatformList({entry});
}

void LiveVM::selectLiveAdd(const QString& Name, const QString& platformTitle)
{
    if (isLinkedName(Name)) {
        loginPlatform(Name);
    } else if (Name == QLatin1String("Bilibili")) {
        return;
    } else if (Name == kCustomized) {
        // A default Config carries id -1, which customeConfirm finds on no custom destination and
        // so treats as a new one.
        openCustomizedDialog(LiveCustomizedConfig::Config{}, platformTitle);
    } else {
        qWarning().noquote() << "Bug! No such name. " + Name;
    }
}

void LiveVM::setLiveItem(QQuickItem* Item)
{
    liveItem_ = Item;
}

void LiveVM::openCustomizedDialog(const LiveCustomizedConfig::Config& config, const QString& platformTitle)
{
    if (!liveItem_) {
        qCritical() << "liveItem_"
                    << " is nullptr";
        return;
    }
    // The QML function openCustom must take these six arguments in this order. They are passed as
    // QVariant because that is how QML functions receive untyped parameters, and the queued call
    // opens the dialog only after control is back in the event loop.
    QMetaObject::invokeMethod(liveItem_.data(), "openCustom", Qt::QueuedConnection, Q_ARG(QVariant, config.id),
                              Q_ARG(QVariant, config.name), Q_ARG(QVariant, config.url), Q_ARG(QVariant, config.key),
                              Q_ARG(QVariant, config.iconName), Q_ARG(QVariant, platformTitle));
}

void LiveVM::editLive(int id)
{
    for (LiveItem* item : std::as_const(liveList_)) {
        if (item->id() != id)
            continue;
        const QString platform = item->platform();
        static const QStringList noDialog = {"YouTube", "Twitch", "Facebook", "TikTok", "Twitter", "Bilibili"};
        if (noDialog.contains(platform))
            return;
        if (platform == kCustomized) {
            // Makes sure an entry exists under this id, so the dialog opens with default values
            // instead of failing.
            if (!customConfigs_.contains(id))
                customConfigs_.insert(id, LiveCustomizedConfig::Config{});
            openCustomizedDialog(customConfigs_.value(id), QString());
        } else {
            qWarning().noquote() << "Bug! No such name. " + platform;
        }
        return;
    }
}

void LiveVM::customeConfirm(int id, const QString& name, const QString& url, const QString& key,
                            const QString& iconName)
{
    // The key is left out of the log and the URL is masked, since a user may have typed the key
    // into the URL field.
    qInfo() << "id = " << id << " name = " << name << " url = " << live_url::masked(url) << " iconName = " << iconName;
    for (LiveItem* item : std::as_const(liveList_)) {
        if (item->id() != id)
            continue;
        item->setName(name);
        // Changing the URL does not move a push that is running: the item keeps the URL it enabled
        // and uses the new one at its next start.
        item->setRtmpUrl(live_url::publishUrl(url, key));
        item->setPlatformIcon(QUrl(getIconPathByName(iconName)));
        customConfigs_.insert(id, LiveCustomizedConfig::Config{id, name, url, key, iconName});
        writeJson();
        return;
    }
    // Takes the current value and moves the counter on, so with nextId_ at 6 the new destination
    // gets 6 and the following one 7.
    const int newId = nextId_++;
    const LiveCustomizedConfig::Config config{newId, name, url, key, iconName};
    customConfigs_.insert(newId, config);
    creatLiveByCustome(config);
    writeJson();
}

LiveItem* LiveVM::newItem()
{
    auto* item = new LiveItem(av_, platforms_, clock_, this);
    // The callback captures this object, so an item must not outlive it; being its child and
    // deleted in the destructor, it does not.
    item->setUrlBusy([this](const QString& url, const LiveItem* asking) { return urlBusy(url, asking); });
    return item;
}

void LiveVM::adopt(LiveItem* item)
{
    // Call this once the item is filled in. The list is appended to directly, past its setter, so
    // the change signal has to be emitted by hand.
    connect(item, &LiveItem::playingChanged, this, &LiveVM::on_playingChanged);
    connect(item, &LiveItem::startFailed, this, &LiveVM::sigLiveStartFailed);
    liveList_.append(item);
    emit liveListChanged(liveList_);
}

bool LiveVM::urlBusy(const QString& url, const LiveItem* asking) const
{
    for (const LiveItem* item : liveList_) {
        // Compares the URL of a requested push, not rtmpUrl, so two destinations may be set to the
        // same URL and the first one started holds it. The URL asked about must not be empty, or
        // every idle item would match; startPusher rules that out beforehand.
        if (item != asking && item->enabledUrl() == url)
            return true;
    }
    return false;
}

void LiveVM::creatLiveByCustome(const LiveCustomizedConfig::Config& config)
{
    LiveItem* item = newItem();
    item->setPlatform(kCustomized);
    // Without an icon name the general icon for Customized is used.
    item->setPlatformIcon(
        QUrl(config.iconName.isEmpty() ? getPlatformIconPath(kCustomized) : getIconPathByName(config.iconName)));
    item->setName(config.name);
    item->setId(config.id);
    item->setRtmpUrl(live_url::publishUrl(config.url, config.key));
    adopt(item);
}

void LiveVM::removeLive(int id)
{
    for (qsizetype i = 0; i < liveList_.size(); ++i) {
        LiveItem* item = liveList_.at(i);
        if (item->id() != id)
            continue;
        // A running push goes with its destination.
        item->setPlaying(false);
        liveList_.removeAt(i);
        // Copied out because the item is gone by the time the platform is needed.
        const QString platform = item->platform();
        delete item;
        if (platform != kCustomized) {
            if (platforms_)
                platforms_->logout(platform);
            qInfo().noquote()
                << QStringLiteral("Removed OAuth platform: %1, logged out to clear credentials").arg(platform);
        }
        break;
    }
    // Reached for an unknown id too: the list is announced and the file rewritten unchanged.
    emit liveListChanged(liveList_);
    writeJson();
}

void LiveVM::on_playingChanged()
{
    // Recomputed from all items rather than taken from the signal's argument. An item that fails
    // while starting goes idle within its own playingChanged, so the stop can be reported here
    // before the start; reading the current state gives the right answer in either order.
    bool any = false;
    QStringList stopped;
    for (const LiveItem* item : std::as_const(liveList_)) {
        if (item->playing())
            any = true;
        else if (reconnects_.contains(item->activeUrl()) || reconnects_.contains(item->rtmpUrl()))
            stopped << (reconnects_.contains(item->activeUrl()) ? item->activeUrl() : item->rtmpUrl());
    }
    // Cancelling waits until the scan is over, so stopReconnect never runs in the middle of the
    // loop over the list.
    for (const QString& url : std::as_const(stopped)) {
        // Another destination still playing on that URL keeps it.
        const LiveItem* still = findLiveItemByUrl(url);
        if (still && still->playing())
            continue;
        qInfo().noquote()
            << QStringLiteral("User stopped live, cancelling reconnect for url:%1").arg(live_url::masked(url));
        stopReconnect(url);
    }
    setHavePlaying(any);
}

void LiveVM::cleanLiveList()
{
    // Emits no change signal and does not stop running pushes.
    qDeleteAll(liveList_);
    liveList_.clear();
}

void LiveVM::readJson()
{
    QJsonObject object;
    // Only a file that was read properly fills the list; in the other two cases it stays as it is.
    switch (FileStoreManager::readSettingsObject(jsonPath_, object)) {
    case FileStoreManager::SettingsRead::Ok: Value2Json(object); break;
    case FileStoreManager::SettingsRead::Missing: qWarning().noquote() << "Coundn't find json file." + jsonPath_; break;
    case FileStoreManager::SettingsRead::Damaged: break;
    }
}

void LiveVM::Value2Json(const QJsonObject& object)
{
    nextId_ = 0;
    const QJsonValue array = object.value(QStringLiteral("array"));
    if (array.isArray()) {
        customConfigs_.clear();
        cleanLiveList();
        // Two passes are needed: a fresh id can be chosen only when all stored ids are known, or
        // it could equal one that comes later in the array.
        QList<LiveCustomizedConfig::Config> configs;
        QList<bool> valid;
        QSet<int> used;
        int maxId = -1;
        for (const QJsonValue& v : array.toArray()) {
            const QJsonObject o = v.toObject();
            LiveCustomizedConfig::Config c;
            bool ok = false;
            if (o.contains(QStringLiteral("ID"))) {
                const QJsonValue idv = o.value(QStringLiteral("ID"));
                const double d = idv.toDouble(-1);
                // The range is tested before the cast to int, which would be undefined for a value
                // too large. An id of 2.5 fails the last test because it casts to 2; text or a
                // missing id fails as well.
                ok = idv.isDouble() && d >= 0 && d <= 1e9 && d == double(int(d));
                c.id = ok ? int(d) : -1;
            }
            if (o.contains(QStringLiteral("RTMPName")))
                c.name = o.value(QStringLiteral("RTMPName")).toString();
            if (o.contains(QStringLiteral("RTMPURL")))
                c.url = o.value(QStringLiteral("RTMPURL")).toString();
            if (o.contains(QStringLiteral("StreamingKey")))
                c.key = o.value(QStringLiteral("StreamingKey")).toString();
            if (o.contains(QStringLiteral("PlatformIcon")))
                c.iconName = o.value(QStringLiteral("PlatformIcon")).toString();
            // A missing, invalid or repeated id gets a fresh one below.
            if (ok && used.contains(c.id))
                ok = false;
            if (ok) {
                used.insert(c.id);
                maxId = std::max(maxId, c.id);
            }
            configs.append(c);
            valid.append(ok);
        }
        // Stored ids 3, none and 3 become 3, 4 and 5: the first 3 is kept, the highest valid id is
        // 3, so fresh ones start at 4. With no valid id they start at 0.
        int fresh = maxId + 1;
        for (qsizetype i = 0; i < configs.size(); ++i) {
            LiveCustomizedConfig::Config& c = configs[i];
            if (!valid.at(i)) {
                qWarning() << "live.json: destination" << i << "has no usable id, it gets" << fresh;
                c.id = fresh++;
            }
            customConfigs_.insert(c.id, c);
            creatLiveByCustome(c);
            nextId_ = std::max(nextId_, c.id);
        }
    }
    // Moves from the highest id in use to the next free one: 5 becomes 6, and an empty array gives
    // 1.
    ++nextId_;
}

QJsonObject LiveVM::Value2Json() const
{
    QJsonArray array;
    // The list decides what is saved and in which order; linked platforms are left out. The names
    // below must match those the loader reads.
    for (const LiveItem* item : liveList_) {
        if (item->platform() != kCustomized)
            continue;
        const LiveCustomizedConfig::Config c = customConfigs_.value(item->id());
        QJsonObject o;
        o.insert(QStringLiteral("ID"), c.id);
        o.insert(QStringLiteral("RTMPName"), c.name);
        o.insert(QStringLiteral("RTMPURL"), c.url);
        o.insert(QStringLiteral("StreamingKey"), c.key);
        o.insert(QStringLiteral("PlatformIcon"), c.iconName);
        array.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("array"), array);
    return root;
}

// Regenerates the whole file from liveList_ and customConfigs_, so both must be up to date before
// the call. If the save returns false, the permissions are left alone and the caller is not told.
void LiveVM::writeJson()
{
    // The file holds stream keys: readable by the user only, replaced whole.
    if (vn::SafeFileWriter::save(jsonPath_, QJsonDocument(Value2Json()).toJson(QJsonDocument::Indented),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        QFile::setPermissions(jsonPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
