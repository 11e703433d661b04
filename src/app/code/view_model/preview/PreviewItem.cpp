/*
 * Keeps one camera's preview choices (resolution, frame rate, transport buffer) in step with what
 * the camera supports. A new device key, a timer or a signal from the peers makes on_timerOut ask
 * for formats; a list comes in through on_DevicePullParamChanged, which re-marks the combo entries
 * and moves to another format if the current one is not supported. Choices are written to the
 * AvDeviceInfo record only while ownsInfo() holds, and debounceTimer_ then announces them with
 * avInputParamsChanged. initPushPullParam and reInit cut the selection handlers while they change
 * the lists, so their own edits are not handled as new choices.
 */
#include "PreviewItem.h"

#include "PreviewFormats.h"
#include "VmProperty.h"
#include "VnGlobalSignalSlot.h"
#include "VnStageTimer.h"

#include <QCoreApplication>
#include <QMap>

#include <atomic>

namespace {

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

int nameToInt(const QString& name)
{
    // An empty or non-numeric name gives 0, which reInit takes as no rate to set on the canvas.
    bool ok = false;
    const int v = name.toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

std::shared_ptr<AvDeviceInfo> PreviewItem::placeholder()
{
    // One record serves every item and is not deleted: the shared pointers made here have a
    // deleter that does nothing. It stands in for a missing record, which is why avDeviceInfo_ can
    // be used without a null check.
    static AvDeviceInfo* record = new AvDeviceInfo();
    return std::shared_ptr<AvDeviceInfo>(record, [](AvDeviceInfo*) {});
}

PreviewItem::PreviewItem(PreviewPeers* peers, Timing timing, QObject* parent)
    : QObject(parent), peers_(peers), timing_(std::move(timing)), resolutionList_(std::make_unique<ComboxList>()),
      fpsList_(std::make_unique<ComboxList>()), transportBufferList_(std::make_unique<ComboxList>()),
      avDeviceInfo_(placeholder()), pollTimer_(timing_.clock), debounceTimer_(timing_.clock),
      zoom_(std::make_unique<UVCParamVM>()), recordPollTimer_(timing_.clock), aspectTimer_(timing_.clock)
{
    buildTransportBuffers();
    // Index 2 stands for 1000 ms. It is selected before on_transportBufferChanged is connected, so
    // this start value does not count as a change and starts no debounce.
    transportBufferList_->setComboxItemByIndex(2);
    // These three fire once per start, so an announcement, a follow-up poll or an aspect update
    // does not repeat by itself.
    debounceTimer_.setSingleShot(true);
    recordPollTimer_.setSingleShot(true);
    aspectTimer_.setSingleShot(true);

    connect(&pollTimer_, &vn::ClockTimer::timeout, this, &PreviewItem::on_timerOut);
    connect(&debounceTimer_, &vn::ClockTimer::timeout, this, [this] {
        qInfo() << "[RES-TRACE] debounceTimer fired -> avInputParamsChanged"
                << "camIndex:" << cameraIndex_ << "curRes:" << resolutionList_->select()->name()
                << "deviceKey:" << deviceKey_;
        // cameraIndex_ is read when the timer fires, not when it was started, so the signal
        // carries the index the item has by then.
        emit VnGlobalSignalSlot::instance()->avInputParamsChanged(cameraIndex_);
    });
    if (peers_) {
        // A refresh of the video inputs asks for formats at once instead of waiting for the next
        // poll.
        connect(peers_, &PreviewPeers::videoInputsRefreshed, this, &PreviewItem::on_timerOut);
    }
    connect(this, &PreviewItem::deviceKeyChanged, this, &PreviewItem::on_deviceKeyChanged);
    connect(this, &PreviewItem::cameraIndexChanged, this, &PreviewItem::on_cameraIndexChanged);
    connectSelections(true);
    bufferConn_ =
        connect(transportBufferList_.get(), &ComboxList::selectChanged, this, &PreviewItem::on_transportBufferChanged);
    connect(this, &PreviewItem::avDeviceInfoChanged, this, &PreviewItem::on_AvDeviceInfoChanged);
    if (peers_) {
        connect(peers_, &PreviewPeers::sigDevicePullParamChanged, this, &PreviewItem::on_DevicePullParamChanged);
        connect(peers_, &PreviewPeers::sigDeviceConnectedTypeChanged, this,
                &PreviewItem::on_DeviceConnectedTypeChanged);
        // A remembered Wi-Fi camera keeps its transport when its link comes up, so the type
        // change above never fires for it; ask its formats once the link can carry the request.
        connect(peers_, &PreviewPeers::sigDeviceConnectedStaChanged, this,
                [this](QString deviceKey, ConnectedSta sta, ConnectedType type, quint32) {
                    if (deviceKey == deviceKey_ && type == WIFI_CONNECTED && sta == CONNECTED_STA_CONNECTED)
                        on_timerOut();
                });
        connect(peers_, &PreviewPeers::sigSdCardRecordInfoChanged, this, &PreviewItem::on_SdCardRecordInfoChanged);
        connect(peers_, &PreviewPeers::sigSdRecordSupportVideoParamChanged, this,
                &PreviewItem::on_SdRecordSupportVideoParamChanged);
        connect(peers_, &PreviewPeers::sigUvcSupportZoomParamChanged, this,
                &PreviewItem::on_UvcSupportZoomParamChanged);
        connect(peers_, &PreviewPeers::uvcParamRecvSig, this, &PreviewItem::on_uvcParamRecvSigChanged);
        connect(peers_, &PreviewPeers::languageChanged, this, &PreviewItem::retranslate);
        connect(peers_, &PreviewPeers::sigAspectRatioChanged, this, &PreviewItem::on_aspectRatioChanged);
    }
    connect(&recordPollTimer_, &vn::ClockTimer::timeout, this, &PreviewItem::on_timerOut);
    connect(&aspectTimer_, &vn::ClockTimer::timeout, this, [this] {
        qInfo() << "[AspectSwitch]"
                << "PreviewItem: 100ms timer fired → avDeviceInfo update()";
        // The record is looked up when the timer fires, so one installed during the delay is the
        // one that gets the update.
        emit avDeviceInfo_->update();
    });
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigPresetResolutionFpsChanged, this,
            &PreviewItem::on_presetResolutionFpsChanged);
}

PreviewItem::~PreviewItem()
{
    // Outgoing and incoming connections are cut first and the lists are emptied last. Clearing a
    // list whose selection handler was still connected could run that handler on an item being
    // destroyed.
    disconnect();
    if (peers_)
        disconnect(peers_, nullptr, this, nullptr);
    disconnect(VnGlobalSignalSlot::instance(), nullptr, this, nullptr);
    connectSelections(false);
    disconnect(bufferConn_);
    disconnect(restoreConn_);
    resolutionList_->clear();
    fpsList_->clear();
}

VN_VM_SETTER(PreviewItem, setCameraIndex, quint32, cameraIndex_, cameraIndexChanged)
VN_VM_SETTER(PreviewItem, setTransportBufferVisible, bool, transportBufferVisible_, transportBufferVisibleChanged)
VN_VM_SETTER(PreviewItem, setMultiVisible, bool, multiVisible_, multiVisibleChanged)
VN_VM_SETTER(PreviewItem, setIsDualDevice, bool, isDualDevice_, isDualDeviceChanged)
VN_VM_SETTER(PreviewItem, setDeviceZoomMode, int, deviceZoomMode_, deviceZoomModeChanged)
VN_VM_SETTER(PreviewItem, setDeviceZoomAvailable, bool, deviceZoomAvailable_, deviceZoomAvailableChanged)
VN_VM_SETTER(PreviewItem, setDeviceZoomLensSwitchOnly, bool, deviceZoomLensSwitchOnly_, deviceZoomLensSwitchOnlyChanged)

VN_VM_SETTER(PreviewItem, setItem, QQuickItem*, item_, itemChanged)

VN_VM_SETTER(PreviewItem, setDeviceKey, const QString&, deviceKey_, deviceKeyChanged)

void PreviewItem::setAvDeviceInfo(std::shared_ptr<AvDeviceInfo> info)
{
    // Null is replaced by the placeholder, which keeps avDeviceInfo_ non-null. The comparison
    // below is by raw pointer, so setting null twice emits the change once at most.
    if (!info)
        info = placeholder();
    if (avDeviceInfo_.get() == info.get())
        return;
    avDeviceInfo_ = std::move(info);
    emit avDeviceInfoChanged();
}

bool PreviewItem::ownsInfo() const
{
    // The key and the record are set separately, so for a while the record may describe another
    // camera. Writers check this first to avoid storing one camera's choice on another's record.
    return avDeviceInfo_ && avDeviceInfo_->deviceKey() == deviceKey_;
}

void PreviewItem::connectSelections(bool on)
{
    if (on) {
        // The handles are kept so that exactly these two connections can be cut. Calls must
        // alternate between off and on: a second connect without a cut would run each handler
        // twice per change and lose the first handle.
        resolutionConn_ =
            connect(resolutionList_.get(), &ComboxList::selectChanged, this, &PreviewItem::on_resolutionChanged);
        fpsConn_ = connect(fpsList_.get(), &ComboxList::selectChanged, this, &PreviewItem::on_fpsChanged);
    } else {
        disconnect(resolutionConn_);
        disconnect(fpsConn_);
    }
}

void PreviewItem::buildTransportBuffers()
{
    QMap<int, QString> map;
    map.insert(0, QCoreApplication::translate("VANTRELSTUDIO", "LowLatencyFirst"));
    map.insert(1, QCoreApplication::translate("VANTRELSTUDIO", "BalancedFirst"));
    map.insert(2, QCoreApplication::translate("VANTRELSTUDIO", "StabilityFirst"));
    transportBufferList_->initByQMap(map);
    emit transportBufferList_->listChanged(transportBufferList_->list());
}

void PreviewItem::retranslate()
{
    // Rebuilding and reselecting would otherwise look like a new buffer choice, write to the
    // record and start the debounce. The index is saved first, because the texts change with the
    // language and the index does not.
    disconnect(bufferConn_);
    const int index = transportBufferList_->select()->index();
    buildTransportBuffers();
    transportBufferList_->setComboxItemByIndex(index);
    bufferConn_ =
        connect(transportBufferList_.get(), &ComboxList::selectChanged, this, &PreviewItem::on_transportBufferChanged);
}

void PreviewItem::on_deviceKeyChanged()
{
    qInfo() << "deviceKey_ = " << deviceKey_;
    // Everything learned about the previous camera goes first. Cutting restoreConn_ matters most:
    // its handler writes to deviceKey_, so a late capture result could otherwise send the old
    // camera's sharpness to the new one.
    zoomCtrl_.reset();
    zoomCtrlIndex_ = -1;
    isRecording_ = false;
    sdRecordFormats_.clear();
    zoomFormats_.clear();
    disconnect(restoreConn_);
    savedSharpness_ = -1;
    pollTimer_.stop();
    // An empty key means no camera, so nothing is polled.
    if (!deviceKey_.isEmpty())
        pollTimer_.start(timing_.pollMs);
    const std::optional<VideoDeviceInfo> device = peers_ ? peers_->findVideoDeviceByKey(deviceKey_) : std::nullopt;
    // A device the peers do not know gets single-lens defaults with zoom marked available. With a
    // non-empty key the poll timer keeps running, so formats are asked for once the device is
    // found.
    if (!device) {
        qWarning() << "type is invalid.";
        setIsDualDevice(false);
        setDeviceZoomMode(0);
        setDeviceZoomAvailable(true);
        setDeviceZoomLensSwitchOnly(false);
        return;
    }
    // Read before the calls below, because updateResolutonFps uses isRecording_. The SD limit
    // still waits for a list of recording formats, since that list was cleared above.
    if (const auto& record = device->sdCardRecordInfo()) {
        isRecording_ = record->sdRecordSta() == RecordSta::Recording;
        qInfo() << "[PreviewItem] Initial recording state:" << (isRecording_ ? "true" : "false");
    }
    refreshClick();
    on_DeviceConnectedTypeChanged(deviceKey_, device->connectedType(), device->connectedSta(), device->deviceIndex());
    // The connection handling may have refreshed the list: take the current one.
    on_DevicePullParamChanged(deviceKey_, peers_->findVideoDeviceByKey(deviceKey_).value_or(*device).pushPullParam());
    initPushPullParam(device->deviceType());
    on_timerOut();
}

void PreviewItem::on_DeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta,
                                                quint32 deviceIndex)
{
    if (deviceKey != deviceKey_)
        return;
    // The buffer choice is shown only for a Wi-Fi link that the peers do not report as VNTP;
    // without peers the link type alone decides.
    setTransportBufferVisible(type == WIFI_CONNECTED && !(peers_ && peers_->usesVntp(deviceIndex)));
    on_timerOut();
}

bool PreviewItem::reInitByVideoDeviceInfo(const std::optional<VideoDeviceInfo>& info)
{
    if (!info) {
        qWarning() << "VideoDeviceInfo is invalid.";
        return false;
    }
    // The index is set before the key, so that handlers of the key change already see the index
    // that belongs to it.
    setCameraIndex(info->deviceIndex());
    setDeviceKey(info->deviceKey());
    return true;
}

std::optional<PushPullParam> PreviewItem::configuredDefault() const
{
    // No peers, an unknown device or a model without a configuration all give an empty result, and
    // chooseTarget then falls back to the greatest entry.
    if (!peers_)
        return std::nullopt;
    const auto device = peers_->findVideoDeviceByKey(deviceKey_);
    if (!device)
        return std::nullopt;
    const auto config = peers_->previewConfig(device->deviceType());
    return config ? config->defaultFormat : std::nullopt;
}

void PreviewItem::applyTargetIfUnsupported(const char* logPrefix)
{
    const QSize res = avDeviceInfo_->resolution();
    const int fps = static_cast<int>(avDeviceInfo_->fps());
    // A current format that the camera still supports is left alone, so a repeated poll does not
    // override a valid choice. With the record at 1920x1080 and 60 and a list holding just that
    // size at 30, the test fails and the 30 entry becomes the target.
    if (preview_formats::containsFormat(pullParam_, res.width(), res.height(), fps))
        return;
    qInfo().noquote() << QStringLiteral("%1avDeviceInfo res:%2x%3 fps:%4 not in %5.")
                             .arg(QLatin1String(logPrefix))
                             .arg(res.width())
                             .arg(res.height())
                             .arg(fps)
                             .arg(*logPrefix ? QStringLiteral("support list") : QStringLiteral("device support list"));
    for (const PushPullParam& p : pullParam_)
        qInfo().noquote() << QStringLiteral("It:%1").arg(p.print());
    // reInit selects entries by name, so the lists have to be filled before it runs.
    if (resolutionList_->list().isEmpty() || fpsList_->list().isEmpty()) {
        if (peers_) {
            if (const auto device = peers_->findVideoDeviceByKey(deviceKey_))
                initPushPullParam(device->deviceType());
        }
    }
    const auto target = preview_formats::chooseTarget(pullParam_, configuredDefault());
    if (!target)
        return;
    qInfo().noquote() << QStringLiteral("%1Using %2: %3")
                             .arg(QLatin1String(logPrefix))
                             .arg(target->configured ? QStringLiteral("configured default resolution")
                                                     : QStringLiteral("highest resolution"))
                             .arg(target->format.print());
    const auto size = PushPullParam::resolutionTranslation(target->format.name());
    qInfo() << "[RES-TRACE]" << logPrefix
            << "-> reInit target:" << QStringLiteral("%1x%2").arg(size.first).arg(size.second)
            << "fps:" << target->format.fps() << "deviceKey:" << deviceKey_;
    // reInit works with the selection handlers cut, so the debounce they would have started is
    // started here.
    reInit(size, int(target->format.fps()));
    debounceTimer_.start(timing_.debounceMs);
}

void PreviewItem::on_DevicePullParamChanged(QString deviceKey, QList<PushPullParam> list)
{
    // An empty list keeps the last known formats; taking it would disable every resolution and
    // rate.
    if (deviceKey != deviceKey_ || list.isEmpty())
        return;
    pullParam_ = list;
    updateResolutonFps();
    qInfo() << "resolutionList_->select()->name() = " << resolutionList_->select()->name();
    applyTargetIfUnsupported("");
}

void PreviewItem::refreshClick()
{
    AvDeviceInfo* info = avDeviceInfo_.get();
    qInfo().noquote() << QStringLiteral(
                             "[OCCUPY][TRACE] refreshClick: camIndex=%1 deviceKey=%2 is3rdUsed=%3 isConnected=%4 "
                             "isStreamStartFailed=%5")
                             .arg(info->cameraIndex())
                             .arg(deviceKey_)
                             .arg(int(info->is3rdUsed()))
                             .arg(int(info->isConnected()))
                             .arg(int(info->isStreamStartFailed()));
    // With nothing selected, the first entry that is both enabled and shown is taken. The
    // selection handlers stay connected here, so the pick is treated like one made in the list.
    if (resolutionList_->select()->name().isEmpty()) {
        for (ComboxItem* it : resolutionList_->list()) {
            if (it->enable() && it->show()) {
                resolutionList_->setComboxItemByName(it->name());
                break;
            }
        }
    }
    const QString fpsName = fpsList_->select()->name();
    // A refresh keeps 30 or 60; another rate, such as 50, or an empty selection asks for 30.
    if (fpsName != QLatin1String("30") && fpsName != QLatin1String("60"))
        fpsList_->setComboxItemByName(QStringLiteral("30"));
    if (!pullParam_.isEmpty())
        applyTargetIfUnsupported("refreshClick: ");
    // For a stream that failed or is in use elsewhere, the failed flag is cleared before the
    // signals go out, so receivers find the record without it. The two signals swap 0 and the
    // camera index, which reports a change of selection and then its reverse.
    if (info->isStreamStartFailed() || info->is3rdUsed()) {
        info->set_isStreamStartFailed(false);
        // Copied before emitting: info is a raw pointer that keeps nothing alive, and a receiver
        // may replace avDeviceInfo_.
        const quint32 index = info->cameraIndex();
        emit VnGlobalSignalSlot::instance()->selectedCameraChanged(0, index);
        emit VnGlobalSignalSlot::instance()->selectedCameraChanged(index, 0);
    }
    if (!peers_)
        return;
    if (const auto device = peers_->findVideoDeviceByKey(deviceKey_)) {
        if (device->connectedType() == USB_CONNECTED || device->connectedType() == WIFI_CONNECTED)
            peers_->sendGetDeviceFuncUsageSta(*device);
    }
}

void PreviewItem::on_timerOut()
{
    VnStageTimer timer("PreviewItem::on_timerOut", 200, timing_.clock);
    if (!peers_)
        return;
    const auto device = peers_->findVideoDeviceByKey(deviceKey_);
    if (!device)
        return;
    // USB formats are read here and handed to the peers, while for Wi-Fi the peers are asked to
    // refresh them. Neither branch touches pullParam_; that changes in on_DevicePullParamChanged,
    // when the peers announce a list.
    if (device->connectedType() == USB_CONNECTED) {
        const QList<PreviewCaptureFormat> formats = peers_->captureFormats(device->deviceIndex());
        timer.stage("getSupportVideoParam");
        const QList<PushPullParam> list = preview_formats::supportedFormats(formats);
        timer.stage("buildParamList");
        peers_->updateDevicePullParam(deviceKey_, list);
        timer.stage("updateDevicePullParam");
    } else if (device->connectedType() == WIFI_CONNECTED) {
        peers_->refreshWirelessPreviewParams(*device);
        timer.stage("refreshWirelessPreviewParams");
    }
}

QList<PushPullParam> PreviewItem::usbSupportedFormats(const VideoDeviceInfo& device)
{
    // peers_ is used without a check, so a caller must have it; the one here passes a device it
    // obtained through peers_.
    return preview_formats::supportedFormats(peers_->captureFormats(device.deviceIndex()));
}

void PreviewItem::on_SdCardRecordInfoChanged(QString deviceKey, std::optional<SDCardRecordInfo> info)
{
    if (deviceKey != deviceKey_)
        return;
    // Missing record info counts as not recording. A report that leaves the state as it was stops
    // at the next test, so repeated reports do not query the camera again.
    const bool recording = info && info->sdRecordSta() == RecordSta::Recording;
    if (recording == isRecording_)
        return;
    qInfo() << "[PreviewItem] Recording state changed, wasRecording:" << (isRecording_ ? "true" : "false")
            << ", isRecording:" << (recording ? "true" : "false");
    isRecording_ = recording;
    if (const auto device = peers_ ? peers_->findVideoDeviceByKey(deviceKey_) : std::nullopt) {
        if (device->connectedType() == USB_CONNECTED) {
            const QList<PushPullParam> list = usbSupportedFormats(*device);
            qInfo() << "[PreviewItem] Refreshing pullParam_ after recording state change, count:" << list.size();
            peers_->updateDevicePullParam(deviceKey_, list);
        } else if (device->connectedType() == WIFI_CONNECTED) {
            qInfo() << "[PreviewItem] Requesting preview support params after recording state change (WiFi)";
            peers_->refreshWirelessPreviewParams(*device);
        }
    }
    // The entries are re-marked now from what is known, and one further poll after
    // recordPollDelayMs picks up formats that change a little later.
    updateResolutonFps();
    recordPollTimer_.start(timing_.recordPollDelayMs);
}

void PreviewItem::on_SdRecordSupportVideoParamChanged(QString deviceKey, QList<SupportVideoParam> list)
{
    if (deviceKey != deviceKey_)
        return;
    qInfo() << "[PreviewItem] on_SdRecordSupportVideoParamChanged, deviceKey:" << deviceKey
            << ", params count:" << list.size() << ", isRecording:" << isRecording_;
    // Accepting an empty list while recording would turn off the SD limit in updateResolutonFps
    // and enable sizes the recording does not list. The last non-empty list therefore stays.
    // Outside a recording an empty list is accepted.
    if (list.isEmpty() && isRecording_ && !sdRecordFormats_.isEmpty()) {
        qInfo() << "[PreviewItem] Ignoring empty params during recording (likely timing issue)";
        return;
    }
    sdRecordFormats_ = list;
    updateResolutonFps();
}

void PreviewItem::tryResetSharpnessFor4K()
{
    // A saved value of 0 or more means a restore is still pending. Saving again now would record
    // the lowered value as the original, and the real one would be lost.
    if (savedSharpness_ >= 0 || !peers_)
        return;
    const auto device = peers_->findVideoDeviceByKey(deviceKey_);
    // Key 0 is the first resolution of the model's format list, because initPushPullParam numbers
    // the names in the order it meets them. The selection must therefore be up to date before this
    // call.
    if (!device || quint16(device->deviceType()) != 0x00DD || resolutionList_->select()->key() != 0)
        return;
    const auto param = peers_->findFilterParam(deviceKey_, FilterParamKey::Sharpness);
    // Only values above 160 are lowered: 160 stays as it is, 161 does not.
    if (!param || param->getParam().val <= 160)
        return;
    savedSharpness_ = param->getParam().val;
    // The lowered value is the parameter's minimum, but at least 1. With a sharpness of 200 and a
    // minimum of 0, 200 is saved, 1 is sent, and 200 is sent again after a successful open.
    reducedSharpness_ = std::max<qint64>(param->getParam().min, 1);
    qInfo() << "4K open: temporarily reset sharpness from" << savedSharpness_ << "to" << reducedSharpness_;
    peers_->changeUvcParam(deviceKey_, FilterParamKey::Sharpness, reducedSharpness_, false);
    // Drops an earlier handler first, so that one capture result cannot be answered twice.
    disconnect(restoreConn_);
    restoreConn_ = connect(peers_, &PreviewPeers::startVideoCapturerDone, this, [this](bool success, quint32 index) {
        // Capture results of other cameras arrive here too and are ignored.
        if (index != cameraIndex_ || savedSharpness_ < 0)
            return;
        // Success restores the value and ends the episode by resetting savedSharpness_ and cutting
        // the connection. Failure leaves both in place and sends the low value again, so the next
        // attempt also starts with it.
        if (success) {
            qInfo() << "4K open done: restore sharpness to" << savedSharpness_;
            peers_->changeUvcParam(deviceKey_, FilterParamKey::Sharpness, savedSharpness_, false);
            savedSharpness_ = -1;
            disconnect(restoreConn_);
        } else {
            qInfo() << "4K open failed, re-apply minimum sharpness" << reducedSharpness_;
            peers_->changeUvcParam(deviceKey_, FilterParamKey::Sharpness, reducedSharpness_, false);
        }
    });
}

void PreviewItem::on_aspectRatioChanged()
{
    qInfo() << "[AspectSwitch]"
            << "PreviewItem: aspect ratio changed → schedule update() in 100ms";
    aspectTimer_.start(timing_.aspectDelayMs);
}

void PreviewItem::initPushPullParam(DeviceType type)
{
    // Runs on a change of the key and on a change of the record. If the first of the two finds
    // them not yet matching, it does nothing, and the second one fills the lists.
    if (!ownsInfo())
        return;
    setIsDualDevice(preview_formats::isDualLens(type));
    updateDeviceZoomMode(type);
    // Clearing and reselecting below must not reach the handlers, which would write half-built
    // selections to the record and start the debounce.
    connectSelections(false);
    qInfo().noquote() << QStringLiteral("AvDeviceInfo:%1").arg(avDeviceInfo_->print());
    // The names are saved as text because clear() removes the entries they come from. They are
    // looked up again once the new lists are complete.
    const QString resName = resolutionList_->select()->name();
    const QString fpsName = fpsList_->select()->name();
    resolutionList_->clear();
    fpsList_->clear();
    const auto config = peers_ ? peers_->previewConfig(type) : std::nullopt;
    modelFormats_ = config ? config->formats : QList<PushPullParam>{};
    QStringList names;
    QList<uint> rates;
    for (const PushPullParam& p : modelFormats_) {
        // Each distinct size and each distinct rate gets one entry, numbered in order of
        // appearance: 1080P at 60, 1080P at 30 and 720P at 30 make two sizes and two rates. Which
        // pairs are valid is left to updateResolutonFps.
        if (!names.contains(p.name())) {
            const int n = int(names.size());
            names << p.name();
            resolutionList_->append(new ComboxItem(n, n, false, true, p.name()));
        }
        if (!rates.contains(p.fps())) {
            const int n = int(rates.size());
            rates << p.fps();
            fpsList_->append(new ComboxItem(n, n, false, false, QString::number(p.fps())));
        }
    }
    emit resolutionList_->listChanged(resolutionList_->list());
    emit fpsList_->listChanged(fpsList_->list());
    resolutionList_->setComboxItemByName(resName);
    fpsList_->setComboxItemByName(fpsName);
    // Reached when the earlier size does not exist for this model. Non-empty modelFormats_ implies
    // that config is set and that chooseTarget returns a value, so both can be dereferenced.
    if (resolutionList_->select()->name().isEmpty() && !modelFormats_.isEmpty()) {
        const auto target = preview_formats::chooseTarget(modelFormats_, config->defaultFormat);
        resolutionList_->setComboxItemByName(target->format.name());
    }
    connectSelections(true);
    // Marks the new entries and adds the camera's extra rates again, since clear() removed them.
    updateResolutonFps();
    refreshDeviceZoomAvailability();
}

void PreviewItem::updateResolutonFps()
{
    // The SD limit needs both a running recording and a known list of recording formats; without
    // the list, a recording restricts nothing.
    const bool sdLimit = isRecording_ && !sdRecordFormats_.isEmpty();
    QStringList sdNames;
    // Sizes are turned into names because the combo entries are compared by name.
    for (const SupportVideoParam& p : sdRecordFormats_)
        sdNames << PushPullParam::resolutionTranslation(std::pair<int, int>(p.width, p.height));
    if (sdLimit) {
        QStringList pullNames;
        for (const PushPullParam& p : pullParam_)
            pullNames << p.name();
        pullNames.removeDuplicates();
        sdNames.removeDuplicates();
        qInfo() << "[PreviewItem] updateResolutonFps - Recording mode"
                << ", pullParam resolutions:" << pullNames << ", sdRecord resolutions:" << sdNames;
    }
    for (ComboxItem* it : resolutionList_->list()) {
        bool enable = false;
        for (const PushPullParam& p : pullParam_)
            enable = enable || p.name() == it->name();
        // A size must then be in both lists. If the camera offers 1080P and 720P and the SD list
        // holds only 720P, 1080P is disabled while recording.
        if (sdLimit)
            enable = enable && sdNames.contains(it->name());
        it->setEnable(enable);
    }
    // Has to run before the rate loop, so that rates added here are marked along with the others.
    addSupportedRates();
    // A rate is offered at the selected size when the model lists it there or the camera
    // supports it there now; it can be chosen only in the second case.
    const QString selected = resolutionList_->select()->name();
    for (ComboxItem* it : fpsList_->list()) {
        // If the model lists 1080P at 30 and 60 and the camera now supports it at 30 alone, then
        // with 1080P selected 30 is shown and enabled, and 60 is shown but disabled.
        const uint rate = it->name().toUInt();
        bool show = false;
        bool enable = false;
        for (const PushPullParam& p : modelFormats_)
            show = show || (p.name() == selected && p.fps() == rate);
        for (const PushPullParam& p : pullParam_)
            enable = enable || (p.name() == selected && p.fps() == rate);
        it->setShow(show || enable);
        it->setEnable(enable);
    }
}

// The rates the camera supports at a size the model lists, beside the model's own rates.
void PreviewItem::addSupportedRates()
{
    QStringList modelNames;
    for (const PushPullParam& p : modelFormats_)
        modelNames << p.name();
    bool added = false;
    for (const PushPullParam& p : pullParam_) {
        const QString rate = QString::number(p.fps());
        // Skips sizes the model does not list and rates that already have an entry. Comparing the
        // name of the item found tells whether the lookup really hit. A rate appended here is
        // found on the next pass, so 50 at two sizes adds one entry.
        if (!modelNames.contains(p.name()) || fpsList_->getComboxItemByName(rate)->name() == rate)
            continue;
        // Numbering continues from the list's length, so existing entries keep their numbers.
        const int n = int(fpsList_->list().size());
        fpsList_->append(new ComboxItem(n, n, false, false, rate));
        added = true;
    }
    if (added)
        emit fpsList_->listChanged(fpsList_->list());
}

void PreviewItem::setCanvasResolution(const QString& name)
{
    VnGlobalSignalSlot::instance()->setOBSCanvasResolution(PushPullParam::resolutionTranslation(name));
}

void PreviewItem::reInit(std::pair<int, int> resolution, int fps)
{
    if (!ownsInfo())
        return;
    // With the handlers connected, selecting the size would already act on the new size combined
    // with the old rate. They are cut until both selections and the record are set.
    connectSelections(false);
    resolutionList_->setComboxItemByName(PushPullParam::resolutionTranslation(resolution));
    fpsList_->setComboxItemByName(QString::number(fps));
    qInfo().noquote() << QStringLiteral("set resolution:%1x%2").arg(resolution.first).arg(resolution.second);
    avDeviceInfo_->set_resolution(QSize(resolution.first, resolution.second));
    avDeviceInfo_->set_fps(float(fps));
    // getCurrentBitrate reads the two combo selections, so this must follow both of them: 720P at
    // 60 gives 4500.
    avDeviceInfo_->set_bitrate(float(getCurrentBitrate()));
    setCanvasResolution(resolutionList_->select()->name());
    const int rate = nameToInt(fpsList_->select()->name());
    // No selected rate reads as 0, and the canvas then keeps the rate it has.
    if (rate > 0)
        VnGlobalSignalSlot::instance()->setOBSCanvasFPS(rate);
    connectSelections(true);
    updateResolutonFps();
    // Comes after the selection is made, because it looks at the selected resolution's key.
    tryResetSharpnessFor4K();
    refreshDeviceZoomAvailability();
}

void PreviewItem::on_resolutionChanged()
{
    static std::atomic<quint64> seq{0};
    const QString name = resolutionList_->select()->name();
    QObject* from = sender();
    qInfo() << "[RES-TRACE] on_resolutionChanged seq:" << ++seq << "new:" << name
            << "sender:" << (from ? from->metaObject()->className() : "direct-call/QML")
            << "prev:" << (avDeviceInfo_ ? sizeText(avDeviceInfo_->resolution()) : QStringLiteral("null"))
            << "deviceKey:" << deviceKey_;
    // Lowers the sharpness, where that applies, before the debounce started below can announce the
    // new parameters.
    tryResetSharpnessFor4K();
    // Must precede the check of the selected rate below, which relies on the enable flags for the
    // new size.
    updateResolutonFps();
    const auto size = PushPullParam::resolutionTranslation(name);
    if (ownsInfo())
        avDeviceInfo_->set_resolution(QSize(size.first, size.second));
    setCanvasResolution(name);
    // A rate the camera does not support at the new size gives way to 30: going from a size at 60
    // to one listed only at 30 selects 30. on_fpsChanged is still connected and handles that
    // change.
    if (!fpsList_->select()->enable())
        fpsList_->setComboxItemByName(QStringLiteral("30"));
    debounceTimer_.start(timing_.debounceMs);
    refreshDeviceZoomAvailability();
}

void PreviewItem::on_fpsChanged()
{
    const int fps = nameToInt(fpsList_->select()->name());
    qInfo() << "canvas fps = " << fps;
    // The record is written only if it belongs to this camera, whereas the canvas rate below is
    // set either way.
    if (ownsInfo())
        avDeviceInfo_->set_fps(float(fps));
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(fps);
    debounceTimer_.start(timing_.debounceMs);
    refreshDeviceZoomAvailability();
}

void PreviewItem::on_transportBufferChanged()
{
    // The record stores milliseconds, not the index: index 1 is stored as 600.
    if (ownsInfo())
        avDeviceInfo_->set_ristBufferMs(transportBufferMsFromIndex(transportBufferList_->select()->index()));
    debounceTimer_.start(timing_.debounceMs);
}

void PreviewItem::on_AvDeviceInfoChanged()
{
    if (!peers_)
        return;
    // Repeats the set-up that the key change skipped if the record still belonged to another
    // camera at that time.
    if (const auto device = peers_->findVideoDeviceByKey(deviceKey_))
        initPushPullParam(device->deviceType());
    tryResetSharpnessFor4K();
}

void PreviewItem::on_presetResolutionFpsChanged(uint camIndex, int resWidth, int resHeight, float fps)
{
    // The signal reaches every item through the global object, so each one picks out its own
    // camera by index.
    if (camIndex != cameraIndex_)
        return;
    qInfo() << "[PreviewItem] on_presetResolutionFpsChanged: camIndex:" << camIndex
            << "resolution:" << QStringLiteral("%1x%2").arg(resWidth).arg(resHeight) << "fps:" << fps;
    reInit({resWidth, resHeight}, int(fps));
    // reInit starts no debounce of its own, so the preset is announced from here.
    debounceTimer_.start(timing_.debounceMs);
}

int PreviewItem::getCurrentBitrate() const
{
    // With no rate selected the lookup runs with 0, matches no row and returns 3000.
    return preview_formats::bitrateFor(resolutionList_->select()->name(), nameToInt(fpsList_->select()->name()));
}

int PreviewItem::transportBufferMsFromIndex(int index)
{
    return preview_formats::transportBufferMsFromIndex(index);
}

int PreviewItem::transportBufferIndexFromMs(int ms)
{
    return preview_formats::transportBufferIndexFromMs(ms);
}

QDebug operator<<(QDebug debug, const PreviewItem* item)
{
    // Restores the stream's formatting on return, so noquote() does not carry over into what the
    // caller prints next.
    QDebugStateSaver saver(debug);
    if (!item)
        return debug.noquote() << "PreviewItem(null)";
    return debug.noquote()
           << QStringLiteral("deviceKey:%1 , cameraIndex:%2").arg(item->deviceKey()).arg(item->cameraIndex());
}
