#include "StartupRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using vn::startup::Runner;
using vn::startup::Step;

namespace {

// Fake steps a..e; each start and stop writes a line. "c" has no stop half.
struct Fake {
    std::vector<std::string> lines;
    std::string failing;  // the step whose start answers false

    Step step(const std::string& name, bool withStop = true)
    {
        Step s;
        s.name = name;
        s.start = [this, name] {
            lines.push_back("start " + name);
            return name != failing;
        };
        if (withStop)
            s.stop = [this, name] { lines.push_back("stop " + name); };
        return s;
    }

    Runner runner()
    {
        // Shutdown order is deliberately not the reverse of start-up.
        return Runner({step("a"), step("b"), step("c", false), step("d"), step("e")}, {"d", "a", "e", "b"});
    }
};

}  // namespace

TEST(StartupRunner, AllStartThenStopInShutdownOrderOnce)
{
    Fake f;
    Runner r = f.runner();
    r.setFailStep("");
    ASSERT_TRUE(r.start());
    r.stop();
    r.stop();  // a second stop does nothing
    const std::vector<std::string> expected = {"start a", "start b", "start c", "start d", "start e",
                                               "stop d",  "stop a",  "stop e",  "stop b"};
    EXPECT_EQ(f.lines, expected);
    EXPECT_EQ(r.started(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(StartupRunner, FailureAtStepKStopsExactlyTheEarlierOnes)
{
    // Both a start that answers false and the diagnostic switch.
    struct Case {
        std::string failing;
        bool viaSwitch;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a", false, {"start a"}},
        {"a", true, {}},
        {"b", false, {"start a", "start b", "stop a"}},
        {"d", false, {"start a", "start b", "start c", "start d", "stop a", "stop b"}},
        {"d", true, {"start a", "start b", "start c", "stop a", "stop b"}},
        {"e", false, {"start a", "start b", "start c", "start d", "start e", "stop d", "stop a", "stop b"}},
    };
    for (const Case& c : cases) {
        Fake f;
        Runner r = f.runner();
        r.setFailStep("");
        if (c.viaSwitch)
            r.setFailStep(c.failing);
        else
            f.failing = c.failing;
        EXPECT_FALSE(r.start()) << c.failing;
        r.stop();  // stopping again after a failed start stops nothing twice
        EXPECT_EQ(f.lines, c.expected) << c.failing << (c.viaSwitch ? " (switch)" : "");
    }
}

TEST(StartupRunner, FailStepIsReadFromTheEnvironment)
{
    ::setenv("VN_FAIL_STEP", "b", 1);
    Fake f;
    Runner r = f.runner();
    ::unsetenv("VN_FAIL_STEP");
    EXPECT_FALSE(r.start());
    EXPECT_EQ(f.lines, (std::vector<std::string>{"start a", "stop a"}));
}

TEST(StartupRunner, ListsThatDisagreeStartNothing)
{
    struct Case {
        std::vector<std::string> shutdown;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "d"}, "e has a stop half but no shutdown entry"},
        {{"a", "b", "d", "e", "e"}, "e named twice"},
        {{"a", "b", "c", "d", "e"}, "c has no stop half"},
        {{"a", "b", "d", "e", "x"}, "x is no step"},
    };
    for (const Case& c : cases) {
        Fake f;
        Runner r({f.step("a"), f.step("b"), f.step("c", false), f.step("d"), f.step("e")}, c.shutdown);
        r.setFailStep("");
        EXPECT_FALSE(r.checkLists().empty()) << c.why;
        EXPECT_FALSE(r.start()) << c.why;
        EXPECT_TRUE(f.lines.empty()) << c.why;
    }
    Fake f;
    EXPECT_EQ(f.runner().checkLists(), "");
}

TEST(StartupRunner, StopRequestEndsStartUpBeforeTheNextStep)
{
    // The request turns true once the named step has started.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {"start a", "start b", "start c", "start d", "start e", "stop d", "stop a", "stop e", "stop b"}},
        {"a", {"start a", "stop a"}},
        {"c", {"start a", "start b", "start c", "stop a", "stop b"}},
    };
    for (const auto& [after, expected] : cases) {
        Fake f;
        Runner r = f.runner();
        r.setFailStep("");
        r.setStopRequest([&f, after = after] {
            return !after.empty() && std::find(f.lines.begin(), f.lines.end(), "start " + after) != f.lines.end();
        });
        EXPECT_EQ(r.start(), after.empty()) << after;
        EXPECT_EQ(r.stoppedOnRequest(), !after.empty()) << after;
        r.stop();
        EXPECT_EQ(f.lines, expected) << after;
    }
}
