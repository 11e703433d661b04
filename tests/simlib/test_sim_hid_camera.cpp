// Self-test of the simulated HID camera, driven with raw reports (no protocol code).
#include "VnSimHidCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vn::sim;

namespace {

struct Rig {
    explicit Rig(SimCameraState s) : camera(std::make_shared<SimHidCamera>(std::move(s)))
    {
        device = std::make_shared<SimHidDevice>(vn::os::hid::HidDeviceInfo{});
        camera->attach(device);
    }
    void write(Bytes r)
    {
        r.resize(32, 0);
        device->hostWrite(r.data(), r.size());
    }
    std::vector<Bytes> readAll()
    {
        std::vector<Bytes> out;
        for (;;) {
            Bytes b(32);
            const int n = device->hostRead(b.data(), b.size(), true);
            if (n <= 0)
                return out;
            b.resize(size_t(n));
            out.push_back(b);
        }
    }
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
};

}  // namespace

TEST(SimHidCamera, ReassemblesMultiReportRequests)
{
    Rig rig(simModelPtzV2());
    // Alias of 30 bytes: 31-byte payload in two reports.
    Bytes first = {9, 1, 0, 15, 0, 31, 0, 24, 30};
    for (int i = 0; i < 23; ++i)
        first.push_back('a');
    Bytes second = {9, 1, 0, 15, 1, 31, 0, 7};
    for (int i = 0; i < 7; ++i)
        second.push_back('b');
    rig.write(first);
    EXPECT_TRUE(rig.readAll().empty());
    rig.write(second);
    const auto replies = rig.readAll();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Bytes(replies[0].begin(), replies[0].begin() + 9), (Bytes{9, 1, 0, 15, 0, 1, 0, 1, 0x20}));
    EXPECT_EQ(rig.camera->state().alias, std::string(23, 'a') + std::string(7, 'b'));
    ASSERT_EQ(rig.camera->requests().size(), 1u);
    EXPECT_EQ(rig.camera->requests()[0].payload.size(), 31u);

    // A long reply comes back cut into 24-byte reports.
    rig.write({9, 1, 0, 16, 0, 0, 0, 0});
    const auto alias = rig.readAll();
    ASSERT_EQ(alias.size(), 2u);
    EXPECT_EQ(alias[1][4], 1);
    EXPECT_EQ(alias[1][7], 31 - 24);
}

TEST(SimHidCamera, RecordsEachCommandWithItsTime)
{
    Rig rig(simModelPtzV2());
    int64_t now = 1000;
    rig.camera->setClock([&] { return now; });
    std::vector<SimHidRequest> seen;
    // The observer may read the camera back: it runs outside the camera's lock.
    rig.camera->setRequestObserver([&](const SimHidRequest& r) {
        seen.push_back(r);
        EXPECT_EQ(rig.camera->requests().size(), seen.size());
    });
    rig.write({9, 0x63, 1, 1, 0, 1, 0, 1, 2});  // motor position of the pitch axis
    now = 1350;
    rig.write({9, 1, 0, 15, 1, 31, 0, 24});  // a continuation without a start: no command
    rig.write({9, 0x63, 1, 1, 0, 1, 0, 1, 1});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].atMs, 1000);
    EXPECT_EQ(seen[1].atMs, 1350);
    EXPECT_EQ(seen[1].function, "get motor position");
    EXPECT_EQ(seen[1].payload, (Bytes{1}));
    const auto recorded = rig.camera->requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].atMs, 1350);
}

TEST(SimHidCamera, DropsBrokenSequencesAndAnswersPerModel)
{
    Rig ptz(simModelPtzV2());
    ptz.write({9, 1, 0, 15, 1, 31, 0, 24});  // a continuation without a start
    EXPECT_TRUE(ptz.readAll().empty());
    EXPECT_TRUE(ptz.camera->requests().empty());
    ptz.write({9, 0x63, 1, 1, 0, 1, 0, 1, 2});  // motor position of the pitch axis
    const auto pos = ptz.readAll();
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0][1], 0x63);
    EXPECT_EQ(pos[0][8], 2);

    Rig cam(simModelWebcamV2());
    cam.write({9, 0x63, 1, 1, 0, 1, 0, 1, 2});
    EXPECT_TRUE(cam.readAll().empty());  // no gimbal
}

TEST(SimHidCamera, V1AndLegacyModels)
{
    Rig v1(simModelV1());
    v1.write({7, 6, 111, 0, 0, 1, 1, 1});  // set the white-balance lock
    v1.write({7, 6, 110, 0, 0, 0, 0});
    const auto r = v1.readAll();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(Bytes(r[1].begin(), r[1].begin() + 8), (Bytes{7, 6, 110, 0, 0, 1, 1, 1}));
    v1.write({9, 1, 0, 4, 0, 0, 0, 0});  // V2 is not this model's protocol
    EXPECT_TRUE(v1.readAll().empty());

    Rig old(simModelLegacy());
    old.write({7, 2, 9, 0});
    const auto ver = old.readAll();
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(Bytes(ver[0].begin() + 7, ver[0].begin() + 10), (Bytes{2, 0, 15}));
}

TEST(SimHidCamera, MessagesOfItsOwn)
{
    Rig rig(simModelPtzV2());
    rig.camera->announceHidStatus();
    rig.camera->reportPosture(3);
    EXPECT_FALSE(rig.camera->reportObjectTrack());  // report switch off
    auto r = rig.readAll();
    rig.write({9, 4, 1, 4, 0, 1, 0, 1, 1});         // switch the object-track reports on
    EXPECT_EQ(rig.readAll().size(), 1u);
    EXPECT_TRUE(rig.camera->reportObjectTrack());
    for (auto& b : rig.readAll())
        r.push_back(b);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(Bytes(r[0].begin(), r[0].begin() + 9), (Bytes{9, 1, 0, 0x11, 0, 1, 0, 1, 1}));
    EXPECT_EQ(Bytes(r[1].begin(), r[1].begin() + 9), (Bytes{9, 2, 0, 2, 0, 1, 0, 1, 3}));
    EXPECT_EQ(Bytes(r[2].begin(), r[2].begin() + 9), (Bytes{9, 4, 1, 3, 0, 1, 0, 1, 0}));
}

TEST(SimHidCamera, FillLightModelsAnswerTheirLights)
{
    // Requests in order on a fresh camera of the model, and the reply payload of the last.
    struct Case {
        uint16_t model;
        std::vector<Bytes> requests;  // head (4 bytes) then payload
        Bytes reply;
    };
    const std::vector<Case> cases{
        // 0x0125 names its fill light LED 0 in the switch report; the others keep 255.
        {0x0125, {{9, 2, 2, 1, 255}}, {0, 1, 0, 0}},
        {0x0129, {{9, 2, 2, 1, 255}}, {255, 1, 0, 0}},
        // The ambient modes 3, 4 and 5 share brightness channel 3.
        {0x012D, {{9, 2, 2, 4, 4, 77}, {9, 2, 2, 5, 5}}, {5, 77}},
        {0x00C7, {{9, 2, 2, 4, 4, 77}, {9, 2, 2, 5, 5}}, {5, 0}},
        // Breathing leaves the ambient switch as it was.
        {0x0129, {{9, 2, 2, 0, 3, 1, 1, 1}, {9, 2, 2, 0, 3, 2, 2, 2}, {9, 2, 2, 1, 3}}, {3, 1, 1, 1}},
        // A palette colour puts colour type 1 in force, a preset colour on channel 0 type 0.
        {0x0129, {{9, 2, 2, 13, 10, 0, 90, 50}, {9, 2, 2, 16}}, {1}},
        {0x0129, {{9, 2, 2, 13, 10, 0, 90, 50}, {9, 2, 2, 2, 0, 1, 2, 3}, {9, 2, 2, 16}}, {0}},
        {0x00E1, {{9, 2, 2, 3, 0}}, {0, 0, 255, 0}},
        {0x0125, {{9, 2, 2, 8}}, {0}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Rig rig(simModelLight(cases[i].model));
        std::vector<Bytes> replies;
        for (const Bytes& r : cases[i].requests) {
            const Bytes payload(r.begin() + 4, r.end());
            Bytes report{r[0], r[1], r[2], r[3], 0, uint8_t(payload.size()), 0, uint8_t(payload.size())};
            report.insert(report.end(), payload.begin(), payload.end());
            rig.write(report);
            replies = rig.readAll();
        }
        ASSERT_EQ(replies.size(), 1u) << i;
        const Bytes& last = replies[0];
        EXPECT_EQ(Bytes(last.begin() + 8, last.begin() + 8 + last[7]), cases[i].reply) << i;
    }
    const SimCameraState s = simModelLight(0x0129);
    EXPECT_EQ(s.lightModel, 0x0129);
    EXPECT_EQ(simModelLight(0x00C7).lightModel, 0);
}

// A Wi-Fi join: the observer (the command log) never sees the key; with the access
// point's password digest set, only that password joins.
TEST(SimHidCamera, WifiJoinKeepsTheKeyFromTheLogAndChecksIt)
{
    Rig rig(simModelPtzV2());
    std::vector<SimHidRequest> seen;
    rig.camera->setRequestObserver([&](const SimHidRequest& r) { seen.push_back(r); });
    const auto join = [&](const std::string& key) {
        const std::string ssid = "SimNet";
        Bytes payload{0, 0, 0, 0, 0, 0, uint8_t(ssid.size()), uint8_t(key.size())};
        payload.insert(payload.end(), ssid.begin(), ssid.end());
        payload.insert(payload.end(), key.begin(), key.end());
        Bytes report{9, 6, 1, 1, 0, uint8_t(payload.size()), 0, uint8_t(payload.size())};
        report.insert(report.end(), payload.begin(), payload.end());
        rig.write(report);
        const auto replies = rig.readAll();
        return replies.size() == 1 ? int(replies[0][8]) : -1;
    };
    // SHA-256 of "Sekrit" as Python's hashlib gives it.
    ::setenv("VN_SIM_WIFI_KEY_SHA256", "D87CCFD6F90715C5F92BB057EF600DA2C665760AB1A49AEF3263B488EB814C34", 1);
    EXPECT_EQ(join("Sekrit!"), 1);
    EXPECT_EQ(join("Sekrit"), 0);
    ::unsetenv("VN_SIM_WIFI_KEY_SHA256");
    EXPECT_EQ(join("other"), 0);  // without a digest any key joins
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].note, "the access point refuses the key");
    EXPECT_EQ(seen[1].note, "the access point accepts the key");
    EXPECT_EQ(seen[2].note, "");
    for (const auto& r : seen) {
        EXPECT_EQ(r.function, "connect Wi-Fi");
        EXPECT_EQ(r.payload.size(), 8u + 6u);  // the head and the network name only
    }
    EXPECT_EQ(rig.camera->state().savedKeys.at("SimNet"), "other");
}
