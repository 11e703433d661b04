// The network UVC adapter against a simulated camera: which image commands each
// operation queues, the refusal outside state 6, and how the answers are reported.

#include "NetDeviceDto.h"
#include "NetLinkTestSupport.h"
#include "NetUvcAsyncCtrl.h"

#include <QSignalSpy>

using namespace vn::test;
using Log = std::vector<lib_vlink_cmd_id_e>;

namespace {

int32_t valueOf(const vn::sim::Bytes& request)
{
    int32_t v = 0;
    EXPECT_GE(request.size(), sizeof v);
    if (request.size() >= sizeof v)
        std::memcpy(&v, request.data(), sizeof v);
    return v;
}

Log imageRequests(const vn::sim::DevSim& sim)
{
    Log out;
    for (auto id : sim.requestLog())
        if (lib_vlink_cmd_get(id)->function_type == 4)
            out.push_back(id);
    return out;
}

}  // namespace

class NetUvcAsync : public NetLinkTest {
protected:
    std::shared_ptr<VnNetDevice> verifiedCamera(vn::sim::DevSim& sim, const char* id)
    {
        EXPECT_TRUE(sim.start());
        auto d = addCamera(id, sim.controlPort());
        d->connectManually();
        EXPECT_TRUE(waitState(d, 6));
        return d;
    }
};

TEST_F(NetUvcAsync, WhiteBalanceAutoSendsTheModeOnlyManualSendsModeThenValue)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verifiedCamera(sim, "wb");
    auto ctrl = mgr_->getUvcAsyncCtrl(d);
    EXPECT_EQ(ctrl->setWhiteBalance(4600, true), 0);
    ASSERT_TRUE(waitUntil([&] { return imageRequests(sim).size() == 1; }));
    EXPECT_EQ(imageRequests(sim), (Log{LIB_VLINK_CMD_image_white_balance_mode_set}));
    EXPECT_EQ(valueOf(sim.lastRequest(LIB_VLINK_CMD_image_white_balance_mode_set)), 1);

    EXPECT_EQ(ctrl->setWhiteBalance(4600, false), 0);
    ASSERT_TRUE(waitUntil([&] { return imageRequests(sim).size() == 3; }));
    EXPECT_EQ(imageRequests(sim),
              (Log{LIB_VLINK_CMD_image_white_balance_mode_set, LIB_VLINK_CMD_image_white_balance_mode_set,
                   LIB_VLINK_CMD_image_white_balance_set}));
    EXPECT_EQ(valueOf(sim.lastRequest(LIB_VLINK_CMD_image_white_balance_mode_set)), 0);
    EXPECT_EQ(valueOf(sim.lastRequest(LIB_VLINK_CMD_image_white_balance_set)), 4600);
}

TEST_F(NetUvcAsync, ValuePassesAsItsLow32Bits)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verifiedCamera(sim, "low");
    auto ctrl = mgr_->getUvcAsyncCtrl(d);
    EXPECT_EQ(ctrl->setBrightness((qint64(1) << 32) + 77, false), 0);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_image_brightness_set) == 1; }));
    EXPECT_EQ(valueOf(sim.lastRequest(LIB_VLINK_CMD_image_brightness_set)), 77);
}

TEST_F(NetUvcAsync, EveryOperationRefusedWhileVerifying)
{
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Missing;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("v5", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 5));
    auto c = mgr_->getUvcAsyncCtrl(d);
    const int results[] = {c->getBrightness(),
                           c->setBrightness(1, false),
                           c->getContrast(),
                           c->setContrast(1, false),
                           c->getHue(),
                           c->setHue(1, false),
                           c->getSaturation(),
                           c->setSaturation(1, false),
                           c->getSharpness(),
                           c->setSharpness(1, false),
                           c->getGamma(),
                           c->setGamma(1, false),
                           c->getColorEnable(),
                           c->setColorEnable(1, false),
                           c->getWhiteBalance(),
                           c->setWhiteBalance(1, false),
                           c->getBacklightCompensation(),
                           c->setBacklightCompensation(1, false),
                           c->getGain(),
                           c->setGain(1, false),
                           c->getPowerLineFrequency(),
                           c->setPowerLineFrequency(1, false),
                           c->getPan(),
                           c->setPan(1, false),
                           c->getTilt(),
                           c->setTilt(1, false),
                           c->getRoll(),
                           c->setRoll(1, false),
                           c->getZoom(),
                           c->setZoom(1, false),
                           c->getExposure(),
                           c->setExposure(1, false),
                           c->getIris(),
                           c->setIris(1, false),
                           c->getFocus(),
                           c->setFocus(1, false)};
    ASSERT_EQ(std::size(results), 36u);
    for (int r : results)
        EXPECT_EQ(r, -1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(imageRequests(sim).empty());
}

TEST_F(NetUvcAsync, ControlsWithoutNetworkCounterpart)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verifiedCamera(sim, "none");
    auto c = mgr_->getUvcAsyncCtrl(d);
    EXPECT_EQ(c->getFocus(), -1);
    EXPECT_EQ(c->setZoom(3, false), -1);
    EXPECT_EQ(c->getRoll(), 0);
    EXPECT_EQ(c->setRoll(2, true), 0);
    EXPECT_NE(mgr_->getUvcAsyncCtrl(d), c);
}

TEST_F(NetUvcAsync, GetExposureGivesTwoReportsModeFirst)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verifiedCamera(sim, "exp");
    const int32_t mode = 1;
    sim.setReply(LIB_VLINK_CMD_image_exposure_mode_get, &mode, sizeof mode);
    const lib_vlink_image_param_info_s time{250, 100, 1000, 5};
    sim.setReply(LIB_VLINK_CMD_image_exposure_time_get, &time, sizeof time);
    QSignalSpy uvc(mgr_, &NetDeviceManager::uvcParamRecvSig);
    QSignalSpy cmd(mgr_, &NetDeviceManager::cmdRespRecvSig);
    EXPECT_EQ(mgr_->getUvcAsyncCtrl(d)->getExposure(), 0);
    ASSERT_TRUE(waitUntil([&] { return uvc.size() == 2; }));
    EXPECT_EQ(uvc.at(0).at(0).toUInt(), d->index());
    EXPECT_EQ(uvc.at(0).at(1).value<UvcKind>(), UvcKind::Exposure);
    EXPECT_EQ(uvc.at(1).at(1).value<UvcKind>(), UvcKind::Exposure);
    const auto first = uvc.at(0).at(2).value<UVCParameter>();
    const auto second = uvc.at(1).at(2).value<UVCParameter>();
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.flags, 1);
    EXPECT_EQ(first.val, 1);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ((UVCParameter{0, 5, 1000, 250, 100, 0, 0, 0}), second);
    EXPECT_EQ(uvc.at(1).at(3).value<UvcParamSource>(), UvcParamSource::Default);
    EXPECT_EQ(cmd.size(), 0);
}

TEST_F(NetUvcAsync, SetReplyGivesCommandReplyOnly)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verifiedCamera(sim, "set");
    QSignalSpy uvc(mgr_, &NetDeviceManager::uvcParamRecvSig);
    QSignalSpy cmd(mgr_, &NetDeviceManager::cmdRespRecvSig);
    EXPECT_EQ(mgr_->getUvcAsyncCtrl(d)->setBrightness(40, false), 0);
    ASSERT_TRUE(waitUntil([&] { return cmd.size() == 1; }));
    EXPECT_EQ(cmd.at(0).at(1).toInt(), 35);
    EXPECT_NE(cmd.at(0).at(2).toByteArray().indexOf("\"code\": 1"), -1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(uvc.size(), 0);
}

TEST(NetUvcKindMap, AnswersToUvcKind)
{
    struct Row {
        int netKind;
        UvcKind kind;
        qint64 result;
    };
    const Row rows[] = {{1, UvcKind::Brightness, 0},   {2, UvcKind::Contrast, 0},
                        {3, UvcKind::Hue, 0},          {4, UvcKind::Saturation, 0},
                        {5, UvcKind::Sharpness, 0},    {6, UvcKind::WhiteBalance, 1},
                        {7, UvcKind::WhiteBalance, 0}, {8, UvcKind::BacklightCompensation, 0},
                        {9, UvcKind::Gain, 0},         {10, UvcKind::PowerLineFrequency, 0},
                        {11, UvcKind::Exposure, 1},    {12, UvcKind::Exposure, 0},
                        {13, UvcKind::None, 0},        {0, UvcKind::None, 0}};
    for (const Row& r : rows) {
        ResImageParamDto dto;
        dto.kind_ = r.netKind;
        dto.curVal_ = 2;
        const auto [kind, p] = NetDeviceManager::toUvcParam(dto);
        EXPECT_EQ(kind, r.kind) << r.netKind;
        EXPECT_EQ(p.result, r.result) << r.netKind;
        EXPECT_EQ(p.flags, r.result ? 2 : 0) << r.netKind;
        EXPECT_EQ(p.val, 2);
    }
}
