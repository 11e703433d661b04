/*
 * Builds the preview view model, puts it into QML as "previewVM" and hands it one object,
 * ProgramPeers, through which it reaches the device managers. Signals run from the managers
 * through ProgramPeers to the view model; calls run the other way. rows() holds two steps whose
 * order matters: the first creates and installs the view model, the second fetches it with
 * PreviewVM::Instance(), connects the capture reports and starts its view. closingNullifyContext()
 * later takes the name away from QML while the object lives on.
 */
#include "PreviewVmStartup.h"

#include "AvDeviceManager.h"
#include "DeviceCapabilityConfig.h"
#include "GlobalSettingManage.h"
#include "HidConfigManage.h"
#include "LanguageManagerV2.h"
#include "NetConfigManage.h"
#include "NetDeviceManager.h"
#include "PreviewVM.h"
#include "UIToAVConverter.h"
#include "UsbDeviceManager.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"
#include "VnCapturePlatform.h"
#include "VnMediaController.h"
#include "WirelessTransport.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace preview_vm {

namespace {

// The preview's services in the running program.
class ProgramPeers final : public PreviewPeers {
public:
    // Each connect passes a manager's signal straight on as a signal of this object, so no state
    // is kept here. This runs once: a manager whose instance is null now stays unconnected for the
    // object's whole life, and those used without a test must exist already.
    ProgramPeers()
    {
        VideoDeviceManage* reg = VideoDeviceManage::Instance();
        connect(reg, &VideoDeviceManage::controlledDeviceChanged, this, &PreviewPeers::controlledDeviceChanged);
        connect(reg, &VideoDeviceManage::sigDeviceConnectedStaChanged, this,
                &PreviewPeers::sigDeviceConnectedStaChanged);
        connect(reg, &VideoDeviceManage::sigDeviceConnectedTypeChanged, this,
                &PreviewPeers::sigDeviceConnectedTypeChanged);
        connect(reg, &VideoDeviceManage::sigDeviceIsUvcUsedChanged, this, &PreviewPeers::sigDeviceIsUvcUsedChanged);
        connect(reg, &VideoDeviceManage::sigDeviceIsRistUsedChanged, this, &PreviewPeers::sigDeviceIsRistUsedChanged);
        connect(reg, &VideoDeviceManage::sigDevicePullParamChanged, this, &PreviewPeers::sigDevicePullParamChanged);
        if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
            connect(usb, &UsbDeviceManager::videoInputsRefreshed, this, &PreviewPeers::videoInputsRefreshed);
            // A newly added device is told as a refresh of the video inputs, so one handler covers
            // both events.
            connect(usb, &UsbDeviceManager::deviceAddedSig, this, &PreviewPeers::videoInputsRefreshed);
            connect(usb, &UsbDeviceManager::uvcParamRecvSig, this, &PreviewPeers::uvcParamRecvSig);
        }
        if (NetDeviceManager* net = NetDeviceManager::instance())
            connect(net, &NetDeviceManager::uvcParamRecvSig, this, &PreviewPeers::uvcParamRecvSig);
        connect(reg, &VideoDeviceManage::sigSdCardRecordInfoChanged, this, &PreviewPeers::sigSdCardRecordInfoChanged);
        HidConfigManage* hid = HidConfigManage::Instance();
        connect(hid, &HidConfigManage::sigSdRecordSupportVideoParamChanged, this,
                &PreviewPeers::sigSdRecordSupportVideoParamChanged);
        connect(hid, &HidConfigManage::sigUvcSupportZoomParamChanged, this,
                &PreviewPeers::sigUvcSupportZoomParamChanged);
        connect(NetConfigManage::Instance(), &NetConfigManage::sigSdRecordSupportVideoParamChanged, this,
                &PreviewPeers::sigSdRecordSupportVideoParamChanged);
        connect(UvcFilterManage::Instance(), &UvcFilterManage::sigUvcParamChanged, this,
                &PreviewPeers::sigUvcParamChanged);
        connect(AvDeviceManager::instance(), &AvDeviceManager::startVideoCapturerDone, this,
                &PreviewPeers::startVideoCapturerDone);
        if (LanguageManagerV2* language = LanguageManagerV2::getInstance())
            connect(language, &LanguageManagerV2::languageChanged, this, &PreviewPeers::languageChanged);
        connect(GlobalSettingManage::Instance(), &GlobalSettingManage::sigAspectRatioChanged, this,
                &PreviewPeers::sigAspectRatioChanged);
    }

    std::optional<VideoDeviceInfo> findVideoDeviceByKey(const QString& key) const override
    {
        return VideoDeviceManage::Instance()->findVideoDeviceByKey(key);
    }
    std::optional<VideoDeviceInfo> findVideoDeviceByIndex(quint32 index) const override
    {
        return VideoDeviceManage::Instance()->findVideoDeviceByIndex(index);
    }
    DevicePair controlledDevice() const override { return VideoDeviceManage::Instance()->controlledDevice(); }
    QList<VideoDeviceInfo> configuredDevices() const override
    {
        return VideoDeviceManage::Instance()->getAllConfiguredDevices();
    }
    void updateDevicePullParam(const QString& key, const QList<PushPullParam>& list) override
    {
        VideoDeviceManage::Instance()->updateDevicePullParam(key, list);
    }
    // No per-model preview configuration is loaded yet: a model offers the formats its
    // configured camera supports.
    std::optional<PreviewModelConfig> previewConfig(DeviceType type) const override
    {
        // The first configured camera of this type with a non-empty list decides. If the first of
        // two such cameras has no parameters, the second one's are used; if neither has any, the
        // result is nullopt, not an empty configuration.
        for (const VideoDeviceInfo& d : VideoDeviceManage::Instance()->getAllConfiguredDevices()) {
            if (d.deviceType() == type && !d.pushPullParam().isEmpty())
                return PreviewModelConfig{d.pushPullParam(), std::nullopt};
        }
        return std::nullopt;
    }
    // The formats of the camera's video node, as the capture platform lists them.
    QList<PreviewCaptureFormat> captureFormats(quint32 deviceIndex) override
    {
        QList<PreviewCaptureFormat> out;
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        const auto backend = vn::os::capture::captureBackend();
        // The tests run left to right: usb is known to be non-null before the lookup, and device
        // is filled before its uvcPath is read. getDeviceByIndex() reports success as 0. A failure
        // gives an empty list, the same result as a camera without usable formats.
        if (!usb || !backend || usb->getDeviceByIndex(deviceIndex, device) != 0 || device.uvcPath.empty())
            return out;
        // By its node, or by name where the platform gives none.
        for (const auto& camera : backend->videoDevices()) {
            const std::string node = camera ? camera->node() : std::string();
            // With a node, only an exact match with uvcPath counts. Without one, the name may
            // equal either the product or the uvcPath, so a camera is skipped only when it differs
            // from both.
            if (!camera || (node.empty() ? camera->name() != device.product && camera->name() != device.uvcPath
                                         : node != device.uvcPath))
                continue;
            for (const auto& f : camera->formats()) {
                for (const auto& r : f.ranges) {
                    // A rate is the inverse of a duration, so the ends swap: frames of 0.04 s to
                    // 0.2 s are stored as 5 to 25 per second, lowest first. A range with a zero or
                    // negative end is dropped, which keeps the division defined.
                    const double longest = r.maxFrameDuration.seconds();
                    const double shortest = r.minFrameDuration.seconds();
                    if (longest > 0 && shortest > 0)
                        out.append({f.width, f.height, 1.0 / longest, 1.0 / shortest});
                }
            }
            // The first match ends the search, so a second camera of the same name adds no
            // formats.
            break;
        }
        return out;
    }
    void refreshWirelessPreviewParams(const VideoDeviceInfo& device) override
    {
        NetConfigManage::Instance()->refreshWirelessPreviewParams(device);
    }
    // Picks the transport by connection type. A device on neither USB nor Wi-Fi gets no request,
    // and neither does a Wi-Fi device whose key the network manager does not find.
    void sendGetDeviceFuncUsageSta(const VideoDeviceInfo& device) override
    {
        if (device.connectedType() == USB_CONNECTED) {
            HidConfigManage::Instance()->sendGetDeviceFuncUsageSta(device.deviceKey());
        } else if (device.connectedType() == WIFI_CONNECTED) {
            NetConfigManage* net = NetConfigManage::Instance();
            if (const auto d = net->getNetDeviceByDeviceKey(device.deviceKey()))
                net->sendGetDeviceFuncUsageSta(d);
        }
    }
    void sendHidFuncUsageSta(const QString& key) override
    {
        HidConfigManage::Instance()->sendGetDeviceFuncUsageSta(key);
    }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override
    {
        HidConfigManage::Instance()->sendGetSdcardRecordSupportVideoParam(key);
    }
    bool isNetDevice(quint32 index) const override { return NetDeviceManager::isNetDevice(index); }
    bool usesVntp(quint32 index) const override { return WirelessTransport::usesVntp(index); }
    std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(const QString& key) const override
    {
        return AvDeviceManager::instance()->getAvDeviceInfo(key);
    }
    void avDeviceInfoAdd(quint32 index, const QString& key) override
    {
        AvDeviceManager::instance()->AvDeviceInfoAdd(index, key);
    }
    void switchRawPreviewCamera(quint32 index) override { AvDeviceManager::instance()->switchRawPreviewCamera(index); }
    void moveSceneItem(quint32 index, int movement) override
    {
        AvDeviceManager::instance()->moveSceneItem(index, static_cast<obs_order_movement>(movement));
    }
    void setInputParams(quint32 index, const AvInputParams& params) override
    {
        UIToAVConverter::instance().setInputParams(index, params);
    }
    std::optional<QString> findUsbDevice(quint32 index) const override
    {
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (!usb || usb->getDeviceByIndex(index, device) != 0)
            return std::nullopt;
        // The ids are padded to four hex digits, so 0x2e1 reads "02e1". The product name goes in
        // last, so a "%1" inside it cannot be taken for a place marker.
        return QStringLiteral("VnUsbDevice(index:%1 vid:%2 pid:%3 product:%4)")
            .arg(device.index)
            .arg(device.vendorId, 4, 16, QLatin1Char('0'))
            .arg(device.productId, 4, 16, QLatin1Char('0'))
            .arg(QString::fromStdString(device.product));
    }
    std::shared_ptr<UvcAsyncCtrl> usbUvcCtrl(quint32 index) override
    {
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (!usb || usb->getDeviceByIndex(index, device) != 0)
            return {};
        return usb->getUvcAsyncCtrl(device);
    }
    bool findNetDevice(quint32 index) const override
    {
        NetDeviceManager* net = NetDeviceManager::instance();
        return net && net->getNetDevice(index);
    }
    std::shared_ptr<UvcAsyncCtrl> netUvcCtrl(quint32 index) override
    {
        NetDeviceManager* net = NetDeviceManager::instance();
        const auto device = net ? net->getNetDevice(index) : nullptr;
        // device can be non-null only if net was, so net needs no second test.
        return device ? net->getUvcAsyncCtrl(device) : nullptr;
    }
    bool hasCapability(DeviceType type, quint64 cap) const override
    {
        return DeviceCapabilityConfig::Instance()->hasCapability(type, DeviceCapability(cap));
    }
    std::optional<FilterParam> findFilterParam(const QString& key, FilterParamKey filterKey) const override
    {
        return UvcFilterManage::Instance()->findFilterParamByKey(key, filterKey);
    }
    void changeUvcParam(const QString& key, FilterParamKey filterKey, qint64 value, bool isAuto) override
    {
        UvcFilterManage::Instance()->changeUvcParam(key, filterKey, value, isAuto);
    }
};

// Developer switch: a QML file that drives the view models from inside the program,
// made in the root context (it sees "previewVM" and the rows before it).
void loadQmlDriver(QQmlContext* root)
{
    const QString path = qEnvironmentVariable("VN_QML_DRIVER");
    if (path.isEmpty() || !root || !root->engine())
        return;
    QQmlComponent component(root->engine(), QUrl::fromLocalFile(path));
    // The component is local, but the object it creates outlives it. create() returns null when
    // the file cannot be loaded or has errors; that is logged and start-up goes on.
    QObject* driver = component.create(root);
    if (!driver) {
        qWarning().noquote() << "QML driver failed:" << path << component.errorString();
        return;
    }
    // create() leaves the object to its caller, so it is given to the engine, which deletes it at
    // its own end.
    driver->setParent(root->engine());
    qInfo().noquote() << "QML driver loaded:" << path;
}

}  // namespace

using vn::startup::qmlRow;

// The entry that builds the view model has to run before the one that uses it; both carry
// qmlRow(31) and stand here in that order.
vn::startup::QmlEntries rows()
{
    return {
        vn::startup::installedRow(qmlRow(31), QStringLiteral("previewVM"),
                                  [] {
                                      // The peers must exist first, since the view model gets
                                      // their pointer in its options. They have no owner until
                                      // they become its child below, so keep these steps together.
                                      auto* peers = new ProgramPeers();
                                      PreviewVM::Options options;
                                      options.peers = peers;
                                      auto vm = std::make_unique<PreviewVM>(std::move(options));
                                      // Deleted with the view model, after its items.
                                      peers->setParent(vm.get());
                                      return vm;
                                  }),
        {qmlRow(31),
         [](QQmlContext* root) {
             PreviewVM* vm = PreviewVM::Instance();
             // Two finish reports of the media controller end in the same slot. They are connected
             // before initView(), so that a report sent during it is not missed.
             QObject::connect(VnMediaController::instance(), &VnMediaController::startMediaCapturerDone, vm,
                              &PreviewVM::on_startMediaCapturerDone);
             QObject::connect(VnMediaController::instance(), &VnMediaController::startVideoCapturerDone, vm,
                              &PreviewVM::on_startMediaCapturerDone);
             vm->initView(root->engine());
             loadQmlDriver(root);
         },
         {}},
    };
}

// Sets the name to null and deletes nothing: bindings on previewVM then read null while the view
// model stays alive. Without an engine only the log line is written.
void closingNullifyContext(QQmlEngine* engine)
{
    qInfo() << "[main] mainWindow closing: nullify previewVM context property before quit";
    if (engine)
        engine->rootContext()->setContextProperty(QStringLiteral("previewVM"), nullptr);
}

}  // namespace preview_vm
