#include "DeviceUpgradeHelper.h"
#include "PowerAssertion.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VnDeviceUpgradeManager.h"
#include "VnHidChecksum.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"
#include "VnTsanPostedCall.h"
#include "VnUpgradeModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr quint16 kVid = 0x328F;
constexpr quint16 kPid = 0x00C8;
const char* const kPath = "/dev/hidraw7";

// A controller that records what the session tells it, and the HID pause at the
// moment the start acknowledgement reached it.
class TestController : public BaseDeviceUpgradeController {
public:
    static inline std::function<bool()> pausedNow;
    static inline QList<int> icStarts;
    static inline QList<int> verAcks;
    static inline int restarts = 0;
    static inline QList<bool> pausedAtStart;
    void startUpgradeIC(UpgradeICType type) override
    {
        icStarts << type;
        pausedAtStart << (pausedNow ? pausedNow() : false);
    }
    void onDeviceRestartComplete() override { ++restarts; }
    void onCmdVerUpdAck(quint8 r) override { verAcks << r; }
};

class CountingPower : public vn::os::PowerAssertion {
public:
    quint32 preventDisplaySleep(const QString&) override { return ++held ? quint32(held) : 1; }
    void release(quint32 id) override { held -= id ? 1 : 0; }
    int held = 0;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vn::os::PowerAssertion::setInstance(&power_);
        SupportDeviceConfig::reset();
        SupportDeviceConfig::initSupportDeviceConfig();
        UpgradeFactories f;
        f.controller = [this](const UpgControllerChoice&) -> BaseDeviceUpgradeController* {
            return makeControllers_ ? new TestController : nullptr;
        };
        f.infoModel = [](DeviceType t, int) { return std::make_shared<VnUpgradeInfoModel>(t, 1); };
        SupportDeviceConfig::setUpgradeFactories(f);
        VnUpgradeModule::reset();
        VnUpgradeModule::registerDependencies(nullptr, SupportDeviceConfig::createUpglnfoModel, nullptr);
        const QString folder = cache_.path() + "/firmware/";
        VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
        TestController::icStarts.clear();
        TestController::verAcks.clear();
        TestController::pausedAtStart.clear();
        TestController::restarts = 0;

        plug(kPid, "AB12");
        coordinator_ = std::make_unique<VnDeviceUpgradeManager>(clock_.clock());
        helper_ = std::make_unique<DeviceUpgradeHelper>(coordinator_.get(), clock_.clock());
        helper_->setDevices(
            {[this] { return listed_; }, [this](const VnUsbDevice& d, bool) { return openChannel(d); }});
        helper_->setHidConfigHooks({[this](const QString& k, int p) { progress_ << qMakePair(k, p); },
                                    [this](const QString& k, UpgradeStatus s) { statuses_ << qMakePair(k, int(s)); },
                                    [this](const QString& k) { initHid_ << k; },
                                    [this](const QString& k, UpgradeFailure why) {
                                        failures_ << qMakePair(k, int(why));
                                        EXPECT_EQ(statuses_.size(), 0) << "the reason comes before the status";
                                    }});
        TestController::pausedNow = [this] { return helper_->hidCtrl() && helper_->hidCtrl()->getPause(); };
        QFile f2(offline_.filePath("fw_fic760.img"));
        f2.open(QIODevice::WriteOnly);
        f2.write("image");
    }
    void TearDown() override
    {
        helper_.reset();
        coordinator_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        channels_.clear();
        TestController::pausedNow = nullptr;
        SupportDeviceConfig::reset();
        VnUpgradeModule::reset();
        vn::os::PowerAssertion::setInstance(nullptr);
    }

    // The camera appears on the simulated bus and in the device list.
    void plug(quint16 pid, const char* sn)
    {
        backend_.removeDevice(kPath);
        simDevice_ = backend_.addDevice(kPath, kVid, pid, QString(sn).toStdWString(), 0xFF00);
        camera_ = std::make_shared<vn::sim::SimHidCamera>(vn::sim::simModelPtzV2());
        camera_->attach(simDevice_);
        VnUsbDevice d(kVid, pid, sn, "maker", "cam");
        d.hidPath = kPath;
        listed_ = {d};
    }
    // The camera restarts: its I/O fails and it leaves the bus.
    void unplug()
    {
        simDevice_->setReadFailure(true);
        simDevice_->failWrites(-1);
        backend_.removeDevice(kPath);
        listed_.clear();
    }
    std::shared_ptr<UsbHidCtrl> openChannel(const VnUsbDevice& d)
    {
        auto dev = backend_.openPath(d.hidPath);
        if (!dev)
            return nullptr;
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        DeviceUpgradeHelper* helper = helper_.get();
        auto ctrl = UsbHidCtrlFactory::fromDevice(
            std::move(dev), std::make_shared<VnHidCmdV2RecvFsm>(),
            [helper](quint16 vid, quint16 pid, std::string sn, const char* data, size_t len) {
                QByteArray bytes(data, qsizetype(len));
                QString s = QString::fromStdString(sn);
                QMetaObject::invokeMethod(helper,
                                          vn::tsanPosted([=] { helper->onHidDataArrival(vid, pid, s, bytes, len); }),
                                          Qt::QueuedConnection);
            },
            d.serialNumber, timing);
        ctrl->setHidReady(true);
        channels_.push_back(ctrl);
        return ctrl;
    }
    QString key() const { return DeviceUpgradeHelper::deviceKeyOf(listed_.value(0)); }
    // Opens the session and hands a controller the offline file.
    TestController* start()
    {
        EXPECT_TRUE(helper_->initHandleWithID(key(), false));
        helper_->onOfflineUpgradeBtnClicked(VnDeviceLocalInfo(), offline_.filePath("fw_fic760.img"));
        return static_cast<TestController*>(coordinator_->currentController());
    }
    static QByteArray ack(std::initializer_list<int> head, int result)
    {
        QByteArray m(32, '\0');
        int i = 0;
        for (int b : head)
            m[i++] = char(b);
        m[8] = char(result);
        return m;
    }

    vn::ManualClock clock_{vn::Clock::steadyNowMs()};
    CountingPower power_;
    QTemporaryDir cache_, offline_;
    vn::sim::SimHidBackend backend_;
    std::shared_ptr<vn::sim::SimHidDevice> simDevice_;
    std::shared_ptr<vn::sim::SimHidCamera> camera_;
    std::vector<std::shared_ptr<UsbHidCtrl>> channels_;
    QList<VnUsbDevice> listed_;
    bool makeControllers_ = true;
    std::unique_ptr<VnDeviceUpgradeManager> coordinator_;
    std::unique_ptr<DeviceUpgradeHelper> helper_;
    QList<QPair<QString, int>> progress_, statuses_, failures_;
    QStringList initHid_;
};

TEST_F(SessionTest, AcknowledgementTable)
{
    struct Case {
        QByteArray msg;
        QList<int> ic;   // sigStartUpgradeIC values
        int status;      // reported status, -1 none
        QList<int> ver;  // version results passed to the controller
    };
    const Case cases[] = {
        {ack({9, 9, 0, 0}, 0x20), {0}, -1, {}},        {ack({9, 0x29, 0, 1}, 0x20), {1}, -1, {}},
        {ack({9, 9, 0, 1}, 0x21), {}, 3, {}},          {ack({9, 0x49, 0, 4}, 0x20), {}, -1, {}},
        {ack({9, 9, 0, 5}, 0x20), {}, 2, {}},          {ack({9, 9, 0, 5}, 0x22), {}, 3, {}},
        {ack({9, 1, 0, 0x0D}, 0x20), {}, -1, {0x20}},  {ack({9, 0x21, 0, 0x0D}, 0x20), {}, -1, {}},
        {ack({9, 9, 0, 0}, 0x20).left(3), {}, -1, {}}, {ack({9, 9, 0, 0}, 0x20).left(8), {}, 3, {}},
    };
    for (const Case& c : cases) {
        TestController::icStarts.clear();
        TestController::verAcks.clear();
        statuses_.clear();
        ASSERT_NE(start(), nullptr);
        helper_->onHidDataArrival(kVid, kPid, "AB12", c.msg, size_t(c.msg.size()));
        EXPECT_EQ(TestController::icStarts, c.ic) << c.msg.toHex().constData();
        EXPECT_EQ(TestController::verAcks, c.ver) << c.msg.toHex().constData();
        if (c.status < 0) {
            EXPECT_TRUE(statuses_.isEmpty()) << c.msg.toHex().constData();
            helper_->finishUpgradeSession(UpgradeStatusNone);
        } else {
            ASSERT_EQ(statuses_.size(), 1) << c.msg.toHex().constData();
            EXPECT_EQ(statuses_[0], qMakePair(key(), c.status));
        }
        EXPECT_FALSE(coordinator_->isUpgradeMode());
        EXPECT_EQ(power_.held, 0);
    }
}

TEST_F(SessionTest, OtherDevicesMessagesAreIgnored)
{
    ASSERT_NE(start(), nullptr);
    helper_->onHidDataArrival(kVid, kPid, "ZZ99", ack({9, 9, 0, 5}, 0x20), 32);
    helper_->onHidDataArrival(0x1234, kPid, "AB12", ack({9, 9, 0, 5}, 0x20), 32);
    EXPECT_TRUE(statuses_.isEmpty());
    EXPECT_TRUE(coordinator_->isUpgradeMode());
    EXPECT_EQ(power_.held, 1);
}

TEST_F(SessionTest, ReaderPausedBeforeStartSignalExceptForUartModel)
{
    for (quint16 pid : {kPid, quint16(0x00DD)}) {
        TestController::pausedAtStart.clear();
        channels_.clear();
        plug(pid, "AB12");
        TestController* c = start();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(helper_->hidCtrl(), nullptr);
        // The controller asks for the upgrade start; the simulated camera accepts it.
        const QByteArray cmd = genStartUpgDeviceCmd();
        const size_t writesBefore = simDevice_->writes().size();
        emit c->sigSendHidCmd(cmd, int(cmd.size()));
        const bool got = vn::test::waitUntil([&] { return !TestController::pausedAtStart.isEmpty(); }, 5000);
        ASSERT_TRUE(got) << pid << " writes " << simDevice_->writes().size() << " requests "
                         << camera_->requests().size();
        EXPECT_GT(simDevice_->writes().size(), writesBefore);
        EXPECT_EQ(TestController::icStarts.last(), 0);
        EXPECT_EQ(TestController::pausedAtStart, QList<bool>{pid != 0x00DD}) << pid;
        helper_->finishUpgradeSession(UpgradeStatusNone);
    }
}

TEST_F(SessionTest, ScriptedRefusalOfTheSimulatedCameraFailsTheSession)
{
    auto state = camera_->state();
    state.upgradeResults[0x00] = 0x21;
    camera_->setState(state);
    TestController* c = start();
    ASSERT_NE(c, nullptr);
    const QByteArray cmd = genStartUpgDeviceCmd();
    emit c->sigSendHidCmd(cmd, int(cmd.size()));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !statuses_.isEmpty(); }, 5000));
    EXPECT_EQ(statuses_, (QList<QPair<QString, int>>{{key(), 3}}));
    EXPECT_TRUE(TestController::icStarts.isEmpty());
}

TEST_F(SessionTest, RestartByHidProbeAfterTwoSecondsStable)
{
    TestController* c = start();
    ASSERT_NE(c, nullptr);
    std::shared_ptr<UsbHidCtrl> before = helper_->hidCtrl();
    ASSERT_NE(before, nullptr);
    emit c->sigWaitingRestart();
    EXPECT_TRUE(coordinator_->isWaitingRestart());
    unplug();
    ASSERT_TRUE(vn::test::waitUntil([&] { return before->upgradeIoBrokenMs() > 0; }, 5000));
    // The removal during the wait is only noted.
    helper_->onDeviceRemoved(kVid, kPid, "AB12", 0, 0);
    EXPECT_TRUE(statuses_.isEmpty());
    clock_.advance(600);  // settled: the broken channel is given up, the device is gone
    EXPECT_EQ(helper_->hidCtrl(), nullptr);
    EXPECT_FALSE(before->isHealthy());
    plug(kPid, "AB12");
    clock_.advance(600);  // back
    ASSERT_NE(helper_->hidCtrl(), nullptr);
    for (int i = 0; i < 3; ++i) {
        clock_.advance(600);
        EXPECT_EQ(TestController::restarts, 0) << i;
    }
    clock_.advance(600);  // the fourth probe after the channel came back: 2400 ms
    EXPECT_EQ(TestController::restarts, 1);
    EXPECT_EQ(initHid_, QStringList{key()});
    EXPECT_FALSE(helper_->isWaitingRestart());
    EXPECT_FALSE(coordinator_->isWaitingRestart());
    EXPECT_TRUE(coordinator_->isUpgradeMode());
}

TEST_F(SessionTest, RestartByArrival)
{
    TestController* c = start();
    ASSERT_NE(c, nullptr);
    emit c->sigWaitingRestart();
    // Another device's arrival is not the restart.
    helper_->onNewDeviceArrival(kVid, 0x0116, "OTHER", 1, "x", 0);
    EXPECT_EQ(TestController::restarts, 0);
    helper_->onNewDeviceArrival(kVid, kPid, "ab12", 1, "cam", 0);
    EXPECT_EQ(TestController::restarts, 1);
    EXPECT_FALSE(helper_->isWaitingRestart());
    EXPECT_TRUE(helper_->isUpgradingDevice(key()));
}

TEST_F(SessionTest, RemovalOutsideRestartWaitFailsCancelReportsNothing)
{
    ASSERT_NE(start(), nullptr);
    helper_->onDeviceRemoved(kVid, kPid, "AB12", 0, 0);
    EXPECT_EQ(statuses_, (QList<QPair<QString, int>>{{key(), 3}}));
    EXPECT_FALSE(coordinator_->isUpgradeMode());
    statuses_.clear();
    ASSERT_NE(start(), nullptr);
    QSignalSpy done(coordinator_.get(), &VnDeviceUpgradeManager::sigStartOrDone);
    helper_->finishUpgradeSession(UpgradeStatusNone);
    helper_->finishUpgradeSession(UpgradeStatusNone);
    EXPECT_TRUE(statuses_.isEmpty());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(power_.held, 0);
}

TEST_F(SessionTest, NoControllerEndsWithFailureNotAHang)
{
    makeControllers_ = false;
    vn::test::LogCapture log;
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(log.contains("createUpgController failed, type:"));
    EXPECT_EQ(statuses_, (QList<QPair<QString, int>>{{key(), 3}}));
    EXPECT_FALSE(coordinator_->isUpgradeMode());
    EXPECT_EQ(power_.held, 0);
}

TEST_F(SessionTest, ForcedModeFollowsTheBootLoaderDeviceBack)
{
    VnUsbDevice boot(0x1D6B, 0x7609, "", "", "");
    boot.realProductId = 0x00E1;
    listed_ = {boot};
    ASSERT_TRUE(helper_->initHandleWithID(QString(), true));
    helper_->onOfflineUpgradeBtnClicked(VnDeviceLocalInfo(), offline_.filePath("fw_fic760.img"));
    auto* c = static_cast<TestController*>(coordinator_->currentController());
    ASSERT_NE(c, nullptr);
    emit c->sigWaitingRestart();
    // The boot-loader leaves (empty serial number): only noted while waiting.
    helper_->onDeviceRemoved(0x1D6B, 0x7609, "", 0, 0x00E1);
    EXPECT_TRUE(statuses_.isEmpty());
    // It comes back as the model itself, under the maker's ids.
    VnUsbDevice back(kVid, 0x00E1, "NEW1", "maker", "cam");
    listed_ = {back};
    helper_->onNewDeviceArrival(kVid, 0x00E1, "NEW1", 2, "cam", 0);
    EXPECT_EQ(TestController::restarts, 1);
    EXPECT_TRUE(helper_->isUpgradingDevice(DeviceUpgradeHelper::deviceKeyOf(back)));
}

// Two cameras wait in upgrade mode: the key names the one the session takes; without one,
// the first listed.
TEST_F(SessionTest, ForcedModeTakesTheChosenDevice)
{
    VnUsbDevice fic(0x1D6B, 0x7609, "", "", "");
    fic.realProductId = 0x0112;
    VnUsbDevice sonix(0x0C45, 0x6377, "", "", "");
    sonix.realProductId = 0x0103;
    listed_ = {fic, sonix};
    const QString sonixKey = DeviceUpgradeHelper::deviceKeyOf(sonix);
    ASSERT_TRUE(helper_->initHandleWithID(sonixKey, true));
    EXPECT_TRUE(helper_->isUpgradingDevice(sonixKey));
    EXPECT_EQ(helper_->getUSBHandle()->productId, 0x6377);
    helper_->finishUpgradeSession(UpgradeStatusNone);
    ASSERT_TRUE(helper_->initHandleWithID(QString(), true));
    EXPECT_EQ(helper_->getUSBHandle()->productId, 0x7609);
    helper_->finishUpgradeSession(UpgradeStatusNone);
    EXPECT_FALSE(helper_->initHandleWithID("1_2_3", true));
}

TEST_F(SessionTest, ProgressGoesUpUnderTheDeviceKey)
{
    TestController* c = start();
    ASSERT_NE(c, nullptr);
    emit c->sigProgressUpdate(40);
    emit c->sigUpgradeStatusChanged(UpgradeSucceeded);
    EXPECT_EQ(progress_, (QList<QPair<QString, int>>{{key(), 40}}));
    EXPECT_EQ(statuses_, (QList<QPair<QString, int>>{{key(), 2}}));
}

}  // namespace

// Each way a session fails names its reason once, before the failure's status report;
// a cancel names none.
TEST_F(SessionTest, EveryFailureNamesItsReason)
{
    struct Case {
        const char* what;
        std::function<void(TestController*)> fail;
        UpgradeFailure why;
    };
    const QList<Case> cases{
        {"removed mid-way", [this](TestController*) { helper_->onDeviceRemoved(kVid, kPid, "AB12", 0, 0); },
         UpgradeFailure::Disconnected},
        {"flasher failed", [](TestController* c) { emit c->sigUpgradeStatusChanged(UpgradeFailed); },
         UpgradeFailure::Flasher},
        {"flasher failed after the device left",
         [this](TestController* c) {
             listed_.clear();
             emit c->sigUpgradeStatusChanged(UpgradeFailed);
         },
         UpgradeFailure::Disconnected},
        {"no files", [this](TestController*) { emit coordinator_->sigDownloadFailed(); }, UpgradeFailure::NoPackage},
        {"silent", [this](TestController*) { clock_.advance(DeviceUpgradeHelper::kSilenceLimitMs); },
         UpgradeFailure::TimedOut},
        {"file refused as not firmware for the camera",
         [](TestController* c) {
             emit c->sigImageRefused("descriptor block 0 is for product id 0x0456");
             emit c->sigUpgradeStatusChanged(UpgradeFailed);
         },
         UpgradeFailure::NotFirmware},
        // The refusal belongs to its session: the next failure is the flasher's again.
        {"flasher failed after a refusal", [](TestController* c) { emit c->sigUpgradeStatusChanged(UpgradeFailed); },
         UpgradeFailure::Flasher},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        statuses_.clear();
        failures_.clear();
        plug(kPid, "AB12");
        TestController* controller = start();
        ASSERT_NE(controller, nullptr);
        const QString k = key();
        c.fail(controller);
        EXPECT_EQ(failures_, (QList<QPair<QString, int>>{{k, int(c.why)}}));
        EXPECT_EQ(statuses_.size(), 1);
        EXPECT_EQ(statuses_.value(0).second, 3);
        EXPECT_FALSE(coordinator_->isUpgradeMode());
        // Nothing more once it has ended: no second report, the limit no longer runs.
        clock_.advance(DeviceUpgradeHelper::kSilenceLimitMs);
        EXPECT_EQ(failures_.size(), 1);
        EXPECT_EQ(statuses_.size(), 1);
    }
    // A cancel names no reason.
    failures_.clear();
    plug(kPid, "AB12");
    ASSERT_NE(start(), nullptr);
    helper_->finishUpgradeSession(UpgradeStatusNone);
    EXPECT_TRUE(failures_.isEmpty());
}

// The time limit counts from what the session last heard: a progress report starts it again.
TEST_F(SessionTest, ProgressKeepsTheSessionAlive)
{
    TestController* c = start();
    ASSERT_NE(c, nullptr);
    clock_.advance(DeviceUpgradeHelper::kSilenceLimitMs - 1000);
    emit c->sigProgressUpdate(40);
    clock_.advance(DeviceUpgradeHelper::kSilenceLimitMs - 1000);
    EXPECT_TRUE(statuses_.isEmpty());
    EXPECT_TRUE(coordinator_->isUpgradeMode());
    clock_.advance(1000);
    EXPECT_EQ(failures_, (QList<QPair<QString, int>>{{key(), int(UpgradeFailure::TimedOut)}}));
    EXPECT_EQ(statuses_, (QList<QPair<QString, int>>{{key(), 3}}));
}
