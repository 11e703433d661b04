/*
 * Runs the program from process-wide set-up to its exit code. One AppContext is shared by
 * reference among the start-up steps: a step fills a field and a later one reads it, so a step's
 * place in the first list is its dependency on the steps before it. A runner takes that list
 * together with a second list of step names, which has its own order for taking things down. Once
 * start-up succeeds, the Qt event loop runs until something quits it, then the runner stops and
 * the loop's result is returned. A small adapter links the output flow to the global view model,
 * so that flow needs no pointer to it.
 */
#include "AccountStartup.h"
#include "AnalyticsStartup.h"
#include "AppContext.h"
#include "AudioStartup.h"
#include "AuthStartup.h"
#include "AvStartup.h"
#include "BeautyPerfStartup.h"
#include "ChipLibStartup.h"
#include "CloudStartup.h"
#include "ColorGradingStartup.h"
#include "DeviceExtrasStartup.h"
#include "DevicePageStartup.h"
#include "DevicePresetsStartup.h"
#include "DeviceViewStartup.h"
#include "DisplayLoss.h"
#include "EffectStartup.h"
#include "ProgramMain.h"
#include "VnLog.h"
#ifdef VN_FAULT_HOOKS
#include "FaultHooks.h"
#endif
#include "GlobalViewModel.h"
#include "HeapTuning.h"
#include "HidConfigStartup.h"
#include "HotkeyStartup.h"
#include "InspirationStartup.h"
#include "LiveStartup.h"
#include "MediaStartup.h"
#include "NetConfigStartup.h"
#include "NetDeviceStartup.h"
#include "ObsStartup.h"
#include "OutputPeers.h"
#include "OutputVmStartup.h"
#include "PreviewStartup.h"
#include "PreviewVmStartup.h"
#include "PtzStartup.h"
#include "QmlBoundary.h"
#include "RegistryStartup.h"
#include "RemoteStartup.h"
#include "RunGuard.h"
#include "SettingStartup.h"
#include "ShellStartup.h"
#include "StartupRunner.h"
#include "UpgradeStartup.h"
#include "UsbDeviceStartup.h"
#include "UsbServicesStartup.h"
#include "UvcFilterStartup.h"
#include "UvcStartup.h"
#include "VirtualAudioStartup.h"
#include "VirtualCameraStartup.h"
#include "VnApplication.h"
#include "VnInstalled.h"
#include "WindowStartup.h"

#include <malloc.h>
#include <sys/stat.h>

namespace {

// The output flow's landscape-tips choice, held by the global view model.
class GlobalLandscapeTips final : public LandscapeTipsFlag {
public:
    // Answers false while there is no global view model, so a caller can't tell "off" from "not
    // there".
    bool landscapeModeTips() const override
    {
        // Looked up on each call instead of being kept in a member: the adapter is constructed
        // before the runner has started any step, so a pointer taken at construction could be null
        // or out of date later.
        const GlobalViewModel* global = setting_vm::globalViewModel();
        return global && global->landscapeModeTips();
    }
    // Passes the value straight on and keeps no copy. With no global view model the change is
    // dropped, not saved for later, and the getter above goes on answering false.
    void changeLandscapeModeTips(bool value) override
    {
        // The same lookup and null check as in the getter, so both follow whichever model is
        // current at the time of the call.
        if (GlobalViewModel* global = setting_vm::globalViewModel())
            global->changeLandscapeModeTips(value);
    }
};

}  // namespace

// Returns 0 when a termination request ended start-up early, -1 when start-up failed, and
// otherwise what the event loop returned. The settings at the top come before the context and the
// steps on purpose: the umask affects just the files created after it, and the allocator limits
// should be in place before media threads start and large buffers are allocated. The trim
// threshold of 8 << 20 is 8388608 bytes, or 8 MiB. Setting the thresholds explicitly also turns
// off glibc's own adjustment of them, which is what the comment on freed encoder buffers relies
// on.
int vn::program::run(int argc, char** argv, const RunHooks& hooks)
{
    // Every service is made by its start-up step and installed; none on first use.
    vn::setMakeOnFirstUse(false);
    // Until the log starts, messages wait for it instead of going to the terminal.
    LogHoldEarlyMessages();
    // Everything the program writes (settings, device lists, logs, caches) is the user's
    // alone: files 0600, folders 0700.
    ::umask(077);
    // Each of the many media threads would get an allocator arena of its own, where freed
    // frames and encoder buffers stay resident; a few shared arenas keep the heap near its use.
    ::mallopt(M_ARENA_MAX, 4);
    // Fixed allocator thresholds: by default the first encoder buffer freed (10 MiB and more)
    // raises them, and each arena then keeps up to twice that at its top, which malloc_trim
    // leaves alone. Buffers of 4 MiB and more are mapped on their own and unmapped when
    // freed; a canvas picture (3 MiB at 1080p) is still served from the heap.
    ::mallopt(M_MMAP_THRESHOLD, vn::heap::kMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
    // Declared before the adapter and the runner, because locals are destroyed in reverse order:
    // the runner goes first, then the adapter, then the context. The step functions capture the
    // context by reference, as those in WindowStartup.cpp show, so it must outlive the runner that
    // holds them.
    AppContext ctx(argc, argv);
    // Its address is handed to the output view model's rows below, so it has to stay alive as long
    // as they may use it. Moving it into a narrower scope or below the runner would break that.
    GlobalLandscapeTips landscapeTips;
    // The factory calls in the first list are evaluated while the list is built, before any step
    // runs. The window ones just return a function that does the work later. This is why the run
    // guard is passed as a lambda: ctx.guard is read when asked for, not now. Order matters:
    // window::rootComponent makes the component, window::mainWindow calls create() on it, and
    // window::windowSetup uses the resulting window unchecked. The second list matches steps by
    // name and isn't a plain reversal of the first. For example, window::kRootComponent is the one
    // window name in it, as that is the one window step with an undo function.
    vn::startup::Runner runner(
        {
            shell::terminationSignals(ctx),
            shell::singleInstance(ctx),
            shell::deviceTables(ctx),
            device_presets::capabilityTable(ctx),
            device_presets::controlModesTable(ctx),
            upgrade::upgradeModule(),
            chiplib::chipLibraries(),
            shell::qtAttributes(ctx),
            preview::glIntegration(),
            shell::surfaceFormat(ctx),
            vcam_startup::cameraExtension(ctx.vcamManagers, ctx.virtualCamera),
            shell::application(ctx),
            shell::appConfig(ctx),
            shell::signalHub(ctx),
            shell::legacyMigration(ctx),
            shell::terminationNotifier(ctx),
            shell::unbufferedOutput(ctx),
            shell::qmlEngine(ctx),
            av_startup::avGlobalProperties(ctx),
#ifdef VN_FAULT_HOOKS
            fault_hooks::logConfig(),
#endif
            shell::logging(ctx),
            shell::openFileLimit(),
            shell::vcamLogLink(ctx),
            vaudio_startup::virtualAudioDevice(),
            shell::renderFailureNotifier(ctx),
            shell::storagePaths(ctx),
            shell::platformBackends(ctx),
            shell::backendChoice(),
            device_presets::previewConfig(ctx),
            shell::developerFlags(ctx),
            cloud::regions(ctx),
            account::authSession(ctx),
            analytics::manager(ctx),
            usb::uvcWorker(ctx),
            usb::manager(ctx),
            upgrade::deviceUpgradeManager(ctx),
            av_startup::avConverter(ctx),
            remote_startup::remoteControl(ctx),
            hidconfig::hidConfigService(ctx),
            netdevice::networkLink(ctx),
            netconfig::netConfigService(ctx),
            registry::registryService(ctx),
            usb_services::microphones(ctx),
            media_startup::mediator(ctx),
            shell::languageManager(ctx),
            device_view::controller(ctx),
            usb_services::microphoneReports(),
            registry::deviceRegistry(ctx),
            preview::qmlTypes(),
            shell::currentFolder(ctx),
            obs::application(ctx),
#ifdef VN_FAULT_HOOKS
            fault_hooks::switches(ctx),
#endif
            audio_vm::binding(),
            av_startup::perfStatistics(ctx),
            audio_vm::model(ctx.audioModel),
            av_startup::avDeviceManager(ctx),
            obs::manager(ctx),
            av_startup::beautySettings(ctx),
            effect_startup::framePools(ctx),
            effect_startup::injectPacer(ctx),
            effect_startup::obsFilterTypes(),
            media_startup::ristStatistics(ctx),
            beauty_perf::networkStatus(ctx),
            beauty_perf::latencyStatus(ctx),
            media_startup::globalSettings(ctx),
            media_startup::mediaControllerObject(ctx),
            media_startup::mediaController(ctx),
            media_startup::cameraSelection(),
            shell::versionLines(ctx),
            window::titleBarWindow(ctx),
            shell::language(ctx),
            shell::qmlImportPaths(ctx),
            device_presets::deviceControl(ctx),
            uvcfilter::uvcFilterService(ctx),
            registry::hostNetwork(ctx),
            registry::usbHelper(ctx),
            shell::timeTexts(ctx),
            shell::networkQuestions(ctx),
            shell::wifiQuerySinks(ctx),
            live::thirdPartyKeys(ctx),
            live::platformManager(ctx),
            usb_services::colourLink(ctx),
            device_presets::deviceModules(ctx),
            device_presets::presetPositions(ctx),
            usb::remoteReceivers(ctx),
            hotkey::hotkeyBackend(),
            qml_boundary::viewModels(
                ctx.engine,
                {qml_boundary::ownEntries(), account_vm::rows(), audio_vm::rows(), device_page::rows(),
                 beauty_perf::rows(), av_startup::rows(), inspiration::rows(), preview_vm::rows(), ptz_startup::rows(),
                 uvc_vm::rows(), color_grading_vm::rows(), hotkey::rows(), setting_vm::rows(), device_extras::rows(),
                 output_vm::rows([&ctx]() -> RunGuardBase* { return ctx.guard.get(); }, &landscapeTips)}),
            hotkey::hotkeyManager(),
            window::rootComponent(ctx),
            window::mainWindow(ctx),
            window::windowSetup(ctx),
            window::geometryHandler(ctx),
            window::closeHandlers(ctx),
            shell::displayLoss(ctx),
            window::widthRequests(ctx),
            window::showWindow(ctx),
            analytics::appLaunch(ctx),
            obs::afterUI(ctx),
            output_vm::virtualDeviceSwitch(),
            shell::themeAppearance(ctx),
            shell::cameraPermission(ctx),
            usb_services::uvcExtConfig(ctx),
            hidconfig::hidConfiguration(ctx),
            chiplib::sonixCameras(ctx.sonixCameras),
            usb::discovery(ctx),
            netdevice::networkDiscovery(ctx),
            netconfig::networkConfiguration(ctx),
            netconfig::deviceModeAfterConfig(ctx),
            shell::aboutToQuit(ctx),
            analytics::quitFlush(ctx),
            obs::exitLog(ctx),
        },
        {
            shell::kDisplayLoss,
            media_startup::kMediaController,
            beauty_perf::kLatencyStatus,
            beauty_perf::kNetworkStatus,
            usb::kDiscovery,
            usb_services::kUvcExtConfig,
            media_startup::kMediator,
            usb_services::kMicrophones,
            usb::kManager,
            vaudio_startup::kVirtualAudioDevice,
            obs::kExitLog,
            shell::kAboutToQuit,
            shell::kLogging,
            window::kRootComponent,
            qml_boundary::kViewModels,
            hotkey::kHotkeyBackend,
            usb::kRemoteReceivers,
            live::kPlatformManager,
            live::kThirdPartyKeys,
            analytics::kAnalytics,
            account::kAuthSession,
            cloud::kRegions,
            usb_services::kColourLink,
            shell::kLanguage,
            obs::kApplication,
            av_startup::kBeautySettings,
            av_startup::kPerfStatistics,
            audio_vm::kAudioModelObject,
            hidconfig::kHidConfigService,
            shell::kApplication,
            netconfig::kNetConfigService,
            shell::kNetworkQuestions,
            shell::kTimeTexts,
            registry::kUsbHelper,
            registry::kHostNetwork,
            uvcfilter::kUvcFilter,
            device_presets::kDeviceControl,
            device_view::kDeviceViewController,
            shell::kLanguageManager,
            registry::kRegistryService,
            remote_startup::kRemoteControl,
            usb::kUvcWorker,
            shell::kSurfaceFormat,
            chiplib::kChipLibraries,
            device_presets::kDeviceModules,
            device_presets::kPreviewConfig,
            device_presets::kControlModesTable,
            device_presets::kCapabilityTable,
            shell::kSingleInstance,
            upgrade::kDeviceUpgradeManager,
            shell::kPlatformBackends,
            effect_startup::kInjectPacer,
            shell::kRenderFailureNotifier,
            // Last, newest first: the media services the steps above still use.
            media_startup::kMediaControllerObject,
            media_startup::kGlobalSettings,
            media_startup::kRistStatistics,
            effect_startup::kFramePools,
            obs::kManager,
            av_startup::kAvDeviceManager,
            av_startup::kAvConverter,
            av_startup::kAvGlobalProperties,
            vcam_startup::kCameraExtension,
            device_presets::kPresetPositions,
            shell::kDeviceTables,
            shell::kAppConfig,
            // After everything, newest first: what lived on after `main` before.
            chiplib::kSonixCameras,
            media_startup::kCameraSelection,
            effect_startup::kObsFilterTypes,
            preview::kQmlTypes,
            shell::kBackendChoice,
            shell::kDeveloperFlags,
            shell::kSignalHub,
        });
    // A termination signal before the window is shown ends start-up there, as a clean exit.
    runner.setStopRequest([&ctx] { return shell::terminationBeforeWindow(ctx); });
    // A false result has two meanings, told apart by stoppedOnRequest(): a termination request
    // before the window was shown is a clean exit with 0, a step that failed gives -1. For
    // example, a root QML document with errors makes window::rootComponent return false, and run
    // ends with -1. Returning here also matters because ctx.app is dereferenced below without a
    // check, and an early end may have come before it was set.
    if (!runner.start())
        return runner.stoppedOnRequest() ? 0 : -1;
    // Comes after the last step and before the hook and the event loop. The stop request set above
    // covers the time before the window is shown, so it is of no use for a signal that arrives
    // from here on.
    shell::serveTerminationFirst(ctx);
    // The hook is optional. It is called once, after every step has succeeded and the window has
    // been told to show, but before the event loop runs. Work it posts is therefore handled after
    // exec() starts, a long call in it delays the first events, and a direct
    // QCoreApplication::quit() from it has no effect, since no loop is running yet.
    if (hooks.started)
        hooks.started();
    // Blocks until the application quits. On a normal close, the handler from
    // window::closeHandlers stops the outputs and the canvas, tears down the media side and calls
    // quit(), so exec() returns 0. If a video open is still in flight, that handler calls
    // closingHardExit(0) instead: the process ends inside exec() and nothing below runs.
    ctx.rc = ctx.app->exec();
    // Undoes the steps while the context and the adapter are still alive. The main event loop has
    // ended by now, so an undo function can't count on it to deliver queued signals or posted
    // events.
    runner.stop();
    // Read after the stop, so the result has to be stored before the steps are undone, and a
    // change an undo function made to ctx.rc would be what the caller gets.
    return ctx.rc;
}
