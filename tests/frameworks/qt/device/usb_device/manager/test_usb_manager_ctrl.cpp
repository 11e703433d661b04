// Control objects of the device manager over simulated backends: the UVC and
// microphone caches, the UVC facade, Sonix controllers, the change relays and the
// receiver registry.
#include "FakeSonixChip.h"
#include "FakeUvcCtrl.h"
#include "ManagerRig.h"
#include "RemoteDeviceManage.h"
#include "UsbUvcAsyncCtrl.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using rig::kCam2Pid;
using rig::kCamPid;
using rig::kVid;

namespace {

// Not in the rig's table by itself: the Sonix test adds a support row for it before plugging such
// a camera.
constexpr quint16 kSonixPid = 0x0201;

// A microphone control that fails every request with -1. The test that uses it only compares which
// object it was given, so no simulated audio device is needed behind it.
class FakeMic final : public UsbMicCtrl {
public:
    bool isInitialized() override { return true; }
    int getAudioDeviceVolumeRange(float&, float&, float&) override { return -1; }
    int getAudioDeviceVolumeScalar(float&) override { return -1; }
    int setAudioDeviceVolumeScalar(float) override { return -1; }
    int getAudioDeviceVolumeDb(float&) override { return -1; }
    int setAudioDeviceVolumeDb(float) override { return -1; }
    int getAudioDeviceMute(int&) override { return -1; }
    int setAudioDeviceMute(bool) override { return -1; }
};

// Counts factory calls. A factory that may run on two threads at once changes calls under mutex
// and uses cv to learn of the other thread's call.
struct Counter {
    std::mutex mutex;
    std::condition_variable cv;
    int calls = 0;
    int value()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// Plugs a camera and refreshes on the calling thread, so the device is registered on return. Tests
// check the returned index against 0 to make sure it was found.
VnUsbDevice plugged(rig::Rig& r, const std::string& serial, int port, quint16 pid = kCamPid, bool mic = true)
{
    r.plugCamera(pid, serial, port, mic, pid != kSonixPid);
    r.manager().onRefreshDevices();
    return r.camera(serial);
}

}  // namespace

TEST(UsbManagerUvcCtrl, TwoThreadsAskingForANewCameraGetOneObject)
{
    Counter made;
    rig::Rig r({}, {}, [&](UsbDeviceManager::Options& o) {
        o.uvcCtrlFactory = [&](const VnUsbDevice&, long*) -> std::shared_ptr<UsbUvcCtrl> {
            std::unique_lock<std::mutex> lock(made.mutex);
            ++made.calls;
            made.cv.notify_all();
            // Holds the first creator until the second thread has entered too, which forces the
            // race. The wait gives up the mutex, so the second can get in, and the 2 second limit
            // prevents a hang if it never comes.
            made.cv.wait_for(lock, std::chrono::seconds(2), [&] { return made.calls >= 2; });
            return std::make_shared<FakeUvcCtrl>();
        };
    });
    const VnUsbDevice cam = plugged(r, "A", 1);
    ASSERT_NE(cam.index, 0u);
    std::shared_ptr<UsbUvcCtrl> a, b;
    std::thread t1([&] { a = r.manager().getUsbUvcCtrl(cam, nullptr); });
    std::thread t2([&] { b = r.manager().getUsbUvcCtrl(cam, nullptr); });
    t1.join();
    t2.join();
    ASSERT_TRUE(a);
    // Two objects were made but both callers must hold the same one: the one stored first wins and
    // the other is dropped. The later call finds it in the cache, so the count stays 2.
    EXPECT_EQ(a, b);
    EXPECT_EQ(made.value(), 2);
    EXPECT_EQ(r.manager().getUsbUvcCtrl(cam, nullptr), a);
    EXPECT_EQ(made.value(), 2);
}

TEST(UsbManagerUvcCtrl, AFailedCreationBlocksNewAttemptsFor500Ms)
{
    vn::ManualClock clock(10000);
    Counter made;
    std::atomic<bool> fail{true};
    rig::Rig r(clock, {}, [&](UsbDeviceManager::Options& o) {
        o.uvcCtrlFactory = [&](const VnUsbDevice&, long* error) -> std::shared_ptr<UsbUvcCtrl> {
            std::lock_guard<std::mutex> lock(made.mutex);
            ++made.calls;
            if (fail) {
                *error = 7;
                return nullptr;
            }
            return std::make_shared<FakeUvcCtrl>();
        };
    });
    const VnUsbDevice cam = plugged(r, "A", 1);
    // Starts at a value no call reports, so each check below shows that the call itself wrote the
    // error.
    UvcCreateError error = 99;
    EXPECT_FALSE(r.manager().getUsbUvcCtrl(cam, &error));
    EXPECT_EQ(error, 7);
    // 499 ms after the failure the block still holds: the factory is not called, the count stays
    // 1, and the error is the manager's -1 instead of the factory's 7.
    clock.advance(499);
    EXPECT_FALSE(r.manager().getUsbUvcCtrl(cam, &error));
    EXPECT_EQ(error, -1);
    EXPECT_EQ(made.value(), 1);
    // At exactly 500 ms a new attempt is allowed. It fails with 7 again and starts a new block,
    // which is why another 500 ms are needed before the successful attempt.
    clock.advance(1);
    EXPECT_FALSE(r.manager().getUsbUvcCtrl(cam, &error));
    EXPECT_EQ(error, 7);
    EXPECT_EQ(made.value(), 2);
    fail = false;
    clock.advance(500);
    EXPECT_TRUE(r.manager().getUsbUvcCtrl(cam, &error));
    EXPECT_EQ(error, 0);
    // Success clears the block.
    r.manager().invalidateUvcCtrl(cam);
    EXPECT_TRUE(r.manager().getUsbUvcCtrl(cam, nullptr));
    // Two failed and two successful creations. The last one came without moving the clock, so no
    // block was left over from the failures.
    EXPECT_EQ(made.value(), 4);
}

TEST(UsbManagerUvcCtrl, ACameraDetachedDuringCreationIsNotCached)
{
    // The factory is handed over while the rig is still being built, so it reaches the rig through
    // this pointer. It is set before the first control is requested, and until then the factory
    // does not run.
    rig::Rig* rp = nullptr;
    Counter made;
    rig::Rig r({}, {}, [&](UsbDeviceManager::Options& o) {
        o.uvcCtrlFactory = [&](const VnUsbDevice&, long*) -> std::shared_ptr<UsbUvcCtrl> {
            if (++made.calls == 1) {
                rp->unplugCamera(kCamPid, "A", 1);
                // The refresh runs inside the factory, on the thread that is asking for the
                // control. The manager must therefore not hold a lock that a refresh needs while
                // it creates a control.
                rp->manager().onRefreshDevices();
            }
            return std::make_shared<FakeUvcCtrl>();
        };
    });
    rp = &r;
    const VnUsbDevice cam = plugged(r, "A", 1);
    vn::test::LogCapture log;
    // The caller still receives the control that was made; only the caching is skipped, with a
    // warning.
    auto first = r.manager().getUsbUvcCtrl(cam, nullptr);
    EXPECT_TRUE(first);
    EXPECT_EQ(log.count(QStringLiteral("getUsbUvcCtrl: device detached during createOne, not cached, vid=%1, pid=%2")
                            .arg(kVid)
                            .arg(kCamPid),
                        QtWarningMsg),
              1);
    auto second = r.manager().getUsbUvcCtrl(cam, nullptr);
    // first is still held, so its address cannot be used again and different pointers really mean
    // different objects. The count of 2 confirms that the factory ran again.
    EXPECT_NE(first, second);
    EXPECT_EQ(made.calls, 2);
}

TEST(UsbManagerUvcCtrl, InvalidateDropsOnlyACachedControl)
{
    int made = 0;
    rig::Rig r({}, {}, [&](UsbDeviceManager::Options& o) {
        o.uvcCtrlFactory = [&](const VnUsbDevice&, long*) -> std::shared_ptr<UsbUvcCtrl> {
            ++made;
            return std::make_shared<FakeUvcCtrl>();
        };
    });
    const VnUsbDevice cam = plugged(r, "A", 1);
    vn::test::LogCapture log;
    // Nothing has been created yet, so there is nothing to drop and no line may be logged.
    r.manager().invalidateUvcCtrl(cam);
    EXPECT_FALSE(log.contains(QStringLiteral("invalidateUvcCtrl:")));
    auto first = r.manager().getUsbUvcCtrl(cam, nullptr);
    EXPECT_EQ(made, 1);
    r.manager().invalidateUvcCtrl(cam);
    EXPECT_EQ(log.count(QStringLiteral("invalidateUvcCtrl: drop cached uvc ctrl, vid=%1, pid=%2, index=%3")
                            .arg(kVid)
                            .arg(kCamPid)
                            .arg(cam.index),
                        QtWarningMsg),
              1);
    // The first control stays alive through the local pointer even after the cache let go of it.
    // The next request has to make a new one.
    EXPECT_NE(r.manager().getUsbUvcCtrl(cam, nullptr), first);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(r.manager().getCorePath(cam).isEmpty());
}

TEST(UsbManagerUvcCtrl, EveryAsyncRequestGetsItsOwnFacade)
{
    rig::Rig r;
    const VnUsbDevice cam = plugged(r, "A", 1);
    auto a = r.manager().getUvcAsyncCtrl(cam);
    auto b = r.manager().getUvcAsyncCtrl(cam);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
}

TEST(UsbManagerUvcAsync, ZoomSetReturnsAtOnceAndItsReadArrivesLater)
{
    rig::Rig r;
    const VnUsbDevice cam = plugged(r, "A", 1);
    std::vector<std::tuple<quint32, UvcKind, UVCParameter, UvcParamSource, QThread*>> reports;
    // With the manager as context object the lambda runs on the manager's thread, which is the
    // test's thread here. The vector therefore needs no lock.
    QObject::connect(&r.manager(), &UsbDeviceManager::uvcParamRecvSig, &r.manager(),
                     [&](quint32 i, UvcKind k, UVCParameter p, UvcParamSource s) {
                         reports.emplace_back(i, k, p, s, QThread::currentThread());
                     });
    auto ctrl = r.manager().getUvcAsyncCtrl(cam);
    // The 0 only says that the request was accepted. The value 300 and the result of the operation
    // come later through uvcParamRecvSig.
    EXPECT_EQ(ctrl->setZoom(300, false), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(std::get<0>(reports[0]), cam.index);
    EXPECT_EQ(std::get<1>(reports[0]), UvcKind::Zoom);
    EXPECT_EQ(std::get<2>(reports[0]).val, 300);
    EXPECT_EQ(std::get<2>(reports[0]).result, 0);
    EXPECT_EQ(std::get<3>(reports[0]), UvcParamSource::Default);
    EXPECT_EQ(std::get<4>(reports[0]), QThread::currentThread());

    // The holder's source reaches the report of its set; a fresh facade reports 0.
    auto user = r.manager().getUvcAsyncCtrl(cam);
    // The manager returns the base type, so the cast is needed to reach source. It is set before
    // the request, since the report of that request must carry it.
    static_cast<UsbUvcAsyncCtrl*>(user.get())->source = UvcParamSource::User;
    EXPECT_EQ(user->setBrightness(10, false), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() >= 2; }));
    EXPECT_EQ(std::get<1>(reports[1]), UvcKind::Brightness);
    EXPECT_EQ(std::get<2>(reports[1]).val, 10);
    EXPECT_EQ(std::get<3>(reports[1]), UvcParamSource::User);
    // The 0 is again the acceptance and not the brightness, which was set to 10. The source was
    // set on the other facade only, so this report comes back as Default.
    EXPECT_EQ(r.manager().getUvcAsyncCtrl(cam)->getBrightness(), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() >= 3; }));
    EXPECT_EQ(std::get<3>(reports[2]), UvcParamSource::Default);
}

TEST(UsbManagerUvcAsync, TheSeventeenthCameraIsRefused)
{
    rig::Rig r;
    // Sixteen different indexes, 1001 to 1016, each use up a place with their first request. The
    // devices need not be plugged in: the index alone tells the cameras apart.
    for (quint32 i = 1; i <= 16; ++i) {
        VnUsbDevice d;
        d.index = 1000 + i;
        ASSERT_EQ(r.manager().getUvcAsyncCtrl(d)->getHue(), 0);
    }
    VnUsbDevice d;
    d.index = 2000;
    // Index 2000 would be the seventeenth camera and its request is refused at once with -1.
    // Getting the facade itself still works.
    EXPECT_EQ(r.manager().getUvcAsyncCtrl(d)->setFocus(1, false), -1);
}

TEST(UsbManagerNotify, TwoUvcChangesGiveTwoRelaysTasksAndSignalsInOrder)
{
    rig::Rig r;
    const VnUsbDevice cam = plugged(r, "A", 1);
    vn::test::LogCapture log;
    auto ctrl = r.manager().getUsbUvcCtrl(cam, nullptr);
    ASSERT_TRUE(ctrl);
    EXPECT_TRUE(
        log.contains(QStringLiteral("getUsbUvcCtrl: system change monitor supported=true, vid=%1 pid=%2 index=%3")
                         .arg(kVid)
                         .arg(kCamPid)
                         .arg(cam.index)));
    std::vector<std::pair<quint32, qint32>> changes;
    std::vector<QThread*> threads;
    QObject::connect(&r.manager(), &UsbDeviceManager::uvcControlChanged, &r.manager(), [&](quint32 i, qint32 id) {
        changes.emplace_back(i, id);
        threads.push_back(QThread::currentThread());
    });
    auto sim = r.uvc->camera("/dev/video1");
    // One foreign thread reports both changes, so their order is fixed while the delivery still
    // has to cross to the manager's thread.
    std::thread reporter([&] {
        sim->emitChange(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x02);
        sim->emitChange(vn::os::uvc::UvcUnitKind::CameraTerminal, 0x0B);
    });
    reporter.join();
    ASSERT_TRUE(vn::test::waitUntil([&] { return changes.size() >= 2; }));
    // Delivers whatever is still queued, so that a surplus third signal would show up in the exact
    // count below.
    QCoreApplication::processEvents();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, cam.index);
    // The two changes come from different units with different selectors and must not end up as
    // the same control id.
    EXPECT_NE(changes[0].second, changes[1].second);
    EXPECT_EQ(threads[0], QThread::currentThread());
    QStringList relays, tasks;
    for (const QString& m : log.messages()) {
        if (m.startsWith(QStringLiteral("[UvcNotify] recv from MF thread")))
            relays << m;
        if (m.startsWith(QStringLiteral("[UvcNotify] emit uvcControlChanged")))
            tasks << m;
    }
    // Builds the expected log line from the id that the signal carried, so that log and signals
    // are checked against each other without fixing the ids in the test.
    const auto line = [&](const char* head, qint32 id) {
        return QStringLiteral("%1 | deviceIndex: %2 | uvcControlId: %3")
            .arg(QLatin1String(head))
            .arg(cam.index)
            .arg(id);
    };
    // The reporting thread logs a relay and the manager's thread logs a task. Each list must hold
    // one line per change, in the order of the signals.
    EXPECT_EQ(relays, (QStringList{line("[UvcNotify] recv from MF thread", changes[0].second),
                                   line("[UvcNotify] recv from MF thread", changes[1].second)}));
    EXPECT_EQ(tasks, (QStringList{line("[UvcNotify] emit uvcControlChanged", changes[0].second),
                                  line("[UvcNotify] emit uvcControlChanged", changes[1].second)}));
}

TEST(UsbManagerNotify, AReportAfterTheManagerWentGivesNothing)
{
    // On the heap so that the manager can be destroyed in the middle of the test while the control
    // and the simulated camera live on.
    auto r = std::make_unique<rig::Rig>();
    const VnUsbDevice cam = plugged(*r, "A", 1);
    auto ctrl = r->manager().getUsbUvcCtrl(cam, nullptr);
    auto sim = r->uvc->camera("/dev/video1");
    r.reset();
    vn::test::LogCapture log;
    // The control is still held and may still be listening to the camera. The report must end
    // before it reaches the destroyed manager, so no notify line may appear.
    sim->emitChange(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x02);
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains(QStringLiteral("[UvcNotify]")));
}

TEST(UsbManagerMicCtrl, MuteThenVolumeGiveTwoFullStates)
{
    rig::Rig r;
    plugged(r, "A", 1);
    ASSERT_EQ(r.manager().getVnMicDevices().size(), 1);
    const VnMicDevice mic = r.manager().getVnMicDevices()[0];
    auto ctrl = r.manager().getUsbMicCtrl(mic);
    ASSERT_TRUE(ctrl);
    // A second request returns the cached control, so the microphone is not opened and watched
    // twice.
    EXPECT_EQ(r.manager().getUsbMicCtrl(mic), ctrl);
    struct State {
        quint32 index;
        bool muted;
        float scalar, db;
        QThread* thread;
    };
    std::vector<State> states;
    QObject::connect(&r.manager(), &UsbDeviceManager::micStaChanged, &r.manager(),
                     [&](quint32 i, bool m, float s, float d) {
                         states.push_back({i, m, s, d, QThread::currentThread()});
                     });
    vn::test::LogCapture log;
    // The changes come from the audio side on another thread, not through the control, as when
    // another program moves the slider.
    std::thread outside([&] {
        r.audio->changeMute(rig::micId(1), 1);
        r.audio->changeVolume(rig::micId(1), 0.5f, -6.0f);
    });
    outside.join();
    ASSERT_TRUE(vn::test::waitUntil([&] { return states.size() >= 2; }));
    // Lets a surplus third state arrive before the exact count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].index, mic.index);
    EXPECT_TRUE(states[0].muted);
    // Each signal carries the whole state. The first changed only the mute, yet reports the volume
    // of 1.0; the second changed only the volume and still reports muted.
    EXPECT_FLOAT_EQ(states[0].scalar, 1.0f);
    EXPECT_TRUE(states[1].muted);
    EXPECT_FLOAT_EQ(states[1].scalar, 0.5f);
    EXPECT_FLOAT_EQ(states[1].db, -6.0f);
    EXPECT_EQ(states[1].thread, QThread::currentThread());
    EXPECT_EQ(
        log.count(QStringLiteral("micStaChanged, index: %1 , muted: true , volScalar: 0.5 , volDb: -6").arg(mic.index)),
        1);
    EXPECT_EQ(log.count(QStringLiteral("micStaChanged, index:")), 2);
}

TEST(UsbManagerMicCtrl, UnindexedAndRemovedMicrophones)
{
    rig::Rig* rp = nullptr;
    int made = 0;
    rig::Rig r({}, {}, [&](UsbDeviceManager::Options& o) {
        o.micCtrlFactory = [&](quint32, quint32, UsbDeviceManager::MicStateCallback) -> std::unique_ptr<UsbMicCtrl> {
            // Only the first creation removes the microphone and refreshes, so the manager finds
            // it gone when the factory returns. The second call just makes another control.
            if (++made == 1) {
                rp->audio->removeDevice(rig::micId(1));
                rp->manager().onRefreshDevices();
            }
            return std::make_unique<FakeMic>();
        };
    });
    rp = &r;
    plugged(r, "A", 1);
    const VnMicDevice mic = r.manager().getVnMicDevices().value(0);
    VnMicDevice unindexed = mic;
    // Index 0 stands for a microphone without a number. It is refused before the factory is
    // called, which the count of 0 shows.
    unindexed.index = 0;
    EXPECT_FALSE(r.manager().getUsbMicCtrl(unindexed));
    EXPECT_EQ(made, 0);
    vn::test::LogCapture log;
    auto first = r.manager().getUsbMicCtrl(mic);
    EXPECT_TRUE(first);
    EXPECT_EQ(
        log.count(QStringLiteral("getUsbMicCtrl: mic removed during create, not cached, micIndex=%1").arg(mic.index),
                  QtWarningMsg),
        1);
    // The first control was handed out but not kept, so this request has to create again. As first
    // is still held, a different pointer proves a new object.
    EXPECT_NE(r.manager().getUsbMicCtrl(mic), first);
    EXPECT_EQ(made, 2);
}

TEST(UsbManagerCtrl, UnpluggedControlsLeaveTheCachesAndFailWithoutCrashing)
{
    rig::Rig r;
    const VnUsbDevice cam = plugged(r, "A", 1);
    auto uvc = r.manager().getUsbUvcCtrl(cam, nullptr);
    auto mic = r.manager().getUsbMicCtrl(r.manager().getVnMicDevices().value(0));
    ASSERT_TRUE(uvc && mic);
    // The control works while the camera is plugged in, so the -1 after the unplug can be put down
    // to the removal.
    ASSERT_EQ(uvc->getBrightness().result, 0);
    r.unplugCamera(kCamPid, "A", 1);
    r.manager().onRefreshDevices();
    EXPECT_TRUE(r.manager().getVnUsbDevices().isEmpty());
    EXPECT_EQ(uvc->getBrightness().result, -1);
    // Controls held by a caller outlive their device. Calls on them have to return an error, and
    // this holds for the microphone control as well.
    EXPECT_NE(uvc->setBrightness(5, false), 0);
    float scalar = 0;
    EXPECT_EQ(mic->getAudioDeviceVolumeScalar(scalar), -1);
    vn::test::LogCapture log;
    // The old device record still yields a control, but a fresh one: the refresh removed the
    // cached entry. Since the camera is gone, the new control is not cached either.
    EXPECT_NE(r.manager().getUsbUvcCtrl(cam, nullptr), uvc);  // not cached any more
    EXPECT_TRUE(log.contains(QStringLiteral("getUsbUvcCtrl: device detached during createOne")));
}

namespace {

// Counts the Sonix library's enumerations.
struct SonixRig {
    SonixRig()
    {
        // The fake has to be installed first, because the table copied next must already contain
        // its functions.
        chip.install();
        auto table = std::make_shared<VnChipLibTable>(*vnChipLibTable());
        // Taken before the entry is replaced. Reading it inside the new function would find the
        // counting version and call itself without end.
        auto inner = table->sonixEnumCameras;
        // The function keeps a pointer to this object for its counter, so the SonixRig is declared
        // before the rig and outlives the manager that calls it.
        table->sonixEnumCameras = [this, inner](uint32_t* count, scDevice_t* out, int maximum) {
            ++enums;
            return inner(count, out, maximum);
        };
        vnSetChipLibTable(table);
    }
    FakeSonixChip chip;
    std::atomic<int> enums{0};
};

}  // namespace

TEST(UsbManagerSonix, EnumeratesOnDemandAtMostEvery500Ms)
{
    SonixRig sonix;
    vn::ManualClock clock(10000);
    rig::Rig r(clock);
    r.manager().addSupportDevice({rig::row(kSonixPid, UsbSupportKind::Normal, 0, 0, SUPPORT_SONIX)});
    const VnUsbDevice plain = plugged(r, "P", 2, kCam2Pid, false);
    const VnUsbDevice cam = plugged(r, "S", 3, kSonixPid, false);
    ASSERT_NE(cam.index, 0u);
    // Plugging and refreshing may already have enumerated, so the test compares with the count at
    // this point and not with 0.
    int before = sonix.enums;
    EXPECT_FALSE(r.manager().getSonixCameraCtrl(plain));
    EXPECT_EQ(sonix.enums, before);  // no Sonix flag: no enumeration

    vn::test::LogCapture log;
    FakeSonixChip::Camera c;
    c.locationId = cam.locationId;
    // The camera is added to the library after the last refresh, so the manager does not know it
    // yet. The look-up misses, enumerates once and then finds it by its location id.
    sonix.chip.add(c);
    EXPECT_TRUE(r.manager().getSonixCameraCtrl(cam));
    EXPECT_EQ(sonix.enums, before + 1);
    EXPECT_TRUE(r.manager().getSonixCameraCtrl(cam));  // listed now
    EXPECT_EQ(sonix.enums, before + 1);

    VnUsbDevice missing = cam;
    // No camera has this location, so every look-up misses and would like to enumerate. Only the
    // time limit decides whether it may.
    missing.locationId = 0x7777;
    EXPECT_FALSE(r.manager().getSonixCameraCtrl(missing));
    EXPECT_EQ(sonix.enums, before + 1);  // within 500 ms of the last one
    EXPECT_TRUE(log.contains(QStringLiteral("[Sonix] 查不到设备 vid=%1 pid=%2 | 查询 itemKey=%3 | 已枚举 1 个: %4")
                                 .arg(kVid)
                                 .arg(kSonixPid)
                                 .arg(0x7777)
                                 .arg(cam.locationId)));
    // Exactly 500 ms later one more enumeration is allowed. The look-up still fails, but the count
    // goes up by one.
    clock.advance(500);
    EXPECT_FALSE(r.manager().getSonixCameraCtrl(missing));
    EXPECT_EQ(sonix.enums, before + 2);

    // A failed enumeration empties the registry.
    sonix.chip.setFailure("EnumCameras", FakeSonixChip::Fail::False);
    // The refresh enumerates as well. Its failure must not leave old entries behind, so the camera
    // that was found before is now unknown and the log speaks of 0 devices.
    r.manager().onRefreshDevices();
    EXPECT_FALSE(r.manager().getSonixCameraCtrl(cam));
    EXPECT_TRUE(log.contains(QStringLiteral("已枚举 0 个")));
}

TEST(RemoteDeviceManage, NamesCountsAndIgnoredChanges)
{
    rig::Rig r;
    // No receiver is plugged in, so the registry starts empty. The test then calls its slots
    // directly and does not depend on the manager's signals.
    RemoteDeviceManage reg(&r.manager());
    QStringList events;
    QObject::connect(&reg, &RemoteDeviceManage::deviceAdded, &reg, [&](const RemoteDeviceInfo& i) {
        events << QStringLiteral("added %1 %2").arg(i.serialNumber, i.displayName);
    });
    QObject::connect(&reg, &RemoteDeviceManage::deviceRemoved, &reg,
                     [&](const QString& sn) { events << QStringLiteral("removed %1").arg(sn); });
    QObject::connect(&reg, &RemoteDeviceManage::deviceCountChanged, &reg,
                     [&](int n) { events << QStringLiteral("count %1").arg(n); });
    EXPECT_FALSE(reg.findDeviceBySn(QStringLiteral("a")));
    EXPECT_FALSE(reg.findDeviceByIndex(5));
    EXPECT_FALSE(reg.hasRemoteDevice());

    vn::test::LogCapture log;
    reg.onRemoteAdded(kVid, 0xDB, QStringLiteral("a"), 5);
    reg.onRemoteAdded(kVid, 0xDB, QStringLiteral("b"), 6);
    // A different serial with an index already present counts as the same device: it is logged and
    // ignored, without a signal.
    reg.onRemoteAdded(kVid, 0xDB, QStringLiteral("dup"), 6);
    reg.onRemoteRemoved(kVid, 0xDB, QStringLiteral("a"), 5);
    // Index 99 is unknown, so only a warning follows and neither deviceRemoved nor
    // deviceCountChanged is sent.
    reg.onRemoteRemoved(kVid, 0xDB, QString(), 99);
    reg.onRemoteAdded(kVid, 0xDB, QStringLiteral("c"), 7);
    // Each accepted change gives its own signal first and then the new count. When "c" arrives it
    // is the second device held and is named Remote 2.
    EXPECT_EQ(events, (QStringList{"added a Remote 1", "count 1", "added b Remote 2", "count 2", "removed a", "count 1",
                                   "added c Remote 2", "count 2"}));
    EXPECT_EQ(log.count(QStringLiteral("[RemoteDeviceManage] Device already exists, index: 6"), QtDebugMsg), 1);
    EXPECT_EQ(log.count(QStringLiteral("[RemoteDeviceManage] Device not found for removal, index: 99"), QtWarningMsg),
              1);
    EXPECT_EQ(reg.getRemoteDeviceCount(), 2);
    EXPECT_EQ(reg.findDeviceBySn(QStringLiteral("c"))->displayName, QStringLiteral("Remote 2"));
    EXPECT_EQ(reg.findDeviceByIndex(6)->serialNumber, QStringLiteral("b"));
    EXPECT_TRUE(reg.findDeviceByIndex(6)->isConnected);
    // One warning for each of the three accepted additions. These receivers exist only in the
    // calls above, so the manager has no controller for them, and they are registered all the
    // same.
    EXPECT_EQ(log.count(QStringLiteral("[RemoteDeviceManage] Failed to get HID controller for device:"), QtWarningMsg),
              3);
}

TEST(RemoteDeviceManage, FollowsTheManagersReceivers)
{
    rig::Rig r;
    r.plugRemote(rig::kRemotePid, "1-4:1.0", 20);
    r.manager().onRefreshDevices();
    // Waits until the manager's remoteAdded has been delivered. The registry created afterwards
    // can then know the receiver only from the manager's list.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("remoteAdded") == 1; }));
    vn::test::LogCapture log;
    RemoteDeviceManage reg(&r.manager());
    ASSERT_EQ(reg.getRemoteDeviceCount(), 1);  // listed at construction
    EXPECT_EQ(reg.getRemoteDevices()[0].displayName, QStringLiteral("Remote 1"));
    EXPECT_TRUE(log.contains(QStringLiteral("[RemoteDeviceManage] HID controller obtained for device:")));
    r.plugRemote(rig::kRemotePid, "1-5:1.0", 21);
    r.manager().onRefreshDevices();
    // From here on nothing calls the registry directly: it has to hear of the second receiver, and
    // of the removal below, through the manager.
    ASSERT_TRUE(vn::test::waitUntil([&] { return reg.getRemoteDeviceCount() == 2; }));
    r.unplugRemote(20);
    r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return reg.getRemoteDeviceCount() == 1; }));
    // The remaining receiver keeps the name it was given on arrival and is not renumbered when the
    // first one leaves.
    EXPECT_EQ(reg.getRemoteDevices()[0].displayName, QStringLiteral("Remote 2"));
}
