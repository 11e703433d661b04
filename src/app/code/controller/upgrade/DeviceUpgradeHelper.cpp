/*
 * Runs one firmware-upgrade session for a USB device. initHandleWithID picks the device and sets
 * session_ and record_; an upgrade entry point then has the coordinator start, which makes a
 * controller through the factory given in bindCoordinator. HID reports are matched to the
 * session's device and parsed as acknowledgements that start the write, end the session or pass a
 * version result on. A restart is recognised by a bus arrival or by a polling probe, whichever
 * comes first. Success, failure and silence all end in finishUpgradeSession, which clears the
 * shared session state.
 */
#include "DeviceUpgradeHelper.h"

#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

#include <cassert>
#include <optional>

namespace {

// The probe's three times work together: a tick every 600 ms, nothing judged in the first 500 ms
// after the transfer, and a returned channel that must hold for 2000 ms. Since it is checked on
// ticks only, a channel first seen at tick 0 passes at the fourth tick after it, 2400 ms later.
constexpr int kProbeIntervalMs = 600;
constexpr qint64 kProbeSettleMs = 500;
constexpr qint64 kStableMs = 2000;

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

namespace {

// Maker handed to g_installed. The helper it makes is bound to the coordinator by its constructor,
// so the bind() in Instance() finds bound_ set and does nothing. Without a device manager the
// device list stays empty and no session can be opened.
DeviceUpgradeHelper* makeHelper()
{
    auto* h = new DeviceUpgradeHelper(VnDeviceUpgradeManager::Instance());
    if (UsbDeviceManager* manager = UsbDeviceManager::instance())
        h->attachDeviceManager(manager);
    return h;
}

// constinit has the holder initialised at compile time, so it is usable from other static
// initialisers whatever their order.
constinit vn::Installed<DeviceUpgradeHelper> g_installed{"DeviceUpgradeHelper", &makeHelper};

}  // namespace

// Each call goes through bind(), which does its work once. Callers must handle null: the assert is
// gone in release builds and the pointer is returned as it is.
DeviceUpgradeHelper* DeviceUpgradeHelper::Instance()
{
    DeviceUpgradeHelper* helper = g_installed.get();
    assert(helper);
    if (helper)
        helper->bind();
    return helper;
}

vn::Installed<DeviceUpgradeHelper>& DeviceUpgradeHelper::installed()
{
    return g_installed;
}

// Uses the private constructor, so std::make_unique could not reach it. Nothing is connected yet:
// the helper has no factory registered and no devices until bind() runs.
std::unique_ptr<DeviceUpgradeHelper> DeviceUpgradeHelper::createUnbound(VnDeviceUpgradeManager* coordinator,
                                                                        UsbDeviceManager* (*usbManager)())
{
    return std::unique_ptr<DeviceUpgradeHelper>(new DeviceUpgradeHelper(coordinator, usbManager, Unbound{}));
}

DeviceUpgradeHelper::DeviceUpgradeHelper(VnDeviceUpgradeManager* coordinator, vn::Clock clock)
    : coordinator_(coordinator), clock_(clock), probeTimer_(clock), silenceTimer_(clock)
{
    bindCoordinator();
}

// Only stores its arguments. bound_ stays false, which is what lets a later bind() do the
// connecting.
DeviceUpgradeHelper::DeviceUpgradeHelper(VnDeviceUpgradeManager* coordinator, UsbDeviceManager* (*usbManager)(),
                                         Unbound)
    : coordinator_(coordinator), usbManager_(usbManager), probeTimer_(vn::Clock()), silenceTimer_(vn::Clock())
{}

// Must run once per helper, as a second run would double every connection and handle each timeout
// and signal twice. The public constructor calls it directly, the unbound helper through bind().
void DeviceUpgradeHelper::bindCoordinator()
{
    bound_ = true;
    // Registration lets the type travel through queued signal connections.
    qRegisterMetaType<UpgradeICType>("UpgradeICType");
    probeTimer_.setSingleShot(false);
    connect(&probeTimer_, &vn::ClockTimer::timeout, this, &DeviceUpgradeHelper::probeRestartByHid);
    silenceTimer_.setSingleShot(true);
    connect(&silenceTimer_, &vn::ClockTimer::timeout, this, &DeviceUpgradeHelper::onSilence);
    // The factory captures this, so the destructor has to take it back from the coordinator.
    coordinator_->setControllerFactory([this](DeviceType type) { return createUpgController(type); });
    connect(coordinator_, &VnDeviceUpgradeManager::sigDownloadFailed, this,
            [this] { finishUpgradeSession(UpgradeStatusInFailed, UpgradeFailure::NoPackage); });
    // finishUpgradeSession leaves hidCtrlCur_ in place, and the reference is dropped here instead.
    // The signal can arrive when another session is already open, hence the check on session_.
    connect(coordinator_, &VnDeviceUpgradeManager::sigControlReleaseComplete, this, [this] {
        qDebug() << "hidCtrl ptr reference count:" << hidCtrlCur_.use_count();
        // The channel belongs to the finished session only; a new one keeps its own.
        if (!session_)
            hidCtrlCur_.reset();
    });
}

// bindCoordinator sets bound_ before the device manager is attached, so later calls return at
// once. A null manager leaves devices_ empty.
void DeviceUpgradeHelper::bind()
{
    if (bound_)
        return;
    bindCoordinator();
    if (UsbDeviceManager* manager = usbManager_ ? usbManager_() : nullptr)
        attachDeviceManager(manager);
}

// A helper that was never bound has given the coordinator no factory, so it must not clear one.
// coordinator_ is a QPointer and reads null if the coordinator was destroyed first.
DeviceUpgradeHelper::~DeviceUpgradeHelper()
{
    disconnect();
    // The factory lambda holds this pointer; left in place, the coordinator could call into a
    // destroyed helper.
    if (bound_ && coordinator_)
        coordinator_->setControllerFactory(nullptr);
    probeTimer_.stop();
    silenceTimer_.stop();
    hidCtrlCur_.reset();
    session_ = nullptr;
    forced_ = waitingRestart_ = removeSeen_ = false;
}

// Replaces the list and channel functions only. No arrival, removal or report signals are
// connected here, unlike in attachDeviceManager.
void DeviceUpgradeHelper::setDevices(Devices devices)
{
    devices_ = std::move(devices);
}

// The stored functions keep the raw manager pointer, so the manager must outlive their use. Call
// it once per manager: the connections are not unique, and a second call would deliver each
// arrival and removal twice.
void DeviceUpgradeHelper::attachDeviceManager(UsbDeviceManager* manager)
{
    devices_.list = [manager] { return manager->getVnUsbDevices(); };
    devices_.hidCtrl = [manager](const VnUsbDevice& d, bool fresh) { return manager->getUsbHidCtrl(d, fresh); };
    // Queued delivery runs the handlers later from the event loop, not inside the manager's emit,
    // so by then the probe may already have completed the same restart.
    connect(manager, &UsbDeviceManager::deviceAddedSig, this, &DeviceUpgradeHelper::onNewDeviceArrival,
            Qt::QueuedConnection);
    connect(manager, &UsbDeviceManager::deviceRemovedSig, this, &DeviceUpgradeHelper::onDeviceRemoved,
            Qt::QueuedConnection);
    manager->hidReplyRouter().subscribe(this, [this](const VnHidReport& report) { onHidReport(report); });
}

void DeviceUpgradeHelper::setHidConfigHooks(HidConfigHooks hooks)
{
    hooks_ = std::move(hooks);
}

// Keys are compared as strings, so they have to be built from the same four values everywhere.
// onNewDeviceArrival builds its key from the same values of the signal.
QString DeviceUpgradeHelper::deviceKeyOf(const VnUsbDevice& d)
{
    return VideoDeviceManage::generateUniqueSn(d.vendorId, d.productId, text(d.serialNumber), d.realProductId);
}

// Opens the session and has to succeed before an upgrade can start. With force, only devices for
// which isUpgradeFailedDevice holds qualify, and an empty key accepts the first of them; otherwise
// the first device with an equal key is taken. On failure session_ and record_ keep their earlier
// values, but forced_ has already changed, which is why onNewDeviceArrival saves and restores it.
bool DeviceUpgradeHelper::initHandleWithID(QString deviceKey, bool force)
{
    const QList<VnUsbDevice> list = devices_.list ? devices_.list() : QList<VnUsbDevice>();
    forced_ = force;
    if (force) {
        // With a key, the device in upgrade mode the user chose, not the first one listed.
        for (const VnUsbDevice& d : list) {
            if (!SupportDeviceConfig::isUpgradeFailedDevice(d.productId) ||
                (!deviceKey.isEmpty() && deviceKeyOf(d) != deviceKey))
                continue;
            // The record is copied because list is local; session_ points at the member copy and
            // stays valid after the return.
            record_ = d;
            session_ = &record_;
            qInfo() << "Force upgrade mode - Found FIC760X device, PID:" << Qt::hex << d.productId;
            return true;
        }
        qWarning() << "Force upgrade mode - No FIC760X device found";
        return false;
    }
    for (const VnUsbDevice& d : list) {
        if (deviceKeyOf(d) != deviceKey)
            continue;
        // The channel may be null and the session still opens; HID commands are then dropped in
        // onHidCmdSendReq. The forced branch above takes no channel at all.
        hidCtrlCur_ = devices_.hidCtrl ? devices_.hidCtrl(d, false) : nullptr;
        if (hidCtrlCur_)
            hidCtrlCur_->setUpgrade(true);
        record_ = d;
        session_ = &record_;
        qInfo() << "Device found by key:" << deviceKey << ", PID:" << Qt::hex << d.productId
                << ", SN:" << text(d.serialNumber);
        return true;
    }
    qWarning() << "Device not found with key:" << deviceKey;
    return false;
}

// The empty-key test keeps a caller without a key from matching.
bool DeviceUpgradeHelper::isUpgradingDevice(const QString& deviceKey) const
{
    return session_ && !deviceKey.isEmpty() && deviceKey == deviceKeyOf(record_);
}

// Called by the coordinator through the factory. It wires the new controller both ways and, if a
// session is open, starts the silence limit. A null result means there is no controller for the
// type, and the earlier one's connections are then left as they were.
BaseDeviceUpgradeController* DeviceUpgradeHelper::createUpgController(DeviceType type)
{
    BaseDeviceUpgradeController* c = SupportDeviceConfig::createUpgController(type);
    if (!c) {
        qCritical() << "createUpgController failed, type:" << type;
        return nullptr;
    }
    // One controller per session hears the device: an earlier one still stopping does not.
    disconnect(this, &DeviceUpgradeHelper::sigStartUpgradeIC, nullptr, nullptr);
    // Without dropping both signals first, an earlier controller would also react to this
    // session's start acknowledgement and restart.
    disconnect(this, &DeviceUpgradeHelper::sigUpgradeDeviceRestart, nullptr, nullptr);
    connect(this, &DeviceUpgradeHelper::sigStartUpgradeIC, c, &BaseDeviceUpgradeController::startUpgradeIC);
    connect(this, &DeviceUpgradeHelper::sigUpgradeDeviceRestart, c,
            &BaseDeviceUpgradeController::onDeviceRestartComplete);
    connect(c, &BaseDeviceUpgradeController::sigProgressUpdate, this, &DeviceUpgradeHelper::onUpgProgressChg);
    connect(c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged, this, &DeviceUpgradeHelper::onUpgStaChg);
    connect(c, &BaseDeviceUpgradeController::sigSendHidCmd, this, &DeviceUpgradeHelper::onHidCmdSendReq);
    connect(c, &BaseDeviceUpgradeController::sigWaitingRestart, this, &DeviceUpgradeHelper::onWaitingRestart);
    imageRefused_ = false;
    // The reason is only remembered here. The session ends when the controller reports
    // UpgradeFailed, and onUpgStaChg then turns the flag into NotFirmware.
    connect(c, &BaseDeviceUpgradeController::sigImageRefused, this, [this](const QString& why) {
        qCritical().noquote() << "upgrade file refused, not firmware for this camera:" << why;
        imageRefused_ = true;
    });
    if (session_)
        heard();
    return c;
}

// A device in upgrade mode shows a product id that does not tell its model, so the real product id
// chooses the type there; any other device is typed by its plain product id.
DeviceType DeviceUpgradeHelper::sessionDeviceType() const
{
    const quint16 pid =
        SupportDeviceConfig::isUpgradeFailedDevice(record_.productId) ? record_.realProductId : record_.productId;
    return toDeviceType(pid);
}

// Needs a session from initHandleWithID; without one it does nothing.
void DeviceUpgradeHelper::onUpgradeBtnClicked(const VnDeviceLocalInfo& info)
{
    if (!session_)
        return;
    // Announced before the start, so that if the start fails at once, the closing false from
    // finishUpgradeSession still comes after this true.
    coordinator_->onUpgradeStartOrDone(true);
    const DeviceType type = sessionDeviceType();
    qInfo() << "deviceType:" << type;
    coordinator_->startDeviceUpgrade(type, info);
}

void DeviceUpgradeHelper::onOfflineUpgradeBtnClicked(const VnDeviceLocalInfo& info, const QString& filePath)
{
    if (!session_) {
        qWarning() << "offline upgrade, usb device handle is null";
        return;
    }
    coordinator_->onUpgradeStartOrDone(true);
    const DeviceType type = sessionDeviceType();
    qInfo() << "offline upgrade, deviceType:" << type << ", filePath:" << filePath;
    coordinator_->startDeviceUpgradeOffline(type, info, filePath);
}

void DeviceUpgradeHelper::onOfflineDirUpgradeBtnClicked(const VnDeviceLocalInfo& info, const QString& dir)
{
    if (!session_) {
        qWarning() << "offline dir upgrade, usb device handle is null";
        return;
    }
    coordinator_->onUpgradeStartOrDone(true);
    const DeviceType type = sessionDeviceType();
    qInfo() << "offline dir upgrade, deviceType:" << type << ", dir:" << dir;
    coordinator_->startLocalDeviceUpgrade(type, info, dir, QString());
}

// Sends a controller's command on the session's channel, or drops it when there is none, as
// between the release of a stale handle and the return of the device.
void DeviceUpgradeHelper::onHidCmdSendReq(QByteArray data, int len)
{
    if (!hidCtrlCur_) {
        qDebug() << "hid handle is null!";
        return;
    }
    qDebug() << "hid handle send data!";
    // Keeps the count inside the array: with 64 bytes of data, a len of 100 sends 64 and a len of
    // -1 sends 0.
    const int n = qBound(0, len, int(data.size()));
    hidCtrlCur_->push(reinterpret_cast<const quint8*>(data.constData()), quint32(n));
}

// Serial numbers decide when both sides have one, even if the product id differs. If either is
// empty the product id decides, so two devices of one model without serials cannot be told apart
// here.
bool DeviceUpgradeHelper::isSessionSender(quint16 vid, quint16 pid, const QString& sn) const
{
    if (!session_ || vid != record_.vendorId)
        return false;
    const QString mine = text(record_.serialNumber);
    if (!mine.isEmpty() && !sn.isEmpty())
        return mine.compare(sn, Qt::CaseInsensitive) == 0;
    return pid == record_.productId;
}

// Raw-bytes entry to the same path that the router's decoded reports take.
void DeviceUpgradeHelper::onHidDataArrival(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t len)
{
    onHidReport(VnHidReport::decode(vid, pid, std::move(sn), std::move(data), len));
}

// Filters a report, then offers it to the start, end and version handlers in turn; the first to
// return true consumes it. Without a channel, reports are dropped.
void DeviceUpgradeHelper::onHidReport(const VnHidReport& report)
{
    if (!hidCtrlCur_)
        return;
    // Another device's upgrade messages never move this session.
    if (!isSessionSender(report.vid, report.pid, report.sn)) {
        qDebug() << "upgrade ack from another device ignored, vid:" << report.vid << ", pid:" << report.pid
                 << ", sn:" << report.sn;
        return;
    }
    if (report.reply.size < 4)
        return;
    // Only a running limit is renewed. Starting it here would put a limit on a session whose
    // controller does not exist yet.
    if (silenceTimer_.isActive())
        heard();
    if (startAck(report.reply, report.bytes(), needPauseHid(report.vid, report.pid)))
        return;
    if (endAck(report.reply, report.bytes()))
        return;
    verUpdAck(report.reply, report.bytes());
}

namespace {

// A start or end acknowledgement: from the device or from a master chip (`sub`), and
// whether the device took the command.
struct UpgradeAck {
    bool device = false;
    LibDeviceType_e sub{};
    bool ok = false;
};

using DeviceAckParse = int (*)(const quint8*, quint16, quint8&);
using MasterAckParse = int (*)(const quint8*, quint16, LibDeviceType_e&, quint8&);

// The acknowledgement under one of the two heads (any sub-device); none when the reply
// carries neither.
std::optional<UpgradeAck> readUpgradeAck(const VnHidReply& reply, const quint8* bytes, const VnHidCmdV2Head& deviceHead,
                                         const VnHidCmdV2Head& masterHead, DeviceAckParse parseDevice,
                                         MasterAckParse parseMaster)
{
    // The device head is tested first, and ack.sub is filled only by the master parser, so for a
    // device acknowledgement it keeps its zero value.
    UpgradeAck ack;
    ack.device = reply.isFamily(deviceHead);
    if (!ack.device && !reply.isFamily(masterHead))
        return std::nullopt;
    // The parsers take a 16-bit length. Without the cap a size of 65536 would wrap to 0; with it,
    // 65535 is passed.
    const auto n = quint16(qMin<size_t>(reply.size, 0xFFFF));
    quint8 result = 0;
    const int rc = ack.device ? parseDevice(bytes, n, result) : parseMaster(bytes, n, ack.sub, result);
    // Both conditions count: the message must parse and the result byte must be 0x20. Any other
    // result is a refusal, not an unknown message.
    ack.ok = rc == 0 && result == 0x20;
    return ack;
}

const quint8* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const quint8*>(data.constData());
}

}  // namespace

// This and the next two handlers decode raw bytes and go straight to parsing, without the sender
// and size checks of onHidReport; the caller answers for those.
bool DeviceUpgradeHelper::onCmdStartAck(QByteArray data, size_t len, bool pauseHid)
{
    return startAck(vnHidDecodeReply(data, len), bytesOf(data), pauseHid);
}

bool DeviceUpgradeHelper::onCmdEndAck(QByteArray data, size_t len)
{
    return endAck(vnHidDecodeReply(data, len), bytesOf(data));
}

bool DeviceUpgradeHelper::onCmdVerUpdAck(QByteArray data, size_t len)
{
    return verUpdAck(vnHidDecodeReply(data, len), bytesOf(data));
}

// True means the message was a start acknowledgement, including a refused one that ended the
// session; false lets onHidReport try the next handler.
bool DeviceUpgradeHelper::startAck(const VnHidReply& reply, const quint8* bytes, bool pauseHid)
{
    const auto ack =
        readUpgradeAck(reply, bytes, VnHidCmdHelper::CMD_SET_START_UPG_DEVICE, VnHidCmdHelper::CMD_SET_START_UPG_MASTER,
                       &VnHidCmdHelper::hidCmdParseSetStartUpgDevice, &VnHidCmdHelper::hidCmdParseSetStartUpgMaster);
    if (!ack) {
        qDebug() << "start upgrade parse error or not need hid cmd!";
        return false;
    }
    if (!ack->ok) {
        qCritical() << "start upgrade error!";
        finishUpgradeSession(UpgradeStatusInFailed, UpgradeFailure::Flasher);
        return true;
    }
    qInfo() << "Device Upg: Ack start cmd";
    if (pauseHid && hidCtrlCur_) {
        qInfo() << "[HID_RACE_FIX] pauseHid=true, calling setPause(true) BEFORE sigStartUpgradeIC";
        // Has to come before the emit below: a directly connected controller starts inside the
        // emit, and reading would then still be running during its first writes.
        hidCtrlCur_->setPause(true);
        qInfo() << "[HID_RACE_FIX] HID read thread paused, safe to start hid_write";
    } else {
        qWarning() << "[HID_RACE_FIX] pauseHid=false, HID read thread NOT paused";
    }
    // The device itself is passed on as 0, a master chip by its own number.
    emit sigStartUpgradeIC(ack->device ? 0 : int(ack->sub));
    return true;
}

// A refusal from the device or from any master chip ends the session as failed, while only the
// device or chip 0 can end it as a success.
bool DeviceUpgradeHelper::endAck(const VnHidReply& reply, const quint8* bytes)
{
    const auto ack =
        readUpgradeAck(reply, bytes, VnHidCmdHelper::CMD_SET_END_UPG_DEVICE, VnHidCmdHelper::CMD_SET_END_UPG_MASTER,
                       &VnHidCmdHelper::hidCmdParseSetEndUpgDevice, &VnHidCmdHelper::hidCmdParseSetEndUpgMaster);
    if (!ack) {
        qDebug() << "end upgrade parse error or not need hid cmd!";
        return false;
    }
    if (!ack->ok) {
        qCritical() << "end upgrade error!";
        finishUpgradeSession(UpgradeStatusInFailed, UpgradeFailure::Flasher);
        return true;
    }
    // One chip being done is not the end of the upgrade: an acknowledgement with sub 2 is logged
    // and consumed, and the session stays open.
    if (!ack->device && int(ack->sub) != 0) {
        qInfo() << "主控" << int(ack->sub) << "升级完成";
        return true;
    }
    qInfo() << "整机升级完成！";
    qInfo() << "listenUpgrade succeed!";
    finishUpgradeSession(UpgradeStatusSuccess);
    return true;
}

// Hands the result byte to the coordinator whatever its value; a message that does not parse
// counts as not handled.
bool DeviceUpgradeHelper::verUpdAck(const VnHidReply& reply, const quint8* bytes)
{
    if (!reply.is(VnHidCmdHelper::CMD_SET_DEVICE_VER)) {
        qDebug() << "end upgrade parse error or not need hid cmd!";
        return false;
    }
    quint8 result = 0;
    if (VnHidCmdHelper::hidCmdParseSetDeviceVer(bytes, quint16(qMin<size_t>(reply.size, 0xFFFF)), result) != 0)
        return false;
    coordinator_->onCmdVerUpdAck(result);
    return true;
}

void DeviceUpgradeHelper::restartHIDThread(bool pause)
{
    if (!hidCtrlCur_) {
        qDebug() << "hidCtrlCur_ is null";
        return;
    }
    qDebug() << "hidCtrlCur_ set pause";
    hidCtrlCur_->setPause(pause);
}

// From here the device's removal is expected rather than a failure. The silence limit is not
// renewed, so a device that never returns still ends the session as TimedOut if nothing else is
// heard.
void DeviceUpgradeHelper::onWaitingRestart()
{
    waitingRestart_ = true;
    // Reference point for the probe, which uses it to tell a channel broken by the restart from an
    // older error.
    transferDoneMs_ = clock_.nowMs();
    staleReleased_ = false;
    probeTimer_.start(kProbeIntervalMs);
    coordinator_->setWaitingRestart(true);
}

// Gives -1 when no transfer end is recorded, which the probe does not mistake for a time inside
// the settle period.
qint64 DeviceUpgradeHelper::elapsedSinceTransferDone() const
{
    return transferDoneMs_ > 0 ? clock_.nowMs() - transferDoneMs_ : -1;
}

// Only the product id counts; the answer goes to startAck as pauseHid.
bool DeviceUpgradeHelper::needPauseHid(quint16 vid, quint16 pid) const
{
    Q_UNUSED(vid);
    return pid != 0x00DD;
}

// Decides whether an arriving or listed device is the one being upgraded. A forced session
// compares the real product id alone and ignores vendor and serial, with 0 matching nothing.
// Otherwise the vendor must match, then the serial if both have one, else the product id.
bool DeviceUpgradeHelper::isSessionDeviceOnArrival(quint16 vid, quint16 pid, const QString& sn) const
{
    if (!session_)
        return false;
    // A boot-loader device comes back in its normal firmware under the maker's own
    // ids: its real product id is the model's product id.
    if (forced_)
        return record_.realProductId != 0 && pid == record_.realProductId;
    if (vid != record_.vendorId)
        return false;
    const QString mine = text(record_.serialNumber);
    if (!mine.isEmpty() && !sn.isEmpty())
        return mine.compare(sn, Qt::CaseInsensitive) == 0;
    return pid == record_.productId;
}

// Stricter than the arrival check: the product id must match and so must the serial, where two
// empty serials count as equal. A forced session expects the removed device to report no serial.
bool DeviceUpgradeHelper::isSessionDeviceOnRemoval(quint16 vid, quint16 pid, const QString& sn) const
{
    if (!session_ || vid != record_.vendorId)
        return false;
    if (forced_)
        return pid == record_.productId && sn.isEmpty();
    return pid == record_.productId && sn.compare(text(record_.serialNumber), Qt::CaseInsensitive) == 0;
}

// Bus-side end of a restart. It counts only while waitingRestart_ is set, so after the probe has
// completed the same restart, a late queued arrival is ignored and the controller is told once.
void DeviceUpgradeHelper::onNewDeviceArrival(quint16 vid, quint16 pid, QString sn, quint32 index, QString product,
                                             quint16 realPid)
{
    Q_UNUSED(index);
    Q_UNUSED(product);
    if (!session_) {
        qInfo() << "app is not upgradable status";
        return;
    }
    qInfo() << "device insert on upgrade, recv, curDevice:" << text(record_.toString()) << ", insertDevice vid:" << vid
            << ", pid:" << pid << ", sn:" << sn;
    if (!waitingRestart_) {
        qInfo() << "device insert on upgrade, not waiting restart, ignore, insertDevice vid:" << vid << ", pid:" << pid
                << ", sn:" << sn;
        return;
    }
    if (!isSessionDeviceOnArrival(vid, pid, sn)) {
        qInfo() << "device insert on upgrade, not my, insertDevice vid:" << vid << ", pid:" << pid << ", sn:" << sn;
        return;
    }
    qInfo() << "device insert on upgrade, after restart, vid:" << vid << ", pid:" << pid << ", sn:" << sn
            << ", removeSeen:" << removeSeen_ << ", elapsedSinceTransferDone:" << elapsedSinceTransferDone() << "ms";
    // Cleared before the controller is told, since it may ask for another restart from inside the
    // signal, and clearing afterwards would wipe that new wait.
    waitingRestart_ = false;
    removeSeen_ = false;
    stopRestartProbe();
    coordinator_->setWaitingRestart(false);
    const bool forced = forced_;
    const QString key = VideoDeviceManage::generateUniqueSn(vid, pid, sn, realPid);
    // Found: the session follows the device under its key; else it stays as it was.
    if (!initHandleWithID(key, false))
        forced_ = forced;
    emit sigUpgradeDeviceRestart();
}

// A removal fails the session as Disconnected unless a restart is awaited or isSupportDfuDevice
// holds for the device.
void DeviceUpgradeHelper::onDeviceRemoved(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realPid)
{
    Q_UNUSED(index);
    Q_UNUSED(realPid);
    if (!session_) {
        qInfo() << "app is not upgradable status";
        return;
    }
    if (!isSessionDeviceOnRemoval(vid, pid, sn)) {
        qInfo() << "device remove on upgrade, not my, removeDevice vid:" << vid << ", pid:" << pid << ", sn:" << sn;
        return;
    }
    if (SupportDeviceConfig::isSupportDfuDevice(vid, pid)) {
        qInfo() << "device remove on upgrade, is dfu device, ignore, removeDevice vid:" << vid << ", pid:" << pid
                << ", sn:" << sn;
        return;
    }
    qInfo() << "device remove on upgrade, waitingRestart:" << waitingRestart_
            << ", elapsedSinceTransferDone:" << elapsedSinceTransferDone() << "ms";
    if (waitingRestart_)
        removeSeen_ = true;
    else
        finishUpgradeSession(UpgradeStatusInFailed, UpgradeFailure::Disconnected);
}

// Finds a restart by polling, without needing an arrival signal. Each tick moves through stages
// kept in members: wait for the old channel to break, release it, find the device again, open a
// fresh channel, and require it to stay healthy for kStableMs. A setback in the last stages clears
// channelBackMs_, so the stable time is counted anew.
void DeviceUpgradeHelper::probeRestartByHid()
{
    if (!waitingRestart_ || !session_) {
        stopRestartProbe();
        return;
    }
    const qint64 elapsed = elapsedSinceTransferDone();
    if (elapsed >= 0 && elapsed < kProbeSettleMs)
        return;
    const qint64 now = clock_.nowMs();
    if (!staleReleased_) {
        // With no channel there is no break to observe, so the wait is left to onNewDeviceArrival
        // or the silence limit.
        if (!hidCtrlCur_)
            return;
        const qint64 io = hidCtrlCur_->upgradeIoBrokenMs();
        if (io <= 0)
            return;
        // An error more than 100 ms older than the transfer's end is not the restart. With the end
        // at 10000, a break at 9850 is ignored and one at 9920 is accepted.
        if (transferDoneMs_ > 0 && io + 100 < transferDoneMs_)
            return;
        // Marked while the pointer is still held; after the reset below the helper can no longer
        // reach the handle.
        hidCtrlCur_->markStaleForRebuild();
        hidCtrlCur_.reset();
        staleReleased_ = true;
        ioBrokenMs_ = io;
        qInfo() << "restart probe: stale hid handle released, elapsedSinceTransferDone:" << elapsed << "ms";
    }
    const QList<VnUsbDevice> list = devices_.list ? devices_.list() : QList<VnUsbDevice>();
    const VnUsbDevice* found = nullptr;
    for (const VnUsbDevice& d : list) {
        if (isSessionDeviceOnArrival(d.vendorId, d.productId, text(d.serialNumber))) {
            found = &d;
            break;
        }
    }
    // A listed device without a HID path cannot be opened yet, so it counts as absent.
    if (!found || found->hidPath.empty()) {
        channelBackMs_ = 0;
        return;
    }
    if (!hidCtrlCur_) {
        // Asks for a fresh channel, where initHandleWithID accepts an existing one, because the
        // old handle belonged to the connection that broke.
        hidCtrlCur_ = devices_.hidCtrl ? devices_.hidCtrl(*found, true) : nullptr;
        if (!hidCtrlCur_) {
            channelBackMs_ = 0;
            return;
        }
        hidCtrlCur_->setUpgrade(true);
        // Later reports and removals are matched against record_, so it has to carry the ids of
        // the returned device.
        record_ = *found;
    } else if (!hidCtrlCur_->isHealthy() || hidCtrlCur_->upgradeIoBrokenMs() > 0) {
        qInfo() << "restart probe: device went away again, restart stability window";
        hidCtrlCur_->markStaleForRebuild();
        hidCtrlCur_.reset();
        channelBackMs_ = 0;
        return;
    }
    // Zero means the channel has not been seen back. This tick only starts the count; the stable
    // time is judged on later ones.
    if (channelBackMs_ == 0) {
        channelBackMs_ = quint64(now);
        qInfo() << "restart probe: hid channel back, waiting stable, elapsedSinceTransferDone:" << elapsed << "ms";
        return;
    }
    if (now - qint64(channelBackMs_) < kStableMs)
        return;
    qInfo() << "device restart detected by hid probe, elapsedSinceTransferDone:" << elapsed
            << "ms, elapsedSinceIoBroken:" << (now - ioBrokenMs_) << "ms";
    record_ = *found;
    // Resets transferDoneMs_ and the other probe marks, so the elapsed times had to be logged
    // before this.
    stopRestartProbe();
    waitingRestart_ = false;
    removeSeen_ = false;
    coordinator_->setWaitingRestart(false);
    // Built from the refreshed record, as the device may have returned under other ids than the
    // session began with.
    const QString key = deviceKeyOf(record_);
    qInfo() << "device restart complete by hid probe, deviceKey:" << key << ", pid:" << record_.productId;
    // Runs before the signal below, so the HID configuration is set up by the time the controller
    // continues.
    if (hooks_.initHidConfig)
        hooks_.initHidConfig(key);
    emit sigUpgradeDeviceRestart();
}

// Also clears the marks, so that the next wait in the same session begins at the first stage.
void DeviceUpgradeHelper::stopRestartProbe()
{
    probeTimer_.stop();
    staleReleased_ = false;
    channelBackMs_ = 0;
    transferDoneMs_ = 0;
}

// Progress renews the silence limit only with a session open. The hook is called regardless, under
// the key of the last record, which outlives its session.
void DeviceUpgradeHelper::onUpgProgressChg(int progress)
{
    const QString key = deviceKeyOf(record_);
    qDebug() << "receive upgrade progress:" << progress << " | deviceKey:" << key;
    if (session_)
        heard();
    if (hooks_.progressChanged)
        hooks_.progressChanged(key, progress);
}

// Ends the session on the two final states and treats any other state as a sign of life. A success
// may already have been reported by endAck; the second finish then finds no session and calls no
// hooks.
void DeviceUpgradeHelper::onUpgStaChg(UpgradeState state)
{
    if (state == UpgradeSucceeded) {
        finishUpgradeSession(UpgradeStatusSuccess);
    } else if (state == UpgradeFailed) {
        // A write cut short by the unplug fails in the flasher before the bus tells of it.
        const UpgradeFailure why = imageRefused_           ? UpgradeFailure::NotFirmware
                                   : sessionDeviceListed() ? UpgradeFailure::Flasher
                                                           : UpgradeFailure::Disconnected;
        // Used up here, so a later failure is not blamed on the file.
        imageRefused_ = false;
        finishUpgradeSession(UpgradeStatusInFailed, why);
    } else if (session_) {
        heard();
    }
}

// Answers true when it cannot tell, without a session or a list, so the failure is then put down
// to the flasher rather than to an unplug. A forced session does not compare serials.
bool DeviceUpgradeHelper::sessionDeviceListed() const
{
    if (!session_ || !devices_.list)
        return true;
    for (const VnUsbDevice& d : devices_.list())
        if (d.vendorId == record_.vendorId && d.productId == record_.productId &&
            (forced_ || text(d.serialNumber).compare(text(record_.serialNumber), Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

// Starting the single-shot timer again replaces its remaining time, so the limit always runs from
// the latest sign of life.
void DeviceUpgradeHelper::heard()
{
    silenceTimer_.start(kSilenceLimitMs);
}

// The timeout ends the session through the same path as any other failure, so the hooks and the
// coordinator hear of it.
void DeviceUpgradeHelper::onSilence()
{
    if (!session_)
        return;
    qCritical() << "upgrade session heard nothing for" << kSilenceLimitMs << "ms, ended as timed out";
    finishUpgradeSession(UpgradeStatusInFailed, UpgradeFailure::TimedOut);
}

// Single exit of a session, and harmless to repeat: without a session the hooks are skipped, while
// the flags, timers and coordinator are still reset. It keeps hidCtrlCur_, which is dropped once
// the coordinator signals its release.
void DeviceUpgradeHelper::finishUpgradeSession(UpgradeStatus status, UpgradeFailure why)
{
    silenceTimer_.stop();
    if (hidCtrlCur_)
        hidCtrlCur_->setUpgrade(false);
    const bool hasSession = session_ != nullptr;
    qInfo() << "finish upgrade session, final status:" << int(status) << "| hasSession:" << hasSession;
    qInfo().nospace() << "[HID][Upgrade] upgrade_session_done status=" << int(status)
                      << " hasSession=" << (hasSession ? "true" : "false");
    if (hasSession && status == UpgradeStatusInFailed) {
        qInfo() << "upgrade session failed, why:" << int(why);
        if (hooks_.failed)
            hooks_.failed(deviceKeyOf(record_), why);
    }
    if (hasSession && (status == UpgradeStatusSuccess || status == UpgradeStatusInFailed) && hooks_.statusChanged)
        hooks_.statusChanged(deviceKeyOf(record_), status);
    // Cleared only after the hooks, so isUpgradingDevice still answers true for this device while
    // they run.
    session_ = nullptr;
    forced_ = false;
    waitingRestart_ = false;
    removeSeen_ = false;
    stopRestartProbe();
    // Comes last, so that whatever the coordinator does in response finds the session already
    // closed.
    coordinator_->onUpgradeStartOrDone(false);
}
