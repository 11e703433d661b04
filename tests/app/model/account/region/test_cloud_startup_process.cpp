// Runs the program (under Xvfb) in a private home: the region manager starts with the
// shipped domestic channel, and a global-channel copy pointed at the fake cloud takes
// the IP check's host.
#include "FakeCloud.h"
#include "VnTestSupport.h"

#include <QDir>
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

class CloudStartupProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        env_.insert("VN_SIMULATE", "gimbal-camera");  // simulated backends: the in-memory secure store
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
    }
    void TearDown() override
    {
        if (p_ && p_->state() != QProcess::NotRunning) {
            p_->terminate();
            if (!p_->waitForFinished(15000))
                p_->kill();
            p_->waitForFinished(5000);
        }
    }

    bool runUntil(const QString& program, const QByteArray& needle)
    {
        p_ = std::make_unique<QProcess>();
        p_->setProcessEnvironment(env_);
        p_->setProcessChannelMode(QProcess::MergedChannels);
        p_->start(program, {});
        return vn::test::waitUntil(
                   [&] {
                       out_ += p_->readAll();
                       return out_.contains(needle) || p_->state() == QProcess::NotRunning;
                   },
                   30000) &&
               out_.contains(needle);
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> p_;
    QByteArray out_;
};

}  // namespace

TEST_F(CloudStartupProcess, ShippedDomesticChannelInitializesTheRegion)
{
    // The window is shown long after the region step.
    ASSERT_TRUE(runUntil(VN_APP_BINARY, "Camera permission granted:")) << out_.toStdString();
    EXPECT_TRUE(out_.contains("[RegionManager] initialized, region: 0 internal=true release=true"));
    EXPECT_TRUE(out_.contains("[RegionManager] skip resolveApiHostByIp: production domestic app"));
    EXPECT_FALSE(out_.contains("resolveApiHostByIp POST")) << "the domestic channel sends nothing";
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
    // A copy of the program beside a global-channel configuration folder.
    QDir root(tmp_.path());
    ASSERT_TRUE(root.mkpath("app/bin") && root.mkpath("app/config"));
    const QString program = root.filePath("app/bin/vantrel-studio");
    ASSERT_TRUE(QFile::copy(VN_APP_BINARY, program));
    QFile internal(root.filePath("app/config/internal.json"));
    ASSERT_TRUE(internal.open(QIODevice::WriteOnly));
    internal.write(R"({"internal": false})");
    internal.close();
    // The cloud settings in the private home's configuration folder.
    const QString configDir = home_.dataHome() + "/VANTREL STUDIO";
    ASSERT_TRUE(QDir().mkpath(configDir));
    QFile settings(configDir + "/cloud.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{"ipCheckOrigin", cloud.origin()},
                                             {"extraCaFile", cloud.caFile()},
                                             {"apiHostAllowList", QJsonArray{eu}}})
                       .toJson());
    settings.close();

    ASSERT_TRUE(runUntil(program, "[RegionManager] resolveApiHostByIp OK")) << out_.toStdString();
    EXPECT_TRUE(out_.contains("[RegionManager] initialized, region: 1 internal=false release=true"));
    EXPECT_TRUE(out_.contains("[RegionManager] resolveApiHostByIp OK: host=" + eu.toUtf8()));
    const auto reqs = cloud.requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs.first().value("path").toString(), "/ip2location/api/v1/ip/check");
    EXPECT_TRUE(reqs.first().value("signatureOk").toBool());
}
