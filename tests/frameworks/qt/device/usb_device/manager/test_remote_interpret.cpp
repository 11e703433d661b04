// Remote key reports: the decoder's table, the registry, and the long-press machine
// driven tick by tick on a manual clock.
#include "RemoteInterpret.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes ints so that a value such as 0xAA can stand in a braced list, where it would be a
// narrowing error for a signed char.
std::vector<char> report(std::vector<int> bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(RemoteInterpretVn, DecodesTheKeyReport)
{
    // A row holds the input, the return value and what key and val must be afterwards. Key 77 with
    // val 5 therefore means that the decoder left both untouched.
    struct Case {
        std::vector<int> bytes;
        int result;
        KeyType key;  // caller starts key at 77 and val at 5
        ValType val;
    };
    // The rows vary one thing at a time. Byte 3 gives the state, 0 for val 1 and 1 for val 2, and
    // byte 8 gives the key, so nine bytes are the minimum. Keys 1 to 22 are passed on; 0 and 23
    // still return 0 and set val.
    const std::vector<Case> cases = {
        {{9, 3, 4, 0, 0, 0, 0, 0}, -1, 77, 5},           // 8 bytes
        {{7, 3, 4, 0, 0, 0, 0, 0, 14}, -1, 77, 5},       // not V2
        {{9, 3, 4, 0, 0, 0, 0, 0, 14}, 0, 14, 1},        // down
        {{9, 3, 4, 1, 0, 0, 0, 0, 14, 0xAA}, 0, 14, 2},  // up, longer report
        {{9, 3, 4, 2, 0, 0, 0, 0, 14}, -1, 77, 5},       // neither
        {{9, 0x23, 4, 0, 0, 0, 0, 0, 14}, -1, 77, 5},    // other device type
        {{9, 3, 5, 0, 0, 0, 0, 0, 14}, -1, 77, 5},       // other group
        {{9, 3, 4, 0, 0, 0, 0, 0, 0}, 0, 77, 1},         // key 0 keeps the caller's
        {{9, 3, 4, 1, 0, 0, 0, 0, 23}, 0, 77, 2},        // key 23 too
        {{9, 3, 4, 0, 0, 0, 0, 0, 1}, 0, 1, 1},          // lowest key
        {{9, 3, 4, 0, 0, 0, 0, 0, 22}, 0, 22, 1},        // highest key
    };
    RemoteInterpretVn vn;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto bytes = report(cases[i].bytes);
        KeyType key = 77;
        ValType val = 5;
        EXPECT_EQ(vn.interpret(bytes.data(), unsigned(bytes.size()), key, val), cases[i].result) << i;
        EXPECT_EQ(key, cases[i].key) << i;
        EXPECT_EQ(val, cases[i].val) << i;
    }
    KeyType key = 0;
    ValType val = 0;
    // The length of 20 would be enough, so only the null check can refuse this call.
    EXPECT_EQ(vn.interpret(nullptr, 20, key, val), -1);
}

TEST(RemoteInterpretRegistry, MakesANewDecoderPerCallForRegisteredPairs)
{
    // The registry is one shared instance, and the factory below captures a local counter. It must
    // be cleared before the test ends.
    auto& registry = RemoteInterpretRegistry::instance();
    int made = 0;
    registry.registerInterpret(0x328F, 0x00DB, [&] {
        ++made;
        return std::make_unique<RemoteInterpretVn>();
    });
    registry.registerInterpret(0x328F, 0x0146, {});  // refused
    auto a = RemoteInterpretRegistry::createInterpret(0x328F, 0x00DB);
    auto b = RemoteInterpretRegistry::createInterpret(0x328F, 0x00DB);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(RemoteInterpretRegistry::createInterpret(0x328F, 0x0146), nullptr);
    // The order of the pair matters: the registered ids swapped round find nothing.
    EXPECT_EQ(RemoteInterpretRegistry::createInterpret(0x00DB, 0x328F), nullptr);
    registry.clearForTest();
    EXPECT_EQ(RemoteInterpretRegistry::createInterpret(0x328F, 0x00DB), nullptr);
}

class LongFsm : public ::testing::Test {
protected:
    // Ticks fall every 50 ms from the start; a press at 0 is seen at 50, 100, ...
    void advanceTo(qint64 ms) { clock_.advance(ms - clock_.nowMs()); }

    // Declaration order matters: the machine takes its clock from clock_ and the spies attach to
    // fsm_. Destruction runs the other way, so the spies go first.
    vn::ManualClock clock_{0};
    RemoteLongFsm fsm_{clock_.clock()};
    QSignalSpy longs_{&fsm_, &RemoteLongFsm::remoteLongSig};
    QSignalSpy repeats_{&fsm_, &RemoteLongFsm::remoteRepeatSig};
};

TEST_F(LongFsm, LongPressOnceThenRepeatsEvery20msUntilGiveUp)
{
    vn::test::LogCapture log;
    // The last argument follows the decoder's val: 1 is a press, 2 a release.
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "1-3:1.0", 14, 1);
    advanceTo(1450);
    EXPECT_EQ(longs_.count(), 0);
    advanceTo(1500);
    ASSERT_EQ(longs_.count(), 1);
    EXPECT_EQ(longs_[0], (QList<QVariant>{quint16(0x328F), quint16(0x00DB), QString("1-3:1.0"), 14}));
    EXPECT_EQ(repeats_.count(), 0);
    // Repeats count from the long press at 1500, so 1520 and 1540 have passed by now. At 3500 it
    // is (3500 - 1500) / 20 = 100.
    advanceTo(1550);
    EXPECT_EQ(repeats_.count(), 2);
    advanceTo(3500);
    EXPECT_EQ(repeats_.count(), 100);
    EXPECT_EQ(longs_.count(), 1);
    advanceTo(19950);
    EXPECT_EQ(log.count("Long Over:"), 0);
    // The give-up comes 20000 ms after the press, not after the long press, and also drops the key
    // from the held ones.
    advanceTo(20000);
    EXPECT_EQ(log.count("Long Over: 14"), 1);
    EXPECT_EQ(fsm_.heldKeyCount(), 0);
    const int atGiveUp = int(repeats_.count());
    EXPECT_EQ(atGiveUp, 925);  // (20000 - 1500) / 20
    advanceTo(25000);
    EXPECT_EQ(repeats_.count(), atGiveUp);
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "1-3:1.0", 14, 2);  // a late release changes nothing
    EXPECT_EQ(fsm_.heldKeyCount(), 0);
}

TEST_F(LongFsm, ReleaseBefore1500msGivesNothingAndARepressRestarts)
{
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "r", 6, 1);
    advanceTo(1400);
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "r", 6, 2);
    advanceTo(3000);
    EXPECT_EQ(longs_.count(), 0);
    EXPECT_EQ(repeats_.count(), 0);

    fsm_.remoteEventTrigger(0x328F, 0x00DB, "r", 6, 1);  // at 3000
    advanceTo(4000);
    // Without the restart the press at 3000 would turn long at 4500. Silence at 5450 and a signal
    // at 5500 show that the time runs from 4000.
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "r", 6, 1);  // held again: restarts at 4000
    advanceTo(5450);
    EXPECT_EQ(longs_.count(), 0);
    advanceTo(5500);
    EXPECT_EQ(longs_.count(), 1);
}

TEST_F(LongFsm, SameKeyOnTwoReceiversCountsTwiceAndGoesWithItsReceiver)
{
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "a", 9, 1);
    fsm_.remoteEventTrigger(0x328F, 0x00DB, "b", 9, 1);
    EXPECT_EQ(fsm_.heldKeyCount(), 2);
    // Only the key held on "a" is forgotten. The same key number on "b" keeps its press time and
    // turns long at 1500.
    fsm_.onRemoteDel(0x328F, 0x00DB, "a");
    EXPECT_EQ(fsm_.heldKeyCount(), 1);
    advanceTo(1500);
    ASSERT_EQ(longs_.count(), 1);
    EXPECT_EQ(longs_[0].value(2).toString(), "b");
}
