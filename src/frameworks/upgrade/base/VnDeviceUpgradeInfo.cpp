#include "VnDeviceUpgradeInfo.h"

#include "VnDeviceUpgrade.h"

int VnListedRemoteInfo::offeredFileCount() const
{
    QSet<QString> names;
    for (const VnRemoteFile& f : files()) {
        const QString name = VnDeviceUpgrade::getFileNameFromUrl(f.url);
        if (!name.isEmpty())
            names.insert(name);
    }
    return int(names.size());
}

VnUpgradeInfoModel::VnUpgradeInfoModel(DeviceType type, int fileCount) : type_(type), fileCount_(fileCount) {}

void VnUpgradeInfoModel::configRemoteInfo(VnDeviceRemoteInfo* info)
{
    remote_ = info;
}

void VnUpgradeInfoModel::configLocalInfo(const VnDeviceLocalInfo& info)
{
    local_.version = info.version;
    local_.displayVersion = info.displayVersion;
    local_.sn = info.sn;
}

void VnUpgradeInfoModel::addSendFile(QString path)
{
    sendFiles_.insert(path);
    if (sendFiles_.size() == fileCount_)
        emit sigFileDownloadComplete(type_);
}

void VnUpgradeInfoModel::cleanSendFile()
{
    sendFiles_.clear();
}

QList<QString> VnUpgradeInfoModel::getSendFiles() const
{
    return sendFiles_.values();
}

QString VnUpgradeInfoModel::findFile(QString name) const
{
    for (const QString& path : sendFiles_) {
        const QString fileName = path.split(QLatin1Char('/')).last();
        if (fileName.contains(name, Qt::CaseInsensitive))
            return path;
    }
    return {};
}
