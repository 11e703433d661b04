#include "UsbUvcMsgHandler.h"

#include "UsbDeviceManager.h"
#include "VnThreadName.h"

#include <QDebug>

#include <cstdlib>

namespace {

UVCParameter getOf(UsbUvcCtrl& c, UvcKind kind)
{
    switch (kind) {
    case UvcKind::Brightness: return c.getBrightness();
    case UvcKind::Contrast: return c.getContrast();
    case UvcKind::Hue: return c.getHue();
    case UvcKind::Saturation: return c.getSaturation();
    case UvcKind::Sharpness: return c.getSharpness();
    case UvcKind::Gamma: return c.getGamma();
    case UvcKind::ColorEnable: return c.getColorEnable();
    case UvcKind::WhiteBalance: return c.getWhiteBalance();
    case UvcKind::BacklightCompensation: return c.getBacklightCompensation();
    case UvcKind::Gain: return c.getGain();
    case UvcKind::PowerLineFrequency: return c.getPowerLineFrequency();
    case UvcKind::Pan: return c.getPan();
    case UvcKind::Tilt: return c.getTilt();
    case UvcKind::Roll: return c.getRoll();
    case UvcKind::Zoom: return c.getZoom();
    case UvcKind::Exposure: return c.getExposure();
    case UvcKind::Iris: return c.getIris();
    case UvcKind::Focus: return c.getFocus();
    case UvcKind::None: break;
    }
    UVCParameter none;
    none.result = -1;
    return none;
}

qint64 setOf(UsbUvcCtrl& c, UvcKind kind, qint64 val, bool isAuto)
{
    const long v = long(val);
    switch (kind) {
    case UvcKind::Brightness: return c.setBrightness(v, isAuto);
    case UvcKind::Contrast: return c.setContrast(v, isAuto);
    case UvcKind::Hue: return c.setHue(v, isAuto);
    case UvcKind::Saturation: return c.setSaturation(v, isAuto);
    case UvcKind::Sharpness: return c.setSharpness(v, isAuto);
    case UvcKind::Gamma: return c.setGamma(v, isAuto);
    case UvcKind::ColorEnable: return c.setColorEnable(v, isAuto);
    case UvcKind::WhiteBalance: return c.setWhiteBalance(v, isAuto);
    case UvcKind::BacklightCompensation: return c.setBacklightCompensation(v, isAuto);
    case UvcKind::Gain: return c.setGain(v, isAuto);
    case UvcKind::PowerLineFrequency: return c.setPowerLineFrequency(v, isAuto);
    case UvcKind::Pan: return c.setPan(v, isAuto);
    case UvcKind::Tilt: return c.setTilt(v, isAuto);
    case UvcKind::Roll: return c.setRoll(v, isAuto);
    case UvcKind::Zoom: return c.setZoom(v, isAuto);
    case UvcKind::Exposure: return c.setExposure(v, isAuto);
    case UvcKind::Iris: return c.setIris(v, isAuto);
    case UvcKind::Focus: return c.setFocus(v, isAuto);
    case UvcKind::None: break;
    }
    return -1;
}

bool validKind(UvcKind kind)
{
    return quint16(kind) >= 1 && quint16(kind) <= 18;
}

// Pan, tilt, roll and focus are not read back after a set.
bool verifiedAfterSet(UvcKind kind)
{
    const quint16 k = quint16(kind);
    return (k >= 1 && k <= 11) || (k >= 15 && k <= 17);
}

}  // namespace

UsbUvcMsgHandler::Hooks UsbUvcMsgHandler::processHooks()
{
    UsbUvcMsgHandler::Hooks h;
    h.deviceByIndex = [](quint32 index, VnUsbDevice& out) {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getDeviceByIndex(index, out) : -1;
    };
    h.uvcCtrl = [](const VnUsbDevice& device) -> std::shared_ptr<UsbUvcCtrl> {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getUsbUvcCtrl(device, nullptr) : nullptr;
    };
    h.invalidateUvcCtrl = [](const VnUsbDevice& device) {
        if (UsbDeviceManager* m = UsbDeviceManager::instance())
            m->invalidateUvcCtrl(device);
    };
    return h;
}

QString UvcMsg::toString() const
{
    return QStringLiteral("UvcMsg(type: %1, msg: %2, begin: %3, end: %4, repeat: %5, val: %6, isAuto: %7, source: %8)")
        .arg(quint16(type))
        .arg(quint16(msg))
        .arg(begin)
        .arg(end)
        .arg(repeat)
        .arg(val)
        .arg(isAuto ? 1 : 0)
        .arg(quint8(source));
}

namespace {

UsbUvcMsgHandler* makeHandler()
{
    return new UsbUvcMsgHandler(UsbUvcMsgHandler::processHooks());
}

constinit vn::Installed<UsbUvcMsgHandler> g_installed{"UsbUvcMsgHandler", &makeHandler};

}  // namespace

UsbUvcMsgHandler* UsbUvcMsgHandler::getInstance()
{
    return g_installed.get();
}

vn::Installed<UsbUvcMsgHandler>& UsbUvcMsgHandler::installed()
{
    return g_installed;
}

UsbUvcMsgHandler::UsbUvcMsgHandler(Hooks hooks) : hooks_(std::move(hooks))
{
    worker_ = std::thread([this] { msgHandleLoop(); });
    relay_ = std::thread([this] { msgHandleNotify(); });
}

UsbUvcMsgHandler::~UsbUvcMsgHandler()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        msgCond_.notify_one();
        notifyCond_.notify_one();
    }
    if (worker_.joinable())
        worker_.join();
    if (relay_.joinable())
        relay_.join();
}

quint32 UsbUvcMsgHandler::nowMs() const
{
    return quint32(quint64(hooks_.clock.nowMs()));
}

void UsbUvcMsgHandler::setCallback(Callback callback)
{
    std::unique_lock<std::shared_mutex> gate(hookGate_);
    callback_ = std::move(callback);
    attached_ = true;
}

void UsbUvcMsgHandler::detach()
{
    std::unique_lock<std::shared_mutex> gate(hookGate_);
    callback_ = nullptr;
    attached_ = false;
}

int UsbUvcMsgHandler::sendMsg(const VnUsbDevice& device, UvcType type, UvcKind kind, qint64 val, bool isAuto,
                              UvcParamSource source)
{
    if (!running_)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const int ret = sendMsgInner(device, type, kind, val, isAuto, source);
    if (ret == 0)
        msgCond_.notify_one();
    return ret;
}

int UsbUvcMsgHandler::sendMsgInner(const VnUsbDevice& device, UvcType type, UvcKind kind, qint64 val, bool isAuto,
                                   UvcParamSource source)
{
    auto it = slots_.find(device.index);
    if (it == slots_.end()) {
        if (int(slots_.size()) >= MAX_DEVICE_NUM) {
            qWarning() << "[UvcMsg] device map is full, drop msg, MAX_DEVICE_NUM:" << MAX_DEVICE_NUM
                       << "| deviceIndex:" << device.index << "| uvcKind:" << quint16(kind);
            return -1;
        }
        std::array<bool, MAX_DEVICE_NUM> used{};
        for (const auto& [index, slot] : slots_)
            used[size_t(slot)] = true;
        int slot = 0;
        while (used[size_t(slot)])
            ++slot;
        it = slots_.emplace(device.index, slot).first;
    }
    Queue& queue = queues_[size_t(it->second)];
    const quint32 now = nowMs();
    if (type == UvcType::Set) {
        if (!queue.empty() && queue.back().type == UvcType::Set && queue.back().msg == kind) {
            UvcMsg& last = queue.back();
            last.val = val;
            last.isAuto = isAuto;
            last.end = now;
            ++last.repeat;
            return 0;
        }
    } else if (type == UvcType::Get) {
        for (auto m = queue.rbegin(); m != queue.rend(); ++m) {
            if (m->type != UvcType::Get || m->msg != kind)
                continue;
            if (quint32(now - m->begin) <= 4) {
                UvcMsg merged = *m;
                queue.erase(std::next(m).base());
                merged.end = now;
                ++merged.repeat;
                queue.push_back(merged);
                return 0;
            }
            break;
        }
    }
    queue.push_back(UvcMsg{type, kind, now, now, 0, val, isAuto, source});
    return 0;
}

void UsbUvcMsgHandler::onDeviceRemove(const VnUsbDevice& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = slots_.find(device.index);
    if (it == slots_.end())
        return;
    queues_[size_t(it->second)].clear();
    slots_.erase(it);
}

void UsbUvcMsgHandler::msgHandleLoop()
{
    vnSetThreadName("[USB][UvcMsgHandler Loop]");
    std::unordered_map<quint32, int> slotMap;
    std::array<Queue, MAX_DEVICE_NUM> queues;
    while (running_) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            msgCond_.wait(lock, [this] {
                if (!running_)
                    return true;
                for (const Queue& q : queues_) {
                    if (!q.empty())
                        return true;
                }
                return false;
            });
            if (!running_)
                return;
            slotMap = slots_;
            for (size_t i = 0; i < queues_.size(); ++i) {
                queues[i].clear();
                queues[i].swap(queues_[i]);
            }
        }
        bool followed = false;
        for (const auto& [index, slot] : slotMap) {
            if (!running_)
                break;
            if (slot < 0 || slot >= MAX_DEVICE_NUM || queues[size_t(slot)].empty())
                continue;
            Queue followUps;
            {
                std::shared_lock<std::shared_mutex> gate(hookGate_);
                if (attached_)
                    processDevice(index, queues[size_t(slot)], followUps);
            }
            queues[size_t(slot)].clear();
            if (followUps.empty())
                continue;
            VnUsbDevice device;
            device.index = index;
            std::lock_guard<std::mutex> lock(mutex_);
            for (const UvcMsg& f : followUps)
                sendMsgInner(device, f.type, f.msg, f.val, f.isAuto, f.source);
            followed = true;
        }
        if (followed) {
            std::lock_guard<std::mutex> lock(mutex_);
            notifyCond_.notify_one();
        }
    }
}

void UsbUvcMsgHandler::msgHandleNotify()
{
    vnSetThreadName("[USB][UvcMsgHandler Notify]");
    while (running_) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!running_)
            return;
        notifyCond_.wait(lock);
        if (running_)
            msgCond_.notify_one();
    }
}

void UsbUvcMsgHandler::processDevice(quint32 index, const Queue& queue, Queue& followUps)
{
    VnUsbDevice device;
    const int found = hooks_.deviceByIndex ? hooks_.deviceByIndex(index, device) : -1;
    if (found != 0) {
        qWarning() << "[UvcMsg] drop" << queue.size() << "msg(s), getDeviceByIndex failed, ret:" << found
                   << "| deviceIndex:" << index;
        return;
    }
    std::shared_ptr<UsbUvcCtrl> ctrl = hooks_.uvcCtrl ? hooks_.uvcCtrl(device) : nullptr;
    if (!ctrl) {
        qWarning().noquote() << "[UvcMsg] drop" << queue.size() << "msg(s), UsbUvcCtrl is null, deviceIndex:" << index
                             << "| device:" << QString::fromStdString(device.toString());
        return;
    }
    for (const UvcMsg& m : queue) {
        if (!running_)
            return;
        qInfo().noquote() << "Msg in queue:" << m.toString();
        if (m.type != UvcType::Get && m.type != UvcType::Set)
            continue;
        if (!validKind(m.msg)) {
            qWarning() << "[UvcMsg] skip msg of unknown uvcKind:" << quint16(m.msg) << "| deviceIndex:" << index;
            continue;
        }
        if (m.type == UvcType::Get) {
            const UVCParameter param = getOf(*ctrl, m.msg);
            if (callback_)
                callback_(device, m.msg, param, m.source);
            continue;
        }
        const qint64 hr = setOf(*ctrl, m.msg, m.val, m.isAuto);
        followUps.push_back(UvcMsg{UvcType::Get, m.msg, 0, 0, 0, 0, false, m.source});
        if (hr != 0) {
            qWarning() << "[UvcMsg] SET failed, hr:" << hr << "| deviceIndex:" << index
                       << "| uvcKind:" << quint16(m.msg) << "| val:" << m.val
                       << "| isAuto:" << (m.isAuto ? "true" : "false") << "| source:" << quint8(m.source);
            continue;
        }
        if (m.isAuto || !verifiedAfterSet(m.msg))
            continue;
        auto verify = [&](UsbUvcCtrl& c, bool retried) {
            const UVCParameter read = getOf(c, m.msg);
            const qint64 tolerance = read.step >= 2 ? read.step : 1;
            if (std::llabs(read.val - m.val) <= tolerance) {
                qInfo() << "[UvcMsg] SET verified | deviceIndex:" << index << "| uvcKind:" << quint16(m.msg)
                        << "| want:" << m.val << "| read:" << read.val;
                return true;
            }
            if (retried)
                qWarning() << "[UvcMsg] SET retry not applied (readback mismatch) | deviceIndex:" << index
                           << "| uvcKind:" << quint16(m.msg) << "| want:" << m.val << "| read:" << read.val
                           << "| step:" << read.step;
            else
                qWarning() << "[UvcMsg] SET not applied (readback mismatch), rebuild and retry | deviceIndex:" << index
                           << "| uvcKind:" << quint16(m.msg) << "| want:" << m.val << "| read:" << read.val
                           << "| step:" << read.step;
            return false;
        };
        if (verify(*ctrl, false))
            continue;
        // The control may be stale (the camera came back under the same record): take
        // a new one and try the set once more.
        if (hooks_.invalidateUvcCtrl)
            hooks_.invalidateUvcCtrl(device);
        ctrl = hooks_.uvcCtrl ? hooks_.uvcCtrl(device) : nullptr;
        if (!ctrl) {
            qWarning() << "[UvcMsg] pUvcCtrl is null, drop remained msgs | deviceIndex:" << index;
            return;
        }
        const qint64 again = setOf(*ctrl, m.msg, m.val, m.isAuto);
        if (again != 0) {
            qWarning() << "[UvcMsg] SET failed, hr:" << again << "| deviceIndex:" << index
                       << "| uvcKind:" << quint16(m.msg) << "| val:" << m.val << "| isAuto:"
                       << "false"
                       << "| source:" << quint8(m.source);
            continue;
        }
        verify(*ctrl, true);
    }
}
