/*
 * Builds a working device manager on simulated USB, audio, HID and UVC backends and turns its
 * signals into text events that tests can compare. The constructor swaps the backends in, then
 * makes the long-press machine, the UVC handler, the manager and the recorder in that order; the
 * destructor takes them down and puts the earlier backends back. The plug and unplug helpers
 * change only the simulators, so what the manager makes of a change is seen through its own
 * queries and the recorder.
 */
#include "ManagerRig.h"

namespace rig {

namespace {
// The qint64 parameter holds each quint16, quint32 and qint32 signal argument without loss, so one
// helper serves them all.
QString n(qint64 v)
{
    return QString::number(v);
}
}  // namespace

Recorder::Recorder(UsbDeviceManager* m)
{
    using M = UsbDeviceManager;
    // Using m as the context object makes a signal emitted from another thread queue to m's
    // thread, so such events are recorded only once that thread's event loop runs.
    QObject::connect(m, &M::deviceAddedSig, m,
                     [this](quint16 v, quint16 p, QString sn, quint32 i, QString pr, quint16 r) {
                         add("deviceAdded", {n(v), n(p), sn, n(i), pr, n(r)});
                     });
    QObject::connect(m, &M::deviceRemovedSig, m, [this](quint16 v, quint16 p, QString sn, quint32 i, quint16 r) {
        add("deviceRemoved", {n(v), n(p), sn, n(i), n(r)});
    });
    QObject::connect(m, &M::deviceListChanged, m, [this] { add("deviceListChanged", {}); });
    QObject::connect(m, &M::excludedDeviceAddedSig, m, [this](quint16 v, quint16 p, QString sn) {
        add("excludedAdded", {n(v), n(p), sn});
    });
    QObject::connect(m, &M::excludedDeviceRemovedSig, m, [this](quint16 v, quint16 p, QString sn) {
        add("excludedRemoved", {n(v), n(p), sn});
    });
    QObject::connect(m, &M::micAddedSig, m, [this](quint16 v, quint16 p, QString sn, quint32 i, quint32 f) {
        add("micAdded", {n(v), n(p), sn, n(i), n(f)});
    });
    QObject::connect(m, &M::micRemovedSig, m, [this](quint16 v, quint16 p, QString sn, quint32 i, quint32 f) {
        add("micRemoved", {n(v), n(p), sn, n(i), n(f)});
    });
    QObject::connect(m, &M::micDeviceListChanged, m, [this] { add("micListChanged", {}); });
    QObject::connect(m, &M::firstMicEnumDone, m, [this] { add("firstMicEnumDone", {}); });
    QObject::connect(m, &M::remoteAddedSig, m, [this](quint16 v, quint16 p, QString sn, quint32 i) {
        add("remoteAdded", {n(v), n(p), sn, n(i)});
    });
    QObject::connect(m, &M::remoteRemovedSig, m, [this](quint16 v, quint16 p, QString sn, quint32 i) {
        add("remoteRemoved", {n(v), n(p), sn, n(i)});
    });
    QObject::connect(m, &M::remoteEventSig, m, [this](quint16 v, quint16 p, QString sn, qint32 k, qint32 val) {
        add("remoteEvent", {n(v), n(p), sn, n(k), n(val)});
    });
    QObject::connect(m, &M::remoteLongSig, m, [this](quint16 v, quint16 p, QString sn, qint32 k) {
        add("remoteLong", {n(v), n(p), sn, n(k)});
    });
    QObject::connect(m, &M::remoteRepeatSig, m, [this](quint16 v, quint16 p, QString sn, qint32 k) {
        add("remoteRepeat", {n(v), n(p), sn, n(k)});
    });
    QObject::connect(m, &M::hidDataRecvSig, m, [this](quint16 v, quint16 p, QString sn, QByteArray d, size_t len) {
        // The payload is stored as hex so that binary data compares as text: bytes 01 AB become
        // "01ab". The reported length is kept beside it, so a mismatch with the payload size stays
        // visible.
        add("hidData", {n(v), n(p), sn, QString::fromLatin1(d.toHex()), n(qint64(len))});
    });
    QObject::connect(m, &M::hidChannelLostSig, m, [this](quint16 v, quint16 p, QString sn, quint16 r, QString why) {
        add("hidLost", {n(v), n(p), sn, n(r), why});
    });
    QObject::connect(m, &M::hidChannelRestoredSig, m, [this](quint16 v, quint16 p, QString sn, quint16 r) {
        add("hidRestored", {n(v), n(p), sn, n(r)});
    });
    QObject::connect(m, &M::hidChannelUnavailableSig, m, [this](quint16 v, quint16 p, QString sn, quint16 r) {
        add("hidUnavailable", {n(v), n(p), sn, n(r)});
    });
    QObject::connect(m, &M::deviceRemovedManuallySig, m,
                     [this](quint16 v, quint16 p, QString sn, quint32 i, quint16 r) {
                         add("deviceRemovedManually", {n(v), n(p), sn, n(i), n(r)});
                     });
}

QStringList Recorder::names() const
{
    QStringList out;
    // events() returns a copy taken under the lock, so signals arriving during the loop do not
    // disturb it.
    for (const Event& e : events())
        out << e.name;
    return out;
}

int Recorder::count(const QString& name) const
{
    return int(names().count(name));
}

Rig::Rig(vn::Clock clock, UsbDeviceManager::HidOpener opener, std::function<void(UsbDeviceManager::Options&)> tweak)
{
    // The simulators go in before anything that may use a backend is made. Each call hands back
    // the backend it replaced, which the destructor needs; rigs that overlap must therefore end in
    // reverse order of creation.
    previousUsb_ = vn::os::usb::setUsbBackend(usb);
    previousAudio_ = vn::os::audio::setAudioBackend(audio);
    previousHid_ = vn::os::hid::setHidBackend(hid);
    previousUvc_ = vn::os::uvc::setUvcBackend(uvc);
    fsm_ = std::make_unique<RemoteLongFsm>(clock);
    UsbUvcMsgHandler::Hooks hooks;
    hooks.clock = clock;
    // The handler is made before the manager because the options need its address, so the hooks
    // look the manager up at call time. Until managerPtr_ is set they answer -1, null or do
    // nothing. The pointer is atomic because the hooks may run on the worker's thread.
    hooks.deviceByIndex = [this](quint32 index, VnUsbDevice& out) {
        UsbDeviceManager* m = managerPtr_.load();
        return m ? m->getDeviceByIndex(index, out) : -1;
    };
    hooks.uvcCtrl = [this](const VnUsbDevice& device) -> std::shared_ptr<UsbUvcCtrl> {
        UsbDeviceManager* m = managerPtr_.load();
        return m ? m->getUsbUvcCtrl(device, nullptr) : nullptr;
    };
    hooks.invalidateUvcCtrl = [this](const VnUsbDevice& device) {
        if (UsbDeviceManager* m = managerPtr_.load())
            m->invalidateUvcCtrl(device);
    };
    uvcHandler_ = std::make_unique<UsbUvcMsgHandler>(std::move(hooks));
    UsbDeviceManager::Options options;
    options.clock = clock;
    options.hidOpener = std::move(opener);
    // The options carry plain pointers to fsm_ and uvcHandler_; the rig owns both and must keep
    // them alive longer than the manager.
    options.remoteFsm = fsm_.get();
    options.watchVideoInputs = false;
    options.uvcHandler = uvcHandler_.get();
    // Runs after the defaults are filled in, so it can override any of them. The long-press
    // machine and the UVC handler already have their clock, so changing options.clock here does
    // not reach them.
    if (tweak)
        tweak(options);
    manager_ = std::make_unique<UsbDeviceManager>(options);
    managerPtr_ = manager_.get();
    manager_->addSupportDevice(table());
    // Connected after the support table is loaded, so signals emitted before this point are not
    // recorded.
    recorder_ = std::make_unique<Recorder>(manager_.get());
    hid->init();
}

Rig::~Rig()
{
    recorder_.reset();
    // The manager has to go before the handler and the long-press machine, to which it was given
    // plain pointers.
    manager_.reset();  // detaches the worker first
    managerPtr_ = nullptr;
    uvcHandler_.reset();
    fsm_.reset();
    // Restored last, so that the destructors above still run against the simulators.
    vn::os::uvc::setUvcBackend(previousUvc_);
    vn::os::usb::setUsbBackend(previousUsb_);
    vn::os::audio::setAudioBackend(previousAudio_);
    vn::os::hid::setHidBackend(previousHid_);
}

// The port number ties the parts together: port 3 gives /dev/video3, /dev/hidraw3, HID path "1-3",
// microphone id 103 and session id 3. Cameras plugged at the same time need different ports, or
// their nodes collide. Returns null when withHid is false.
std::shared_ptr<vn::sim::SimHidDevice> Rig::plugCamera(quint16 pid, const std::string& serial, int port, bool mic,
                                                       bool withHid)
{
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = kVid;
    e.productId = pid;
    e.hasSerial = true;
    e.serialNumber = serial;
    e.productName = "Cam_" + serial;
    e.sessionId = uint64_t(port);
    e.locationId = vn::os::usb::locationIdFromPortPath(1, std::to_string(port));
    e.videoNode = "/dev/video" + std::to_string(port);
    std::shared_ptr<vn::sim::SimHidDevice> device;
    if (withHid)
        device = hid->addDevice("/dev/hidraw" + std::to_string(port), kVid, pid,
                                QString::fromStdString(serial).toStdWString(), kUsage, "1-" + std::to_string(port));
    if (mic)
        audio->addUsbMic(micId(port), "Cam_" + serial + " Microphone", kVid, pid, serial, "src-" + serial);
    uvc->addCamera(e.videoNode, vn::sim::SimUvcCamera::webcam());
    // The bus entry comes last, so whoever looks up the camera once it is on the bus finds its
    // HID, microphone and UVC parts in place.
    usb->plug(e);
    return device;
}

// Returns a copy of the first match, which does not follow later changes in the manager.
VnUsbDevice Rig::camera(const std::string& serial)
{
    for (const VnUsbDevice& d : manager_->getVnUsbDevices()) {
        if (d.serialNumber == serial)
            return d;
    }
    return {};
}

// Takes the same pid, serial, port and mic as the plug call, since nodes and ids are rebuilt from
// them. The bus entry goes first, the reverse of plugging.
void Rig::unplugCamera(quint16 pid, const std::string& serial, int port, bool mic)
{
    usb->unplug(kVid, pid, serial);
    if (auto cam = uvc->camera("/dev/video" + std::to_string(port)))
        cam->unplug();
    hid->removeDevice("/dev/hidraw" + std::to_string(port));
    if (mic)
        audio->removeDevice(micId(port));
}

// Puts only a bus entry in place, under the product id that the table marks as excluded; there is
// no HID interface, microphone or UVC camera behind its video node.
void Rig::plugExcluded(const std::string& serial, int port)
{
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = kVid;
    e.productId = kExcludedPid;
    e.hasSerial = true;
    e.serialNumber = serial;
    e.locationId = vn::os::usb::locationIdFromPortPath(1, std::to_string(port));
    e.videoNode = "/dev/video" + std::to_string(port);
    usb->plug(e);
}

std::shared_ptr<vn::sim::SimHidDevice> Rig::plugRemote(quint16 pid, const std::string& pathId, int node)
{
    // A remote exists only in the HID backend and has an empty serial, so pathId is what tells two
    // of the same model apart. Node shares the /dev/hidraw numbering with camera ports, so the two
    // must not overlap.
    return hid->addDevice("/dev/hidraw" + std::to_string(node), kVid, pid, L"", kUsage, pathId);
}

void Rig::unplugRemote(int node)
{
    hid->removeDevice("/dev/hidraw" + std::to_string(node));
}

void Rig::addForeignMic(uint32_t id, const std::string& name)
{
    vn::os::audio::AudioDeviceEntry entry;
    // Must stay clear of the ids 100 + port that plugged cameras use. No vendor or product id is
    // filled in, and the fixed uid is the same for each microphone added here.
    entry.id = id;
    entry.name = name;
    entry.uid = "BuiltInMicrophoneDevice";
    entry.hasInput = true;
    audio->addDevice(entry);
}

}  // namespace rig
