// The network camera configuration against a simulated camera on loopback: sends reach
// the camera, replies land in the registry through the device-control updaters (SD card,
// versions, factory reset and motor position included), set replies are read back, and
// the disconnect and same-network rules.

#include "DeviceControlManage.h"
#include "FakeUvcPeers.h"
#include "HdmiOutputVM.h"
#include "NetConfigManage.h"
#include "NetDeviceResp.h"
#include "NetLinkTestSupport.h"
#include "RegistryFakes.h"
#include "VnDevSimSavedList.h"
#include "VnNetCmdHelper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <atomic>
#include <thread>
#include <tuple>

using namespace vn::test;

namespace {

// The records in these tests need only a unique string as key, so this one does not follow the
// product id, vendor id and serial pattern.
constexpr const char* kKey = "W1";

}  // namespace

// Joins a registry, the device control and the network configuration on top of the simulated link
// of NetLinkTest. Requests leave through cfg_, and replies come back through the control's
// updaters into the registry record.
class NetConfig : public NetLinkTest {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the options below take its manager and its
        // clock.
        NetLinkTest::SetUp();
        reg_ = &fix_.make();
        control_ = std::make_unique<DeviceControlManage>(reg_);
        // The host's Wi-Fi name is read through a callback, so a test can change hostWifi_ at any
        // point and the next comparison uses the new name.
        cfg_ = std::make_unique<NetConfigManage>(
            NetConfigManage::Options{reg_, control_.get(), mgr_, netClock().clock(), [this] { return hostWifi_; }});
        // Gives the registry its way into the configuration, for example when a discovered camera
        // has to be matched to a record.
        reg_->installNetConfig(cfg_->registryNeighbour());
    }

    void TearDown() override
    {
        // Taken down in reverse order: the configuration holds pointers to the control, the
        // registry and the link manager, so it must go before them.
        cfg_.reset();
        control_.reset();
        NetLinkTest::TearDown();
    }

    // A verified camera and its Wi-Fi record.
    std::shared_ptr<VnNetDevice> camera(vn::sim::DevSim& sim, const char* id, int sta = 1)
    {
        // EXPECT is used here because the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(sim.start());
        auto d = addCamera(id, sim.controlPort());
        d->connectManually();
        // State 6 is the verified link. The test waits for it before it makes the record, which
        // would otherwise be marked connected too early.
        EXPECT_TRUE(waitState(d, 6));
        auto rec = makeDevice(kKey, 0x00DD, WIFI_CONNECTED, sta, d->index());
        rec.setProductName(id);
        rec.setNetLinkAddress(d->ipTo());
        // The serial ends with the camera id, for example SN-CAM-A, as the lookup by serial
        // requires.
        rec.setDeviceSn(QStringLiteral("SN-%1").arg(id));
        reg_->addVideoDevice(rec);
        return d;
    }

    // Supply ticks until pred holds; the link's state machine moves on them.
    bool tickUntil(const std::function<bool()>& pred, int maxTicks = 100)
    {
        // The condition is tested before each tick, so one that already holds costs no ticks.
        for (int i = 0; i < maxTicks && !pred(); ++i)
            ticks(1);
        // Tests once more, so that a change made by the last tick still counts.
        return pred();
    }

    // Empty until a first reply has stored a control setting, so callers test it before they read
    // a field. The record itself must exist.
    std::optional<DeviceCtrlConfig> ctrl() const { return reg_->findVideoDeviceByKey(kKey)->deviceCtrlConfig(); }

    // Owns the registry that reg_ points to. It is declared first and so outlives the control and
    // the configuration, which keep that pointer.
    RegistryFixture fix_;
    VideoDeviceManage* reg_ = nullptr;
    std::unique_ptr<DeviceControlManage> control_;
    std::unique_ptr<NetConfigManage> cfg_;
    QString hostWifi_;
};

// One initial refresh sends all the queries, and each reply reaches its own field of the record.
TEST_F(NetConfig, FirstQueriesLandThroughTheUpdaters)
{
    vn::sim::DevSim sim(simConfig());
    auto d = camera(sim, "CAM-A");
    const int32_t privacy = 900;
    sim.setReply(LIB_VLINK_CMD_system_mode_privacy_trigger_time_get, &privacy, sizeof privacy);
    lib_vlink_device_alias_info_s alias{};
    std::strcpy(alias.device_alias_name, "Desk cam");
    sim.setReply(LIB_VLINK_CMD_device_alias_get, &alias, sizeof alias);
    lib_vlink_device_function_status_s func{};
    func.uvc_is_using = 1;
    sim.setReply(LIB_VLINK_CMD_device_function_use_status_get, &func, sizeof func);
    const int32_t hdr = 1;
    sim.setReply(LIB_VLINK_CMD_image_hdr_switch_get, &hdr, sizeof hdr);

    cfg_->initNetConfigByIndex(d->index());
    // The replies arrive one by one through the event loop, so the test waits until all four
    // fields have their values.
    ASSERT_TRUE(waitUntil([&] {
        const auto r = reg_->findVideoDeviceByKey(kKey);
        return r->customDeviceName() == "Desk cam" && ctrl() && ctrl()->privacyTime == 900 && r->isUvcUsed() &&
               ctrl()->isHdrOpen;
    }));
    // These queries have no scripted value here, but each must still have been sent exactly once.
    for (auto id : {LIB_VLINK_CMD_device_basic_info_get, LIB_VLINK_CMD_sta_network_get, LIB_VLINK_CMD_version_info_get,
                    LIB_VLINK_CMD_device_mode_get})
        EXPECT_EQ(sim.requestCount(id), 1) << int(id);

    // An unknown index or a camera that is not connected asks nothing.
    cfg_->initNetConfigByIndex(0x8000FFFFu);
    sim.stop();
    ASSERT_TRUE(tickUntil([&] { return d->getState() != 6; }));
    cfg_->initNetConfigByIndex(d->index());
    // The ticks give a wrongly sent query time to arrive before the count is compared.
    ticks(3);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_device_basic_info_get), 1);
    EXPECT_EQ(reg_->findVideoDeviceByKey(kKey)->connectedSta(), CONNECTED_STA_INITIAL);
}

// A set command is followed by the matching get only if the camera confirms it, so the registry
// does not show a value the camera refused.
TEST_F(NetConfig, ConfirmedSetIsReadBackRefusedSetIsNot)
{
    vn::sim::DevSim sim(simConfig());
    camera(sim, "CAM-B");
    // The camera keeps its own value: the registry shows what it reports, not what was asked.
    const int32_t reported = 60;
    sim.setReply(LIB_VLINK_CMD_system_mode_privacy_trigger_time_get, &reported, sizeof reported);
    LogCapture log;
    cfg_->sendSetPrivacyTriggerTime(kKey, Time_30Min);
    ASSERT_TRUE(waitUntil([&] { return ctrl() && ctrl()->privacyTime == 60; }));
    // Thirty minutes are 1800 seconds, 0x0708, sent as a four-byte little-endian number: 08 07 00
    // 00.
    EXPECT_EQ(sim.lastRequest(LIB_VLINK_CMD_system_mode_privacy_trigger_time_set), (vn::sim::Bytes{0x08, 0x07, 0, 0}));

    sim.setResult(LIB_VLINK_CMD_device_mode_set, -1);
    cfg_->sendSetDeviceMode(kKey, DeviceMode(2));
    // Waiting for this log line makes sure the refusal has been handled. Without it, the zero
    // count below could simply mean that the reply had not come yet.
    ASSERT_TRUE(log.waitFor("net set reply, deviceKey: \"W1\" cmd: 15 success: 0"));
    ticks(3);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_device_mode_get), 0);

    QSignalSpy alias(cfg_.get(), &NetConfigManage::sigSetDeviceAliasResult);
    cfg_->sendSetDeviceAlias(kKey, "Studio");
    // The wait runs the event loop and fails after 5000 ms if no result is signalled.
    ASSERT_TRUE(alias.wait(5000));
    EXPECT_EQ(alias.at(0).at(1).toBool(), true);
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_device_alias_get) == 1; }));
}

// A confirmed image reset is announced with the camera's key and makes the image parameters be
// read again, since the camera may have changed them all.
TEST_F(NetConfig, ImageResetReloadsParametersThenAnnounces)
{
    vn::sim::DevSim sim(simConfig());
    camera(sim, "CAM-C");
    QSignalSpy reset(control_.get(), &DeviceControlManage::sigUvcResetted);
    cfg_->sendResetUvc(kKey);
    ASSERT_TRUE(reset.wait(5000));
    EXPECT_EQ(reset.at(0).at(0).toString(), kKey);
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_image_exposure_time_get) == 1; }));
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_image_brightness_get), 1);
}

// The camera is on the same network when the SSID it reports equals the host's, letter case
// included.
TEST_F(NetConfig, SameNetworkIsTheReportedSsid)
{
    vn::sim::DevSim sim(simConfig());
    camera(sim, "CAM-D");
    lib_vlink_sta_network_info_s sta{};
    std::strcpy(sta.ssid, "office");
    std::strcpy(sta.mac_address, "02:00:00:00:00:01");
    sim.setReply(LIB_VLINK_CMD_sta_network_get, &sta, sizeof sta);
    hostWifi_ = "office";
    cfg_->sendGetStaNetInfo(kKey);
    // The flag is worked out when the station reply arrives, so the host name has to be set before
    // the query is sent.
    ASSERT_TRUE(waitUntil([&] { return reg_->findVideoDeviceByKey(kKey)->isSameNetAsComputer(); }));
    EXPECT_EQ(reg_->findVideoDeviceByKey(kKey)->macAddress(), "02:00:00:00:00:01");
    hostWifi_ = "Office";
    // A change of the host's network does not alter the stored flag by itself in this test; the
    // refresh compares the names again, and "office" does not equal "Office".
    cfg_->refreshIsSameNetAsComputer(kKey);
    EXPECT_FALSE(reg_->findVideoDeviceByKey(kKey)->isSameNetAsComputer());
    hostWifi_.clear();
    // An empty host name means the host has no Wi-Fi network, and that does not count as the same
    // one.
    EXPECT_FALSE(cfg_->generateIsSameNetAsComputer(kKey));
}

TEST_F(NetConfig, ConnectionStateFollowsTheLink)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    // The camera() helper is not used, because it would verify the link before the test could look
    // at the unverified state.
    auto d = addCamera("ID-E", sim.controlPort(), "CAM-E");
    // The record starts with index 0 and no serial, so the product name alone ties it to the
    // camera.
    auto rec = makeDevice(kKey, 0x00DD, WIFI_CONNECTED, CONNECTED_STA_INITIAL, 0);
    rec.setProductName("CAM-E");
    reg_->addVideoDevice(rec);
    EXPECT_EQ(cfg_->generateConnStaByProductName("CAM-E"), CONNECTED_STA_INITIAL);
    // A name with no camera behind it gives no value, which differs from a known camera that is
    // not connected.
    EXPECT_EQ(cfg_->generateConnStaByProductName("nothing"), std::nullopt);

    // Not verified: the link is opened; once verified the record is connected.
    LogCapture log;
    cfg_->updateConnStaByProductName("CAM-E");
    EXPECT_TRUE(log.contains("updateConnStaByProductName Tcp Not Connected! To Connect Tcp"));
    auto r = reg_->findVideoDeviceByKey(kKey);
    // The index is taken over and the record marked as saved as soon as connecting starts, before
    // the link is verified.
    EXPECT_EQ(r->deviceIndex(), d->index());
    EXPECT_TRUE(r->isSaved());
    ASSERT_TRUE(waitUntil([&] { return reg_->findVideoDeviceByKey(kKey)->connectedSta() == CONNECTED_STA_CONNECTED; }));
    EXPECT_EQ(cfg_->generateConnStaByProductName("CAM-E"), CONNECTED_STA_CONNECTED);

    // The camera goes away: the record is no longer connected.
    sim.stop();
    // The loss is noticed by the link's state machine, which moves on the clock ticks.
    EXPECT_TRUE(tickUntil([&] { return reg_->findVideoDeviceByKey(kKey)->connectedSta() == CONNECTED_STA_INITIAL; }));
}

// The record's product name is the name a camera is announced with; its serial ends with
// the camera's id, and a record with a serial takes no camera whose id does not end it.
TEST_F(NetConfig, CameraOfARecordIsFoundByAnnouncedNameOrBySerial)
{
    auto desk = addCamera("ID-A", 1, "Desk");
    // The id of this camera is the other one's announced name. A lookup by id instead of by name
    // would therefore return the wrong camera for "Desk".
    auto hall = addCamera("Desk", 1, "Hall");
    // With the serial SN-OTHER the name "Desk" matches but the serial does not end with ID-A, so
    // nothing is found. SN-Desk does end with the id of the second camera, so "Hall" is found.
    const struct {
        const char* productName;
        const char* sn;
        std::shared_ptr<VnNetDevice> want;
    } cases[] = {
        {"Desk", "", desk},
        {"Hall", "", hall},
        {"Desk", "SN-ID-A", desk},
        {"Desk", "SN-OTHER", {}},
        {"Hall", "SN-Desk", hall},
        {"Nobody", "", {}},
        {"", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cfg_->getNetDeviceByProductName(c.productName, c.sn), c.want) << c.productName << " / " << c.sn;
}

// Whole-record writes of a copy taken before another thread's change would undo it: the
// name a second thread writes is never seen reverted while the link state is refreshed.
TEST_F(NetConfig, LinkStateRefreshKeepsWhatOthersWroteMeanwhile)
{
    vn::sim::DevSim sim(simConfig());
    camera(sim, "CAM-L");
    std::atomic_bool done{false};
    std::atomic_int reverted{0};
    // Writes 3000 names and reads each back at once. A refresh that stored an older copy of the
    // record in between would show up as a different name.
    std::thread writer([&] {
        for (int i = 0; i < 3000; ++i) {
            const QString name = QString::number(i);
            reg_->updateCustomDeviceName(kKey, name);
            // The mismatch is counted and checked after the join, which keeps the assertions on
            // the main thread.
            if (reg_->findVideoDeviceByKey(kKey)->customDeviceName() != name)
                ++reverted;
        }
        done = true;
    });
    // The refresh runs again and again for as long as the writer works, so that the two overlap as
    // often as possible.
    while (!done)
        cfg_->updateConnStaByProductName("CAM-L");
    // The thread uses locals of the test by reference, so it must have ended before they go out of
    // scope.
    writer.join();
    EXPECT_EQ(reverted.load(), 0);
    // The last name written is 2999, as the loop counts from 0.
    EXPECT_EQ(reg_->findVideoDeviceByKey(kKey)->customDeviceName(), "2999");
}

// A disconnect sends the command and stays pending until the time is up or it is cancelled; either
// way it sends the finish signal once.
TEST_F(NetConfig, DisconnectEndsAfterThirtySecondsOrOnCancel)
{
    vn::sim::DevSim sim(simConfig());
    auto d = camera(sim, "CAM-F");
    QSignalSpy start(cfg_.get(), &NetConfigManage::sigStartDisconnecting);
    QSignalSpy finish(cfg_.get(), &NetConfigManage::sigFinishDisconnecting);
    cfg_->disconnectNetDev("CAM-F", "SN-CAM-F", kKey);
    ASSERT_EQ(start.count(), 1);
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_disconnect_set) == 1; }));
    // keep the record connected so the end of the timer is what clears it
    reg_->updateDeviceConnectedSta(kKey, CONNECTED_STA_CONNECTED);
    // One millisecond before the limit nothing may have finished, and the next millisecond must
    // end it, which fixes the limit exactly.
    netClock().advance(NetConfigManage::kDisconnectingMs - 1);
    // Running the event loop delivers work that is still queued, so a count of zero is not just a
    // matter of delivery.
    QCoreApplication::processEvents();
    EXPECT_EQ(finish.count(), 0);
    netClock().advance(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(finish.count(), 1);
    EXPECT_EQ(reg_->findVideoDeviceByKey(kKey)->connectedSta(), CONNECTED_STA_INITIAL);
    cfg_->finishDisconnect(kKey);  // nothing pending
    EXPECT_EQ(finish.count(), 1);

    cfg_->disconnectNetDev("CAM-F", "SN-CAM-F", kKey);
    // Cancelling reports the finish at once, without waiting for the clock.
    cfg_->cancelDisconnect(kKey);
    EXPECT_EQ(finish.count(), 2);
    // The full time passes again to show that the cancelled timer does not report a second finish.
    netClock().advance(NetConfigManage::kDisconnectingMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(finish.count(), 2);
    EXPECT_FALSE(cfg_->isDisconnecting(kKey));
}

// A reply is stored only if its index belongs to a record, its text can be read, its command has a
// handler and the camera's link is verified. Each of the four conditions is broken in turn, and
// the log tells which one stopped it.
TEST_F(NetConfig, RepliesWithoutRecordOrHandlerAreDropped)
{
    LogCapture log;
    cfg_->onCmdResp(0x80001234u, 24, R"({"code": 60})");
    EXPECT_TRUE(log.contains("net reply dropped, no device of index:"));
    vn::sim::DevSim sim(simConfig());
    auto d = camera(sim, "CAM-G");
    // Readable JSON is not enough: an array and an empty object are refused just like empty text
    // and plain words.
    for (const char* text : {"", "[]", "{}", "not json"})
        cfg_->onCmdResp(d->index(), 24, text);
    EXPECT_EQ(log.count("net reply unreadable"), 4);
    cfg_->onCmdResp(d->index(), 999, R"({"code": 1})");
    EXPECT_TRUE(log.contains("net reply not handled"));
    const auto c = ctrl();
    // Either there are no control settings at all or they hold no privacy time; both show that
    // nothing was stored.
    EXPECT_FALSE(c && c->privacyTime.has_value());

    // A camera whose link is not verified does not speak for the record.
    sim.stop();
    ASSERT_TRUE(tickUntil([&] { return d->getState() != 6; }));
    cfg_->onCmdResp(d->index(), 24, R"({"code": 60})");
    EXPECT_TRUE(log.contains("not verified, cmd: 24"));
    const auto after = ctrl();
    EXPECT_FALSE(after && after->privacyTime.has_value());
}

// A record written to the saved list is loaded by a new registry, and the camera found later is
// attached to it by its id and name.
TEST_F(NetConfig, SavedRecordOfTheSimulatedCameraIsAdoptedOnDiscovery)
{
    // A registry of its own is needed, because the list file must be complete before make() reads
    // it.
    RegistryFixture f;
    const QString path = f.dir.path() + "/wiressDeviceListConfig.json";
    {
        // The inner scope closes the file, so its contents are on disk before the helper opens it.
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(R"({"other": {"deviceKey": "other", "deviceType": 65535, "note": "kept"}})");
    }
    std::string error;
    ASSERT_TRUE(vn::sim::addSavedCameraRecord(path.toStdString(), "SIM-SAVED", "Saved Cam", &error)) << error;
    // Adding the same camera again must not make a second entry: the list ends up with the foreign
    // record and this one, two in all.
    ASSERT_TRUE(vn::sim::addSavedCameraRecord(path.toStdString(), "SIM-SAVED", "Saved Cam", &error)) << error;
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    EXPECT_EQ(root.size(), 2);
    EXPECT_EQ(root.value("other").toObject().value("note").toString(), "kept");

    // A file that is not a list is left as it is.
    const QString bad = f.dir.path() + "/bad.json";
    {
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("[1, 2");
    }
    // The text is cut off and cannot be parsed, so the call fails and does not replace the
    // contents with a new list.
    EXPECT_FALSE(vn::sim::addSavedCameraRecord(bad.toStdString(), "SIM-SAVED", "Saved Cam", &error));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "[1, 2");

    auto& reg = f.make();
    // Declared after the registry fixture, so the control and the configuration are destroyed
    // before the registry they point to.
    DeviceControlManage control(&reg);
    NetConfigManage cfg(NetConfigManage::Options{&reg, &control, mgr_, netClock().clock(), [] { return QString(); }});
    reg.installNetConfig(cfg.registryNeighbour());
    const QString key = QString::fromStdString(vn::sim::savedCameraKey("SIM-SAVED"));
    ASSERT_TRUE(reg.findVideoDeviceByKey(key));
    EXPECT_EQ(reg.findVideoDeviceByKey(key)->connectedType(), WIFI_CONNECTED);

    auto sc = simConfig();
    // The id has to equal the saved one, since it is how the connecting camera is recognised as
    // the camera of the record.
    sc.id = "SIM-SAVED";
    vn::sim::DevSim sim(sc);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("SIM-SAVED", sim.controlPort(), "Saved Cam");
    // the link announces a camera by its name
    reg.onNetDeviceAdded("VN-SIM", "Saved Cam", d->index());
    EXPECT_TRUE(waitUntil([&] { return reg.findVideoDeviceByKey(key)->connectedSta() == CONNECTED_STA_CONNECTED; }));
    EXPECT_EQ(reg.findVideoDeviceByKey(key)->deviceIndex(), d->index());
    EXPECT_TRUE(reg.findVideoDeviceByKey(key)->isSaved());
}

// Follows the SD card from its details through formatting and recording to the reports the camera
// sends unasked. The steps build on each other, so their order matters.
TEST_F(NetConfig, SdCardRepliesLandThroughTheirUpdaters)
{
    vn::sim::DevSim sim(simConfig());
    auto d = camera(sim, "CAM-H");
    const auto rec = [&] { return reg_->findVideoDeviceByKey(kKey); };
    // The sizes are 30 GiB and 1 GiB in bytes. The first does not fit in 32 bits, so a narrowed
    // field would be noticed.
    const lib_vlink_sdcard_info_s card{1, 2, 32212254720ull, 1073741824ull};
    sim.setReply(LIB_VLINK_CMD_sdcard_info_get, &card, sizeof card);
    cfg_->sendGetSdcardInfo(kKey);
    ASSERT_TRUE(waitUntil([&] { return rec()->sdCardInfo().has_value(); }));
    EXPECT_TRUE(rec()->sdCardInfo()->isMounted);
    EXPECT_EQ(rec()->sdCardInfo()->totalSpace, 32212254720ll);
    EXPECT_EQ(rec()->sdCardInfo()->usedSpace, 1073741824ll);

    // A confirmed format announces 2 and reads the card again; a refused one 3 and nothing.
    QSignalSpy formatted(control_.get(), &DeviceControlManage::sigSdFormatted);
    cfg_->sendSetSdcardFormat(kKey);
    ASSERT_TRUE(formatted.wait(5000));
    EXPECT_EQ(formatted.at(0).at(1).value<RequestSta>(), RequestSta::Succeeded);
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_sdcard_info_get) == 2; }));
    sim.setResult(LIB_VLINK_CMD_sdcard_format_set, -1);
    cfg_->sendSetSdcardFormat(kKey);
    ASSERT_TRUE(formatted.wait(5000));
    EXPECT_EQ(formatted.at(1).at(1).value<RequestSta>(), RequestSta::Failed);
    // Leaves time for a wrong read of the card, so that the unchanged count of 2 means something.
    ticks(3);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_sdcard_info_get), 2);

    // The segment length is read back from the camera, which keeps its own.
    const int32_t segment = 1800;
    sim.setReply(LIB_VLINK_CMD_sdcard_max_record_duration_get, &segment, sizeof segment);
    // 600 is asked for but the camera reports 1800, and the reported value is the one stored.
    cfg_->sendSetSdRecordSegmentDuration(kKey, TimeType(600));
    ASSERT_TRUE(waitUntil(
        [&] { return rec()->sdCardRecordInfo() && rec()->sdCardRecordInfo()->sdRecordSegDuration() == 1800; }));

    // A confirmed start records, a refused stop leaves it recording, a confirmed stop ends it.
    const auto sta = [&] { return rec()->sdCardRecordInfo()->sdRecordSta(); };
    cfg_->sendSetSdcardRecordStart(kKey);
    ASSERT_TRUE(waitUntil([&] { return sta() == RecordSta::Recording; }));
    sim.setResult(LIB_VLINK_CMD_sdcard_record_stop_set, -1);
    LogCapture log;
    cfg_->sendSetSdcardRecordStop(kKey);
    // The recording state stays the same after a refusal, so the log line is the sign that the
    // reply has been handled.
    ASSERT_TRUE(log.waitFor("cmd: 79 success: 0"));
    EXPECT_EQ(sta(), RecordSta::Recording);
    sim.setResult(LIB_VLINK_CMD_sdcard_record_stop_set, 0);
    cfg_->sendSetSdcardRecordStop(kKey);
    ASSERT_TRUE(waitUntil([&] { return sta() == RecordSta::NotRecording; }));

    // Reports the camera sends: recording state, running time, and a slow card while recording.
    QSignalSpy abnormal(control_.get(), &DeviceControlManage::sigShowSdCardRecordAbnormalInfo);
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetSdcardErrorStatus), R"({"code": 1})");
    // The slow-card mark is stored even when nothing is being recorded; only the notice to the
    // user depends on a running recording.
    EXPECT_TRUE(rec()->sdCardInfo()->isLowSpeed);
    EXPECT_EQ(abnormal.count(), 0);  // not recording
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetSdcardRecordStatus), R"({"code": 1})");
    EXPECT_EQ(sta(), RecordSta::Recording);
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetSdcardErrorStatus), R"({"code": 1})");
    EXPECT_EQ(abnormal.count(), 1);
    // Code 0 reports a card without the problem, so no further notice is sent although recording
    // goes on.
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetSdcardErrorStatus), R"({"code": 0})");
    EXPECT_EQ(abnormal.count(), 1);
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetSdcardRecordDuration), R"({"code": 75})");
    EXPECT_EQ(rec()->sdCardRecordInfo()->totalRecordTime(), 75);
}

// Covers replies whose data ends up with different owners: versions in the firmware settings, a
// factory reset with the control's listeners, and motor positions with an installed callback.
TEST_F(NetConfig, VersionsResetAndMotorPositionReachTheirOwners)
{
    vn::sim::DevSim sim(simConfig());
    auto d = camera(sim, "CAM-I");
    const auto rec = [&] { return reg_->findVideoDeviceByKey(kKey); };
    lib_vlink_version_info_high_speed_s chips{};
    // Only the first two entries are filled and counted. Their versions are joined with a slash in
    // this order, which gives 10203/7.
    chips.chip_count = 2;
    std::strcpy(chips.chips[0].chip_name, "isp");
    chips.chips[0].chip_version = 10203;
    std::strcpy(chips.chips[1].chip_name, "mcu");
    chips.chips[1].chip_version = 7;
    sim.setReply(LIB_VLINK_CMD_version_info_get, &chips, sizeof chips);
    lib_vlink_device_version_info_s version{LIB_VLINK_STATUS_SUCCESS, "1.4.2"};
    sim.setReply(LIB_VLINK_CMD_device_version_get, &version, sizeof version);
    cfg_->initNetConfigByIndex(d->index());
    ASSERT_TRUE(waitUntil([&] {
        const auto f = rec()->firmwareConfig();
        return f && f->majorVer() == "1.4.2" && f->firmwareVersion() == "10203/7";
    }));
    // The refresh also tells the camera where the time server is.
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_ntp_time_sync_start_set), 1);

    // A failed version answer changes nothing.
    lib_vlink_device_version_info_s refused{0, "9.9.9"};
    sim.setReply(LIB_VLINK_CMD_device_version_get, &refused, sizeof refused);
    LogCapture log;
    // Sends this one query directly, so the other replies of a full refresh cannot disturb the
    // check.
    VnNetCmdHelper::getDeviceVersion(d);
    ASSERT_TRUE(log.waitFor("net device version not stored"));
    EXPECT_EQ(rec()->firmwareConfig()->majorVer(), "1.4.2");

    // A confirmed reset: the name goes, the result is announced as no restart, and the
    // camera's configuration is read again. A refused one re-reads nothing.
    // As the program's start-up wires it.
    DeviceControlManage::NetConfigService service;
    service.onResetFactoryResult = [this](const QString& k, bool ok, bool restart) {
        cfg_->onResetFactoryResult(k, ok, restart);
    };
    control_->installNetConfigService(std::move(service));
    reg_->updateCustomDeviceName(kKey, "Desk");
    QSignalSpy reset(control_.get(), &DeviceControlManage::sigResetFactoryResult);
    // The count so far is kept, because the refresh above has already sent this query; the reset
    // must add exactly one.
    const int basic = sim.requestCount(LIB_VLINK_CMD_device_basic_info_get);
    cfg_->sendResetFactory(kKey);
    ASSERT_TRUE(reset.wait(5000));
    // The arguments are the key, whether the reset succeeded and whether the camera restarts.
    EXPECT_EQ(reset.at(0), (QList<QVariant>{QString(kKey), true, false}));
    EXPECT_TRUE(rec()->customDeviceName().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_device_basic_info_get) == basic + 1; }));
    sim.setResult(LIB_VLINK_CMD_factory_reset_set, -1);
    cfg_->sendResetFactory(kKey);
    ASSERT_TRUE(reset.wait(5000));
    EXPECT_EQ(reset.at(1), (QList<QVariant>{QString(kKey), false, false}));
    ticks(3);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_device_basic_info_get), basic + 1);

    // The motor position (a query the camera answers later, on its own): logged until the
    // preset positions are installed, then handed on without a preset key.
    const QByteArray pos = R"({"motorType": 2, "currentPosition": 12.5, "dstPosition": 30})";
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetMotorPosition), pos);
    EXPECT_TRUE(log.contains("preset positions not installed"));
    QList<std::tuple<QString, QString, MotorType, float>> got;
    // The third query field, the target position of 30, is not passed on; the callback gets the
    // current position.
    cfg_->installMotorPosUpdater([&](const QString& k, const QString& p, MotorType m, float v) {
        got.append({k, p, m, v});
    });
    cfg_->onCmdResp(d->index(), int(NetDeviceResp::GetMotorPosition), pos);
    ASSERT_EQ(got.size(), 1);
    // Motor type 2 is the pitch motor, and the preset key is empty because the camera reported the
    // position by itself. 12.5 has an exact float form, so comparing for equality works.
    EXPECT_EQ(got.at(0), std::make_tuple(QString(kKey), QString(), MotorType::Pitch, 12.5f));
}

// The HDR switch of the detail view model on the controlled Wi-Fi camera reaches the camera
// as its HDR command, decoded by the simulated camera.
TEST_F(NetConfig, HdrSwitchOfTheDetailViewReachesTheCamera)
{
    vn::sim::DevSim sim(simConfig());
    camera(sim, "CAM-H");
    // The view model acts on the controlled camera, so the Wi-Fi record has to be chosen first.
    reg_->setControlledDevice({kKey, reg_->findVideoDeviceByKey(kKey)->deviceIndex()});
    fix_.advance(600);  // the choice settles after its debounce
    ASSERT_EQ(reg_->controlledDeviceKey(), kKey);
    FakeUvcPeers peers;
    // Carries the switch from the view model to the network configuration, so the command takes
    // the full path to the camera.
    peers.onHdr = [this](const QString& key, bool on) { cfg_->sendSetImageHdrSwitch(key, on); };
    DetailEnhancementVM vm(reg_, &peers);
    vm.setHdr(true);
    // Waits for the first command before switching back, so that the last request can be told
    // apart for on and off.
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_image_hdr_switch_set) == 1; }));
    // The switch is sent as a four-byte little-endian number, so on is 1 followed by three zero
    // bytes.
    EXPECT_EQ(sim.lastRequest(LIB_VLINK_CMD_image_hdr_switch_set), (vn::sim::Bytes{1, 0, 0, 0}));
    vm.setHdr(false);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_image_hdr_switch_set) == 2; }));
    EXPECT_EQ(sim.lastRequest(LIB_VLINK_CMD_image_hdr_switch_set), (vn::sim::Bytes{0, 0, 0, 0}));
}
