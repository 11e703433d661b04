// The program with the simulated gimbal camera under Xvfb, in a private home: start-up
// reads the 27 preset files with a "preview" and warns twice about the one without.
#include "VnProgramRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(PreviewConfigProgram, StartUpReadsThePresetFiles)
{
    vn::test::ProgramHome home;
    home.setScenario("gimbal-camera");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    const QByteArray last = "Failed to load filters: :/res2/etc/quenta.json";
    ASSERT_TRUE(run.waitForOutput("read :/res2/etc/x781.json suc.", 60000)) << run.output().toStdString();
    ASSERT_TRUE(run.stop());

    const QString text = QString::fromUtf8(run.output());
    static const QRegularExpression read(QStringLiteral("read :/res2/etc/([a-z0-9_]+)\\.json suc\\."));
    QStringList files;
    for (auto it = read.globalMatch(text); it.hasNext();)
        files << it.next().captured(1);
    EXPECT_EQ(files.size(), 27) << files.join(' ').toStdString();
    EXPECT_TRUE(files.contains("kessadual"));
    EXPECT_FALSE(files.contains("quenta"));
    EXPECT_EQ(text.count("Can not find preview from :/res2/etc/quenta.json"), 1);
    EXPECT_EQ(text.count(QString::fromUtf8(last)), 1);
}
