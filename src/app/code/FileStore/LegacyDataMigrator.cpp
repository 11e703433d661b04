/*
 * Copies an older per-user data tree into the current folders and records with marker files that
 * this was done. migrateWithRoots checks the two markers first, then copies config, logs and
 * UserData in that order, corrects one stored path and writes the markers. Files already at the
 * target are kept, so a repeated run only fills gaps and the first source to supply a name wins.
 * Copy problems are logged and do not stop the remaining steps.
 */
#include "LegacyDataMigrator.h"

#include "FileStoreManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString kLegacyFolder = QStringLiteral("VANTREL STUDIO 2");
// Lives in the new config folder and is the first thing checked; its existence alone ends the
// migration.
const QString kDoneMarker = QStringLiteral(".legacy_migration_done");
// Lives in the legacy folder, so it still prevents a second copy after the new config folder has
// been deleted.
const QString kLegacyMarker = QStringLiteral(".migrated_to_new");

// Folder links are never followed: a link that points at one of its own parents
// would otherwise recurse without end.
bool copyDirRecursively(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    // A source that is not a folder counts as success: there is nothing to copy.
    if (!sourceInfo.isDir())
        return true;
    if (!QDir().mkpath(target)) {
        qWarning() << "[LegacyMigration] mkpath failed:" << target;
        return false;
    }

    // QDir::System also lists pipes, devices and dangling links, so they reach the checks below.
    // Hidden entries are not requested, which keeps the dot-named marker files out of the copy.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    for (const QFileInfo& entry : entries) {
        const QString targetPath = target + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink() && entry.isDir()) {
            qWarning() << "[LegacyMigration] folder link not followed:" << entry.absoluteFilePath();
            // A skipped folder link leaves ok unchanged, so it does not make the migration count
            // as incomplete.
            continue;
        }
        if (entry.isDir()) {
            // A failure below is remembered, but the siblings are still copied.
            if (!copyDirRecursively(entry.absoluteFilePath(), targetPath))
                ok = false;
            continue;
        }
        // exists() follows links and is false for a dangling one, hence the second test. Whatever
        // already holds the name stays, including newer settings.
        if (QFileInfo::exists(targetPath) || QFileInfo(targetPath).isSymLink())
            continue;
        // A pipe or a device is not data to copy, and reading a pipe would wait.
        if (entry.exists() && !entry.isFile()) {
            qWarning() << "[LegacyMigration] not a regular file, not copied:" << entry.absoluteFilePath();
            ok = false;
            continue;
        }
        // A dangling source link gets past the check above, because exists() is false for it, and
        // fails here.
        if (!QFile::copy(entry.absoluteFilePath(), targetPath)) {
            qWarning() << "[LegacyMigration] copy failed:" << entry.absoluteFilePath() << "->" << targetPath;
            ok = false;
        }
    }
    return ok;
}

void migrateRootDir(const QString& source, const QString& target, const char* label)
{
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;
    qInfo() << "[LegacyMigration] migrating" << label << source << "->" << target;
    if (!copyDirRecursively(source, target))
        qWarning() << "[LegacyMigration]" << label << "migration incomplete, legacy data kept at" << source;
}

// Moves the stored recording folder to the new default only if it still is the old default; a
// folder the user chose stays. Both sides go through cleanPath, so "/home/u/Videos/VANTREL STUDIO
// 2" matches a legacyMovieDir that ends in "/". The comparison is textual and resolves no links.
// Recordings themselves are not copied.
void rewriteLegacyDefaultRecordPath(const LegacyDataMigrator::Roots& roots)
{
    const QString path = roots.configDir + QStringLiteral("globalSettingConfig.json");
    QByteArray bytes;
    if (FileStoreManager::readRegularFile(path, bytes) != FileStoreManager::ReadResult::Ok)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return;
    QJsonObject obj = doc.object();
    if (!obj.contains(QStringLiteral("recordFilePath")))
        return;
    const QString recordPath = obj.value(QStringLiteral("recordFilePath")).toString();
    // A value that is not a string becomes empty in toString() and is left alone too.
    if (recordPath.isEmpty() || QDir::cleanPath(recordPath) != QDir::cleanPath(roots.legacyMovieDir))
        return;
    obj.insert(QStringLiteral("recordFilePath"), QDir::cleanPath(roots.movieDir));
    // Atomic replacement: a crash mid-write must not truncate the settings file.
    if (FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(obj)))
        qInfo() << "[LegacyMigration] rewrote recordFilePath to new default:" << roots.movieDir;
}

// Only the file's existence is tested in this code, not the time written into it. The parent
// folder must exist, since open() does not create it.
void writeMarkerFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8());
}

QString parentOf(QStandardPaths::StandardLocation loc, const char* up)
{
    // cleanPath resolves the ".." in the text alone, so the folder need not exist:
    // "/home/u/.local/share/Org/App" with "/.." gives "/home/u/.local/share/Org".
    return QDir::cleanPath(QStandardPaths::writableLocation(loc) + QLatin1String(up));
}

QString stateHome()
{
    const QString env = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules have a relative path ignored, so it falls back to ~/.local/state just as an
    // unset variable does.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/state"));
}

}  // namespace

LegacyDataMigrator::Roots LegacyDataMigrator::defaultRoots()
{
    Roots r;
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the path
    // itself is not replaced.
    r.legacyConfigDir = QStringLiteral("%1/%2/").arg(parentOf(QStandardPaths::AppLocalDataLocation, "/.."), kLegacyFolder);
    // The log folder follows this platform's log rule (state folder), with the old name.
    r.legacyLogDir = QStringLiteral("%1/%2/Logs/").arg(stateHome(), kLegacyFolder);
    r.legacyUserDataDir =
        QStringLiteral("%1/%2/UserData/").arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), kLegacyFolder);
    r.legacyMovieDir =
        QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), kLegacyFolder);
    r.configDir = FileStoreManager::getConfigPath();
    r.logDir = FileStoreManager::getLogPath();
    r.movieDir = FileStoreManager::getMoviePath();
    return r;
}

void LegacyDataMigrator::migrateIfNeeded()
{
    migrateWithRoots(defaultRoots());
}

void LegacyDataMigrator::migrateWithRoots(const Roots& roots)
{
    const QString doneMarker = roots.configDir + kDoneMarker;
    if (QFileInfo::exists(doneMarker))
        return;

    const QString legacyMarker = roots.legacyConfigDir + kLegacyMarker;
    // With an empty legacy root the marker path would be relative to the working directory, hence
    // the isEmpty() test.
    if (!roots.legacyConfigDir.isEmpty() && QFileInfo::exists(legacyMarker)) {
        qInfo() << "[LegacyMigration] legacy dir already migrated before, skip re-migration:" << roots.legacyConfigDir;
        QDir().mkpath(roots.configDir);
        writeMarkerFile(doneMarker);
        return;
    }

    QDir().mkpath(roots.configDir);
    migrateRootDir(roots.legacyConfigDir, roots.configDir, "config");
    migrateRootDir(roots.legacyLogDir, roots.logDir, "logs");
    // Shares its target with the config copy above, so for a file present in both sources the
    // legacy config folder's version is kept.
    migrateRootDir(roots.legacyUserDataDir, roots.configDir, "documents/UserData -> config");
    // Has to follow both copies into configDir, as either may bring in globalSettingConfig.json.
    rewriteLegacyDefaultRecordPath(roots);
    writeMarkerFile(doneMarker);
    if (!roots.legacyConfigDir.isEmpty() && QFileInfo(roots.legacyConfigDir).isDir())
        writeMarkerFile(legacyMarker);
}
