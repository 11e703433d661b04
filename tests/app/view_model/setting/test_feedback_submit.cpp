// Feedback on the fake cloud: pictures at and above the size limit, both archives,
// parallel uploads, then "feedback.create_v2" as Python's protobuf reads it.

#include "CloudSettings.h"
#include "FakeCloud.h"
#include "FakeHotkeyServices.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "GlobalViewModel.h"
#include "HotkeyManager.h"
#include "RegionManager.h"
#include "VnSecureStore.h"
#include "VnSimHotkeyBackend.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace ks = vn::os::keychain;

namespace {

// Sends one complete feedback through the view model and checks what the fake cloud recorded. The
// key, the configuration file and the certificate are in place before the region manager starts,
// and the log, crash and picture files exist before the submission. One picture path leads nowhere
// and a second submission follows at once, so the run also covers skipped files and the busy
// state. The test waits for the result signal, then counts uploads and reads the fields of the
// single report.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(Feedback, UploadsThenReportOnTheFakeCloud)
{
    vn::test::PrivateHome home;
    vn::test::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning()) << cloud.error().toStdString();
    ks::setSecureStore(ks::makeMemorySecureStore());
    ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), CloudSettings::uploadKeyAccount(),
                 "fedcba9876543210fedcba9876543210");
    // The same key as in the secure store above, since the cloud has to decode what the client
    // prepared with it.
    cloud.setScript(QJsonObject{{"uploadKey", "fedcba9876543210fedcba9876543210"}});
    const QString configDir = FileStoreManager::getConfigPath();
    writeFile(configDir + "cloud.json", QJsonDocument(QJsonObject{{"globalApiHost", cloud.origin()},
                                                                  {"domesticApiHost", cloud.origin()},
                                                                  {"extraCaFile", cloud.caFile()}})
                                            .toJson());
    // The certificate authority must be known before the first connection to the fake cloud.
    CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud.caFile()}}).toJson()).applyExtraCa();
    RegionManager::Instance()->initialize(true, true, true);
    // Ends the test here if the host is not the fake one, so no request can go to another server.
    ASSERT_EQ(RegionManager::Instance()->apiHost(), cloud.origin());

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.configHome());
    vn::os::setHotkeyBackend(std::make_shared<vn::sim::SimHotkeyBackend>());
    GlobalSettingManage settings(10, vn::Clock());
    HotkeyManager hotkeys(HotkeyManager::Options{std::make_shared<FakeHotkeyServices>()});
    GlobalViewModel vm(GlobalViewModel::Deps{&settings, &hotkeys, {}});

    // Logs and a crash report for the two archives.
    writeFile(FileStoreManager::getLogPath() + "VNSTUDIO_1.log", "log line\n");
    // The crash path comes without a closing slash, unlike the log path above, so it is added
    // here.
    writeFile(GlobalViewModel::getCrashLogPath() + "/VANTREL_1.crash", "crash\n");
    // A picture exactly at the limit (sent unchanged) and a larger one (compressed).
    const QString exact = home.path() + "/exact.bin";
    // 2097152 bytes are 2 times 1024 times 1024, the largest size that is sent as it is.
    writeFile(exact, QByteArray(2097152, 'x'));
    // Random pixels hardly compress: 1400 by 1400 at three bytes each are 5880000 bytes, so the
    // PNG stays well above the limit. A plain image would shrink below it.
    QImage noise(1400, 1400, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng->generate());
    const QString big = home.path() + "/big.png";
    ASSERT_TRUE(noise.save(big, "PNG"));
    // Guards the premise, because a smaller file would never reach the compression path.
    ASSERT_GT(QFileInfo(big).size(), 2097152);

    QSignalSpy done(&vm, &GlobalViewModel::sigFeedbackSubmitted);
    // The blanks around the address and the number must be trimmed and the plus sign must survive.
    // The third picture does not exist and must be left out without failing the submission.
    vm.submitFeedback("It flickers", R"({"email":" user+tag@example.com ","phone":" 123 ","serial_number":"SN1"})",
                      {QUrl::fromLocalFile(exact).toString(), QUrl::fromLocalFile(big).toString(),
                       QUrl::fromLocalFile(home.path() + "/missing.png").toString()},
                      true, true, true);
    // The busy state is set before submitFeedback returns, and this is what makes the call below a
    // second submission during the first.
    EXPECT_TRUE(vm.isSubmittingFeedback());
    vm.submitFeedback("second", "{}", {}, false, false, false);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(done[0][0].toBool()) << done[0][1].toString().toStdString();
    EXPECT_FALSE(vm.isSubmittingFeedback());
    // Lets pending events run, so that a second result signal would show up in the count.
    QTest::qWait(0);
    EXPECT_EQ(done.count(), 1) << "the second submit was ignored";

    const QList<QJsonObject> reqs = cloud.requests();
    QStringList uploaded;
    QJsonObject report;
    int reports = 0;
    for (const QJsonObject& r : reqs) {
        // The fake cloud lists with each request what it found wrong, so every list has to be
        // empty.
        EXPECT_TRUE(r.value("problems").toArray().isEmpty()) << QJsonDocument(r).toJson().toStdString();
        if (r.value("path").toString() == "/api/v1/file_upload")
            uploaded << r.value("query").toString();
        if (r.value("method").toString() == "feedback.create_v2") {
            report = r.value("req").toObject();
            ++reports;
        }
    }
    // The two existing pictures and the two archives make four. The missing picture adds none.
    EXPECT_EQ(uploaded.size(), 4) << "two pictures and two archives";
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(report.value("description").toString(), "It flickers");
    EXPECT_EQ(report.value("imgUrls").toArray().size(), 2);
    EXPECT_EQ(report.value("email").toString(), "user+tag@example.com");
    EXPECT_EQ(report.value("phone").toString(), "123");
    EXPECT_EQ(report.value("serialNumber").toString(), "SN1");
    EXPECT_FALSE(report.value("runtimeLogUrl").toString().isEmpty());
    EXPECT_FALSE(report.value("crashLogUrl").toString().isEmpty());
    // The device information is JSON inside a string field, so it needs a parse of its own.
    const QJsonObject device = QJsonDocument::fromJson(report.value("deviceInfo").toString().toUtf8()).object();
    EXPECT_TRUE(device.value("connected_device_details").isArray());
    EXPECT_FALSE(device.value("studio_version").toString().isEmpty());
    // The temporary archives are gone.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"VANTREL_STUDIO_*.zip"}).isEmpty());
    EXPECT_TRUE(report.value("field3").toString().isEmpty());
    // Takes the process-wide replacements out again at the end.
    vn::os::setHotkeyBackend(nullptr);
    ks::setSecureStore(nullptr);
}
