// The virtual audio device's volume curve.

#include "VirtualAudioVolume.h"

#include <gtest/gtest.h>

using namespace vn::vaudio;

TEST(VirtualAudioVolume, CurveAndConversions)
{
    struct Row {
        float gain, decibels, scalar;
    };
    // Gains by 10^(dB/20): -48 dB is 0.0039810717.
    for (const Row& r : {Row{1.0f, 0.0f, 1.0f}, Row{0.0039810717f, -48.0f, 0.5f}, Row{0.0f, -96.0f, 0.0f},
                         Row{1e-6f, -96.0f, 0.0f}, Row{0.5011872f, -6.0f, 0.9375f}}) {
        EXPECT_NEAR(decibelsOfGain(r.gain), r.decibels, 1e-4) << r.gain;
        EXPECT_NEAR(scalarOfGain(r.gain), r.scalar, 1e-5) << r.gain;
    }
    EXPECT_NEAR(gainOfScalar(0.5f), 0.0039810717f, 1e-8);
    EXPECT_EQ(gainOfScalar(1.0f), 1.0f);
    EXPECT_EQ(gainOfScalar(0.0f), 0.0f);
    EXPECT_EQ(gainOfScalar(2.0f), 1.0f);
    EXPECT_EQ(gainOfDecibels(-100.0f), 0.0f);
    EXPECT_EQ(gainOfDecibels(-96.0f), 0.0f);
    EXPECT_EQ(gainOfDecibels(3.0f), 1.0f);
    EXPECT_NEAR(gainOfDecibels(-48.0f), 0.0039810717f, 1e-8);
    // One curve for the conversions too: a converted scalar shows the control's decibels.
    EXPECT_FLOAT_EQ(scalarToDecibels(0.5f), -48.0f);
    EXPECT_FLOAT_EQ(decibelsToScalar(-72.0f), 0.25f);
    EXPECT_FLOAT_EQ(scalarToDecibels(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(decibelsToScalar(-200.0f), 0.0f);
    for (float s : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(decibelsOfGain(gainOfScalar(s)), s > 0 ? scalarToDecibels(s) : -96.0f, 1e-4);
}
