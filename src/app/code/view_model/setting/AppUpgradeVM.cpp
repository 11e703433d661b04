/*
 * Downloads a new installer, checks it against the server's MD5 and hands it to the desktop to
 * open, while exposing the progress as properties. AppUpgradeMgr works on the network and the
 * file; AppUpgradeVM turns its signals into property changes and decides whether to prompt or to
 * offer an installer that is already on disk. Both take the version record through AppUpgradeEnv.
 * A small JSON file in the caches folder links two runs of the program: startInstall writes it,
 * and cleanUpAfterUpgrade reads it at the next start to see whether the upgrade took effect.
 */
#include "AppUpgradeVM.h"

#include "FileStoreManager.h"
#include "HttpClient.h"
#include "LanguageManagerV2.h"
#include "VersionUtil.h"
#include "VmProperty.h"
#include "VnApplication.h"
#include "VnSafeFile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QRegularExpression>

namespace {

// Must equal the suffix in the server's version string for this beta. If it differs, a finished
// beta upgrade does not compare equal in cleanUpAfterUpgrade and its installer is kept.
constexpr const char* kRunningBetaSuffix = "-Beta.6";
// The largest installer hashed; a larger file is not one of ours.
constexpr qint64 kMaxInstallerBytes = qint64(1) << 30;

QString upgradeFilePath()
{
    // The name is appended without a separator, so the caches path must end with one.
    // installerPath relies on the same.
    return FileStoreManager::getCachesPath() + QStringLiteral("upgrade.json");
}

}  // namespace

// --- AppUpgradeMgr ---

AppUpgradeMgr* AppUpgradeMgr::instance()
{
    static AppUpgradeMgr* mgr = [] {
        AppUpgradeEnv env;
        // The record is fetched anew on each call, so a version that arrives later is seen. The
        // channel below is read once, when the manager is made, and stays fixed from then on.
        env.record = [] {
            VnApplication* app = VnApplication::Instance();
            return app ? app->getServerVersionInfo() : ServerVersionInfo{};
        };
        env.internal = VnApplication::Instance() ? VnApplication::Instance()->getInternal() : true;
        return new AppUpgradeMgr(std::move(env));
    }();
    return mgr;
}

AppUpgradeMgr::AppUpgradeMgr(AppUpgradeEnv env, QObject* parent) : QObject(parent), env_(std::move(env)) {}

ChannelVersionInfo AppUpgradeMgr::activeLeaf() const
{
    const ServerVersionInfo info = env_.record ? env_.record() : ServerVersionInfo{};
    return env_.internal ? info.lnx.cn : info.lnx.intl;
}

QString AppUpgradeMgr::installerPath(const QString& url)
{
    // Taking the URL's path drops a query, so a link ending in pkg/app_1.2.deb?k=1 gives
    // app_1.2.deb. Decoding comes first, so an escaped slash counts as a separator too and cannot
    // end up inside the name.
    const QString name = QUrl(url).path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    // The name comes from the network: only a plain file name may become a local path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    // The first character must be a letter or digit, which refuses an empty name (a link ending in
    // a slash) and dot files. Two dots in a row pass the pattern, hence the separate test.
    if (!plain.match(name).hasMatch() || name.contains(QStringLiteral("..")))
        return {};
    return FileStoreManager::getCachesPath() + name;
}

bool AppUpgradeMgr::checkInstallerMd5(QString& path)
{
    const ChannelVersionInfo leaf = activeLeaf();
    // A record without a checksum counts as a mismatch, so an installer that cannot be compared is
    // not offered.
    if (leaf.url.isEmpty() || leaf.md5.isEmpty()) {
        qWarning() << "url or serverMd5 is empty.";
        return false;
    }
    // The path is filled in before the file is opened, so it can be set although the result is
    // false. Callers may use it only after true.
    path = installerPath(leaf.url);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("installer name refused: %1").arg(leaf.url);
        return false;
    }
    QFile file;
    QString error;
    switch (vn::openRegularFile(file, path, &error, kMaxInstallerBytes)) {
    case vn::ReadResult::Ok: break;
    case vn::ReadResult::Missing:
        qWarning().noquote() << QStringLiteral("local installer not found: %1").arg(path);
        return false;
    case vn::ReadResult::NotRegular:
    case vn::ReadResult::Failed:
        qWarning().noquote() << QStringLiteral("open local installer failed: %1 (%2)").arg(path, error);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the open file to its end piece by piece, so the installer is not held in memory as a
    // whole.
    hash.addData(&file);
    const QString local = QString::fromLatin1(hash.result().toHex());
    // toHex gives lower-case digits while the server's may be upper-case, so case is ignored.
    const bool match = local.compare(leaf.md5, Qt::CaseInsensitive) == 0;
    qInfo().noquote() << QStringLiteral("localMd5:%1 serverMd5:%2 match:%3")
                             .arg(local, leaf.md5, match ? QStringLiteral("true") : QStringLiteral("false"));
    return match;
}

void AppUpgradeMgr::on_StartDownload()
{
    const QString url = activeLeaf().url;
    if (url.isEmpty()) {
        qWarning() << "url is empty.";
        emit downlaodStatus(false, QString());
        return;
    }
    const QString scheme = QUrl(url).scheme().toLower();
    installerPath_ = installerPath(url);
    if (installerPath_.isEmpty() || !(scheme == QLatin1String("https") || (env_.allowPlainHttp && scheme == "http"))) {
        qWarning().noquote() << QStringLiteral("installer url refused: %1").arg(url);
        emit downlaodStatus(false, QString());
        return;
    }
    // No status is sent here: the running download still reports its own end, and a false now
    // would show it as failed.
    if (reply_ && reply_->isRunning()) {
        qWarning() << "download already running.";
        return;
    }
    qInfo().noquote() << QStringLiteral("url:%1 fileName:%2").arg(url, installerPath_);
    // The callbacks can run after the manager is gone. The guarded pointer then reads null and
    // they return without touching it.
    QPointer<AppUpgradeMgr> self = this;
    reply_ = HttpClient(url)
                 .downloadProgress([self](qint64 received, qint64 total) {
                     qInfo().noquote() << QStringLiteral("bytesReceived:%1 bytesTotal:%2").arg(received).arg(total);
                     if (self)
                         emit self->downloadProgress(received, total);
                 })
                 .success([self](const QString& response) {
                     qInfo().noquote() << QStringLiteral("response:%1 ").arg(response);
                     if (!self)
                         return;
                     self->reply_ = nullptr;
                     QString path;
                     // A completed transfer is not yet a success: the file must also match the
                     // record's MD5 before its path is passed on.
                     if (self->checkInstallerMd5(path))
                         emit self->downlaodStatus(true, path);
                     else
                         emit self->downlaodStatus(false, QString());
                 })
                 .fail([self](const QString& error, int code) {
                     qWarning().noquote() << QStringLiteral("error:%1 errorCode:%2").arg(error).arg(code);
                     if (!self)
                         return;
                     self->reply_ = nullptr;
                     // Reported, so that a forced update's dialog does not wait forever.
                     emit self->downlaodStatus(false, QString());
                 })
                 .download(installerPath_);
}

void AppUpgradeMgr::on_CancelDownload()
{
    if (!reply_ || !reply_->isRunning())
        return;
    qInfo() << "cancel download.";
    // abort() can emit the reply's finished signal before it returns, so reply_ is cleared first
    // and code run from that signal finds no download in progress. The local copy keeps the reply
    // at hand for the call.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->abort();
}

// --- AppUpgradeVM ---

namespace {

AppUpgradeVM* makeAppUpgradeVM()
{
    return new AppUpgradeVM(AppUpgradeMgr::instance());
}

// constinit demands constant initialization, so the holder is ready before constructors of other
// static objects run. The view model itself is made later, through the function passed here.
constinit vn::Installed<AppUpgradeVM> g_installed{"AppUpgradeVM", &makeAppUpgradeVM};

}  // namespace

AppUpgradeVM* AppUpgradeVM::instance()
{
    return g_installed.get();
}

vn::Installed<AppUpgradeVM>& AppUpgradeVM::installed()
{
    return g_installed;
}

AppUpgradeVM::AppUpgradeVM(AppUpgradeMgr* mgr, QObject* parent) : QObject(parent), mgr_(mgr)
{
    // Must run before the version check below, which looks for an installer on disk: packages of a
    // finished upgrade are removed first.
    cleanUpAfterUpgrade();
    // Fills the properties from the record already held. Later records come through the
    // serverVersion signal connected next.
    on_ServerVersion(mgr_->env().record ? mgr_->env().record() : ServerVersionInfo{});
    if (VnApplication* app = VnApplication::Instance())
        connect(app, &VnApplication::serverVersion, this, &AppUpgradeVM::on_ServerVersion);
    connect(this, &AppUpgradeVM::startDownload, mgr_, &AppUpgradeMgr::on_StartDownload);
    connect(mgr_, &AppUpgradeMgr::downlaodStatus, this, &AppUpgradeVM::on_DownlaodStatus);
    connect(mgr_, &AppUpgradeMgr::downloadProgress, this, &AppUpgradeVM::on_DownlaodProcess);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &AppUpgradeVM::on_LanguageChanged);
}

#define VN_UPGRADE_SETTER(Type, name, Name) VN_VM_SETTER(AppUpgradeVM, set##Name, Type, name##_, name##Changed)
// The two spellings build the member names: newVersion, NewVersion defines setNewVersion, which
// stores to newVersion_ and emits newVersionChanged.
VN_UPGRADE_SETTER(const QString&, newVersion, NewVersion)
VN_UPGRADE_SETTER(const QString&, displayVersion, DisplayVersion)
VN_UPGRADE_SETTER(bool, downloadSuc, DownloadSuc)
VN_UPGRADE_SETTER(double, downloadProcess, DownloadProcess)
VN_UPGRADE_SETTER(const QString&, downloadSize, DownloadSize)
VN_UPGRADE_SETTER(const QString&, downloadTotalSize, DownloadTotalSize)
VN_UPGRADE_SETTER(bool, forceUpgrade, ForceUpgrade)
VN_UPGRADE_SETTER(const QString&, upgradeMsg, UpgradeMsg)
#undef VN_UPGRADE_SETTER

QString AppUpgradeVM::UnitTransformation(qint64 bytes)
{
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    int n = 0;
    // Picks the first unit whose value stays below 1024, by testing whole numbers. 1536 passes at
    // k = 1 and gives 1.50 KB; 1048576 is one above 0xFFFFF, so it passes at k = 2 and gives 1.00
    // MB. Sizes too large for every test stay at TB.
    if (bytes >= 1024) {
        n = 4;
        for (int k = 1; k <= 4; ++k)
            if ((bytes >> (10 * (k - 1))) <= 0xFFFFF) {
                n = k;
                break;
            }
    }
    double value = double(bytes);
    for (int i = 0; i < n; ++i)
        value *= 1.0 / 1024.0;
    return QLocale::system().toString(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(units[n]);
}

QString AppUpgradeVM::stripVersionSuffix(const QString& version)
{
    // Cuts at the first match: 3.2.0-Beta.6 becomes 3.2.0, and a version without the suffix is
    // returned unchanged.
    const qsizetype i = version.indexOf(QStringLiteral("-Beta"));
    return i < 0 ? version : version.left(i);
}

QString AppUpgradeVM::languageCode(int language)
{
    // The results are the keys under which on_LanguageChanged looks up the release notes, so they
    // must match the server's spelling. Some differ from the enumerator, such as po_PO to pt and
    // fi_FI to fil. An unlisted language gives an empty code and so an empty message.
    switch (language) {
    case en_US: return QStringLiteral("en");
    case zh_CN: return QStringLiteral("zh-Hans");
    case zh_TW: return QStringLiteral("zh-Hant");
    case ja_JP: return QStringLiteral("ja");
    case de_DE: return QStringLiteral("de");
    case fr_FR: return QStringLiteral("fr");
    case es_ES: return QStringLiteral("es");
    case it_IT: return QStringLiteral("it");
    case po_PO: return QStringLiteral("pt");
    case ta_TA: return QStringLiteral("th");
    case va_VA: return QStringLiteral("vi");
    case in_IN: return QStringLiteral("id");
    case ml_ML: return QStringLiteral("ms");
    case fi_FI: return QStringLiteral("fil");
    default: return {};
    }
}

void AppUpgradeVM::cleanUpAfterUpgrade()
{
    QJsonObject o;
    if (FileStoreManager::readSettingsObject(upgradeFilePath(), o) != FileStoreManager::SettingsRead::Ok)
        return;
    // The flag is true only between startInstall and the next start, so an ordinary start ends
    // here.
    if (!o.value(QStringLiteral("startupgrade")).toBool())
        return;
    const QString target = o.value(QStringLiteral("target_version")).toString();
    QString current = VersionUtil::getVersion();
    // With a running version of 3.2.0, the target 3.2.0-Beta.6 is compared with 3.2.0-Beta.6 and
    // matches, while a target of 3.2.0 is compared with the bare version.
    if (target.contains(QStringLiteral("Beta")))
        current += QLatin1String(kRunningBetaSuffix);
    if (!target.isEmpty() && target == current) {
        const QString cacheDir = FileStoreManager::getCachesPath();
        qInfo() << "cacheDir = " << cacheDir;
        const QDir dir(cacheDir);
        // Removes the packages directly in the caches folder, whatever their version; subfolders
        // and symbolic links are left alone.
        for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.deb")}, QDir::Files | QDir::NoSymLinks))
            if (QFile::remove(fi.absoluteFilePath()))
                qInfo().noquote() << QStringLiteral("removed installer: %1").arg(fi.absoluteFilePath());
    } else {
        qInfo().noquote()
            << QStringLiteral("upgrade not completed, keep installer. target:%1 current:%2").arg(target, current);
    }
    // Cleared whether or not the upgrade took effect, so one install attempt is judged once. The
    // target version stays in the file.
    o.insert(QStringLiteral("startupgrade"), false);
    FileStoreManager::writeFileAtomically(upgradeFilePath(), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void AppUpgradeVM::on_ServerVersion(const ServerVersionInfo& info)
{
    const ChannelVersionInfo leaf = mgr_->env().internal ? info.lnx.cn : info.lnx.intl;
    setNewVersion(leaf.version);
    setForceUpgrade(leaf.force_update);
    setDisplayVersion(stripVersionSuffix(newVersion_));
    // The message depends on the record as well as on the language. This call and
    // checkInstallerMd5 read the manager's record, not info, so that record must already hold the
    // new data when this slot runs.
    on_LanguageChanged();
    if (!info.need_upgrade)
        return;
    QString path;
    // An installer that is present and matches is treated as a finished download. Its state is set
    // before the dialog is requested, so the dialog opens on a completed download; otherwise the
    // user is asked first.
    if (mgr_->checkInstallerMd5(path)) {
        on_DownlaodStatus(true, path);
        emit openDownloadProcessDialog();
    } else {
        emit needUpgrade();
    }
}

void AppUpgradeVM::on_LanguageChanged()
{
    const QString code = languageCode(LanguageManagerV2::getInstance()->currentLanguage());
    setUpgradeMsg(code.isEmpty() ? QString() : mgr_->activeLeaf().release_notes_i18n.value(code));
}

void AppUpgradeVM::on_DownlaodProcess(qint64 bytesReceived, qint64 bytesTotal)
{
    // For 262144 of 1048576 bytes the texts are 256.00 KB and 1.00 MB, with the system's decimal
    // sign, and the progress is 0.25.
    setDownloadSize(UnitTransformation(bytesReceived));
    setDownloadTotalSize(UnitTransformation(bytesTotal));
    setDownloadProcess(double(bytesReceived) / double(bytesTotal));
}

void AppUpgradeVM::on_DownlaodStatus(bool suc, const QString& localPath)
{
    qInfo().noquote() << QStringLiteral("suc:%1 localPath:%2").arg(suc ? "true" : "false", localPath);
    setDownloadSuc(suc);
    if (suc)
        installPackLocalPath_ = localPath;
}

void AppUpgradeVM::startInstall()
{
    if (installPackLocalPath_.isEmpty()) {
        qCritical().noquote() << QStringLiteral("installPackLocalPath_ is empty.%1").arg(installPackLocalPath_);
        return;
    }
    // Written before the installer is opened, since the installer may end this process and the
    // next start needs the marker. The full newVersion_ is stored, not displayVersion_: without
    // its beta suffix the target could not match a running beta.
    FileStoreManager::writeFileAtomically(upgradeFilePath(),
                                          QJsonDocument(QJsonObject{{QStringLiteral("startupgrade"), true},
                                                                    {QStringLiteral("target_version"), newVersion_}})
                                              .toJson(QJsonDocument::Compact));
    const QUrl url = QUrl::fromLocalFile(installPackLocalPath_);
    const auto& open = mgr_->env().openUrl;
    if (open)
        open(url);
    else
        QDesktopServices::openUrl(url);
}

void AppUpgradeVM::cancelDownload()
{
    mgr_->on_CancelDownload();
}
