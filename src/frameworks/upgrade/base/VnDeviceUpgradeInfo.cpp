/*
 * Keeps one upgrade's record, local versions and collected file paths, and signals when the
 * expected number of files is reached. Files match the record by the name that getFileNameFromUrl
 * gives, the same rule used for saving them.
 */
#include "VnDeviceUpgradeInfo.h"

#include "VnDeviceUpgrade.h"

#include <QFileInfo>

// Files are counted by name because equal names share one path on disk: three URLs with two named
// fw.bin count as 2.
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
    // With a fileCount_ of 2 the second distinct path signals. Adding a known path while the count
    // is met signals again.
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
        // A partial match is enough: ota finds Main_OTA.bin. With several matches the first one in
        // iteration order is returned.
        if (fileName.contains(name, Qt::CaseInsensitive))
            return path;
    }
    return {};
}

QString VnUpgradeInfoModel::recordedMd5(const QString& path) const
{
    const auto* listed = offline_ ? nullptr : dynamic_cast<const VnListedRemoteInfo*>(remote_);
    if (!listed)
        return {};
    const QString name = QFileInfo(path).fileName();
    for (const VnRemoteFile& f : listed->files())
        if (!f.md5.isEmpty() && VnDeviceUpgrade::getFileNameFromUrl(f.url) == name)
            return f.md5.toLower();
    return {};
}

// Empty text means that no fault was found, which includes having no MD5 to compare with.
// calFileMd5 gives lower-case hex, so the recorded value has to be lower-case too.
QString VnUpgradeInfoModel::recordFault(const QString& path) const
{
    const QString expected = recordedMd5(path);
    if (expected.isEmpty())
        return {};
    const QString actual = VnDeviceUpgrade::calFileMd5(path);
    if (actual.isEmpty())
        return QStringLiteral("%1 cannot be read").arg(QFileInfo(path).fileName());
    if (actual != expected)
        return QStringLiteral("%1 is not the file of the firmware record (MD5 %2, the record's %3, %4 bytes)")
            .arg(QFileInfo(path).fileName(), actual, expected)
            .arg(QFileInfo(path).size());
    return {};
}
