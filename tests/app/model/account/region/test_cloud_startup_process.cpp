// Runs copies of the program (under Xvfb) in a private home, each beside a configuration
// folder of its edition: the domestic channel initialises the region without a request,
// and the global channel pointed at the fake cloud takes the IP check's host.
#include "FakeCloud.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CloudStartupProcess : public ::testing::Test {
protected:
    // Simulated backends: the in-memory secure store.
    void SetUp() override { home_.setScenario("gimbal-camera"); }

    bool runUntil(const QString& program, const QByteArray& needle)
    {
        run_ = std::make_unique<vn::test::ProgramRun>(home_, program);
        return run_->start() && run_->waitForOutput(needle, 30000);
    }
    QByteArray out() const { return run_ ? run_->output() : QByteArray(); }

    // A copy of the program beside a configuration folder whose internal.json is `internal`;
    // its path, or nothing when it could not be made.
    QString programWithEdition(const QByteArray& internal)
    {
        QDir root(home_.tmpPath());
        if (!root.mkpath("app/bin") || !root.mkpath("app/config"))
            return {};
        const QString program = root.filePath("app/bin/vantrel-studio");
        QFile file(root.filePath("app/config/internal.json"));
        if (!QFile::copy(VN_APP_BINARY, program) || !file.open(QIODevice::WriteOnly) ||
            file.write(internal) != internal.size())
            return {};
        return program;
    }

    vn::test::ProgramHome home_;
    std::unique_ptr<vn::test::ProgramRun> run_;
};

}  // namespace

TEST_F(CloudStartupProcess, DomesticChannelInitializesTheRegion)
{
    const QString program = programWithEdition(R"({"internal": true})");
    ASSERT_FALSE(program.isEmpty());
    // The window is shown long after the region step.
    ASSERT_TRUE(runUntil(program, "Camera permission granted:")) << out().toStdString();
    EXPECT_TRUE(out().contains("[RegionManager] initialized, region: 0 internal=true release=true"));
    EXPECT_TRUE(out().contains("[RegionManager] skip resolveApiHostByIp: production domestic app"));
    EXPECT_FALSE(out().contains("resolveApiHostByIp POST")) << "the domestic channel sends nothing";
}

TEST_F(CloudStartupProcess, GlobalChannelResolvesTheHostAtTheFakeCloud)
{
    vn::test::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning()) << cloud.error().toStdString();
    const QString eu = "https://api-eu.vantrel.invalid";
    cloud.setScript(QJsonObject{
        {"ipcheck",
         QJsonObject{
             {"json", QJsonObject{{"code", 0},
                                  {"data", QJsonObject{{"host", eu}, {"country_code", "DE"}, {"ip", "127.0.0.1"}}}}}}},
        {"ipCheckKey", ""}});  // the simulated secure store holds no signing key
    const QString program = programWithEdition(R"({"internal": false})");
    ASSERT_FALSE(program.isEmpty());
    // The cloud settings in the private home's configuration folder.
    const QString configDir = home_.appDataDir();
    ASSERT_TRUE(QDir().mkpath(configDir));
    QFile settings(configDir + "/cloud.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{"ipCheckOrigin", cloud.origin()},
                                             {"extraCaFile", cloud.caFile()},
                                             {"apiHostAllowList", QJsonArray{eu}}})
                       .toJson());
    settings.close();

    ASSERT_TRUE(runUntil(program, "[RegionManager] resolveApiHostByIp OK")) << out().toStdString();
    EXPECT_TRUE(out().contains("[RegionManager] initialized, region: 1 internal=false release=true"));
    EXPECT_TRUE(out().contains("[RegionManager] resolveApiHostByIp OK: host=" + eu.toUtf8()));
    const auto reqs = cloud.requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs.first().value("path").toString(), "/ip2location/api/v1/ip/check");
    EXPECT_TRUE(reqs.first().value("signatureOk").toBool());
}
