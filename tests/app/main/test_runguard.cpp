/*
 * Exercises RunGuardMac's one-instance rule, both with guards inside the test process and with
 * copies of the `runguard_probe` program. A test takes a fresh key, starts a probe under a chosen
 * environment and reads its one-line answer: "run" for the copy that got the guard, "busy" for one
 * that was refused. A holder is then ended by closing its input or by a kill, and the next answer
 * shows whether the guard was given up. The environment carries state between the parts, since
 * XDG_RUNTIME_DIR and XDG_CACHE_HOME decide where the lock files go.
 */
#include "RunGuard.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every guard of this run keeps its files in a private runtime folder.
class PrivateRuntime : public ::testing::Environment {
public:
    // Changes the environment of the test process itself, so guards made here and probes started
    // with the default environment look in the same folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    }

private:
    QTemporaryDir dir_;
};

// Registration happens during static initialisation, before the tests run. GoogleTest owns the
// object and deletes it, so it must not be deleted here.
[[maybe_unused]] const auto* const g_runtime = ::testing::AddGlobalTestEnvironment(new PrivateRuntime);

// File names are hashed from the key, so a fresh one keeps a test clear of leftovers and of guards
// held by other tests or runs.
QString uniqueKey()
{
    return "vn-guard-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Returns without waiting, so several copies can be starting at once. The default environment is
// read anew at each call and so includes earlier qputenv changes. A non-empty `asUser` holds
// setpriv options, and setpriv then starts the probe. Destroying the returned QProcess kills a
// probe that is still running.
std::unique_ptr<QProcess> startProbe(const QString& key, int threads = 0,
                                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                     const QStringList& asUser = {})
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    if (!asUser.isEmpty()) {
        p->start("setpriv", asUser + QStringList{QCoreApplication::applicationDirPath() + "/runguard_probe", key,
                                                 QString::number(threads)});
        return p;
    }
    p->start(QCoreApplication::applicationDirPath() + "/runguard_probe", {key, QString::number(threads)});
    return p;
}

QString answer(QProcess& p)
{
    // canReadLine comes first because waitForReadyRead waits for new data: a line already buffered
    // would otherwise run into the 10 s limit. "timeout" equals neither valid answer, so the
    // caller's check fails with it.
    if (!p.canReadLine() && !p.waitForReadyRead(10000))
        return "timeout";
    return QString::fromLatin1(p.readLine()).trimmed();
}

}  // namespace

TEST(RunGuard, DerivedNamesMatchSha1sum)
{
    for (const QString suffix : {"_memLockKey", "_sharedmemKey"}) {
        QProcess sha;
        sha.start("sha1sum", {});
        sha.write(("VANTREL STUDIO" + suffix).toUtf8());
        // sha1sum hashes until end of input, so without this it would not finish.
        sha.closeWriteChannel();
        ASSERT_TRUE(sha.waitForFinished(5000));
        // The output is the digest, spaces and a file name; the first field is the digest, 40 hex
        // digits for SHA-1's 20 bytes.
        const QString expected = QString::fromLatin1(sha.readAllStandardOutput()).section(' ', 0, 0);
        const QString name = RunGuardMac::hashedKeyName("VANTREL STUDIO", suffix);
        EXPECT_EQ(name, expected);
        EXPECT_EQ(name.size(), 40);
        EXPECT_EQ(name, name.toLower());
    }
    EXPECT_NE(RunGuardMac::hashedKeyName("K", "_memLockKey"), RunGuardMac::hashedKeyName("K", "_sharedmemKey"));
}

TEST(RunGuard, SecondGuardRefusedUntilReleased)
{
    const QString key = uniqueKey();
    RunGuardMac first(key);
    ASSERT_TRUE(first.tryToRun());
    EXPECT_FALSE(first.isAnotherRunning());  // it owns the segment
    RunGuardMac second(key);                 // the clean-up attach must not remove a held segment
    EXPECT_TRUE(second.isAnotherRunning());
    EXPECT_FALSE(second.tryToRun());
    second.release();  // never held: harmless
    second.release();
    EXPECT_FALSE(second.tryToRun());
    first.release();
    first.release();
    // The same object that was refused three times can still take the guard once the holder lets
    // go.
    EXPECT_TRUE(second.tryToRun());
}

TEST(RunGuard, SimultaneousLaunchesExactlyOneRunsAndAllEnd)
{
    for (int round = 0; round < 5; ++round) {
        const QString key = uniqueKey();
        std::vector<std::unique_ptr<QProcess>> probes;
        // All eight are started before the first answer is read, so that their attempts overlap.
        for (int i = 0; i < 8; ++i)
            probes.push_back(startProbe(key));
        int running = 0;
        for (auto& p : probes) {
            const QString a = answer(*p);
            ASSERT_TRUE(a == "run" || a == "busy") << a.toStdString();
            running += a == "run";
        }
        EXPECT_EQ(running, 1);
        // Every copy ends: no lock is left held by a copy that already quit.
        for (auto& p : probes) {
            p->closeWriteChannel();
            EXPECT_TRUE(p->waitForFinished(10000));
        }
    }
}

TEST(RunGuard, NewInstanceRunsAfterTheHolderIsKilled)
{
    const QString key = uniqueKey();
    auto holder = startProbe(key);
    ASSERT_EQ(answer(*holder), "run");
    {
        auto busy = startProbe(key);
        EXPECT_EQ(answer(*busy), "busy");
        // The refused copy must end by itself: its input is still open here.
        EXPECT_TRUE(busy->waitForFinished(10000));
        EXPECT_EQ(busy->exitCode(), 1);
    }
    // A kill gives the holder no chance to release anything, so the next copy has to cope with
    // whatever stays behind.
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    auto next = startProbe(key);
    EXPECT_EQ(answer(*next), "run");
    next->closeWriteChannel();
    EXPECT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(next->exitCode(), 0);
}

TEST(RunGuard, StartRightAfterKillAlwaysRuns)
{
    // Each holder (with threads, as the program has) is killed and the next copy
    // starts as soon as the kill is seen.
    const QString key = uniqueKey();
    // One key serves all 101 copies, so anything a killed holder leaves behind meets the next one.
    auto holder = startProbe(key, 8);
    ASSERT_EQ(answer(*holder), "run");
    for (int i = 0; i < 100; ++i) {
        holder->kill();
        ASSERT_TRUE(holder->waitForFinished(10000));
        auto next = startProbe(key, 8);
        ASSERT_EQ(answer(*next), "run") << "try " << i;
        holder = std::move(next);
    }
    holder->closeWriteChannel();
    EXPECT_TRUE(holder->waitForFinished(10000));
}

TEST(RunGuard, RefusalSaysWhoRuns)
{
    const QString key = uniqueKey();
    RunGuardMac first(key);
    ASSERT_TRUE(first.tryToRun());
    EXPECT_EQ(first.refusal(), "");
    RunGuardMac second(key);
    EXPECT_FALSE(second.tryToRun());
    // Both guards live in this process, so the process named as the holder is the test's own.
    EXPECT_EQ(second.refusal(),
              QString("another instance is running (process %1)").arg(QCoreApplication::applicationPid()));
}

namespace {

// lstat looks at a link itself, not its target. The result keeps the file type bits, so comparing
// with S_IFDIR | 0700 checks type and permissions together; 0 means the path could not be read.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

QString lockName(const QString& key, const QString& suffix)
{
    return "/qipc_lock_" + RunGuardMac::hashedKeyName(key, suffix);
}

}  // namespace

TEST(RunGuard, PlantedLinksAtTheOldAndNewPathsAreLeftAloneAndTheGuardRuns)
{
    const QString key = uniqueKey();
    QTemporaryDir tmp, runtime, cache, victims;
    ASSERT_TRUE(tmp.isValid() && runtime.isValid() && cache.isValid() && victims.isValid());
    const QString victim = victims.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    // A dangling target: opening such a link for creation would make this file, which the last
    // check would notice.
    const QString missing = victims.filePath("never-made");
    // Links in the temporary folder (where the files used to be) and in the runtime folder.
    QStringList links;
    for (const QString& folder : {tmp.path(), runtime.path()}) {
        for (const QString suffix : {"_memLockKey", "_holderKey"}) {
            links << folder + lockName(key, suffix);
            ASSERT_TRUE(QFile::link(victim, links.back()));
        }
        links << folder + "/qipc_sharedmemory_" + RunGuardMac::hashedKeyName(key, "_sharedmemKey");
        ASSERT_TRUE(QFile::link(missing, links.back()));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CACHE_HOME", cache.path());
    auto probe = startProbe(key, 0, env);
    ASSERT_EQ(answer(*probe), "run");

    // The guard moved on to its folder under the cache folder, mode 0700, its files 0600.
    const QString own = cache.path() + "/VANTREL STUDIO/run";
    EXPECT_EQ(modeOf(own), mode_t(S_IFDIR | 0700));
    QFile holder(own + lockName(key, "_holderKey"));
    EXPECT_EQ(modeOf(holder.fileName()), mode_t(S_IFREG | 0600));
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    // The holder file contains the process number as text, and it must be the probe's.
    EXPECT_EQ(holder.readAll().trimmed().toLongLong(), probe->processId());
    // A second copy with the same folders finds the first.
    auto second = startProbe(key, 0, env);
    EXPECT_EQ(answer(*second), "busy");
    EXPECT_TRUE(second->waitForFinished(10000));
    probe->closeWriteChannel();
    EXPECT_TRUE(probe->waitForFinished(10000));

    for (const QString& link : links) {
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
        EXPECT_TRUE(QFile::symLinkTarget(link) == victim || QFile::symLinkTarget(link) == missing);
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me\n");
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(RunGuard, LockFolderIsAPrivateRuntimeFolderElseOneOfOursUnderTheCache)
{
    QTemporaryDir runtime, cache;
    ASSERT_TRUE(runtime.isValid() && cache.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const QString own = cache.path() + "/VANTREL STUDIO/run";
    struct Case {
        const char* name;
        mode_t runtimeMode;
        bool setRuntime;
        QStringList expected;
    };
    // Expected folders are in order of preference. Mode 0700 gives the runtime folder and then
    // ours; 0755 lets others in, so just ours remains.
    const std::vector<Case> cases = {
        {"private runtime folder", 0700, true, {runtime.path(), own}},
        {"runtime folder others can read", 0755, true, {own}},
        {"no runtime folder", 0700, false, {own}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), c.runtimeMode), 0);
        if (c.setRuntime)
            qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(RunGuardMac::lockFolders(), c.expected) << c.name;
        // The cache folder starts empty, so lockFolders itself must have made ours, even in the
        // first case where the runtime folder comes first.
        EXPECT_EQ(modeOf(own), mode_t(S_IFDIR | 0700)) << c.name;
    }
    // Our own folder made wider is narrowed again; a link in its place is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_TRUE(RunGuardMac::isPrivateFolder(own, true));
    EXPECT_EQ(modeOf(own), mode_t(S_IFDIR | 0700));
    const QString link = cache.filePath("link");
    ASSERT_TRUE(QFile::link(own, link));
    // The link's target is a folder that has just passed, so the refusal is due to the link alone.
    EXPECT_FALSE(RunGuardMac::isPrivateFolder(link, true));
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
    // qgetenv gives an empty value for an unset variable, so an empty one is removed again. The
    // runtime variable needs no such step, as PrivateRuntime has set it.
    if (savedCache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
}

TEST(RunGuard, AnotherUsersInstanceDoesNotStopOurs)
{
    VN_REQUIRE_OR_SKIP(::geteuid() == 0, "root (to start a copy as another user)");
    const QString key = uniqueKey();
    // A temporary folder shared by both users, like /tmp; each user has a runtime folder.
    QTemporaryDir shared, ours, theirs;
    ASSERT_TRUE(shared.isValid() && ours.isValid() && theirs.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    // QTemporaryDir makes folders for their owner alone, so user 65534 could not enter this one
    // without the change of owner.
    ASSERT_EQ(::chown(QFile::encodeName(theirs.path()).constData(), 65534, 65534), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", shared.path());
    env.insert("XDG_RUNTIME_DIR", theirs.path());
    env.insert("HOME", theirs.path());
    env.insert("XDG_CACHE_HOME", theirs.path() + "/cache");
    auto other = startProbe(key, 0, env, {"--reuid=65534", "--regid=65534", "--clear-groups"});
    ASSERT_EQ(answer(*other), "run");

    // The first probe already has its own copy of the environment. TMPDIR stays as it was, leaving
    // the shared folder and the key common to both copies.
    env.insert("XDG_RUNTIME_DIR", ours.path());
    env.insert("HOME", ours.path());
    env.insert("XDG_CACHE_HOME", ours.path() + "/cache");
    auto mine = startProbe(key, 0, env);
    EXPECT_EQ(answer(*mine), "run");
    for (auto* p : {mine.get(), other.get()}) {
        p->closeWriteChannel();
        EXPECT_TRUE(p->waitForFinished(10000));
    }
}
