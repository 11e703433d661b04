#include "HIDOldCmdHelper.h"
#include "HidTestRig.h"
#include "VnHidCmdV1Helper.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

using H = VnHidCmdHelper;
using vn::sim::SimHidCamera;

namespace {
Bytes written(const HidRig& rig, size_t i)
{
    return rig.device->writes().at(i).bytes;
}
Bytes seq(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = quint8(i + 1);
    return b;
}
}  // namespace

TEST(HidSend, SynchronousReplyGivesOneSuccessCallback)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    const int r = H::hidCmdSendGetVer(rig.ctrl.get(), LibDeviceType_e(2), true, log.callback(), 200);
    EXPECT_EQ(r, 32);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.calls[0].first, RetType::Success);
    LibDeviceType_e dev{};
    quint16 ver = 0;
    ASSERT_EQ(H::hidCmdParseGetVer(log.calls[0].second.data(), quint16(log.calls[0].second.size()), dev, ver), 0);
    EXPECT_EQ(int(dev), 2);
    EXPECT_EQ(ver, 0x0105);
    EXPECT_EQ(rig.lastHead(), (Bytes{9, 0x41, 0, 4}));
    EXPECT_FALSE(rig.ctrl->getPause());
}

TEST(HidSend, ReportsAreCutAt24Bytes)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    const VnHidCmdV2Head head(9, 1, 7, 7);  // unanswered
    const Bytes p24 = seq(24), p25 = seq(25);
    EXPECT_EQ(H::hidCmdSend(rig.ctrl.get(), head, p24.data(), 24, true, log.callback(), 2), 32);
    EXPECT_EQ(H::hidCmdSend(rig.ctrl.get(), head, p25.data(), 25, true, log.callback(), 2), 64);
    EXPECT_EQ(H::hidCmdSend(rig.ctrl.get(), head, nullptr, 0, true, log.callback(), 2), 32);
    Bytes first = written(rig, 0);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{9, 1, 7, 7, 0, 24, 0, 24}));
    Bytes a = written(rig, 1), b = written(rig, 2);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 8), (Bytes{9, 1, 7, 7, 0, 25, 0, 24}));
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 9), (Bytes{9, 1, 7, 7, 1, 25, 0, 1, 25}));
    EXPECT_EQ(Bytes(b.begin() + 9, b.end()), Bytes(23, 0));
    Bytes e = written(rig, 3);
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 8), (Bytes{9, 1, 7, 7, 0, 0, 0, 0}));
    ASSERT_EQ(log.count(), 3u);
    for (const auto& c : log.calls)
        EXPECT_EQ(c.first, RetType::WaitTimeout);
}

TEST(HidSend, OneCallbackPerOutcome)
{
    struct Case {
        const char* name;
        std::function<void(HidRig&)> arrange;
        RetType expected;
    };
    const Bytes bad = {9, 1, 0, 4, 1, 2, 0, 2, 0, 0};  // index 1 while idle: rejected
    const Case cases[] = {
        {"timeout", [](HidRig& r) { r.camera->muteNextReplies(1); }, RetType::WaitTimeout},
        {"reassembly error then nothing",
         [bad](HidRig& r) { r.device->setHandler([bad](const Bytes&) { return std::vector<Bytes>{bad}; }); },
         RetType::RecvFail},
        {"reassembly error then the reply",
         [bad](HidRig& r) {
             r.device->setHandler([bad](const Bytes& q) {
                 auto replies = SimHidCamera::encodeV2(Bytes(q.begin(), q.begin() + 4), {0x34, 0x12});
                 replies.insert(replies.begin(), bad);
                 return replies;
             });
         },
         RetType::Success},
        {"read failure", [](HidRig& r) { r.device->setReadFailure(true); }, RetType::RecvFail},
        {"write failure", [](HidRig& r) { r.device->failWrites(1); }, RetType::SendFail},
        {"protocol version 1", [](HidRig& r) { r.protocolVer = 1; }, RetType::SendFail},
    };
    for (const auto& c : cases) {
        HidRig rig(vn::sim::simModelPtzV2());
        c.arrange(rig);
        CallbackLog log;
        H::hidCmdSendGetVer(rig.ctrl.get(), LibDeviceType_e(0), true, log.callback(), 30);
        ASSERT_EQ(log.count(), 1u) << c.name;
        EXPECT_EQ(log.calls[0].first, c.expected) << c.name;
        if (c.expected != RetType::Success) {
            EXPECT_TRUE(log.calls[0].second.empty()) << c.name;
        }
    }
}

TEST(HidSend, RefusalsCallNothing)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    EXPECT_EQ(H::hidCmdSendGetVer(rig.ctrl.get(), LibDeviceType_e(0), true, log.callback(), 0), -1);
    EXPECT_EQ(H::hidCmdSendGetVer(rig.ctrl.get(), LibDeviceType_e(0), true, {}, 10), -1);
    EXPECT_EQ(H::hidCmdSendGetVer(nullptr, LibDeviceType_e(0), true, log.callback(), 10), -1);
    rig.protocolVer = 1;
    EXPECT_EQ(H::hidCmdSendGetVer(rig.ctrl.get(), LibDeviceType_e(0), false, log.callback(), 10), -1);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(rig.device->writeCount(), 0u);
}

TEST(HidSend, ForeignRepliesGoToTheChannel)
{
    HidRig rig(vn::sim::simModelPtzV2());
    // Motor 1's position arrives first; the request for motor 2 waits for its own.
    rig.device->setHandler([](const Bytes& q) {
        std::vector<Bytes> out;
        const Bytes head(q.begin(), q.begin() + 4);
        for (quint8 motor : {quint8(1), q[8]}) {
            Bytes p{motor, 0, 0, 0xC0, 0x3F, 0, 0, 0xC0, 0x3F};
            for (auto& r : SimHidCamera::encodeV2(head, p))
                out.push_back(r);
        }
        return out;
    });
    CallbackLog log;
    H::hidCmdSendGetMotorPos(rig.ctrl.get(), MotorType::Pitch, true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    ASSERT_EQ(log.calls[0].first, RetType::Success);
    MotorType m{};
    float target = 0, current = 0;
    ASSERT_EQ(H::hidCmdParseGetMotorPos(log.calls[0].second.data(), quint16(log.calls[0].second.size()), m, target,
                                        current),
              0);
    EXPECT_EQ(m, MotorType::Pitch);
    EXPECT_EQ(target, 1.5f);
    const auto handed = rig.receivedCopy();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0][8], 1);  // motor 1's reply reached the data callback
}

TEST(HidSend, DeviceTypeBitsMustMatchForTheSyncWait)
{
    HidRig rig(vn::sim::simModelPtzV2());
    rig.device->setHandler([](const Bytes& q) {
        return SimHidCamera::encodeV2({q[0], quint8(q[1] | 0x20), q[2], q[3]}, {0x20});
    });
    CallbackLog log;
    H::hidCmdSendSetDeviceMode(rig.ctrl.get(), DeviceMode::Tracking, true, log.callback(), 20);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.calls[0].first, RetType::WaitTimeout);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.receivedCopy().size() == 1; }, 2000));
    const Bytes reply = rig.receivedCopy()[0];
    quint8 code = 0;
    EXPECT_EQ(H::hidCmdParseSetDeviceMode(reply.data(), quint16(reply.size()), code), 0);
    EXPECT_EQ(code, 0x20);
}

TEST(HidSend, AsyncSendQueuesAndTheReplyReachesTheChannel)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    EXPECT_EQ(H::hidCmdSendGetBatteryLevel(rig.ctrl.get(), false, log.callback(), 50), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.receivedCopy().size() == 1; }, 2000));
    quint8 level = 0;
    const Bytes reply = rig.receivedCopy()[0];
    EXPECT_EQ(H::hidCmdParseGetBatteryLevel(reply.data(), quint16(reply.size()), level), 0);
    EXPECT_EQ(level, 80);
    EXPECT_EQ(log.count(), 0u);
}

TEST(HidSend, NetworkSecretsNeverReachTheLog)
{
    vn::test::LogCapture capture;
    HidRig rig(vn::sim::simModelPtzV2());
    const QByteArray ssid = "SimNet", key = "s3cr3t-passphrase";
    const quint8 zero[6] = {};
    CallbackLog log;
    H::hidCmdSendSetConnWifi(rig.ctrl.get(), zero, quint8(ssid.size()), quint8(key.size()),
                             reinterpret_cast<const quint8*>(ssid.data()), reinterpret_cast<const quint8*>(key.data()),
                             true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    // The device's history reply carries the stored key; it arrives unasked during another request.
    rig.device->setHandler([&](const Bytes& q) {
        std::vector<Bytes> out;
        Bytes hist(2 + size_t(key.size()));
        hist[0] = 1;
        hist[1] = quint8(key.size());
        std::copy(key.begin(), key.end(), hist.begin() + 2);
        for (auto& r : SimHidCamera::encodeV2({9, 6, 1, 9}, hist))
            out.push_back(r);
        for (auto& r : SimHidCamera::encodeV2(Bytes(q.begin(), q.begin() + 4), {0x20}))
            out.push_back(r);
        return out;
    });
    H::hidCmdSendGetApSta(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 2u);
    const QString keyHex = QString::fromLatin1(key.toHex(' '));
    ASSERT_FALSE(capture.messages().isEmpty());
    for (const QString& line : capture.messages()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(key))) << line.toStdString();
        EXPECT_FALSE(line.contains(keyHex.left(20))) << line.toStdString();
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("not logged")));
}

TEST(HidSendV1, FramingAndSynchronousReply)
{
    HidRig rig(vn::sim::simModelV1(), true);
    CallbackLog log;
    const VnHidCmdV1Head head(7, 9, 9);  // unanswered
    const Bytes p25 = seq(25), p26 = seq(26), p300 = seq(300);
    VnHidCmdV1Helper::hidCmdSend(rig.ctrl.get(), head, p25.data(), 25, true, log.callback(), 2);
    VnHidCmdV1Helper::hidCmdSend(rig.ctrl.get(), head, p26.data(), 26, true, log.callback(), 2);
    VnHidCmdV1Helper::hidCmdSend(rig.ctrl.get(), head, p300.data(), 300, true, log.callback(), 2);
    Bytes a = written(rig, 0), b = written(rig, 1), c = written(rig, 2), last = written(rig, 3);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 7), (Bytes{7, 9, 9, 0, 0, 25, 25}));
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), (Bytes{7, 9, 9, 0, 0, 26, 25}));
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 8), (Bytes{7, 9, 9, 1, 0, 26, 1, 26}));
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 7), (Bytes{7, 9, 9, 0, 1, 44, 25}));
    EXPECT_EQ(rig.device->writeCount(), 3u + 12u);

    log.calls.clear();
    VnHidCmdV1Helper::hidCmdSendGetVer(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    ASSERT_EQ(log.calls[0].first, RetType::Success);
    QList<quint32> versions{7};
    const Bytes& m = log.calls[0].second;
    ASSERT_EQ(VnHidCmdV1Helper::hidCmdParseGetVer(m.data(), quint16(m.size()), versions), 0);
    EXPECT_EQ(versions, QList<quint32>{0x010C03});
    CallbackLog lock;
    VnHidCmdV1Helper::hidCmdSendSetWbLockSta(rig.ctrl.get(), 1, true, lock.callback(), 100);
    VnHidCmdV1Helper::hidCmdSendGetWbLockSta(rig.ctrl.get(), true, lock.callback(), 100);
    ASSERT_EQ(lock.count(), 2u);
    quint8 code = 0, state = 0;
    EXPECT_EQ(VnHidCmdV1Helper::hidCmdParseSetWbLockSta(lock.calls[0].second.data(),
                                                        quint16(lock.calls[0].second.size()), code),
              0);
    EXPECT_EQ(code, 0x20);
    EXPECT_EQ(VnHidCmdV1Helper::hidCmdParseGetWbLockSta(lock.calls[1].second.data(),
                                                        quint16(lock.calls[1].second.size()), state),
              0);
    EXPECT_EQ(state, 1);
}

TEST(HidSendLegacy, SwitchReportAndEchoWait)
{
    HidRig rig(vn::sim::simModelLegacy(), true);
    using O = HIDOldCmdHelper;
    O::HIDCMDTYPE cmd(O::CMD_SET_WB_LOCK_STA_OLD);
    cmd.bytes[8] = 0xAB;
    EXPECT_EQ(O::hidSetSendSwitch(rig.ctrl.get(), cmd, true), 0);
    ASSERT_TRUE(rig.device->waitForWrites(1, 2000));
    Bytes expected(32, 0);
    expected[0] = 7, expected[1] = 6, expected[2] = 111, expected[7] = 1, expected[8] = 0xAB;
    EXPECT_EQ(written(rig, 0), expected);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.camera->state().wbLock == 1; }, 2000));

    // An unrelated report first, then the echo.
    rig.device->setHandler([](const Bytes& q) {
        Bytes other(32, 0);
        other[0] = 7, other[1] = 6, other[2] = 112;
        Bytes echo(32, 0);
        std::copy(q.begin(), q.begin() + 3, echo.begin());
        echo[7] = 2, echo[8] = 0, echo[9] = 15;
        return std::vector<Bytes>{other, echo};
    });
    int calls = 0;
    QString version;
    const int r = O::hidCmdSend(rig.ctrl.get(), O::HIDCMDTYPE(O::CMD_GET_VER_OLD), true,
                                [&](RetType t, const quint8* d, quint8 n) {
                                    ++calls;
                                    EXPECT_EQ(t, RetType::Success);
                                    EXPECT_EQ(n, 32);
                                    version = O::getVersionByParsePacket(d);
                                },
                                100);
    EXPECT_EQ(r, 32);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(version, QStringLiteral("2.0.15"));
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            for (const auto& r : rig.receivedCopy())
                if (r.size() > 2 && r[2] == 112)
                    return true;
            return false;
        },
        2000));
}

TEST(HidSendLegacy, PureHelpers)
{
    using O = HIDOldCmdHelper;
    O::HIDCMDTYPE cmd(O::CMD_GET_VER_OLD);
    const Bytes d26(26, 0x5A), d25(25, 0x5A);
    EXPECT_EQ(O::hidSetCmdAppendData(cmd, d26.data(), 26), cmd);
    const auto filled = O::hidSetCmdAppendData(cmd, d25.data(), 25);
    EXPECT_EQ(Bytes(filled.bytes.begin() + 7, filled.bytes.end()), d25);
    EXPECT_EQ(O::getRollValByType(ReverseType(1), 0), 1);
    EXPECT_EQ(O::getRollValByType(ReverseType(1), 1), 0);
    EXPECT_EQ(O::getRollValByType(ReverseType(1), 2), 3);
    EXPECT_EQ(O::getRollValByType(ReverseType(2), 3), 1);
    EXPECT_EQ(O::getRollValByType(ReverseType(2), 1), 3);
    EXPECT_EQ(O::getRollValByType(ReverseType(3), 0), 3);
    EXPECT_EQ(O::getRollValByType(ReverseType(4), 1), 0);
    EXPECT_FALSE(O::checkFlipState(FlipType(0)));
    EXPECT_TRUE(O::checkFlipState(FlipType(3)));
    EXPECT_FALSE(O::checkFlipState(FlipType(4)));
}
