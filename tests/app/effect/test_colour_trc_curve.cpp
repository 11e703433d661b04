// The colour filter's fitted transfer curve against the curve itself, computed here from
// its definition: BT.709 decoding by v^1.961, then the sRGB encoding.
#include "ObsPrivateFilters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

double reference(double v)
{
    const double l = std::pow(v, 1.961);
    // Linear light up to 0.0031308 takes the straight segment, which in input terms ends at v of
    // about 0.0528, the step position the effect text carries. For example v = 0.05 gives l of
    // about 0.0028 and a result near 0.036.
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

}  // namespace

TEST(ColourTrcCurve, FittedCurveStaysWithinATenthOfACodeOfTheDefinition)
{
    double worst = 0;
    // Samples lie far closer together than the 256 codes, so an error between two codes shows as
    // well.
    for (int i = 0; i <= 100000; ++i) {
        const double v = i / 100000.0;
        worst = std::max(worst, std::abs(ObsColorTrc::fitted(v) - reference(v)));
    }
    EXPECT_LT(worst * 255.0, 0.1);
    EXPECT_NEAR(ObsColorTrc::fitted(0.0), 0.0, 1e-6);
    EXPECT_NEAR(ObsColorTrc::fitted(1.0), 1.0, 0.1 / 255.0);
    // Out of range clamps as the shader does.
    EXPECT_EQ(ObsColorTrc::fitted(-0.5), ObsColorTrc::fitted(0.0));
    EXPECT_EQ(ObsColorTrc::fitted(1.5), ObsColorTrc::fitted(1.0));
}

TEST(ColourTrcCurve, EveryEightBitCodeRoundsToTheSameCodeOrItsNeighbour)
{
    int differing = 0;
    for (int code = 0; code < 256; ++code) {
        const double v = code / 255.0;
        const long fitted = std::lround(ObsColorTrc::fitted(v) * 255.0);
        const long exact = std::lround(reference(v) * 255.0);
        // Rounding can part two nearly equal values: 99.48 and 99.52 become 99 and 100. One code
        // of difference is therefore allowed here, and the count below limits how often it
        // happens.
        EXPECT_LE(std::abs(fitted - exact), 1) << "code " << code;
        differing += fitted != exact;
    }
    EXPECT_LE(differing, 2);
}

TEST(ColourTrcCurve, EffectTextWritesItsNumbersAsTheCLocaleDoesInACommaLocale)
{
    const std::string plain = ObsColorTrc::effectText();
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/install-deps.sh generates it";
    // Without a comma as decimal point, the comparison of the two texts would prove nothing.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    const std::string comma = ObsColorTrc::effectText();
    // The locale is process-wide, so it is put back before the checks.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(comma, plain);
    EXPECT_NE(comma.find("float3 lo = -9.213329 * v;"), std::string::npos) << comma;
    EXPECT_NE(comma.find("step(float3(0.052835363, 0.052835363, 0.052835363), v)"), std::string::npos);
}
