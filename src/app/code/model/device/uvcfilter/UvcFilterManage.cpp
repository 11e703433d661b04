/*
 * Carries camera image parameters between the devices and the registry. Values come in through the
 * managers' queued signals or through synchronous reads in background tasks, are brought to the
 * registry's form and leave as sigUvcParamChanged. System change notices are filtered for echoes
 * of the service's own writes, collected per device and then answered by a fresh read. The last
 * value seen per device and key is kept in a memory block shared with the tasks, so that
 * unexpected changes can be logged. Managers and registry must be attached before signals flow.
 */
#include "UvcFilterManage.h"

#include "EvHelper.h"
#include "NetDeviceManager.h"
#include "NetDeviceState.h"
#include "RegistryNeighbours.h"
#include "ServiceForwardCore.h"
#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "UsbUvcCtrl.h"
#include "UvcParamKeys.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"
#include "VnNetDevice.h"
#include "VnThreadName.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <string>

namespace {

constexpr const char* kPoolThreadName = "[Qt][ThreadPool]";

// Restores the pool thread's name when a task ends, whatever its outcome.
struct ThreadNameScope {
    // The scope has to be a named local at the top of a task. An unnamed temporary would be
    // destroyed at the end of its own statement and put the pool name back before the work began.
    explicit ThreadNameScope(const char* name) { vnSetThreadName(name); }
    ~ThreadNameScope() { vnSetThreadName(kPoolThreadName); }
    ThreadNameScope(const ThreadNameScope&) = delete;
    ThreadNameScope& operator=(const ThreadNameScope&) = delete;
};

// QSet has no defined order, so the names are sorted to make equal sets give equal log text: Zoom
// and Gain always print as "Gain,Zoom". An empty set gives an empty string.
QString keyNames(const QSet<FilterParamKey>& keys)
{
    QStringList names;
    for (FilterParamKey k : keys)
        names << UvcFilterManage::keyName(k);
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char(','));
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

// The registry's view of the service.
class RegistryNeighbour final : public RegistryUvcFilter, private vn::device::ServiceForward<UvcFilterManage> {
public:
    // Holds the service by plain pointer through the base class. The two filter calculations below
    // go to static functions and so need no service object, unlike the forwarded calls.
    explicit RegistryNeighbour(UvcFilterManage* service) : ServiceForward(service) {}
    void loadUvcParamsByUsbAsyncCtrl(const QString& deviceKey, ConnectedType type, quint32 index) override
    {
        call(&UvcFilterManage::loadUvcParamsByUsbAsyncCtrl, deviceKey, type, index);
    }
    void announceUvcParamChanged(const QString& deviceKey, FilterParamKey paramKey, const FilterParam& param) override
    {
        call(&UvcFilterManage::sigUvcParamChanged, deviceKey, paramKey, param);
    }
    void announceCurrentFilterChanged(const QString& deviceKey, FilterKey filterKey) override
    {
        call(&UvcFilterManage::sigCurrentFilterChanged, deviceKey, filterKey);
    }
    std::optional<Filter> matchFilter(const QList<Filter>& filters,
                                      const QHash<FilterParamKey, FilterParam>& params) override
    {
        return UvcFilterManage::matchFilter(filters, params);
    }
    void updatedFiltersByUvcKey(QList<Filter>& filters, FilterKey filterKey, FilterParamKey paramKey,
                                const FilterParam& param) override
    {
        UvcFilterManage::updatedFiltersByUvcKey(filters, filterKey, paramKey, param);
    }
};

}  // namespace

// Last known value per device index and key, plus the flag of a running snapshot. It is held by
// shared_ptr because background tasks keep their own reference and may finish after the service is
// gone. The mutex covers the map, which the service's thread and the tasks both change; the flag
// is atomic and needs no lock.
struct UvcFilterManage::Remembered {
    vn::Mutex mutex;
    QHash<quint32, QHash<FilterParamKey, qint64>> values VN_GUARDED_BY(mutex);
    std::atomic<int> snapshotRunning{0};

    qint64 remember(quint32 deviceIndex, FilterParamKey key, qint64 value, qint64 result) VN_EXCLUDES(mutex)
    {
        // A failed read leaves the stored value alone and returns kNoValue, which callers also get
        // for a first read. They can therefore treat kNoValue simply as "nothing to compare with".
        if (result != 0) {
            qWarning() << "[UvcSnapshot] skip invalid read | uvcKey:" << keyName(key) << "| deviceIndex:" << deviceIndex
                       << "| result:" << result << "| rawVal:" << value;
            return kNoValue;
        }
        vn::LockGuard<vn::Mutex> lock(mutex);
        // Operator [] creates the device's entry on first use. With 50 stored, a good read of 60
        // returns 50 and leaves 60 behind; the next read of 60 returns 60 and counts as no change.
        auto& device = values[deviceIndex];
        const qint64 previous = device.value(key, kNoValue);
        device.insert(key, value);
        return previous;
    }

    // Compares and stores in one pass, so a second diff with the same snapshot finds no changes.
    // The lock is taken anew for each key inside remember, which means other threads may update
    // values between two keys.
    void diff(quint32 deviceIndex, const QHash<FilterParamKey, FilterParam>& snapshot, const char* reason)
    {
        int changed = 0;
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            const UVCParameter p = it.value().getParam();
            const qint64 previous = remember(deviceIndex, it.key(), p.val, p.result);
            if (previous != kNoValue && previous != p.val) {
                qWarning() << "[UvcSnapshot] value changed | reason:" << reason << "| uvcKey:" << keyName(it.key())
                           << "| old:" << previous << "| new:" << p.val << "| deviceIndex:" << deviceIndex;
                ++changed;
            }
        }
        qInfo() << "[UvcSnapshot] diff done | reason:" << reason << "| deviceIndex:" << deviceIndex
                << "| changedCount:" << changed;
    }
};

namespace {

UvcFilterManage* makeService()
{
    // The maker's type asks for a raw pointer, so release gives up the unique_ptr's ownership
    // here. The service gets both managers but no registry connection, which is attachRegistry's
    // job.
    return UvcFilterManage::create(UsbDeviceManager::instance(), NetDeviceManager::instance()).release();
}

constinit vn::Installed<UvcFilterManage> g_installed{"UvcFilterManage", &makeService};

}  // namespace

UvcFilterManage* UvcFilterManage::Instance()
{
    return g_installed.get();
}

vn::Installed<UvcFilterManage>& UvcFilterManage::installed()
{
    return g_installed;
}

std::unique_ptr<UvcFilterManage> UvcFilterManage::create(UsbDeviceManager* usb, NetDeviceManager* net)
{
    // Each manager is used twice: through the closures in the options, for lookups, and through
    // signal connections, for incoming values. A null manager is accepted in both places and
    // simply yields no controls and no signals.
    auto service = std::make_unique<UvcFilterManage>(managerOptions(usb, net));
    service->attachUsbManager(usb);
    service->attachNetManager(net);
    return service;
}

UvcFilterManage::Options UvcFilterManage::managerOptions(UsbDeviceManager* usb, NetDeviceManager* net)
{
    Options o;
    // The closures hold QPointers, which turn null when a manager is destroyed. From then on a
    // lookup answers -1 or an empty control where a raw pointer would dangle.
    const QPointer<UsbDeviceManager> u(usb);
    const QPointer<NetDeviceManager> n(net);
    o.usbDeviceByIndex = [u](quint32 index, VnUsbDevice& out) { return u ? u->getDeviceByIndex(index, out) : -1; };
    o.usbAsyncCtrl = [u](const VnUsbDevice& d) -> std::shared_ptr<UvcAsyncCtrl> {
        return u ? u->getUvcAsyncCtrl(d) : nullptr;
    };
    o.usbSyncCtrl = [u](const VnUsbDevice& d) -> std::shared_ptr<UsbUvcCtrl> {
        return u ? u->getUsbUvcCtrl(d, nullptr) : nullptr;
    };
    o.netAsyncCtrl = [n](quint32 index) -> std::shared_ptr<UvcAsyncCtrl> {
        if (!n)
            return nullptr;
        std::shared_ptr<VnNetDevice> device = n->getNetDevice(index);
        if (!device)
            return nullptr;
        // Only a connected or verified network device gives a control. In any other state a
        // connection attempt is started and this request ends empty; nothing here repeats it, so
        // the caller has to ask again later.
        const int state = device->getState();
        if (state == NetDeviceState::Connected || state == NetDeviceState::Verified)
            return n->getUvcAsyncCtrl(device);
        device->connectManually();
        return nullptr;
    };
    return o;
}

UvcFilterManage::UvcFilterManage(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), remembered_(std::make_shared<Remembered>())
{
    // The parameters requested by a full load. A key left out here is not asked for by
    // loadUvcParamsByUsbAsyncCtrl, even though the switches below know it.
    uvcParamKeys_ = {FilterParamKey::Brightness,
                     FilterParamKey::Contrast,
                     FilterParamKey::Gain,
                     FilterParamKey::EV,
                     FilterParamKey::Sharpness,
                     FilterParamKey::Saturation,
                     FilterParamKey::Hue,
                     FilterParamKey::WhiteBalance,
                     FilterParamKey::BacklightContrast,
                     FilterParamKey::PowerLineFrequency,
                     FilterParamKey::Zoom,
                     FilterParamKey::Focus,
                     FilterParamKey::Gamma,
                     FilterParamKey::ColorEnable,
                     FilterParamKey::Pan,
                     FilterParamKey::Tilt,
                     FilterParamKey::Roll,
                     FilterParamKey::Iris};
    // Done at construction because applyEvRange relies on the helper for every exposure value that
    // arrives later.
    EvHelper::instance().init();
}

UvcFilterManage::~UvcFilterManage() = default;

void UvcFilterManage::attachUsbManager(UsbDeviceManager* usb)
{
    if (!usb)
        return;
    // Queued connections copy the arguments and run the slots from the event loop of this object's
    // thread, whichever thread the manager emits on. Attaching the same manager twice would
    // deliver every signal twice.
    connect(usb, &UsbDeviceManager::uvcParamRecvSig, this, &UvcFilterManage::onUsbUvcParamRecv, Qt::QueuedConnection);
    connect(usb, &UsbDeviceManager::uvcControlChanged, this, &UvcFilterManage::onUsbUvcControlChanged,
            Qt::QueuedConnection);
}

void UvcFilterManage::attachNetManager(NetDeviceManager* net)
{
    if (!net)
        return;
    connect(net, &NetDeviceManager::uvcParamRecvSig, this, &UvcFilterManage::onNetUvcParamRecv, Qt::QueuedConnection);
}

void UvcFilterManage::attachRegistry(VideoDeviceManage* registry)
{
    if (!registry)
        return;
    // The link works both ways: the registry calls the service through the installed neighbour,
    // and the service's signals feed the registry's slots. Announced parameters thus reach the
    // record that findFilterParamByKey and the network merge read from.
    registry->installUvcFilter(std::make_shared<RegistryNeighbour>(this));
    connect(this, &UvcFilterManage::sigUvcParamChanged, registry, &VideoDeviceManage::onUvcParamChanged);
    connect(this, &UvcFilterManage::sigUvcParamsMapLoaded, registry, &VideoDeviceManage::onUvcParamsLoaded);
    connect(this, &UvcFilterManage::sigAllTypeFiltersLoaded, registry, &VideoDeviceManage::onAllTypeFiltersLoaded);
}

void UvcFilterManage::setLockSenders(HidLockSender hid, ExtLockSender ext)
{
    // Both senders replace the earlier ones and either may be empty; syncLock tests each before
    // calling it.
    hidLock_ = std::move(hid);
    extLock_ = std::move(ext);
}

void UvcFilterManage::installCaptureSource(std::shared_ptr<UvcCaptureSource> source)
{
    // The first source wins. Later calls, and calls with an empty source, change nothing.
    if (reapplyHookSource_ || !source)
        return;
    reapplyHookSource_ = std::move(source);
    qInfo() << "[UvcSet] reapply hook connected";
}

VideoDeviceManage* UvcFilterManage::registry() const
{
    // Looked up on each call unless the options name a registry. Callers use the result without a
    // null test, so a registry must exist before any method that looks up a record runs.
    return options_.registry ? options_.registry : VideoDeviceManage::Instance();
}

bool UvcFilterManage::hasCapability(DeviceType type, DeviceCapability cap) const
{
    // A function given in the options replaces the global capability table completely; the table
    // is asked only when that function is empty.
    if (options_.hasCapability)
        return options_.hasCapability(type, cap);
    return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

bool UvcFilterManage::isSonix(DeviceType type) const
{
    return options_.isSonix ? options_.isSonix(type) : SupportDeviceConfig::isSupportSonixDevice(type);
}

FilterParamKey UvcFilterManage::keyByUvcKind(UvcKind kind)
{
    // The names differ in two places: Exposure becomes EV and BacklightCompensation becomes
    // BacklightContrast. A kind without a key falls to None, which callers have to expect.
    switch (kind) {
    case UvcKind::Brightness: return FilterParamKey::Brightness;
    case UvcKind::Contrast: return FilterParamKey::Contrast;
    case UvcKind::Hue: return FilterParamKey::Hue;
    case UvcKind::Saturation: return FilterParamKey::Saturation;
    case UvcKind::Sharpness: return FilterParamKey::Sharpness;
    case UvcKind::Gamma: return FilterParamKey::Gamma;
    case UvcKind::ColorEnable: return FilterParamKey::ColorEnable;
    case UvcKind::WhiteBalance: return FilterParamKey::WhiteBalance;
    case UvcKind::BacklightCompensation: return FilterParamKey::BacklightContrast;
    case UvcKind::Gain: return FilterParamKey::Gain;
    case UvcKind::PowerLineFrequency: return FilterParamKey::PowerLineFrequency;
    case UvcKind::Pan: return FilterParamKey::Pan;
    case UvcKind::Tilt: return FilterParamKey::Tilt;
    case UvcKind::Roll: return FilterParamKey::Roll;
    case UvcKind::Zoom: return FilterParamKey::Zoom;
    case UvcKind::Exposure: return FilterParamKey::EV;
    case UvcKind::Iris: return FilterParamKey::Iris;
    case UvcKind::Focus: return FilterParamKey::Focus;
    default: return FilterParamKey::None;
    }
}

FilterParamKey UvcFilterManage::getFilterParamKeyByNetKind(int netKind)
{
    // Network kinds have their own numbering, separate from UvcKind. Two pairs share a key: 6 and
    // 7 both give WhiteBalance, 11 and 12 both give EV, so the mapping cannot be turned round.
    switch (netKind) {
    case 1: return FilterParamKey::Brightness;
    case 2: return FilterParamKey::Contrast;
    case 3: return FilterParamKey::Hue;
    case 4: return FilterParamKey::Saturation;
    case 5: return FilterParamKey::Sharpness;
    case 6:
    case 7: return FilterParamKey::WhiteBalance;
    case 8: return FilterParamKey::BacklightContrast;
    case 9: return FilterParamKey::Gain;
    case 10: return FilterParamKey::PowerLineFrequency;
    case 11:
    case 12: return FilterParamKey::EV;
    default: return FilterParamKey::None;
    }
}

QString UvcFilterManage::keyName(FilterParamKey key)
{
    // Indexed by the numeric value of the key, so the order must follow the enum: index 2 is "EV",
    // index 3 is "Gain". A new key needs its name at the matching position and a higher bound in
    // the check below.
    static const char* const kNames[] = {"Brightness",
                                         "Contrast",
                                         "EV",
                                         "Gain",
                                         "Sharpness",
                                         "Saturation",
                                         "Hue",
                                         "WhiteBalance",
                                         "BacklightContrast",
                                         "PowerLineFrequency",
                                         "Zoom",
                                         "Focus",
                                         "Roll",
                                         "Gamma",
                                         "ColorEnable",
                                         "Pan",
                                         "Tilt",
                                         "Iris"};
    const int i = static_cast<int>(key);
    return (i >= 0 && i < 18) ? QString::fromLatin1(kNames[i]) : QStringLiteral("Unknown");
}

std::shared_ptr<UvcAsyncCtrl> UvcFilterManage::getUvcAsyncCtrl(const QString& deviceKey, ConnectedType type,
                                                               quint32 deviceIndex)
{
    // The link type decides which manager is asked. WiFi goes by index straight to the network
    // closure, USB first resolves the index to a device, and any other type gives no control.
    if (type == WIFI_CONNECTED)
        return options_.netAsyncCtrl ? options_.netAsyncCtrl(deviceIndex) : nullptr;
    if (type != USB_CONNECTED)
        return nullptr;
    VnUsbDevice device;
    if (!options_.usbDeviceByIndex || options_.usbDeviceByIndex(deviceIndex, device) == -1 || !options_.usbAsyncCtrl) {
        qWarning() << "[UvcCtrl] getUvcAsyncCtrl failed, device not found by index"
                   << "| deviceIndex:" << deviceIndex << "| deviceKey:" << deviceKey;
        return nullptr;
    }
    return options_.usbAsyncCtrl(device);
}

void UvcFilterManage::loadUvcParamsByUsbAsyncCtrl(const QString& deviceKey, ConnectedType type, quint32 deviceIndex)
{
    std::shared_ptr<UvcAsyncCtrl> ctrl = getUvcAsyncCtrl(deviceKey, type, deviceIndex);
    if (!ctrl) {
        qWarning() << "[UvcLoad] skip loadUvcParamsByUsbAsyncCtrl, UvcAsyncCtrl is null"
                   << "| deviceKey:" << deviceKey << "| deviceIndex:" << deviceIndex;
        return;
    }
    qInfo() << "[UvcLoad] loadUvcParamsByUsbAsyncCtrl, deviceKey:" << deviceKey << "| deviceIndex:" << deviceIndex
            << "| paramKeyCount:" << uvcParamKeys_.size();
    // Sends one request per key and waits for none of them. Received values come in one at a time
    // through the parameter slots, so the registry fills gradually after this returns.
    for (FilterParamKey key : uvcParamKeys_)
        sendGetUvc(ctrl, key);
}

void UvcFilterManage::sendGetUvc(const std::shared_ptr<UvcAsyncCtrl>& ctrl, FilterParamKey key)
{
    // Accepting an empty control lets getUvcParamsByNetAsyncCtrl pass its lookup result on without
    // a test of its own.
    if (!ctrl)
        return;
    switch (key) {
    case FilterParamKey::Brightness: ctrl->getBrightness(); break;
    case FilterParamKey::Contrast: ctrl->getContrast(); break;
    case FilterParamKey::EV: ctrl->getExposure(); break;
    case FilterParamKey::Gain: ctrl->getGain(); break;
    case FilterParamKey::Sharpness: ctrl->getSharpness(); break;
    case FilterParamKey::Saturation: ctrl->getSaturation(); break;
    case FilterParamKey::Hue: ctrl->getHue(); break;
    case FilterParamKey::WhiteBalance: ctrl->getWhiteBalance(); break;
    case FilterParamKey::BacklightContrast: ctrl->getBacklightCompensation(); break;
    case FilterParamKey::PowerLineFrequency: ctrl->getPowerLineFrequency(); break;
    case FilterParamKey::Zoom: ctrl->getZoom(); break;
    case FilterParamKey::Focus: ctrl->getFocus(); break;
    case FilterParamKey::Roll: ctrl->getRoll(); break;
    case FilterParamKey::Gamma: ctrl->getGamma(); break;
    case FilterParamKey::ColorEnable: ctrl->getColorEnable(); break;
    case FilterParamKey::Pan: ctrl->getPan(); break;
    case FilterParamKey::Tilt: ctrl->getTilt(); break;
    case FilterParamKey::Iris: ctrl->getIris(); break;
    default: break;
    }
}

void UvcFilterManage::getUvcParamsByNetAsyncCtrl(const QString& deviceKey, quint32 deviceIndex, FilterParamKey key)
{
    sendGetUvc(getUvcAsyncCtrl(deviceKey, WIFI_CONNECTED, deviceIndex), key);
}

// Blocking counterpart of sendGetUvc: the value is the return value. The handled flag tells an
// unknown key apart from a read, since the empty parameter returned for such a key could otherwise
// pass for a real one.
UVCParameter UvcFilterManage::readSync(UsbUvcCtrl& c, FilterParamKey key, bool* handled)
{
    *handled = true;
    switch (key) {
    case FilterParamKey::Brightness: return c.getBrightness();
    case FilterParamKey::Contrast: return c.getContrast();
    case FilterParamKey::EV: return c.getExposure();
    case FilterParamKey::Gain: return c.getGain();
    case FilterParamKey::Sharpness: return c.getSharpness();
    case FilterParamKey::Saturation: return c.getSaturation();
    case FilterParamKey::Hue: return c.getHue();
    case FilterParamKey::WhiteBalance: return c.getWhiteBalance();
    case FilterParamKey::BacklightContrast: return c.getBacklightCompensation();
    case FilterParamKey::PowerLineFrequency: return c.getPowerLineFrequency();
    case FilterParamKey::Zoom: return c.getZoom();
    case FilterParamKey::Focus: return c.getFocus();
    case FilterParamKey::Roll: return c.getRoll();
    case FilterParamKey::Gamma: return c.getGamma();
    case FilterParamKey::ColorEnable: return c.getColorEnable();
    case FilterParamKey::Pan: return c.getPan();
    case FilterParamKey::Tilt: return c.getTilt();
    case FilterParamKey::Iris: return c.getIris();
    default: *handled = false; return {};
    }
}

void UvcFilterManage::loadSingleUvcParamByUsbDevice(const QString& deviceKey, quint32 deviceIndex, FilterParamKey key)
{
    // The task gets copies of the lookups and of the shared memory instead of this, so it can
    // complete its read even if the service is destroyed meanwhile. The guarded pointer is used
    // only for the final announcement.
    const QPointer<UvcFilterManage> self(this);
    const auto byIndex = options_.usbDeviceByIndex;
    const auto syncCtrl = options_.usbSyncCtrl;
    const std::shared_ptr<Remembered> memory = remembered_;
    serialRunner_.enqueueTask([self, byIndex, syncCtrl, memory, deviceKey, deviceIndex, key] {
        ThreadNameScope name("[DEVICE][UVC single filter load]");
        VnUsbDevice device;
        const int ret = byIndex ? byIndex(deviceIndex, device) : -1;
        if (ret != 0) {
            qWarning() << "[UvcLoad] single param load abort, getDeviceByIndex failed, ret:" << ret
                       << "| deviceIndex:" << deviceIndex << "| uvcKey:" << keyName(key);
            return;
        }
        std::shared_ptr<UsbUvcCtrl> ctrl = syncCtrl ? syncCtrl(device) : nullptr;
        if (!ctrl) {
            qWarning() << "[UvcLoad] single param load abort, UsbUvcCtrl is null"
                       << "| deviceIndex:" << deviceIndex << "| uvcKey:" << keyName(key);
            return;
        }
        bool handled = false;
        const UVCParameter value = readSync(*ctrl, key, &handled);
        if (!handled) {
            qWarning() << "[UvcLoad] single param load abort, unhandled key:" << keyName(key)
                       << "| deviceIndex:" << deviceIndex;
            return;
        }
        // Remembered before the result is tested further down. That order is harmless to the
        // memory because remember itself rejects a result other than 0 and then returns kNoValue,
        // which also silences the change warning.
        const qint64 previous = memory->remember(deviceIndex, key, value.val, value.result);
        qInfo() << "[UvcLoad] single read done | uvcKey:" << keyName(key) << "| deviceIndex:" << deviceIndex
                << "| result:" << value.result << "| val:" << value.val << "| range:" << value.min << value.max
                << "| flags:" << value.flags;
        if (previous != kNoValue && previous != value.val)
            qWarning() << "[UvcSnapshot] value changed | reason:single-reload | uvcKey:" << keyName(key)
                       << "| old:" << previous << "| new:" << value.val << "| deviceIndex:" << deviceIndex;
        // A failed read carries no value: announcing it would store zeros as the parameter.
        if (value.result != 0) {
            qWarning() << "[UvcLoad] single read failed, not announced | uvcKey:" << keyName(key)
                       << "| deviceIndex:" << deviceIndex << "| result:" << value.result;
            return;
        }
        const FilterParam param(key, value);
        QObject* target = self.data();
        if (!target)
            return;
        // Hands the announcement over to the service's thread, so that the signal is not emitted
        // from the pool thread. The pointer is tested again inside, because the service may go
        // away between posting and delivery.
        QMetaObject::invokeMethod(
            target,
            [self, deviceKey, key, param] {
                if (!self)
                    return;
                qInfo() << "[UvcNotify] emit sigUvcParamChanged | uvcKey:" << keyName(key)
                        << "| deviceKey:" << deviceKey << "| val:" << param.getVal();
                emit self->sigUvcParamChanged(deviceKey, key, param);
            },
            Qt::QueuedConnection);
    });
}

std::optional<FilterParam> UvcFilterManage::findFilterParamByKey(const QString& deviceKey, FilterParamKey key) const
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record)
        return std::nullopt;
    // The parameters are held in a local because the iterator points into them; searching a
    // temporary would leave it dangling once the statement ended.
    const auto params = record->uvcParams();
    auto it = params.constFind(key);
    if (it == params.cend())
        return std::nullopt;
    return it.value();
}

bool UvcFilterManage::isParamAuto(const QString& deviceKey, FilterParamKey key) const
{
    auto p = findFilterParamByKey(deviceKey, key);
    // A missing device or parameter counts as automatic, so true does not prove that a value has
    // been received.
    return p ? p->getIsAuto() : true;
}

qint64 UvcFilterManage::rememberUvcValue(quint32 deviceIndex, FilterParamKey key, qint64 value, qint64 result)
{
    return remembered_->remember(deviceIndex, key, value, result);
}

bool UvcFilterManage::snapshotRunning() const
{
    return remembered_->snapshotRunning.load() != 0;
}

// Gives the record only when the device is known and connected over the expected link. This keeps
// a USB report from being applied to a record that is now on WiFi, and the reverse; the two texts
// tell the cases apart in the log.
std::optional<VideoDeviceInfo> UvcFilterManage::recordOver(quint32 index, ConnectedType link, const char* notFound,
                                                           const char* wrongLink) const
{
    auto record = registry()->findVideoDeviceByIndex(index);
    if (!record) {
        qInfo() << notFound;
        return std::nullopt;
    }
    if (record->connectedType() != link) {
        qInfo() << wrongLink;
        return std::nullopt;
    }
    return record;
}

// Creates the timer on first use and stores it through the reference, so slot must refer to
// lasting storage. Later calls return the same timer and ignore their onTimeout, so a callback
// must not depend on values that differ from call to call. The service is the parent and deletes
// the timer.
vn::ClockTimer* UvcFilterManage::singleShotTimer(vn::ClockTimer*& slot, std::function<void()> onTimeout)
{
    if (!slot) {
        slot = new vn::ClockTimer(options_.clock, this);
        slot->setSingleShot(true);
        connect(slot, &vn::ClockTimer::timeout, this, std::move(onTimeout));
    }
    return slot;
}

// Brings an exposure parameter from the device's scale to the range the helper lists for the type.
// Types without a listed range keep the parameter unchanged.
void UvcFilterManage::applyEvRange(DeviceType type, UVCParameter& param) const
{
    int min = 0;
    int max = 0;
    if (!EvHelper::instance().getEvRange(type, min, max))
        return;
    // A parameter that already has the target range is taken as converted. If the helper gives
    // 0..10, a parameter with 0..10 keeps its value, while one with 1..500 gets the new limits and
    // a converted value. Without this test a second pass would convert the value twice.
    if (param.min == min && param.max == max)
        return;
    param.min = min;
    param.max = max;
    param.val = EvHelper::instance().deviceToUi(type, int(param.val));
}

void UvcFilterManage::onUsbUvcParamRecv(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source)
{
    const auto record =
        recordOver(index, USB_CONNECTED, "onUsbUvcParamRecv.Not Find Device!", "onUsbUvcParamRecv.Not USB_CONNECTED!");
    if (!record)
        return;
    const QString deviceKey = record->deviceKey();
    const DeviceType type = record->deviceType();
    const FilterParamKey key = keyByUvcKind(kind);
    qInfo() << "onUvcParamRecv，deviceKey:" << deviceKey << "| index:" << index << "| uvcKey:" << keyName(key)
            << "| val:" << param.val << "| range:" << param.max << param.min << "| flags:" << param.flags
            << "| def:" << param.def << "| source:" << int(source);
    // Conversion has to come before the FilterParam is built, so that the announced parameter
    // carries the adjusted range and value.
    if (key == FilterParamKey::EV) {
        applyEvRange(type, param);
        qInfo() << "onUsbUvcParamRecv,finally param max:" << param.max << "| min:" << param.min;
    }
    const FilterParam filterParam(key, param);
    // Result 0 is passed because a received parameter is treated as a good read. The value is
    // stored even when it equals the old one.
    const qint64 previous = rememberUvcValue(index, key, param.val, 0);
    if (previous != kNoValue && previous != param.val)
        qInfo() << "[UvcSnapshot] value changed | reason:param-recv"
                << "| deviceIndex:" << index << "| key:" << keyName(key) << "| old:" << previous
                << "| new:" << param.val << "| source:" << int(source);
    emit sigUvcParamChanged(deviceKey, key, filterParam);
    // Only a change made by the user goes on to the locks. Parameters from other sources end with
    // the announcement, so loading a value does not write a lock.
    if (source == UvcParamSource::User)
        syncLock(deviceKey, index, type, key, filterParam);
}

// Sends a user's change on as a lock by one of two routes, chosen by capability. Automatic mode
// means unlocked and manual means locked: an exposure set by hand arrives with getIsAuto false and
// gives lock true.
void UvcFilterManage::syncLock(const QString& deviceKey, quint32 deviceIndex, DeviceType type, FilterParamKey key,
                               const FilterParam& param)
{
    qInfo() << "onUsbUvcParamRecv,UserModify,to sendSetLock";
    // Without the extension lock the HID sender is used. It gets every key and the value too,
    // whereas the extension route carries only the lock state of three keys.
    if (!hasCapability(type, CAP_UVC_EXT_LOCK)) {
        if (hidLock_)
            hidLock_(deviceKey, key, !param.getIsAuto(), param.getVal());
        return;
    }
    // Devices that follow their own exposure and white balance get no lock for these two; focus
    // still passes on to the checks below.
    if (hasCapability(type, CAP_FOLLOW_DEVICE_EV_WB) &&
        (key == FilterParamKey::WhiteBalance || key == FilterParamKey::EV)) {
        qInfo() << "onUsbUvcParamRecv,skip EV/WB lock for follow-device capability"
                << "| uvcKey:" << keyName(key) << "| deviceIndex:" << deviceIndex;
        return;
    }
    if (key != FilterParamKey::EV && key != FilterParamKey::WhiteBalance && key != FilterParamKey::Focus)
        return;
    const bool lock = !param.getIsAuto();
    qInfo() << "onUsbUvcParamRecv,UVC_EXT_LOCK,uvcKey:" << keyName(key) << "| lock:" << boolText(lock)
            << "| deviceIndex:" << deviceIndex;
    if (extLock_)
        extLock_(key, deviceIndex, lock);
}

void UvcFilterManage::onNetUvcParamRecv(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource)
{
    const auto record =
        recordOver(index, WIFI_CONNECTED, "onNetUvcParamRecv.Not Find Device", "onNetUvcParamRecv.Not WIFI_CONNECTED!");
    if (!record)
        return;
    const QString deviceKey = record->deviceKey();
    const FilterParamKey key = keyByUvcKind(kind);
    qInfo() << "onNetUvcParamRecv:" << deviceKey << "| index:" << index << "| uvcKey:" << keyName(key)
            << "| val:" << param.val << "| range:" << param.max << param.min << "| flags:" << param.flags
            << "| def:" << param.def;
    // A network report holds either the mode or the values, told apart by result: 1 marks a mode
    // report, anything else a value report. Each kind fills only its own part of the stored
    // parameter.
    const bool isMode = param.result == 1;
    qInfo() << "onNetUvcParamRecv,isMode:" << boolText(isMode) << "| flags:" << param.flags;
    const auto params = record->uvcParams();
    // Starts from the registry's copy so the half that this report lacks survives. With a stored
    // value of 50 in automatic mode, a value report of 70 gives 70 and leaves the flags alone. If
    // nothing is stored yet, the report itself is the base.
    FilterParam filterParam = params.contains(key) ? params.value(key) : FilterParam(key, param);
    UVCParameter merged = filterParam.getParam();
    if (isMode) {
        merged.result = param.result;
        merged.flags = param.flags;
    } else {
        merged.min = param.min;
        merged.max = param.max;
        merged.val = param.val;
        merged.def = param.def;
        merged.step = param.step;
        merged.progress = param.progress;
        // The limits just copied are the device's own, so exposure is converted again with each
        // value report. A mode report skips this because the stored value has been through it
        // already.
        if (key == FilterParamKey::EV)
            applyEvRange(record->deviceType(), merged);
    }
    filterParam.setParam(merged);
    // Has to follow setParam, as it works on the merged parameter; the automatic state would
    // otherwise still reflect the flags from before the merge.
    filterParam.transferIsAuto();
    qInfo() << "onUvcParamRecv,finally filterParam getFlags:" << filterParam.getFlags()
            << "| getIsAuto:" << filterParam.getIsAuto() << "| getVal:" << filterParam.getVal()
            << "| getMax:" << filterParam.getMax() << "| getMin:" << filterParam.getMin();
    emit sigUvcParamChanged(deviceKey, key, filterParam);
}

// Notes when the service itself wrote a control. The stamp has to be in place before the system's
// notice of that write is handled, or the notice would be taken for an outside change and cause a
// reload.
void UvcFilterManage::markSelfUvcWrite(quint32 deviceIndex, FilterParamKey key)
{
    if (key == FilterParamKey::None)
        return;
    {
        // The inner block ends the lock before the log line is written. A repeated write to the
        // same key replaces the stamp and so restarts its echo window.
        vn::LockGuard<vn::Mutex> lock(selfUvcWriteMutex_);
        selfUvcWriteMs_[deviceIndex].insert(key, options_.clock.nowMs());
    }
    qInfo() << "[UvcSet] mark self write | uvcKey:" << keyName(key) << "| deviceIndex:" << deviceIndex
            << "| suppressWindowMs:" << kEchoWindowMs;
}

void UvcFilterManage::onUsbUvcControlChanged(quint32 deviceIndex, int uvcControlId)
{
    qInfo() << "[UvcNotify] got system change | deviceIndex:" << deviceIndex << "| uvcControlId:" << uvcControlId;
    // The number is cast to the enum only within 1 to 18. Anything outside, and any kind without a
    // key, becomes None and is dropped below.
    const FilterParamKey key =
        (uvcControlId >= 1 && uvcControlId <= 18) ? keyByUvcKind(UvcKind(uvcControlId)) : FilterParamKey::None;
    if (key == FilterParamKey::None) {
        qWarning() << "[UvcNotify] ignore unmapped control, uvcControlId:" << uvcControlId
                   << "| deviceIndex:" << deviceIndex;
        return;
    }
    qint64 stamp = -1;
    {
        vn::LockGuard<vn::Mutex> lock(selfUvcWriteMutex_);
        auto it = selfUvcWriteMs_.constFind(deviceIndex);
        // Two levels of absence end in the same -1: no entry for the device, or an entry without
        // this key.
        if (it != selfUvcWriteMs_.cend())
            stamp = it->value(key, -1);
    }
    // Intervals on the service's clock, which is monotonic: a step of the wall clock moves no window.
    const qint64 since = options_.clock.nowMs() - stamp;
    // A stamp of -1 means no write is known and the notice counts as an outside change. Otherwise
    // the window is half open: a notice arriving exactly kEchoWindowMs after the write is no
    // longer suppressed.
    if (stamp >= 0 && since < kEchoWindowMs) {
        qInfo() << "[UvcNotify] suppressed as self-write echo | uvcKey:" << keyName(key)
                << "| deviceIndex:" << deviceIndex << "| sinceWriteMs:" << since << "| windowMs:" << kEchoWindowMs;
        return;
    }
    // The set merges repeated notices for one key, and each device has its own set and timer.
    // Starting the timer again pushes the flush back, so a burst of notices, as from a dragged
    // slider, leads to one reload after it settles.
    pendingUvcNotifies_[deviceIndex].insert(key);
    singleShotTimer(uvcNotifyTimers_[deviceIndex], [this, deviceIndex] {
        flushUvcControlNotify(deviceIndex);
    })->start(kNotifyDebounceMs);
    qInfo() << "[UvcNotify] queued for reload | uvcKey:" << keyName(key) << "| deviceIndex:" << deviceIndex
            << "| pending:" << keyNames(pendingUvcNotifies_.value(deviceIndex)) << "| debounceMs:" << kNotifyDebounceMs;
}

void UvcFilterManage::flushUvcControlNotify(quint32 deviceIndex)
{
    // Taking the set also removes it from the map, so notices that arrive from now on form a new
    // batch. On the early returns below the taken keys are dropped, not kept for another try.
    const QSet<FilterParamKey> keys = pendingUvcNotifies_.take(deviceIndex);
    if (keys.isEmpty())
        return;
    auto record = registry()->findVideoDeviceByIndex(deviceIndex);
    if (!record) {
        qWarning() << "[UvcNotify] flush abort, device not found, deviceIndex:" << deviceIndex
                   << "| droppedKeys:" << keyNames(keys);
        return;
    }
    if (record->connectedType() != USB_CONNECTED) {
        qWarning() << "[UvcNotify] flush abort, not usb connected, deviceIndex:" << deviceIndex
                   << "| droppedKeys:" << keyNames(keys) << "| connectedType:" << int(record->connectedType());
        return;
    }
    const QString deviceKey = record->deviceKey();
    qInfo() << "[UvcNotify] flush begin, deviceKey:" << deviceKey << "| deviceIndex:" << deviceIndex
            << "| keys:" << keyNames(keys);
    // Sorted by key value because a QSet gives no fixed order; the reloads are then queued in the
    // same order each time.
    QList<FilterParamKey> ordered(keys.cbegin(), keys.cend());
    std::sort(ordered.begin(), ordered.end());
    for (FilterParamKey key : ordered) {
        if (key == FilterParamKey::None)
            continue;
        qInfo() << "[UvcNotify] reload after system change, deviceKey:" << deviceKey << "| deviceIndex:" << deviceIndex
                << "| uvcKey:" << keyName(key);
        loadSingleUvcParamByUsbDevice(deviceKey, deviceIndex, key);
    }
}

void UvcFilterManage::onVideoCapturerStarted(bool ok, quint32 index)
{
    if (!ok)
        return;
    auto record = registry()->findVideoDeviceByIndex(index);
    if (!record)
        return;
    // Pending parameters are reapplied before the snapshot is requested. The snapshot covers the
    // controlled device, which need not be the one whose stream has just started.
    reapplyPendingUvcParams(record->deviceKey(), index, record->connectedType());
    snapshotUvcParams("stream-started");
}

// Reads the standard parameters of the controlled USB device in a background task and logs those
// that differ from the remembered values. Nothing is announced from here: the registry keeps what
// it has.
void UvcFilterManage::snapshotUvcParams(const char* reason)
{
    // One snapshot at a time, over all devices. A request that comes while one runs is dropped and
    // not made up for later.
    if (remembered_->snapshotRunning.load()) {
        qInfo() << "[UvcSnapshot] skip, previous snapshot still running | reason:" << reason;
        return;
    }
    const quint32 deviceIndex = registry()->controlledDeviceIndex();
    // Index 0 stands for no controlled device, so it is not looked up.
    if (deviceIndex == 0) {
        qInfo() << "[UvcSnapshot] skip, no controlled device | reason:" << reason;
        return;
    }
    auto record = registry()->findVideoDeviceByIndex(deviceIndex);
    if (!record) {
        qWarning() << "[UvcSnapshot] skip, device not found | reason:" << reason << "| deviceIndex:" << deviceIndex;
        return;
    }
    if (record->connectedType() != USB_CONNECTED) {
        qInfo() << "[UvcSnapshot] skip, not usb device | reason:" << reason << "| deviceIndex:" << deviceIndex;
        return;
    }
    // Set before the task is queued, so that a request made while it still waits is turned away
    // too. Every way out of the task must clear the flag, or no further snapshot would start.
    remembered_->snapshotRunning.store(1);
    const QString deviceKey = record->deviceKey();
    qInfo() << "[UvcSnapshot] begin | reason:" << reason << "| deviceKey:" << deviceKey
            << "| deviceIndex:" << deviceIndex;
    // Copied into a string because the task runs after this call returns, when the caller's text
    // may no longer exist.
    const std::string why(reason);
    const QPointer<UvcFilterManage> self(this);
    const auto byIndex = options_.usbDeviceByIndex;
    const auto syncCtrl = options_.usbSyncCtrl;
    const std::shared_ptr<Remembered> memory = remembered_;
    serialRunner_.enqueueTask([self, byIndex, syncCtrl, memory, deviceKey, deviceIndex, why] {
        ThreadNameScope name("[DEVICE][UVC snapshot]");
        QElapsedTimer watch;
        watch.start();
        VnUsbDevice device;
        if (!byIndex || byIndex(deviceIndex, device) != 0) {
            qWarning() << "[UvcSnapshot] abort, getDeviceByIndex failed | reason:" << why.c_str()
                       << "| deviceIndex:" << deviceIndex;
            memory->snapshotRunning.store(0);
            return;
        }
        std::shared_ptr<UsbUvcCtrl> ctrl = syncCtrl ? syncCtrl(device) : nullptr;
        if (!ctrl) {
            qWarning() << "[UvcSnapshot] abort, UsbUvcCtrl is null | reason:" << why.c_str()
                       << "| deviceIndex:" << deviceIndex;
            memory->snapshotRunning.store(0);
            return;
        }
        QHash<FilterParamKey, FilterParam> snapshot;
        // Every result goes into the map, failed reads included; the comparison afterwards skips
        // those through their result code.
        for (FilterParamKey key : standardUvcParamKeys()) {
            bool handled = false;
            snapshot.insert(key, FilterParam(key, readSync(*ctrl, key, &handled)));
        }
        qInfo() << "[UvcSnapshot] read done in" << watch.elapsed() << "ms | reason:" << why.c_str()
                << "| deviceKey:" << deviceKey;
        memory->diff(deviceIndex, snapshot, why.c_str());
        QObject* target = self.data();
        // With no service left there is no event loop to post to, so the flag is cleared directly
        // in the shared memory.
        if (!target) {
            memory->snapshotRunning.store(0);
            return;
        }
        // The flag is cleared by a queued call on the service's thread, so it stays set until that
        // thread returns to its event loop. The lambda holds the memory block itself and needs no
        // access to the service.
        QMetaObject::invokeMethod(
            target, [memory] { memory->snapshotRunning.store(0); }, Qt::QueuedConnection);
    });
}

void UvcFilterManage::diffUvcSnapshot(quint32 deviceIndex, const QHash<FilterParamKey, FilterParam>& snapshot,
                                      const char* reason)
{
    remembered_->diff(deviceIndex, snapshot, reason);
}

// Each setter announces its own field, so a listener can see a partly updated parameter. The
// limits are set before the value: when 0..100 with 50 becomes 0..255 with 200, whoever hears of
// the 200 already finds the maximum at 255.
void UVCParamVM::updateData(const UVCParameter& p)
{
    setResult(p.result);
    setMin(p.min);
    setMax(p.max);
    setVal(p.val);
    setDef(p.def);
    setStep(p.step);
    setFlags(p.flags);
    setProgress(p.progress);
}

// Generates one setter per field. An equal value returns early, which keeps two-way bindings from
// calling each other endlessly. The field is stored before the signal goes out, so a slot that
// reads it back gets the new value. The signal name is pasted together from the field name: val
// gives valChanged.
#define VN_PARAM_SETTER(Name, field)     \
    void UVCParamVM::set##Name(qint64 v) \
    {                                    \
        if (p_.field == v)               \
            return;                      \
        p_.field = v;                    \
        emit field##Changed(v);          \
    }
// The first argument forms the setter's name and the second must match both the UVCParameter
// member and the start of the signal's name. Each field used in updateData needs its line here.
VN_PARAM_SETTER(Result, result)
VN_PARAM_SETTER(Min, min)
VN_PARAM_SETTER(Max, max)
VN_PARAM_SETTER(Val, val)
VN_PARAM_SETTER(Def, def)
VN_PARAM_SETTER(Step, step)
VN_PARAM_SETTER(Flags, flags)
VN_PARAM_SETTER(Progress, progress)
#undef VN_PARAM_SETTER
