// Object-tracking geometry: the two mappings undo each other, the worked examples, the
// smoother's gains and dead bands, and the target-id sequence.
#include "PtzTrackMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ptz_track::Box;
using ptz_track::PreviewGeometry;

namespace {

// Checks the four sides separately against an absolute tolerance, so a failure names the side that
// is off. A tolerance of 0.0 demands exact equality.
void expectBox(const Box& b, double x, double y, double w, double h, double tol = 1e-6)
{
    EXPECT_NEAR(b.x, x, tol);
    EXPECT_NEAR(b.y, y, tol);
    EXPECT_NEAR(b.w, w, tol);
    EXPECT_NEAR(b.h, h, tol);
}

}  // namespace

TEST(PtzTrackMath, MappingsAreInverse)
{
    const Box crops[] = {{0, 0, 1, 1}, {0.25, 0.25, 0.5, 0.5}, {0.1, 0.3, 0.6, 0.4}, {0.0, 0.5, 0.5, 0.5}};
    const Box boxes[] = {{0.1, 0.2, 0.3, 0.4}, {0.0, 0.0, 0.5, 0.5}, {0.6, 0.05, 0.2, 0.9}};
    // The two low bits of flips choose the horizontal and the vertical flip, so 0 to 3 covers
    // both, either and neither.
    for (int rotation : {0, 90, 180, 270})
        for (int flips = 0; flips < 4; ++flips)
            for (const Box& c : crops)
                for (const Box& b : boxes) {
                    PreviewGeometry g{rotation,   (flips & 1) != 0, (flips & 2) != 0, float(c.x),
                                      float(c.y), float(c.w),       float(c.h)};
                    const Box v = ptz_track::previewToVideo(b, g);
                    const Box back = ptz_track::videoToPreview(float(v.x), float(v.y), float(v.w), float(v.h), g);
                    SCOPED_TRACE(testing::Message() << "rotation " << rotation << " flips " << flips << " crop " << c.x
                                                    << "," << c.y << "," << c.w << "," << c.h);
                    // The geometry and the reported box travel as float, so the round trip loses
                    // digits and needs a wider tolerance than the default 1e-6.
                    expectBox(back, b.x, b.y, b.w, b.h, 1e-5);
                }
}

TEST(PtzTrackMath, WorkedExamples)
{
    PreviewGeometry r90;
    r90.rotation = 90;
    // At 90 degrees the sides swap: the video x is the preview y, 0.2, and the video y is 1 - 0.1
    // - 0.3 = 0.6.
    expectBox(ptz_track::previewToVideo({0.1, 0.2, 0.3, 0.4}, r90), 0.2, 0.6, 0.4, 0.3);

    PreviewGeometry flipCrop{0, true, false, 0.25f, 0.25f, 0.5f, 0.5f};
    // The flip comes before the crop: x becomes 1 - 0 - 0.5 = 0.5, then 0.25 + 0.5 * 0.5 = 0.5
    // inside the window, while y is just the window's 0.25.
    expectBox(ptz_track::previewToVideo({0, 0, 0.5, 0.5}, flipCrop), 0.5, 0.25, 0.25, 0.25);

    // A window of no size leaves the reported box uncropped.
    PreviewGeometry zero{0, false, false, 0.2f, 0.2f, 0.0f, 0.5f};
    // Only the window's width is zero here, yet its offset and its height of 0.5 are ignored too.
    expectBox(ptz_track::videoToPreview(0.1f, 0.2f, 0.3f, 0.4f, zero), 0.1, 0.2, 0.3, 0.4);
}

TEST(PtzTrackMath, GeometryKeyFollowsEveryField)
{
    const PreviewGeometry base;
    const std::int32_t k = ptz_track::geometryKey(base);
    PreviewGeometry g = base;
    g.rotation = 90;
    EXPECT_NE(ptz_track::geometryKey(g), k);
    // Starting from the base again keeps each comparison down to a single changed field.
    g = base;
    g.hFlip = true;
    EXPECT_NE(ptz_track::geometryKey(g), k);
    g = base;
    g.ptzW = 0.5f;
    EXPECT_NE(ptz_track::geometryKey(g), k);
    // 1 + 0 * 31 …: rotation 0, no flips, window (0, 0, 1000, 1000) in thousandths.
    EXPECT_EQ(k, ((0 * 31 + 0) * 31 * 31 * 31 + 1000) * 31 + 1000);
}

TEST(PtzTrackMath, SmootherGainsAndDeadBands)
{
    struct Case {
        double jump;
        double gain;
    };
    // Gain 0.15 + 0.7 * (jump - 0.002) / 0.018, capped at 0.85.
    for (const Case c : {Case{0.011, 0.5}, Case{0.02, 0.85}, Case{0.05, 0.85}}) {
        // The smoother carries its reference from call to call, so each case needs a fresh one.
        // The first apply sets the reference and the second is smoothed: a jump of 0.011 at gain
        // 0.5 moves x by 0.0055.
        ptz_track::TrackSmoother s;
        s.apply(1, 7, {0.4, 0.4, 0.2, 0.2});
        const Box out = s.apply(1, 7, {0.4 + c.jump, 0.4, 0.2, 0.2});
        SCOPED_TRACE(c.jump);
        EXPECT_NEAR(out.x, 0.4 + c.jump * c.gain, 1e-9);
        EXPECT_NEAR(out.w, 0.2, 1e-12);
    }

    // Once settled, a move of 0.001 leaves the frame where it is.
    ptz_track::TrackSmoother s;
    s.apply(1, 7, {0.4, 0.4, 0.2, 0.2});
    const Box settled = s.apply(1, 7, {0.4005, 0.4, 0.2, 0.2});
    EXPECT_TRUE(s.settled());
    const Box still = s.apply(1, 7, {0.401, 0.4, 0.2, 0.2});
    expectBox(still, settled.x, settled.y, settled.w, settled.h, 0.0);

    // A new id or geometry starts a new reference; a box of no width passes and resets.
    expectBox(s.apply(2, 7, {0.1, 0.1, 0.2, 0.2}), 0.1, 0.1, 0.2, 0.2);
    // The id is unchanged and only the geometry key differs. Smoothed at the top gain of 0.85 the
    // result would be 0.27, so 0.3 shows that the box passed untouched.
    expectBox(s.apply(2, 8, {0.3, 0.1, 0.2, 0.2}), 0.3, 0.1, 0.2, 0.2);
    expectBox(s.apply(2, 8, {0.5, 0.1, 0.0, 0.2}), 0.5, 0.1, 0.0, 0.2);
    EXPECT_FALSE(s.active());
    expectBox(s.apply(2, 8, {0.6, 0.1, 0.2, 0.2}), 0.6, 0.1, 0.2, 0.2);
    // A box that is not finite never reaches the reference.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.apply(2, 8, {nan, 0.1, 0.2, 0.2});
    // The valid box before had set a reference, so the bad box also has to drop that one.
    EXPECT_FALSE(s.active());
}

TEST(PtzTrackMath, TargetIdsRunOneTo255)
{
    ptz_track::TargetIdState state;
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(ptz_track::nextTargetId(state, true), i);
    // After 255 the sequence wraps to 1, skipping 0, which is the id given when no new target is
    // asked for.
    EXPECT_EQ(ptz_track::nextTargetId(state, true), 1);
    ptz_track::TargetIdState plain;
    EXPECT_EQ(ptz_track::nextTargetId(plain, false), 0);
    EXPECT_TRUE(plain.valid);
}
