#include "VnThreadName.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace {
std::string osName()
{
    char buf[64] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    return buf;
}
}  // namespace

TEST(ThreadName, ShortFormTable)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"[AV][video capture]", "AV:video captur"},
        {"[USB][HID dataRecv]", "USB:HID dataRec"},
        {"worker", "worker"},
        {"[VnSyncer][videoSendThread]", "VnSyncer:videoS"},
        {"[测试线程][一二三]", "测试线程:"},  // never split a UTF-8 character
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnShortThreadName(c.in), c.out) << c.in;
}

TEST(ThreadName, SetsOsAndFullName)
{
    std::thread t([] {
        vnSetThreadName("[AV][mixer mixInTask]");
        EXPECT_EQ(osName(), "AV:mixer mixInT");
        EXPECT_EQ(vnCurrentThreadName(), "[AV][mixer mixInTask]");
    });
    t.join();
}

TEST(ThreadName, NullAndEmptyLeaveNameUnchanged)
{
    std::thread t([] {
        vnSetThreadName("keep");
        vnSetThreadName(nullptr);
        vnSetThreadName("");
        EXPECT_EQ(osName(), "keep");
        EXPECT_EQ(vnCurrentThreadName(), "keep");
    });
    t.join();
}
