/*
 * Checks a process-wide store that keeps one variant value per key and converts it on reading,
 * first in sequence and then with one writer against three readers. Both tests use the same key of
 * the same singleton, and the first needs it never set, so it must run before the second.
 */
#include "AvGlobalProperties.h"

#include <QSize>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(AvGlobalProperties, StoreAndConversions)
{
    AvGlobalProperties* p = AvGlobalProperties::instance();
    ASSERT_EQ(p, AvGlobalProperties::instance());
    // Before any set: invalid value, typed getters 0 / empty, bool default kept.
    EXPECT_FALSE(p->get(AvKey::MonitoringEnabled).isValid());
    EXPECT_EQ(p->getInt(AvKey::MonitoringEnabled), 0);
    EXPECT_TRUE(p->getStr(AvKey::MonitoringEnabled).isEmpty());
    EXPECT_TRUE(p->getBool(AvKey::MonitoringEnabled, true));

    p->set(AvKey::MonitoringEnabled, false);
    EXPECT_FALSE(p->getBool(AvKey::MonitoringEnabled, true));
    p->set(AvKey::MonitoringEnabled, 7);  // the second value replaces the first
    EXPECT_EQ(p->getInt(AvKey::MonitoringEnabled), 7);
    EXPECT_EQ(p->getUint32(AvKey::MonitoringEnabled), 7u);
    EXPECT_EQ(p->getStr(AvKey::MonitoringEnabled), "7");
    EXPECT_TRUE(p->getBool(AvKey::MonitoringEnabled, false));
    // A type without a conversion to bool gives the default.
    p->set(AvKey::MonitoringEnabled, QSize(3, 4));
    EXPECT_TRUE(p->getBool(AvKey::MonitoringEnabled, true));
    EXPECT_FALSE(p->getBool(AvKey::MonitoringEnabled, false));
}

TEST(AvGlobalProperties, ReadersAndWriterOnThreads)
{
    AvGlobalProperties* p = AvGlobalProperties::instance();
    std::vector<std::thread> threads;
    threads.emplace_back([p] {
        for (int i = 0; i < 2000; ++i)
            p->set(AvKey::MonitoringEnabled, (i % 2) == 0);
    });
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([p] {
            for (int i = 0; i < 2000; ++i)
                (void)p->getBool(AvKey::MonitoringEnabled, false);
        });
    }
    for (auto& t : threads)
        t.join();
    // The last write is i = 1999, which is odd and stores false; the default of true would expose
    // a lost value.
    EXPECT_FALSE(p->getBool(AvKey::MonitoringEnabled, true));
}
