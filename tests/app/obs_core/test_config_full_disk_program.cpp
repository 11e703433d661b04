// The program on a full disk: its libobs ini files live on a tmpfs of a few KiB (in this
// test's own mount namespace) that a filler has filled. A start saves basic.ini and
// user.ini once each; both saves fail, each is logged once, and both files keep the
// bytes the earlier run wrote. A JSON settings file whose disk fills while the program
// runs keeps its bytes when its next save fails, and that failure is logged once.
#include "VnProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QString findFile(const QString& root, const QString& name)
{
    for (QDirIterator it(root, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        return it.next();
    return {};
}

// Copies the regular files of `from` into `to`, folders included.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) {
            ADD_FAILURE() << "copy " << path.toStdString() << " " << it.fileInfo().size();
            return false;
        }
    }
    return true;
}

// Fills the file system of `dir` with a file of its own, to the last byte.
void fill(const QString& dir)
{
    QFile filler(dir + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (const int size : {1 << 16, 512, 1}) {
        const QByteArray block(size, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
}

int countLines(const QByteArray& out, const QByteArray& text)
{
    int n = 0;
    for (qsizetype at = out.indexOf(text); at >= 0; at = out.indexOf(text, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(ConfigFullDiskProgram, FailedSavesKeepTheIniFilesAndAreLoggedOnceEach)
{
    vn::test::ProgramHome home;
    home.setNoDevices();
    std::string first;
    {
        vn::test::ProgramRun run(home, VN_APP_BINARY);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForOutput("base resolution", 60000)) << run.tail();
        ASSERT_TRUE(run.terminatesWith(0));
        first = run.tail();
    }
    const QString user = findFile(home.path(), "user.ini");
    const QString basic = findFile(home.path(), "basic.ini");
    ASSERT_FALSE(user.isEmpty()) << first;
    ASSERT_FALSE(basic.isEmpty());
    const QByteArray userBefore = bytesOf(user), basicBefore = bytesOf(basic);
    ASSERT_GT(userBefore.size(), 0);
    ASSERT_GT(basicBefore.size(), 0);

    // The folder of user.ini (the profiles below it) onto a small tmpfs, then filled.
    const QString obsDir = QFileInfo(user).absolutePath();
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "a private mount namespace needs root";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const QString saved = home.tmpFile("obs-saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    ASSERT_TRUE(copyTree(obsDir, saved));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(obsDir).constData(), "tmpfs", 0, "size=64k"), 0);
    ASSERT_TRUE(copyTree(saved, obsDir));
    fill(obsDir);
    ASSERT_EQ(bytesOf(user), userBefore);
    ASSERT_EQ(bytesOf(basic), basicBefore);

    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("base resolution", 60000)) << run.tail();
    ASSERT_TRUE(run.stop());
    const QByteArray out = run.output();
    EXPECT_EQ(countLines(out, "[CONFIG] saving " + QFile::encodeName(basic) + " failed"), 1) << run.tail();
    EXPECT_EQ(countLines(out, "[CONFIG] saving " + QFile::encodeName(user) + " failed"), 1);
    EXPECT_EQ(bytesOf(user), userBefore);
    EXPECT_EQ(bytesOf(basic), basicBefore);
    EXPECT_FALSE(QFile::exists(user + ".tmp"));
    EXPECT_FALSE(QFile::exists(basic + ".tmp"));
    ::umount(QFile::encodeName(obsDir).constData());
}

namespace {

// Step n of the step file sets the object-tracking guide switch (stored in appConfig.json)
// to n being odd, then logs "[drive] step n".
QByteArray guideDriver(const QString& stepFile)
{
    return QStringLiteral("import QtQuick\n"
                          "QtObject {\n"
                          "  id: d\n"
                          "  property int step: 0\n"
                          "  property var ticker: Timer {\n"
                          "    interval: 100; repeat: true; running: true\n"
                          "    onTriggered: {\n"
                          "      var x = new XMLHttpRequest()\n"
                          "      x.open('GET', '%1', false)\n"
                          "      x.send()\n"
                          "      var want = parseInt(x.responseText) || 0\n"
                          "      if (want <= d.step) return\n"
                          "      d.step = want\n"
                          "      cppGlobalViewModel.changeObjectTrackManualGuideHidden(want % 2 === 1)\n"
                          "      console.info('[drive] step ' + want + ' end')\n"
                          "    }\n"
                          "  }\n"
                          "}\n")
        .arg(QUrl::fromLocalFile(stepFile).toString())
        .toUtf8();
}

bool setStep(const QString& stepFile, int step)
{
    QFile f(stepFile);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray::number(step)) > 0;
}

}  // namespace

TEST(ConfigFullDiskProgram, AJsonSettingsFileKeepsItsBytesWhenTheDiskFillsUnderTheProgram)
{
    vn::test::ProgramHome home;
    home.setNoDevices();
    {
        vn::test::ProgramRun run(home, VN_APP_BINARY);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForOutput("base resolution", 60000)) << run.tail();
        ASSERT_TRUE(run.terminatesWith(0));
    }
    // The program's data folder onto a tmpfs with room for what is there now.
    const QString data = home.appDataDir();
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "a private mount namespace needs root";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const QString saved = home.tmpFile("data-saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    ASSERT_TRUE(copyTree(data, saved));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", 0, "size=16m"), 0);
    ASSERT_TRUE(copyTree(saved, data));

    const QString stepFile = home.tmpFile("step");
    ASSERT_TRUE(setStep(stepFile, 0));
    ASSERT_TRUE(home.setDriver(guideDriver(stepFile)));
    home.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("base resolution", 60000)) << run.tail();
    ASSERT_TRUE(setStep(stepFile, 1));
    ASSERT_TRUE(run.waitForOutput("[drive] step 1 end", 30000)) << run.tail();
    const QString config = data + "/appConfig.json";
    const QByteArray before = bytesOf(config);
    ASSERT_TRUE(before.contains("\"objectTrackManualGuideHidden\": true")) << before.constData();

    // Full now: the next save of the file is the first save on the full disk.
    fill(data);
    const qsizetype from = run.output().size();
    ASSERT_TRUE(setStep(stepFile, 2));
    ASSERT_TRUE(run.waitForOutput("[drive] step 2 end", 30000)) << run.tail();
    ASSERT_TRUE(run.stop());
    const QByteArray out = run.output().mid(from);
    const QByteArray now = bytesOf(config);
    std::printf("%s: %lld bytes before the full disk, %lld after its save; %d failure line(s)\n", qPrintable(config),
                static_cast<long long>(before.size()), static_cast<long long>(now.size()),
                countLines(out, "Saving " + QFile::encodeName(config) + " failed ("));
    EXPECT_EQ(countLines(out, "Saving " + QFile::encodeName(config) + " failed ("), 1) << run.tail();
    EXPECT_EQ(countLines(out, QFile::encodeName(config)), 1) << run.tail();
    EXPECT_EQ(now, before);
    EXPECT_EQ(QDir(data).entryList({"appConfig.json*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{"appConfig.json"});
    ::umount(QFile::encodeName(data).constData());
}
