// The self-update over a loopback server: progress texts, the MD5 check against
// md5sum, the hand-off of the installer and the clean-up at the next start.

#include "AppUpgradeVM.h"
#include "FileStoreManager.h"
#include "VersionUtil.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Serves one body for every GET, in pieces so that progress is reported.
class FileServer : public QObject {
public:
    // Must be filled before a request arrives, because the length header and the pieces are taken
    // from it at that moment.
    QByteArray body;
    // Counts requests whose header end has arrived, not mere connections. Tests compare it to show
    // that a refused download never reached the server.
    int requests = 0;
    FileServer()
    {
        // No port is given, so the system picks a free one, and url() asks the server for it.
        // Parallel test runs therefore do not collide.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
                    // A body of 1048576 bytes goes out in 16 pieces of 65536.
                    for (qsizetype i = 0; i < body.size(); i += 65536)
                        s->write(body.mid(i, 65536));
                    // Closes only after the buffered bytes have been written, so the client still
                    // receives the whole body.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/pkg/%2").arg(server_.serverPort()).arg(name);
    }

private:
    QTcpServer server_;
};

// Uses the system tool as a reference independent of the code under test. It prints the digest,
// blanks and the path, and the part before the first blank is kept. If the tool cannot run, the
// result is empty.
QString md5sum(const QString& path)
{
    QProcess p;
    p.start("md5sum", {path});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
}

// The environment's lambdas capture this object, so it must stay where it was built. The manager
// is the last member and is destroyed first, while the record, the server and the list of opened
// URLs still exist.
struct Fixture {
    vn::test::PrivateHome home;
    FileServer server;
    ServerVersionInfo record;
    QList<QUrl> opened;
    std::unique_ptr<AppUpgradeMgr> mgr;

    Fixture()
    {
        server.body.resize(1048576);
        for (int i = 0; i < server.body.size(); ++i)
            server.body[i] = char((i * 7919) >> 3);
        record.need_upgrade = true;
        record.lnx.intl.version = "9.0.0-Beta.2";
        // The last part of the URL becomes the name of the file in the cache folder, which is why
        // installer() repeats it.
        record.lnx.intl.url = server.url("vantrel-studio_9.0.0_amd64.deb");
        record.lnx.intl.release_notes_i18n.insert("pt", "Notas");
        record.lnx.cn.version = "1.0.0";  // never read: the channel here is international
        AppUpgradeEnv env;
        // Returns a fresh copy at every call, so a test may still change the record after the
        // manager has been built.
        env.record = [this] { return record; };
        env.internal = false;
        env.openUrl = [this](const QUrl& u) {
            opened << u;
            return true;
        };
        // The loopback server speaks plain HTTP, so the downloads need this permission.
        env.allowPlainHttp = true;
        mgr = std::make_unique<AppUpgradeMgr>(env);
    }
    QString installer() const { return FileStoreManager::getCachesPath() + "vantrel-studio_9.0.0_amd64.deb"; }
    QString expectedMd5()
    {
        const QString tmp = home.path() + "/body";
        QFile f(tmp);
        f.open(QIODevice::WriteOnly);
        f.write(server.body);
        // Closing writes the buffered bytes out before the external tool reads the file.
        f.close();
        return md5sum(tmp);
    }
};

// A missing or unreadable file gives an empty object, in which every lookup is false or empty.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

TEST(AppUpgrade, SizeTexts)
{
    // The expected texts use the system locale, so the decimal separator matches on machines with
    // other settings.
    const QLocale l = QLocale::system();
    // The unit is chosen before rounding: 1048575 bytes are 1023.999 KB, which stays in KB and is
    // shown as 1024.00. TB is the last unit, so 2 to the power of 50 gives 1024.00 TB and no
    // larger unit.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, l.toString(0.0, 'f', 2) + " B"},
        {512, l.toString(512.0, 'f', 2) + " B"},
        {1023, l.toString(1023.0, 'f', 2) + " B"},
        {1024, l.toString(1.0, 'f', 2) + " KB"},
        {1536, l.toString(1.5, 'f', 2) + " KB"},
        {1048575, l.toString(1024.0, 'f', 2) + " KB"},
        {1048576, l.toString(1.0, 'f', 2) + " MB"},
        {5242880, l.toString(5.0, 'f', 2) + " MB"},
        {1024LL << 40, l.toString(1024.0, 'f', 2) + " TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(AppUpgradeVM::UnitTransformation(bytes), text) << bytes;
    EXPECT_EQ(AppUpgradeVM::stripVersionSuffix("2.1.0-Beta.3"), "2.1.0");
    EXPECT_EQ(AppUpgradeVM::stripVersionSuffix("2.1.0"), "2.1.0");
}

TEST(AppUpgrade, DownloadVerifyInstallAndCleanUpNextStart)
{
    Fixture f;
    // The tool prints lower case, so the upper-case copy proves that the check ignores case.
    f.record.lnx.intl.md5 = f.expectedMd5().toUpper();
    AppUpgradeVM vm(f.mgr.get());
    EXPECT_EQ(vm.newVersion(), "9.0.0-Beta.2");
    EXPECT_EQ(vm.displayVersion(), "9.0.0");
    QSignalSpy prompted(&vm, &AppUpgradeVM::needUpgrade);
    QSignalSpy ready(&vm, &AppUpgradeVM::openDownloadProcessDialog);
    vm.on_ServerVersion(f.record);
    EXPECT_EQ(prompted.count(), 1) << "no installer yet: the user is asked";
    EXPECT_EQ(ready.count(), 0);

    QSignalSpy suc(&vm, &AppUpgradeVM::downloadSucChanged);
    QStringList sizes;
    QObject::connect(&vm, &AppUpgradeVM::downloadSizeChanged, [&](const QString& s) { sizes << s; });
    // This signal is the request that reaches the manager. The file server lives in the same
    // thread, so it can answer only while the wait below runs the event loop.
    emit vm.startDownload();
    ASSERT_TRUE(suc.wait(10000));
    EXPECT_TRUE(vm.downloadSuc());
    EXPECT_EQ(vm.downloadProcess(), 1.0);
    EXPECT_EQ(vm.downloadTotalSize(), AppUpgradeVM::UnitTransformation(1048576));
    EXPECT_EQ(sizes.last(), AppUpgradeVM::UnitTransformation(1048576));
    EXPECT_EQ(md5sum(f.installer()), f.expectedMd5());

    vm.startInstall();
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0], QUrl::fromLocalFile(f.installer()));
    // The hand-off leaves a note of the target version, which the next start compares with the
    // running version.
    const QJsonObject upgrade = readJson(FileStoreManager::getCachesPath() + "upgrade.json");
    EXPECT_TRUE(upgrade["startupgrade"].toBool());
    EXPECT_EQ(upgrade["target_version"].toString(), "9.0.0-Beta.2");

    // An intact installer at the next offer opens ready, without a prompt.
    AppUpgradeVM again(f.mgr.get());
    EXPECT_TRUE(QFile::exists(f.installer())) << "the version differs from the running one: kept";
    // Creating the second view model has already cleared the flag, so a start at another version
    // does not count as a finished upgrade.
    EXPECT_FALSE(readJson(FileStoreManager::getCachesPath() + "upgrade.json")["startupgrade"].toBool());
    QSignalSpy ready2(&again, &AppUpgradeVM::openDownloadProcessDialog);
    QSignalSpy prompted2(&again, &AppUpgradeVM::needUpgrade);
    again.on_ServerVersion(f.record);
    // The file on disk still matches the MD5 of the record, so the offer goes straight to the
    // ready state.
    EXPECT_EQ(ready2.count(), 1);
    EXPECT_EQ(prompted2.count(), 0);
    EXPECT_TRUE(again.downloadSuc());

    // Started at the target version: the installers go, the record stays.
    QFile up(FileStoreManager::getCachesPath() + "upgrade.json");
    ASSERT_TRUE(up.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The target is the running version plus a suffix. The clean-up must therefore compare without
    // the suffix, or it would keep the installer.
    up.write(
        QJsonDocument(QJsonObject{{"startupgrade", true}, {"target_version", VersionUtil::getVersion() + "-Beta.6"}})
            .toJson());
    up.close();
    // An unrelated file in the same folder shows that the clean-up removes installers and does not
    // empty the cache.
    QFile other(FileStoreManager::getCachesPath() + "keep.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    AppUpgradeVM::cleanUpAfterUpgrade();
    EXPECT_FALSE(QFile::exists(f.installer()));
    EXPECT_TRUE(QFile::exists(other.fileName()));
    const QJsonObject after = readJson(FileStoreManager::getCachesPath() + "upgrade.json");
    EXPECT_FALSE(after["startupgrade"].toBool());
    EXPECT_EQ(after["target_version"].toString(), VersionUtil::getVersion() + "-Beta.6");
}

TEST(AppUpgrade, MismatchAndBadNamesFail)
{
    Fixture f;
    // Well formed but not the digest of the body, so the download itself completes and the check
    // afterwards fails.
    f.record.lnx.intl.md5 = "0123456789abcdef0123456789abcdef";
    AppUpgradeVM vm(f.mgr.get());
    QSignalSpy status(f.mgr.get(), &AppUpgradeMgr::downlaodStatus);
    emit vm.startDownload();
    ASSERT_TRUE(status.wait(10000));
    EXPECT_FALSE(status[0][0].toBool());
    EXPECT_FALSE(vm.downloadSuc());
    // After a failed check the install request does nothing: no file is opened and no upgrade note
    // is written.
    vm.startInstall();
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(FileStoreManager::getCachesPath() + "upgrade.json"));

    // The names cover the parent folder, a leading dot, an encoded line feed, an encoded blank and
    // no name at all. Each must be refused before a request is made.
    for (const char* name : {"..", ".hidden", "x%0A.deb", "a%20b.deb", ""}) {
        f.record.lnx.intl.url = f.server.url(QString::fromLatin1(name));
        status.clear();
        const int before = f.server.requests;
        f.mgr->on_StartDownload();
        // No event loop runs between the call and this check, so the failure has to be reported
        // before on_StartDownload returns.
        ASSERT_EQ(status.count(), 1) << name;
        EXPECT_FALSE(status[0][0].toBool()) << name;
        EXPECT_EQ(f.server.requests, before) << name;
    }
    f.mgr->on_CancelDownload();  // nothing running: nothing happens
}

TEST(AppUpgrade, ReleaseNotesFollowTheLanguage)
{
    EXPECT_EQ(AppUpgradeVM::languageCode(9), "pt");
    EXPECT_EQ(AppUpgradeVM::languageCode(14), "fil");
    EXPECT_EQ(AppUpgradeVM::languageCode(0), "");
    Fixture f;
    // Without the upgrade flag the version is still taken over from the record, but the user is
    // not prompted.
    f.record.need_upgrade = false;
    AppUpgradeVM vm(f.mgr.get());
    QSignalSpy prompted(&vm, &AppUpgradeVM::needUpgrade);
    vm.on_ServerVersion(f.record);
    EXPECT_EQ(prompted.count(), 0);
    EXPECT_EQ(vm.newVersion(), "9.0.0-Beta.2");
}
