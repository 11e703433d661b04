#include "BaseThirdUpgradeController.h"

#include "PostDeviceClientSevice.h"
#include "UpgradeFiles.h"
#include "VnDeviceUpgrade.h"

#include <QDebug>
#include <QFileInfo>

BaseThirdUpgradeController::BaseThirdUpgradeController(QObject* parent) : BaseDeviceUpgradeController(parent) {}

BaseThirdUpgradeController::~BaseThirdUpgradeController()
{
    qInfo() << "~BaseThirdUpgradeController";
    joinWorker();
}

void BaseThirdUpgradeController::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

bool BaseThirdUpgradeController::initUpgradeModel(VnUpgradeInfoModel* model)
{
    if (!model) {
        emitUpgradeFailed();
        return false;
    }
    BaseDeviceUpgradeController::initUpgradeModel(model);
    VnDeviceRemoteInfo* remote = model->getRemoteInfo();
    if (!remote) {
        qCritical() << "remoteInfo is null!";
        emitUpgradeFailed();
        return false;
    }
    auto* post = dynamic_cast<PostDeviceRemoteInfo*>(remote);
    if (!post) {
        qCritical() << "remoteInfo cast fail!";
        emitUpgradeFailed();
        return false;
    }
    remoteInfo_ = post;
    const VnDeviceLocalInfo local = model->getLocalInfo();
    if (!local.displayVersion.isEmpty() &&
        VnDeviceUpgrade::compareSingleVersion(local.displayVersion, post->version) == 1) {
        qInfo() << "no need to upgrade, local version:" << local.displayVersion << ", remote version:" << post->version;
        emitUpgradeFailed();
        return false;
    }
    return true;
}

QString BaseThirdUpgradeController::selectFirmwarePath(const VnUpgradeInfoModel* model,
                                                       const PostDeviceRemoteInfo* remote)
{
    if (!remote)
        return {};
    QString name;
    for (const PostFirmwareGroup& group : remote->firmwares)
        if (!group.files.isEmpty())
            name = VnDeviceUpgrade::getFileNameFromUrl(group.files.last().url);
    if (name.isEmpty())
        return {};
    return upgradeFirmwareFilePath(model, name);
}

void BaseThirdUpgradeController::startUpgradeDevice()
{
    if (!remoteInfo_) {
        qWarning() << "remoteInfo is null, cannot start upgrade";
        emitUpgradeFailed();
        return;
    }
    const QString path = selectFirmwarePath(upgradeModel_, remoteInfo_);
    const int size = path.isEmpty() ? 0 : VnDeviceUpgrade::getFileSizeFromPath(path);
    // A missing file gives a negative size.
    if (path.isEmpty() || size <= 0) {
        qWarning() << "Upg info err, filePath:" << path << ", fileSize:" << size;
        emitUpgradeFailed();
        return;
    }
    {
        vn::LockGuard lock(runMutex_);
        if (running_ || worker_.joinable()) {
            qWarning() << "upgrade already started, second start refused";
            return;
        }
        running_ = true;
    }
    // The record's MD5 of the file, compared on the worker before the device is touched.
    const QString recorded = upgradeModel_ ? upgradeModel_->recordedMd5(path) : QString();
    worker_ = std::thread([this, path, recorded] {
        const QString md5 = recorded.isEmpty() ? QString() : VnDeviceUpgrade::calFileMd5(path);
        if (md5 != recorded)
            refuseImage(QStringLiteral("%1 is not the file of the firmware record (MD5 %2, the record's %3, %4 bytes)")
                            .arg(QFileInfo(path).fileName(), md5, recorded)
                            .arg(QFileInfo(path).size()));
        else
            upgradeDeviceFunc(path);
        workerDone();
    });
}

void BaseThirdUpgradeController::workerDone()
{
    bool release = false;
    {
        vn::LockGuard lock(runMutex_);
        running_ = false;
        release = releaseOnEnd_;
    }
    if (release)
        enqueueTask([this] { stopUpgradeComplete(); });
}

void BaseThirdUpgradeController::stopUpgrade()
{
    stopAsked_.store(true);
    bool now = false;
    {
        vn::LockGuard lock(runMutex_);
        if (running_)
            releaseOnEnd_ = true;
        else
            now = true;
    }
    if (now) {
        readyRelease_.store(true);
        enqueueTask([this] { stopUpgradeComplete(); });
    }
}

void BaseThirdUpgradeController::emitUpgradeFailed()
{
    enqueueTask([this] { emit sigUpgradeStatusChanged(UpgradeFailed); });
}

void BaseThirdUpgradeController::refuseImage(const QString& why)
{
    qCritical().noquote() << "firmware file refused before any write:" << why;
    readyRelease_.store(true);
    enqueueTask([this, why] {
        emit sigImageRefused(why);
        emit sigUpgradeStatusChanged(UpgradeFailed);
    });
}

void BaseThirdUpgradeController::finishUpgrade(UpgradeState state)
{
    readyRelease_.store(true);
    enqueueTask([this, state] {
        if (state == UpgradeSucceeded)
            emit sigProgressUpdate(100);
        emit sigUpgradeStatusChanged(state);
    });
}
