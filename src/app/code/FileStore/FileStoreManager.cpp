#include "FileStoreManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kAppFolder = QStringLiteral("VANTREL STUDIO");

QString made(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

QString parentOf(QStandardPaths::StandardLocation loc)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(loc) + QStringLiteral("/.."));
}

// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
QString stateHome()
{
    const QString env = qEnvironmentVariable("XDG_STATE_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/state"));
}

}  // namespace

QString FileStoreManager::getConfigPath()
{
    return made(QStringLiteral("%1/%2/").arg(parentOf(QStandardPaths::AppLocalDataLocation), kAppFolder));
}

QString FileStoreManager::getAppDataPath()
{
    return getConfigPath();
}

QString FileStoreManager::getCachesPath()
{
    return made(QStringLiteral("%1/%2/").arg(parentOf(QStandardPaths::CacheLocation), kAppFolder));
}

QString FileStoreManager::getLogPath()
{
    return made(QStringLiteral("%1/%2/%3/").arg(stateHome(), kAppFolder, QStringLiteral("Logs")));
}

QString FileStoreManager::getPicPath()
{
    return made(QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), kAppFolder));
}

QString FileStoreManager::getMoviePath()
{
    return made(QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), kAppFolder));
}

QString FileStoreManager::getApplicationConfigPath()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    if (dir.cd(QStringLiteral("config")))
        return dir.absolutePath();
    for (int i = 0; i < 8; ++i) {
        if (!dir.cdUp())
            break;
    }
    if (dir.cd(QStringLiteral("src/app/config")))
        return dir.absolutePath();
    return QString();
}

bool FileStoreManager::writeJsonDocumentToFile(const QString& path, QJsonDocument document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << QStringLiteral("Unable to open file %1 for writing, error: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << QStringLiteral("Unable to write file %1, error: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QJsonDocument FileStoreManager::readJsonDocumentFromFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        qWarning() << "File not exists：" << path;
        return QJsonDocument();
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Unable to open file：" << file.errorString();
        return QJsonDocument();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isNull()) {
        qWarning() << "JSON format error：" << path;
        return QJsonDocument();
    }
    return doc;
}
