// PTZ presets on a registry with a private folder and a capture side that writes real
// pictures on its own thread.

#include "PresetFakes.h"
#include "PresetPosManage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixture's capability rule sets these models apart: kRollPid has a roll axis, kMotorPid has
// presets without roll, and kDigitalPid has no CAP_PRESET_POS.
constexpr quint32 kMotorPid = 0x0116;
constexpr quint32 kRollPid = 0x00DD;
constexpr quint32 kDigitalPid = 0x00C6;

// Motor, image parameter and format commands all go into the one calls list, so comparing it
// checks their order across kinds as well as their values. The manager is the last member and is
// destroyed first, while everything its lambdas refer to is still there.
struct PresetFixture {
    PresetFixture() : reg(f.make())
    {
        reg.addVideoDevice(makeDevice("A", kMotorPid, 1, 1, 3));
        reg.addVideoDevice(makeDevice("R", kRollPid, 1, 1, 4));
        reg.addVideoDevice(makeDevice("cam A.1", kMotorPid, 2, 1, 5));
        reg.addVideoDevice(makeDevice("D", kDigitalPid, 1, 1, 6));
        capture = std::make_shared<FakeCaptureSide>();
        PresetPosManage::Options o;
        o.registry = &reg;
        o.configPath = config.path() + "/";
        o.capture = capture;
        // The motor is logged as its number: 1 is yaw, 2 is pitch and 3 is roll, so "motor A 1 10"
        // moves the yaw of A to 10.
        o.sendSetMotorPos = [this](const QString& key, MotorType m, float pos) {
            calls << QString("motor %1 %2 %3").arg(key).arg(int(m)).arg(pos);
        };
        // The query carries the preset key, which lets an answer name the preset it belongs to.
        // Answers are not generated here; the tests feed them in through
        // updateMotorPosOfPresetPos.
        o.sendGetMotorPos = [this](const QString& key, const QString& preset) {
            calls << QString("getMotor %1 %2").arg(key, preset);
        };
        o.changeUvcParam = [this](const QString& key, FilterParamKey k, qint64 v, bool isAuto) {
            calls << QString("uvc %1 %2 %3 %4").arg(key).arg(int(k)).arg(v).arg(isAuto);
        };
        // CAP_VIRTUAL_PTZ is granted to every model, so it cannot tell a digital device from a
        // motor one. Under this rule the missing CAP_PRESET_POS is what sets kDigitalPid apart.
        o.hasCapability = [](DeviceType type, DeviceCapability cap) {
            if (cap == CAP_ROLL_AXIS)
                return type == toDeviceType(kRollPid);
            if (cap == CAP_PRESET_POS)
                return type != toDeviceType(kDigitalPid);
            if (cap == CAP_VIRTUAL_PTZ)
                return true;
            return false;
        };
        // The counter is padded to four digits and goes up with each call, so presets added within
        // one fixture get distinct, repeatable keys: the first ends in 0001, the second in 0002.
        o.newPresetKey = [this] { return QString("2026010112000%1").arg(nextKey++, 4, 10, QChar('0')); };
        o.presetFormatChanged = [this](uint index, int w, int h, float fps) {
            calls << QString("format %1 %2x%3@%4").arg(index).arg(w).arg(h).arg(fps);
        };
        presets = std::make_unique<PresetPosManage>(std::move(o));
    }
    // The key has to be a registered device, because the lookup result is dereferenced directly.
    QList<PresetPosConfig> list(const QString& key) const { return reg.findVideoDeviceByKey(key)->getPresetPosList(); }
    QString folder() const { return config.path() + "/presetPosConfigImgs"; }
    // Replaces the whole list with n records named old0, old1 and so on. They have no icon, so
    // settle does not count them.
    void fill(const QString& key, int n)
    {
        QList<PresetPosConfig> l;
        for (int i = 0; i < n; ++i) {
            PresetPosConfig p;
            p.presetPosKey = QString("old%1").arg(i);
            l << p;
        }
        reg.updateDevicePresetPosList(key, l);
    }
    // Waits until at least this many records, over all four devices together, have an icon. Icons
    // that were there before count too, so it cannot notice a refresh; tests that replace a
    // picture wait for a log line or an exact path instead.
    bool settle(int expectedPictures)
    {
        return vn::test::waitUntil([&] {
            int n = 0;
            for (const QString& key : QStringList{"A", "R", "cam A.1", "D"})
                for (const PresetPosConfig& p : list(key))
                    n += p.icon.isEmpty() ? 0 : 1;
            return n >= expectedPictures;
        });
    }

    vn::test::LogCapture logs;
    RegistryFixture f;
    VideoDeviceManage& reg;
    QTemporaryDir config;
    std::shared_ptr<FakeCaptureSide> capture;
    QStringList calls;
    int nextKey = 1;
    std::unique_ptr<PresetPosManage> presets;
};

}  // namespace

TEST(PresetPos, AnEighthIsAddedANinthRefusedOnTheDeviceAddressed)
{
    PresetFixture fx;
    // Seven records are one below the limit of eight: the check passes, the next add makes eight,
    // and from then on both the check and a further add are refused.
    fx.fill("A", 7);
    EXPECT_TRUE(fx.presets->checkPresetPosLimit("A"));
    fx.presets->addPresetPos("A");
    ASSERT_EQ(fx.list("A").size(), 8);
    EXPECT_FALSE(fx.presets->checkPresetPosLimit("A"));
    fx.presets->addPresetPos("A");
    EXPECT_EQ(fx.list("A").size(), 8);
    // The refused ninth add must stop before it asks for a picture, so only the eighth has a
    // request.
    EXPECT_EQ(fx.capture->requests.size(), 1u);
    EXPECT_FALSE(fx.presets->checkPresetPosLimit("nobody"));

    // No device is controlled: the limit is read on the device the preset goes to.
    fx.presets->addPresetPos("R");
    // A is full at this point while R is empty, so a limit read from the wrong device would have
    // refused this preset.
    EXPECT_EQ(fx.list("R").size(), 1);
}

TEST(PresetPos, MotorAnswersAndPictureInAnyOrderGiveTheSameRecord)
{
    // 0 yaw, 1 pitch, 2 roll, 3 picture.
    std::vector<int> order{0, 1, 2, 3};
    // Holds the record from the first order as the reference that the later orders are compared
    // with.
    std::optional<QJsonObject> first;
    // The order starts sorted and the body runs before the first permutation step, so all 24
    // orders are covered, each on a new fixture.
    do {
        PresetFixture fx;
        // The zoom is set before the save because the record takes it from the device's current
        // image parameters; 240 has to come back as zoomValue.
        setZoom(fx.reg, "R", 240);
        fx.presets->updatePresetPos("R", "K1");
        ASSERT_EQ(fx.capture->requests.size(), 1u);
        EXPECT_EQ(fx.capture->requests[0].index, 4u);
        EXPECT_EQ(fx.capture->requests[0].name, "presetPos_R_K1");
        EXPECT_EQ(fx.capture->requests[0].dir, fx.folder());
        EXPECT_TRUE(fx.capture->requests[0].format.isEmpty());
        EXPECT_EQ(fx.calls, QStringList{"getMotor R K1"});
        QString picture;
        for (int step : order) {
            if (step == 0)
                fx.presets->updateMotorPosOfPresetPos("R", "K1", MotorType::Yaw, 12.5f);
            else if (step == 1)
                fx.presets->updateMotorPosOfPresetPos("R", "K1", MotorType::Pitch, -7.25f);
            else if (step == 2)
                fx.presets->updateMotorPosOfPresetPos("R", "K1", MotorType::Roll, 3.0f);
            else {
                // The picture arrives asynchronously. Waiting here makes it land at its place in
                // the order, before the next motor answer is given; otherwise several orders would
                // test the same sequence.
                picture = fx.capture->answer(0);
                ASSERT_TRUE(fx.settle(1));
            }
        }
        const QList<PresetPosConfig> l = fx.list("R");
        // Three motor answers and a picture must merge into one record under K1, whichever of them
        // comes first.
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].icon, picture);
        EXPECT_TRUE(QFileInfo(picture).isFile());
        QJsonObject json = l[0].toJson();
        // Each run has its own folder.
        json.remove("icon");
        // The angles have exact binary fractions, so going from float to JSON double and back to a
        // comparison loses nothing.
        EXPECT_EQ(json.value("yawPos").toDouble(), 12.5);
        EXPECT_EQ(json.value("pitchPos").toDouble(), -7.25);
        EXPECT_EQ(json.value("rollPos").toDouble(), 3.0);
        EXPECT_EQ(json.value("zoomValue").toInteger(), 240);
        if (!first)
            first = json;
        EXPECT_EQ(json, *first);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(PresetPos, WithoutRollNoRollIsStoredAndRecallSendsYawPitchThenZoom)
{
    PresetFixture fx;
    setZoom(fx.reg, "A", 130);
    fx.presets->updatePresetPos("A", "K1");
    fx.presets->updateMotorPosOfPresetPos("A", "K1", MotorType::Yaw, 10.0f);
    fx.presets->updateMotorPosOfPresetPos("A", "K1", MotorType::Pitch, 20.0f);
    // A motor number outside the known three must not disturb the record: the recall below still
    // sends 10 and 20, and no 99.
    fx.presets->updateMotorPosOfPresetPos("A", "K1", MotorType(9), 99.0f);
    ASSERT_EQ(fx.list("A").size(), 1);
    // The roll has to be absent from the stored record, not stored as 0, which would read as a
    // real position.
    EXPECT_FALSE(fx.list("A")[0].toJson().contains("rollPos"));
    // Drops the position query made by the save, so that only the commands of the recall are
    // compared.
    fx.calls.clear();
    fx.presets->setMotorPos("A", "K1");
    EXPECT_EQ(fx.calls, (QStringList{"motor A 1 10", "motor A 2 20", "uvc A 10 130 0"}));

    // A roll model with a reported roll adds it before the zoom.
    fx.presets->updatePresetPos("R", "K2");
    fx.presets->updateMotorPosOfPresetPos("R", "K2", MotorType::Yaw, 1.0f);
    fx.presets->updateMotorPosOfPresetPos("R", "K2", MotorType::Pitch, 2.0f);
    fx.presets->updateMotorPosOfPresetPos("R", "K2", MotorType::Roll, 3.0f);
    fx.calls.clear();
    fx.presets->setMotorPos("R", "K2");
    // An unknown preset key sends nothing; the expected list holds just the three moves of K2.
    fx.presets->setMotorPos("R", "none");
    // R never had image parameters: its zoom is unknown and is not written.
    EXPECT_EQ(fx.calls, (QStringList{"motor R 1 1", "motor R 2 2", "motor R 3 3"}));
    // The value -1 stands for an unknown zoom, and recall skips it, so a camera is not sent a zoom
    // that was never read.
    EXPECT_EQ(fx.list("R")[0].zoomValue, -1);
}

TEST(PresetPos, NetworkAnswerAndPicturesFollowTheirOwnPreset)
{
    PresetFixture fx;
    fx.presets->updatePresetPos("cam A.1", "K1");
    // Both saves are made before any picture is answered, so two requests are open at once and the
    // pictures have to be matched to their presets.
    fx.presets->updatePresetPos("cam A.1", "K2");
    ASSERT_EQ(fx.capture->requests.size(), 2u);
    EXPECT_EQ(fx.capture->requests[0].name, "presetPos_cam_A_1_K1");
    // The network reply carries no preset key: it goes to the preset saved last.
    fx.presets->updateMotorPosOfPresetPos("cam A.1", "", MotorType::Yaw, 5.0f);
    // The first picture arrives after the second save and still belongs to the first preset.
    const QString p1 = fx.capture->answer(0);
    const QString p2 = fx.capture->answer(1);
    ASSERT_TRUE(fx.settle(2));
    const QList<PresetPosConfig> l = fx.list("cam A.1");
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].presetPosKey, "K1");
    EXPECT_EQ(l[0].icon, p1);
    // K1 keeps yaw 0 because the reply without a key went to K2, the later save. The pictures, on
    // the other hand, went to the presets they were requested for.
    EXPECT_EQ(l[0].yawPos, 0.0f);
    EXPECT_EQ(l[1].icon, p2);
    EXPECT_EQ(l[1].yawPos, 5.0f);

    // Without a save there is no preset for an answer: warned and dropped.
    fx.presets->updateMotorPosOfPresetPos("A", "", MotorType::Yaw, 5.0f);
    // The dropped answer must not create an empty record either.
    EXPECT_TRUE(fx.list("A").isEmpty());
    EXPECT_EQ(fx.logs.count("updateMotorPosOfPresetPos: presetPosKey is empty for deviceKey: A", QtWarningMsg), 1);

    // A failed picture and a power-on picture change nothing.
    fx.capture->announce(5, false, fx.folder() + "/presetPos_cam_A_1_K1.jpeg");
    fx.capture->announce(5, true, fx.folder() + "/powerOnPos_cam_A_1.jpeg");
    // A check that expects no change needs a sign that the announcements got through; the log line
    // naming the second picture provides it. The whole list is then compared, not just the icons.
    ASSERT_TRUE(fx.logs.waitFor("powerOnPos_cam_A_1.jpeg"));
    EXPECT_EQ(fx.list("cam A.1"), l);
}

TEST(PresetPos, PicturesOutsideThePictureFolderAreNeverDeleted)
{
    PresetFixture fx;
    QTemporaryDir outside;
    const QString victim = outside.path() + "/notes.txt";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, so it is complete on disk before a preset
        // refers to it.
        v.write("keep me");
    }
    // The link lies inside the picture folder and has a name like our own pictures. Neither the
    // name nor the plain path gives it away; only following the link leads outside.
    const QString link = fx.folder() + "/presetPos_link.jpeg";
    ASSERT_TRUE(QFile::link(victim, link));

    // A tampered device list names files outside the folder, directly, through "..", and through a link.
    const QStringList tampered{victim, fx.folder() + "/../" + QFileInfo(outside.path()).fileName() + "/x", link};
    // The keys T0, T1 and T2 follow the order of the tampered paths, and the delete loop builds
    // the same keys.
    QList<PresetPosConfig> l;
    for (int i = 0; i < tampered.size(); ++i) {
        PresetPosConfig p;
        p.presetPosKey = QString("T%1").arg(i);
        p.icon = tampered[i];
        l << p;
    }
    fx.reg.updateDevicePresetPosList("A", l);
    for (int i = 0; i < tampered.size(); ++i)
        fx.presets->deletePresetPos("A", QString("T%1").arg(i));
    // Refusing to delete a file does not block deleting the preset: the records are gone while the
    // outside file stays.
    EXPECT_TRUE(fx.list("A").isEmpty());
    EXPECT_TRUE(QFileInfo(victim).isFile());

    // Refreshing over a tampered icon keeps that file too; the new picture replaces the record's icon.
    PresetPosConfig p;
    p.presetPosKey = "K1";
    p.icon = victim;
    fx.reg.updateDevicePresetPosList("A", {p});
    fx.presets->updatePresetPos("A", "K1");
    const QString fresh = fx.capture->answer(0);
    // The record already has the tampered icon, so settle(1) would return at once. Waiting for the
    // exact new path proves that the icon was replaced.
    ASSERT_TRUE(vn::test::waitUntil([&] { return fx.list("A")[0].icon == fresh; }));
    EXPECT_TRUE(QFileInfo(victim).isFile());

    // A picture of our own is deleted with its preset.
    fx.presets->deletePresetPos("A", "K1");
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo(victim).isFile());
    // Exactly one removal is logged, for our own picture, so the three tampered presets were
    // deleted without one.
    EXPECT_EQ(fx.logs.count("[PresetPosManage] Removed screenshot:"), 1);
}

TEST(PresetPos, ARefreshReplacesTheOldPictureOnlyWhenItsPathDiffers)
{
    PresetFixture fx;
    fx.presets->updatePresetPos("A", "K1");
    const QString first = fx.capture->answer(0);
    ASSERT_TRUE(fx.settle(1));
    // Same name again: the file is rewritten, not deleted.
    fx.presets->updatePresetPos("A", "K1");
    fx.capture->answer(1);
    // The icon is already set and its path stays the same, so neither settle nor a path comparison
    // could show that the second picture was handled. The log line does.
    ASSERT_TRUE(fx.logs.waitFor("updatePresetImgConfig,updatePresetPosIconByKey.presetPosKey: K1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(fx.logs.count("Removed old screenshot"), 0);

    // An older picture of ours under another name is removed when the new one lands.
    const QString older = fx.folder() + "/presetPos_A_K1_old.jpeg";
    // The old picture has to be a real file in the folder, otherwise its disappearance would prove
    // nothing.
    ASSERT_TRUE(QFile::copy(first, older));
    QList<PresetPosConfig> l = fx.list("A");
    // The list is a copy, so the changed icon reaches the registry only through the update that
    // follows.
    l[0].icon = older;
    fx.reg.updateDevicePresetPosList("A", l);
    fx.presets->updatePresetPos("A", "K1");
    fx.capture->answer(2);
    ASSERT_TRUE(fx.logs.waitFor("[PresetPosManage] Removed old screenshot:"));
    EXPECT_FALSE(QFileInfo::exists(older));
    // The file name depends on the device and preset keys alone, so the refreshed icon has the
    // same path as the first one.
    EXPECT_EQ(fx.list("A")[0].icon, first);

    // A late picture for a deleted preset brings the record back.
    fx.presets->deletePresetPos("A", "K1");
    EXPECT_TRUE(fx.list("A").isEmpty());
    // The third request is answered a second time, now after its preset has been deleted. The
    // record is created anew under the same key K1.
    fx.capture->answer(2);
    ASSERT_TRUE(fx.settle(1));
    EXPECT_EQ(fx.list("A")[0].presetPosKey, "K1");
}

TEST(PresetPos, DigitalPresetsSwitchFormatOnlyWhenTheRateDiffersByMoreThanATenth)
{
    struct Case {
        QSize current;
        float currentFps;
        bool switches;
    };
    // The saved format is 1920x1080 at 30. A rate of 30.05 is off by 0.05 and counts as equal,
    // while 30.2 is off by 0.2 and switches. For the size, one differing dimension is enough, as
    // 1920x720 shows.
    const Case cases[] = {
        {{1920, 1080}, 30.0f, false}, {{1920, 1080}, 30.05f, false}, {{1920, 1080}, 30.2f, true},
        {{1280, 720}, 30.0f, true},   {{1920, 720}, 30.0f, true},
    };
    for (const Case& c : cases) {
        PresetFixture fx;
        EXPECT_TRUE(fx.presets->isVirtualPtzDevice(toDeviceType(kDigitalPid)));
        EXPECT_FALSE(fx.presets->isVirtualPtzDevice(toDeviceType(kMotorPid)));
        // The capture side hands out the AV record under this key only, so it must match the
        // device whose preset is saved.
        fx.capture->avKey = "D";
        fx.capture->av = std::make_shared<AvDeviceInfo>();
        AvDeviceInfo& av = *fx.capture->av;
        av.set_cameraIndex(6);
        av.set_resolution({1920, 1080});
        av.set_fps(30.0f);
        av.set_softZoom(2.0f);
        av.set_ptzX(0.25f);
        av.set_ptzY(0.125f);
        av.set_ptzW(0.5f);
        av.set_ptzH(0.5f);
        setZoom(fx.reg, "D", 7);
        fx.presets->addVirtualPresetPos("D");
        ASSERT_EQ(fx.list("D").size(), 1);
        // The record is copied because its key and saved values are needed after the live format
        // has been changed.
        const PresetPosConfig p = fx.list("D")[0];
        EXPECT_TRUE(p.isVirtualPreset);
        EXPECT_EQ(p.softZoom, 2.0f);
        EXPECT_EQ(p.ptzX, 0.25f);
        EXPECT_EQ(p.resolutionWidth, 1920);
        // A digital preset stores the camera's zoom in hardwareZoom; zoomValue, which motor
        // presets use, stays 0.
        EXPECT_EQ(p.hardwareZoom, 7);
        EXPECT_EQ(p.zoomValue, 0);
        EXPECT_EQ(fx.capture->requests.size(), 1u);
        // No motor positions are asked for.
        EXPECT_TRUE(fx.calls.isEmpty());

        // Only the format changes between saving and recalling. The window keeps its saved values,
        // so the signal counts below must stay 0.
        av.set_resolution(c.current);
        av.set_fps(c.currentFps);
        // The spies are created after the setup, so they count only what the recall itself
        // changes.
        QSignalSpy zoomSpy(&av, &AvDeviceInfo::softZoomChanged);
        QSignalSpy xSpy(&av, &AvDeviceInfo::ptzXChanged);
        fx.presets->applyVirtualPresetPos("D", p.presetPosKey);
        // A format switch has to come before the zoom. It names the saved format, not the current
        // one, and the camera index 6 from the AV record.
        QStringList expected;
        if (c.switches)
            expected << "format 6 1920x1080@30";
        expected << "uvc D 10 7 0";
        EXPECT_EQ(fx.calls, expected) << c.current.width() << "x" << c.current.height() << "@" << c.currentFps;
        // The window is where it was saved: nothing changes.
        EXPECT_EQ(zoomSpy.count(), 0);
        EXPECT_EQ(xSpy.count(), 0);
    }
}

TEST(PresetPos, DigitalRecallSetsTheWindowAndAMotorPresetOnlyTheWindow)
{
    PresetFixture fx;
    fx.capture->avKey = "D";
    fx.capture->av = std::make_shared<AvDeviceInfo>();
    AvDeviceInfo& av = *fx.capture->av;
    av.set_resolution({1920, 1080});
    av.set_fps(30.0f);
    // Saved without image parameters and without an AV record: nothing is published.
    fx.capture->avKey = "x";
    fx.presets->updateVirtualPresetPos("D", "V1");
    EXPECT_TRUE(fx.list("D").isEmpty());
    // The picture was requested even though the missing AV record kept the preset from being
    // published.
    EXPECT_EQ(fx.capture->requests.size(), 1u);
    EXPECT_EQ(fx.logs.count("[PresetPosManage] updateVirtualPresetPos: avInfo is null for deviceKey: D", QtWarningMsg),
              1);
    fx.capture->avKey = "D";
    fx.presets->updateVirtualPresetPos("D", "V1");
    // D never had image parameters in this test, so its hardware zoom is stored as -1, meaning
    // unknown.
    EXPECT_EQ(fx.list("D")[0].hardwareZoom, -1);

    // The record is not marked as virtual and sets only ptzX, so the recall below works with the
    // defaults of the other fields.
    PresetPosConfig motor;
    motor.presetPosKey = "M";
    motor.ptzX = 0.5f;
    QList<PresetPosConfig> l = fx.list("D");
    l << motor;
    fx.reg.updateDevicePresetPosList("D", l);
    // The live zoom and format are moved away from the saved ones, so that a recall which did
    // nothing would be noticed.
    av.set_softZoom(3.0f);
    av.set_resolution({640, 360});
    fx.presets->applyVirtualPresetPos("D", "M");
    // The live size 640x360 matches no saved format, yet a preset not marked as virtual neither
    // switches the format nor writes a zoom. Only the window moves: the soft zoom goes from 3 to
    // the default 1, and ptzX to 0.5.
    EXPECT_TRUE(fx.calls.isEmpty());
    EXPECT_EQ(av.softZoom(), 1.0f);
    EXPECT_EQ(av.ptzX(), 0.5f);

    // The unknown hardware zoom is not written; the format goes back to the saved one.
    fx.presets->applyVirtualPresetPos("D", "V1");
    // The index is 0 here because this test sets no camera index on the AV record.
    EXPECT_EQ(fx.calls, QStringList{"format 0 1920x1080@30"});
    // V1 was saved before M moved the window to 0.5, so its recall brings ptzX back to 0.
    EXPECT_EQ(av.ptzX(), 0.0f);
}
