/*
 * Assembles the surroundings a HidConfigManage needs and gives tests control over cameras, replies
 * and time. A test plugs its cameras, calls make and then sends requests, which travel through a
 * camera's channel to the simulated device. Answers wait in a queue until a 1 ms timer on the test
 * thread takes them, so they arrive only while events are processed; inject skips the channel and
 * the queue. Managers that work with time read a manual clock, which a test moves with advance.
 */
#pragma once

// HidConfigManage over simulated HID cameras: each camera has its USB record, a real
// HID channel over a simulated device, and its replies come back as the USB manager's
// hidDataRecvSig. The channel's read thread hands them over through a standard mutex
// (visible to the thread checker, unlike Qt's event queue) and the test thread emits
// them.

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VideoDeviceManage.h"
#include "VnClock.h"
#include "VnDeviceUpgradeManager.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using vn::sim::Bytes;

// The five signals of the USB device manager that HidConfigManage listens to.
class FakeUsbSignals : public QObject {
    Q_OBJECT
signals:
    // Data and length travel separately, which lets a test claim a length that differs from the
    // bytes it delivers.
    void hidDataRecvSig(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length);
    void deviceRemovedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realProductId);
    void hidChannelLostSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId, QString reason);
    void hidChannelRestoredSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId);
    void hidChannelUnavailableSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId);
};

// Reads the per-device containers.
struct HidConfigProbe {
    // The accessors return references, so a test can seed a container as well as inspect it. They
    // refer into one manager and end with it, for instance when make is called again.
    static QSet<QString>& ready(HidConfigManage& m) { return m.hidReadyDevices_; }
    static QSet<QString>& pending(HidConfigManage& m) { return m.hidReadyPending_; }
    static QMap<QString, int>& attempts(HidConfigManage& m) { return m.hidReadyAttempts_; }
    // Weak pointers, so a waiting entry doesn't keep a channel alive.
    static QHash<QString, std::weak_ptr<UsbHidCtrl>>& deferred(HidConfigManage& m) { return m.deferredHidConfigs_; }
    // The tests seed this with the device key plus "#" and a number, as in key + "#0", not with
    // the plain device key as in the sets.
    static QMap<QString, int>& firmwareQueries(HidConfigManage& m) { return m.firmwareVerQueries_; }
    static QSet<QString>& modeReadback(HidConfigManage& m) { return m.modeReadbackKeys_; }
    static QSet<QString>& standbyPoll(HidConfigManage& m) { return m.standbyModePollKeys_; }
    static QMap<QString, HidConfigManage::RollAxisReadbackState>& rollReadbacks(HidConfigManage& m)
    {
        return m.rollAxisReadbacks_;
    }
    static QSet<QString>& limitPoll(HidConfigManage& m) { return m.gimbalLimitPollKeys_; }
    // Waits for the motor-position queries and handles their replies.
    static void settleMotorQueries(HidConfigManage& m)
    {
        // The pool may not exist, hence the check. Waiting comes before processEvents because the
        // workers' results are handled on this thread; the other way round, replies finished
        // during the wait would stay queued.
        if (m.motorQueries_)
            m.motorQueries_->waitForDone();
        QCoreApplication::processEvents();
    }
    static QMap<QString, ObjectTrackMode>& trackModes(HidConfigManage& m) { return m.objectTrackModes_; }
    static QHash<QString, quint64>& resetAck(HidConfigManage& m) { return m.resetAckPendingKeys_; }
};

// The mutex guards devices: plug appends under it, and the getter returns a copy, so a caller can
// walk the list without holding the lock.
class RigUsb : public RegistryUsbSource {
public:
    QList<VnUsbDevice> usbDevices() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return devices;
    }
    bool hasHidChannel(const VnUsbDevice&) override { return true; }
    // Hands out no channel. In this rig the manager gets its channels from the hidCtrl option that
    // make sets.
    std::shared_ptr<UsbHidCtrl> usbHidCtrl(const VnUsbDevice&) override { return {}; }
    std::mutex mutex;
    QList<VnUsbDevice> devices;
};

// Holds both ends of one connection: device and camera are the simulated side, ctrl is the host's
// channel. The key is the one the registry and the manager's calls use.
struct RigCamera {
    VnUsbDevice usb;
    QString key;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    std::shared_ptr<vn::sim::SimHidCamera> camera;
    std::shared_ptr<UsbHidCtrl> ctrl;
    int protocol = 0;
    std::string path;
};

class HidRigWorld {
public:
    // Shared by all plugged cameras, so the receive queue doesn't have to store it and
    // relayReceived can fill it in.
    static constexpr quint16 kVid = 0x328F;

    HidRigWorld()
    {
        SupportDeviceConfig::initSupportDeviceConfig();
        // The provider is set through a static function and so outlives this object unless
        // cleared; the destructor clears it. Rigs therefore have to follow one another and not
        // overlap.
        VnHidCmdHelper::setHidProtocolVerProvider(
            [](quint16 vid, quint16 pid) { return SupportDeviceConfig::getHidProtocolVer(vid, pid); });
        registry = std::make_unique<VideoDeviceManage>(
            VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr, usb, {}});
        // Takes a plain pointer to the registry. The registry is declared before control and hid,
        // so it is destroyed after both.
        control = std::make_unique<DeviceControlManage>(registry.get());
        upgrade = std::make_unique<VnDeviceUpgradeManager>(clock.clock());
        relay.setInterval(1);
        QObject::connect(&relay, &QTimer::timeout, [this] { relayReceived(); });
        relay.start();
    }
    ~HidRigWorld()
    {
        // The timer stops first, so nothing is relayed during teardown. Channels and manager are
        // then released while rxMutex, received and usbSignals still exist, because a channel's
        // callback locks the first and writes to the second.
        relay.stop();
        for (auto& c : cameras)
            c.ctrl.reset();
        hid.reset();
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }

    // Makes the manager; tweak may change its options first.
    HidConfigManage& make(std::function<void(HidConfigManage::Options&)> tweak = {})
    {
        HidConfigManage::Options o;
        o.registry = registry.get();
        o.control = control.get();
        o.upgrade = upgrade.get();
        o.clock = clock.clock();
        o.usbDevices = [this] { return usb->usbDevices(); };
        o.hidCtrl = [this](const VnUsbDevice& d) -> std::shared_ptr<UsbHidCtrl> {
            // Matches product id and serial number, so two cameras that share both would resolve
            // to the one plugged first. The channel is looked up at each call, which means a
            // replaced ctrl is found without making a new manager.
            for (auto& c : cameras)
                if (c.usb.productId == d.productId && c.usb.serialNumber == d.serialNumber)
                    return c.ctrl;
            return nullptr;
        };
        // Reads the flag at call time, so a test can change updateRoot after make.
        o.isUpdateRoot = [this] { return updateRoot; };
        // Runs after the defaults are set, so it can replace any of them, and before the manager
        // is built from them.
        if (tweak)
            tweak(o);
        // A second call destroys the previous manager, and references to it become invalid.
        hid = std::make_unique<HidConfigManage>(o);
        hid->attachUsbSignals(&usbSignals);
        return *hid;
    }

    // A camera on USB with its HID channel and its registry record.
    RigCamera& plug(quint16 pid, vn::sim::SimCameraState model, const std::string& sn = "SN-1", quint32 index = 1,
                    bool inRegistry = true)
    {
        RigCamera c;
        c.usb = VnUsbDevice(kVid, pid, sn, "maker", "cam");
        c.usb.index = index;
        c.key = VideoDeviceManage::generateUniqueSn(kVid, pid, QString::fromStdString(sn), 0);
        c.protocol = model.protocol;
        // Numbers start at 10 and grow with the cameras held: the first gets hidraw10, the third
        // hidraw12. No two collide, since cameras are never removed.
        c.path = "/dev/hidraw" + std::to_string(cameras.size() + 10);
        c.device = backend.addDevice(c.path, kVid, pid, std::wstring(sn.begin(), sn.end()), 0xFF00);
        c.camera = std::make_shared<vn::sim::SimHidCamera>(std::move(model));
        // The camera is attached before the channel opens, so there is something to answer the
        // very first report.
        c.camera->attach(c.device);
        const QString qsn = QString::fromStdString(sn);
        c.ctrl = openChannel(c);
        {
            std::lock_guard<std::mutex> lock(usb->mutex);
            usb->devices.append(c.usb);
        }
        // The record gets a USB connection type but no connected state. Tests that need that state
        // use plugConnected.
        if (inRegistry) {
            VideoDeviceInfo info;
            info.setDeviceKey(c.key);
            info.setDeviceType(toDeviceType(pid));
            info.setProductId(pid);
            info.setDeviceSn(qsn);
            info.setDeviceIndex(index);
            info.setConnectedType(USB_CONNECTED);
            registry->addVideoDevice(info);
        }
        cameras.push_back(std::move(c));
        return cameras.back();
    }

    // A new HID channel to the camera, as a rebuild of its channel makes one.
    std::shared_ptr<UsbHidCtrl> openChannel(const RigCamera& c)
    {
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        // Stays null for a protocol other than 1 or 2, as for the legacy models.
        std::shared_ptr<VnHidCmdRecvFsm> fsm;
        if (c.protocol == 2)
            fsm = std::make_shared<VnHidCmdV2RecvFsm>();
        else if (c.protocol == 1)
            fsm = std::make_shared<VnHidCmdV1RecvFsm>();
        // Copied for the callback because plug passes a local RigCamera that is moved away
        // afterwards; a captured reference would dangle.
        const quint16 pid = c.usb.productId;
        const std::string sn = c.usb.serialNumber;
        return UsbHidCtrlFactory::fromDevice(
            backend.openPath(c.path), fsm,
            [this, pid, sn](quint16, quint16, std::string, const char* data, size_t len) {
                std::lock_guard<std::mutex> lock(rxMutex);
                received.push_back({pid, sn, std::string(data, len)});
            },
            {}, timing);
    }

    // A camera plugged in as above whose registry record is connected over USB.
    RigCamera& plugConnected(quint16 pid, vn::sim::SimCameraState model, const std::string& sn = "SN-1",
                             quint32 index = 1)
    {
        // Passes false so that plug adds no record. The registry then sees one record that is
        // connected from the start, not an added one that changes later.
        auto& c = plug(pid, std::move(model), sn, index, false);
        VideoDeviceInfo info;
        info.setDeviceKey(c.key);
        info.setDeviceType(toDeviceType(pid));
        info.setProductId(pid);
        info.setDeviceSn(QString::fromStdString(sn));
        info.setDeviceIndex(index);
        info.setConnectedType(USB_CONNECTED);
        info.setConnectedSta(CONNECTED_STA_CONNECTED);
        registry->addVideoDevice(info);
        return c;
    }

    // Emits what the channels received, on the test thread.
    void relayReceived()
    {
        std::deque<Received> batch;
        {
            // The batch is swapped out under the lock and emitted after it is released. Slots may
            // send new requests, and the read thread must be able to queue their answers
            // meanwhile.
            std::lock_guard<std::mutex> lock(rxMutex);
            batch.swap(received);
        }
        for (const Received& r : batch)
            emit usbSignals.hidDataRecvSig(kVid, r.pid, QString::fromStdString(r.sn),
                                           QByteArray(r.bytes.data(), qsizetype(r.bytes.size())), r.bytes.size());
    }

    // Injects a reply as the USB manager would deliver it.
    void inject(const RigCamera& c, const Bytes& bytes, size_t length = size_t(-1))
    {
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        // The default size_t(-1) means the true size. Any other value is passed on as claimed: 300
        // with nine bytes of data reaches the manager as exactly that.
        emit usbSignals.hidDataRecvSig(kVid, c.usb.productId, QString::fromStdString(c.usb.serialNumber), data,
                                       length == size_t(-1) ? bytes.size() : length);
        QCoreApplication::processEvents();
    }

    // Requests the camera decoded with this head (type byte whole).
    static int countHead(const RigCamera& c, const Bytes& head)
    {
        // Compares the whole head, so a request to a sub-unit such as {9, 0x21, 0, 3} doesn't
        // count for {9, 1, 0, 3}.
        int n = 0;
        for (const auto& r : c.camera->requests())
            n += r.head == head ? 1 : 0;
        return n;
    }
    static bool waitHead(const RigCamera& c, const Bytes& head, int count, int timeoutMs = 3000)
    {
        // Succeeds at count or more. To prove that nothing extra was sent, a test calls countHead
        // afterwards.
        return vn::test::waitUntil([&] { return countHead(c, head) >= count; }, timeoutMs);
    }
    // Moves the manual clock, letting queued work and replies run first.
    void advance(qint64 ms)
    {
        // The first settle lets work already queued arm its timers at the old time; the second
        // handles what the step made due. Without the first, a deadline could be counted from the
        // new time.
        settle();
        clock.advance(ms);
        settle();
    }
    // Runs what is queued, the motor-position queries on their worker included.
    void settle()
    {
        QCoreApplication::processEvents();
        // The manager is null until make has run.
        if (hid)
            HidConfigProbe::settleMotorQueries(*hid);
    }

    std::optional<VideoDeviceInfo> record(const RigCamera& c) const { return registry->findVideoDeviceByKey(c.key); }

    // Owns its bytes, since it outlives the channel callback that filled it.
    struct Received {
        quint16 pid;
        std::string sn;
        std::string bytes;
    };
    std::mutex rxMutex;
    std::deque<Received> received;
    QTimer relay;
    QTemporaryDir dir;
    vn::ManualClock clock;
    std::shared_ptr<RigUsb> usb = std::make_shared<RigUsb>();
    vn::sim::SimHidBackend backend;
    FakeUsbSignals usbSignals;
    std::unique_ptr<VideoDeviceManage> registry;
    std::unique_ptr<DeviceControlManage> control;
    std::unique_ptr<VnDeviceUpgradeManager> upgrade;
    std::unique_ptr<HidConfigManage> hid;
    std::deque<RigCamera> cameras;  // references stay valid
    bool updateRoot = false;
};

// A V2 reply message in one report: head, index 0, total and chunk length, payload.
inline Bytes v2Reply(Bytes head, const Bytes& payload)
{
    // A one-byte payload makes 4 + 1 + 2 + 1 + 1 = 9 bytes. The total is 16 bits, low byte first,
    // but the chunk length is one byte: 256 payload bytes give a total of 0, 1 and a chunk length
    // of 0, in 264 bytes.
    Bytes r = head;
    r.resize(4);
    r.push_back(0);
    r.push_back(quint8(payload.size()));
    r.push_back(quint8(payload.size() >> 8));
    r.push_back(quint8(payload.size()));
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}
