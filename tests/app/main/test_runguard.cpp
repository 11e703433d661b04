#include "RunGuard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <vector>

namespace {

QString uniqueKey()
{
    return "vn-guard-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::unique_ptr<QProcess> startProbe(const QString& key, int threads = 0)
{
    auto p = std::make_unique<QProcess>();
    p->start(QCoreApplication::applicationDirPath() + "/runguard_probe", {key, QString::number(threads)});
    return p;
}

QString answer(QProcess& p)
{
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
        sha.closeWriteChannel();
        ASSERT_TRUE(sha.waitForFinished(5000));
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
    EXPECT_TRUE(second.tryToRun());
}

TEST(RunGuard, SimultaneousLaunchesExactlyOneRunsAndAllEnd)
{
    for (int round = 0; round < 5; ++round) {
        const QString key = uniqueKey();
        std::vector<std::unique_ptr<QProcess>> probes;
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
        EXPECT_TRUE(busy->waitForFinished(10000));
        EXPECT_EQ(busy->exitCode(), 1);
    }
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
    EXPECT_EQ(second.refusal(),
              QString("another instance is running (process %1)").arg(QCoreApplication::applicationPid()));
}
