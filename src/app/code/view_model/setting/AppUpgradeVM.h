#pragma once

#include "ServerVersionInfo.h"
#include "VnInstalled.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

// Where the self-update reads its record and hands the installer over.
struct AppUpgradeEnv {
    // The version record the application object holds now.
    std::function<ServerVersionInfo()> record;
    // The update channel: the "cn" leaf when true, else "intl".
    bool internal = true;
    // Opens a local file with the desktop's handler; QDesktopServices when empty.
    std::function<bool(const QUrl&)> openUrl;
    // Plain http installer links are accepted only when set (loopback tests).
    bool allowPlainHttp = false;
};

// The installer download, its cancellation and its MD5 check. GUI thread only.
class AppUpgradeMgr : public QObject {
    Q_OBJECT
public:
    static AppUpgradeMgr* instance();
    explicit AppUpgradeMgr(AppUpgradeEnv env, QObject* parent = nullptr);

    ChannelVersionInfo activeLeaf() const;
    // The installer's place in the caches folder; empty when the link's last path
    // segment is not a plain file name.
    static QString installerPath(const QString& url);
    bool checkInstallerMd5(QString& path);
    const AppUpgradeEnv& env() const { return env_; }

signals:
    void downlaodStatus(bool suc, QString localPath = QString());
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

public slots:
    void on_StartDownload();
    void on_CancelDownload();

private:
    AppUpgradeEnv env_;
    QString installerPath_;
    QPointer<QNetworkReply> reply_;
};

// The update prompt's and the download dialog's view model. GUI thread only.
class AppUpgradeVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString newVersion READ newVersion WRITE setNewVersion NOTIFY newVersionChanged)
    Q_PROPERTY(QString displayVersion READ displayVersion WRITE setDisplayVersion NOTIFY displayVersionChanged)
    Q_PROPERTY(bool downloadSuc READ downloadSuc WRITE setDownloadSuc NOTIFY downloadSucChanged)
    Q_PROPERTY(double downloadProcess READ downloadProcess WRITE setDownloadProcess NOTIFY downloadProcessChanged)
    Q_PROPERTY(QString downloadSize READ downloadSize WRITE setDownloadSize NOTIFY downloadSizeChanged)
    Q_PROPERTY(
        QString downloadTotalSize READ downloadTotalSize WRITE setDownloadTotalSize NOTIFY downloadTotalSizeChanged)
    Q_PROPERTY(bool forceUpgrade READ forceUpgrade WRITE setForceUpgrade NOTIFY forceUpgradeChanged)
    Q_PROPERTY(QString upgradeMsg READ upgradeMsg WRITE setUpgradeMsg NOTIFY upgradeMsgChanged)
public:
    // The process's view model: the one the start-up installed (made over the process's
    // upgrade manager on the first call when make-on-first-use is on); null once the start-up
    // took it down.
    static AppUpgradeVM* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AppUpgradeVM>& installed();
    // The manager must outlive the view model.
    explicit AppUpgradeVM(AppUpgradeMgr* mgr, QObject* parent = nullptr);

    static QString UnitTransformation(qint64 bytes);
    static QString stripVersionSuffix(const QString& version);
    static QString languageCode(int language);

    QString newVersion() const { return newVersion_; }
    QString displayVersion() const { return displayVersion_; }
    bool downloadSuc() const { return downloadSuc_; }
    double downloadProcess() const { return downloadProcess_; }
    QString downloadSize() const { return downloadSize_; }
    QString downloadTotalSize() const { return downloadTotalSize_; }
    bool forceUpgrade() const { return forceUpgrade_; }
    QString upgradeMsg() const { return upgradeMsg_; }
    void setNewVersion(const QString& v);
    void setDisplayVersion(const QString& v);
    void setDownloadSuc(bool v);
    void setDownloadProcess(double v);
    void setDownloadSize(const QString& v);
    void setDownloadTotalSize(const QString& v);
    void setForceUpgrade(bool v);
    void setUpgradeMsg(const QString& v);

    Q_INVOKABLE void startInstall();
    Q_INVOKABLE void cancelDownload();

    // Runs the start-up steps now (the constructor defers nothing; tests call the
    // clean-up on a record of their own).
    static void cleanUpAfterUpgrade();

signals:
    void newVersionChanged(QString value);
    void displayVersionChanged(QString value);
    void downloadSucChanged(bool value);
    void downloadProcessChanged(double value);
    void downloadSizeChanged(QString value);
    void downloadTotalSizeChanged(QString value);
    void forceUpgradeChanged(bool value);
    void upgradeMsgChanged(QString value);
    void startDownload();
    void needUpgrade();
    void openDownloadProcessDialog();

public slots:
    void on_ServerVersion(const ServerVersionInfo& info);

private slots:
    void on_DownlaodStatus(bool suc, const QString& localPath);
    void on_DownlaodProcess(qint64 bytesReceived, qint64 bytesTotal);
    void on_LanguageChanged();

private:
    AppUpgradeMgr* mgr_;
    QString newVersion_;
    QString displayVersion_;
    bool downloadSuc_ = false;
    double downloadProcess_ = 0;
    QString downloadSize_;
    QString downloadTotalSize_;
    bool forceUpgrade_ = false;
    QString upgradeMsg_;
    QString installPackLocalPath_;
};
