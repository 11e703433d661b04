// The accessors of the region manager from other threads (run under ThreadSanitizer
// with the threaded tests; no network).
#include "RegionManager.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The readers share the manager and both atomics by reference, so those locals must stay alive
// until every thread is joined.
TEST(RegionManagerThreads, AccessorsFromOtherThreadsWhileTheGuiThreadChangesThings)
{
    vn::test::PrivateHome home;
    const CloudSettings s = CloudSettings::fromJson(R"({"apiHostAllowList":["https://api-eu.vantrel.invalid"]})");
    RegionManager m(s);
    m.initialize(true, true, true);  // domestic production: no request
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int> reads{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop.load()) {
                const QString host = m.apiHost();
                const QString prod = m.productionApiHost();
                (void)m.currentRegion();
                (void)m.resolvedApiHost();
                if (host.isEmpty() || prod.isEmpty())
                    ADD_FAILURE() << "an empty host";
                ++reads;
            }
        });
    // Odd steps pick Domestic, so the last step, 199, leaves that region selected.
    for (int i = 0; i < 200; ++i) {
        m.switchRegion(i % 2 ? RegionType::Domestic : RegionType::Global);
        if (i == 100)
            m.handleIpCheckReply(R"({"code":0,"data":{"host":"https://api-eu.vantrel.invalid"}})");
    }
    // The result is not checked: a slow machine ends the wait without failing.
    vn::test::waitUntil([&] { return reads.load() > 1000; }, 10000);
    // Must come before the joins, as a reader leaves its loop only once it sees the flag.
    stop = true;
    for (auto& t : readers)
        t.join();
    // The host from the reply at step 100 must survive the 99 switches that follow it.
    EXPECT_EQ(m.apiHost(), "https://api-eu.vantrel.invalid");
    EXPECT_EQ(m.currentRegion(), RegionType::Domestic);
}
