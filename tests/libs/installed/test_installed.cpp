/*
 * Exercises a slot that answers either an object its caller installed or one it makes through a
 * factory on first use. The factory counts its calls in a process-wide counter, which is how the
 * tests tell the two cases apart. The fixture zeroes that counter before a test and turns the
 * process-wide make-on-first-use switch back on after it, so the order of tests does not matter.
 * Uninstalling settles ownership: it returns null for a caller's object and the object itself when
 * the slot made it.
 */
#include "VnInstalled.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

struct Service {
    int id = 0;
};

std::atomic<int> g_made{0};

Service* makeService()
{
    g_made.fetch_add(1);
    // The id 7 differs from the default 0 and from the installed 3, so a made object can be
    // recognised.
    return new Service{7};
}

class InstalledTest : public ::testing::Test {
protected:
    void SetUp() override { g_made = 0; }
    void TearDown() override { vn::setMakeOnFirstUse(true); }
};

TEST_F(InstalledTest, AnswersTheInstalledObjectAndMakesNone)
{
    vn::Installed<Service> slot("Service", &makeService);
    Service mine{3};
    slot.install(&mine);
    EXPECT_TRUE(slot.installed());
    EXPECT_EQ(slot.get(), &mine);
    EXPECT_EQ(slot.get(), &mine);
    EXPECT_EQ(g_made, 0);
    EXPECT_EQ(slot.uninstall(), nullptr);  // the installer keeps it
}

TEST_F(InstalledTest, MakeOnFirstUseIsOnByDefault)
{
    EXPECT_TRUE(vn::makeOnFirstUse());
}

TEST_F(InstalledTest, RefusesWhenMakeOnFirstUseIsOffAndNothingIsInstalled)
{
    vn::setMakeOnFirstUse(false);
    vn::Installed<Service> slot("Service", &makeService);
#ifdef NDEBUG
    // The comparison is exact, so two refused calls must print the message just once.
    testing::internal::CaptureStderr();
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "critical: Service used before it was installed\n");
#else
    // The threadsafe style runs the test binary anew for the dying statement instead of only
    // forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(slot.get(), "installed");
#endif
    EXPECT_EQ(g_made, 0);
    EXPECT_FALSE(slot.installed());
}

TEST_F(InstalledTest, MakesOnceUnderConcurrentFirstCalls)
{
    vn::Installed<Service> slot("Service", &makeService);
    constexpr int kThreads = 8;
    // Holds all eight threads back until the last arrives, so that their first calls overlap.
    std::latch go(kThreads);
    std::vector<Service*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            // Each thread writes its own element, so the vector needs no lock; the joins below
            // make the writes visible.
            seen[static_cast<size_t>(i)] = slot.get();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_made, 1);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0]->id, 7);
    for (Service* s : seen)
        EXPECT_EQ(s, seen[0]);
    std::unique_ptr<Service> made = slot.uninstall();  // the slot hands back what it made
    EXPECT_EQ(made.get(), seen[0]);
}

TEST_F(InstalledTest, UninstalledAnswersNullAndMakesNothing)
{
    vn::Installed<Service> slot("Service", &makeService);
    Service mine;
    slot.install(&mine);
    EXPECT_EQ(slot.uninstall(), nullptr);
    EXPECT_FALSE(slot.installed());
    EXPECT_EQ(slot.get(), nullptr);
    vn::setMakeOnFirstUse(false);
    EXPECT_EQ(slot.get(), nullptr);  // no refusal after the end either
    EXPECT_EQ(g_made, 0);
}

}  // namespace
