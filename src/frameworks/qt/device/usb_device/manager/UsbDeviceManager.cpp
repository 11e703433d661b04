/*
 * Keeps the lists of cameras, excluded devices, microphones and remote receivers in step with what
 * is plugged in, and announces each difference by a signal. Hotplug notices and changes of the
 * video inputs only put a request in a queue; a single refresh thread empties it, enumerates the
 * devices and compares them with the stored lists. The lists and the channel maps are guarded by
 * the recursive registryMutex_, and signals are queued as tasks instead of being emitted under it.
 * Callbacks from other threads enter through the gate in life_, which the destructor shuts first.
 * The support table is read without a lock during enumeration, so it has to be filled before the
 * first request.
 */
#include "UsbDeviceManager.h"

#include "SimpleTimedMutexLocker.h"
#include "SonixLib.h"
#include "UsbCommonUtils.h"
#include "UsbDeviceHelper.h"
#include "UsbDeviceMac.h"
#include "UsbDeviceManagerLife.h"
#include "UsbHidCtrlFactory.h"
#include "UsbMicCtrlMac.h"
#include "UsbSupportDeviceUtils.h"
#include "UsbUvcMsgHandler.h"
#include "VnSlowCallGuard.h"
#include "VnStageTimer.h"
#include "VnThreadName.h"
#include "VnUpgDeviceEnum.h"

#include <QCameraDevice>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

using vn::usbmgr::qs;

// Declares a local variable, so it can stand once per scope and holds the lock to the end of that
// scope. The mutex is recursive, so a method that holds it may call another that takes it.
#define REGISTRY_LOCK(name) \
    SimpleTimedMutexLocker<std::recursive_mutex> registryLock(&registryMutex_, __FILE__, name, __LINE__)

namespace {

UsbDeviceManager* makeManager()
{
    return new UsbDeviceManager(UsbDeviceManager::Options{});
}

// The process's manager; read from any thread while the GUI thread may release it.
constinit vn::Installed<UsbDeviceManager> g_installed{"UsbDeviceManager", &makeManager};

void usbPrintFunc(LogLevel level, const std::string& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    switch (level) {
    case LOG_LEVEL_INFO: qInfo().noquote() << bytes; break;
    case LOG_LEVEL_WARNING: qWarning().noquote() << bytes; break;
    case LOG_LEVEL_ERROR: qCritical().noquote() << bytes; break;
    default: qDebug().noquote() << bytes; break;
    }
}

}  // namespace

UsbDeviceManager* UsbDeviceManager::instance()
{
    return g_installed.get();
}

vn::Installed<UsbDeviceManager>& UsbDeviceManager::installed()
{
    return g_installed;
}

void UsbDeviceManager::releaseInstance()
{
    // Later callers see null before a made manager goes.
    g_installed.uninstall();
}

// Empty options are replaced by the platform's own factories before anything can use them. The
// callbacks are built next, and the refresh thread and the monitor come after them because they
// run methods of this object.
UsbDeviceManager::UsbDeviceManager(Options options)
    : LineTaskObjet(nullptr), QAbstractNativeEventFilter(), options_(std::move(options)),
      life_(std::make_shared<Life>())
{
    if (!options_.hidOpener)
        options_.hidOpener = &UsbHidCtrlFactory::createOne;
    // Wraps the opener so that each channel it opens is also noted in life_, where the destructor
    // finds those still held elsewhere. The wrapper captures life_ and not this, so a copy of it
    // doesn't depend on the manager's lifetime.
    options_.hidOpener = [opener = std::move(options_.hidOpener),
                          life = life_](quint16 vid, quint16 pid, std::string key, quint16 usagePage,
                                        std::shared_ptr<VnHidCmdRecvFsm> fsm, HidDataCallback callback, bool bySerial) {
        std::shared_ptr<UsbHidCtrl> ctrl =
            opener(vid, pid, std::move(key), usagePage, std::move(fsm), std::move(callback), bySerial);
        if (ctrl)
            life->keepOpened(ctrl);
        return ctrl;
    };
    if (!options_.uvcCtrlFactory)
        options_.uvcCtrlFactory = &UsbUvcCtrlFactory::createOne;
    if (!options_.micCtrlFactory) {
        options_.micCtrlFactory = [](quint32 index, quint32 deviceId, MicStateCallback callback) {
            return std::unique_ptr<UsbMicCtrl>(std::make_unique<UsbMicCtrlMac>(index, deviceId, std::move(callback)));
        };
    }
    remoteFsm_ = options_.remoteFsm ? options_.remoteFsm : RemoteLongFsm::instance();
    if (options_.watchVideoInputs)
        mediaDevices_ = new QMediaDevices(this);

    UsbCommonUtils::registerPrintCallback(&usbPrintFunc);
    // The lambda shares ownership of life_, so the gate still exists if a channel calls after the
    // manager is gone. Callbacks hold the gate shared and can run side by side; the destructor
    // takes it exclusively to clear alive, after which a late call returns without touching this.
    hidDataCallback_ = [life = life_, this](quint16 vid, quint16 pid, std::string sn, const char* data, size_t length) {
        std::shared_lock<std::shared_mutex> gate(life->gate);
        if (life->alive)
            onHidDataRecv(vid, pid, std::move(sn), data, length);
    };
    registerVnUsbDeviceMetaTypes();
    qRegisterMetaType<UvcKind>("UvcMsgKind");
    qRegisterMetaType<UVCParameter>("UVCParameter");
    qRegisterMetaType<UvcParamSource>("UvcParamSource");

    uvcHandler_ = options_.uvcHandler ? options_.uvcHandler : UsbUvcMsgHandler::getInstance();
    uvcHandler_->setCallback(
        [life = life_, this](const VnUsbDevice& device, UvcKind kind, UVCParameter param, UvcParamSource source) {
            std::shared_lock<std::shared_mutex> gate(life->gate);
            if (life->alive)
                onUvcParamRecv(device, kind, param, source);
        });

    // The thread finds the request queue empty and sleeps until reqRefreshDevices is called, so no
    // enumeration runs before initialize has filled the support table.
    refreshThread_ = std::thread([this] { refreshThreadFunc(); });
    createMacUsbDeviceMonitor();
    if (mediaDevices_)
        connect(mediaDevices_, &QMediaDevices::videoInputsChanged, this, &UsbDeviceManager::onVideoInputsChanged);
    SonixLib::init();
}

UsbDeviceManager::~UsbDeviceManager()
{
    // Users first, the USB libraries last: notifications, then every task and callback
    // handed out, then the refresh loop, then the channels.
    macMonitor_.reset();
    uvcHandler_->detach();  // no worker call enters the manager from here on
    alive_ = false;
    {
        // The exclusive lock is granted only when every callback now inside the gate has left, so
        // none is still using the manager after this block.
        std::unique_lock<std::shared_mutex> gate(life_->gate);
        life_->alive = false;
    }
    {
        // The flag is set under the mutex that belongs to the condition variable. Otherwise a
        // sleeper that had just tested it and was about to wait could miss the notification.
        std::lock_guard<std::mutex> lock(life_->sleepMutex);
        life_->ending = true;
    }
    life_->sleepCv.notify_all();
    stopRefreshThread();
    // The join comes before the maps are emptied, because a refresh still running could open a
    // receiver and store its channel after the swap.
    if (refreshThread_.joinable())
        refreshThread_.join();

    // The maps are swapped into locals under the lock and cleared after it is released, so closing
    // a channel or control doesn't keep the registry locked.
    std::map<VnUsbDevice, std::shared_ptr<UsbHidCtrl>> hid;
    std::map<VnRemoteDevice, std::shared_ptr<UsbHidCtrl>> remote;
    std::map<VnUsbDevice, std::shared_ptr<UsbUvcCtrl>> uvc;
    std::map<VnMicDevice, std::shared_ptr<UsbMicCtrl>> mic;
    {
        REGISTRY_LOCK("~UsbDeviceManager");
        hid.swap(hidCtrls_);
        remote.swap(remoteHidCtrls_);
        uvc.swap(uvcCtrls_);
        mic.swap(micCtrls_);
    }
    hid.clear();
    remote.clear();
    uvc.clear();
    mic.clear();
    {
        std::unique_lock<std::mutex> lock(life_->sleepMutex);
        life_->sleepCv.wait(lock, [this] { return life_->jobs == 0; });
    }
    // Channels still held elsewhere (an upgrade session, the controlled device) stop
    // here, before the HID library goes.
    std::vector<std::weak_ptr<UsbHidCtrl>> opened;
    {
        std::lock_guard<std::mutex> lock(life_->openedMutex);
        opened.swap(life_->opened);
    }
    // The stored pointers are weak, so channels that went with the maps above give null here. The
    // others have an owner elsewhere that may keep them longer than the library lives, so they are
    // closed explicitly.
    for (const std::weak_ptr<UsbHidCtrl>& w : opened) {
        if (std::shared_ptr<UsbHidCtrl> ctrl = w.lock())
            ctrl->close();
    }
    UsbDeviceHelper::deinitEnv();
    SonixLib::unInit();
    // Unhooked last, so that the two teardown calls above can still write to the log.
    UsbCommonUtils::registerPrintCallback(nullptr);
}

bool UsbDeviceManager::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    // False lets Qt go on handling the event as usual.
    return false;
}

// Meant to run once per manager: each call makes the two connections to the key machine again, and
// a second set would deliver every long press and repeat twice. The order matters too, because the
// support table must be complete before reqRefreshDevices wakes the refresh thread. A failed
// initEnv is logged and the remaining steps still run.
bool UsbDeviceManager::initialize(const QList<UsbSupportDevice>& devices)
{
    addSupportDevice(devices);
    if (!UsbDeviceHelper::initEnv()) {
        qCritical()
            << "[UsbDeviceManager] UsbDeviceHelper::initEnv failed, 设备枚举与 UVC 能力可能整体不可用，详见上方 "
               "[CamDiag] 日志";
    }
    macMonitor_->startMonitoring();
    remoteFsm_->initialize();
    connect(remoteFsm_, &RemoteLongFsm::remoteLongSig, this, &UsbDeviceManager::onRemoteLong);
    connect(remoteFsm_, &RemoteLongFsm::remoteRepeatSig, this, &UsbDeviceManager::onRemoteRepeat);
    reqRefreshDevices();
    return true;
}

// The refresh passes call both providers with the registry locked, so a provider must not wait for
// a thread that needs the registry. An empty provider counts as false.
void UsbDeviceManager::setUpgradeStateProvider(std::function<bool()> upgradeMode, std::function<bool()> waitingRestart)
{
    REGISTRY_LOCK("setUpgradeStateProvider");
    upgradeModeProvider_ = std::move(upgradeMode);
    waitingRestartProvider_ = std::move(waitingRestart);
}

bool UsbDeviceManager::upgradeMode() const
{
    return upgradeModeProvider_ && upgradeModeProvider_();
}

bool UsbDeviceManager::waitingRestart() const
{
    return waitingRestartProvider_ && waitingRestartProvider_();
}

void UsbDeviceManager::addSupportDevice(const QList<UsbSupportDevice>& devices)
{
    // No lock is taken here, and the refresh thread reads the table without one, so rows belong in
    // it before the first refresh request.
    for (const UsbSupportDevice& row : devices) {
        if (!supportDevices_.contains(row))
            supportDevices_.insert(row);
    }
}

quint16 UsbDeviceManager::getHidProtocolVer(quint16 vid, quint16 pid)
{
    REGISTRY_LOCK("getHidProtocolVer");
    return UsbSupportDeviceUtils::getHidProtocolVer(supportDevices_, vid, pid);
}

bool UsbDeviceManager::reqRefreshDevices()
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A refused request loses no change: the queue still holds 100 entries, and the enumeration
    // they lead to starts later than this call.
    if (refreshRequests_.size() >= 100) {
        qDebug() << "队列已满，任务添加失败";
        return false;
    }
    refreshRequests_.push_back(now);
    refreshCond_.notify_one();
    return true;
}

void UsbDeviceManager::stopRefreshThread()
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    refreshRunning_ = false;
    refreshCond_.notify_all();
}

// Takes the whole queue in one go, so five requests waiting together cost one enumeration. A
// request that arrives while onRefreshDevices runs stays in the queue and starts another round, so
// a change during an enumeration is still picked up.
void UsbDeviceManager::refreshThreadFunc()
{
    vnSetThreadName("[USB][refreshThreadFunc]");
    for (;;) {
        std::vector<qint64> requests;
        {
            std::unique_lock<std::mutex> lock(refreshMutex_);
            refreshCond_.wait(lock, [this] { return !refreshRequests_.empty() || !refreshRunning_; });
            // Stopping comes before pending work: requests still in the queue are dropped, which
            // keeps the destructor's join short.
            if (!refreshRunning_) {
                qInfo() << "refreshThreadFunc exiting.";
                return;
            }
            requests.assign(refreshRequests_.begin(), refreshRequests_.end());
            refreshRequests_.clear();
        }
        qDebug() << "msCur:" << QDateTime::currentMSecsSinceEpoch();
        if (!requests.empty())
            onRefreshDevices();
        for (qint64 at : requests)
            qDebug() << "msReq:" << at;
    }
}

// The passes run one after another on the refresh thread, so the lists are not compared by two
// passes at once. Each stage call logs against the time limit given to the timer.
void UsbDeviceManager::onRefreshDevices()
{
    VnStageTimer timer("UsbDeviceManager::onRefreshDevices", 200);
    refreshUsbDevices();
    timer.stage("refreshUsbDevices");
    refreshMicDevices();
    timer.stage("refreshMicDevices");
    refreshRemoteDevices();
    timer.stage("refreshRemoteDevices");
    refreshSonixDevices();
    timer.stage("refreshSonixDevices");
}

void UsbDeviceManager::createMacUsbDeviceMonitor()
{
    macMonitor_ = std::make_unique<UsbDeviceMacMonitor>([this](bool inserted) { onHotplug(inserted); });
}

void UsbDeviceManager::onHotplug(bool inserted)
{
    if (inserted) {
        qDebug() << "onMicDeviceChg:"
                 << "flag:inserted!";
        // One insertion leads to five requests. The pauses add up, so they fall at 100, 300, 600,
        // 1000 and 1500, and a device whose interfaces appear late is found by a later one.
        QThreadPool::globalInstance()->start([life = life_, this] {
            for (int delay : {100, 200, 300, 400, 500}) {
                if (life->ending)
                    return;
                if (!life->sleepFor(delay))
                    return;
                // The gate is taken after the pause and released at the end of each turn. Holding
                // it while sleeping would make the destructor wait for the whole pause.
                std::shared_lock<std::shared_mutex> gate(life->gate);
                if (!life->alive)
                    return;
                qDebug() << "deviceListChanged,status:inserted!";
                reqRefreshDevices();
            }
        });
        return;
    }
    qDebug() << "onMicDeviceChg:"
             << "flag:removed!";
    // The timer belongs to the manager's thread, whichever thread tells of the removal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With this as its context, the timer is dropped if the manager is destroyed within
            // the 100 ms.
            QTimer::singleShot(100, this, [this] {
                qDebug() << "deviceListChanged,status:removed!";
                reqRefreshDevices();
            });
        },
        Qt::QueuedConnection);
}

void UsbDeviceManager::onVideoInputsChanged()
{
    VnStageTimer timer("UsbDeviceManager::onVideoInputsChanged", 200);
    qInfo() << "[UsbDeviceManager] videoInputsChanged, request refresh devices";
    reqRefreshDevices();
    timer.stage("reqRefreshDevices");
    // The refresh has only been requested at this point, so a slot of this signal can't count on
    // the device lists being up to date yet.
    emit videoInputsRefreshed();
    timer.stage("emit videoInputsRefreshed");
}

// ---- cameras and excluded devices ----

void UsbDeviceManager::refreshUsbDevices()
{
    VnStageTimer timer("UsbDeviceManager::refreshUsbDevices", 200);
    QList<VnUsbDevice> normal;
    QList<VnUsbDevice> excluded;
    enumerateUsbDevices(normal, excluded);
    timer.stage("enumerateUsbDevices");
    // Each step gets the complete list from this one enumeration, because a device missing from it
    // is treated as unplugged.
    maintainExcludedUsbDevices(excluded);
    timer.stage("maintainExcludedUsbDevices");
    maintainNormalUsbDevices(normal);
    timer.stage("maintainNormalUsbDevices");
}

void UsbDeviceManager::enumerateUsbDevices(QList<VnUsbDevice>& normal, QList<VnUsbDevice>& excluded)
{
    VnStageTimer timer("UsbDeviceManager::enumerateUsbDevices", 200);
    // The table is written only before discovery starts: read without the lock.
    const auto set = UsbDeviceHelper::getUsbDeviceSet(
        [this](quint16 vid, quint16 pid) { return UsbSupportDeviceUtils::needSupport(supportDevices_, vid, pid); },
        [this](quint16 vid, quint16 pid) {
            const quint16 kind = UsbSupportDeviceUtils::getDeviceType(supportDevices_, vid, pid);
            return kind == quint16(UsbSupportKind::Normal) || kind == quint16(UsbSupportKind::Exclude);
        },
        [this](quint16 vid, quint16 pid, const std::string& product) { reportUnsupportedDevice(vid, pid, product); });
    timer.stage("getUsbDeviceSet");

    qint64 hidMs = 0;
    qint64 micMs = 0;
    qint64 checkMs = 0;
    int count = 0;
    QStringList videoLess;
    QElapsedTimer watch;
    // Taken by value because the path steps below write into the device, which can't be done to an
    // element of the set.
    for (VnUsbDevice device : set) {
        const quint16 kind = UsbSupportDeviceUtils::getDeviceType(supportDevices_, device.vendorId, device.productId);
        const QString text = qs(device.toString());
        if (kind == quint16(UsbSupportKind::Normal)) {
            ++count;
            watch.start();
            if (UsbSupportDeviceUtils::isSupportHid(supportDevices_, device.vendorId, device.productId))
                UsbDeviceHelper::applyHidPath(device);
            // restart returns the time since the last start and begins anew, so the three sums
            // cover separate steps and don't overlap.
            hidMs += watch.restart();
            UsbDeviceHelper::applyMicPath(device);
            micMs += watch.restart();
            // a camera without a microphone has no audio index: nothing wrong
            if (getSystemAudioIndex(device.serialNumber.c_str(), device.vendorId, device.productId) == -1)
                qInfo().noquote() << "getSystemAudioIndex err device=" << qs(device.toString());
            // A camera needs both a unique id and a video index in the system. One that fails is
            // left out of normal, so maintainNormalUsbDevices also detaches it if it was listed
            // before, and its product name goes to the list of cameras without video.
            bool ok = !device.uvcUniqueId.empty() && getSystemVideoIndex(device.uvcUniqueId.c_str()) != -1;
            if (!ok)
                qCritical().noquote() << "getSystemVideoIndex err device=" << qs(device.toString());
            checkMs += watch.restart();
            if (ok) {
                qDebug().noquote() << "curDevice on normal:" << qs(device.toString());
                normal.append(device);
            } else {
                qCritical().noquote() << "USB device error: " << qs(device.toString());
                videoLess.append(qs(device.product));
            }
        } else if (kind == quint16(UsbSupportKind::Upgrade)) {
            qDebug().noquote() << "curDevice on upgrade:" << text;
            bool upgrading = false;
            {
                // Locked just for the call of the provider; the enumeration below runs without the
                // registry lock.
                REGISTRY_LOCK("enumerateUsbDevices");
                upgrading = upgradeMode();
            }
            // While an upgrade runs the device is not reported here. maintainNormalUsbDevices
            // makes up for the gap by keeping listed devices of this kind until the restart is
            // awaited.
            if (upgrading)
                continue;
            if (auto upgEnum = VnUpgDeviceEnumFactory::createUpgDeviceEnum(device.vendorId, device.productId)) {
                for (const VnUsbDevice& found : upgEnum->enumDevices(supportDevices_))
                    normal.append(found);
            }
        } else if (kind == quint16(UsbSupportKind::Exclude)) {
            qDebug().noquote() << "curDevice on exclude:" << text;
            excluded.append(device);
        }
    }
    qInfo().nospace().noquote() << "[耗时] UsbDeviceManager::enumerateUsbDevices | 逐设备累计（" << count
                                << " 台）applyHidPath=" << hidMs << "ms applyMicPath=" << micMs
                                << "ms isInfoOk=" << checkMs << "ms";
    timer.stage("perDeviceSteps");
    bool changed = false;
    {
        vn::LockGuard<vn::Mutex> lock(videoLessMutex_);
        // The comparison and the store share one lock, and the signal is queued after it. An
        // unchanged list gives no signal, so repeated refreshes with the same faulty camera stay
        // quiet.
        changed = videoLess != videoLessDevices_;
        if (changed)
            videoLessDevices_ = videoLess;
    }
    if (changed) {
        qInfo().noquote() << "cameras without a video device:" << videoLess.join(", ");
        enqueueTask([this, videoLess] { emit videoLessDevicesChanged(videoLess); });
    }
}

QStringList UsbDeviceManager::videoLessDevices() const
{
    vn::LockGuard<vn::Mutex> lock(videoLessMutex_);
    return videoLessDevices_;
}

void UsbDeviceManager::maintainExcludedUsbDevices(const QList<VnUsbDevice>& excluded)
{
    REGISTRY_LOCK("maintainExcludedUsbDevices");
    QList<VnUsbDevice> detached;
    // Devices to drop are gathered first because removing them here would change the list under
    // the loop.
    for (const VnUsbDevice& d : std::as_const(excludedUsbDevices_)) {
        if (!excluded.contains(d))
            detached.append(d);
    }
    qDebug() << "excludedUsbDevices_ length:" << excludedUsbDevices_.size()
             << " detachedDevices length:" << detached.size();
    // Logs the change and queues its signal, which logs again when it is emitted.
    using ExcludedSig = void (UsbDeviceManager::*)(quint16, quint16, QString);
    auto announce = [this](const VnUsbDevice& d, const char* change, const char* emitText, ExcludedSig sig) {
        qInfo().noquote() << change << qs(d.toString());
        // The device is captured by value: by the time the task runs, its entry may have left the
        // list. The texts are captured as bare pointers, so callers have to pass string literals.
        enqueueTask([this, d, emitText, sig] {
            qInfo() << emitText << d.vendorId << ", pid:" << d.productId << ", sn:" << qs(d.serialNumber);
            emit(this->*sig)(d.vendorId, d.productId, qs(d.serialNumber));
        });
    };
    for (const VnUsbDevice& d : std::as_const(detached)) {
        excludedUsbDevices_.removeOne(d);
        announce(d, "Excluded usb device detached: ", "emit excludedDeviceRemovedSig vid:",
                 &UsbDeviceManager::excludedDeviceRemovedSig);
    }
    for (const VnUsbDevice& d : excluded) {
        if (excludedUsbDevices_.contains(d))
            continue;
        excludedUsbDevices_.append(d);
        announce(d, "Excluded usb device attached: ", "emit excludedDeviceAddedSig vid:",
                 &UsbDeviceManager::excludedDeviceAddedSig);
    }
}

void UsbDeviceManager::maintainNormalUsbDevices(const QList<VnUsbDevice>& normal)
{
    // These take over the last references held by the maps, so that closing happens after the lock
    // below is released.
    std::vector<std::shared_ptr<UsbHidCtrl>> retired;
    std::vector<std::shared_ptr<UsbUvcCtrl>> retiredUvc;
    {
        REGISTRY_LOCK("maintainNormalUsbDevices");
        // A device under upgrade may vanish from the bus for a while. In upgrade mode its entry
        // and channels are therefore kept, until waitingRestart is true and its absence counts as
        // a removal again.
        const bool holdBack = upgradeMode() && !waitingRestart();
        QList<VnUsbDevice> detached;
        for (const VnUsbDevice& d : std::as_const(usbDevices_)) {
            if (normal.contains(d))
                continue;
            if (holdBack && UsbSupportDeviceUtils::getDeviceType(supportDevices_, d.vendorId, d.productId) ==
                                quint16(UsbSupportKind::Upgrade))
                continue;
            detached.append(d);
        }
        qDebug() << "usbDevices length:" << usbDevices_.size() << " detachedDevices length:" << detached.size();
        bool changed = false;
        for (const VnUsbDevice& d : std::as_const(detached)) {
            if (auto it = hidCtrls_.find(d); it != hidCtrls_.end()) {
                retired.push_back(std::move(it->second));
                hidCtrls_.erase(it);
            }
            if (auto it = uvcCtrls_.find(d); it != uvcCtrls_.end()) {
                retiredUvc.push_back(std::move(it->second));
                uvcCtrls_.erase(it);
            }
            uvcCreateFailAtMs_.erase(d);
            // The cache is keyed by index, and an index can come back: a camera plugged in again
            // takes the index of its microphone if that is still listed. Old formats must not be
            // found under it.
            videoParamCache_.remove(d.index);
            usbDevices_.removeOne(d);
            uvcHandler_->onDeviceRemove(d);
            qInfo().noquote() << "Normal usb device detached: " << qs(d.toString());
            enqueueTask([this, d] {
                qInfo() << "emit deviceRemovedSig vid:" << d.vendorId << ", pid:" << d.productId
                        << ", sn:" << qs(d.serialNumber) << ", index:" << d.index << ", product:" << qs(d.product)
                        << ", realProductId:" << d.realProductId;
                emit deviceRemovedSig(d.vendorId, d.productId, qs(d.serialNumber), d.index, d.realProductId);
            });
            changed = true;
        }
        for (VnUsbDevice d : normal) {
            if (usbDevices_.contains(d))
                continue;
            // The index has to be set before the device is stored and before the task below copies
            // it, since deviceAddedSig carries the index.
            applyUsbDeviceIndex(d);
            usbDevices_.append(d);
            qInfo().noquote() << "Normal usb device attached: " << qs(d.toString());
            const QString key = hidChannelKey(d.vendorId, d.productId, d.realProductId, qs(d.serialNumber));
            // Applies to a device whose HID channel is noted in one of the three tables of lost
            // channels. It leaves the slow retry and is scheduled for a rebuild now that it is
            // back; a device with no entry there needs nothing.
            if (hidLostKeys_.contains(key) || hidSlowRetry_.contains(key) || hidLostAtMs_.contains(key)) {
                hidSlowRetry_.remove(key);
                qInfo().nospace().noquote()
                    << "[HID][Recover] device re-attached, rebuild immediately, vid=" << d.vendorId
                    << " pid=" << d.productId << " sn=" << qs(d.serialNumber) << " hidPath=" << qs(d.hidPath);
                scheduleHidRebuild(d.vendorId, d.productId, qs(d.serialNumber), d.realProductId, 0, 0, 0);
            }
            enqueueTask([this, d] {
                qInfo() << "emit deviceAddedSig vid:" << d.vendorId << ", pid:" << d.productId
                        << ", sn:" << qs(d.serialNumber) << ", index:" << d.index << ", product:" << qs(d.product)
                        << ", realProductId:" << d.realProductId;
                emit deviceAddedSig(d.vendorId, d.productId, qs(d.serialNumber), d.index, qs(d.product),
                                    d.realProductId);
            });
            changed = true;
        }
        // Queued once per pass and after the signals of the single devices, however many came or
        // went.
        if (changed)
            enqueueTask([this] { emit deviceListChanged(); });
        // Appending alone does not keep the order, because a camera may take a lower index from
        // its microphone. With 3 and 7 listed, a camera that gets 5 has to move between them.
        std::stable_sort(usbDevices_.begin(), usbDevices_.end(),
                         [](const VnUsbDevice& a, const VnUsbDevice& b) { return a.index < b.index; });
    }
    retired.clear();  // channels and controls close outside the lock
    retiredUvc.clear();
}

// ---- microphones and remote receivers ----

void UsbDeviceManager::refreshMicDevices()
{
    VnStageTimer timer("UsbDeviceManager::refreshMicDevices", 100);
    const auto set = getMicDeviceSet();
    timer.stage("getMicDeviceSet");
    // Holds removed controls until the lock is released, as in the camera pass.
    std::vector<std::shared_ptr<UsbMicCtrl>> retired;
    {
        REGISTRY_LOCK("refreshMicDevices");
        // Logs the change and queues its signal; the flag is 1 for a microphone not in the support list.
        using MicSig = void (UsbDeviceManager::*)(quint16, quint16, QString, quint32, quint32);
        auto announce = [this](const VnMicDevice& m, const char* text, MicSig sig) {
            // Worked out while the registry is locked and captured as a value, so the queued
            // signal does not read the support table.
            const quint32 flag = UsbSupportDeviceUtils::needSupport(supportDevices_, m.vendorId, m.productId) ? 0 : 1;
            qInfo().noquote() << text << qs(m.toString());
            enqueueTask(
                [this, m, flag, sig] { emit(this->*sig)(m.vendorId, m.productId, qs(m.serialNumber), m.index, flag); });
        };
        bool changed = false;
        for (const VnMicDevice& found : set) {
            if (micDevices_.contains(found))
                continue;
            VnMicDevice m = found;
            applyMicDeviceIndex(m);
            micDevices_.append(m);
            announce(m, "micAddedSig:", &UsbDeviceManager::micAddedSig);
            changed = true;
        }
        QList<VnMicDevice> removed;
        // Microphones added just above are in this list too, but they come from the set and so are
        // never taken for removed.
        for (const VnMicDevice& m : std::as_const(micDevices_)) {
            if (set.find(m) == set.end())
                removed.append(m);
        }
        for (const VnMicDevice& m : std::as_const(removed)) {
            if (auto it = micCtrls_.find(m); it != micCtrls_.end()) {
                retired.push_back(std::move(it->second));
                micCtrls_.erase(it);
            }
            micDevices_.removeOne(m);
            announce(m, "micRemovedSig:", &UsbDeviceManager::micRemovedSig);
            changed = true;
        }
        if (changed)
            enqueueTask([this] { emit micDeviceListChanged(); });
        std::stable_sort(micDevices_.begin(), micDevices_.end(),
                         [](const VnMicDevice& a, const VnMicDevice& b) { return a.index < b.index; });
        // exchange returns the old value, so this is queued a single time in the manager's life.
        // It follows the first pass's micAddedSig tasks and comes even if no microphone was found.
        if (!firstMicEnumDone_.exchange(true))
            enqueueTask([this] { emit firstMicEnumDone(); });
    }
    retired.clear();  // controls close outside the lock
    timer.stage("locked maintain");
}

// Works in stages so that the registry is not locked during slow device access: enumerate
// unlocked, compare under the lock, open the new channels unlocked, then lock again to register
// them.
void UsbDeviceManager::refreshRemoteDevices()
{
    std::vector<VnRemoteDevice> current;
    for (const UsbSupportDevice& row : std::as_const(supportDevices_)) {
        if (row.kind != quint16(UsbSupportKind::Remote))
            continue;
        const quint16 usagePage =
            UsbSupportDeviceUtils::getDeviceHidUsagePage(supportDevices_, row.vendorId, row.productId);
        // The usage page picks the HID interface to look for, so a row without one can't be
        // searched and the other rows go on.
        if (usagePage == 0) {
            qCritical() << "usagePage not set, vid=" << row.vendorId << ", pid=" << row.productId;
            continue;
        }
        for (const VnRemoteDevice& r : UsbHidCtrlFactory::getRemoteDevices(row.vendorId, row.productId, usagePage))
            current.push_back(r);
    }
    // New receivers are opened and numbered in this order, so several found in one pass get their
    // indices in sorted order and not in that of the enumeration.
    std::sort(current.begin(), current.end());

    std::vector<VnRemoteDevice> added;
    std::vector<VnRemoteDevice> removed;
    std::vector<std::shared_ptr<UsbHidCtrl>> retired;
    {
        REGISTRY_LOCK("refreshRemoteDevices");
        for (const VnRemoteDevice& r : current) {
            if (!remoteDevices_.contains(r))
                added.push_back(r);
        }
        for (const VnRemoteDevice& r : std::as_const(remoteDevices_)) {
            if (std::find(current.begin(), current.end(), r) == current.end())
                removed.push_back(r);
        }
        for (const VnRemoteDevice& r : removed) {
            remoteDevices_.removeOne(r);
            if (auto it = remoteHidCtrls_.find(r); it != remoteHidCtrls_.end()) {
                retired.push_back(std::move(it->second));
                remoteHidCtrls_.erase(it);
            }
        }
    }

    std::vector<std::pair<VnRemoteDevice, std::shared_ptr<UsbHidCtrl>>> opened;
    for (const VnRemoteDevice& r : added) {
        auto fsm = createHidCmdResvFsm(getHidProtocolVer(r.vendorId, r.productId));
        // A receiver whose channel can't be opened is not registered. The next refresh sees it as
        // new again and makes another attempt, and no signal is sent until one succeeds.
        if (auto ctrl = options_.hidOpener(r.vendorId, r.productId, r.path, r.usagePage, fsm, hidDataCallback_, false))
            opened.emplace_back(r, std::move(ctrl));
    }

    std::vector<VnRemoteDevice> registered;
    {
        REGISTRY_LOCK("refreshRemoteDevices");
        for (auto& [r, ctrl] : opened) {
            // Looked up again because the lock was released in between, and because the same
            // receiver may stand twice in current. The surplus channel is closed at the end.
            if (remoteDevices_.contains(r)) {
                retired.push_back(std::move(ctrl));
                continue;
            }
            VnRemoteDevice d = r;
            applyRemoteDeviceIndex(d);
            remoteDevices_.append(d);
            remoteHidCtrls_[d] = std::move(ctrl);
            registered.push_back(d);
        }
    }
    for (const VnRemoteDevice& d : registered) {
        enqueueTask([this, d] { emit remoteAddedSig(d.vendorId, d.productId, qs(d.path), d.index); });
    }
    for (const VnRemoteDevice& d : removed) {
        // Drops the receiver's held keys, since no release report will come from it; otherwise
        // repeats would go on until the machine gives the key up after 20 s. The path takes the
        // place of the serial number, as it does in the signals.
        remoteFsm_->onRemoteDel(d.vendorId, d.productId, qs(d.path));
        enqueueTask([this, d] { emit remoteRemovedSig(d.vendorId, d.productId, qs(d.path), d.index); });
    }
    retired.clear();
}

// ---- indices, lists and look-ups ----

void UsbDeviceManager::applyUsbDeviceIndex(VnUsbDevice& device)
{
    // A camera and a microphone with the same vendor, product and serial number share one index,
    // whichever is found first. If the microphone has 4, the camera gets 4; with no match it takes
    // the next number of the counter that all three device kinds use. The caller holds the
    // registry lock.
    for (const VnMicDevice& m : std::as_const(micDevices_)) {
        if (m.vendorId == device.vendorId && m.productId == device.productId && m.serialNumber == device.serialNumber) {
            device.index = m.index;
            return;
        }
    }
    device.index = nextIndex_++;
}

void UsbDeviceManager::applyMicDeviceIndex(VnMicDevice& device)
{
    // A microphone without USB ids can't be matched to a camera, so it goes straight to the
    // counter.
    if (device.vendorId != 0 && device.productId != 0) {
        for (const VnUsbDevice& d : std::as_const(usbDevices_)) {
            if (d.vendorId == device.vendorId && d.productId == device.productId &&
                d.serialNumber == device.serialNumber) {
                device.index = d.index;
                return;
            }
        }
    }
    device.index = nextIndex_++;
}

void UsbDeviceManager::applyRemoteDeviceIndex(VnRemoteDevice& device)
{
    device.index = nextIndex_++;
}

QList<VnUsbDevice> UsbDeviceManager::getVnUsbDevices()
{
    REGISTRY_LOCK("getVnUsbDevices");
    // The copy is made while the lock is held, so the caller can walk it freely, but it does not
    // follow later changes. The same holds for the other list getters.
    return usbDevices_;
}

QList<VnMicDevice> UsbDeviceManager::getVnMicDevices()
{
    REGISTRY_LOCK("getVnMicDevices");
    return micDevices_;
}

QList<VnRemoteDevice> UsbDeviceManager::getVnRemoteDevices()
{
    REGISTRY_LOCK("getVnRemoteDevices");
    return remoteDevices_;
}

QList<VnMicDevice> UsbDeviceManager::get3rdMicDevices()
{
    std::lock_guard<std::recursive_mutex> lock(registryMutex_);
    QList<VnMicDevice> out;
    for (const VnMicDevice& m : std::as_const(micDevices_)) {
        // The same test that gives flag 1 in the microphone signals.
        if (!UsbSupportDeviceUtils::needSupport(supportDevices_, m.vendorId, m.productId))
            out.append(m);
    }
    return out;
}

// Copies the first entry that matches to out: 0, or -1 when none does.
template <class Entry, class Match>
int UsbDeviceManager::copyFirst(const QList<Entry>& entries, const char* name, Match match, Entry& out)
{
    // The list comes in by reference and is first read after this lock, so callers need no lock of
    // their own. When nothing matches, out keeps its old content.
    REGISTRY_LOCK(name);
    for (const Entry& e : std::as_const(entries)) {
        if (match(e)) {
            out = e;
            return 0;
        }
    }
    return -1;
}

int UsbDeviceManager::getDeviceByIndex(quint32 index, VnUsbDevice& out)
{
    return copyFirst(
        usbDevices_, "getDeviceByIndex", [index](const VnUsbDevice& d) { return d.index == index; }, out);
}

int UsbDeviceManager::getMicDeviceByIndex(quint32 index, VnMicDevice& out)
{
    return copyFirst(
        micDevices_, "getMicDeviceByIndex", [index](const VnMicDevice& m) { return m.index == index; }, out);
}

int UsbDeviceManager::getRemoteDeviceByIndex(quint32 index, VnRemoteDevice& out)
{
    return copyFirst(
        remoteDevices_, "getRemoteDeviceByIndex", [index](const VnRemoteDevice& r) { return r.index == index; }, out);
}

int UsbDeviceManager::getMicDeviceByUsb(const VnUsbDevice& device, VnMicDevice& out)
{
    return copyFirst(
        micDevices_, "getMicDeviceByUsb",
        [&device](const VnMicDevice& m) {
            return m.vendorId == device.vendorId && m.productId == device.productId &&
                   m.serialNumber == device.serialNumber;
        },
        out);
}

int UsbDeviceManager::getUsbDeviceByMic(const VnMicDevice& mic, VnUsbDevice& out)
{
    // Zero ids mean that no USB device is known for the microphone, and comparing them could match
    // a camera by chance.
    if (mic.vendorId == 0 || mic.productId == 0)
        return -1;
    return copyFirst(
        usbDevices_, "getUsbDeviceByMic",
        [&mic](const VnUsbDevice& d) {
            return d.vendorId == mic.vendorId && d.productId == mic.productId && d.serialNumber == mic.serialNumber;
        },
        out);
}

// Marks the entry of the index as removed or added by hand and queues its signal.
template <class Entry, class Emit>
void UsbDeviceManager::setManuallyRemoved(QList<Entry>& entries, quint32 index, const char* name, bool removed,
                                          Emit emitFor)
{
    // Only the flag changes: the entry stays in the list with its index and channels, so the
    // opposite call can find it again. An unknown index changes nothing and queues no signal,
    // while repeating a call queues the signal again.
    REGISTRY_LOCK(name);
    for (Entry& e : entries) {
        if (e.index != index)
            continue;
        qDebug() << QByteArray(name).append(':').constData() << index;
        e.manuallyRemoved = removed;
        enqueueTask([e, emitFor] { emitFor(e); });
        return;
    }
}

void UsbDeviceManager::removeDeviceByIndex(quint32 index)
{
    setManuallyRemoved(usbDevices_, index, "removeDeviceByIndex", true, [this](const VnUsbDevice& d) {
        emit deviceRemovedManuallySig(d.vendorId, d.productId, qs(d.serialNumber), d.index, d.realProductId);
    });
}

void UsbDeviceManager::addDeviceByIndex(quint32 index)
{
    setManuallyRemoved(usbDevices_, index, "addDeviceByIndex", false, [this](const VnUsbDevice& d) {
        emit deviceAddedManuallySig(d.vendorId, d.productId, qs(d.serialNumber), d.index);
    });
}

void UsbDeviceManager::removeRemoteByIndex(quint32 index)
{
    setManuallyRemoved(remoteDevices_, index, "removeRemoteByIndex", true, [this](const VnRemoteDevice& r) {
        emit remoteRemovedManuallySig(r.vendorId, r.productId, qs(r.path), r.index);
    });
}

void UsbDeviceManager::addRemoteByIndex(quint32 index)
{
    setManuallyRemoved(remoteDevices_, index, "addRemoteByIndex", false, [this](const VnRemoteDevice& r) {
        emit remoteAddedManuallySig(r.vendorId, r.productId, qs(r.path), r.index);
    });
}

bool UsbDeviceManager::isRemoteOnline(quint16 vid, quint16 pid, QString path)
{
    REGISTRY_LOCK("isRemoteOnline");
    for (const VnRemoteDevice& r : std::as_const(remoteDevices_)) {
        // A receiver that is plugged in but was removed by hand counts as offline.
        if (r.vendorId == vid && r.productId == pid && qs(r.path) == path)
            return !r.manuallyRemoved;
    }
    return false;
}

// Answers from the cache if it can. On a miss it copies the device, asks Qt with the registry
// unlocked, because that call can be slow, and locks again just to store the result. An empty list
// means an unknown index, no video path, no matching camera or a camera without formats.
QList<QCameraFormat> UsbDeviceManager::getSupportVideoParam(quint32 index)
{
    VnSlowCallGuard guard("UsbDeviceManager::getSupportVideoParam", 60);
    VnUsbDevice device;
    {
        REGISTRY_LOCK("getSupportVideoParam");
        bool found = false;
        for (const VnUsbDevice& d : std::as_const(usbDevices_)) {
            if (d.index == index) {
                device = d;
                found = true;
                break;
            }
        }
        if (!found)
            return {};
        if (auto it = videoParamCache_.constFind(index); it != videoParamCache_.constEnd())
            return *it;
    }
    // Qt names a camera by its video node on this platform.
    if (device.uvcPath.empty())
        return {};
    QElapsedTimer watch;
    watch.start();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    qInfo().nospace().noquote()
        << "[耗时] UsbDeviceManager::getSupportVideoParam | QMediaDevices::videoInputs()（缓存未命中，锁外，index="
        << index << "） => " << watch.elapsed() << "ms";
    for (const QCameraDevice& camera : inputs) {
        if (QString::fromUtf8(camera.id()) != qs(device.uvcPath))
            continue;
        const QList<QCameraFormat> formats = camera.videoFormats();
        // Stored only when the camera was found, so a call made before Qt lists it does not fix an
        // empty answer; the next call asks Qt again.
        REGISTRY_LOCK("getSupportVideoParam");
        videoParamCache_.insert(index, formats);
        return formats;
    }
    return {};
}

void UsbDeviceManager::reportUnsupportedDevice(quint16 vid, quint16 pid, const std::string& product)
{
    // Packs both ids into one number: vendor 0x1234 and product 0x5678 give 0x12345678. Each pair
    // is logged once, though every refresh meets the device again. The cast comes before the shift
    // so that it is done in 32 unsigned bits.
    const quint32 key = (quint32(vid) << 16) | pid;
    if (reportedUnsupported_.contains(key))
        return;
    reportedUnsupported_.insert(key);
    // Ids are padded to four hex digits, so 0x4d is written as 004D.
    qWarning().nospace().noquote()
        << "[UsbDeviceManager] 未纳管的 USB 设备: vid=0x"
        << QStringLiteral("%1").arg(vid, 4, 16, QLatin1Char('0')).toUpper() << " pid=0x"
        << QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper() << " product=\"" << qs(product) << "\""
        << " | 若是刷错固件的自家设备，把这对 vid/pid 登记进 deviceBackdoor.json 后重启即可识别";
}
