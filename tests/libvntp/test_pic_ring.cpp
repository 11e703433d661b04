// Picture ring: pick cases, refusals, and exactly-once release with pusher threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

extern "C" {
#include "recv/vntp_pic_ring.h"
}

namespace {

// Pictures are small integers; the release function counts per picture.
struct Releases {
    std::mutex m;
    std::map<intptr_t, int> count;
    // picture -> is the host holding it (delivered by the last pick)
    std::atomic<intptr_t> in_use[16];
    std::atomic<int> released_in_use{0};
    Releases()
    {
        for (auto &u : in_use) u = 0;
    }
    static void fn(void *ctx, void *pic)
    {
        auto *self = static_cast<Releases *>(ctx);
        intptr_t p = reinterpret_cast<intptr_t>(pic);
        for (auto &u : self->in_use)
            if (u.load() == p) self->released_in_use++;
        std::lock_guard<std::mutex> g(self->m);
        self->count[p]++;
    }
    int of(intptr_t p)
    {
        std::lock_guard<std::mutex> g(m);
        return count.count(p) ? count[p] : 0;
    }
};

void push(vntp_pic_ring_s *r, Releases &rel, int32_t lane, int64_t beat, intptr_t pic, int64_t cap = 0)
{
    vntp_picture_s p{};
    p.lane = lane;
    p.beat = beat;
    p.capture_us = cap;
    p.picture = reinterpret_cast<void *>(pic);
    vntp_pic_ring_push(r, &p, &rel, &Releases::fn);
}

TEST(PictureRing, PickCases)
{
    Releases rel;
    vntp_pic_ring_s *r = vntp_pic_ring_create(2, 6);
    ASSERT_NE(r, nullptr);
    vntp_picture_s out[2];
    vntp_pictures_info_s info;
    memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(vntp_pic_ring_pick(r, 1, 1, out, 2, &info, 0), 0);
    EXPECT_EQ(info.struct_size, 0x5A5A5A5Au);  // untouched

    push(r, rel, 0, 10, 100, 1000);
    push(r, rel, 0, 11, 101, 1033);
    push(r, rel, 1, 11, 201, 1040);
    EXPECT_EQ(vntp_pic_ring_pick(r, 1, 1, out, 1, &info, 0), 0);  // out too small
    ASSERT_EQ(vntp_pic_ring_pick(r, 1, 7, out, 2, &info, 55), 1);
    EXPECT_EQ(info.struct_size, 56u);
    EXPECT_EQ(info.beat, 7);
    EXPECT_EQ(info.lanes, 2);
    EXPECT_EQ(out[0].picture, reinterpret_cast<void *>(100));
    EXPECT_EQ(out[0].beat, 10);
    EXPECT_EQ(out[1].picture, reinterpret_cast<void *>(201));
    EXPECT_EQ(info.exact, 1);
    EXPECT_EQ(info.inexact, 1);
    EXPECT_EQ(info.picture_spread_us, 40);
    EXPECT_EQ(info.beat_spread_us, 55);

    push(r, rel, 0, 9, 99);  // late: released at once
    EXPECT_EQ(vntp_pic_ring_late_dropped(r), 1u);
    EXPECT_EQ(rel.of(99), 1);
    push(r, rel, 0, 10, 102);  // target beat still accepted
    EXPECT_EQ(vntp_pic_ring_late_dropped(r), 1u);
    push(r, rel, -1, 12, 300);  // bad lanes: released, no counter
    push(r, rel, 2, 12, 301);
    EXPECT_EQ(rel.of(300) + rel.of(301), 2);
    EXPECT_EQ(vntp_pic_ring_ring_dropped(r), 0u);
    EXPECT_EQ(vntp_pic_ring_late_dropped(r), 1u);

    // same beat twice in lane 0 (100 and 102 at beat 10): a pick at target 10 delivers the later one
    ASSERT_EQ(vntp_pic_ring_pick(r, 1, 8, out, 2, &info, 0), 1);
    EXPECT_EQ(out[0].picture, reinterpret_cast<void *>(102));
    EXPECT_EQ(rel.of(100), 1);
    EXPECT_EQ(info.repeats, 1);  // lane 0 shows beat 10 again; lane 1 showed 201 inexactly before
    ASSERT_EQ(vntp_pic_ring_pick(r, 1, 9, out, 2, &info, 0), 1);
    EXPECT_EQ(info.repeats, 1);

    EXPECT_EQ(vntp_pic_ring_set_lanes(r, 17), -1);
    EXPECT_EQ(vntp_pic_ring_set_lanes(r, 0), 0);  // one lane: lane 1's picture released
    EXPECT_EQ(rel.of(201), 1);
    vntp_pic_ring_reset(r);
    EXPECT_EQ(vntp_pic_ring_picks(r), 0u);
    EXPECT_EQ(vntp_pic_ring_pick(r, 1, 10, out, 2, &info, 0), 0);
    vntp_pic_ring_destroy(r);
    for (auto &[p, n] : rel.count) EXPECT_EQ(n, 1) << p;
    EXPECT_EQ(rel.count.size(), 7u);
}

TEST(PictureRing, FullLaneDropsOldestButNeverThePickedPicture)
{
    Releases rel;
    vntp_pic_ring_s *r = vntp_pic_ring_create(1, 2);
    push(r, rel, 0, 1, 1);
    push(r, rel, 0, 2, 2);
    push(r, rel, 0, 3, 3);  // depth 2: the oldest goes
    EXPECT_EQ(rel.of(1), 1);
    EXPECT_EQ(vntp_pic_ring_ring_dropped(r), 1u);

    vntp_picture_s out[1];
    vntp_pictures_info_s info;
    ASSERT_EQ(vntp_pic_ring_pick(r, 1, 1, out, 1, &info, 0), 1);  // target 2
    EXPECT_EQ(out[0].picture, reinterpret_cast<void *>(2));
    push(r, rel, 0, 4, 4);  // full: 2 is with the host, so 3 goes
    EXPECT_EQ(rel.of(2), 0);
    EXPECT_EQ(rel.of(3), 1);
    push(r, rel, 0, 5, 5);
    EXPECT_EQ(rel.of(2), 0);
    EXPECT_EQ(rel.of(4), 1);
    ASSERT_EQ(vntp_pic_ring_pick(r, 0, 2, out, 1, &info, 0), 1);  // target 5: 2 retired now
    EXPECT_EQ(rel.of(2), 1);

    // depth 1 with the delivered picture held: the new picture cannot enter
    vntp_pic_ring_set_depth(r, 1);
    push(r, rel, 0, 6, 6);
    EXPECT_EQ(rel.of(6), 1);
    EXPECT_EQ(rel.of(5), 0);
    vntp_pic_ring_destroy(r);
    EXPECT_EQ(rel.of(5), 1);
    for (auto &[p, n] : rel.count) EXPECT_EQ(n, 1) << p;
}

// Two pictures decoded between picks: the older one is still delivered at its own pick rather
// than passed over for the newer (a camera's picture lost from a recording); a backlog of more
// than two beats jumps to the newest as before.
TEST(PictureRing, PicksDeliverEveryBeatInOrderUnlessFarBehind)
{
    struct Step {
        std::vector<int64_t> pushed;  // beats (picture = beat) pushed before the pick
        int64_t delivered;
    };
    const Step steps[] = {
        {{10, 12}, 10},          // target 11
        {{14, 15}, 12},          // target 14: 12 not yet delivered
        {{}, 14},                //
        {{}, 14},                // a repeat: 15 is past the target
        {{16, 16, 18}, 15},      // target 17
        {{}, 16},                // two pictures of beat 16: the later one (17)
        {{20, 22, 24, 25}, 24},  // target 24: 18, 20, 22, 24 undelivered, too far behind
        {{}, 24},
    };
    Releases rel;
    vntp_pic_ring_s *r = vntp_pic_ring_create(1, 8);
    ASSERT_NE(r, nullptr);
    std::set<intptr_t> pushed;
    int n = 0;
    for (const Step &st : steps) {
        intptr_t last16 = 0;
        for (int64_t b : st.pushed) {
            intptr_t pic = b == 16 && last16 ? 17 : b;
            if (b == 16) last16 = pic;
            push(r, rel, 0, b, pic);
            pushed.insert(pic);
        }
        vntp_picture_s out[1];
        vntp_pictures_info_s info;
        ASSERT_EQ(vntp_pic_ring_pick(r, 1, ++n, out, 1, &info, 0), 1);
        const intptr_t want = st.delivered == 16 ? 17 : st.delivered;
        EXPECT_EQ(reinterpret_cast<intptr_t>(out[0].picture), want) << "pick " << n;
        EXPECT_EQ(out[0].beat, st.delivered) << "pick " << n;
    }
    vntp_pic_ring_destroy(r);
    for (intptr_t p : pushed) EXPECT_EQ(rel.of(p), 1) << p;
}

// Decoder threads push while the pull thread picks and reads the delivered pictures.
TEST(PictureRing, ConcurrentPushersReleaseEveryPictureOnce)
{
    Releases rel;
    const int lanes = 4, per_lane = 3000;
    vntp_pic_ring_s *r = vntp_pic_ring_create(lanes, 2);
    std::atomic<int64_t> beat{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> pushers;
    for (int l = 0; l < lanes; l++)
        pushers.emplace_back([&, l] {
            for (int i = 0; i < per_lane; i++) push(r, rel, l, beat.load() + (i % 3), intptr_t(1 + l * per_lane + i));
        });
    std::thread puller([&] {
        vntp_picture_s out[4];
        vntp_pictures_info_s info;
        while (!stop.load()) {
            if (vntp_pic_ring_pick(r, 1, beat.load(), out, 4, &info, 0)) {
                for (int i = 0; i < lanes; i++) rel.in_use[i] = reinterpret_cast<intptr_t>(out[i].picture);
                // the host uses the pictures here
                std::this_thread::yield();
                for (int i = 0; i < lanes; i++) rel.in_use[i] = 0;
            }
            beat++;
        }
    });
    for (auto &t : pushers) t.join();
    stop = true;
    puller.join();
    vntp_pic_ring_destroy(r);
    EXPECT_EQ(rel.released_in_use.load(), 0);
    ASSERT_EQ(rel.count.size(), size_t(lanes * per_lane));
    for (auto &[p, n] : rel.count) ASSERT_EQ(n, 1) << p;
}

}  // namespace
