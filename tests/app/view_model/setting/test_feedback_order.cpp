// Feedback on the fake cloud: the order of the picture links (a process of its own: the
// region manager keeps the first cloud it was given).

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

#include <QCryptographicHash>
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

// Submits two pictures and reverses the end of their uploads by holding one answer in the fake
// cloud. Key, configuration, certificate and region manager are prepared first, because the view
// model sends its requests through that process-wide state. The test waits for the second upload,
// releases the first through a marker file and then reads the link order from the recorded report.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion here leaves only this helper, so the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// The picture links go into the report in the order their uploads end: the first
// picture's answer is held until the second one has come back.
TEST(Feedback, PictureLinksInCompletionOrder)
{
    vn::test::PrivateHome home;
    vn::test::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning()) << cloud.error().toStdString();
    ks::setSecureStore(ks::makeMemorySecureStore());
    ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), CloudSettings::uploadKeyAccount(),
                 "fedcba9876543210fedcba9876543210");
    // The contents differ, so each picture has its own digest, by which the cloud recognises it.
    const QByteArray first(4096, 'a');
    const QByteArray second(4096, 'b');
    const QString firstDigest = QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex();
    const QString secondDigest = QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex();
    // The links are derived from the digest, which makes them predictable. The hold ties the first
    // digest to a file name, and that answer waits until the file exists in the cloud's folder.
    cloud.setScript(QJsonObject{{"uploadKey", "fedcba9876543210fedcba9876543210"},
                                {"uploadUrlByDigest", true},
                                {"uploadHolds", QJsonObject{{firstDigest, "release-first"}}}});
    writeFile(FileStoreManager::getConfigPath() + "cloud.json",
              QJsonDocument(QJsonObject{{"globalApiHost", cloud.origin()},
                                        {"domesticApiHost", cloud.origin()},
                                        {"extraCaFile", cloud.caFile()}})
                  .toJson());
    CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud.caFile()}}).toJson()).applyExtraCa();
    RegionManager::Instance()->initialize(true, true, true);
    // Stops the test before any upload if the region manager has not taken the fake host.
    ASSERT_EQ(RegionManager::Instance()->apiHost(), cloud.origin());

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.configHome());
    vn::os::setHotkeyBackend(std::make_shared<vn::sim::SimHotkeyBackend>());
    GlobalSettingManage settings(10, vn::Clock());
    HotkeyManager hotkeys(HotkeyManager::Options{std::make_shared<FakeHotkeyServices>()});
    GlobalViewModel vm(GlobalViewModel::Deps{&settings, &hotkeys, {}});

    writeFile(home.path() + "/first.bin", first);
    writeFile(home.path() + "/second.bin", second);
    // Starts before the submission so that the upload message cannot be missed.
    vn::test::LogCapture log;
    QSignalSpy done(&vm, &GlobalViewModel::sigFeedbackSubmitted);
    vm.submitFeedback("Order", "{}",
                      {QUrl::fromLocalFile(home.path() + "/first.bin").toString(),
                       QUrl::fromLocalFile(home.path() + "/second.bin").toString()},
                      false, false, false);
    // Pictures are counted from 1, so this message belongs to second.bin. Its upload has ended
    // while the first is still held.
    ASSERT_TRUE(log.waitFor("Image 2 uploaded successfully", 30000));
    // The report has to wait for all pictures, so nothing may be finished yet.
    EXPECT_TRUE(done.isEmpty());
    // Creating the file releases the held answer, whatever its content.
    writeFile(cloud.dir() + "/release-first", "go");
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(done[0][0].toBool()) << done[0][1].toString().toStdString();

    QJsonArray links;
    for (const QJsonObject& r : cloud.requests())
        if (r.value("method").toString() == "feedback.create_v2")
            links = r.value("req").toObject().value("imgUrls").toArray();
    ASSERT_EQ(links.size(), 2);
    // The second picture ended first and so leads the list. Its link ends in the first 16 hex
    // digits of its digest.
    EXPECT_EQ(links[0].toString(), "https://files.vantrel.invalid/f/" + secondDigest.left(16));
    EXPECT_EQ(links[1].toString(), "https://files.vantrel.invalid/f/" + firstDigest.left(16));
    // The backend and the store are process-wide, so the replacements are taken out again.
    vn::os::setHotkeyBackend(nullptr);
    ks::setSecureStore(nullptr);
}
