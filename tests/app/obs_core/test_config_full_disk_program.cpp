// The program on a full disk: its libobs ini files live on a tmpfs of a few KiB (in this
// test's own mount namespace) that a filler has filled. A start saves basic.ini and
// user.ini once each; both saves fail, each is logged once, and both files keep the
// bytes the earlier run wrote.
#include "VnProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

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
    {
        QFile filler(obsDir + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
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
