// The safe writer keeps the old file whenever the new one cannot be written whole.
#include "VnSafeFile.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The process may write files of at most `bytes` while it lives (SIGXFSZ ignored, so a write
// past the limit fails with EFBIG instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace

// A disk that fills during the save: the write stops part-way, which Qt reports only by the
// count it returns. The save fails, says so with the counts, and the old file stays.
TEST(SafeFileWriter, ShortWriteFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    ASSERT_TRUE(vn::SafeFileWriter::save(path, "old"));
    vn::test::LogCapture log;
    bool saved = true;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        saved = vn::SafeFileWriter::save(path, QByteArray(8192, 'x'));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(log.count("failed (short write: 4096 of 8192 bytes), the old file is kept"), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.json"}) << "a temporary file was left";
}

// The folder removed between open and commit: the rename has nothing to move, and the
// commit says the save failed.
TEST(SafeFileWriter, CommitIntoARemovedFolderFails)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("config");
    ASSERT_TRUE(QDir().mkpath(folder));
    vn::test::LogCapture log;
    vn::SafeFileWriter w(folder + "/settings.json");
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.write("new"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(w.commit());
    EXPECT_TRUE(w.failed());
    EXPECT_EQ(log.count("failed ("), 1);
    EXPECT_FALSE(QFile::exists(folder + "/settings.json"));
}
