#include "VcamLogLink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VN_APP_GROUP_ID
#define VN_APP_GROUP_ID "group.vantrel.studio"
#endif

namespace {
QMutex g_mutex;
std::optional<QString> g_override;

QString setAsideName(const QString& logDir, qint64 nowMs)
{
    const QString base = QString::asprintf("vcam-legacy-%.0f", static_cast<double>(nowMs));
    const QDir dir(logDir);
    if (!QFileInfo(dir.filePath(base)).isSymLink() && !QFileInfo::exists(dir.filePath(base)))
        return dir.filePath(base);
    for (unsigned long i = 1;; ++i) {
        const QString name = QString::asprintf("vcam-legacy-%.0f-%lu", static_cast<double>(nowMs), i);
        if (!QFileInfo(dir.filePath(name)).isSymLink() && !QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}
}  // namespace

namespace vcam_log_link {

void setGroupContainerOverride(std::optional<QString> container)
{
    QMutexLocker lock(&g_mutex);
    g_override = std::move(container);
}

QString groupContainer()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_override)
            return *g_override;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir::cleanPath(data + QStringLiteral("/" VN_APP_GROUP_ID));
}

bool ensureLink(const QString& logDir, const QString& groupLogDir, qint64 nowMs)
{
    if (groupLogDir.isEmpty() || logDir.isEmpty())
        return false;
    if (!QDir().mkpath(groupLogDir))
        return false;
    const QString linkPath = QDir(logDir).filePath(QStringLiteral("vcam"));
    const QByteArray linkBytes = QFile::encodeName(linkPath);
    struct stat st {};
    if (::lstat(linkBytes.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char buf[PATH_MAX];
            const ssize_t n = ::readlink(linkBytes.constData(), buf, sizeof buf - 1);
            if (n > 0) {
                QString target = QFile::decodeName(QByteArray(buf, int(n)));
                if (QDir::isRelativePath(target))
                    target = QFileInfo(linkPath).absolutePath() + QLatin1Char('/') + target;
                if (QDir::cleanPath(target) == QDir::cleanPath(groupLogDir))
                    return true;
            }
            if (::unlink(linkBytes.constData()) != 0)
                return false;
        } else {
            const QString aside = setAsideName(logDir, nowMs);
            if (::rename(linkBytes.constData(), QFile::encodeName(aside).constData()) != 0)
                return false;
        }
    }
    return ::symlink(QFile::encodeName(groupLogDir).constData(), linkBytes.constData()) == 0;
}

}  // namespace vcam_log_link

QString vcamAppGroupLogDirectory()
{
    const QString container = vcam_log_link::groupContainer();
    return container.isEmpty() ? QString() : QDir(container).filePath(QStringLiteral("Logs/vcam"));
}

bool ensureVcamLogDirectoryLink(const QString& logDir)
{
    return vcam_log_link::ensureLink(logDir, vcamAppGroupLogDirectory(), QDateTime::currentMSecsSinceEpoch());
}
