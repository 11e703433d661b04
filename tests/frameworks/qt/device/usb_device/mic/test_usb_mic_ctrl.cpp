// Microphone control against the simulated audio layer (range cache, listener rules,
// failing reads, destruction) and against a private PulseAudio daemon (reads and sets
// checked with pactl, one callback per outside change).
#include "PrivatePulse.h"
#include "UsbMicCtrlMac.h"
#include "UsbTestLog.h"
#include "VnSimAudioBackend.h"
#include "VnTestSupport.h"
#include "linux/VnPulseAudio.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// The thread checker's runtime looks this function up by its C name and mutes race reports that
// involve the listed libraries. The first entry contains a library version, so it does not match a
// libpulsecommon with another number in its name.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

using vn::os::audio::SourceProperty;
using vn::sim::SimAudioBackend;

namespace {

struct Report {
    uint32_t index;
    bool muted;
    float scalar;
    float db;
};

// Collects the control's reports. callback() captures this object, so it has to outlive the
// control it is given to, which is why the tests declare it first. The lock is needed because
// reports can come from another thread than the one that counts them.
class Reports {
public:
    UsbMicCtrlMac::Callback callback()
    {
        return [this](uint32_t index, bool muted, float scalar, float db) {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back({index, muted, scalar, db});
        };
    }
    std::vector<Report> all() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    size_t size() const { return all().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
};

// Installs a backend for the test's lifetime.
class BackendScope {
public:
    // setAudioBackend returns the backend it replaces, which is kept here and put back at the end.
    // Declared before a control, the scope ends after it, so the control is destroyed while its
    // backend is still installed.
    explicit BackendScope(std::shared_ptr<vn::os::audio::AudioBackend> b)
        : previous_(vn::os::audio::setAudioBackend(std::move(b)))
    {}
    ~BackendScope() { vn::os::audio::setAudioBackend(previous_); }

private:
    std::shared_ptr<vn::os::audio::AudioBackend> previous_;
};

// Not 0, because a control given id 0 registers no listeners and fails its calls.
constexpr uint32_t kId = 42;

class MicCtrlSim : public ::testing::Test {
protected:
    // sim_ has to be declared before scope_, since members are initialized in declaration order
    // and scope_ installs the object sim_ points to.
    MicCtrlSim() : sim_(std::make_shared<SimAudioBackend>()), scope_(sim_)
    {
        SimAudioBackend::Source s;
        s.scalar = 0.5f;
        s.db = -6.02f;
        s.mute = 0;
        s.minDb = -30.0;
        s.maxDb = 12.0;
        sim_->setSource(kId, s);
    }
    std::shared_ptr<SimAudioBackend> sim_;
    BackendScope scope_;
    Reports reports_;
    UsbTestLog log_;
};

}  // namespace

// The control asks the backend for the range until one read succeeds, then answers from its own
// copy for the rest of its life.
TEST_F(MicCtrlSim, RangeIsReadOnceAndAFailedReadLeavesTheCacheEmpty)
{
    UsbMicCtrlMac mic(1, kId, nullptr);
    sim_->setFailure(kId, SimAudioBackend::Op::Range, true);
    // The sevens are markers: a failed read must return -1 without writing to any of the three
    // outputs.
    float lo = 7, hi = 7, step = 7;
    EXPECT_EQ(mic.getAudioDeviceVolumeRange(lo, hi, step), -1);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(step, 7);

    sim_->setFailure(kId, SimAudioBackend::Op::Range, false);
    ASSERT_EQ(mic.getAudioDeviceVolumeRange(lo, hi, step), 0);
    // Two calls, because the failed one is counted as well.
    EXPECT_EQ(sim_->calls(kId, SimAudioBackend::Op::Range), 2);
    EXPECT_FLOAT_EQ(lo, -30.0f);
    EXPECT_FLOAT_EQ(hi, 12.0f);
    // The backend supplies only the minimum and maximum, so the step of 1 comes from the control.
    EXPECT_FLOAT_EQ(step, 1.0f);

    // The range changes and further reads are made to fail. The old -30 to 12 and the unchanged
    // call count show that the control did not ask again.
    sim_->setRange(kId, -10.0, 0.0);
    sim_->setFailure(kId, SimAudioBackend::Op::Range, true);
    float lo2 = 0, hi2 = 0, step2 = 0;
    ASSERT_EQ(mic.getAudioDeviceVolumeRange(lo2, hi2, step2), 0);
    EXPECT_EQ(sim_->calls(kId, SimAudioBackend::Op::Range), 2);
    EXPECT_FLOAT_EQ(lo2, -30.0f);
    EXPECT_FLOAT_EQ(hi2, 12.0f);
    EXPECT_FLOAT_EQ(step2, 1.0f);
}

TEST_F(MicCtrlSim, ReadsAndSetsPassThroughAndFailuresGiveMinusOne)
{
    // A control may be made without a callback; reads and sets work the same.
    UsbMicCtrlMac mic(1, kId, nullptr);
    float scalar = 0, db = 0;
    int mute = -1;
    ASSERT_EQ(mic.getAudioDeviceVolumeScalar(scalar), 0);
    ASSERT_EQ(mic.getAudioDeviceVolumeDb(db), 0);
    EXPECT_FLOAT_EQ(scalar, 0.5f);
    EXPECT_FLOAT_EQ(db, -6.02f);
    // Values are passed on unchanged, also outside 0..1.
    ASSERT_EQ(mic.setAudioDeviceVolumeScalar(1.25f), 0);
    // The simulated source stores scalar and dB separately, so this set does not disturb the 1.25
    // written just before.
    ASSERT_EQ(mic.setAudioDeviceVolumeDb(-40.5f), 0);
    ASSERT_EQ(mic.setAudioDeviceMute(true), 0);
    EXPECT_FLOAT_EQ(sim_->source(kId).scalar, 1.25f);
    EXPECT_FLOAT_EQ(sim_->source(kId).db, -40.5f);
    EXPECT_EQ(sim_->source(kId).mute, 1u);

    // Any non-zero mute value reads as 1.
    auto s = sim_->source(kId);
    s.mute = 5;
    sim_->setSource(kId, s);
    ASSERT_EQ(mic.getAudioDeviceMute(mute), 0);
    EXPECT_EQ(mute, 1);

    for (auto op : {SimAudioBackend::Op::GetScalar, SimAudioBackend::Op::SetScalar, SimAudioBackend::Op::GetDb,
                    SimAudioBackend::Op::SetDb, SimAudioBackend::Op::GetMute, SimAudioBackend::Op::SetMute})
        sim_->setFailure(kId, op, true);
    // Nines mark the outputs, to show that a failed get returns -1 and leaves the caller's
    // variable as it was.
    scalar = db = 9;
    mute = 9;
    EXPECT_EQ(mic.getAudioDeviceVolumeScalar(scalar), -1);
    EXPECT_EQ(mic.setAudioDeviceVolumeScalar(0.1f), -1);
    EXPECT_EQ(mic.getAudioDeviceVolumeDb(db), -1);
    EXPECT_EQ(mic.setAudioDeviceVolumeDb(-1.0f), -1);
    EXPECT_EQ(mic.getAudioDeviceMute(mute), -1);
    EXPECT_EQ(mic.setAudioDeviceMute(false), -1);
    EXPECT_EQ(scalar, 9);
    EXPECT_EQ(db, 9);
    EXPECT_EQ(mute, 9);
}

// The control has one listener for volume and one for mute. A listener reports once if its
// property is in the list, however often it is named, so volume twice gives one report and volume
// with mute gives two.
TEST_F(MicCtrlSim, EachListenerReportsOnceWhenTheListNamesItsProperty)
{
    struct Case {
        std::vector<SourceProperty> changed;
        size_t reports;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{SourceProperty::VolumeScalar}, 1},
        {{SourceProperty::Mute}, 1},
        {{SourceProperty::VolumeScalar, SourceProperty::VolumeScalar}, 1},
        {{SourceProperty::VolumeScalar, SourceProperty::Mute}, 2},  // both listeners
    };
    for (const auto& c : cases) {
        Reports reports;
        UsbMicCtrlMac mic(3, kId, reports.callback());
        // The simulated backend calls the listeners before emitChange returns, so the count can be
        // checked at once.
        sim_->emitChange(kId, c.changed);
        EXPECT_EQ(reports.size(), c.reports) << "properties in the list: " << c.changed.size();
    }
}

// Only mute changes, yet the report carries the scalar and dB too: a listener reads all three
// values again instead of passing on just the one that changed.
TEST_F(MicCtrlSim, ChangeReportCarriesFreshValuesAndLogsThem)
{
    UsbMicCtrlMac mic(7, kId, reports_.callback());
    sim_->changeMute(kId, 1);
    const auto all = reports_.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].index, 7u);
    EXPECT_TRUE(all[0].muted);
    EXPECT_FLOAT_EQ(all[0].scalar, 0.5f);
    EXPECT_FLOAT_EQ(all[0].db, -6.02f);
    const auto line = log_.first("index=");
    EXPECT_EQ(line.text, "index=7, volScalar=0.500000, volDb=-6.020000, mute=1");
    EXPECT_EQ(line.level, LOG_LEVEL_DEBUG);
}

// A report needs all three reads. If one fails, neither the callback nor the log line comes, so
// nobody receives a partly filled state.
TEST_F(MicCtrlSim, AFailingReadGivesNoReportAndNoLine)
{
    for (auto op : {SimAudioBackend::Op::GetMute, SimAudioBackend::Op::GetScalar, SimAudioBackend::Op::GetDb}) {
        Reports reports;
        UsbMicCtrlMac mic(1, kId, reports.callback());
        sim_->setFailure(kId, op, true);
        sim_->changeVolume(kId, 0.25f, -12.0f);
        // Cleared again so that the next round has only its own read failing.
        sim_->setFailure(kId, op, false);
        EXPECT_EQ(reports.size(), 0u);
        EXPECT_FALSE(log_.contains("index="));
    }
}

TEST_F(MicCtrlSim, DeviceIdZeroIsInitializedWithoutListenersAndFailsEveryCall)
{
    UsbMicCtrlMac mic(1, 0, reports_.callback());
    EXPECT_TRUE(mic.isInitialized());
    EXPECT_EQ(sim_->sourceListenerCount(0), 0);
    float f = 3;
    int m = 3;
    // One variable can serve as all three outputs because the failing call writes none of them.
    EXPECT_EQ(mic.getAudioDeviceVolumeRange(f, f, f), -1);
    EXPECT_EQ(mic.getAudioDeviceVolumeScalar(f), -1);
    EXPECT_EQ(mic.setAudioDeviceVolumeScalar(0.5f), -1);
    EXPECT_EQ(mic.getAudioDeviceVolumeDb(f), -1);
    EXPECT_EQ(mic.setAudioDeviceVolumeDb(-3.0f), -1);
    EXPECT_EQ(mic.getAudioDeviceMute(m), -1);
    EXPECT_EQ(mic.setAudioDeviceMute(true), -1);
    EXPECT_EQ(f, 3);
    EXPECT_EQ(m, 3);
    // Not even asked of a device that exists under id 0.
    EXPECT_EQ(sim_->calls(0, SimAudioBackend::Op::GetScalar), 0);
}

TEST_F(MicCtrlSim, NoReportAfterDestructionAndListenersGone)
{
    auto mic = std::make_unique<UsbMicCtrlMac>(1, kId, reports_.callback());
    EXPECT_TRUE(mic->isInitialized());
    // One listener for volume and one for mute. Both must be gone once the control is destroyed.
    EXPECT_EQ(sim_->sourceListenerCount(kId), 2);
    sim_->changeVolume(kId, 0.3f, -10.0f);
    EXPECT_EQ(reports_.size(), 1u);
    mic.reset();
    EXPECT_EQ(sim_->sourceListenerCount(kId), 0);
    sim_->changeVolume(kId, 0.4f, -8.0f);
    sim_->changeMute(kId, 1);
    EXPECT_EQ(reports_.size(), 1u);
}

// Holds a report inside the callback, starts the destruction on another thread, and checks that
// the destructor returned only after the callback had finished. Otherwise a callback could still
// be using what its owner frees next.
TEST_F(MicCtrlSim, DestructionWaitsForARunningReport)
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> reportDone{false};
    auto mic = std::make_unique<UsbMicCtrlMac>(1, kId, [&](uint32_t, bool, float, float) {
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        // Waiting gives up m, so the test thread can see entered and later set release while the
        // callback stays unfinished.
        cv.wait(lock, [&] { return release; });
        reportDone = true;
    });
    // changeVolume runs the callback on the calling thread and blocks with it, so it needs a
    // thread of its own.
    std::thread notifier([&] { sim_->changeVolume(kId, 0.7f, -3.0f); });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    std::atomic<bool> doneAtDestruction{false};
    std::thread destroyer([&] {
        mic.reset();
        // Read straight after the reset: true only if the destructor waited for the callback to
        // end.
        doneAtDestruction = reportDone.load();
    });
    // The destructor has taken the running (volume) listener away and waits for its call.
    ASSERT_TRUE(vn::test::waitUntil([&] { return sim_->sourceListenerCount(kId) == 1; }));
    {
        // Released only after the listener count fell from 2 to 1, so the destructor is known to
        // be under way while the callback is still held. Released earlier, the callback might end
        // first and the test would prove nothing.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    destroyer.join();
    notifier.join();
    EXPECT_TRUE(doneAtDestruction.load());
    EXPECT_EQ(sim_->sourceListenerCount(kId), 0);
}

namespace {

bool pactl(const QStringList& args)
{
    return runProgram("pactl", args) == 0;
}

}  // namespace

TEST(MicCtrlPulse, ReadsSetsAndReportsAgreeWithPactl)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    BackendScope scope(backend);
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);
    // The control treats id 0 as no device, so the calls below would all fail with it.
    ASSERT_NE(id, 0u);
    UsbTestLog log;
    Reports reports;
    UsbMicCtrlMac mic(5, id, reports.callback());

    // Sets, checked with pactl (each also gives one report).
    quint32 raw = 0;
    double db = 0;
    ASSERT_EQ(mic.setAudioDeviceVolumeScalar(0.75f), 0);
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // PulseAudio counts full volume as 65536, and 0.75 of that is 49152.
    EXPECT_EQ(raw, 49152u);
    ASSERT_EQ(mic.setAudioDeviceVolumeDb(-20.0f), 0);
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // Volumes are whole numbers in PulseAudio, so the dB value comes back rounded and needs a
    // tolerance.
    EXPECT_NEAR(db, -20.0, 0.01);
    float scalar = 0, volDb = 0;
    ASSERT_EQ(mic.getAudioDeviceVolumeScalar(scalar), 0);
    ASSERT_EQ(mic.getAudioDeviceVolumeDb(volDb), 0);
    // raw was read again after the dB set, so this compares the scalar that belongs to -20 dB, not
    // the earlier 0.75.
    EXPECT_FLOAT_EQ(scalar, static_cast<float>(raw) / 65536.0f);
    EXPECT_NEAR(volDb, db, 0.01);
    // Both reports of the control's own sets must be in before the outside changes start; the
    // checks below rely on entries 2 and 3 being the outside ones.
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() == 2; }, 10000));

    // One report per outside change, with the values pactl shows. A report reads the
    // values afresh, so the mute change waits for the volume report; a duplicate of the
    // volume report would still come before the mute one.
    ASSERT_TRUE(pactl({"set-source-volume", "vn_test_source", "32768"}));
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() >= 3; }, 10000));
    ASSERT_TRUE(pactl({"set-source-mute", "vn_test_source", "1"}));
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() >= 4; }, 10000));
    // Muting does not alter the volume, so the dB read here also holds for the earlier volume
    // report.
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    const auto all = reports.all();
    // Exactly 4, from two own sets and two outside changes. The waits above accept more, so this
    // is where a duplicate would show.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].index, 5u);
    EXPECT_FALSE(all[2].muted);
    EXPECT_FLOAT_EQ(all[2].scalar, 0.5f);
    EXPECT_NEAR(all[2].db, db, 0.01);
    EXPECT_TRUE(all[3].muted);
    EXPECT_FLOAT_EQ(all[3].scalar, 0.5f);
    int mute = 0;
    ASSERT_EQ(mic.getAudioDeviceMute(mute), 0);
    EXPECT_EQ(mute, 1);
    EXPECT_EQ(pactlOutput({"get-source-mute", "vn_test_source"}).trimmed(), "Mute: yes");
    // Volume at 0.5 together with mute=1 fits only the state after the last change. The dB figure
    // is left open apart from its six decimals.
    const QRegularExpression line(R"(^index=5, volScalar=0\.500000, volDb=-?\d+\.\d{6}, mute=1$)");
    bool found = false;
    for (const auto& l : log.lines())
        found = found || line.match(QString::fromStdString(l.text)).hasMatch();
    EXPECT_TRUE(found);

    double lo = 0, hi = 0;
    ASSERT_EQ(backend->getSourceVolumeRangeDb(id, lo, hi), 0);
    float minDb = 0, maxDb = 0, step = 0;
    ASSERT_EQ(mic.getAudioDeviceVolumeRange(minDb, maxDb, step), 0);
    // The backend gives the limits as double and the control as float, so they are narrowed before
    // the comparison.
    EXPECT_FLOAT_EQ(minDb, static_cast<float>(lo));
    EXPECT_FLOAT_EQ(maxDb, static_cast<float>(hi));
    EXPECT_FLOAT_EQ(step, 1.0f);
}

// The daemon's first source has PulseAudio index 0 (pactl's own list says so): it is
// controlled like any other, and a change made outside is reported.
TEST(MicCtrlPulse, TheSourceWithIndexZeroIsControlled)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    QString first;
    // The short list is tab separated, with the index in the first field and the name in the
    // second. The name is looked up because the test does not fix which source comes first.
    for (const auto& line : pactlOutput({"list", "short", "sources"}).split('\n'))
        if (line.section('\t', 0, 0) == "0")
            first = line.section('\t', 1, 1);
    ASSERT_FALSE(first.isEmpty()) << "no source with index 0";
    auto backend = vn::os::audio::makePulseAudioBackend();
    BackendScope scope(backend);
    // A control given id 0 fails its calls, so this test passes only if the backend's id for the
    // source with index 0 is another number.
    const uint32_t id = sourceIndex(*backend, first.toStdString());
    ASSERT_NE(id, UINT32_MAX);
    Reports reports;
    UsbMicCtrlMac mic(1, id, reports.callback());

    quint32 raw = 0;
    double db = 0;
    ASSERT_EQ(mic.setAudioDeviceVolumeScalar(0.25f), 0);
    ASSERT_TRUE(pactlVolume(first, raw, db));
    // 0.25 of 65536 is 16384.
    EXPECT_EQ(raw, 16384u);
    ASSERT_EQ(mic.setAudioDeviceMute(true), 0);
    EXPECT_EQ(pactlOutput({"get-source-mute", first}).trimmed(), "Mute: yes");
    int mute = 0;
    ASSERT_EQ(mic.getAudioDeviceMute(mute), 0);
    EXPECT_EQ(mute, 1);
    // Waits for the reports of the two own sets, so that entry 2 below is the outside unmute.
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() == 2; }, 10000));
    ASSERT_TRUE(pactl({"set-source-mute", first, "0"}));
    ASSERT_TRUE(vn::test::waitUntil([&] { return reports.size() >= 3; }, 10000));
    EXPECT_FALSE(reports.all()[2].muted);
    EXPECT_FLOAT_EQ(reports.all()[2].scalar, 0.25f);
}

TEST(MicCtrlPulse, NoReportAfterDestructionWhileTheSourceKeepsChanging)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    BackendScope scope(backend);
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);

    // Declared before the control, because its callback writes to these counters until the control
    // is destroyed.
    std::atomic<bool> destroyed{false};
    std::atomic<int> late{0}, seen{0};
    auto mic = std::make_unique<UsbMicCtrlMac>(1, id, [&](uint32_t, bool, float, float) {
        ++seen;
        if (destroyed)
            ++late;
    });
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        // Steps through 20% to 69% and starts again, so each command sets a volume different from
        // the one before it.
        for (int i = 0; !stop; ++i)
            pactl({"set-source-volume", "vn_test_source", QString::number(20 + i % 50) + "%"});
    });
    // Proves that the control was receiving changes; without that, silence after its destruction
    // would mean nothing.
    ASSERT_TRUE(vn::test::waitUntil([&] { return seen.load() >= 3; }, 10000));
    mic.reset();
    // Set only after reset() has returned. A report that the destructor still waited for does not
    // count as late, but one that starts afterwards does.
    destroyed = true;
    // A second control sees several further changes: the removed one had its chance.
    std::atomic<int> after{0};
    UsbMicCtrlMac witness(2, id, [&](uint32_t, bool, float, float) { ++after; });
    // EXPECT instead of ASSERT, so a timeout still reaches the lines that stop and join the
    // changer thread.
    EXPECT_TRUE(vn::test::waitUntil([&] { return after.load() >= 3; }, 10000));
    stop = true;
    changer.join();
    EXPECT_EQ(late.load(), 0);
}
