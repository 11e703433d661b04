// The program with the simulated gimbal camera under Xvfb, in a private home: start-up
// reads the 27 preset files with a "preview" and warns twice about the one without.
#include "VnTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

TEST(PreviewConfigProgram, StartUpReadsThePresetFiles)
{
    QTemporaryDir tmp;
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    env.insert("VN_SIMULATE", "gimbal-camera");
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    const QByteArray last = "Failed to load filters: :/res2/etc/quenta.json";
    const bool seen = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.contains("read :/res2/etc/x781.json suc.") || p.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(seen && p.state() == QProcess::Running) << out.toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(15000));
    out += p.readAll();

    const QString text = QString::fromUtf8(out);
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
