// The program with the simulated gimbal camera under Xvfb in a comma-decimal locale: the
// colour-transfer filter's shader compiles (its numbers are written as the C locale does).
#include "VnProgramRun.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(ColourTrcProgram, FilterIsCreatedInACommaDecimalLocale)
{
    // The locale comes from scripts/install-deps.sh; without it the run would test nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    std::setlocale(LC_NUMERIC, "C");
    vn::test::ProgramHome home;
    home.setScenario("gimbal-camera");
    home.setEnv("LANG", "de_DE.UTF-8");
    home.setEnv("LC_ALL", "de_DE.UTF-8");
    home.setEnv("LANGUAGE", "en_US");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    const QByteArray created = "[COLOR-TRC] filter created", failed = "[COLOR-TRC] create filter failed";
    ASSERT_TRUE(run.waitFor([&] { return run.output().contains(created) || run.output().contains(failed); }, 90000))
        << run.tail();
    EXPECT_TRUE(run.output().contains(created)) << run.tail();
    EXPECT_FALSE(run.output().contains(failed));
    EXPECT_TRUE(run.terminatesWith(0));
}
