// The model manager's HID reply handling: the replies of simulated cameras to the serial
// number and version requests, handed to hidCallback and to the meta-object slot.

#include "FakeModelManagerServices.h"
#include "HIDOldCmdHelper.h"
#include "HidTestRig.h"
#include "VnModelManager.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr quint16 kVid = 0x328F;

struct Reply {
    RetType ret;
    Bytes data;
};

// Sends one request on the rig's channel and returns the reply its callback saw. The
// record outlives a callback that would come after the send gave up.
template <typename Send> Reply ask(Send send)
{
    struct Log {
        std::mutex mutex;
        std::vector<Reply> replies;
    };
    auto log = std::make_shared<Log>();
    send([log](RetType r, const quint8* d, quint16 n) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->replies.push_back({r, d ? Bytes(d, d + n) : Bytes()});
    });
    std::lock_guard<std::mutex> lock(log->mutex);
    return log->replies.empty() ? Reply{RetType::WaitTimeout, {}} : log->replies.front();
}

struct ManagerRig {
    QTemporaryDir dir;
    std::shared_ptr<FakeModelManagerServices> fake = std::make_shared<FakeModelManagerServices>();
    std::unique_ptr<VnModelManager> m;

    explicit ManagerRig(QList<VnUsbDevice> usb, QList<quint32> legacy = {})
    {
        fake->config = dir.path() + "/config/";
        fake->movies = dir.path() + "/Movies/";
        QDir().mkpath(fake->movies);
        fake->usb = std::move(usb);
        fake->legacy = std::move(legacy);
        m = std::make_unique<VnModelManager>(fake);
    }
    void feed(const Reply& r, const QString& sn, quint16 pid)
    {
        m->hidCallback(r.ret, r.data.data(), quint8(r.data.size()), sn, pid, kVid);
    }
    VnDeviceSetting device(int i) const { return m->deviceSettingList().at(i); }
};

}  // namespace

TEST(ModelManagerHid, SerialAndModuleVersionsFromTheCameraReplies)
{
    vn::sim::SimCameraState model = vn::sim::simModelWebcamV2();
    model.serials = {{0, "VNSIM0000042"}};
    model.versions = {{0, 0x0102}, {1, 0x0203}};
    HidRig rig(model);
    ManagerRig mr({usbDevice(1, 199, "K")});
    QSignalSpy shown(mr.m.get(), &VnModelManager::sigUpdateShowSn);
    QSignalSpy version(mr.m.get(), &VnModelManager::sigUpdateVersion);
    UsbHidCtrl* c = rig.ctrl.get();

    const Reply sn =
        ask([&](HidCmdCallback cb) { VnHidCmdHelper::hidCmdSendGetSn(c, LibDeviceType_e(0), true, cb, 50); });
    ASSERT_EQ(sn.ret, RetType::Success);
    mr.feed(sn, "K", 199);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown[0].at(1).toString(), "VNSIM0000042");
    EXPECT_EQ(mr.device(0).showSn, "VNSIM0000042");

    // Module 1's reply carries its module in the type byte's top bits.
    for (quint8 module : {0, 1}) {
        const Reply v =
            ask([&](HidCmdCallback cb) { VnHidCmdHelper::hidCmdSendGetVer(c, LibDeviceType_e(module), true, cb, 50); });
        ASSERT_EQ(v.ret, RetType::Success);
        mr.feed(v, "K", 199);
    }
    ASSERT_EQ(version.count(), 2);
    EXPECT_EQ(mr.device(0).version, "1.0.2/2.0.3");
    EXPECT_EQ(version[1].at(1).toString(), "1.0.2/2.0.3");

    // The meta-object slot takes the same bytes; a reply of another device changes nothing
    // here, and short or failed replies are ignored.
    model.versions[0] = 0x0305;
    rig.camera->setState(model);
    const Reply v0 =
        ask([&](HidCmdCallback cb) { VnHidCmdHelper::hidCmdSendGetVer(c, LibDeviceType_e(0), true, cb, 50); });
    const QByteArray bytes(reinterpret_cast<const char*>(v0.data.data()), qsizetype(v0.data.size()));
    ASSERT_TRUE(QMetaObject::invokeMethod(mr.m.get(), "getVersionByHid", Q_ARG(quint16, kVid), Q_ARG(quint16, 199),
                                          Q_ARG(QString, "K"), Q_ARG(QByteArray, bytes),
                                          Q_ARG(size_t, size_t(bytes.size()))));
    EXPECT_EQ(mr.device(0).version, "3.0.5/2.0.3");
    version.clear();
    shown.clear();
    mr.feed(v0, "other", 199);
    mr.feed({RetType::Success, Bytes(v0.data.begin(), v0.data.begin() + 7)}, "K", 199);
    mr.feed({RetType::WaitTimeout, {}}, "K", 199);
    mr.feed({RetType::Success, {9, 1, 0, 5, 0, 0, 0, 0, 0, 0}}, "K", 199);  // another command
    EXPECT_EQ(mr.device(0).version, "3.0.5/2.0.3");
    EXPECT_EQ(shown.count(), 0);
    for (const auto& args : version)
        EXPECT_NE(args.at(0).toString(), mr.device(0).serialNumber);
}

TEST(ModelManagerHid, LegacyDeviceTakesOnlyTheLegacyVersionReply)
{
    vn::sim::SimCameraState legacy = vn::sim::simModelLegacy();
    legacy.v1Versions = {{2, 7, 14}};
    HidRig rig(legacy, true);
    ManagerRig mr({usbDevice(1, 155, "L"), usbDevice(2, 199, "K")}, {155});
    QSignalSpy version(mr.m.get(), &VnModelManager::sigUpdateVersion);
    const Reply r = ask([&](HidCmdCallbackU8 cb) {
        HIDOldCmdHelper::hidCmdSend(rig.ctrl.get(), HIDOldCmdHelper::HIDCMDTYPE(HIDOldCmdHelper::CMD_GET_VER_OLD), true,
                                    std::move(cb), 50);
    });
    ASSERT_EQ(r.ret, RetType::Success);
    // The V2 device does not read a legacy reply.
    mr.feed(r, "K", 199);
    EXPECT_EQ(version.count(), 0);
    mr.feed(r, "L", 155);
    ASSERT_EQ(version.count(), 1);
    EXPECT_EQ(version[0].at(1).toString(), "2.7.14");
    EXPECT_FALSE(version[0].at(2).toBool());
    EXPECT_EQ(mr.device(0).version, "2.7.14");
    // Eight or nine bytes do not hold the version's three bytes.
    mr.feed({RetType::Success, Bytes(r.data.begin(), r.data.begin() + 9)}, "L", 155);
    EXPECT_EQ(version.count(), 1);
}
