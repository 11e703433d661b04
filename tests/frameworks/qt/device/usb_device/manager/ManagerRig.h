#pragma once

// A USB device manager over simulated USB, HID and audio backends, with a supported-
// device table of its own, its own long-press machine and (optionally) a manual clock.
// Plugs cameras, microphones and remote receivers, and records the manager's signals
// in arrival order with the thread each arrived on.

#include "RemoteInterpret.h"
#include "UsbDeviceManager.h"
#include "UsbHidCtrlFactory.h"
#include "UsbUvcMsgHandler.h"
#include "VnAudioPlatform.h"
#include "VnClock.h"
#include "VnHidTransport.h"
#include "VnSimAudioBackend.h"
#include "VnSimHidDevice.h"
#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rig {

constexpr quint16 kVid = 0x328F;
constexpr quint16 kCamPid = 0x0116;  // V2 camera, HID on usage page 0x0083
constexpr quint16 kCam2Pid = 0x0125;
constexpr quint16 kExcludedPid = 0x0EEE;
constexpr quint16 kRemotePid = 0x00DB;
constexpr quint16 kBadRemotePid = 0x0146;  // a remote row without usage page
constexpr quint16 kUsage = 0x0083;

inline UsbSupportDevice row(quint16 pid, UsbSupportKind kind, quint16 usage, quint16 proto, quint16 flags,
                            quint16 vid = kVid)
{
    UsbSupportDevice d;
    d.vendorId = vid;
    d.productId = pid;
    d.kind = quint16(kind);
    d.usagePage = usage;
    d.protocolVer = proto;
    d.flags = flags;
    return d;
}

inline QList<UsbSupportDevice> table()
{
    return {
        row(kCamPid, UsbSupportKind::Normal, kUsage, 2, SUPPORT_HID | SUPPORT_UPGRADE),
        row(kCam2Pid, UsbSupportKind::Normal, kUsage, 2, SUPPORT_HID),
        row(kExcludedPid, UsbSupportKind::Exclude, 0, 0, 0),
        row(kRemotePid, UsbSupportKind::Remote, kUsage, 2, SUPPORT_HID),
        row(kBadRemotePid, UsbSupportKind::Remote, 0, 2, SUPPORT_HID),
        row(0x7609, UsbSupportKind::Upgrade, 0, 0, 0, 0x1D6B),
    };
}

// One recorded signal: its name, its arguments as text, the thread it arrived on.
struct Event {
    QString name;
    QStringList args;
    QThread* thread = nullptr;
};

class Recorder {
public:
    explicit Recorder(UsbDeviceManager* m);
    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    QStringList names() const;
    int count(const QString& name) const;
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    void add(const char* name, QStringList args)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({QString::fromLatin1(name), std::move(args), QThread::currentThread()});
    }
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

class Rig {
public:
    // tweak may change the options before the manager is made. The rig's own UVC
    // worker (clock: the rig's) asks this manager.
    explicit Rig(vn::Clock clock = {}, UsbDeviceManager::HidOpener opener = {},
                 std::function<void(UsbDeviceManager::Options&)> tweak = {});
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A camera on the bus: walk entry with its video node and UVC control table, its HID
    // interface (served by a silent simulated device) and, when mic, its microphone.
    std::shared_ptr<vn::sim::SimHidDevice> plugCamera(quint16 pid, const std::string& serial, int port, bool mic = true,
                                                      bool hid = true);
    void unplugCamera(quint16 pid, const std::string& serial, int port, bool mic = true);
    void plugExcluded(const std::string& serial, int port);
    std::shared_ptr<vn::sim::SimHidDevice> plugRemote(quint16 pid, const std::string& pathId, int node);
    void unplugRemote(int node);
    void addForeignMic(uint32_t id, const std::string& name);

    UsbDeviceManager& manager() { return *manager_; }
    RemoteLongFsm& fsm() { return *fsm_; }
    UsbUvcMsgHandler& uvcHandler() { return *uvcHandler_; }
    // The record the manager holds for the camera with this serial; index 0 when none.
    VnUsbDevice camera(const std::string& serial);
    Recorder& recorder() { return *recorder_; }

    std::shared_ptr<vn::os::usb::SimUsbBackend> usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<vn::sim::SimAudioBackend> audio = std::make_shared<vn::sim::SimAudioBackend>();
    std::shared_ptr<vn::sim::SimHidBackend> hid = std::make_shared<vn::sim::SimHidBackend>();
    std::shared_ptr<vn::sim::SimUvcBackend> uvc = std::make_shared<vn::sim::SimUvcBackend>();

private:
    std::shared_ptr<vn::os::usb::UsbBackend> previousUsb_;
    std::shared_ptr<vn::os::audio::AudioBackend> previousAudio_;
    std::shared_ptr<vn::os::hid::HidBackend> previousHid_;
    std::shared_ptr<vn::os::uvc::UvcBackend> previousUvc_;
    std::unique_ptr<RemoteLongFsm> fsm_;
    std::atomic<UsbDeviceManager*> managerPtr_{nullptr};
    std::unique_ptr<UsbUvcMsgHandler> uvcHandler_;
    std::unique_ptr<UsbDeviceManager> manager_;
    std::unique_ptr<Recorder> recorder_;
};

inline uint32_t micId(int port)
{
    return uint32_t(100 + port);
}

}  // namespace rig
