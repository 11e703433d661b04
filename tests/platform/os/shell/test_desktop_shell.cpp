/*
 * Checks how folders and files are handed to the desktop's opener program. A fake opener script
 * records its arguments in a file, and the tests wait for that file because the opener runs on its
 * own. Its contents are then compared with the expected path.
 */
#include "LinuxDesktopShell.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in for xdg-open that writes its arguments, one per line, to a file.
QString fakeOpener(const QTemporaryDir& dir, const QString& out)
{
    const QString path = dir.filePath("fake-xdg-open");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The final rename makes the output appear only when complete, so a waiting test cannot read
    // half of it.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString readAll(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(LinuxDesktopShell, OpensFolderAndRevealsFileThroughTheOpener)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args");
    vn::os::LinuxDesktopShell shell(fakeOpener(dir, out));

    const QString folder = dir.filePath("my folder; $(touch x)");
    ASSERT_TRUE(shell.openFolder(folder));
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(out); }));
    EXPECT_EQ(readAll(out), folder + "\n") << "one argument, passed verbatim";
    // Otherwise the old file would end the next wait at once.
    QFile::remove(out);

    ASSERT_TRUE(shell.revealFile(dir.filePath("sub/clip.mp4")));
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(out); }));
    // Revealing a file opens its containing folder.
    EXPECT_EQ(readAll(out), dir.filePath("sub") + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

TEST(LinuxDesktopShell, MissingOpenerReportsFailure)
{
    vn::os::LinuxDesktopShell shell("/nonexistent/xdg-open");
    EXPECT_FALSE(shell.openFolder("/tmp"));
    EXPECT_FALSE(shell.revealFile("/tmp/a"));
}
