/*
 * Checks a byte ring that is used in two ways: copying bytes out and popping them, or handing out
 * pointers to whole frames that are given back later. Handing out a frame moves a read position
 * but frees nothing; the space returns through discard, which works by byte count, or
 * releaseFragment, which works by pointer. Space is reclaimed from the oldest byte on, so a frame
 * released early waits for those before it. Refused calls answer -1 or a null pointer and leave
 * the stored bytes as they were.
 */
#include "Ringbuf.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {
// Consecutive values, so with a start of 0 the first byte of a fragment tells its offset in the
// ring.
std::vector<uint8_t> seq(size_t n, uint8_t start)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}
}  // namespace

TEST(Ringbuf, PutIsAllOrNothing)
{
    Ringbuf r(4, 3);  // 12 bytes
    EXPECT_EQ(r.totalSize(), 12u);
    auto a = seq(12, 0);
    // All 12 bytes fit: no slot is kept free to tell a full ring from an empty one.
    EXPECT_EQ(r.putIn(a.data(), 12), 12);
    uint8_t one = 9;
    EXPECT_EQ(r.putIn(&one, 1), -1);
    EXPECT_EQ(r.usedSize(), 12u);
    EXPECT_EQ(r.putIn(nullptr, 1), -1);
    // A zero length succeeds with 0 even while the ring is full.
    EXPECT_EQ(r.putIn(&one, 0), 0);
}

TEST(Ringbuf, WrapReadsBackInOrder)
{
    Ringbuf r(10);
    auto a = seq(7, 0);
    ASSERT_EQ(r.putIn(a.data(), 7), 7);
    // Frees the room first: 7 + 6 = 13 bytes would not fit into 10. The write position stays at 7,
    // which makes the next put wrap.
    r.pop(7);
    auto b = seq(6, 100);  // crosses the end: 3 bytes at the end, 3 at the start
    ASSERT_EQ(r.putIn(b.data(), 6), 6);
    std::vector<uint8_t> out(6);
    EXPECT_EQ(r.tryGetOut(out.data(), 6), 6);
    EXPECT_EQ(out, b);
    std::vector<uint8_t> again(6);
    EXPECT_EQ(r.tryGetOut(again.data(), 6), 6);  // a copy does not move on
    EXPECT_EQ(again, b);
    r.pop(6);
    EXPECT_EQ(r.usedSize(), 0u);
    EXPECT_EQ(r.tryGetOut(nullptr, 1), -1);
}

TEST(Ringbuf, FragmentsAndDiscard)
{
    Ringbuf r(4, 4);
    auto a = seq(7, 0);
    ASSERT_EQ(r.putIn(a.data(), 7), 7);
    auto* f1 = static_cast<uint8_t*>(r.getNextFragmentedPtr());
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1[0], 0);
    EXPECT_EQ(r.getNextFragmentedPtr(), nullptr) << "3 bytes left, one below the frame size";
    uint8_t b = 7;
    // The eighth byte completes the second frame, which starts at offset 4.
    ASSERT_EQ(r.putIn(&b, 1), 1);
    auto* f2 = static_cast<uint8_t*>(r.getNextFragmentedPtr());
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2[0], 4);
    EXPECT_EQ(r.usedSize(), 8u) << "handed-out bytes stay stored until discarded";
    EXPECT_EQ(r.discard(9), -1) << "more than was handed out";
    // One discard may cover several fragments, here both frames of 4 bytes.
    EXPECT_EQ(r.discard(8), 8);
    EXPECT_EQ(r.usedSize(), 0u);
    EXPECT_EQ(r.discard(0), 0);
}

TEST(Ringbuf, FullyHandedOutRingCanStillBeReleased)
{
    // Counting handed-out bytes from positions alone would see 0 here and refuse
    // every discard, wedging the ring for good.
    Ringbuf r(4, 3);
    auto a = seq(12, 0);
    ASSERT_EQ(r.putIn(a.data(), 12), 12);
    // Three frames of 4 bytes bring the read position back to the start, where the oldest held
    // byte lies.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(r.getNextFragmentedPtr(), nullptr);
    EXPECT_EQ(r.discard(4), 4);
    EXPECT_EQ(r.discard(8), 8);
    EXPECT_EQ(r.usedSize(), 0u);
    ASSERT_EQ(r.putIn(a.data(), 4), 4);
}

TEST(Ringbuf, ClearInitAndRefusals)
{
    Ringbuf r(4, 2);
    auto a = seq(8, 0);
    r.putIn(a.data(), 8);
    r.clear();
    EXPECT_EQ(r.usedSize(), 0u);
    EXPECT_EQ(r.getFrameSize(), 4u) << "clear keeps the frame size";
    // Nothing is stored after clear, so not even one byte can be offered.
    EXPECT_EQ(r.getOutPtr(1), nullptr);

    // A frame size of 0 gives a ring without capacity; each call below is refused rather than
    // dividing the data into empty frames.
    Ringbuf none(0, 5);
    EXPECT_EQ(none.totalSize(), 0u);
    EXPECT_EQ(none.putIn(a.data(), 1), -1);
    EXPECT_EQ(none.getNextFragmentedPtr(), nullptr);
    EXPECT_EQ(none.discard(1), -1);

    Ringbuf bare;
    EXPECT_EQ(bare.init(nullptr, 4), -1);
    EXPECT_EQ(bare.init(std::malloc(16), 16), 0);
    EXPECT_EQ(bare.getFrameSize(), 0u) << "init resets the frame size";
    EXPECT_EQ(bare.getNextFragmentedPtr(), nullptr);
    // Without a frame size no fragments are handed out, but plain byte writes still work.
    EXPECT_EQ(bare.putIn(a.data(), 8), 8);
}

TEST(Ringbuf, FragmentReleasedOutOfOrderIsFreedWithTheOlderOnes)
{
    Ringbuf r(4, 3);
    auto a = seq(12, 0);
    ASSERT_EQ(r.putIn(a.data(), 12), 12);
    auto* f1 = static_cast<uint8_t*>(r.getNextFragmentedPtr());
    auto* f2 = static_cast<uint8_t*>(r.getNextFragmentedPtr());
    auto* f3 = static_cast<uint8_t*>(r.getNextFragmentedPtr());
    ASSERT_TRUE(f1 && f2 && f3);

    // The release is accepted and remembered, but the space cannot be reclaimed past f1, which is
    // older. Offsets are f1 = 0, f2 = 4, f3 = 8.
    EXPECT_EQ(r.releaseFragment(f2), 4);
    EXPECT_EQ(r.usedSize(), 12u) << "f1 is still held, so f2's bytes cannot be reused yet";
    uint8_t one = 9;
    EXPECT_EQ(r.putIn(&one, 1), -1);
    EXPECT_EQ(r.releaseFragment(f2), -1) << "released twice";
    EXPECT_EQ(r.releaseFragment(f1 + 1), -1) << "not a fragment start";
    EXPECT_EQ(r.releaseFragment(a.data()), -1) << "not in the ring";
    EXPECT_EQ(f1[0], 0);
    EXPECT_EQ(f3[0], 8);

    // Frees f1 and, with it, the waiting f2: 12 - 8 = 4 bytes remain, those of f3.
    EXPECT_EQ(r.releaseFragment(f1), 4);
    EXPECT_EQ(r.usedSize(), 4u) << "f1 and f2 freed together";
    ASSERT_EQ(r.putIn(a.data(), 4), 4);
    EXPECT_EQ(f3[0], 8) << "the new bytes went to the freed space, not over f3";
    EXPECT_EQ(r.releaseFragment(f1), -1) << "stored again but not handed out";
    // f3 is now the oldest, so it is freed at once; the 4 bytes left are the newly written ones.
    EXPECT_EQ(r.releaseFragment(f3), 4);
    EXPECT_EQ(r.usedSize(), 4u);

    // clear forgets fragments released ahead of older ones.
    Ringbuf c(4, 3);
    ASSERT_EQ(c.putIn(a.data(), 12), 12);
    void* g1 = c.getNextFragmentedPtr();
    void* g2 = c.getNextFragmentedPtr();
    ASSERT_EQ(c.releaseFragment(g2), 4);
    c.clear();
    ASSERT_EQ(c.putIn(a.data(), 12), 12);
    ASSERT_EQ(c.getNextFragmentedPtr(), g1);
    ASSERT_EQ(c.getNextFragmentedPtr(), g2);
    // Had the early release of g2 survived clear, this call would free 8 bytes and leave 4 instead
    // of 8.
    EXPECT_EQ(c.releaseFragment(g1), 4);
    EXPECT_EQ(c.usedSize(), 8u) << "the fragment at g2 is a new one, still held";
}
