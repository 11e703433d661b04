// The beauty settings and their file on a manual clock, with an OBS stand-in that
// records every push; the file is read back with Python's json module.
#include "BeautyFilter.h"
#include "BeautyFilterManager.h"
#include "BeautyFilterVM.h"
#include "FileStoreManager.h"
#include "VnOBSManager.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

using vn::test::LogCapture;

namespace {

// "key type value" per key, sorted, as Python's json module reads the file.
QStringList pythonView(const QString& path)
{
    // The type name is printed beside the value so that a number saved as 20.0 (float) or "20"
    // (str) does not pass for the int 20. The path stands in single quotes for the shell, so it
    // must not contain one itself.
    const QString cmd = QStringLiteral("/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                       "[print(k, type(v).__name__, v) for k, v in sorted(d.items())]\" '%1'")
                            .arg(path);
    QStringList out;
    FILE* p = popen(cmd.toLocal8Bit().constData(), "r");
    // An empty list equals no expected file, so a shell that can't be started fails the comparison
    // in the calling test.
    if (!p)
        return out;
    // fgets takes at most 511 bytes at a time, so a longer line would arrive as two entries; the
    // settings' lines are far shorter.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out << QString::fromUtf8(buf).trimmed();
    // Python exits non-zero when the file is missing or is not JSON. The extra entry then breaks a
    // comparison of the whole list and shows the reason in the failure message.
    if (pclose(p) != 0)
        out << "python failed";
    return out;
}

// What a save of untouched settings must contain. The order is that of Python's sorted keys, and
// some tests replace entries by index (1 is beautyEnabled, 4 beautyWhitenFair, 6
// beautyWhitenRosy), so a new key means checking those indices too.
const QStringList kDefaultFile = {
    "beautyClarity int 20",
    "beautyEnabled bool False",
    "beautySharpen int 40",
    "beautySmooth int 60",
    "beautyWhitenFair int 30",
    "beautyWhitenNatural int 30",
    "beautyWhitenRosy int 30",
    "beautyWhitenRuddy int 30",
    "beautyWhitenSelect int 0",
    "delicateFeaturesEnabled bool False",
    "delicateFeaturesEyelidSize int 30",
    "delicateFeaturesFaceFaceslimmingFaceslimming int 30",
    "delicateFeaturesFaceFaceslimmingGoddess int 30",
    "delicateFeaturesFaceFaceslimmingMalegod int 30",
    "delicateFeaturesFaceFaceslimmingSelect int 0",
};

// Each test gets a folder, a log capture and a clock of its own. The manager's sink writes into
// these members, so a manager must not outlive the fixture; tests hold it in a local or in a
// member of a derived fixture, both of which go first.
class BeautySettings : public ::testing::Test {
protected:
    std::unique_ptr<BeautyFilterManager> make()
    {
        // The three callbacks answer whether OBS is up, add the filter and take a push. ready_ is
        // read at each call, not copied, so a test can bring OBS up after the manager is made.
        BeautyFilterManager::ObsSink sink{[this] { return ready_; }, [this] { ++adds_; },
                                          [this](const BeautyParams& p) { pushes_.push_back(p); }};
        return std::make_unique<BeautyFilterManager>(dir_.path(), sink, clock_.clock());
    }
    // Call it before make(), since the manager has read the file by the time make() returns. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void writeFile(const QByteArray& text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString path() const { return dir_.path() + "/BeautyFilter.json"; }

    LogCapture log_;
    QTemporaryDir dir_;
    vn::ManualClock clock_;
    bool ready_ = false;
    int adds_ = 0;
    // Each push is kept as a copy in order, so back() is the latest state sent and size() the
    // number of pushes.
    std::vector<BeautyParams> pushes_;
};

}  // namespace

TEST_F(BeautySettings, NoFileGivesTheDefaultsAndAFullFileHalfASecondLater)
{
    auto m = make();
    EXPECT_EQ(log_.count("Coundn't open json file.", QtWarningMsg), 1);
    EXPECT_EQ(log_.count("jsonFilePath:" + path()), 1);
    // 499 ms and then 1 ms pin the delay at exactly 500 ms: nothing may be on disk one tick
    // earlier.
    clock_.advance(499);
    EXPECT_FALSE(QFile::exists(path()));
    clock_.advance(1);
    ASSERT_TRUE(QFile::exists(path()));
    EXPECT_EQ(pythonView(path()), kDefaultFile);
    EXPECT_TRUE(pushes_.empty());  // OBS not up yet
}

TEST_F(BeautySettings, AFileWithOneKeyKeepsEveryOtherDefault)
{
    writeFile(R"({"beautyEnabled": true})");
    auto m = make();
    clock_.advance(500);
    // Starting from the full default list proves both that the one key was taken and that the
    // other fourteen were filled in on saving.
    QStringList want = kDefaultFile;
    want[1] = "beautyEnabled bool True";
    EXPECT_EQ(pythonView(path()), want);
}

TEST_F(BeautySettings, AnOutOfRangeTintIsKeptButShownAndSentLimited)
{
    writeFile(R"({"beautyEnabled": true, "beautyWhitenSelect": 7, "beautyWhitenRuddy": 44,
                  "delicateFeaturesFaceFaceslimmingSelect": -3, "delicateFeaturesEnabled": true})");
    ready_ = true;
    auto m = make();
    // OBS is ready from the start here, so making the manager pushes once by itself.
    ASSERT_EQ(pushes_.size(), 1u);
    // The tint 7 is limited to 3, the highest, and the style -3 to 0, the lowest. Type 3 takes its
    // strength from beautyWhitenRuddy, hence 44.
    EXPECT_EQ(pushes_.back().whitenType, 3);
    EXPECT_EQ(pushes_.back().whitenValue, 44);
    EXPECT_TRUE(pushes_.back().whitenEnable);
    EXPECT_EQ(pushes_.back().slimFaceType, 0);

    BeautyFilterVM vm(m->beautyFilter());
    EXPECT_EQ(vm.beautyWhitenSelect(), BeautyFilterVM::WhitenRuddy);
    EXPECT_EQ(vm.delicateFeaturesFaceFaceslimmingSelect(), BeautyFilterVM::SlimNatural);
    // The limit applies only to what is shown and sent. The stored setting stays 7, so the next
    // save does not alter the user's file.
    EXPECT_EQ(m->beautyFilter()->beautyWhitenSelect(), 7);
    clock_.advance(500);
    EXPECT_TRUE(pythonView(path()).contains("beautyWhitenSelect int 7"));

    // Picking a tint stores it.
    vm.setBeautyWhitenSelect(BeautyFilterVM::WhitenRosy);
    vm.setBeautyWhitenRosy(55);
    EXPECT_EQ(m->beautyFilter()->beautyWhitenSelect(), 2);
    EXPECT_EQ(m->beautyFilter()->beautyWhitenRosy(), 55);
    EXPECT_EQ(pushes_.back().whitenType, 2);
    EXPECT_EQ(pushes_.back().whitenValue, 55);
}

TEST_F(BeautySettings, SliderBurstGivesOnePushPerMoveAndOneWrite)
{
    ready_ = true;
    auto m = make();
    // Lets the save that follows start-up happen first; with the log cleared after it, the counts
    // below see only the burst's write.
    clock_.advance(500);
    log_.clear();
    const size_t before = pushes_.size();
    for (double v : {10.0, 20.0, 30.0}) {
        m->beautyFilter()->setBeautySmooth(v);
        // Each move restarts the 500 ms wait. The last move comes at 200 ms and the loop ends at
        // 300, so 399 more makes 499 ms of quiet, and the next tick makes 500. A wait that was not
        // restarted would have written at 500 ms already.
        clock_.advance(100);
    }
    EXPECT_EQ(pushes_.size(), before + 3);
    EXPECT_EQ(pushes_.back().smoothValue, 30);
    clock_.advance(399);
    EXPECT_EQ(log_.count("write to json file."), 0);
    clock_.advance(1);
    EXPECT_EQ(log_.count("write to json file."), 1);
    EXPECT_TRUE(pythonView(path()).contains("beautySmooth int 30"));
}

TEST_F(BeautySettings, AManagerGoingWithASavePendingWritesItFirst)
{
    auto m = make();
    // Gets the start-up save out of the way, so the file can hold 77 only through the save that is
    // pending when the manager goes.
    clock_.advance(500);
    m->beautyFilter()->setBeautyClarity(77);
    // The clock is not advanced after the change, so the write has to come from the manager's
    // destruction.
    m.reset();
    EXPECT_TRUE(pythonView(path()).contains("beautyClarity int 77"));
}

TEST_F(BeautySettings, ParametersFollowTheSettings)
{
    ready_ = true;
    auto m = make();
    BeautyFilter* f = m->beautyFilter();
    // One step: `set` changes the settings and `want` judges the last push after it.
    struct Case {
        const char* name;
        std::function<void(BeautyFilter*)> set;
        std::function<bool(const BeautyParams&)> want;
    };
    // The steps run on one manager and build on each other, so their order matters: the sharpening
    // of 41 set in the second is still expected in the third, and the goddess strength of 12 in
    // the last.
    const std::vector<Case> cases = {
        {"smoothing 0.6 truncates to off",
         [](BeautyFilter* b) {
             // Strengths are cut to whole numbers before the on/off choice, so 0.6 becomes 0 and
             // switches smoothing off, while sharpening is on at its default of 40.
             b->setBeautyEnabled(true);
             b->setBeautySmooth(0.6);
         },
         [](const BeautyParams& p) { return p.smoothValue == 0 && !p.smoothEnable && p.sharpenEnable; }},
        {"strengths truncate",
         [](BeautyFilter* b) {
             b->setBeautySharpen(41.9);
             b->setBeautyClarity(0.99);
         },
         [](const BeautyParams& p) { return p.sharpenValue == 41 && p.clarityValue == 0 && !p.clarityEnable; }},
        {"beauty off sends its four effects off", [](BeautyFilter* b) { b->setBeautyEnabled(false); },
         [](const BeautyParams& p) {
             // Only the enable flags drop; the strength is still sent, so switching the group back
             // on needs no new value.
             return !p.smoothEnable && !p.whitenEnable && !p.sharpenEnable && !p.clarityEnable && p.sharpenValue == 41;
         }},
        {"male-god style",
         [](BeautyFilter* b) {
             b->setDelicateFeaturesEnabled(true);
             b->setDelicateFeaturesFaceFaceslimmingSelect(2);
             b->setDelicateFeaturesFaceFaceslimmingMalegod(45);
         },
         [](const BeautyParams& p) { return p.slimFaceType == 2 && p.slimFaceValue == 45 && p.slimFaceEnable; }},
        {"goddess style",
         [](BeautyFilter* b) {
             b->setDelicateFeaturesFaceFaceslimmingSelect(1);
             b->setDelicateFeaturesFaceFaceslimmingGoddess(12);
         },
         [](const BeautyParams& p) { return p.slimFaceType == 1 && p.slimFaceValue == 12; }},
        {"eyes at 0 are off", [](BeautyFilter* b) { b->setDelicateFeaturesEyelidSize(0); },
         [](const BeautyParams& p) { return !p.bigEyeEnable && p.bigEyeValue == 0 && p.slimFaceEnable; }},
        {"face off", [](BeautyFilter* b) { b->setDelicateFeaturesEnabled(false); },
         [](const BeautyParams& p) { return !p.slimFaceEnable && !p.bigEyeEnable && p.slimFaceValue == 12; }},
    };
    for (const Case& c : cases) {
        c.set(f);
        EXPECT_TRUE(c.want(pushes_.back())) << c.name;
    }
}

TEST_F(BeautySettings, ObsStartAddsTheFilterThenPushes)
{
    writeFile(R"({"beautyEnabled": true, "beautySmooth": 71})");
    auto m = make();
    // The settings were read while OBS was down, so the push is held back until
    // onObsInitialized().
    EXPECT_TRUE(pushes_.empty());
    ready_ = true;
    m->onObsInitialized();
    EXPECT_EQ(adds_, 1);
    ASSERT_EQ(pushes_.size(), 1u);
    EXPECT_EQ(pushes_[0].smoothValue, 71);
    EXPECT_TRUE(pushes_[0].smoothEnable);
}

TEST_F(BeautySettings, WrongTypesAreConvertedOrIgnoredAndTextThatIsNotAnObjectKeepsTheDefaults)
{
    writeFile(R"({"beautySmooth": "12", "beautySharpen": [1], "beautyEnabled": 1, "beautyWhitenSelect": 2.0,
                  "unknown": 5})");
    auto m = make();
    // A numeric string is converted, and so are 1 to true and 2.0 to 2; an array has no number to
    // give, so sharpening keeps its default of 40.
    EXPECT_EQ(m->beautyFilter()->beautySmooth(), 12);
    EXPECT_EQ(m->beautyFilter()->beautySharpen(), 40);
    EXPECT_TRUE(m->beautyFilter()->beautyEnabled());
    EXPECT_EQ(m->beautyFilter()->beautyWhitenSelect(), 2);
    // The old manager must go before the file is replaced: it writes a pending save as it is
    // destroyed, which would overwrite the new text. The assignment from make() alone would
    // destroy it only after the new manager had read the file.
    m.reset();

    // Valid JSON, but an array at the top, so there are no keys to read.
    writeFile("[1, 2]");
    log_.clear();
    m = make();
    EXPECT_EQ(log_.count("doc is not a json file.", QtWarningMsg), 1);
    EXPECT_EQ(log_.count("read json finish."), 1);
    EXPECT_EQ(m->beautyFilter()->beautySmooth(), 60);
}

TEST_F(BeautySettings, NumbersOutsideTheirRangeKeepTheDefaults)
{
    // Strengths are percentages; a tint or style must be a whole number an int holds.
    writeFile(R"({"beautySmooth": 1e300, "beautyClarity": -0.5, "beautySharpen": "100.5", "beautyWhitenRosy": 100,
                  "beautyWhitenFair": 0, "delicateFeaturesEyelidSize": -1e300, "beautyWhitenSelect": 2147483648,
                  "delicateFeaturesFaceFaceslimmingSelect": 1.5, "beautyEnabled": true})");
    ready_ = true;
    auto m = make();
    const BeautyFilter& f = *m->beautyFilter();
    // A value outside 0 to 100 is dropped, not limited: 1e300 gives the default 60 and not 100,
    // and -0.5 is not cut to 0. The string "100.5" is converted first and then fails the same
    // range.
    EXPECT_EQ(f.beautySmooth(), 60);
    EXPECT_EQ(f.beautyClarity(), 20);
    EXPECT_EQ(f.beautySharpen(), 40);
    // Both ends of the range, 0 and 100, are accepted.
    EXPECT_EQ(f.beautyWhitenRosy(), 100);
    EXPECT_EQ(f.beautyWhitenFair(), 0);
    EXPECT_EQ(f.delicateFeaturesEyelidSize(), 30);
    // 2147483648 is one more than a 32-bit int holds, and the style 1.5 is not a whole number.
    EXPECT_EQ(f.beautyWhitenSelect(), 0);
    EXPECT_EQ(f.delicateFeaturesFaceFaceslimmingSelect(), 0);
    for (const char* key : {"beautySmooth", "beautyClarity", "beautySharpen", "delicateFeaturesEyelidSize",
                            "beautyWhitenSelect", "delicateFeaturesFaceFaceslimmingSelect"})
        EXPECT_EQ(log_.count(QStringLiteral("BeautyFilter.json: %1 out of range, default kept").arg(key), QtWarningMsg),
                  1)
            << key;
    // back() on an empty vector is undefined, so the test must stop here if nothing was pushed.
    ASSERT_FALSE(pushes_.empty());
    EXPECT_EQ(pushes_.back().smoothValue, 60);
    clock_.advance(500);
    QStringList want = kDefaultFile;
    want[1] = "beautyEnabled bool True";
    want[4] = "beautyWhitenFair int 0";
    want[6] = "beautyWhitenRosy int 100";
    EXPECT_EQ(pythonView(path()), want);
}

TEST_F(BeautySettings, APipeInPlaceOfTheFileIsSetAsideAndTheDefaultsSaved)
{
    // Opening a pipe for reading normally blocks until a writer comes, so a manager that simply
    // opened this path would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0644), 0);
    auto m = make();
    EXPECT_EQ(log_.count("Settings file " + path() + " not used (", QtWarningMsg), 1);
    EXPECT_EQ(m->beautyFilter()->beautySmooth(), 60);
    clock_.advance(500);
    EXPECT_EQ(pythonView(path()), kDefaultFile);
    struct stat st {};
    // lstat looks at the entry without opening it. The pipe itself must have been renamed to
    // ".bad", which frees the path for the regular file read above.
    ASSERT_EQ(::lstat(QFile::encodeName(path() + ".bad").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The view model's cases, on settings of their own.
class BeautyPanel : public BeautySettings {
protected:
    void SetUp() override
    {
        // Must come before make(), so that the manager finds OBS up and every change is pushed.
        ready_ = true;
        m_ = make();
        vm_ = std::make_unique<BeautyFilterVM>(m_->beautyFilter());
        // Drops the push made at construction, so the tests count from zero.
        pushes_.clear();
    }
    std::unique_ptr<BeautyFilterManager> m_;
    // Declared after m_ and so destroyed before it: the view model works on the settings object
    // that the manager hands out.
    std::unique_ptr<BeautyFilterVM> vm_;
};

TEST_F(BeautyPanel, AGroupThatIsOffOpensOnNone)
{
    EXPECT_EQ(vm_->beautySelect(), BeautyFilterVM::BeautyNone);
    EXPECT_EQ(vm_->delicateFeaturesSelect(), BeautyFilterVM::DelicateNone);
    EXPECT_FALSE(vm_->isBeautyFilterActive());

    m_->beautyFilter()->setDelicateFeaturesEnabled(true);
    // A second view model, made after the change, shows how a panel opens on a group that is
    // already on: on its first real tab, not on "None".
    BeautyFilterVM other(m_->beautyFilter());
    EXPECT_EQ(other.beautySelect(), BeautyFilterVM::BeautyNone);
    EXPECT_EQ(other.delicateFeaturesSelect(), BeautyFilterVM::DelicateSlimming);
    EXPECT_TRUE(other.isBeautyFilterActive());
}

TEST_F(BeautyPanel, TabsSwitchTheGroupsAndPushOnlyOnAChange)
{
    vm_->setBeautyWhitenSelect(BeautyFilterVM::WhitenFair);
    vm_->setBeautyWhitenFair(35);
    // Choosing the tint and its strength may push as well; only the pushes of the tab changes are
    // to be counted.
    pushes_.clear();

    vm_->setBeautySelect(BeautyFilterVM::BeautyWhiten);
    EXPECT_TRUE(m_->beautyFilter()->beautyEnabled());
    ASSERT_EQ(pushes_.size(), 1u);
    EXPECT_TRUE(pushes_[0].whitenEnable);
    EXPECT_EQ(pushes_[0].whitenType, 1);
    EXPECT_EQ(pushes_[0].whitenValue, 35);

    vm_->setBeautySelect(BeautyFilterVM::BeautySharpen);
    // Whitening to sharpening stays within a group that is already on, so no parameter changes and
    // nothing is sent.
    EXPECT_EQ(pushes_.size(), 1u);

    vm_->setBeautySelect(BeautyFilterVM::BeautyNone);
    ASSERT_EQ(pushes_.size(), 2u);
    // A reference into pushes_, valid only while nothing more is pushed, as a growing vector may
    // move its elements.
    const BeautyParams& off = pushes_[1];
    EXPECT_FALSE(off.smoothEnable || off.whitenEnable || off.sharpenEnable || off.clarityEnable);
    // "None" clears the flags but keeps the strengths in both the push and the settings, so the
    // user's values return with the group.
    EXPECT_EQ(off.smoothValue, 60);
    EXPECT_EQ(off.whitenValue, 35);
    EXPECT_EQ(m_->beautyFilter()->beautySmooth(), 60);
    EXPECT_EQ(vm_->beautyWhitenFair(), 35);
}

TEST_F(BeautyPanel, BothRowsOnNoneReportTheFilterInactive)
{
    vm_->setBeautySelect(BeautyFilterVM::BeautySmooth);
    vm_->setDelicateFeaturesSelect(BeautyFilterVM::DelicateEyelid);
    // Watches only from here, after both groups are on, so exactly the two switch-offs are
    // recorded.
    QSignalSpy active(vm_.get(), &BeautyFilterVM::isBeautyFilterActiveChanged);
    vm_->setBeautySelect(BeautyFilterVM::BeautyNone);
    vm_->setDelicateFeaturesSelect(BeautyFilterVM::DelicateNone);
    ASSERT_EQ(active.count(), 2);
    EXPECT_TRUE(active.at(0).at(0).toBool());  // the face group was still on
    EXPECT_FALSE(active.at(1).at(0).toBool());
    EXPECT_FALSE(m_->beautyFilter()->delicateFeaturesEnabled());
    const BeautyParams& p = pushes_.back();
    EXPECT_FALSE(p.smoothEnable || p.whitenEnable || p.sharpenEnable || p.clarityEnable || p.slimFaceEnable ||
                 p.bigEyeEnable);
}

TEST_F(BeautyPanel, StrengthsAreRememberedPerTintAndStyle)
{
    vm_->setBeautyWhitenSelect(BeautyFilterVM::WhitenRosy);
    vm_->setBeautyWhitenRosy(55);
    vm_->setBeautyWhitenSelect(BeautyFilterVM::WhitenNatural);
    vm_->setBeautyWhitenNatural(10);
    vm_->setDelicateFeaturesFaceFaceslimmingSelect(BeautyFilterVM::SlimGoddess);
    vm_->setDelicateFeaturesFaceFaceslimmingGoddess(66);
    // Going back to rosy without setting a strength must bring back the 55 given before natural
    // was set to 10.
    vm_->setBeautyWhitenSelect(BeautyFilterVM::WhitenRosy);
    BeautyFilter* s = m_->beautyFilter();
    EXPECT_EQ(s->beautyWhitenSelect(), 2);
    EXPECT_EQ(s->beautyWhitenRosy(), 55);
    EXPECT_EQ(s->beautyWhitenNatural(), 10);
    // The tint changes in between must leave the face style and its strength as they were.
    EXPECT_EQ(s->delicateFeaturesFaceFaceslimmingSelect(), 1);
    EXPECT_EQ(s->delicateFeaturesFaceFaceslimmingGoddess(), 66);
    EXPECT_EQ(pushes_.back().whitenValue, 55);
    EXPECT_EQ(pushes_.back().slimFaceValue, 66);
}

// The process-wide objects in the order that once re-entered: OBS is up before the
// manager is first made, and the manager's first push needs no view model.
TEST(BeautyStartupOrder, ManagerFirstMadeAfterObsIsUpPushesAndTheViewModelFollows)
{
    vn::test::PrivateHome home;
    LogCapture log;
    VnOBSManager::instance()->onObsInitialized();
    ASSERT_TRUE(VnOBSManager::instance()->isReady());
    {
        // The file has to exist before the first Instance() call, which reads it. The inner block
        // closes it, so its text is on disk by then.
        QFile f(FileStoreManager::getConfigPath() + "/BeautyFilter.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"beautyEnabled": true, "beautySmooth": 73})");
    }
    BeautyFilterManager* m = BeautyFilterManager::Instance();
    // Asked before any view model exists, so the values can only have come from the manager's own
    // first push.
    EXPECT_TRUE(VnOBSManager::instance()->beautyParams().smoothEnable);
    EXPECT_EQ(VnOBSManager::instance()->beautyParams().smoothValue, 73);

    BeautyFilterVM* vm = BeautyFilterVM::Instance();
    EXPECT_EQ(vm->beautySelect(), BeautyFilterVM::BeautySmooth);
    // One change travels from the view model through the settings to the OBS manager, and both
    // ends must agree on 21.
    vm->setBeautySmooth(21);
    EXPECT_EQ(VnOBSManager::instance()->beautyParams().smoothValue, 21);
    EXPECT_EQ(m->beautyFilter()->beautySmooth(), 21);
}
