// The manager's registry over simulated backends: the refresh queue and the hot-plug
// follow-ups, camera/microphone/remote maintenance with its signals in order on the
// manager's thread, the shared index rule, the upgrade hold-back and the look-ups.
#include "FakeSonixChip.h"
#include "ManagerRig.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>

using rig::kCam2Pid;
using rig::kCamPid;
using rig::kVid;

namespace {

// The simulated bus whose walk can be held, so that requests pile up while the
// refresh loop is busy.
class GateUsbBackend final : public vn::os::usb::UsbBackend {
public:
    // Shares the rig's own simulated bus, so devices plugged through the rig stay visible while
    // the gate is installed. Apart from walk(), the overrides only forward.
    explicit GateUsbBackend(std::shared_ptr<vn::os::usb::SimUsbBackend> inner) : inner_(std::move(inner)) {}
    // Has to run before the request that should be held. Clearing entered_ keeps waitEntered()
    // from returning for a walk that was caught by an earlier arm().
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_);
        armed_ = true;
        entered_ = false;
    }
    // True once a walk stands at the gate. After 5 seconds it gives false, so a refresh that never
    // starts fails the test instead of hanging it.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [this] { return entered_; });
    }
    // Lets the held walk go on, and later walks pass freely until the next arm(). The waiting walk
    // checks armed_ again on waking, so the flag is changed before the notification.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        armed_ = false;
        cv_.notify_all();
    }
    int initLibrary() override { return inner_->initLibrary(); }
    void exitLibrary() override { inner_->exitLibrary(); }
    int listBus(std::vector<vn::os::usb::UsbBusEntry>& out) override { return inner_->listBus(out); }
    std::string errorName(int code) const override { return inner_->errorName(code); }
    int walk(std::vector<vn::os::usb::UsbWalkEntry>& out) override
    {
        std::unique_lock<std::mutex> lock(m_);
        // entered_ is announced before the wait. The wait gives up m_, which is what lets
        // waitEntered() see the flag and release() clear armed_ while the refresh loop stands
        // here.
        if (armed_) {
            entered_ = true;
            cv_.notify_all();
            cv_.wait(lock, [this] { return !armed_; });
        }
        // The inner walk runs without m_, so arm() and release() are not blocked for its duration.
        lock.unlock();
        return inner_->walk(out);
    }
    std::vector<vn::os::usb::VideoInputEntry> videoInputs() override { return inner_->videoInputs(); }
    int startHotplug(std::function<void(const vn::os::usb::UsbHotplugEvent&)> h) override
    {
        return inner_->startHotplug(std::move(h));
    }
    void stopHotplug() override { inner_->stopHotplug(); }

private:
    std::shared_ptr<vn::os::usb::SimUsbBackend> inner_;
    std::mutex m_;
    std::condition_variable cv_;
    bool armed_ = false;
    // Set when a walk reaches the armed gate and left set after release(); only arm() clears it.
    // Guarded by m_, like armed_.
    bool entered_ = false;
};

// Log text that the queue tests count as one completed refresh.
const QString kRefreshDone = QStringLiteral("[耗时] UsbDeviceManager::onRefreshDevices | 总计");

// The events of the given names, in order.
std::vector<rig::Event> only(const rig::Recorder& r, const QStringList& names)
{
    std::vector<rig::Event> out;
    for (const rig::Event& e : r.events()) {
        if (names.contains(e.name))
            out.push_back(e);
    }
    return out;
}

// Flattens an event to one string, such as "deviceRemoved(vid,pid,A,1,0)", so that whole sequences
// can be compared as string lists and a mismatch prints readably.
QString sig(const rig::Event& e)
{
    return e.name + "(" + e.args.join(",") + ")";
}

QStringList sigs(const std::vector<rig::Event>& events)
{
    QStringList out;
    for (const rig::Event& e : events)
        out << sig(e);
    return out;
}

// The names used as a filter when device signals are compared in order. Microphone and remote
// events also reach the recorder and would otherwise stand between them.
const QStringList kDeviceSignals = {"deviceAdded", "deviceRemoved", "deviceListChanged", "excludedAdded",
                                    "excludedRemoved"};

}  // namespace

TEST(UsbDeviceManagerQueue, RequestsWhileBusyCostOneRefresh)
{
    vn::test::LogCapture log;
    rig::Rig r;
    auto gate = std::make_shared<GateUsbBackend>(r.usb);
    // The gate goes in after the rig is built and the previous backend is kept, because this
    // setting is global. It is put back at the end of the test.
    auto previous = vn::os::usb::setUsbBackend(gate);

    gate->arm();
    ASSERT_TRUE(r.manager().reqRefreshDevices());
    // The first request must already be inside its walk before more are made. Otherwise some of
    // the ten could be served by the first refresh and the counts below would vary.
    ASSERT_TRUE(gate->waitEntered());
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(r.manager().reqRefreshDevices());
    gate->release();
    // Every accepted request logs its own "msReq:" line, 1 + 10 = 11, although only two refreshes
    // ran: one for the first request and one for all that piled up behind it.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("msReq:") == 11; }));
    EXPECT_EQ(log.count(kRefreshDone), 2);
    // The ten follow the second refresh, oldest first.
    const QStringList lines = log.messages();
    // Searches backwards, so it stops at the last completed refresh, which is the second one
    // because exactly two were counted above.
    qsizetype second = lines.size() - 1;
    while (second >= 0 && !lines[second].contains(kRefreshDone))
        --second;
    ASSERT_GT(second, 0);
    qint64 last = 0;
    int after = 0;
    for (qsizetype i = second + 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith("msReq:"))
            continue;
        // Takes the number after the first space of "msReq: <number>". The numbers may repeat but
        // not fall, which is how the order of the requests is checked.
        const qint64 at = lines[i].section(' ', 1).toLongLong();
        EXPECT_GE(at, last);
        last = at;
        ++after;
    }
    EXPECT_EQ(after, 10);
    vn::os::usb::setUsbBackend(previous);
}

TEST(UsbDeviceManagerQueue, HundredAndFirstRequestIsRefused)
{
    vn::test::LogCapture log;
    rig::Rig r;
    auto gate = std::make_shared<GateUsbBackend>(r.usb);
    auto previous = vn::os::usb::setUsbBackend(gate);

    gate->arm();
    ASSERT_TRUE(r.manager().reqRefreshDevices());
    ASSERT_TRUE(gate->waitEntered());
    // The held request has already left the queue, so a full 100 still fit behind it and the next
    // one is the first to be refused.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(r.manager().reqRefreshDevices()) << i;
    EXPECT_FALSE(r.manager().reqRefreshDevices());
    EXPECT_EQ(log.count("队列已满，任务添加失败", QtDebugMsg), 1);
    gate->release();
    // 1 held + 100 queued = 101 answers; the refused request gets none. The request after that is
    // accepted again, which shows that the queue was emptied, and makes 102.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("msReq:") == 101; }));
    EXPECT_TRUE(r.manager().reqRefreshDevices());
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("msReq:") == 102; }));
    // One refresh for the held request, one for the hundred together and one for the last request.
    EXPECT_EQ(log.count(kRefreshDone), 3);
    vn::os::usb::setUsbBackend(previous);
}

TEST(UsbDeviceManagerHotplug, ArrivalAsksFiveTimesRemovalOnce)
{
    vn::test::LogCapture log;
    rig::Rig r;
    r.manager().initialize(rig::table());
    // Starting the monitor reports one arrival and one removal at once.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("deviceListChanged,status:inserted!") == 5; }, 5000));
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("deviceListChanged,status:removed!") == 1; }));
    // Both start-up events must have run their course before the log is cleared, or their late
    // lines would be counted with the plug and unplug below.
    log.clear();

    r.plugExcluded("EX1", 4);  // no microphone, so one arrival
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("deviceListChanged,status:inserted!") == 5; }, 5000));
    r.usb->unplug(kVid, rig::kExcludedPid, "EX1");
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("deviceListChanged,status:removed!") == 1; }));
    // The follow-up tasks run on the global pool. Once it is idle no further line can come from
    // them, so the count of 5 below is final and not just the moment it was reached.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    EXPECT_EQ(log.count("deviceListChanged,status:inserted!"), 5);
    EXPECT_EQ(log.count("onMicDeviceChg: flag:inserted!"), 1);
    EXPECT_EQ(log.count("onMicDeviceChg: flag:removed!"), 1);
}

TEST(UsbDeviceManagerHotplug, DestroyedWhileRetryTaskSleeps)
{
    // Stands outside the inner block so that it still records after the rig is destroyed. Both the
    // task's last lines and the exit of the refresh thread are read from it.
    vn::test::LogCapture log;
    {
        rig::Rig r;
        r.manager().initialize(rig::table());
        ASSERT_TRUE(vn::test::waitUntil([&] { return log.count("deviceListChanged,status:inserted!") >= 1; }));
    }
    // The task wakes to a closed gate and ends without touching the manager.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    // The manager goes after the first of the five follow-up requests was seen. One more may slip
    // in before the destructor closes the gate; the full five would mean the task carried on.
    EXPECT_LE(log.count("deviceListChanged,status:inserted!"), 2);
    EXPECT_EQ(log.count("refreshThreadFunc exiting."), 1);
}

TEST(UsbDeviceManagerCameras, SignalsInOrderOnTheManagersThread)
{
    rig::Rig r;
    r.plugCamera(kCamPid, "A", 1);
    r.manager().onRefreshDevices();
    // The refresh runs directly on this thread, but its signals are queued as tasks. The test
    // therefore has to wait for them before it looks at the recorder.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("deviceListChanged") == 1; }));
    EXPECT_EQ(sigs(only(r.recorder(), kDeviceSignals)),
              (QStringList{QString("deviceAdded(%1,%2,A,1,Cam-A,0)").arg(kVid).arg(kCamPid), "deviceListChanged()"}));

    r.recorder().clear();
    r.unplugCamera(kCamPid, "A", 1);
    r.plugCamera(kCam2Pid, "B", 2);
    r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("deviceListChanged") == 1; }));
    // One refresh reports the removal before the arrival and closes with a single
    // deviceListChanged for both. The new camera gets index 2, so the index 1 that A gave up is
    // not handed out again at once.
    EXPECT_EQ(sigs(only(r.recorder(), kDeviceSignals)),
              (QStringList{QString("deviceRemoved(%1,%2,A,1,0)").arg(kVid).arg(kCamPid),
                           QString("deviceAdded(%1,%2,B,2,Cam-B,0)").arg(kVid).arg(kCam2Pid), "deviceListChanged()"}));
    for (const rig::Event& e : r.recorder().events())
        EXPECT_EQ(e.thread, QThread::currentThread()) << e.name.toStdString();
    // The camera's microphone shares its index.
    EXPECT_EQ(sigs(only(r.recorder(), {"micAdded"})),
              (QStringList{QString("micAdded(%1,%2,B,2,0)").arg(kVid).arg(kCam2Pid)}));

    // Two refreshes before any task runs: each signal carries the record as it was queued.
    r.recorder().clear();
    r.plugCamera(kCamPid, "C", 3, false);
    r.manager().onRefreshDevices();
    r.unplugCamera(kCamPid, "C", 3, false);
    r.manager().onRefreshDevices();
    // No events are processed between the two refreshes, so C has left the registry before its
    // deviceAdded is delivered. The signal must still carry C's data, index 3 included.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("deviceListChanged") == 2; }));
    EXPECT_EQ(sigs(only(r.recorder(), kDeviceSignals)),
              (QStringList{QString("deviceAdded(%1,%2,C,3,Cam-C,0)").arg(kVid).arg(kCamPid), "deviceListChanged()",
                           QString("deviceRemoved(%1,%2,C,3,0)").arg(kVid).arg(kCamPid), "deviceListChanged()"}));
    const QList<VnUsbDevice> devices = r.manager().getVnUsbDevices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].serialNumber, "B");
}

TEST(UsbDeviceManagerCameras, UnknownVideoInputWaitsForALaterRefresh)
{
    vn::test::LogCapture log;
    rig::Rig r;
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = kVid;
    e.productId = kCamPid;
    e.hasSerial = true;
    e.serialNumber = "NOVIDEO";
    e.locationId = vn::os::usb::locationIdFromPortPath(1, "5");
    // Plugged straight into the bus instead of through plugCamera, so the walk lists the device
    // but no video input belongs to it. It is then left out of the registry, with errors in the
    // log.
    r.usb->plug(e);
    r.manager().onRefreshDevices();
    EXPECT_TRUE(r.manager().getVnUsbDevices().isEmpty());
    EXPECT_EQ(log.count("getSystemVideoIndex err device=", QtCriticalMsg), 1);
    EXPECT_EQ(log.count("USB device error: ", QtCriticalMsg), 1);
}

TEST(UsbDeviceManagerCameras, ExcludedDevicesGiveOnlyTheirSignals)
{
    rig::Rig r;
    r.plugExcluded("EX", 4);
    r.manager().onRefreshDevices();
    r.usb->unplug(kVid, rig::kExcludedPid, "EX");
    r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("excludedRemoved") == 1; }));
    // Gives a stray signal the chance to arrive before the full list is compared. An excluded
    // device must not cause a deviceListChanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(sigs(only(r.recorder(), kDeviceSignals)),
              (QStringList{QString("excludedAdded(%1,%2,EX)").arg(kVid).arg(rig::kExcludedPid),
                           QString("excludedRemoved(%1,%2,EX)").arg(kVid).arg(rig::kExcludedPid)}));
    EXPECT_TRUE(r.manager().getVnUsbDevices().isEmpty());
}

TEST(UsbDeviceManagerCameras, CameraAndMicrophoneShareAnIndexWhicheverComesFirst)
{
    rig::Rig r;
    // The microphone first: the camera's video input is not there yet.
    r.audio->addUsbMic(rig::micId(6), "Cam_M Microphone", kVid, kCamPid, "M", "src-M");
    r.manager().onRefreshDevices();
    VnMicDevice mic;
    ASSERT_EQ(r.manager().getVnMicDevices().size(), 1);
    mic = r.manager().getVnMicDevices()[0];
    r.plugCamera(kCamPid, "M", 6, false);
    r.manager().onRefreshDevices();
    VnUsbDevice cam;
    // The microphone's index is used to look up the camera. This works only if the camera,
    // arriving a refresh later, took over the number its microphone already had.
    ASSERT_EQ(r.manager().getDeviceByIndex(mic.index, cam), 0);
    EXPECT_EQ(cam.serialNumber, "M");
    VnMicDevice found;
    EXPECT_EQ(r.manager().getMicDeviceByUsb(cam, found), 0);
    EXPECT_EQ(found.index, cam.index);
    VnUsbDevice back;
    EXPECT_EQ(r.manager().getUsbDeviceByMic(found, back), 0);
    EXPECT_EQ(back.index, cam.index);

    // A microphone without USB ids draws its own number, flag 1.
    r.addForeignMic(900, "Built-in Microphone");
    r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("micAdded") == 2; }));
    const auto added = only(r.recorder(), {"micAdded"});
    // Argument 3 is the index. Foreign microphones draw from the same counter as cameras, so this
    // one gets the number right after the shared one.
    EXPECT_EQ(added[1].args.value(3).toUInt(), cam.index + 1);
    EXPECT_EQ(added[1].args.value(4), "1");
    EXPECT_EQ(r.manager().get3rdMicDevices().size(), 1);
    VnUsbDevice none;
    EXPECT_EQ(r.manager().getUsbDeviceByMic(r.manager().get3rdMicDevices()[0], none), -1);
    // firstMicEnumDone once; a refresh without change signals nothing.
    r.manager().onRefreshDevices();
    QCoreApplication::processEvents();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("firstMicEnumDone") == 1; }));
    // The baseline is taken after queued events have been delivered. Otherwise a late signal from
    // the refresh before would look like one caused by the refresh that must stay silent.
    const int before = int(r.recorder().events().size());
    r.manager().onRefreshDevices();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(r.recorder().events().size()), before);
    EXPECT_EQ(r.recorder().count("firstMicEnumDone"), 1);
}

TEST(UsbDeviceManagerCameras, UpgradeHoldBackFollowsTheProviders)
{
    FakeSonixChip chip;
    // The fake chip answers with kCamPid for a device that shows 0x7609 on the bus. realProductId
    // has to come from the chip and not from the bus.
    chip.setFicDevice(std::make_pair(uint16_t(kCamPid), uint64_t(77)));
    chip.install();
    rig::Rig r;
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = 0x1D6B;
    e.productId = 0x7609;
    e.hasSerial = true;
    e.serialNumber = "BOOT";
    r.usb->plug(e);
    r.manager().onRefreshDevices();  // before any provider: both count as false
    ASSERT_EQ(r.manager().getVnUsbDevices().size(), 1);
    EXPECT_EQ(r.manager().getVnUsbDevices()[0].realProductId, kCamPid);

    bool upgrading = true;
    bool waiting = false;
    // Both providers read the local flags by reference, so changing a flag later is enough to
    // change the answer at the next refresh.
    r.manager().setUpgradeStateProvider([&] { return upgrading; }, [&] { return waiting; });
    r.usb->unplug(0x1D6B, 0x7609, "BOOT");
    chip.setFicDevice(std::nullopt);
    r.manager().onRefreshDevices();
    EXPECT_EQ(r.manager().getVnUsbDevices().size(), 1);  // held back while the upgrade runs
    // The upgrade still runs, but it is now waiting: with both true the missing device is no
    // longer held back and the next refresh removes it.
    waiting = true;
    r.manager().onRefreshDevices();
    EXPECT_TRUE(r.manager().getVnUsbDevices().isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("deviceRemoved") == 1; }));
    // Argument 4 of deviceRemoved is the real product id, here kCamPid, even though the chip no
    // longer reports a device at this point.
    EXPECT_EQ(only(r.recorder(), {"deviceRemoved"})[0].args.value(4).toUInt(), kCamPid);
}

TEST(UsbDeviceManagerRemotes, ReceiversOpenRegisterAndGo)
{
    vn::test::LogCapture log;
    rig::Rig r;
    r.plugRemote(rig::kRemotePid, "usb-1-3:1.0", 30);
    r.plugRemote(rig::kBadRemotePid, "1-4:1.0", 31);
    r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("remoteAdded") == 1; }));
    const auto added = only(r.recorder(), {"remoteAdded"});
    EXPECT_EQ(added[0].args.mid(0, 3),
              (QStringList{QString::number(kVid), QString::number(rig::kRemotePid), "usb-1-3:1.0"}));
    // The second receiver's row has no usage page, so it is logged as critical and neither
    // announced nor listed. That is why one remoteAdded is enough above.
    EXPECT_EQ(
        log.count(QString("usagePage not set, vid= %1 , pid= %2").arg(kVid).arg(rig::kBadRemotePid), QtCriticalMsg), 1);
    ASSERT_EQ(r.manager().getVnRemoteDevices().size(), 1);
    const VnRemoteDevice remote = r.manager().getVnRemoteDevices()[0];
    EXPECT_NE(r.manager().getRemoteHidCtrl(remote), nullptr);
    EXPECT_TRUE(r.manager().isRemoteOnline(kVid, rig::kRemotePid, "usb-1-3:1.0"));
    // The path is compared with regard to case, so the same path in capitals is a different
    // receiver.
    EXPECT_FALSE(r.manager().isRemoteOnline(kVid, rig::kRemotePid, QString("usb-1-3:1.0").toUpper()));
    // Taking a receiver off by index and adding it back changes whether it counts as online,
    // without a replug or a refresh in between.
    r.manager().removeRemoteByIndex(remote.index);
    EXPECT_FALSE(r.manager().isRemoteOnline(kVid, rig::kRemotePid, "usb-1-3:1.0"));
    r.manager().addRemoteByIndex(remote.index);
    EXPECT_TRUE(r.manager().isRemoteOnline(kVid, rig::kRemotePid, "usb-1-3:1.0"));

    // A held key of the receiver is forgotten when it goes.
    r.fsm().remoteEventTrigger(kVid, rig::kRemotePid, "usb-1-3:1.0", 7, 1);
    ASSERT_EQ(r.fsm().heldKeyCount(), 1);
    r.unplugRemote(30);
    r.manager().onRefreshDevices();
    // Checked without waiting: the key is dropped inside the refresh itself, while the
    // remoteRemoved signal arrives later as a task.
    EXPECT_EQ(r.fsm().heldKeyCount(), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("remoteRemoved") == 1; }));
    EXPECT_EQ(only(r.recorder(), {"remoteRemoved"})[0].args, added[0].args);
    EXPECT_EQ(r.manager().getRemoteHidCtrl(remote), nullptr);
    EXPECT_TRUE(r.manager().getVnRemoteDevices().isEmpty());
}

TEST(UsbDeviceManagerLookups, ManualRemovalKeepsTheDeviceAndSignalsEachTime)
{
    rig::Rig r;
    r.plugCamera(kCamPid, "R", 7, false);
    r.manager().onRefreshDevices();
    // value(0) gives a default device when the list is empty, and the index check in the next line
    // turns that into a failure.
    const VnUsbDevice cam = r.manager().getVnUsbDevices().value(0);
    ASSERT_NE(cam.index, 0u);
    r.manager().removeDeviceByIndex(cam.index);
    r.manager().removeDeviceByIndex(cam.index);
    r.manager().removeDeviceByIndex(cam.index + 50);  // no such device: nothing
    VnUsbDevice out;
    // A manual removal only marks the device: the look-up still succeeds and the flag is set. The
    // second removal of a marked device signals again, so two signals are expected.
    ASSERT_EQ(r.manager().getDeviceByIndex(cam.index, out), 0);
    EXPECT_TRUE(out.manuallyRemoved);
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("deviceRemovedManually") == 2; }));
    EXPECT_EQ(only(r.recorder(), {"deviceRemovedManually"})[0].args.value(2), "R");
    EXPECT_EQ(r.manager().getDeviceByIndex(cam.index + 50, out), -1);
    EXPECT_TRUE(r.manager().getSupportVideoParam(cam.index + 50).isEmpty());
    EXPECT_FALSE(r.manager().nativeEventFilter("xcb_generic_event_t", nullptr, nullptr));
}

TEST(UsbDeviceManagerLookups, UnsupportedDeviceReportedOncePerPair)
{
    vn::test::LogCapture log;
    rig::Rig r;
    r.manager().reportUnsupportedDevice(0x0BDA, 0x0a1f, "Web_Cam");
    r.manager().reportUnsupportedDevice(0x0BDA, 0x0a1f, "Web_Cam");
    ASSERT_EQ(log.count("未纳管的 USB 设备"), 1);
    // The ids are written as four capital hex digits, so 0x0a1f appears as 0x0A1F. The second
    // identical report adds no line.
    EXPECT_TRUE(log.contains("[UsbDeviceManager] 未纳管的 USB 设备: vid=0x0BDA pid=0x0A1F product=\"Web_Cam\" | "));
    EXPECT_EQ(r.manager().getHidProtocolVer(kVid, kCamPid), 2);
    EXPECT_EQ(r.manager().getHidProtocolVer(kVid, 0x7777), 0);
    // The first row of a pair wins.
    r.manager().addSupportDevice({rig::row(kCamPid, UsbSupportKind::Normal, rig::kUsage, 1, SUPPORT_HID)});
    // The added row repeats a known pair with version 1. The answer stays 2, so adding rows cannot
    // override the table given at the start.
    EXPECT_EQ(r.manager().getHidProtocolVer(kVid, kCamPid), 2);
}
