#include "FileStoreManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAppFolder = QStringLiteral("VANTREL STUDIO");

QString made(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// One of the program's own folders under a home: each part made 0700, and narrowed to
// that when an earlier run left it wider (a link placed there by the user is left alone).
QString madePrivate(const QString& home, const QStringList& parts)
{
    QDir().mkpath(home);
    QString path = home;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            break;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(name.constData(), 0700);
    }
    return path + QLatin1Char('/');
}

// The shared data and cache homes: the folders every program's own folder sits in. They do
// not depend on the application's name, so paths asked for before the application object
// exists land in the same place as later ones.
QString homeOf(QStandardPaths::StandardLocation loc)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(loc));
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
    return madePrivate(homeOf(QStandardPaths::GenericDataLocation), {kAppFolder});
}

QString FileStoreManager::getAppDataPath()
{
    return getConfigPath();
}

QString FileStoreManager::getCachesPath()
{
    return madePrivate(homeOf(QStandardPaths::GenericCacheLocation), {kAppFolder});
}

QString FileStoreManager::getLogPath()
{
    return madePrivate(stateHome(), {kAppFolder, QStringLiteral("Logs")});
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

FileStoreManager::ReadResult FileStoreManager::readRegularFile(const QString& path, QByteArray& out, QString* error,
                                                               qint64 maxBytes, bool noFollow)
{
    out.clear();
    // Non-blocking, so that opening a named pipe does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int e = errno;
        if (error)
            *error = e == ELOOP && noFollow ? QStringLiteral("%1 is a symbolic link").arg(path) : qt_error_string(e);
        return e == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(path);
        return ReadResult::NotRegular;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 has %2 bytes, more than %3").arg(path).arg(qint64(st.st_size)).arg(maxBytes);
        return ReadResult::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return ReadResult::Failed;
    }
    // One byte more than allowed tells a file that grew after fstat.
    out = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || out.size() > maxBytes) {
        if (error)
            *error = out.size() > maxBytes ? QStringLiteral("%1 grew past %2 bytes").arg(path).arg(maxBytes)
                                           : file.errorString();
        out.clear();
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

FileStoreManager::SettingsRead FileStoreManager::readSettingsFile(const QString& path, QByteArray& out, qint64 maxBytes)
{
    QString error;
    switch (readRegularFile(QDir::cleanPath(path), out, &error, maxBytes, true)) {
    case ReadResult::Ok: return SettingsRead::Ok;
    case ReadResult::Missing: return SettingsRead::Missing;
    case ReadResult::NotRegular:
    case ReadResult::Failed: break;
    }
    setAsideDamaged(path, error);
    return SettingsRead::Damaged;
}

FileStoreManager::SettingsRead FileStoreManager::readSettingsObject(const QString& path, QJsonObject& out,
                                                                    qint64 maxBytes)
{
    out = QJsonObject();
    QByteArray bytes;
    const SettingsRead r = readSettingsFile(path, bytes, maxBytes);
    if (r != SettingsRead::Ok)
        return r;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (!doc.isObject()) {
        setAsideDamaged(path, parse.error != QJsonParseError::NoError
                                  ? QStringLiteral("not JSON: %1 at %2").arg(parse.errorString()).arg(parse.offset)
                                  : QStringLiteral("not a JSON object"));
        return SettingsRead::Damaged;
    }
    out = doc.object();
    return SettingsRead::Ok;
}

bool FileStoreManager::checkSettingsFile(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    return readSettingsFile(path, bytes, maxBytes) != SettingsRead::Damaged;
}

void FileStoreManager::setAsideDamaged(const QString& pathIn, const QString& reason)
{
    const QString path = QDir::cleanPath(pathIn);
    const QString bad = path + QStringLiteral(".bad");
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(bad);
    // A folder left by an earlier damage would refuse the rename (a link is replaced as is).
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        QDir(bad).removeRecursively();
    if (::rename(from.constData(), to.constData()) == 0) {
        qWarning().noquote()
            << QStringLiteral("Settings file %1 not used (%2), defaults taken, kept as %3").arg(path, reason, bad);
    } else {
        qWarning().noquote() << QStringLiteral("Settings file %1 not used (%2), defaults taken, not moved aside: %3")
                                    .arg(path, reason, qt_error_string(errno));
    }
}

QJsonDocument FileStoreManager::readJsonDocumentFromFile(const QString& path)
{
    // Our own files are set aside when damaged; shipped ones are only reported.
    const QString clean = QDir::cleanPath(path);
    if (clean.startsWith(getConfigPath()) || clean.startsWith(getCachesPath())) {
        QByteArray bytes;
        switch (readSettingsFile(clean, bytes)) {
        case SettingsRead::Ok: break;
        case SettingsRead::Missing: qWarning() << "File not exists：" << path; return QJsonDocument();
        case SettingsRead::Damaged: return QJsonDocument();
        }
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isNull())
            setAsideDamaged(clean, QStringLiteral("not JSON"));
        return doc;
    }
    QByteArray bytes;
    QString error;
    switch (readRegularFile(path, bytes, &error)) {
    case ReadResult::Ok: break;
    case ReadResult::Missing: qWarning() << "File not exists：" << path; return QJsonDocument();
    case ReadResult::NotRegular:
    case ReadResult::Failed: qWarning() << "Unable to open file：" << error; return QJsonDocument();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isNull()) {
        qWarning() << "JSON format error：" << path;
        return QJsonDocument();
    }
    return doc;
}
