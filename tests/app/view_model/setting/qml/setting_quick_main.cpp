// Quick Test of the settings dialog over a real settings view model: settings of its
// own in a private home, hotkeys on fake neighbours, a companion-app link that fails.

#include "AppUpgradeVM.h"
#include "FakeHotkeyServices.h"
#include "GlobalSettingManage.h"
#include "GlobalViewModel.h"
#include "HotkeyManager.h"
#include "LinkAppDownloadVM.h"
#include "VnSimHotkeyBackend.h"
#include "VnTestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQuickTest>

class SettingProbe : public QObject {
    Q_OBJECT
public:
    SettingProbe(GlobalSettingManage* settings, QObject* parent) : QObject(parent), settings_(settings) {}
    Q_INVOKABLE int storedAspect() const { return int(settings_->settingInfo().aspectRatio()); }
    Q_INVOKABLE int storedSegment() const { return int(settings_->settingInfo().recordSegDuration()); }
    // Offers a forced update of a newer version to the upgrade view model.
    Q_INVOKABLE void offerForcedUpdate()
    {
        ServerVersionInfo info;
        info.need_upgrade = true;
        info.lnx.cn.version = QStringLiteral("9.9.9");
        info.lnx.cn.force_update = true;
        record = info;
        upgrade->on_ServerVersion(info);
    }
    ServerVersionInfo record;
    AppUpgradeVM* upgrade = nullptr;
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }

private:
    GlobalSettingManage* settings_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        home_ = std::make_unique<vn::test::PrivateHome>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_->configHome());
        vn::os::setHotkeyBackend(std::make_shared<vn::sim::SimHotkeyBackend>());
        auto* settings = new GlobalSettingManage(10, vn::Clock());
        settings->setParent(engine);
        auto* hotkeys = new HotkeyManager(HotkeyManager::Options{std::make_shared<FakeHotkeyServices>()}, engine);
        auto* vm = new GlobalViewModel(GlobalViewModel::Deps{settings, hotkeys, {}}, engine);
        auto* link = new LinkAppDownloadVM({true, QStringLiteral("http://127.0.0.1:9"),
                                            QStringLiteral("http://127.0.0.1:9"), [](const QUrl&) { return false; }},
                                           engine);
        engine->rootContext()->setContextProperty("cppGlobalViewModel", vm);
        engine->rootContext()->setContextProperty("linkAppDownloadVM", link);
        auto* probe = new SettingProbe(settings, engine);
        AppUpgradeEnv env;
        env.record = [probe] { return probe->record; };
        env.internal = true;
        env.openUrl = [](const QUrl&) { return true; };
        auto* mgr = new AppUpgradeMgr(env, engine);
        probe->upgrade = new AppUpgradeVM(mgr, engine);
        engine->rootContext()->setContextProperty("appUpgradeVM", probe->upgrade);
        engine->rootContext()->setContextProperty("probe", probe);
    }

private:
    std::unique_ptr<vn::test::PrivateHome> home_;
};

QUICK_TEST_MAIN_WITH_SETUP(setting_dialog, Setup)

#include "setting_quick_main.moc"
