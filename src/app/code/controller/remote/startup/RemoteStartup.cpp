#include "RemoteStartup.h"

#include "AppContext.h"
#include "HotkeyManager.h"
#include "RemoteControl.h"
#include "UIToAVConverter.h"
#include "VnApplication.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewNeighbours.h"
#include "VnModelManager.h"

#include <QDebug>

namespace {

// The device view's view of the application models: the model manager's answers and
// signals, and the remote's signals that the device view follows.
class ManagerAppModels final : public VnAppModels {
public:
    ManagerAppModels(VnModelManager* m, RemoteControl* r) : m_(m)
    {
        connect(m, &VnModelManager::sigUpdateRecordPath, this, &VnAppModels::sigUpdateRecordPath);
        connect(m, &VnModelManager::sigDeviceSettingMapChanged, this, &VnAppModels::sigDeviceSettingMapChanged);
        connect(m, &VnModelManager::sigSceneDeviceListChanged, this, &VnAppModels::sigSceneDeviceListChanged);
        connect(m, &VnModelManager::sigInsertSceneMap, this, &VnAppModels::sigInsertSceneMap);
        connect(m, &VnModelManager::sigWidgetSceneRemove, this, &VnAppModels::sigWidgetSceneRemove);
        connect(m, &VnModelManager::sigUpdateSceneName, this, &VnAppModels::sigUpdateSceneName);
        connect(m, &VnModelManager::sigUpdateCapabilToView, this, &VnAppModels::sigUpdateCapabilToView);
        connect(m, &VnModelManager::sigOutputModeChange, this, &VnAppModels::sigOutputModeChange);
        connect(m, &VnModelManager::sigUpdateScaleValue, this, &VnAppModels::sigUpdateScaleValue);
        connect(r, &RemoteControl::sigToggleControlledAndPreviewedDevice, this,
                &VnAppModels::sigToggleControlledAndPreviewedDevice);
        connect(r, &RemoteControl::sigToggleExtendBaseView, this, &VnAppModels::sigToggleExtendBaseView);
        connect(r, &RemoteControl::sigSetControlledAndPreviewedDevice, this,
                &VnAppModels::sigSetControlledAndPreviewedDevice);
        connect(r, &RemoteControl::sigMoveVideo, this,
                [this](CloudPlatformDirect direction, uint deviceIndex) { emit sigMoveVideo(direction, deviceIndex); });
        connect(r, &RemoteControl::sigResetRemote, this, [this](uint index) { emit sigResetRemote(index); });
        connect(r, &RemoteControl::sigSwitchPresetPos, this, [this](uint index) { emit sigSwitchPresetPos(index); });
        connect(r, &RemoteControl::sigToggleReverseSta, this, [this](ReverseType t) { emit sigToggleReverseSta(t); });
        connect(r, &RemoteControl::sigToggleRotateSta, this,
                [this](int type) { emit sigToggleRotateSta(ViewMutexType(type)); });
        connect(r, &RemoteControl::sigUpdateRelativePos, this,
                [this](CloudPlatformDirect direction, int speed) { emit sigUpdateRelativePos(direction, speed); });
        connect(r, &RemoteControl::sigResetControlTab, this, &VnAppModels::sigResetControlTab);
        connect(r, &RemoteControl::sigResetPos, this, &VnAppModels::sigResetPos);
        connect(r, &RemoteControl::sigResetSoftwareScale, this, &VnAppModels::sigResetSoftwareScale);
        connect(r, &RemoteControl::sigChangeDeviceMode, this,
                [this](DeviceMode mode) { emit sigChangeDeviceMode(mode); });
        connect(r, &RemoteControl::sigToggleMuteMonitor, this, &VnAppModels::sigToggleMuteMonitor);
        connect(r, &RemoteControl::sigToggleRecord, this, [this](bool select) { emit sigToggleRecord(select); });
        connect(r, &RemoteControl::sigAdjustUvc, this,
                [this](int key, int type, uchar step) { emit sigAdjustUvc(FilterParamKey(key), type, quint8(step)); });
        connect(r, &RemoteControl::sigAdjustSoftwareScale, this, &VnAppModels::sigAdjustSoftwareScale);
        connect(r, &RemoteControl::sigToggleUvcIsAuto, this,
                [this](int key) { emit sigToggleUvcIsAuto(FilterParamKey(key)); });
    }
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return m_->getDeviceSettingMap(); }
    DeviceType getDeviceType(const QString& deviceKey) override { return VnModelManager::getDeviceType(deviceKey); }
    QMap<int, VnDeviceScene> getSceneMap() override { return m_->scenesMap(); }
    QString getOutputPath() override { return m_->outputPath(); }
    int getOutputCapabilIndex() override { return m_->outputCapabilIndex(); }
    int getOutputModeIndex() override { return m_->outputModeIndex(); }
    int getRecordTime() override { return m_->getRecordTime(); }
    // The per-device view values are the model manager's (its settingViewConfig.json).
    int getRotateValue(const QString& deviceKey) override { return int(m_->getRotateValue(deviceKey)); }
    void updateRotateValue(const QString& deviceKey, int value) override
    {
        m_->updateRotateValue(deviceKey, RotationType(value));
    }
    bool getHorizontalFlip(const QString& deviceKey) override { return m_->getHorizontalFlip(deviceKey); }
    void updateHorizontalFlip(const QString& deviceKey, bool v) override { m_->updateHorizontalFlip(deviceKey, v); }
    bool getVerticalFlip(const QString& deviceKey) override { return m_->getVerticalFlip(deviceKey); }
    void updateVerticalFlip(const QString& deviceKey, bool v) override { m_->updateVerticalFlip(deviceKey, v); }
    void updateMode(bool vertical) override { m_->updateMode(vertical ? 1 : 0); }
    double getScaleValue(const QString& deviceKey) override { return m_->getScaleValue(deviceKey); }
    void updateScaleValue(const QString& deviceKey, double value) override { m_->updateScaleValue(deviceKey, value); }
    void resolutionChangedToSetting(int position) override { m_->resolutionChangedToSetting(position); }

private:
    VnModelManager* m_;
};

}  // namespace

namespace remote_startup {

vn::startup::Step remoteControl(AppContext& ctx)
{
    return {kRemoteControl,
            [&ctx] {
                vn::installOwned(ctx.models, VnModelManager::makeForProgram());
                VnModelManager* models = ctx.models.get();
                vn::installOwned(ctx.remote, RemoteControl::makeForProgram(models));
                models->setSceneModeSource([] {
                    const VnDeviceViewController* view = VnDeviceViewController::Instance();
                    return view && view->isSceneMode();
                });
                models->setHotkeyInitializer([] { HotkeyManager::Instance(); });
                ctx.appModels = std::make_unique<ManagerAppModels>(models, ctx.remote.get());
                VnAppModels::install(ctx.appModels.get());
                UIToAVConverter::instance().setOutputSettingsProvider([models] {
                    const VnModelManager::OutputSettings s = models->outputSettings();
                    AvOutputSettings out;
                    out.outputCapabilIndex = s.capabil;
                    out.outputRateIndex = s.rate;
                    out.outputChannelIndex = s.channel;
                    out.outputFormIndex = s.form;
                    out.outputPath = s.path;
                    out.segmentDurationIndex = s.segment;
                    return out;
                });
                VnApplication::Instance()->addQuitFlush([models] { models->release(); });
                qInfo() << "remote control started: devices" << models->deviceSettingList().size() << "scenes"
                        << models->scenesMap().size() << "receivers" << models->getRemoteDeviceNum() << "file"
                        << models->settingFilePath();
                return true;
            },
            [&ctx] {
                UIToAVConverter::instance().setOutputSettingsProvider({});
                VnAppModels::install(nullptr);
                ctx.appModels.reset();
                vn::uninstallOwned(ctx.remote);
                vn::uninstallOwned(ctx.models);
            }};
}

}  // namespace remote_startup
