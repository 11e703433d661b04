// SIGKILL while the pending file is being rewritten: the file is always the old or the
// new whole array, and what was persisted before the kill comes back at initialize.
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "FakeReporter.h"
#include "VnChildProcess.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Searches from the end, so the newest number wins: "persisted 3", "persisted 4" gives 4. With no
// such line yet the result is -1, which is below every kill point, so the caller keeps waiting.
int lastPersisted(const QByteArray& out)
{
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith("persisted "))
            return lines[i].mid(10).toInt();
    return -1;
}

}  // namespace

TEST(AnalyticsPendingKill, KilledWritesNeverLeaveABrokenFile)
{
    vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
    vn::test::PrivateHome home;
    AuthManager auth;
    // The kill points run from a nearly empty file to a long one, and stay below the 500 events at
    // which the file stops growing.
    for (int killAfter : {1, 3, 17, 60, 150, 260, 380, 470}) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("analytics");
        vn::test::ChildProcess child;
        ASSERT_TRUE(child.start(QStringLiteral(VN_PENDING_WRITER), {folder}));
        QByteArray out;
        ASSERT_TRUE(vn::test::waitUntil(
            [&] {
                out += child.readAllStandardOutput();
                // A child that ends by itself also ends the wait; the check of printed below then
                // shows whether it got far enough.
                return lastPersisted(out) >= killAfter || !child.running();
            },
            60000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // Lines written between the last poll and the kill are still in the pipe. They must be
        // counted, or the upper bound on stored would be too low.
        out += child.readAllStandardOutput();
        const int printed = lastPersisted(out);
        ASSERT_GE(printed, killAfter) << out.constData();

        QFile f(folder + "/analytics_pending.json");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << killAfter;
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        f.close();
        ASSERT_EQ(err.error, QJsonParseError::NoError) << "killed after " << killAfter;
        ASSERT_TRUE(doc.isArray());
        const qsizetype stored = doc.array().size();
        // Numbering starts at 0, so "persisted 17" means 18 events in the file, or 19 if the kill
        // fell between a write and its line.
        EXPECT_GE(stored, printed + 1) << "every event reported as persisted is in the file";
        EXPECT_LE(stored, printed + 2) << "at most the one being written when killed";

        // The next start queues them again, in order.
        AnalyticsManager::Options o;
        o.auth = &auth;
        o.pendingFolder = folder;
        auto calls = std::make_shared<QList<vn::test::FakeReporter::Call>>();
        o.makeReporter = [calls](QObject*) {
            auto r = std::make_unique<vn::test::FakeReporter>();
            r->calls = calls;
            return r;
        };
        AnalyticsManager next(std::move(o));
        next.initialize();
        EXPECT_EQ(next.queuedCount(), stored);
        // With the default batch of 20 a flush would not send the longer files whole; 500 puts all
        // restored events into one call.
        next.setBatchSize(500);
        next.flush();
        ASSERT_EQ(calls->size(), 1);
        for (int i = 0; i <= printed; ++i)
            ASSERT_EQ(calls->at(0).events.at(i).properties.value("i").toInt(), i);
        next.persistAtQuit(0);  // leaves the in-flight batch in the folder; the folder goes
    }
}
