// Runs the program (under Xvfb, simulated devices) in a private home against the fake
// cloud: the manager starts after the auth session, the quit sends the last batch, and
// a batch that cannot be sent at quit waits in the pending file for the next start.
#include "FakeCloud.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives a test its own fake cloud and private home, but does not launch the program, so a test can
// stop the cloud first.
class AnalyticsStartupProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_.isRunning()) << cloud_.error().toStdString();
        home_.setScenario("gimbal-camera");
        // The fake for both regions.
        const QString configDir = home_.appDataDir();
        ASSERT_TRUE(QDir().mkpath(configDir));
        QFile settings(configDir + "/cloud.json");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // Written before the program starts, as it names the hosts the program will call. Both
        // regions lead to the fake, so the tests do not depend on which one is chosen.
        settings.write(QJsonDocument(QJsonObject{{"globalApiHost", cloud_.origin()},
                                                 {"domesticApiHost", cloud_.origin()},
                                                 {"extraCaFile", cloud_.caFile()}})
                           .toJson());
    }
    // Starts the program and waits until start-up is through (the window is shown).
    bool startProgram() { return run_.start() && run_.waitForOutput("Camera permission granted:", 60000); }
    // SIGTERM: the window closes and the program quits normally.
    ::testing::AssertionResult quitProgram() { return run_.terminatesWith(0, 30000); }
    QByteArray out() { return run_.output(); }

    // Searches the whole home, hidden folders included, so the tests need not know where the
    // program keeps the file. An empty string means there is none.
    QString pendingFile() const
    {
        QDirIterator it(home_.path(), {"analytics_pending.json"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // The program may make other calls to the cloud; keeping just this method lets the tests count
    // report requests exactly.
    QList<QJsonObject> reports() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : cloud_.requests())
            if (r.value("method").toString() == "log_report.logReport")
                out << r;
        return out;
    }
    static QStringList names(const QJsonObject& report)
    {
        QStringList out;
        for (const QJsonValue& v : report.value("req").toObject().value("logs").toArray())
            out << v.toObject().value("eventName").toString();
        return out;
    }

    // cloud_ and home_ come before run_, so they exist when it is built from home_ and are
    // destroyed after it.
    vn::test::FakeCloud cloud_;
    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

TEST_F(AnalyticsStartupProcess, LaunchAndExitReachTheCloudAtQuit)
{
    ASSERT_TRUE(startProgram()) << out().toStdString();
    const qsizetype auth = out().indexOf("[AuthManager]");
    const qsizetype init = out().indexOf("[AnalyticsManager] initialized, session:");
    ASSERT_GE(init, 0) << out().toStdString();
    EXPECT_LT(auth, init) << "the manager starts after the auth session";
    EXPECT_TRUE(reports().isEmpty()) << "nothing is sent before the quit";
    ASSERT_TRUE(quitProgram()) << out().toStdString();
    const auto sent = reports();
    // Launch and exit are two events, far below a full batch, so it is the quit that sends them,
    // together in one request.
    ASSERT_EQ(sent.size(), 1) << out().toStdString();
    EXPECT_TRUE(sent[0].value("problems").toArray().isEmpty());
    EXPECT_EQ(names(sent[0]), (QStringList{"app_launch", "app_exit"}));
    const QJsonObject launch = sent[0].value("req").toObject().value("logs").toArray()[0].toObject();
    // The properties travel as JSON text inside a string field, hence the second parse.
    const QJsonObject props = QJsonDocument::fromJson(launch.value("properties").toString().toUtf8()).object();
    // Compared as a JSON value because toBool() would also give false for a missing key.
    EXPECT_EQ(props.value("is_logged_in"), QJsonValue(false));
    EXPECT_TRUE(props.value("region").isDouble());
    EXPECT_EQ(props.value("platform").toString(), "linux");
    EXPECT_EQ(launch.value("platform").toString(), "linux");
    EXPECT_TRUE(pendingFile().isEmpty());
    const qsizetype quit = out().indexOf("APP aboutToQuit");
    EXPECT_LT(quit, out().lastIndexOf("[RpcClient] POST")) << "the exit batch goes after the quit line";
    // Searching for the last response and the first exit line shows that the program waits for the
    // answer before it leaves the event loop.
    EXPECT_LT(out().lastIndexOf("[RpcClient] response"), out().indexOf("OBS_DEV exit start"))
        << "and is answered before the event loop's end";
}

TEST_F(AnalyticsStartupProcess, UnsentBatchIsSentAfterTheNextStart)
{
    // Stopped before the launch, so the batch sent at quit finds no server and both events go to
    // the pending file.
    cloud_.stop();
    ASSERT_TRUE(startProgram()) << out().toStdString();
    ASSERT_TRUE(quitProgram()) << out().toStdString();
    EXPECT_TRUE(out().contains("[AnalyticsManager] report failed, persisted 2 events")) << out().toStdString();
    const QString path = pendingFile();
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    ASSERT_EQ(stored.size(), 2);

    // cloud.json is not rewritten between the runs, so the fake has to come back at the origin it
    // had before.
    ASSERT_TRUE(cloud_.restart());
    ASSERT_TRUE(startProgram()) << out().toStdString();
    EXPECT_TRUE(out().contains("[AnalyticsManager] loaded 2 persisted events")) << out().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(quitProgram()) << out().toStdString();
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1) << out().toStdString();
    // The stored pair stands in front of the new pair, and all four leave in one request at the
    // second quit.
    EXPECT_EQ(names(sent[0]), (QStringList{"app_launch", "app_exit", "app_launch", "app_exit"}));
    const QJsonArray logs = sent[0].value("req").toObject().value("logs").toArray();
    // The file holds milliseconds, the report whole seconds as text: 1700000001999 becomes
    // "1700000001". A JSON number is a double, which holds such values exactly.
    EXPECT_EQ(logs[0].toObject().value("eventTime").toString(),
              QString::number(static_cast<qint64>(stored[0].toObject().value("timestamp").toDouble()) / 1000))
        << "the stored event keeps its time";
    EXPECT_TRUE(pendingFile().isEmpty());
}
