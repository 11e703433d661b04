/*
 * Turns the calls of the camera control interface into macOS control reads and writes addressed by
 * the camera's location id. Plain controls pass a value only, while white balance, exposure and
 * focus also carry an automatic flag. cameraReset runs the same getters and setters to write the
 * defaults back; the change callback and the monitor query go to the controller of the cached
 * helper. A manual white balance is written twice, the second time from a background thread that
 * DelayedWrites starts on demand and joins at process exit.
 */
#include "UsbUvcCtrlMac.h"

#include "UsbUvcMac.h"
#include "VnMutex.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

using GetFn = bool (*)(uint32_t, long long*, long long*, long long*, long long*);
using GetAutoFn = bool (*)(uint32_t, long long*, long long*, long long*, long long*, long long*);

// Runs one plain getter and turns its bool into the 0 or -1 of the interface. The range fields are
// filled by fn even when it reports failure, so callers must look at result before using them.
UVCParameter get(GetFn fn, uint32_t locationId)
{
    UVCParameter p;
    const bool read = fn(locationId, &p.min, &p.max, &p.def, &p.val);
    p.result = read ? 0 : -1;
    return p;
}

// Like get, for controls with an automatic mode: flags becomes 1 when the mode control reads as
// automatic, and 0 when it reads as manual or cannot be read. result speaks for the value only,
// not for the mode.
UVCParameter getAuto(GetAutoFn fn, uint32_t locationId)
{
    UVCParameter p;
    const bool read = fn(locationId, &p.min, &p.max, &p.def, &p.val, &p.flags);
    p.result = read ? 0 : -1;
    return p;
}

// Writes repeated after a delay, on one thread of the process that ends with it.
class DelayedWrites {
public:
    // Local statics are destroyed in reverse order of construction. Without the call below, the
    // order would depend on which of the two objects happened to be used first.
    static DelayedWrites& instance()
    {
        // The cache goes after this object, so a pending write never outlives it.
        UsbUvcMacCache::shared();
        static DelayedWrites writes;
        return writes;
    }

    // Queues task to run no earlier than delay from now and returns at once. The worker thread is
    // started by the first call, under the lock, so two first callers cannot both start one.
    void after(std::chrono::milliseconds delay, std::function<void()> task) VN_EXCLUDES(mutex_)
    {
        {
            vn::LockGuard<vn::Mutex> lock(mutex_);
            tasks_.push_back({std::chrono::steady_clock::now() + delay, std::move(task)});
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        // The worker may be sleeping until a later due time, so it is woken to work out again
        // which task comes first.
        wake_.notify_all();
    }

    // Tasks still waiting at this point are dropped, not run early; a task already running is
    // finished, because join waits for it.
    ~DelayedWrites()
    {
        {
            vn::LockGuard<vn::Mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // No thread exists when no write was ever queued, and joining one that was not started
        // would throw.
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Task {
        // Taken from the steady clock, so a change of the system time neither hurries nor holds up
        // a write.
        std::chrono::steady_clock::time_point due;
        std::function<void()> fn;
    };

    // The worker loop. It holds the lock except while it sleeps or runs a task, and after each
    // wake it starts over, so a stop, a newer task and a spurious wake are all handled by the same
    // checks.
    void run() VN_EXCLUDES(mutex_)
    {
        vn::UniqueLock lock(mutex_);
        while (!stop_) {
            if (tasks_.empty()) {
                wake_.wait(lock.native());
                continue;
            }
            // The list is in order of arrival, not of due time, so it is searched for the
            // earliest. With tasks due at 300 and 200 ms the second is taken; of two with equal
            // times the one queued first wins.
            auto next = tasks_.begin();
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
                if (it->due < next->due)
                    next = it;
            }
            // The list may grow while the lock is released: wait on a copy.
            const std::chrono::steady_clock::time_point due = next->due;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock.native(), due);
                continue;
            }
            // The task is taken out of the list before unlocking: once the lock is released,
            // after() may grow the vector and invalidate next.
            std::function<void()> fn = std::move(next->fn);
            tasks_.erase(next);
            // Run without the lock, so a slow camera write does not block callers of after(), and
            // a task could itself queue another.
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    vn::Mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> tasks_ VN_GUARDED_BY(mutex_);
    bool stop_ VN_GUARDED_BY(mutex_) = false;
    std::thread thread_;
};

// Keeps the low 32 bits, and the layer below casts them back to a signed number, so negative
// values survive: -3600 becomes 4294963696 and is written as -3600 again. Values outside 32 bits
// are cut.
uint32_t low32(long value)
{
    return uint32_t(value);
}

}  // namespace

// Drops the cache's reference to the helper. A call that is still using the helper holds its own
// reference, so the helper lives until that call ends.
UsbUvcCtrlMac::~UsbUvcCtrlMac()
{
    removeUvcHelper(locationId_);
}

UVCParameter UsbUvcCtrlMac::getBrightness()
{
    return get(getBrightnessMac, locationId_);
}
int UsbUvcCtrlMac::setBrightness(long value, bool)
{
    return setBrightnessMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getContrast()
{
    return get(getContrastMac, locationId_);
}
int UsbUvcCtrlMac::setContrast(long value, bool)
{
    return setContrastMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getHue()
{
    return get(getHueMac, locationId_);
}
int UsbUvcCtrlMac::setHue(long value, bool)
{
    return setHueMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getSaturation()
{
    return get(getSaturationMac, locationId_);
}
int UsbUvcCtrlMac::setSaturation(long value, bool)
{
    return setSaturationMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getSharpness()
{
    return get(getSharpnessMac, locationId_);
}
int UsbUvcCtrlMac::setSharpness(long value, bool)
{
    return setSharpnessMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getGamma()
{
    return get(getGammaMac, locationId_);
}
int UsbUvcCtrlMac::setGamma(long value, bool)
{
    return setGammaMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getBacklightCompensation()
{
    return get(getBacklightCompensationMac, locationId_);
}
int UsbUvcCtrlMac::setBacklightCompensation(long value, bool)
{
    return setBacklightCompensationMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getGain()
{
    return get(getGainMac, locationId_);
}
int UsbUvcCtrlMac::setGain(long value, bool)
{
    return setGainMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getPowerLineFrequency()
{
    return get(getPowerLineFrequencyMac, locationId_);
}
int UsbUvcCtrlMac::setPowerLineFrequency(long value, bool)
{
    return setPowerLineFrequencyMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getPan()
{
    return get(getPanMac, locationId_);
}
int UsbUvcCtrlMac::setPan(long value, bool)
{
    return setPanMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getTilt()
{
    return get(getTiltMac, locationId_);
}
int UsbUvcCtrlMac::setTilt(long value, bool)
{
    return setTiltMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getRoll()
{
    return get(getRollMac, locationId_);
}
int UsbUvcCtrlMac::setRoll(long value, bool)
{
    return setRollMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getZoom()
{
    return get(getZoomMac, locationId_);
}
int UsbUvcCtrlMac::setZoom(long value, bool)
{
    return setZoomMac(locationId_, low32(value));
}
UVCParameter UsbUvcCtrlMac::getIris()
{
    return get(getIrisMac, locationId_);
}
int UsbUvcCtrlMac::setIris(long value, bool)
{
    return setIrisMac(locationId_, low32(value));
}

// Colour enable has no control here: an all-zero record, and a set that does nothing.
UVCParameter UsbUvcCtrlMac::getColorEnable()
{
    return UVCParameter{};
}
int UsbUvcCtrlMac::setColorEnable(long, bool)
{
    return 0;
}

UVCParameter UsbUvcCtrlMac::getWhiteBalance()
{
    return getAuto(getWhiteBalanceMac, locationId_);
}
UVCParameter UsbUvcCtrlMac::getExposure()
{
    return getAuto(getExposureMac, locationId_);
}
UVCParameter UsbUvcCtrlMac::getFocus()
{
    return getAuto(getFocusMac, locationId_);
}

// In manual mode the value is written at once and again 100 ms later. The returned status is that
// of the first write; the result of the second is discarded.
int UsbUvcCtrlMac::setWhiteBalance(long value, bool isAuto)
{
    const uint32_t v = low32(value);
    const int status = setWhiteBalanceMac(locationId_, v, isAuto ? 1 : 0);
    if (!isAuto) {
        // Some cameras settle the manual temperature only on a second write.
        const uint32_t location = locationId_;
        // Location and value are captured by copy, not through this, because the object may be
        // destroyed before the write is due.
        DelayedWrites::instance().after(std::chrono::milliseconds(100),
                                        [location, v] { setWhiteBalanceMac(location, v, 0); });
    }
    return status;
}

// With isAuto only the mode is written and value is not used. A manual call switches the mode
// first and then writes value.
int UsbUvcCtrlMac::setExposure(long value, bool isAuto)
{
    return setExposureMac(locationId_, low32(value), isAuto ? 1 : 0);
}

int UsbUvcCtrlMac::setFocus(long value, bool isAuto)
{
    return setFocusMac(locationId_, low32(value), isAuto ? 1 : 0);
}

// Writes the default of each control in the table that can be read, and returns 0 when those
// writes succeeded, -1 when one failed or there is no controller. A failure does not stop the
// loop, so the remaining controls are still reset.
int UsbUvcCtrlMac::cameraReset()
{
    const std::shared_ptr<UsbUvcMacHelper> helper = UsbUvcMacCache::shared().getUvcHelper(int32_t(locationId_));
    if (!helper->uvcController())
        return -1;
    using Get = UVCParameter (UsbUvcCtrlMac::*)();
    using Set = int (UsbUvcCtrlMac::*)(long, bool);
    // Pairs each getter with its setter, so one loop serves plain and automatic controls alike.
    // Power line frequency is not in the table, so a reset leaves it as it is.
    static const std::pair<Get, Set> kControls[] = {
        {&UsbUvcCtrlMac::getBrightness, &UsbUvcCtrlMac::setBrightness},
        {&UsbUvcCtrlMac::getContrast, &UsbUvcCtrlMac::setContrast},
        {&UsbUvcCtrlMac::getHue, &UsbUvcCtrlMac::setHue},
        {&UsbUvcCtrlMac::getSaturation, &UsbUvcCtrlMac::setSaturation},
        {&UsbUvcCtrlMac::getSharpness, &UsbUvcCtrlMac::setSharpness},
        {&UsbUvcCtrlMac::getGamma, &UsbUvcCtrlMac::setGamma},
        {&UsbUvcCtrlMac::getColorEnable, &UsbUvcCtrlMac::setColorEnable},
        {&UsbUvcCtrlMac::getWhiteBalance, &UsbUvcCtrlMac::setWhiteBalance},
        {&UsbUvcCtrlMac::getBacklightCompensation, &UsbUvcCtrlMac::setBacklightCompensation},
        {&UsbUvcCtrlMac::getGain, &UsbUvcCtrlMac::setGain},
        {&UsbUvcCtrlMac::getPan, &UsbUvcCtrlMac::setPan},
        {&UsbUvcCtrlMac::getTilt, &UsbUvcCtrlMac::setTilt},
        {&UsbUvcCtrlMac::getRoll, &UsbUvcCtrlMac::setRoll},
        {&UsbUvcCtrlMac::getZoom, &UsbUvcCtrlMac::setZoom},
        {&UsbUvcCtrlMac::getExposure, &UsbUvcCtrlMac::setExposure},
        {&UsbUvcCtrlMac::getIris, &UsbUvcCtrlMac::setIris},
        {&UsbUvcCtrlMac::getFocus, &UsbUvcCtrlMac::setFocus},
    };
    int status = 0;
    for (const auto& [getter, setter] : kControls) {
        const UVCParameter p = (this->*getter)();
        // A control the camera does not have is not reset; one it has must take its default.
        if (p.result != 0)
            continue;
        // The current mode is passed back unchanged: a control in automatic mode stays automatic
        // and its default value is not written, while one in manual mode gets the default.
        if ((this->*setter)(long(p.def), p.flags != 0) != 0)
            status = -1;
    }
    return status;
}

// The handler is stored in the controller of the cached helper, not in this object. An empty
// callback removes the handler, and without a controller the call has no effect.
void UsbUvcCtrlMac::setControlChangeCallback(std::function<void(UvcControlId)> callback)
{
    const std::shared_ptr<UsbUvcMacHelper> helper = UsbUvcMacCache::shared().getUvcHelper(int32_t(locationId_));
    if (!helper->uvcController())
        return;
    if (!callback) {
        helper->uvcController()->setChangeHandler(nullptr);
        return;
    }
    // The controller reports a row number, which is passed on unchanged as the control id.
    helper->uvcController()->setChangeHandler(
        [callback = std::move(callback)](size_t row) { callback(UvcControlId(row)); });
}

// Asking may create the helper, as any other first call does; without a controller the answer is
// false.
bool UsbUvcCtrlMac::isSystemChangeMonitorSupported()
{
    const std::shared_ptr<UsbUvcMacHelper> helper = UsbUvcMacCache::shared().getUvcHelper(int32_t(locationId_));
    return helper->uvcController() && helper->uvcController()->changeEventsSupported();
}

// Copies only the location id out of device, so the result does not depend on how long device
// lives.
std::shared_ptr<UsbUvcCtrl> UsbUvcCtrlFactory::createOne(const VnUsbDevice& device, long* /*error*/)
{
    return std::make_shared<UsbUvcCtrlMac>(device.locationId);
}
