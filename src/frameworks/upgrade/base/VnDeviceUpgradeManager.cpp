/*
 * Takes a firmware upgrade from the offer to the controller that does the device work. A query or
 * a local start puts an offer in the per-type cache. A start builds a model around that offer, and
 * the client service's download reports put files into the model. When the model signals that its
 * set is complete, a controller is made and started. The callbacks of a start carry the attempt
 * number they began with, so a report that arrives after a newer start or the session's end is
 * dropped. An offline start skips offer and download and feeds its one file straight to the model.
 */
#include "VnDeviceUpgradeManager.h"

#include "PowerAssertion.h"
#include "VnUpgradeModule.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

VnDeviceUpgradeManager* makeVnDeviceUpgradeManager()
{
    return new VnDeviceUpgradeManager();
}

// constinit has the holder initialised at compile time, so it can be used before any dynamic
// initialiser has run. The coordinator itself is not made on this line.
constinit vn::Installed<VnDeviceUpgradeManager> g_installed{"VnDeviceUpgradeManager", &makeVnDeviceUpgradeManager};

}  // namespace

VnDeviceUpgradeManager* VnDeviceUpgradeManager::Instance()
{
    return g_installed.get();
}

vn::Installed<VnDeviceUpgradeManager>& VnDeviceUpgradeManager::installed()
{
    return g_installed;
}

VnDeviceUpgradeManager::VnDeviceUpgradeManager(vn::Clock clock) : clock_(clock), manager_(new QNetworkAccessManager)
{
    // Registration by name lets a DeviceType travel as the argument of a queued signal connection.
    qRegisterMetaType<DeviceType>("DeviceType");
}

// The order matters. Outgoing connections are cut first, so the signal that releaseUpgradeControl
// emits below reaches nobody during teardown. The controller is deleted later, from the event
// loop, and so may outlive this object; its connections to it go next.
VnDeviceUpgradeManager::~VnDeviceUpgradeManager()
{
    disconnect();
    if (controller_)
        QObject::disconnect(controller_, nullptr, this, nullptr);
    releaseUpgradeControl();
    cleanupFirmwareCache();
    systemNeverSleep(false);
    // A replaced offer leaves the cache before it can enter retired_, so the two containers do not
    // share a record and nothing is deleted twice.
    qDeleteAll(retired_);
    for (auto& [type, info] : cache_)
        delete info;
    // The QPointer reads null if the network manager has already been destroyed, and deleting null
    // does nothing.
    delete manager_.data();
}

void VnDeviceUpgradeManager::setControllerFactory(ControllerFactory factory)
{
    controllerFactory_ = std::move(factory);
}

VnDeviceRemoteInfo* VnDeviceUpgradeManager::cachedRemoteInfo(DeviceType type) const
{
    const auto it = cache_.find(type);
    return it == cache_.end() ? nullptr : it->second;
}

// Answers from the cache unless force is set; otherwise it asks the client service, and the answer
// comes later through sigRemoteInfoUpdated. When no query can be sent, an offer that is cached is
// announced again, so a caller waiting for the signal still gets one.
void VnDeviceUpgradeManager::queryRemoteVer(DeviceType type, bool force)
{
    // During an upgrade a forced refresh falls back to a cached answer, which keeps the offer from
    // being replaced under the running session.
    if (force && (upgradeMode_.load() || waitingRestart_.load())) {
        qInfo() << "device is upgrading, ignore force refresh! type:" << type;
        force = false;
    }
    const bool cached = cachedRemoteInfo(type) != nullptr;
    if (cached && !force) {
        emit sigRemoteInfoUpdated(type);
        return;
    }
    const qint64 now = clock_.nowMs();
    const auto pending = queryStart_.find(type);
    // An entry exists only while a reply is outstanding. A second query 59999 ms after the first
    // is ignored, one after 60000 ms goes out. If the clock was set back, the negative difference
    // becomes a huge unsigned number and the query goes out too.
    if (pending != queryStart_.end() && static_cast<quint64>(now - pending->second) <= 59999) {
        qInfo() << "query remote ver too frequently, ignore! type:" << type;
        if (cached)
            emit sigRemoteInfoUpdated(type);
        return;
    }
    std::shared_ptr<VnDeviceClientSevice> service = genClientService(type);
    if (!service) {
        qCritical() << "gen client service failed! type:" << type;
        if (cached)
            emit sigRemoteInfoUpdated(type);
        return;
    }
    // Noted only once a service exists, so a failure to make one does not block the next try.
    queryStart_[type] = clock_.nowMs();
    QPointer<VnDeviceUpgradeManager> self(this);
    // The lambda's copy of the shared pointer keeps the service alive until the reply. The
    // callback owns info, so it has to delete it when the coordinator is gone.
    service->getRemoteInfo([service, self, type](bool ok, VnDeviceRemoteInfo* info) {
        if (!self) {
            delete info;
            return;
        }
        self->onQueryReply(type, ok, info);
    });
}

void VnDeviceUpgradeManager::onQueryReply(DeviceType type, bool ok, VnDeviceRemoteInfo* info)
{
    // Erased on failure as well, so the next query need not wait out the minute.
    queryStart_.erase(type);
    if (ok && info) {
        storeRemoteInfo(type, info);
        emit sigRemoteInfoUpdated(type);
        return;
    }
    // A failed reply may still carry a record; deleting null is harmless.
    delete info;
    if (cachedRemoteInfo(type))
        emit sigRemoteInfoUpdated(type);
}

// Takes ownership of info. The new record is in the cache before the old one is released, so a
// lookup never finds a deleted record. Storing the same pointer again must not release it, hence
// the comparison.
void VnDeviceUpgradeManager::storeRemoteInfo(DeviceType type, VnDeviceRemoteInfo* info)
{
    VnDeviceRemoteInfo* old = cachedRemoteInfo(type);
    cache_[type] = info;
    if (old && old != info)
        releaseRemoteInfo(old);
}

// On a cache miss this returns an empty string and starts a query; the caller asks again after
// sigRemoteInfoUpdated.
QString VnDeviceUpgradeManager::getRemoteVer(DeviceType type)
{
    if (VnDeviceRemoteInfo* info = cachedRemoteInfo(type))
        return info->version;
    queryRemoteVer(type, false);
    return {};
}

QMap<QString, QString> VnDeviceUpgradeManager::getReleaseNotesI18n(DeviceType type)
{
    if (VnDeviceRemoteInfo* info = cachedRemoteInfo(type))
        return info->releaseNotesI18n;
    queryRemoteVer(type, false);
    return {};
}

QString VnDeviceUpgradeManager::getReleaseNote(DeviceType type, QString language)
{
    VnDeviceRemoteInfo* info = cachedRemoteInfo(type);
    if (!info) {
        queryRemoteVer(type, false);
        return {};
    }
    if (language.isEmpty())
        return {};
    // The lookup uses the lower-case form: "zh-CN" finds the notes stored under "zh-cn". A
    // language without notes gives an empty string.
    return info->releaseNotesI18n.value(language.toLower());
}

void VnDeviceUpgradeManager::notifyRemoteInfoIfCached(DeviceType type)
{
    if (cachedRemoteInfo(type))
        emit sigRemoteInfoUpdated(type);
}

// Without a cached offer the answer is false and no query is started. The comparison of versions
// is left to the type's client service.
bool VnDeviceUpgradeManager::isNeedUpgrade(DeviceType type, const VnDeviceLocalInfo& local)
{
    VnDeviceRemoteInfo* info = cachedRemoteInfo(type);
    if (!info)
        return false;
    std::shared_ptr<VnDeviceClientSevice> service = genClientService(type);
    if (!service) {
        qCritical() << "gen client service failed! type:" << type;
        return false;
    }
    return service->isNeedUpgrade(info, local);
}

// While a local upgrade is on, the service is pointed at the local folder and JSON name.
// localUpgrade_ and both names must therefore be set before this is called. Returns null when no
// service can be made, which callers check.
std::shared_ptr<VnDeviceClientSevice> VnDeviceUpgradeManager::genClientService(DeviceType type)
{
    std::shared_ptr<VnDeviceClientSevice> service = VnUpgradeModule::genClientService(type, releaseEnv_, manager_);
    if (service && localUpgrade_)
        service->setLocalUpgradeSource(localDir_, localJsonName_);
    return service;
}

// The new number makes callbacks holding the old one fail their comparison, and clearing the flag
// lets the new attempt report a failure of its own.
void VnDeviceUpgradeManager::beginAttempt()
{
    ++attempt_;
    attemptFailed_ = false;
}

void VnDeviceUpgradeManager::abandonAttempt()
{
    // Reset before the signal, so that a slot which starts another upgrade from sigDownloadFailed
    // does not inherit the local source.
    resetLocalUpgradeState();
    failAttempt();
}

void VnDeviceUpgradeManager::noClientService(DeviceType type)
{
    qCritical() << "gen client service failed! type:" << type;
    abandonAttempt();
}

void VnDeviceUpgradeManager::failAttempt()
{
    if (attemptFailed_)
        return;
    // Set before the signal: a nested call then returns at once, and a slot that begins a new
    // attempt keeps the flag it has just cleared. Three failing files of one attempt give one
    // signal.
    attemptFailed_ = true;
    emit sigDownloadFailed();
}

void VnDeviceUpgradeManager::startDeviceUpgrade(DeviceType type, const VnDeviceLocalInfo& local)
{
    // A local upgrade arrives here from its own callback with its attempt already open.
    if (!localUpgrade_)
        beginAttempt();
    VnDeviceRemoteInfo* info = cachedRemoteInfo(type);
    if (!info) {
        qInfo() << "no json info! type:" << type;
        abandonAttempt();
        return;
    }
    // Has to come before the file count check, which reads the expected count from the new model.
    if (!initUpgradeModel(type, info, local)) {
        qInfo() << "model not ok! type:" << type;
        abandonAttempt();
        return;
    }
    // Fewer files than the model takes would never complete the set: the session would
    // wait for ever.
    const int offered = info->offeredFileCount();
    // A count of -1 means unknown and skips the check. With 3 files expected, an offer of 2 ends
    // here, while an offer of 4 goes on to the download.
    if (offered >= 0 && offered < model_->expectedFileCount()) {
        qCritical() << "[UPGRADE] the offer lists" << offered << "files, the model takes" << model_->expectedFileCount()
                    << ", type:" << type;
        abandonAttempt();
        return;
    }
    downloadNeedFiles(type, info);
}

// Replaces model_ only after the factory has delivered, so on false the previous model is still in
// place. info is null for an offline upgrade; the model does not own it.
bool VnDeviceUpgradeManager::initUpgradeModel(DeviceType type, VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local)
{
    if (type == kUnknownDeviceType)
        return false;
    std::shared_ptr<VnUpgradeInfoModel> model = VnUpgradeModule::createUpgradeInfoModel(type);
    if (!model) {
        qCritical() << "Failed to create upgrade model for type:" << type;
        return false;
    }
    model->configLocalInfo(local);
    model->configRemoteInfo(info);
    // An earlier controller may still share the old model, so dropping model_ need not destroy it.
    // Without the disconnect its completion signal could start a second controller.
    if (model_)
        QObject::disconnect(model_.get(), nullptr, this, nullptr);
    model_ = std::move(model);
    // Connected before any file is added; a completion signalled earlier would be lost.
    connect(model_.get(), &VnUpgradeInfoModel::sigFileDownloadComplete, this,
            &VnDeviceUpgradeManager::onFileDownloadComplete);
    emit sigJsonInfoUpdated();
    return true;
}

void VnDeviceUpgradeManager::downloadNeedFiles(DeviceType type, VnDeviceRemoteInfo* info)
{
    // A local upgrade uses its source folder as the target as well, so nothing is put in the
    // firmware cache for it.
    const QString folder = localUpgrade_ ? localDir_ : VnUpgradeModule::firmwareFolder();
    qDebug() << "Firmware download path:" << folder;
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder)) {
        qCritical() << "Failed to create firmware cache directory:" << folder;
        abandonAttempt();
        return;
    }
    std::shared_ptr<VnDeviceClientSevice> service = genClientService(type);
    if (!service) {
        noClientService(type);
        return;
    }
    QPointer<VnDeviceUpgradeManager> self(this);
    const quint64 attempt = attempt_;
    // Weak, so a download still running does not keep a replaced model alive.
    std::weak_ptr<VnUpgradeInfoModel> weakModel = model_;
    service->downloadNeedFiles(
        folder, info, [service, self, attempt, weakModel](QString path, VnDonwloadSta sta, int progress) {
            qDebug() << "download callback, path:" << path << ", sta:" << sta << ", process:" << progress;
            // A report of an earlier attempt changes nothing now.
            if (!self || self->attempt_ != attempt)
                return;
            if (sta == VnDownloadReady) {
                if (auto model = weakModel.lock())
                    model->addSendFile(path);
            } else if (sta == VnDownloadFailed) {
                // The attempt number stays the same here, so files that finish later are still
                // added to the model. The failure flag is what stops their hand-off in
                // onFileDownloadComplete.
                self->abandonAttempt();
            }
        });
}

void VnDeviceUpgradeManager::startDeviceUpgradeOffline(DeviceType type, const VnDeviceLocalInfo& local,
                                                       const QString& filePath)
{
    beginAttempt();
    if (!QFileInfo::exists(filePath)) {
        qCritical() << "offline upgrade, firmware file not exist:" << filePath;
        failAttempt();
        return;
    }
    if (!initUpgradeModel(type, nullptr, local)) {
        qInfo() << "offline upgrade, model not ok! type:" << type;
        failAttempt();
        return;
    }
    // Set before the file is added, because that call can complete the set and start the
    // controller before it returns.
    model_->setOfflineMode(true);
    qInfo() << "offline upgrade, feed local firmware:" << filePath;
    model_->addSendFile(filePath);
}

// The checks come before any local state is stored, so a wrong type or folder leaves no local
// source behind.
void VnDeviceUpgradeManager::startLocalDeviceUpgrade(DeviceType type, const VnDeviceLocalInfo& local, QString dir,
                                                     QString jsonName)
{
    beginAttempt();
    if (type == kUnknownDeviceType) {
        qInfo() << "unknown device type!";
        failAttempt();
        return;
    }
    if (!QDir(dir).exists()) {
        qCritical() << "local upgrade source dir not exist:" << dir;
        failAttempt();
        return;
    }
    // absolutePath gives no trailing slash for an ordinary folder, so "/tmp/fw/" and "/tmp/fw"
    // both end up as "/tmp/fw/".
    localDir_ = QDir(dir).absolutePath() + QLatin1Char('/');
    localJsonName_ = jsonName;
    localUpgrade_ = true;
    std::shared_ptr<VnDeviceClientSevice> service = genClientService(type);
    if (!service) {
        noClientService(type);
        return;
    }
    QPointer<VnDeviceUpgradeManager> self(this);
    const quint64 attempt = attempt_;
    service->getRemoteInfo([service, self, type, local, attempt](bool ok, VnDeviceRemoteInfo* info) {
        if (!self || self->attempt_ != attempt) {
            delete info;
            return;
        }
        if (ok && info) {
            // The local offer goes into the same cache as a server offer, in the type's place,
            // because startDeviceUpgrade looks there for it.
            self->storeRemoteInfo(type, info);
            emit self->sigRemoteInfoUpdated(type);
            self->startDeviceUpgrade(type, local);
            return;
        }
        delete info;
        qCritical() << "parse local upgrade json failed! type:" << type;
        self->abandonAttempt();
    });
}

void VnDeviceUpgradeManager::onFileDownloadComplete(DeviceType type)
{
    if (attemptFailed_) {
        qWarning() << "[UPGRADE] files complete after a failed gathering, no hand-off, type:" << type;
        return;
    }
    BaseDeviceUpgradeController* controller = controllerFactory_ ? controllerFactory_(type) : nullptr;
    if (!controller) {
        // Nothing would ever end the session otherwise.
        qCritical() << "[UPGRADE] no upgrade controller for type:" << type;
        failAttempt();
        return;
    }
    controller_ = controller;
    ++liveControllers_;
    // The controller shares the model, so the model outlives a later replacement of model_.
    controller->holdUpgradeModel(model_);
    // Connected before the controller starts, so one that finishes within startUpgradeDevice is
    // still heard.
    connect(controller, &BaseDeviceUpgradeController::sigReadyReleaseSelf, this,
            [this, controller] { releaseController(controller); });
    // The controller's destructor drops its own connections; a child's outlive them.
    auto* watch = new QObject(controller);
    connect(watch, &QObject::destroyed, this, [this, controller] { onControllerGone(controller); });
    if (controller->initUpgradeModel(model_.get())) {
        qInfo() << "initUpgradeModel success, type:" << type;
        controller->startUpgradeDevice();
    }
}

// Only the current controller's release is announced by sigControlReleaseComplete. An earlier one
// is just deleted, so the running session does not take that for its own end.
void VnDeviceUpgradeManager::releaseController(BaseDeviceUpgradeController* controller)
{
    if (controller == controller_.data()) {
        releaseUpgradeControl();
        return;
    }
    // A controller of an earlier session that has finished stopping.
    qDebug() << "release earlier upgrade controller!";
    controller->deleteLater();
}

// With two controllers alive, the first to go brings the count from 2 to 1 and nothing more
// happens; the second brings it to 0, which cleans the cache and emits the signal. During an
// upgrade the cleanup is skipped, as the folder may hold the new session's files.
void VnDeviceUpgradeManager::onControllerGone(BaseDeviceUpgradeController* controller)
{
    Q_UNUSED(controller);
    --liveControllers_;
    if (liveControllers_ > 0)
        return;
    // The files go only once no controller can still be reading them.
    if (!upgradeMode_.load())
        cleanupFirmwareCache();
    emit sigControllersGone();
}

void VnDeviceUpgradeManager::onUpgradeStartOrDone(bool start)
{
    // A second "done" for the same session stops here, so the closing steps run once.
    if (!start && !upgradeMode_.load()) {
        qDebug() << "upgrade session already closed";
        return;
    }
    qDebug() << "ready send sigStartOrDone!";
    // Directly connected slots run while upgradeMode_ still has its old value: during the start
    // signal isUpgradeMode() answers false.
    emit sigStartOrDone(start);
    upgradeMode_.exchange(start);
    if (start) {
        systemNeverSleep(true);
    } else {
        waitingRestart_.exchange(false);
        resetLocalUpgradeState();
        systemNeverSleep(false);
        // Downloads still running for the closed session now fail the attempt comparison and can
        // no longer feed the model or report a failure.
        ++attempt_;
        if (controller_) {
            // A controller that cannot go yet is asked to stop, and is released when it emits
            // sigReadyReleaseSelf.
            if (controller_->isReadyRelease()) {
                qInfo() << "release upgrade controller!";
                releaseUpgradeControl();
            } else {
                qInfo() << "stop upgrade contorller!";
                controller_->stopUpgrade();
            }
        }
    }
    qDebug() << "upgradeStartOrDone end!";
}

void VnDeviceUpgradeManager::onCmdVerUpdAck(quint8 result)
{
    if (controller_)
        controller_->onCmdVerUpdAck(result);
}

void VnDeviceUpgradeManager::releaseUpgradeControl()
{
    qDebug() << "release upgrade controller!";
    if (controller_) {
        // This can run inside a signal of the controller itself, so it is deleted from the event
        // loop and not on the spot.
        controller_->deleteLater();
        controller_ = nullptr;
    }
    emit sigControlReleaseComplete();
}

// The current model holds its offer as a bare pointer. A record it still points to is parked in
// retired_, which the destructor empties; any other is deleted at once.
void VnDeviceUpgradeManager::releaseRemoteInfo(VnDeviceRemoteInfo* info)
{
    if (!info)
        return;
    if (model_ && model_->getRemoteInfo() == info) {
        retired_.append(info);
        return;
    }
    delete info;
}

void VnDeviceUpgradeManager::resetLocalUpgradeState()
{
    localUpgrade_ = false;
    localDir_.clear();
    localJsonName_.clear();
}

void VnDeviceUpgradeManager::systemNeverSleep(bool on)
{
    vn::os::PowerAssertion* power = vn::os::PowerAssertion::instance();
    // The held assertion is given back first, so turning this on twice leaves one assertion and
    // not two. Zero means none is held.
    if (assertion_ != 0) {
        power->release(assertion_);
        assertion_ = 0;
    }
    if (on)
        assertion_ = power->preventDisplaySleep(QStringLiteral("Prevent Sleep"));
}

void VnDeviceUpgradeManager::cleanupFirmwareCache()
{
    const QString folder = VnUpgradeModule::firmwareFolder();
    QDir dir(folder);
    if (!dir.exists()) {
        qDebug() << "Firmware cache directory does not exist, nothing to clean.";
        return;
    }
    qInfo() << "Cleaning up firmware cache directory:" << folder;
    int removed = 0;
    // Lists plain files directly in the folder; subfolders and their content stay.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::remove(entry.absoluteFilePath())) {
            qDebug() << "Removed firmware file:" << entry.fileName();
            ++removed;
        } else {
            qWarning() << "Failed to remove firmware file:" << entry.fileName();
        }
    }
    qInfo() << "Firmware cache cleanup completed. Removed" << removed << "files.";
    // The wider filter also counts subfolders, hidden and system entries, so the folder goes only
    // when it is really empty.
    if (dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty() &&
        dir.rmdir(dir.absolutePath()))
        qDebug() << "Removed empty firmware cache directory.";
}
