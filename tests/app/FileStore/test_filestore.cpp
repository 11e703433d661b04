/*
 * Checks FileStoreManager against a real file system: where its folders lie, how JSON is saved and
 * read, how queued writes are ordered, and how damaged settings files are moved aside. The tests
 * set up files, pipes, links and devices with raw helpers that bypass the manager, call the
 * manager, then compare the state of the disk and the captured log lines with what is expected.
 * Queued writes run on a writer thread that outlives a single test, so a test that holds that
 * thread must release it and drain the queue before its own locals go out of scope.
 */
#include "FileStoreManager.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Bypasses the manager, so it does not wait for queued writes and moves nothing aside. A file that
// cannot be opened gives the same empty array as an empty file, so existence has to be checked
// separately where it matters.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The folder must exist already, and old content is truncated. ASSERT_TRUE returns from this
// helper alone: the test is marked failed but its caller runs on. The data is on disk for other
// readers once the QFile is closed by its destructor at the end.
void writeBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

TEST(FileStore, FoldersFollowTheLinuxRuleAndAreCreated)
{
    // Must be constructed before the table: the getters run while `cases` is initialised, and they
    // also create the folders that the isDir() check looks for.
    vn::test::PrivateHome home;
    const struct {
        QString got;
        QString expected;
    } cases[] = {
        {FileStoreManager::getConfigPath(), home.dataHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getAppDataPath(), home.dataHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getCachesPath(), home.cacheHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getLogPath(), home.stateHome() + "/VANTREL STUDIO/Logs/"},
        {FileStoreManager::getPicPath(), home.path() + "/Pictures/VANTREL STUDIO/"},
        {FileStoreManager::getMoviePath(), home.path() + "/Videos/VANTREL STUDIO/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        EXPECT_TRUE(QFileInfo(c.got).isDir()) << c.got.toStdString();
    }
}

TEST(FileStore, LogFolderWithoutStateHomeIsUnderLocalState)
{
    vn::test::PrivateHome home;
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(FileStoreManager::getLogPath(), home.path() + "/.local/state/VANTREL STUDIO/Logs/");
    qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the XDG rule says
    EXPECT_EQ(FileStoreManager::getLogPath(), home.path() + "/.local/state/VANTREL STUDIO/Logs/");
}

TEST(FileStore, ShippedConfigFolder)
{
    // No config folder beside the executable's folder and no src/app/config nine levels up.
    const QString beside = QCoreApplication::applicationDirPath() + "/../config";
    // The folder lies beside the test executable, not in a private home, and is removed
    // recursively at the end. Stopping here when it already exists keeps the test from deleting
    // something it did not make.
    ASSERT_FALSE(QFileInfo::exists(beside));
    // QString's == treats null and empty alike, so this accepts either as "nothing found".
    EXPECT_EQ(FileStoreManager::getApplicationConfigPath(), QString());
    ASSERT_TRUE(QDir().mkpath(beside));
    // absolutePath() also drops the "..": for an executable in /x/bin, `beside` is
    // /x/bin/../config and the expected result is /x/config.
    EXPECT_EQ(FileStoreManager::getApplicationConfigPath(), QDir(beside).absolutePath());
    QDir(beside).removeRecursively();
}

TEST(FileStoreJson, WriteIsIndentedLikeAnIndependentEncoder)
{
    vn::test::PrivateHome home;
    const QString path = FileStoreManager::getConfigPath() + "a.json";
    // QJsonObject keeps its keys sorted, so this is saved in the order a, b, n although b is given
    // first; that is why the encoder below is told to sort. The default QJsonValue is null, which
    // covers that literal too.
    QJsonObject o{{"b", QJsonObject{{"c", true}, {"d", "x y"}}}, {"a", QJsonArray{1, 2.5, "s"}}, {"n", QJsonValue()}};
    ASSERT_TRUE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(o)));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.endsWith("}\n"));
    // Python's encoder with four-blank indentation and sorted keys gives the same text.
    QProcess py;
    // json.dumps ends without a line break, so the script adds the one that the saved file is
    // expected to have. Where python3 cannot be started, waitForFinished() returns false and the
    // test fails; it is not skipped.
    py.start("python3", {"-c",
                         "import json,sys; d=json.load(open(sys.argv[1])); "
                         "sys.stdout.write(json.dumps(d, indent=4, sort_keys=True, ensure_ascii=False)+'\\n')",
                         path});
    ASSERT_TRUE(py.waitForFinished(10000));
    EXPECT_EQ(py.readAllStandardOutput(), written);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(FileStoreManager::getConfigPath()).entryList(QDir::Files), QStringList{"a.json"});
}

TEST(FileStoreJson, RewriteReplacesTheFileInsteadOfTruncatingIt)
{
    vn::test::PrivateHome home;
    const QString path = FileStoreManager::getConfigPath() + "globalSettingConfig.json";
    writeBytes(path, "{\"old\": 1}\n");
    // A second name for the old file shows whether it was rewritten in place.
    const QString snapshot = path + ".snapshot";
    // A hard link names the same inode. Truncating and rewriting that inode would change the text
    // under both names, while putting a new file in place of `path` leaves the old inode, and so
    // the old text, reachable through `snapshot`.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(snapshot).constData()), 0);
    ASSERT_TRUE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"new", 2}})));
    EXPECT_EQ(readBytes(snapshot), "{\"old\": 1}\n");
    EXPECT_EQ(FileStoreManager::readJsonDocumentFromFile(path).object().value("new").toInt(), 2);
}

TEST(FileStoreJson, WriteFailuresReturnFalseWithWarning)
{
    vn::test::PrivateHome home;
    const QString missing = home.path() + "/no/such/folder";
    const QString blocker = home.path() + "/plainfile";
    writeBytes(blocker, "x");
    // Three different obstacles: the parent folder is missing, the parent is a regular file, and
    // the target itself is a folder. A fresh LogCapture for each path makes the count of one line
    // apply to that path's save alone.
    for (const QString& path : {missing + "/f.json", blocker + "/f.json", home.path()}) {
        vn::test::LogCapture log;
        EXPECT_FALSE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"k", 1}})));
        ASSERT_EQ(log.lines().size(), 1) << path.toStdString();
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_TRUE(log.lines()[0].message.startsWith("Saving " + path + " failed ("))
            << log.lines()[0].message.toStdString();
    }
    // A save must not create missing parent folders on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/no"));
}

namespace {

// A pipe, a folder holding one file, and a character device with the numbers of the null
// device, all made in `dir` (a private folder of the test).
struct OwnNodes {
    QString pipe, folder, device;
    explicit OwnNodes(const QString& dir) : pipe(dir + "/pipe"), folder(dir + "/folder"), device(dir + "/device")
    {
        // EXPECT is used in this constructor because gtest's fatal ASSERT macros contain a return
        // statement that does not compile in one. Construction therefore goes on after a failed
        // step.
        EXPECT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + "/inside", "kept");
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Being a private node, it takes the damage if a save does replace or remove it, and the
        // system's /dev/null stays as it was. The type and permission bits are passed together in
        // the mode.
        EXPECT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)), 0)
            << "making a device node needs root";
    }
    QStringList all() const { return {pipe, folder, device}; }
};

// Device and inode together identify a node, so a replacement under the same name compares unequal
// even with the same type. `mode` adds type and permissions, `rdev` the numbers of a device node.
// All zeros stand for a path lstat could not examine.
struct NodeState {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    dev_t rdev = 0;
    bool operator==(const NodeState&) const = default;
};

// lstat does not follow a final link, so for a link this describes the link itself. That lets the
// test below notice a link replaced by a regular file as well as a changed target.
NodeState nodeState(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_mode, st.st_rdev};
}

}  // namespace

// A save whose path is, or links to, a pipe, a folder or a device writes nothing, leaves
// the node and the link as they were, and is logged once with the path.
TEST(FileStoreJson, SavesOverAPipeAFolderOrADeviceAreRefused)
{
    vn::test::PrivateHome home;
    const QString nodesDir = home.path() + "/nodes";
    ASSERT_TRUE(QDir().mkpath(nodesDir));
    const OwnNodes nodes(nodesDir);
    const QString settings = home.path() + "/settings";
    ASSERT_TRUE(QDir().mkpath(settings));
    for (const QString& target : nodes.all()) {
        for (const bool viaLink : {true, false}) {
            SCOPED_TRACE(target.toStdString() + (viaLink ? " through a link" : ""));
            // Through a link, the pipe is saved to as settings/pipe.json; otherwise the path is
            // the node itself, and `before` and `linkBefore` describe the same node.
            const QString path = viaLink ? settings + "/" + QFileInfo(target).fileName() + ".json" : target;
            if (viaLink) {
                ASSERT_TRUE(QFile::link(target, path));
            }
            const NodeState before = nodeState(target);
            const NodeState linkBefore = nodeState(path);
            vn::test::LogCapture log;
            EXPECT_FALSE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"k", 1}})));
            EXPECT_FALSE(FileStoreManager::writeFileAtomically(path, "raw"));
            // Two saves are refused, one per function, and each has to log one line. The total
            // checked next is also 2, so no further message may come with them.
            EXPECT_EQ(log.count("Saving " + path + " failed ("), 2) << log.messages().join('\n').toStdString();
            EXPECT_EQ(log.lines().size(), 2);
            EXPECT_EQ(nodeState(target), before);
            EXPECT_EQ(nodeState(path), linkBefore);
            if (viaLink) {
                EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
            }
        }
    }
    EXPECT_EQ(readBytes(nodes.folder + "/inside"), "kept");
    // QDir::System is needed for pipes and devices to be listed at all, and Hidden would reveal a
    // leftover temporary file whose name starts with a dot.
    EXPECT_EQ(QDir(nodesDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"device", "folder", "pipe"}));
    // One link for each of the three nodes; a fourth entry would be something a refused save left
    // behind.
    EXPECT_EQ(QDir(settings).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System).size(),
              3);
}

namespace {

// Reads what is on disk at this moment, without waiting for the queue. A missing file, broken JSON
// or a document without "n" gives -1, a value no test here writes, so it cannot be mistaken for
// the first queued write, n = 0.
int savedN(const QString& path)
{
    return QJsonDocument::fromJson(readBytes(path)).object().value("n").toInt(-1);
}

// Holds the writer thread inside a write's completion until released.
struct WriterGate {
    std::mutex mu;
    std::condition_variable cv;
    // Guarded by `mu`. As the wait tests this flag, a release() that comes before the writer
    // reaches the wait is not lost.
    bool open = false;
    void hold(const QString& path)
    {
        // The gate's own file is written first; the completion then blocks the writer, so later
        // writes pile up behind it. The callback keeps `this`, so the gate must live until the
        // callback has returned: call release(), then waitForWrites(), before it goes out of
        // scope.
        FileStoreManager::writeJsonDocumentLater(path, QJsonDocument(QJsonObject{{"gate", 1}}), [this](bool) {
            std::unique_lock lock(mu);
            cv.wait(lock, [this] { return open; });
        });
    }
    void release()
    {
        {
            // The lock ends before notify_all(), so the woken writer does not run straight into a
            // mutex that is still held.
            std::lock_guard lock(mu);
            open = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST(FileStoreJson, QueuedWritesRunInTheirOrderOffTheCallersThread)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json");
    WriterGate gate;
    // Queued ahead of the 40 writes, so none of them can start until release().
    gate.hold(dir.filePath("gate.json"));
    std::mutex mu;
    std::vector<std::pair<QString, int>> done;
    std::atomic<bool> offThread{true};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 40; ++i) {
        const QString& path = i % 3 == 0 ? b : a;
        // `path` and `i` are copied because they change with each turn of the loop. The rest is
        // captured by reference and used on the writer thread, which is why waitForWrites() has to
        // return before these locals are gone.
        FileStoreManager::writeJsonDocumentLater(path, QJsonDocument(QJsonObject{{"n", i}}), [&, path, i](bool ok) {
            EXPECT_TRUE(ok);
            if (std::this_thread::get_id() == caller)
                offThread = false;
            std::lock_guard lock(mu);
            done.emplace_back(path, i);
        });
    }
    // Held: nothing written yet, the callers went on.
    EXPECT_FALSE(QFile::exists(a));
    gate.release();
    FileStoreManager::waitForWrites();
    // The queue is drained, so `done` can be read without `mu`. Forty entries also show that a
    // write followed by a newer one to the same path still reports its completion. The size is
    // asserted first because the loop below indexes up to 39.
    ASSERT_EQ(done.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(done[size_t(i)].second, i);
    EXPECT_TRUE(offThread);
    // Multiples of 3 go to b, so its last write is 39; 38 leaves remainder 2 and is the last one
    // for a.
    EXPECT_EQ(savedN(a), 38);
    EXPECT_EQ(savedN(b), 39);
}

TEST(FileStoreJson, AReadOrADirectWriteAfterAQueuedWriteWaitsForIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Preview.json");
    // An older value on disk: a reader that did not wait would return a plausible but outdated
    // number instead of failing to read.
    ASSERT_TRUE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"n", 1}})));
    struct Case {
        const char* name;
        std::function<int()> read;
    };
    const Case cases[] = {
        {"json read", [&] { return FileStoreManager::readJsonDocumentFromFile(path).object().value("n").toInt(-1); }},
        {"settings read",
         [&] {
             QJsonObject o;
             FileStoreManager::readSettingsObject(path, o);
             return o.value("n").toInt(-1);
         }},
        {"direct write",
         [&] {
             FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"n", 100}}));
             return savedN(path);
         }},
    };
    int n = 1;
    // `n` goes 1, 2, 3, 4: the JSON read has to see 2, the settings read 3, and the direct write
    // of 100 has to land after the queued 4.
    for (const Case& c : cases) {
        WriterGate gate;
        gate.hold(dir.filePath("gate.json"));
        FileStoreManager::writeJsonDocumentLater(path, QJsonDocument(QJsonObject{{"n", ++n}}));
        // Released once the reader is on its way; the reader must wait for the queued write.
        std::atomic<bool> reading{false};
        // The release needs a thread of its own. The read waits for the queued write, which waits
        // for the gate, so releasing from this thread after the read would deadlock. The flag
        // holds the release back until the read is about to begin; the result must be the same
        // however the two then interleave.
        std::thread releaser([&] {
            while (!reading.load())
                std::this_thread::yield();
            gate.release();
        });
        reading = true;
        const int got = c.read();
        // After the join, release() has finished with the gate's mutex and condition variable;
        // waitForWrites() below then makes sure that the writer has too, before the gate is
        // destroyed at the end of this turn.
        releaser.join();
        if (std::string(c.name) == "direct write")
            EXPECT_EQ(got, 100) << c.name << ": the queued write came after it";
        else
            EXPECT_EQ(got, n) << c.name;
        FileStoreManager::waitForWrites();
    }
    // Checked again after the queue is drained: had the direct write overtaken the queued one, 4
    // would have been written over 100 by now.
    EXPECT_EQ(savedN(path), 100);
}

TEST(FileStoreJson, WritesStillQueuedAtTheEndOfTheProcessAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wiressDeviceListConfig.json");
    vn::test::ChildProcess child;
    // The probe numbers its writes from 0, so a count of 30 makes 29 the last. It leaves main
    // without waiting for them, so exit code 0 alone says nothing about the writes; the file does.
    ASSERT_TRUE(child.start(QCoreApplication::applicationDirPath() + "/filestore_exit_probe", {path, "30"}));
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_TRUE(child.exitedNormally());
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(savedN(path), 29) << "the last write";
    // Only the final file: no temporary file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"wiressDeviceListConfig.json"});
}

TEST(FileStoreJson, ReadCases)
{
    vn::test::PrivateHome home;
    // Directly in the home, not in the config or caches folder, where a broken file would be moved
    // to .bad when read.
    const QString dir = home.path() + "/";
    writeBytes(dir + "empty.json", "");
    writeBytes(dir + "bad.json", "{\"a\": ");
    writeBytes(dir + "scalar.json", "42");
    writeBytes(dir + "array.json", "[1, {\"x\": 2}]");
    writeBytes(dir + "obj.json", "{\"x\": \"y\"}");
    struct Case {
        QString file;
        bool null;
        // The messages use a full-width colon, and the comparison is exact, so an ordinary colon
        // would not match. "42" is well-formed JSON text but still expected as a format error,
        // because a QJsonDocument holds an object or an array at its root.
        QString warning;  // exact message, empty for none
    } cases[] = {
        {"missing.json", true, "File not exists： \"" + dir + "missing.json\""},
        {"empty.json", true, "JSON format error： \"" + dir + "empty.json\""},
        {"bad.json", true, "JSON format error： \"" + dir + "bad.json\""},
        {"scalar.json", true, "JSON format error： \"" + dir + "scalar.json\""},
        {"array.json", false, ""},
        {"obj.json", false, ""},
    };
    for (const auto& c : cases) {
        vn::test::LogCapture log;
        const QJsonDocument d = FileStoreManager::readJsonDocumentFromFile(dir + c.file);
        EXPECT_EQ(d.isNull(), c.null) << c.file.toStdString();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_EQ(log.lines()[0].message, c.warning);
        }
    }
    EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(dir + "array.json").isArray());
    // A folder in place of the file cannot be opened.
    vn::test::LogCapture log;
    EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(home.path()).isNull());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].message.startsWith("Unable to open file： \"")) << log.lines()[0].message.toStdString();
}

TEST(FileStoreJson, NonRegularFilesAreRefusedWithoutWaiting)
{
    // A pipe with no writer would block an ordinary open; a device would read forever
    // or read as empty; a folder cannot be read.
    vn::test::PrivateHome home;
    const QString dir = home.path() + "/";
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "pipe.json").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "zero.json"));
    QDir().mkpath(dir + "folder.json");
    for (const QString& path : {dir + "pipe.json", dir + "zero.json", QString("/dev/null"), dir + "folder.json"}) {
        vn::test::LogCapture log;
        EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(path).isNull()) << path.toStdString();
        ASSERT_EQ(log.lines().size(), 1) << path.toStdString();
        EXPECT_EQ(log.lines()[0].message, "Unable to open file： \"" + path + " is not a regular file\"");
        // Filled beforehand, so that the empty result proves the call cleared the buffer.
        QByteArray bytes = "x";
        EXPECT_EQ(FileStoreManager::readRegularFile(path, bytes), FileStoreManager::ReadResult::NotRegular);
        EXPECT_TRUE(bytes.isEmpty());
    }
    // A link to a regular file is read through.
    writeBytes(dir + "obj.json", "{\"x\": 1}");
    ASSERT_TRUE(QFile::link(dir + "obj.json", dir + "link.json"));
    QByteArray bytes;
    EXPECT_EQ(FileStoreManager::readRegularFile(dir + "link.json", bytes), FileStoreManager::ReadResult::Ok);
    EXPECT_EQ(bytes, "{\"x\": 1}");
    EXPECT_EQ(FileStoreManager::readRegularFile(dir + "none.json", bytes), FileStoreManager::ReadResult::Missing);
}

// Files of every size up to the limit are read whole, byte for byte, also when the read takes
// more than one piece; one byte past the limit is refused and leaves nothing read.
TEST(FileStoreJson, RegularFilesAreReadWholeUpToTheLimit)
{
    vn::test::PrivateHome home;
    const QString path = home.path() + "/sized.json";
    constexpr qint64 kLimit = 200000;
    // The limit is inclusive: 200000 bytes are read, 200001 refused. The sizes around 65536 test
    // both sides of a likely piece boundary, and 0 shows that an empty regular file is Ok here,
    // although the JSON reader reports one as a format error.
    for (const qint64 size : {qint64(0), qint64(1), qint64(65535), qint64(65536), qint64(65537), kLimit, kLimit + 1}) {
        SCOPED_TRACE(size);
        QByteArray written(qsizetype(size), '\0');
        // i * 7 alone repeats every 256 bytes, so pieces 65536 apart would look the same. The i /
        // 251 term shifts them: byte 0 is 0, while byte 65536 is 0 + 261, which is 5 modulo 256. A
        // lost, repeated or swapped piece therefore shows.
        for (qsizetype i = 0; i < written.size(); ++i)
            written[i] = char(i * 7 + i / 251);
        writeBytes(path, written);
        QByteArray bytes = "x";
        QString error;
        const auto got = FileStoreManager::readRegularFile(path, bytes, &error, kLimit);
        if (size <= kLimit) {
            EXPECT_EQ(got, FileStoreManager::ReadResult::Ok) << error.toStdString();
            // Compared inside EXPECT_TRUE, so a mismatch does not print up to 200000 bytes twice.
            EXPECT_TRUE(bytes == written);
        } else {
            EXPECT_EQ(got, FileStoreManager::ReadResult::Failed);
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

namespace {
// The file type lstat sees, or 0 when there is nothing.
mode_t typeAt(const QString& path)
{
    // The mask drops the permission bits, leaving a value to compare with S_IFREG and the like. A
    // link is reported as S_IFLNK whatever it points to.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}
}  // namespace

TEST(FileStoreSettings, DamagedFilesAreSetAsideWithOneWarning)
{
    // Each stands where a settings file should be; none may block, each is moved aside whole.
    vn::test::PrivateHome home;
    const QString dir = home.path() + "/";
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "pipe.json").constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(dir + "folder.json/inner"));
    {
        QFile sparse(dir + "sparse.json");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Extends the file without writing data. The qint64 is needed because 2 << 30 is
        // 2147483648, one more than a 32-bit int can hold.
        ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    }
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "zero.json"));
    writeBytes(dir + "target.json", "{}");
    // Settings reads are stricter than readRegularFile(): a link is refused even when it leads to
    // a sound regular file, and the link itself is what gets moved.
    ASSERT_TRUE(QFile::link(dir + "target.json", dir + "link.json"));
    writeBytes(dir + "big.json", QByteArray(1025, ' '));
    const struct {
        QString file;
        mode_t type;
        qint64 limit;
        QString reason;  // the warning's reason, in parentheses
    } cases[] = {
        {"pipe.json", S_IFIFO, FileStoreManager::kMaxSettingsFileBytes, dir + "pipe.json is not a regular file"},
        {"folder.json", S_IFDIR, FileStoreManager::kMaxSettingsFileBytes, dir + "folder.json is not a regular file"},
        {"sparse.json", S_IFREG, FileStoreManager::kMaxSettingsFileBytes,
         dir + "sparse.json has 2147483648 bytes, more than 16777216"},
        {"zero.json", S_IFLNK, FileStoreManager::kMaxSettingsFileBytes, dir + "zero.json is a symbolic link"},
        {"link.json", S_IFLNK, FileStoreManager::kMaxSettingsFileBytes, dir + "link.json is a symbolic link"},
        {"big.json", S_IFREG, 1024, dir + "big.json has 1025 bytes, more than 1024"},
    };
    for (const auto& c : cases) {
        const QString path = dir + c.file;
        vn::test::LogCapture log;
        QByteArray out = "x";
        EXPECT_EQ(FileStoreManager::readSettingsFile(path, out, c.limit), FileStoreManager::SettingsRead::Damaged)
            << c.file.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(typeAt(path), 0u) << c.file.toStdString();
        // The same type under the new name, with nothing left under the old one, shows that the
        // node was moved, not read and copied; copying could block on the pipe or run without end
        // on the device.
        EXPECT_EQ(typeAt(path + ".bad"), c.type) << c.file.toStdString();
        ASSERT_EQ(log.lines().size(), 1) << c.file.toStdString();
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_EQ(log.lines()[0].message,
                  "Settings file " + path + " not used (" + c.reason + "), defaults taken, kept as " + path + ".bad");
        // Gone now: the next read finds nothing and says nothing.
        vn::test::LogCapture again;
        EXPECT_EQ(FileStoreManager::readSettingsFile(path, out), FileStoreManager::SettingsRead::Missing);
        EXPECT_TRUE(again.lines().isEmpty());
    }
    // The link target itself is untouched.
    EXPECT_EQ(readBytes(dir + "target.json"), "{}");
    EXPECT_EQ(readBytes(dir + "big.json.bad").size(), 1025);
}

TEST(FileStoreSettings, AnOlderBadFileOrFolderIsReplaced)
{
    vn::test::PrivateHome home;
    const QString path = home.path() + "/s.json";
    // Both names are folders and the old .bad is not empty. rename() refuses to replace a
    // non-empty folder, so the old one has to be cleared with its contents first.
    ASSERT_TRUE(QDir().mkpath(path + ".bad/old"));
    ASSERT_TRUE(QDir().mkpath(path));
    FileStoreManager::setAsideDamaged(path, "test");
    EXPECT_TRUE(QFileInfo(path + ".bad").isDir());
    EXPECT_FALSE(QFileInfo::exists(path + ".bad/old"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // A link in the way is replaced, what it points to stays.
    const QString kept = home.path() + "/kept";
    ASSERT_TRUE(QDir().mkpath(kept + "/inside"));
    ASSERT_TRUE(QDir(path + ".bad").removeRecursively());
    ASSERT_TRUE(QFile::link(kept, path + ".bad"));
    writeBytes(path, "{");
    FileStoreManager::setAsideDamaged(path, "test");
    EXPECT_EQ(readBytes(path + ".bad"), "{");
    // Clearing the way must remove the link itself; a recursive removal that followed it would
    // have emptied `kept`.
    EXPECT_TRUE(QFileInfo(kept + "/inside").isDir());
}

TEST(FileStoreSettings, ObjectsAndSoundFiles)
{
    vn::test::PrivateHome home;
    const QString dir = home.path() + "/";
    writeBytes(dir + "ok.json", "{\"a\": 1}");
    writeBytes(dir + "array.json", "[1]");
    writeBytes(dir + "cut.json", "{\"a\": ");
    QJsonObject o;
    {
        vn::test::LogCapture log;
        EXPECT_EQ(FileStoreManager::readSettingsObject(dir + "ok.json", o), FileStoreManager::SettingsRead::Ok);
        EXPECT_EQ(o.value("a").toInt(), 1);
        EXPECT_EQ(FileStoreManager::readSettingsObject(dir + "none.json", o), FileStoreManager::SettingsRead::Missing);
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_TRUE(FileStoreManager::checkSettingsFile(dir + "ok.json"));
        // A missing file passes the check as well: it simply means defaults, not damage.
        EXPECT_TRUE(FileStoreManager::checkSettingsFile(dir + "none.json"));
        EXPECT_TRUE(QFileInfo(dir + "ok.json").isFile());
    }
    for (const QString& f : {QString("array.json"), QString("cut.json")}) {
        vn::test::LogCapture log;
        const QByteArray before = readBytes(dir + f);
        EXPECT_EQ(FileStoreManager::readSettingsObject(dir + f, o), FileStoreManager::SettingsRead::Damaged);
        // `o` is reused between reads, so a damaged file must leave it empty; otherwise keys of an
        // earlier file could pass for this one's settings.
        EXPECT_TRUE(o.isEmpty());
        EXPECT_EQ(readBytes(dir + f + ".bad"), before);
        ASSERT_EQ(log.lines().size(), 1);
        // The array is valid JSON and the other file is cut short, yet both are damaged as
        // settings, which must be an object. The match ends at "not " because the rest of the
        // reason may differ between them.
        EXPECT_TRUE(log.lines()[0].message.contains(f + " not used (not ")) << log.lines()[0].message.toStdString();
    }
    // A file at the limit is read whole.
    writeBytes(dir + "edge.json", QByteArray(1024, 'e'));
    QByteArray out;
    // The bytes are not JSON, and the read is still Ok: this level judges the kind and size of the
    // file, and readSettingsObject() judges its content.
    EXPECT_EQ(FileStoreManager::readSettingsFile(dir + "edge.json", out, 1024), FileStoreManager::SettingsRead::Ok);
    EXPECT_EQ(out, QByteArray(1024, 'e'));
}

TEST(FileStoreSettings, OwnJsonFilesAreSetAsideShippedOnesAreNot)
{
    vn::test::PrivateHome home;
    const QString own = FileStoreManager::getConfigPath() + "broken.json";
    const QString cached = FileStoreManager::getCachesPath() + "pipe.json";
    const QString other = home.path() + "/shipped.json";
    writeBytes(own, "{");
    ASSERT_EQ(::mkfifo(QFile::encodeName(cached).constData(), 0644), 0);
    writeBytes(other, "{");
    // What decides is the folder: files under the config and caches paths are the program's own
    // and are moved aside, whether broken text or a pipe. The failed read and the move together
    // may log one line only.
    for (const QString& p : {own, cached}) {
        vn::test::LogCapture log;
        EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(p).isNull());
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
        EXPECT_NE(typeAt(p + ".bad"), 0u) << p.toStdString();
        EXPECT_EQ(log.lines().size(), 1);
    }
    // The same broken text outside those folders also reads as null, but the file has to stay
    // where it is, with no .bad beside it.
    EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(other).isNull());
    EXPECT_TRUE(QFileInfo(other).isFile());
    EXPECT_FALSE(QFileInfo::exists(other + ".bad"));
}
