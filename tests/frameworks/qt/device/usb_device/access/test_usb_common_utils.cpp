/*
 * Pins down the edge cases of the USB layer's helpers for logging, splitting, searching,
 * converting and sleeping. The cases are mostly direct calls with literal input, and many concern
 * what happens on empty, null, malformed or oversized values. The log test goes through the
 * process-wide print hook, so it clears that hook before it installs its own receiver.
 */
#include "UsbCommonUtils.h"
#include "UsbTestLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

TEST(UsbCommonUtils, LogWithoutReceiverIsDroppedAndReceiverGetsLevel)
{
    UsbCommonUtils::registerPrintCallback(nullptr);
    UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "nobody listens");  // must not crash
    UsbTestLog log;
    UsbCommonUtils::printLog(LOG_LEVEL_WARNING, "hello");
    // One line, not two: what was printed before a receiver existed is not kept and delivered
    // later.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LOG_LEVEL_WARNING);
    EXPECT_EQ(log.lines()[0].text, "hello");
    EXPECT_FALSE(log.contains("nobody listens"));
}

TEST(UsbCommonUtils, StringToCharNeedsRoomForTheTerminator)
{
    char buf[6];
    // The fill makes a partial write visible: after the refused copy the first byte must still be
    // 'x'.
    std::memset(buf, 'x', sizeof(buf));
    // Five characters need six bytes with the terminator, so size 5 is refused and size 6 is just
    // enough.
    EXPECT_FALSE(UsbCommonUtils::stringToChar("abcde", buf, 5));
    EXPECT_EQ(buf[0], 'x');  // untouched
    EXPECT_TRUE(UsbCommonUtils::stringToChar("abcde", buf, 6));
    EXPECT_STREQ(buf, "abcde");
    EXPECT_FALSE(UsbCommonUtils::stringToChar("a", nullptr, 6));
    EXPECT_FALSE(UsbCommonUtils::stringToChar("", buf, 0));
}

TEST(UsbCommonUtils, SplitTable)
{
    using V = std::vector<std::string>;
    // Empty pieces are dropped, so text made of separators alone splits into nothing.
    EXPECT_EQ(UsbCommonUtils::stringSplit("a,,b,", ','), (V{"a", "b"}));
    EXPECT_EQ(UsbCommonUtils::stringSplit(",,,", ','), V{});
    EXPECT_EQ(UsbCommonUtils::stringSplit("", ','), V{});
    EXPECT_EQ(UsbCommonUtils::stringGetSplitValue(",,,", ',', 0), "");
    EXPECT_EQ(UsbCommonUtils::stringGetSplitValue("IOService:abc:def", ':', 1), "abc");
    // The index counts the non-empty pieces: in "::abc" piece 0 is "abc". An index past the end
    // gives an empty string.
    EXPECT_EQ(UsbCommonUtils::stringGetSplitValue("::abc", ':', 0), "abc");
    EXPECT_EQ(UsbCommonUtils::stringGetSplitValue("/dev/hidraw3", ':', 1), "");
}

TEST(UsbCommonUtils, TextHelpers)
{
    // Two hashes are needed. The text runs from the first to the last one, so a hash in between is
    // kept.
    EXPECT_EQ(UsbCommonUtils::wstringGetBetweenHashes(L"a#b"), L"");
    EXPECT_EQ(UsbCommonUtils::wstringGetBetweenHashes(L"x#usb#y"), L"usb");
    EXPECT_EQ(UsbCommonUtils::wstringGetBetweenHashes(L"#a#b#"), L"a#b");
    EXPECT_EQ(UsbCommonUtils::wstringGetBetweenHashes(nullptr), L"");
    // The key is cut before "#{" and lowercased; without a brace the whole text is kept.
    EXPECT_EQ(UsbCommonUtils::uvcPathKeySub("ABC#{6994AD05}"), "abc");
    EXPECT_EQ(UsbCommonUtils::uvcPathKeySub("NoBrace"), "nobrace");
    EXPECT_EQ(UsbCommonUtils::stringToLower("AbZ\xC3\x89"), "abz\xC3\x89");  // non-ASCII bytes stay
    EXPECT_TRUE(UsbCommonUtils::stringContainsSub("abc", ""));
    EXPECT_FALSE(UsbCommonUtils::stringContainsSub("abc", "abcd"));
    // Searching goes on after each inserted copy.
    EXPECT_EQ(UsbCommonUtils::wstringReplaceSub(L"aaa", L"a", L"aa"), L"aaaaaa");
    // An empty search text would match everywhere, so it changes nothing.
    EXPECT_EQ(UsbCommonUtils::wstringReplaceSub(L"abc", L"", L"x"), L"abc");
}

TEST(UsbCommonUtils, WideConversions)
{
    // UTF-8 bytes of é € U+1F600 (python3: "é€😀".encode()).
    EXPECT_EQ(UsbCommonUtils::wcharToString(L"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(UsbCommonUtils::wcharToString(nullptr), "");
    // A lone surrogate is no valid character and voids the whole result: even the leading 'a' is
    // lost.
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(UsbCommonUtils::wcharToString(surrogate), "");
    // One past U+10FFFF, the last Unicode code point.
    const wchar_t tooLarge[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(UsbCommonUtils::wstringToString(tooLarge), "");

    // Room for three characters and the terminator, which the nine UTF-8 bytes below fill exactly,
    // as each character takes one wchar_t here.
    wchar_t out[4];
    EXPECT_TRUE(UsbCommonUtils::stringToWchar("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", out, 4));
    EXPECT_EQ(std::wstring(out), L"\u00e9\u20ac\U0001F600");
    EXPECT_FALSE(UsbCommonUtils::stringToWchar("abcd", out, 4));        // no room for the terminator
    EXPECT_FALSE(UsbCommonUtils::stringToWchar("\xc3\x28", out, 4));    // malformed
    EXPECT_FALSE(UsbCommonUtils::stringToWchar("\xc0\xaf", out, 4));    // overlong
    EXPECT_FALSE(UsbCommonUtils::stringToWchar("\xe2\x82", out, 4));    // truncated
}

TEST(UsbCommonUtils, MsleepEdges)
{
    const auto t0 = std::chrono::steady_clock::now();
    UsbCommonUtils::msleep(0);
    // The value does not fit a signed 64-bit count. Read as a huge unsigned wait, it would hang
    // the test.
    UsbCommonUtils::msleep(1ULL << 63);   // taken as negative
    UsbCommonUtils::msleep(~0ULL);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
