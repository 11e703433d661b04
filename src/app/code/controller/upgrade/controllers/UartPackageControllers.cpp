#include "UartPackageControllers.h"

#include "PostDeviceClientSevice.h"
#include "UpgradeFiles.h"
#include "UsbUartCtrl.h"
#include "VnDeviceUpgrade.h"
#include "VnHidChecksum.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

struct R4710Target {
    quint8 id;
    const char* prefix;
    std::initializer_list<const char*> suffixes;
    bool sorted;
};

const std::array<R4710Target, 5>& r4710Targets()
{
    static const std::array<R4710Target, 5> targets{{
        {1, "image", {"kernel", "vendor"}, true},
        {2, "ai", {"ap", "config", "cp", "res"}, true},
        {3, "motor", {"project", "info"}, true},
        {4, "power", {"app"}, false},
        {6, "ble", {"app"}, false},
    }};
    return targets;
}

}  // namespace

R4710UpgradeController::R4710UpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock)
    : UartUpgradeController(parent, record, clock)
{
    setNeedUpdateVer(true);
    setFileNameConvertFunc(&R4710UpgradeController::removeTimePrefix);
}

R4710UpgradeController::~R4710UpgradeController()
{
    qInfo() << "~R4710UpgradeController()";
}

QString R4710UpgradeController::removeTimePrefix(const QString& name)
{
    const qsizetype first = name.indexOf(QLatin1Char('_'));
    if (first < 0)
        return name;
    const qsizetype second = name.indexOf(QLatin1Char('_'), first + 1);
    if (second < 0)
        return name;
    return name.mid(second + 1);
}

bool R4710UpgradeController::parseModelInfo()
{
    if (!upgradeModel_ || !remoteInfo_)
        return false;
    const QString version = upgradeModel_->getLocalInfo().version;
    qDebug() << "initUpgradeModel localVersion:" << version;
    const QStringList parts = version.split(QLatin1Char('/'));
    if (parts.size() != 5) {
        qCritical() << "LocalVersion not ok";
        return false;
    }
    const auto& table = r4710Targets();
    std::array<QList<UpgPartitionInfo>, 5> lists;
    std::array<bool, 5> marked{};
    for (const PostFirmwareGroup& group : remoteInfo_->firmwares) {
        for (const PostFirmwareFile& file : group.files) {
            const QString fileName = VnDeviceUpgrade::getFileNameFromUrl(file.url);
            const QString path = upgradeFirmwareFilePath(upgradeModel_, fileName);
            const int size = VnDeviceUpgrade::getFileSizeFromPath(path);
            size_t t = 0;
            while (t < table.size() && !file.name.startsWith(QLatin1String(table[t].prefix)))
                ++t;
            if (t == table.size())
                continue;
            marked[t] = VnDeviceUpgrade::compareSingleVersion(parts.at(qsizetype(t)), group.version) != 0;
            int id = -1;
            int n = 0;
            for (const char* suffix : table[t].suffixes) {
                if (file.name.endsWith(QLatin1String(suffix))) {
                    id = n;
                    break;
                }
                ++n;
            }
            if (id < 0)
                continue;
            UpgPartitionInfo p;
            p.id = quint8(id);
            p.filePath = path;
            p.fileName = fileName;
            p.md5 = file.md5;
            p.fileSize = quint32(size);
            lists[t].append(p);
        }
    }
    for (size_t t = 0; t < table.size(); ++t) {
        if (table[t].sorted)
            std::stable_sort(lists[t].begin(), lists[t].end(),
                             [](const UpgPartitionInfo& a, const UpgPartitionInfo& b) { return a.id < b.id; });
        if (!marked[t])
            continue;
        // A target to write must have something to write.
        if (lists[t].isEmpty()) {
            qCritical() << "target" << table[t].id << "differs from the device but has no partition file";
            return false;
        }
        targetList_.append(table[t].id);
        partitionInfos_.append(lists[t]);
    }
    targetCount_ = quint8(partitionInfos_.size());
    return true;
}

void R4710UpgradeController::startUpgradeDevice()
{
    enqueueTask([this] {
        const QByteArray cmd = genStartUpgDeviceCmd();
        emit sigSendHidCmd(cmd, int(cmd.size()));
    });
}

void R4710UpgradeController::startUpgradeIC(UpgradeICType type)
{
    if (type == 0)
        createLink();
}

V2SingleUpgradeController::V2SingleUpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock)
    : UartUpgradeController(parent, record, clock)
{
    configTimeoutMs(20000, 20000, 60000, 360000);
    setNeedUpdateVer(false);
}

V2SingleUpgradeController::~V2SingleUpgradeController()
{
    qInfo() << "~V2SingleUpgradeController()";
}

bool V2SingleUpgradeController::parseModelInfo()
{
    if (!upgradeModel_ || !remoteInfo_)
        return false;
    qDebug() << "initUpgradeModel localVersion:" << upgradeModel_->getLocalInfo().version;
    if (remoteInfo_->firmwares.size() != 1) {
        qCritical() << "firmwareItems size is not 1, size:" << remoteInfo_->firmwares.size();
        return false;
    }
    const PostFirmwareGroup& group = remoteInfo_->firmwares.first();
    if (group.files.size() != 1) {
        qCritical() << "ctrlItems size is not 1, size:" << group.files.size();
        return false;
    }
    const PostFirmwareFile& file = group.files.first();
    UpgPartitionInfo p;
    p.fileName = VnDeviceUpgrade::getFileNameFromUrl(file.url);
    p.filePath = upgradeFirmwareFilePath(upgradeModel_, p.fileName);
    p.md5 = file.md5;
    p.fileSize = quint32(VnDeviceUpgrade::getFileSizeFromPath(p.filePath));
    targetList_ = {1};
    partitionInfos_ = {{p}};
    targetCount_ = 1;
    return true;
}

bool V2SingleUpgradeController::parseModelInfoOffline()
{
    if (!upgradeModel_) {
        qCritical() << "offline upgrade, modelInfo is null";
        return false;
    }
    const QList<QString> files = upgradeModel_->getSendFiles();
    if (files.size() != 1) {
        qCritical() << "offline upgrade, expect 1 firmware file, actual:" << files.size();
        return false;
    }
    const QString path = files.first();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() <= 0) {
        qCritical() << "offline upgrade, firmware file invalid:" << path;
        return false;
    }
    const QString md5 = VnDeviceUpgrade::calFileMd5(path);
    if (md5.isEmpty()) {
        qCritical() << "offline upgrade, calc md5 failed:" << path;
        return false;
    }
    UpgPartitionInfo p;
    p.filePath = path;
    p.fileName = info.fileName();
    p.md5 = md5;
    p.fileSize = quint32(info.size());
    targetList_ = {1};
    partitionInfos_ = {{p}};
    targetCount_ = 1;
    qInfo() << "offline upgrade, local firmware:" << p.fileName << "| size:" << p.fileSize << "| md5:" << md5;
    return true;
}

void V2SingleUpgradeController::startUpgradeDevice()
{
    createLink();
}
