#include "RpcErrorMapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

// First: the table is built by concurrent first calls (run under TSan in the tsan preset).
TEST(RpcErrorMapper, OneTableUnderConcurrentFirstCalls)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<QString> got(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            got[i] = RpcErrorMapper::keyForCode(20105);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    for (const QString& k : got)
        EXPECT_EQ(k, "AccountErrTokenExpired");
}

TEST(RpcErrorMapper, Keys)
{
    EXPECT_EQ(RpcErrorMapper::keyForCode(20105), "AccountErrTokenExpired");
    EXPECT_EQ(RpcErrorMapper::keyForCode(20110), "AccountErrUdserTokenInvalid") << "spelled as the server's table";
    EXPECT_EQ(RpcErrorMapper::keyForCode(500), "AccountErrHttpInternalError");
    EXPECT_EQ(RpcErrorMapper::keyForCode(21004), "AccountErrKuaishouStopLiveError");
    for (int code : {0, -1, 401, 204, 20000, 20248, 21005})
        EXPECT_TRUE(RpcErrorMapper::keyForCode(code).isEmpty()) << code;
}

TEST(RpcErrorMapper, EveryRowHasADistinctKeyAndAnEnglishText)
{
    EXPECT_EQ(RpcErrorMapper::rowCount(), 108);
    std::set<QString> keys;
    int rows = 0;
    for (int code = 0; code < 30000; ++code) {
        const QString key = RpcErrorMapper::keyForCode(code);
        if (key.isEmpty())
            continue;
        ++rows;
        keys.insert(key);
        EXPECT_TRUE(key.startsWith("AccountErr")) << code;
        EXPECT_FALSE(RpcErrorMapper::englishText(key).isEmpty()) << key.toStdString();
        EXPECT_EQ(RpcErrorMapper::textForKey(key), RpcErrorMapper::englishText(key))
            << "no translation installed: English";
    }
    EXPECT_EQ(rows, 108);
    EXPECT_EQ(keys.size(), 108u);
    EXPECT_EQ(RpcErrorMapper::textForKey("NotAKey"), "NotAKey");
}

TEST(RpcErrorMapper, ThePartsEnglishTexts)
{
    const std::pair<const char*, const char*> texts[] = {
        {"AccountErrHttpInternalError", "Server error. Please try again later."},
        {"AccountErrUnknown", "An unknown error occurred. Please try again later."},
        {"AccountErrUnauthorized", "This action is not authorized. Please sign in again and try later."},
        {"AccountErrRpcTimeout", "The request timed out. Please try again later."},
        {"AccountErrUserTokenInvalid", "Your sign-in session is invalid. Please sign in again."},
        {"AccountErrTokenExpired", "Your session has expired. Please sign in again."},
        {"AccountErrUdserTokenInvalid", "Your sign-in session is abnormal. Please sign in again."},
        {"AccountErrPasswordIncorrect", "The password is incorrect. Please try again."},
    };
    for (auto [key, text] : texts)
        EXPECT_EQ(RpcErrorMapper::englishText(key), text) << key;
}
