#include "PictureFiles.h"

#include "PresetCaptureSide.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

std::shared_ptr<PresetCaptureSide>& installedSide()
{
    static std::shared_ptr<PresetCaptureSide> side;
    return side;
}

}  // namespace

std::optional<VideoDeviceInfo> PresetPictureSetup::findDevice(const QString& deviceKey) const
{
    if (!registry)
        return std::nullopt;
    return registry->findVideoDeviceByKey(deviceKey);
}

QString PresetPictureSetup::makeFolder(const QString& name) const
{
    const QString folder = configPath + name;
    QDir().mkpath(folder);
    return folder;
}

void PresetCaptureSide::install(std::shared_ptr<PresetCaptureSide> side)
{
    installedSide() = std::move(side);
}

std::shared_ptr<PresetCaptureSide> PresetCaptureSide::installed()
{
    return installedSide();
}

namespace picture_files {

QString safeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    QString out = name;
    out.replace(unsafe, QStringLiteral("_"));
    return out;
}

bool removeInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty())
        return false;
    if (!QFileInfo(canonicalFile).isFile())
        return false;
    if (!canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return false;
    return QFile::remove(canonicalFile);
}

void dropPicture(const QString& path, const QString& folder, const char* owner)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    const QString who = QLatin1String(owner);
    if (removeInside(path, folder))
        qInfo().noquote() << QStringLiteral("%1 Removed screenshot:").arg(who) << path;
    else
        qWarning().noquote() << QStringLiteral("%1 Kept a screenshot outside").arg(who) << folder << ":" << path;
}

}  // namespace picture_files
