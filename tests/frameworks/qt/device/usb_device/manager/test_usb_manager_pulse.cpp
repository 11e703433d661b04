// micStaChanged from a microphone on a private PulseAudio daemon, changed with pactl.
#include "ManagerRig.h"
#include "PrivatePulse.h"
#include "VnTestSupport.h"
#include "linux/VnPulseAudio.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The PulseAudio client libraries are not built with the thread checker; local-time
// conversions re-read the time zone under the C library's own lock; at exit QtCore destroys
// the wait condition an idle pool worker last waited on, ordered by its own futex lock.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n"
           "race:tzset_internal\n"
           "race:QWaitCondition::~QWaitCondition\n";
}
#endif

TEST(UsbManagerMicPulse, MuteThenVolumeOnTheSourceGiveTwoFullStates)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    rig::Rig r;
    auto backend = vn::os::audio::makePulseAudioBackend();
    auto previous = vn::os::audio::setAudioBackend(backend);
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "0"}), 0);
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "65536"}), 0);

    struct State {
        quint32 index;
        bool muted;
        float scalar;
        QThread* thread;
    };
    std::vector<State> states;
    QObject::connect(&r.manager(), &UsbDeviceManager::micStaChanged, &r.manager(),
                     [&](quint32 i, bool m, float s, float) {
                         states.push_back({i, m, s, QThread::currentThread()});
                     });
    VnMicDevice mic("vn_test_source", std::to_string(id));
    mic.index = 9;
    auto ctrl = r.manager().getUsbMicCtrl(mic);  // not listed: handed out uncached
    ASSERT_TRUE(ctrl);
    QCoreApplication::processEvents();
    states.clear();
    vn::test::LogCapture log;
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "1"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return states.size() >= 1; }, 10000));
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "32768"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return states.size() >= 2; }, 10000));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].index, 9u);
    EXPECT_TRUE(states[0].muted);
    EXPECT_FLOAT_EQ(states[0].scalar, 1.0f);
    EXPECT_TRUE(states[1].muted);
    EXPECT_FLOAT_EQ(states[1].scalar, 0.5f);
    EXPECT_EQ(states[1].thread, QThread::currentThread());
    EXPECT_EQ(log.count(QStringLiteral("micStaChanged, index: 9 , muted: true , volScalar: 1 ,")), 1);
    EXPECT_EQ(log.count(QStringLiteral("micStaChanged, index: 9 , muted: true , volScalar: 0.5 ,")), 1);
    ctrl.reset();
    vn::os::audio::setAudioBackend(previous);
}
