/*
 * Connects the output view models to the running program and lists the start-up rows that build
 * them. A single ProgramPeers object, made on first need, carries their requests to the AV side,
 * settings and virtual camera, and relays the signals back. The rows depend on their order: the
 * flow view model comes last because it is given pointers to the record, live and camera ones.
 * What is not installed behind an accessor is kept in state(), where the clean-up of its row finds
 * it.
 */
#include "OutputVmStartup.h"

#include "AvDeviceManager.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "LivePlatformManager.h"
#include "LiveVM.h"
#include "MacVirtualCamera.h"
#include "OutputFlowVM.h"
#include "OutputPeers.h"
#include "RecordVM.h"
#include "RunGuard.h"
#include "UIToAVConverter.h"
#include "VCameraVM.h"
#include "VmRows.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkInformation>
#include <QPointer>
#include <QQmlContext>
#include <QTimer>

namespace output_vm {

namespace {

// The output view models' services in the running program.
class ProgramPeers final : public OutputPeers {
public:
    // Signals are connected straight to signals, so a report passes through without a slot here.
    // Failures, reconnection, finished files and screenshots come from the AV manager; raw pusher
    // and recorder events and times come from the media controller.
    explicit ProgramPeers(QObject* parent) : OutputPeers(parent)
    {
        AvDeviceManager* av = AvDeviceManager::instance();
        connect(av, &AvDeviceManager::pusherFailed, this, &OutputPeers::pusherFailed);
        connect(av, &AvDeviceManager::sigPusherReconnecting, this, &OutputPeers::pusherReconnecting);
        connect(av, &AvDeviceManager::sigPusherReconnectSuccess, this, &OutputPeers::pusherReconnectSuccess);
        connect(av, &AvDeviceManager::sigPusherReconnectFailed, this, &OutputPeers::pusherReconnectFailed);
        connect(av, &AvDeviceManager::sigRecordFinish, this, &OutputPeers::recordFinish);
        connect(av, &AvDeviceManager::sigCanvasScreenshotSaved, this, &OutputPeers::canvasScreenshotSaved);
        connect(av, &AvDeviceManager::recordStartFailed, this, &OutputPeers::recordStartFailed);
        // Without a media controller the object still works for requests, but time and segment
        // reports do not arrive.
        if (VnMediaController* mc = VnMediaController::instance()) {
            connect(mc, &VnMediaController::sigPusherEventRecv, this, &OutputPeers::pusherEventRecv);
            connect(mc, &VnMediaController::sigPusherTimeRecv, this, &OutputPeers::pusherTimeRecv);
            connect(mc, &VnMediaController::sigRecordTimeRecv, this, &OutputPeers::recordTimeRecv);
            connect(mc, &VnMediaController::sigRecordSegmentEvent, this, &OutputPeers::recordSegmentEvent);
        }
        // QNetworkInformation::instance() stays null until a backend is loaded, so this must
        // precede the first reachability() call.
        QNetworkInformation::loadDefaultBackend();
    }

    void enablePusher(const QString& url, bool enable) override
    {
        AvDeviceManager::instance()->enablePusher(url, enable);
    }
    void enableRecording(bool enable, int segmentSeconds) override
    {
        AvDeviceManager::instance()->enableRecording(enable, segmentSeconds);
    }
    void enableVirtualDevice(bool enable) override { AvDeviceManager::instance()->enableVirtualDevice(enable); }
    void canvasScreenshot(const QString& dir, const QString& name, const QString& format) override
    {
        AvDeviceManager::instance()->captureCanvasScreenshot(dir, name, format);
    }
    double canvasFps() const override { return VnGlobalSignalSlot::instance()->OBSCanvasFPS(); }
    std::pair<int, int> outputResolution() const override { return UIToAVConverter::instance().getOutputResolution(); }
    int recordSegDuration() const override
    {
        return int(GlobalSettingManage::Instance()->settingInfo().recordSegDuration());
    }
    QString recordFilePath() const override { return GlobalSettingManage::Instance()->settingInfo().recordFilePath(); }
    // Qt's only Linux backend needs NetworkManager: without it nothing can tell.
    Reachability reachability() const override
    {
        const QNetworkInformation* info = QNetworkInformation::instance();
        if (!info)
            return Reachability::Unknown;
        // Only a plain Disconnected counts as offline. Local and Site fall to the default and
        // become Unknown, so a network that may still lead to the server is not ruled out.
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online: return Reachability::Online;
        case QNetworkInformation::Reachability::Disconnected: return Reachability::Offline;
        default: return Reachability::Unknown;
        }
    }
    bool checkExtensionInstalled() override { return MacVirtualCamera::Instance()->checkExtensionInstalled(); }
    void openCameraExtensionSetting() override { MacVirtualCamera::Instance()->openCameraExtensionSetting(); }
};

// Without the global view model: the same setting it stores.
class SettingsTips final : public LandscapeTipsFlag {
public:
    bool landscapeModeTips() const override
    {
        return GlobalSettingManage::Instance()->settingInfo().landscapeModeTips();
    }
    void changeLandscapeModeTips(bool value) override
    {
        GlobalSettingManage::Instance()->updateLandscapeModeTips(value, true);
    }
};

// Kept in a function-local static, so the tips object outlives the flow view model that may point
// to it. The two raw pointers are owned here and deleted by the clean-up functions of their rows.
struct State {
    // A child of the application: gone with it.
    QPointer<ProgramPeers> peers;
    LiveVM* live = nullptr;
    OutputFlowVM* flow = nullptr;
    SettingsTips tips;
};

State& state()
{
    static State s;
    return s;
}

ProgramPeers* peers()
{
    State& s = state();
    // Needs the application object to exist, since that becomes the parent. The QPointer turns
    // null when the application deletes the peers, so no dangling pointer is handed out.
    if (!s.peers)
        s.peers = new ProgramPeers(QCoreApplication::instance());
    return s.peers;
}

}  // namespace

using vn::startup::installedRow;
using vn::startup::qmlRow;

// Nothing is built while this runs; the functions in the table do the work when the start-up calls
// them. `guard` and `tips` are therefore captured by value, and a given `tips` must live as long
// as the flow view model.
vn::startup::QmlEntries rows(std::function<RunGuardBase*()> guard, LandscapeTipsFlag* tips)
{
    return {
        {qmlRow(10),
         [](QQmlContext* root) {
             LiveVM::Options options;
             options.av = peers();
             options.platforms = LivePlatform::LivePlatformManager::instance();
             options.configDir = FileStoreManager::getConfigPath();
             // Stored before it is published, because the row numbered 29 takes the pointer from
             // state(). The clean-up swaps in null before deleting, so a second run would delete
             // nothing.
             state().live = new LiveVM(options);
             root->setContextProperty(QStringLiteral("liveVM"), state().live);
         },
         [] { delete std::exchange(state().live, nullptr); }},
        installedRow(qmlRow(11), QStringLiteral("vCameraVM"),
                     [] {
                         VCameraVM::Options options;
                         options.peers = peers();
                         return std::make_unique<VCameraVM>(std::move(options));
                     }),
        {qmlRow(11),
         [guard](QQmlContext*) {
             // The guard is asked for when this row runs, not when the table is made, so it may be
             // created in between. The view model keeps the plain pointer until restartApp(), so
             // the guard must still exist then.
             RunGuardBase* runGuard = guard ? guard() : nullptr;
             // The accessor is used without a null check: the row that installs the camera view
             // model has to run first.
             VCameraVM::instance()->setRunGuard([runGuard] {
                 if (runGuard)
                     runGuard->release();
             });
         },
         {}},
        installedRow(qmlRow(12), QStringLiteral("recordVM"), [] { return std::make_unique<RecordVM>(peers()); }),
        {qmlRow(29),
         [tips](QQmlContext* root) {
             LandscapeTipsFlag* flag = tips ? tips : &state().tips;
             // Takes plain pointers to three view models, which is why it is built after them and
             // has to be deleted before them.
             state().flow = new OutputFlowVM(RecordVM::Instance(), state().live, VCameraVM::instance(), flag);
             root->setContextProperty(QStringLiteral("outputFlowVM"), state().flow);
         },
         [] { delete std::exchange(state().flow, nullptr); }},
    };
}

vn::startup::Step virtualDeviceSwitch()
{
    return {kVirtualDeviceSwitch, [] {
                // An unset or non-numeric variable reads as 0, so "yes" or "on" leaves the devices
                // off; the value has to read as the number 1.
                if (qEnvironmentVariableIntValue("VN_VIRTUAL_DEVICES_ON") == 1) {
                    qInfo() << "VN_VIRTUAL_DEVICES_ON: switching the virtual devices on";
                    // The zero timer puts the switch off until the event loop runs, and drops it
                    // if the view model is deleted before that.
                    if (VCameraVM* vm = VCameraVM::instance())
                        QTimer::singleShot(0, vm, [vm] { vm->setRunning(true); });
                }
                // The result is true whether or not the devices were switched on, so this step
                // does not report a failure.
                return true;
            }};
}

}  // namespace output_vm
