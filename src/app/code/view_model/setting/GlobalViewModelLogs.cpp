// Log archives, their save-as, and the system and camera descriptions for feedback.

#include "FeedbackText.h"
#include "FileStoreManager.h"
#include "GlobalViewModel.h"
#include "VersionUtil.h"
#include "VideoDeviceManage.h"
#include "VnSafeFile.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtGui/private/qzipwriter_p.h>

namespace {

// 64 MiB, or 67,108,864 bytes; the LL suffix makes the product 64-bit. downloadLogZip() refuses
// anything below this floor, while exactly this amount still passes.
constexpr qint64 kMinFreeBytes = 64LL * 1024 * 1024;
constexpr int kMaxObsLogs = 3;
constexpr int kMaxCrashFiles = 3;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// Absolute paths of the regular files directly inside one folder that match at least one pattern,
// in the order `sort` asks for. Symbolic links are left out. A missing folder gives an empty list,
// so callers can append the results for optional folders without checking that they exist.
QStringList sortedFiles(const QString& folder, const QStringList& patterns, QDir::SortFlags sort)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    for (const QFileInfo& fi : dir.entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, sort))
        out << fi.absoluteFilePath();
    return out;
}

// Reads the whole file and trims the ends, which drops the newline that sysfs puts after a value.
// An unreadable file and a blank one both come back empty.
QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Archive in `folder` built from `files`: an existing file of the name is replaced.
QString zipInto(const QString& folder, const char* pattern, const QStringList& files)
{
    // `pattern` must hold a %1, which the time stamp replaces.
    const QString zipPath = QDir(folder).filePath(QString::fromLatin1(pattern).arg(stamp()));
    QFile::remove(zipPath);
    return GlobalViewModel::zipFiles(files, zipPath);
}

}  // namespace

QString GlobalViewModel::getCrashLogPath()
{
    // The two parts are joined as plain text, so this names a subfolder of the log folder only if
    // getLogPath() ends in a separator.
    return FileStoreManager::getLogPath() + QStringLiteral("crash");
}

// The availableBytes_ hook, when set, replaces the real volume query. Without it, QStorageInfo
// answers -1 for a path whose volume is not valid, so callers must not read a low number as proof
// of a full disk.
qint64 GlobalViewModel::availableBytes(const QString& path) const
{
    if (availableBytes_)
        return availableBytes_(path);
    return QStorageInfo(path).bytesAvailable();
}

QStringList GlobalViewModel::collectCrashFiles(const QString& crashFolder)
{
    // QDir::Time puts the most recently modified file first, so the cut in the return keeps the
    // newest. The three patterns share one limit: with two .crash and four .ips files, the three
    // newest of the six remain, whatever their extension.
    QStringList files =
        sortedFiles(crashFolder,
                    {QStringLiteral("VANTREL*.crash"), QStringLiteral("VANTREL*.ips"), QStringLiteral("VANTREL*.diag")},
                    QDir::Time);
    return files.mid(0, kMaxCrashFiles);
}

// Gathers paths from the log folder and its vcam, retouch-filter and obs subfolders, then
// optionally the crash files. Missing folders add nothing, so an empty result means that no source
// had a matching file.
QStringList GlobalViewModel::collectLogFiles(const QString& logFolder, bool withCrash)
{
    const QDir dir(logFolder);
    QStringList files = sortedFiles(logFolder, {QStringLiteral("VNSTUDIO_*.log")}, QDir::Name);
    files << sortedFiles(dir.filePath(QStringLiteral("vcam")), {QStringLiteral("VNSTUDIO_vcam*.log")}, QDir::Name);
    const QDir retouch(dir.filePath(QStringLiteral("retouch-filter")));
    // Three exact names are probed instead of a wildcard: beautySDK.log, beautySDK_1.log and
    // beautySDK_2.log. Those that do not exist are skipped.
    for (const QString& name : {QStringLiteral("%1.log").arg(QStringLiteral("beautySDK")),
                                QStringLiteral("%1_%2.log").arg(QStringLiteral("beautySDK")).arg(1),
                                QStringLiteral("%1_%2.log").arg(QStringLiteral("beautySDK")).arg(2)}) {
        const QFileInfo fi(retouch.filePath(name));
        if (fi.isFile())
            files << fi.absoluteFilePath();
    }
    // Reversed name order puts the highest names first, and the cut keeps those. From a.txt,
    // b.txt, c.txt and d.txt it takes d, c and b, so this picks the latest logs only as long as
    // their names sort by age.
    files << sortedFiles(dir.filePath(QStringLiteral("obs")), {QStringLiteral("*.txt")}, QDir::Name | QDir::Reversed)
                 .mid(0, kMaxObsLogs);
    if (withCrash)
        files << collectCrashFiles(getCrashLogPath());
    return files;
}

// Packs the files under their bare names, without folders, and returns zipPath, or an empty string
// on failure. Files that cannot be opened are skipped, so the archive may hold fewer than were
// asked for; it counts as failed when none could be added or the writer reported an error.
QString GlobalViewModel::zipFiles(const QStringList& files, const QString& zipPath)
{
    QElapsedTimer timer;
    timer.start();
    int added = 0;
    qint64 raw = 0;
    // Declared outside the block because the writer is gone by the time the result is judged. The
    // block ends the writer's life before the finished file is measured or removed.
    QZipWriter::Status status;
    {
        QZipWriter writer(zipPath, QIODevice::WriteOnly | QIODevice::Truncate);
        if (writer.status() != QZipWriter::NoError) {
            qWarning() << "[Feedback] Failed to create zip file:" << zipPath << "status:" << writer.status();
            return {};
        }
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                qWarning() << "[Feedback] Skip unreadable log file:" << path << file.errorString();
                continue;
            }
            const qint64 size = file.size();
            writer.addFile(QFileInfo(path).fileName(), &file);
            // A write error ends the loop, since the archive is already lost. The file that caused
            // it is not counted in `raw` or `added`.
            if (writer.status() != QZipWriter::NoError)
                break;
            raw += size;
            ++added;
        }
        status = writer.status();
        // Closing writes the archive's directory and can itself fail, so the status is read again
        // afterwards. An error from before the close is kept and not overwritten.
        writer.close();
        if (status == QZipWriter::NoError)
            status = writer.status();
    }
    if (added > 0 && status == QZipWriter::NoError && QFileInfo::exists(zipPath)) {
        const qint64 zipped = QFileInfo(zipPath).size();
        // Raw size against zipped size: 5,000,000 bytes packed into 500,000 logs as 10.0:1. An
        // empty archive file gives 0.0 instead of a division by zero.
        const double ratio = zipped < 1 ? 0.0 : double(raw) / double(zipped);
        qInfo().noquote() << "[Feedback] Zipped" << added << "files, raw" << raw << "bytes -> zip" << zipped
                          << "bytes (" << QString::number(ratio, 'f', 1) << ":1) in" << timer.elapsed() << "ms ->"
                          << zipPath;
        return zipPath;
    }
    qWarning() << "[Feedback] Zip failed. addedCount:" << added << "status:" << status << "zipFilePath:" << zipPath;
    // A partial archive must not stay behind under a name that looks complete.
    QFile::remove(zipPath);
    return {};
}

// Packs the logs without crash files, which createCrashLogZipForFeedback() puts in an archive of
// their own. The result is a path in the temp folder, or empty if the log folder is missing,
// nothing matched or zipping failed. The file is left for the caller to deal with.
QString GlobalViewModel::createLogZipForFeedback()
{
    const QString logFolder = FileStoreManager::getLogPath();
    if (!QDir(logFolder).exists()) {
        qWarning() << "[Feedback] Create log zip failed, log folder not found:" << logFolder;
        return {};
    }
    const QStringList files = collectLogFiles(logFolder, false);
    if (files.isEmpty()) {
        qWarning() << "[Feedback] Create log zip failed, no log files found in:" << logFolder;
        return {};
    }
    return zipInto(QDir::tempPath(), "VANTREL_STUDIO_Logs_%1.zip", files);
}

QString GlobalViewModel::createCrashLogZipForFeedback()
{
    const QString crashFolder = getCrashLogPath();
    if (!QDir(crashFolder).exists()) {
        // Having no crash folder or no crash files is an ordinary state, so both are logged as
        // information and not as warnings. The caller sees the same empty string as for a failed
        // zip.
        qInfo() << "[Feedback] No crash log packaged, crash folder not found:" << crashFolder;
        return {};
    }
    const QStringList files = collectCrashFiles(crashFolder);
    if (files.isEmpty()) {
        qInfo() << "[Feedback] No crash log packaged, no crash files in:" << crashFolder;
        return {};
    }
    return zipInto(QDir::tempPath(), "VANTREL_STUDIO_CrashLogs_%1.zip", files);
}

void GlobalViewModel::openLogFolder()
{
    const QString logFolder = FileStoreManager::getLogPath();
    if (!QDir(logFolder).exists()) {
        emit sigLogZipFailed(QStringLiteral("LogFolderNotFound"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(logFolder));
}

// Builds the archive, crash files included, on a pool thread so that the caller is not blocked,
// and passes the outcome to onLogZipResult() through a queued call. Either zipPath or error is
// filled, never both. The busy flag turns away a second request until onLogZipResult() clears it.
void GlobalViewModel::downloadLogZip()
{
    if (isDownloadingLog_)
        return;
    setIsDownloadingLog(true);
    const QString logFolder = FileStoreManager::getLogPath();
    // Measured before the task starts because availableBytes() is a member and the task works from
    // captured values. The task compares it only after it has found the folder and some files.
    const qint64 available = availableBytes(logFolder);
    QPointer<GlobalViewModel> self = this;
    QThreadPool::globalInstance()->start([self, logFolder, available] {
        QString zipPath;
        QString error;
        if (!QDir(logFolder).exists()) {
            qWarning() << "[Feedback] Download log zip failed, log folder not found:" << logFolder;
            error = QStringLiteral("LogFolderNotFound");
        } else if (const QStringList files = collectLogFiles(logFolder, true); files.isEmpty()) {
            qWarning() << "[Feedback] Download log zip failed, no log files found in:" << logFolder;
            error = QStringLiteral("PermissionDenied");
        } else if (available < kMinFreeBytes) {
            qWarning() << "[Feedback] Download log zip failed, not enough disk space:" << available
                       << "bytes available";
            error = QStringLiteral("NotEnoughDiskSpace");
        } else {
            // `files` comes from the else-if condition above and is still in scope, so the list
            // that was tested is the one packed. The archive lands in the log folder, but its .zip
            // name matches no pattern of collectLogFiles(), so a later run does not pack it again.
            zipPath = zipInto(logFolder, "VANTREL_STUDIO_Logs_%1.zip", files);
            if (zipPath.isEmpty())
                error = QStringLiteral("PermissionDenied");
        }
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, zipPath, error] {
                    if (self)
                        self->onLogZipResult(zipPath, error);
                },
                Qt::QueuedConnection);
    });
}

// A non-empty errorType alone decides that the run failed; the remembered archive path is then
// left as it was. On success the path is stored before sigLogZipReady, so a slot may call
// saveLogZipTo() straight away.
void GlobalViewModel::onLogZipResult(const QString& zipPath, const QString& errorType)
{
    if (!errorType.isEmpty()) {
        setIsDownloadingLog(false);
        emit sigLogZipFailed(errorType);
        return;
    }
    setLogZipTempPath(zipPath);
    setIsDownloadingLog(false);
    emit sigLogZipReady(zipPath);
}

// Moves the archive remembered by onLogZipResult() to the place the user chose. A failed copy
// keeps both the archive and its remembered path, so the save can be tried again with another
// destination.
void GlobalViewModel::saveLogZipTo(const QString& destPath)
{
    const QUrl url(destPath);
    const QString dest = url.isLocalFile() ? url.toLocalFile() : QString();
    if (dest.isEmpty() || logZipTempPath_.isEmpty()) {
        qWarning() << "[Feedback] Save log zip aborted, dest:" << destPath << "tempPath:" << logZipTempPath_;
        return;
    }
    const QString source = logZipTempPath_;
    const qint64 size = QFileInfo(source).size();
    // Saved onto itself: the archive already is where the user wants it.
    if (QFileInfo(dest).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) {
        setLogZipTempPath(QString());
        qInfo() << "[Feedback] Log zip saved," << size << "bytes ->" << dest;
        return;
    }
    // Written beside the destination and renamed over it: an existing file stays whole
    // until the copy is complete.
    bool ok = false;
    QFile in(source);
    if (in.open(QIODevice::ReadOnly)) {
        vn::SafeFileWriter out(dest);
        if (out.open()) {
            ok = true;
            // Copies in blocks of 1 MiB, so memory use does not grow with the archive; 2.5 MiB
            // takes two full blocks and a half one. An empty block before the end of the file
            // means a read error and stops the copy.
            while (ok && !in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                ok = !chunk.isEmpty() && out.write(chunk);
            }
            // The copy counts as done only if the commit succeeds too. The comma expression
            // cancels the writer and then yields false.
            ok = ok ? out.commit() : (out.cancel(), false);
        }
    }
    if (ok) {
        // Closed first because some platforms refuse to remove a file that is still open.
        in.close();
        QFile::remove(source);
        setLogZipTempPath(QString());
        qInfo() << "[Feedback] Log zip saved," << size << "bytes ->" << dest;
        return;
    }
    qWarning() << "[Feedback] Failed to copy log zip from" << source << "to" << dest;
    const QString destFolder = QFileInfo(dest).absolutePath();
    const QStorageInfo volume(destFolder);
    // An invalid volume reports -1 free bytes, which would pass for a full disk in the comparison
    // below, so it is ruled out first. With the hook set, the real volume does not matter. For a
    // 5,000,000 byte archive, 3,000,000 free bytes give NotEnoughDiskSpace; other causes are
    // reported as PermissionDenied.
    const bool valid = availableBytes_ ? true : volume.isValid();
    if (valid && availableBytes(destFolder) < size)
        emit sigLogZipFailed(QStringLiteral("NotEnoughDiskSpace"));
    else
        emit sigLogZipFailed(QStringLiteral("PermissionDenied"));
}

// Returns -1 for a missing file or a URL that is not a local file, which keeps those cases apart
// from an empty file with size 0.
qint64 GlobalViewModel::getFileSize(const QString& urlString) const
{
    const QString local = QUrl(urlString).toLocalFile();
    if (local.isEmpty())
        return -1;
    const QFileInfo fi(local);
    return fi.exists() ? fi.size() : -1;
}

QString GlobalViewModel::collectSystemInfo() const
{
    QJsonObject info;
    const QString brand = readLine(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    const QString model = readLine(QStringLiteral("/sys/class/dmi/id/product_name"));
    // Brand and model are left out entirely when they could not be read, so a reader of the JSON
    // must not count on these keys.
    if (!brand.isEmpty())
        info.insert(QStringLiteral("system_brand"), brand);
    if (!model.isEmpty())
        info.insert(QStringLiteral("system_model"), model);
    // Type and version are joined without a space, as in ubuntu22.04.
    info.insert(QStringLiteral("system_version"), QSysInfo::productType() + QSysInfo::productVersion());
    info.insert(QStringLiteral("studio_version"), VersionUtil::getVersionStr());
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

// One JSON object per video device, as compact text; with no devices the result is []. A device
// without a display name is listed under its product name, and one without a firmware
// configuration gets an empty version.
QString GlobalViewModel::collectDeviceInfo() const
{
    QJsonArray devices;
    VideoDeviceManage* registry = VideoDeviceManage::Instance();
    for (const VideoDeviceInfo& d : registry->getAllVideoDevices()) {
        QString name = registry->getDisplayDeviceName(d.deviceKey());
        if (name.isEmpty())
            name = d.productName();
        devices.append(QJsonObject{
            {QStringLiteral("device_model"), name},
            {QStringLiteral("product_name"), d.productName()},
            {QStringLiteral("device_sn"), d.packageSn()},
            {QStringLiteral("device_firmware_version"),
             d.firmwareConfig() ? d.firmwareConfig()->firmwareVersion() : QString()},
        });
    }
    return QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Compact));
}

QString GlobalViewModel::filterSpecialCharacters(const QString& text)
{
    return feedback_text::filterSpecialCharacters(text);
}

// Accepts a qrc URL, a file URL or a plain path: qrc:/a/b.txt is opened as :/a/b.txt, the form
// QFile expects for resources. A failure returns an empty string, just as an empty file does.
QString GlobalViewModel::readTextFile(const QString& fileUrl) const
{
    const QUrl url(fileUrl);
    QString path;
    if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path(QUrl::FullyDecoded);
    else if (url.isLocalFile())
        path = url.toLocalFile();
    else if (fileUrl.startsWith(QLatin1String("qrc:")))
        path = QLatin1Char(':') + fileUrl.mid(4);
    else
        path = fileUrl;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "[Demo] readTextFile failed:" << fileUrl << "->" << path << file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
