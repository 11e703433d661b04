// A recording on a disk that fills: the recordings folder is a tmpfs of 8 MiB, nearly full (in this test's
// own mount namespace, which the program shares). The program says the disk is full and stops
// the recording, and the file it leaves plays to its end with FFmpeg's -xerror.
#include "OutputDriver.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

namespace {

TEST(RecordFullDiskProgram, TheFileLeftPlaysAndTheUserIsTold)
{
    vn::test::ProgramHome home;
    const QString folder = home.tmpFile("Rec");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "missing: a private mount namespace (needs root)";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=8m"), 0);
    {
        // Other files take all but 512 KiB: the camera's quiet picture fills that in seconds.
        QFile filler(folder + "/other.bin");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_EQ(filler.write(QByteArray(8 * 1024 * 1024 - 512 * 1024, 'x')), 8 * 1024 * 1024 - 512 * 1024);
    }
    ASSERT_TRUE(QDir().mkpath(home.appDataDir()));
    {
        QFile f(home.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"recordFilePath\": \"%1\"}").arg(folder).toUtf8());
    }
    home.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    home.setScenario("lip-sync-camera");
    ASSERT_TRUE(home.setDriver(outputtest::driverText(home.tmpPath(),
                                                      "      if (d.phase === 0 && d.cameraReady) { d.phase = 1; "
                                                      "d.mark = d.ticks }\n"
                                                      "      else if (d.phase === 1 && d.ticks - d.mark >= 20) { "
                                                      "d.phase = 2; outputFlowVM.toggleRecording() }")
                                   .toUtf8()));
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    const QByteArray& out = run.output();
    ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] recording true"); }, 180000)) << run.tail(4000);
    ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] record error Disk space is full. Recording stopped."); },
                            180000))
        << run.tail(4000);
    ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] recording false"); }, 60000)) << run.tail(4000);
    // The writer is done with the file.
    EXPECT_TRUE(
        run.waitFor([&] { return out.contains("after a write error the file ends with its last whole"); }, 30000));
    ASSERT_TRUE(run.stop(30000));
    const QStringList files = QDir(folder).entryList({"*.mp4", "*.mov"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-xerror", "-i", QDir(folder).filePath(name), "-map", "0",
                                "-f", "null", "-"});
        ASSERT_TRUE(vn::test::finishProcess(ffmpeg, 120000));
        const QByteArray errors = ffmpeg.readAllStandardError();
        std::printf("%s: %lld bytes, ffmpeg -xerror exit %d%s%s\n", qPrintable(name),
                    (long long)QFileInfo(QDir(folder).filePath(name)).size(), ffmpeg.exitCode(),
                    errors.isEmpty() ? "" : ": ", errors.constData());
        EXPECT_EQ(ffmpeg.exitCode(), 0) << name.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << name.toStdString() << ": " << errors.toStdString();
    }
    ::umount(QFile::encodeName(folder).constData());
}

}  // namespace
