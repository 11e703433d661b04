// Quick Test of the settings dialog over a real settings view model: settings of its
// own in a private home, hotkeys on fake neighbours, a companion-app link that fails,
// feedback sent to the fake cloud on this machine.

#include "AppUpgradeVM.h"
#include "CloudSettings.h"
#include "FakeCloud.h"
#include "FakeHotkeyServices.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "GlobalViewModel.h"
#include "HotkeyManager.h"
#include "LinkAppDownloadVM.h"
#include "RegionManager.h"
#include "VnSecureStore.h"
#include "VnSimHotkeyBackend.h"
#include "VnTestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QUrl>
#include <QtQuickTest>

// Prepares the process for the QML tests and publishes the C++ objects they use as context
// properties. Setup first redirects settings and files to a private home, then starts the fake
// cloud, replaces the hotkey backend and only then builds the view models, since these depend on
// the earlier steps. SettingProbe gives QML a direct view of stored settings and received cloud
// requests, and lets it trigger an update offer. The view models and the probe belong to the
// engine, while the home and the cloud belong to Setup.
class SettingProbe : public QObject {
    Q_OBJECT
public:
    SettingProbe(GlobalSettingManage* settings, QObject* parent) : QObject(parent), settings_(settings) {}
    // Reads the settings object itself, not the view model, so a QML test can tell a stored value
    // from one that is merely displayed.
    Q_INVOKABLE int storedAspect() const { return int(settings_->settingInfo().aspectRatio()); }
    Q_INVOKABLE int storedSegment() const { return int(settings_->settingInfo().recordSegDuration()); }
    // Offers a forced update of a newer version to the upgrade view model.
    Q_INVOKABLE void offerForcedUpdate()
    {
        ServerVersionInfo info;
        info.need_upgrade = true;
        info.lnx.cn.version = QStringLiteral("9.9.9");
        info.lnx.cn.force_update = true;
        // Stored before the view model is told, because the manager's environment hands out this
        // record whenever it is asked. In the other order it could still get the previous one.
        record = info;
        upgrade->on_ServerVersion(info);
    }
    ServerVersionInfo record;
    AppUpgradeVM* upgrade = nullptr;
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }
    // A picture file of one colour in the private home; its URL.
    Q_INVOKABLE QString writePicture(const QString& name, const QString& colour) const
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(colour));
        const QString path = home + "/" + name;
        // A failed save gives an empty string, which a QML test can check before using the URL.
        return image.save(path, "PNG") ? QUrl::fromLocalFile(path).toString() : QString();
    }
    // The reports the fake cloud received, as its decoder read them, and the uploads.
    Q_INVOKABLE QVariantList reports() const
    {
        QVariantList out;
        for (const QJsonObject& r : cloud->requests())
            if (r.value("method").toString() == "feedback.create_v2")
                out.append(r.value("req").toObject().toVariantMap());
        return out;
    }
    Q_INVOKABLE int uploads() const
    {
        int n = 0;
        for (const QJsonObject& r : cloud->requests())
            n += r.value("path").toString() == "/api/v1/file_upload";
        return n;
    }
    // Borrowed from Setup, which sets it before the probe becomes visible to QML. The request
    // methods use it without a null check.
    vn::test::FakeCloud* cloud = nullptr;
    QString home;

private:
    GlobalSettingManage* settings_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    // Quick Test calls this once the engine exists and before the QML test file is loaded, so the
    // context properties are in place when its bindings are evaluated.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Must come first: the settings path below and the configuration folder used by startCloud
        // have to lie in the private home.
        home_ = std::make_unique<vn::test::PrivateHome>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_->configHome());
        startCloud();
        // The backend is process-wide and has to be replaced before the hotkey manager is created.
        vn::os::setHotkeyBackend(std::make_shared<vn::sim::SimHotkeyBackend>());
        auto* settings = new GlobalSettingManage(10, vn::Clock());
        settings->setParent(engine);
        auto* hotkeys = new HotkeyManager(HotkeyManager::Options{std::make_shared<FakeHotkeyServices>()}, engine);
        auto* vm = new GlobalViewModel(GlobalViewModel::Deps{settings, hotkeys, {}}, engine);
        // Both addresses stay on this machine and the opener returns false, so the link fails
        // without any outside access.
        auto* link = new LinkAppDownloadVM({true, QStringLiteral("http://127.0.0.1:9"),
                                            QStringLiteral("http://127.0.0.1:9"), [](const QUrl&) { return false; }},
                                           engine);
        engine->rootContext()->setContextProperty("cppGlobalViewModel", vm);
        engine->rootContext()->setContextProperty("linkAppDownloadVM", link);
        auto* probe = new SettingProbe(settings, engine);
        probe->cloud = cloud_.get();
        probe->home = home_->path();
        AppUpgradeEnv env;
        // Reads the probe's record at each call, so an update offered later by a QML test is seen
        // without rebuilding the manager.
        env.record = [probe] { return probe->record; };
        // Selects the cn branch of the version record, the one offerForcedUpdate fills in.
        env.internal = true;
        env.openUrl = [](const QUrl&) { return true; };
        auto* mgr = new AppUpgradeMgr(env, engine);
        probe->upgrade = new AppUpgradeVM(mgr, engine);
        engine->rootContext()->setContextProperty("appUpgradeVM", probe->upgrade);
        engine->rootContext()->setContextProperty("probe", probe);
    }

    // Quick Test runs this after the last test. It removes the process-wide store that startCloud
    // installed.
    void cleanupTestCase() { vn::os::keychain::setSecureStore(nullptr); }

private:
    // The fake cloud as the region manager's API host, with its upload key.
    void startCloud()
    {
        namespace ks = vn::os::keychain;
        cloud_ = std::make_unique<vn::test::FakeCloud>();
        if (!cloud_->isRunning())
            qFatal("fake cloud: %s", qPrintable(cloud_->error()));
        const QString key = QStringLiteral("fedcba9876543210fedcba9876543210");
        ks::setSecureStore(ks::makeMemorySecureStore());
        ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), CloudSettings::uploadKeyAccount(),
                     key.toUtf8());
        // The fake cloud gets the same key as the secure store. Both sides need the same one for
        // uploads to be accepted.
        cloud_->setScript(QJsonObject{{"uploadKey", key}});
        const QString dir = FileStoreManager::getConfigPath();
        QDir().mkpath(dir);
        QFile f(dir + "cloud.json");
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write cloud.json");
        // Both hosts name the fake cloud, so the choice of region cannot send a request elsewhere.
        f.write(QJsonDocument(QJsonObject{{"globalApiHost", cloud_->origin()},
                                          {"domesticApiHost", cloud_->origin()},
                                          {"extraCaFile", cloud_->caFile()}})
                    .toJson());
        f.close();
        // The fake cloud's certificate authority is applied, and the file above closed, before the
        // region manager starts and reads its hosts.
        CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud_->caFile()}}).toJson()).applyExtraCa();
        RegionManager::Instance()->initialize(true, true, true);
    }

    // Declared before the cloud, so the home is destroyed after it.
    std::unique_ptr<vn::test::PrivateHome> home_;
    std::unique_ptr<vn::test::FakeCloud> cloud_;
};

QUICK_TEST_MAIN_WITH_SETUP(setting_dialog, Setup)

#include "setting_quick_main.moc"
