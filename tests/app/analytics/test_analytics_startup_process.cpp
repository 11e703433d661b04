// Runs the program (under Xvfb, simulated devices) in a private home against the fake
// cloud: the manager starts after the auth session, the quit sends the last batch, and
// a batch that cannot be sent at quit waits in the pending file for the next start.
#include "FakeCloud.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

class AnalyticsStartupProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_.isRunning()) << cloud_.error().toStdString();
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        env_.insert("VN_SIMULATE", "gimbal-camera");
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
        // The fake for both regions.
        const QString configDir = home_.dataHome() + "/VANTREL STUDIO";
        ASSERT_TRUE(QDir().mkpath(configDir));
        QFile settings(configDir + "/cloud.json");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{"globalApiHost", cloud_.origin()},
                                                 {"domesticApiHost", cloud_.origin()},
                                                 {"extraCaFile", cloud_.caFile()}})
                           .toJson());
    }
    void TearDown() override
    {
        if (p_ && p_->state() != QProcess::NotRunning) {
            p_->kill();
            p_->waitForFinished(5000);
        }
    }

    // Starts the program and waits until start-up is through (the window is shown).
    bool startProgram()
    {
        out_.clear();
        p_ = std::make_unique<QProcess>();
        p_->setProcessEnvironment(env_);
        p_->setProcessChannelMode(QProcess::MergedChannels);
        p_->start(VN_APP_BINARY, {});
        const QByteArray needle = "Camera permission granted:";
        return vn::test::waitUntil(
                   [&] {
                       out_ += p_->readAll();
                       return out_.contains(needle) || p_->state() == QProcess::NotRunning;
                   },
                   60000) &&
               out_.contains(needle);
    }
    // SIGTERM: the window closes and the program quits normally.
    bool quitProgram()
    {
        p_->terminate();
        const bool ended = p_->waitForFinished(30000);
        out_ += p_->readAll();
        return ended && p_->exitStatus() == QProcess::NormalExit && p_->exitCode() == 0;
    }

    QString pendingFile() const
    {
        QDirIterator it(home_.path(), {"analytics_pending.json"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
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

    vn::test::FakeCloud cloud_;
    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> p_;
    QByteArray out_;
};

}  // namespace

TEST_F(AnalyticsStartupProcess, LaunchAndExitReachTheCloudAtQuit)
{
    ASSERT_TRUE(startProgram()) << out_.toStdString();
    const qsizetype auth = out_.indexOf("[AuthManager]");
    const qsizetype init = out_.indexOf("[AnalyticsManager] initialized, session:");
    ASSERT_GE(init, 0) << out_.toStdString();
    EXPECT_LT(auth, init) << "the manager starts after the auth session";
    EXPECT_TRUE(reports().isEmpty()) << "nothing is sent before the quit";
    ASSERT_TRUE(quitProgram()) << out_.toStdString();
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1) << out_.toStdString();
    EXPECT_TRUE(sent[0].value("problems").toArray().isEmpty());
    EXPECT_EQ(names(sent[0]), (QStringList{"app_launch", "app_exit"}));
    const QJsonObject launch = sent[0].value("req").toObject().value("logs").toArray()[0].toObject();
    const QJsonObject props = QJsonDocument::fromJson(launch.value("properties").toString().toUtf8()).object();
    EXPECT_EQ(props.value("is_logged_in"), QJsonValue(false));
    EXPECT_TRUE(props.value("region").isDouble());
    EXPECT_EQ(props.value("platform").toString(), "linux");
    EXPECT_EQ(launch.value("platform").toString(), "linux");
    EXPECT_TRUE(pendingFile().isEmpty());
    const qsizetype quit = out_.indexOf("APP aboutToQuit");
    EXPECT_LT(quit, out_.lastIndexOf("[RpcClient] POST")) << "the exit batch goes after the quit line";
    EXPECT_LT(out_.lastIndexOf("[RpcClient] response"), out_.indexOf("OBS_DEV exit start"))
        << "and is answered before the event loop's end";
}

TEST_F(AnalyticsStartupProcess, UnsentBatchIsSentAfterTheNextStart)
{
    cloud_.stop();
    ASSERT_TRUE(startProgram()) << out_.toStdString();
    ASSERT_TRUE(quitProgram()) << out_.toStdString();
    EXPECT_TRUE(out_.contains("[AnalyticsManager] report failed, persisted 2 events")) << out_.toStdString();
    const QString path = pendingFile();
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    ASSERT_EQ(stored.size(), 2);

    ASSERT_TRUE(cloud_.restart());
    ASSERT_TRUE(startProgram()) << out_.toStdString();
    EXPECT_TRUE(out_.contains("[AnalyticsManager] loaded 2 persisted events")) << out_.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(quitProgram()) << out_.toStdString();
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1) << out_.toStdString();
    EXPECT_EQ(names(sent[0]), (QStringList{"app_launch", "app_exit", "app_launch", "app_exit"}));
    const QJsonArray logs = sent[0].value("req").toObject().value("logs").toArray();
    EXPECT_EQ(logs[0].toObject().value("eventTime").toString(),
              QString::number(static_cast<qint64>(stored[0].toObject().value("timestamp").toDouble()) / 1000))
        << "the stored event keeps its time";
    EXPECT_TRUE(pendingFile().isEmpty());
}
