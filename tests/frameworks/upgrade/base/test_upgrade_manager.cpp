/*
 * Checks the upgrade coordinator: when it queries, how long it keeps records, when it hands files
 * to a controller and what it cleans up afterwards. Most tests replace the service, controller,
 * clock and power assertion with fakes, so each step runs inside the call that causes it and needs
 * no waiting. Two further tests join the real signed client to the loopback server, and the last
 * one uses the controller base class alone. The module settings and the power instance are global,
 * so they are set before a manager is made and cleared once it is gone.
 */
#include "FirmwareServer.h"
#include "PostDeviceClientSevice.h"
#include "PowerAssertion.h"
#include "VnDeviceUpgradeManager.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the coordinator asks of the service; answers when the test says so.
struct FakeServer {
    // Counted here and not in the service, because the factory makes a new service object each
    // time it is called.
    int queries = 0;
    // Holds only the latest callback: a query sent while another is unanswered replaces it.
    VnRemoteInfoCallback pending;
    QList<std::pair<QString, QString>> files;  // file name, "ok" or "fail"
};

// A service without a network. Its state lives in FakeServer, which belongs to the fixture and
// therefore outlives each service.
class FakeService : public VnDeviceClientSevice {
public:
    FakeService(FakeServer& s) : VnDeviceClientSevice(toDeviceType(1), true, nullptr), s_(s) {}
    bool getRemoteInfo(VnRemoteInfoCallback callback) override
    {
        // The query counts as sent but stays open until the test calls answer(), which lets a test
        // move the clock or query again in between.
        ++s_.queries;
        s_.pending = std::move(callback);
        return true;
    }
    // Always true, so what happens after a start depends on the files and the controller and not
    // on versions.
    bool isNeedUpgrade(VnDeviceRemoteInfo*, const VnDeviceLocalInfo&) override { return true; }
    bool downloadNeedFiles(QString dir, VnDeviceRemoteInfo*, VnDownloadCallback callback) override
    {
        // Reports each listed file in order before returning. The name is simply appended, so the
        // folder must end with a slash; an empty list reports nothing and leaves the upgrade
        // waiting.
        for (const auto& [name, outcome] : s_.files)
            callback(dir + name, outcome == "ok" ? VnDownloadReady : VnDownloadFailed, outcome == "ok" ? 100 : 0);
        return true;
    }

private:
    FakeServer& s_;
};

// A record that reveals its own deletion through a flag, which is how the tests follow ownership
// inside the manager.
struct Record : VnDeviceRemoteInfo {
    // The flag is shared: the manager may delete the record after the test body has returned.
    explicit Record(std::shared_ptr<bool> gone) : gone_(std::move(gone)) {}
    ~Record() override { *gone_ = true; }
    std::shared_ptr<bool> gone_;
};

// A controller that only counts calls and never finishes by itself, so the test decides when it
// starts, stops and may be released.
class FakeController : public BaseDeviceUpgradeController {
public:
    bool ready = true;
    int started = 0;
    int stops = 0;
    bool initUpgradeModel(VnUpgradeInfoModel* model) override
    {
        // Copies the list at hand-over, because the base class empties the model's files when the
        // controller is destroyed.
        seenFiles = model->getSendFiles();
        return BaseDeviceUpgradeController::initUpgradeModel(model);
    }
    void startUpgradeDevice() override { ++started; }
    // False makes the manager keep a stopped controller until it emits sigReadyReleaseSelf.
    bool isReadyRelease() override { return ready; }
    void stopUpgrade() override { ++stops; }
    QList<QString> seenFiles;
};

// Counts the assertions now held, so a missing release leaves 1 and an extra one gives -1.
class CountingPower : public vn::os::PowerAssertion {
public:
    quint32 preventDisplaySleep(const QString&) override
    {
        ++held;
        // Incremented before it is returned, so the first id is 1 and 0 stays free to mean that
        // nothing is held.
        return ++next;
    }
    void release(quint32 id) override
    {
        if (id)
            --held;
    }
    int held = 0;
    quint32 next = 0;
};

// Builds a manager from fakes only. The callbacks read fileCount_, makeControllers_ and
// controllerReady_ when they run, so a test can change them between two attempts.
class UpgradeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vn::os::PowerAssertion::setInstance(&power_);
        VnUpgradeModule::reset();
        // The folder lies inside the temporary directory and ends with a slash, as FakeService and
        // firmwareFile() append bare names to it.
        const QString folder = cacheDir_.path() + "/firmware/";
        VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
        VnUpgradeModule::registerDependencies(
            [this](DeviceType, bool, QPointer<QNetworkAccessManager>) {
                return std::make_shared<FakeService>(server_);
            },
            [this](DeviceType type) { return std::make_shared<VnUpgradeInfoModel>(type, fileCount_); },
            [](DeviceType, bool) { return QString(); });
        // Made last, once the power instance, the folder and the factories it depends on are in
        // place.
        manager_ = std::make_unique<VnDeviceUpgradeManager>(clock_.clock());
        manager_->setControllerFactory([this](DeviceType) -> BaseDeviceUpgradeController* {
            // Counted before the null return, so a test can see that a controller was asked for
            // even when none was made.
            ++controllersMade_;
            if (!makeControllers_)
                return nullptr;
            lastController_ = new FakeController;
            lastController_->ready = controllerReady_;
            return lastController_;
        });
    }
    void TearDown() override
    {
        // The manager goes first, while the fakes it may still call are alive.
        manager_.reset();
        // No event loop runs here, so objects passed to deleteLater() would otherwise stay until
        // some later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vn::os::PowerAssertion::setInstance(nullptr);
        VnUpgradeModule::reset();
    }
    void answer(VnDeviceRemoteInfo* info)
    {
        // The callback is taken out before it is called, so a query made from inside it can store
        // a new one without being overwritten. A moved-from std::function has no certain value,
        // hence the explicit reset.
        auto cb = std::move(server_.pending);
        server_.pending = nullptr;
        // The manager takes over the record; null stands for a failed query.
        cb(info != nullptr, info);
    }
    QString firmwareFile(const QString& name)
    {
        const QString folder = VnUpgradeModule::firmwareFolder();
        QDir().mkpath(folder);
        QFile f(folder + name);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return folder + name;
    }

    const DeviceType type_ = toDeviceType(0xE1);
    vn::ManualClock clock_{1'700'000'000'000};
    CountingPower power_;
    QTemporaryDir cacheDir_;
    FakeServer server_;
    int fileCount_ = 1;
    bool makeControllers_ = true;
    bool controllerReady_ = true;
    int controllersMade_ = 0;
    // A QPointer turns null when the controller is deleted, so a test can check the deletion
    // without touching freed memory.
    QPointer<FakeController> lastController_;
    // Declared last and so destroyed first, before the clock, power and server objects that it
    // refers to.
    std::unique_ptr<VnDeviceUpgradeManager> manager_;
};

// At 59,999 ms the second query is dropped with a log line; one more millisecond makes 60,000 and
// the next goes out.
TEST_F(UpgradeManagerTest, UnansweredQueryBlocksForSixtySeconds)
{
    QSignalSpy updated(manager_.get(), &VnDeviceUpgradeManager::sigRemoteInfoUpdated);
    vn::test::LogCapture log;
    manager_->queryRemoteVer(type_, false);
    EXPECT_EQ(server_.queries, 1);
    clock_.advance(59'999);
    manager_->queryRemoteVer(type_, false);
    EXPECT_EQ(server_.queries, 1);
    EXPECT_TRUE(log.contains("query remote ver too frequently, ignore! type:"));
    EXPECT_EQ(updated.count(), 0);
    clock_.advance(1);
    manager_->queryRemoteVer(type_, false);
    EXPECT_EQ(server_.queries, 2);
    // Once answered (here: failed), the next one goes out at once.
    answer(nullptr);
    // A failed answer announces nothing, so listeners hear only of records that exist.
    EXPECT_EQ(updated.count(), 0);
    manager_->queryRemoteVer(type_, false);
    EXPECT_EQ(server_.queries, 3);
    EXPECT_TRUE(manager_->getRemoteVer(type_).isEmpty());
    EXPECT_EQ(manager_->cachedRemoteInfo(type_), nullptr);
}

// The running model keeps a plain pointer to its record, so a forced refresh must not delete that
// record. It is set aside until later, while a replaced record that nobody uses is deleted at
// once.
TEST_F(UpgradeManagerTest, ReplacedRecordInUseIsRetiredOthersDeleted)
{
    auto aGone = std::make_shared<bool>(false), bGone = std::make_shared<bool>(false),
         cGone = std::make_shared<bool>(false);
    manager_->queryRemoteVer(type_, false);
    answer(new Record(aGone));
    fileCount_ = 2;  // the model stays incomplete
    // No files are listed and the model wants two, so the upgrade stays open and goes on using
    // record A.
    manager_->startDeviceUpgrade(type_, VnDeviceLocalInfo());
    ASSERT_EQ(manager_->currentModel()->getRemoteInfo(), manager_->cachedRemoteInfo(type_));
    manager_->queryRemoteVer(type_, true);
    answer(new Record(bGone));
    EXPECT_FALSE(*aGone);
    // A was replaced by B but is still the model's record, so it is kept as the one retired entry.
    EXPECT_EQ(manager_->retiredCount(), 1);
    manager_->queryRemoteVer(type_, true);
    answer(new Record(cGone));
    EXPECT_TRUE(*bGone);
    // B was never used by a model and is gone, so the count stays at 1 for A.
    EXPECT_EQ(manager_->retiredCount(), 1);
    // Destroying the manager must free both the retired A and the cached C; TearDown then finds no
    // manager, which is harmless.
    manager_.reset();
    EXPECT_TRUE(*aGone);
    EXPECT_TRUE(*cGone);
}

// During an upgrade even a forced query must not replace the record. The caller is still told
// through the signal, from the cache, and the service sees no second query.
TEST_F(UpgradeManagerTest, ForcedQueryWhileUpgradingIsServedFromCache)
{
    auto gone = std::make_shared<bool>(false);
    manager_->queryRemoteVer(type_, false);
    answer(new Record(gone));
    manager_->onUpgradeStartOrDone(true);
    QSignalSpy updated(manager_.get(), &VnDeviceUpgradeManager::sigRemoteInfoUpdated);
    manager_->queryRemoteVer(type_, true);
    EXPECT_EQ(server_.queries, 1);
    EXPECT_EQ(updated.count(), 1);
}

// A single local file completes a model that takes one, so the controller is made, filled and
// started inside the call.
TEST_F(UpgradeManagerTest, OneFileOfflineStartHandsOffBeforeReturning)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("offline_fic760.img");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is left empty: only its path matters to the fake controller.
    f.close();
    manager_->onUpgradeStartOrDone(true);
    manager_->startDeviceUpgradeOffline(type_, VnDeviceLocalInfo(), path);
    ASSERT_TRUE(lastController_);
    EXPECT_EQ(lastController_->started, 1);
    EXPECT_EQ(lastController_->seenFiles, QList<QString>{path});
    EXPECT_TRUE(manager_->currentModel()->isOfflineMode());
    EXPECT_EQ(manager_->currentModel()->getRemoteInfo(), nullptr);
}

// Several files may fail in one attempt, but the user should hear of it once, and a later attempt
// must be able to report again.
TEST_F(UpgradeManagerTest, OneFailureReportPerAttemptAndNoController)
{
    auto gone = std::make_shared<bool>(false);
    manager_->queryRemoteVer(type_, false);
    answer(new Record(gone));
    fileCount_ = 3;
    // Three results complete the round with two failures; the good file between them must neither
    // repeat the report nor lead to a controller.
    server_.files = {{"a.bin", "fail"}, {"b.bin", "ok"}, {"c.bin", "fail"}};
    QSignalSpy failed(manager_.get(), &VnDeviceUpgradeManager::sigDownloadFailed);
    manager_->onUpgradeStartOrDone(true);
    manager_->startDeviceUpgrade(type_, VnDeviceLocalInfo());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(controllersMade_, 0);
    // Closing the session ends the first attempt.
    manager_->onUpgradeStartOrDone(false);
    // The next attempt reports its own failure: no controller can be made.
    fileCount_ = 1;
    server_.files = {{"b.bin", "ok"}};
    makeControllers_ = false;
    manager_->onUpgradeStartOrDone(true);
    manager_->startDeviceUpgrade(type_, VnDeviceLocalInfo());
    // The file was fine this time and the factory was asked once; its null return is what causes
    // the second report.
    EXPECT_EQ(controllersMade_, 1);
    EXPECT_EQ(failed.count(), 2);
}

// A stopped controller may still be reading the files it was given, so the cache can be emptied
// only after that controller has been deleted.
TEST_F(UpgradeManagerTest, CacheEmptiedOnlyOnceItsControllerIsGone)
{
    auto gone = std::make_shared<bool>(false);
    manager_->queryRemoteVer(type_, false);
    answer(new Record(gone));
    const QString file = firmwareFile("m_fic760.img");
    server_.files = {{"m_fic760.img", "ok"}};
    // Keeps the controller from being released at once when the session closes.
    controllerReady_ = false;
    manager_->onUpgradeStartOrDone(true);
    manager_->startDeviceUpgrade(type_, VnDeviceLocalInfo());
    ASSERT_TRUE(lastController_);
    manager_->onUpgradeStartOrDone(false);
    EXPECT_EQ(lastController_->stops, 1);
    // Runs any deletion already queued, so the next check shows that the file survives because the
    // controller was kept, not because its deletion was still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(file));
    // The controller now says that it is finished; its deletion is queued and happens in the next
    // line, and the files go with it.
    emit lastController_->sigReadyReleaseSelf();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lastController_);
    EXPECT_FALSE(QFile::exists(file));

    // Without a controller the cache is left alone.
    const QString kept = firmwareFile("kept.img");
    // This session opens and closes without starting an upgrade, so no controller exists whose
    // files would need clearing.
    manager_->onUpgradeStartOrDone(true);
    manager_->onUpgradeStartOrDone(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(kept));
}

// The display is kept awake from the opening of a session to its close, and closing also clears
// the waiting-for-restart flag.
TEST_F(UpgradeManagerTest, InhibitorHeldExactlyWhileSessionOpen)
{
    QSignalSpy startDone(manager_.get(), &VnDeviceUpgradeManager::sigStartOrDone);
    EXPECT_EQ(power_.held, 0);
    manager_->onUpgradeStartOrDone(true);
    EXPECT_EQ(power_.held, 1);
    EXPECT_TRUE(manager_->isUpgradeMode());
    manager_->setWaitingRestart(true);
    manager_->onUpgradeStartOrDone(false);
    EXPECT_EQ(power_.held, 0);
    EXPECT_FALSE(manager_->isWaitingRestart());
    // A second close changes nothing and announces nothing.
    manager_->onUpgradeStartOrDone(false);
    EXPECT_EQ(power_.held, 0);
    // One signal for the opening and one for the first close.
    EXPECT_EQ(startDone.count(), 2);
}

// The coordinator with the real signed client against the loopback server.
TEST(UpgradeManagerServer, BadKeyCachesNothingAndGoodFilesReachController)
{
    const QByteArray key = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
    FirmwareServer server(key);
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(VnUpgradeModule::addTrustedCaFile(server.certPath()));
    const QByteArray image = "image of the right model";
    const QString md5 = server.put("files/r_fic760.img", image);
    // Passing both values to one arg() call replaces them in a single pass, so a percent sign
    // inside the address could not be taken for a mark.
    server.put("answers/M.json", QStringLiteral(R"({"code":0,"data":{"display_version":"1.1.0","firmwares":[
        {"group":1,"version":"1.1.0","list":[{"name":"m","url":"%1","md5":"%2"}]}]}})")
                                     .arg(server.url("/files/r_fic760.img"), md5)
                                     .toUtf8());
    QTemporaryDir cache;
    CountingPower power;
    vn::os::PowerAssertion::setInstance(&power);
    VnUpgradeModule::reset();
    const QString folder = cache.path() + "/firmware/";
    VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
    VnUpgradeModule::registerDependencies(
        [](DeviceType t, bool r, QPointer<QNetworkAccessManager> m) {
            return std::make_shared<PostDeviceClientSevice>(t, r, m, false);
        },
        [](DeviceType t) { return std::make_shared<VnUpgradeInfoModel>(t, 1); },
        [&server](DeviceType, bool) { return server.url("/api/v3/firmware/models/M"); });
    // Gets one entry for each controller made; only its length matters, the strings stay empty.
    QList<QString> handed;
    {
        // The inner scope destroys the manager before the power instance is cleared and the
        // temporary folder is removed.
        VnDeviceUpgradeManager manager;
        manager.setControllerFactory([&handed](DeviceType) {
            auto* c = new FakeController;
            QObject::connect(c, &QObject::destroyed, [] {});
            handed.append(QString());
            return c;
        });
        const DeviceType type = toDeviceType(0x137);
        QSignalSpy updated(&manager, &VnDeviceUpgradeManager::sigRemoteInfoUpdated);
        // A key the server does not hold, so the query arrives there and is refused.
        VnUpgradeModule::setSigningKey("00000000000000000000000000000001");
        vn::test::LogCapture log;
        manager.queryRemoteVer(type, false);
        // A failed query emits no signal, so the log line is the only thing to wait for.
        ASSERT_TRUE(log.waitFor("get device upgrade json error!", 20000));
        EXPECT_EQ(server.requests(), QStringList{"POST /api/v3/firmware/models/M"});
        EXPECT_EQ(manager.cachedRemoteInfo(type), nullptr);
        EXPECT_TRUE(updated.isEmpty());
        QSignalSpy failed(&manager, &VnDeviceUpgradeManager::sigDownloadFailed);
        manager.startDeviceUpgrade(type, VnDeviceLocalInfo());
        // With no record cached there is nothing to download, and the failure is reported before
        // the call returns.
        EXPECT_EQ(failed.count(), 1);
        // The folder may be absent or empty, but it must not hold a file.
        EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty());

        VnUpgradeModule::setSigningKey(key);
        // The refused query was answered, so this one goes out at once.
        manager.queryRemoteVer(type, false);
        ASSERT_TRUE(updated.wait(20000));
        EXPECT_EQ(manager.getRemoteVer(type), "1.1.0");
        manager.onUpgradeStartOrDone(true);
        manager.startDeviceUpgrade(type, VnDeviceLocalInfo());
        ASSERT_TRUE(vn::test::waitUntil([&] { return !handed.isEmpty(); }, 20000));
        // The cast is valid because the factory above makes nothing but FakeController objects.
        auto* controller = static_cast<FakeController*>(manager.currentController());
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->started, 1);
        // The file keeps the last part of its address as its name, and the controller receives its
        // full path in the cache folder.
        ASSERT_EQ(controller->seenFiles, QList<QString>{folder + "r_fic760.img"});
        QFile got(folder + "r_fic760.img");
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(), image);
    }
    // The two queries are logged as POST lines; leaving those out shows that the image was fetched
    // exactly once.
    QStringList gets = server.requests().filter("GET");
    EXPECT_EQ(gets, QStringList{"GET /files/r_fic760.img"});
    vn::os::PowerAssertion::setInstance(nullptr);
    VnUpgradeModule::reset();
}

}  // namespace

namespace {

// An offer that lists fewer distinct files than the model takes can never complete the
// set: the attempt fails at once, before any download, and hands nothing off.
TEST(UpgradeManagerServer, OfferWithTooFewFilesFailsBeforeAnyDownload)
{
    const QByteArray key = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
    FirmwareServer server(key);
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(VnUpgradeModule::addTrustedCaFile(server.certPath()));
    const QString md5a = server.put("files/a_fic760.img", "first image");
    const QString md5b = server.put("files/b_ap.bin", "second image");
    const QString a =
        QStringLiteral(R"({"name":"a","url":"%1","md5":"%2"})").arg(server.url("/files/a_fic760.img"), md5a);
    const QString b = QStringLiteral(R"({"name":"b","url":"%1","md5":"%2"})").arg(server.url("/files/b_ap.bin"), md5b);
    const auto group = [](int n, const QString& list) {
        return QStringLiteral(R"({"group":%1,"version":"1.1.0","list":[%2]})").arg(n).arg(list);
    };
    // One offer, given as the JSON of its groups, and whether it must fail for a model that takes
    // two files.
    struct Case {
        const char* what;
        QString groups;
        bool fails;
    };
    // Distinct files are what counts: the same file in groups 1 and 2 is still one of two and
    // fails, while a and b in separate groups make two and pass.
    const Case cases[] = {
        {"no file", group(1, ""), true},
        {"one file of two", group(1, a), true},
        {"one file listed twice", group(1, a) + "," + group(2, a), true},
        {"both files in two groups", group(1, a) + "," + group(2, b), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server serves all four cases, so each one looks only at the log lines added after
        // this point.
        const qsizetype seen = server.requests().size();
        server.put(
            "answers/M.json",
            QStringLiteral(R"({"code":0,"data":{"display_version":"1.1.0","firmwares":[%1]}})").arg(c.groups).toUtf8());
        QTemporaryDir cache;
        CountingPower power;
        vn::os::PowerAssertion::setInstance(&power);
        VnUpgradeModule::reset();
        VnUpgradeModule::setSigningKey(key);
        const QString folder = cache.path() + "/firmware/";
        VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
        VnUpgradeModule::registerDependencies(
            [](DeviceType t, bool r, QPointer<QNetworkAccessManager> m) {
                return std::make_shared<PostDeviceClientSevice>(t, r, m, true);
            },
            [](DeviceType t) { return std::make_shared<VnUpgradeInfoModel>(t, 2); },
            [&server](DeviceType, bool) { return server.url("/api/v3/firmware/models/M"); });
        int handed = 0;
        {
            VnDeviceUpgradeManager manager;
            manager.setControllerFactory([&handed](DeviceType) {
                ++handed;
                return new FakeController;
            });
            const DeviceType type = toDeviceType(0x116);
            QSignalSpy updated(&manager, &VnDeviceUpgradeManager::sigRemoteInfoUpdated);
            manager.queryRemoteVer(type, false);
            ASSERT_TRUE(updated.wait(20000));
            QSignalSpy failed(&manager, &VnDeviceUpgradeManager::sigDownloadFailed);
            manager.onUpgradeStartOrDone(true);
            manager.startDeviceUpgrade(type, VnDeviceLocalInfo());
            if (c.fails) {
                // Checked without waiting, since the failure has to be reported inside
                // startDeviceUpgrade.
                EXPECT_EQ(failed.count(), 1);
            } else {
                // The controller is made only when both downloads have arrived, so this waits for
                // the complete set.
                ASSERT_TRUE(vn::test::waitUntil([&] { return handed == 1; }, 20000));
                EXPECT_EQ(failed.count(), 0);
            }
            manager.onUpgradeStartOrDone(false);
        }
        // Skips the lines of earlier cases and this case's own query, leaving only its downloads.
        const QStringList gets = server.requests().mid(seen).filter("GET");
        if (c.fails) {
            EXPECT_EQ(handed, 0);
            EXPECT_TRUE(gets.isEmpty()) << gets.join(' ').toStdString();
        } else {
            EXPECT_EQ(gets.size(), 2) << gets.join(' ').toStdString();
        }
        // The power object belongs to this turn of the loop, so the global pointer to it is
        // cleared before it goes out of scope.
        vn::os::PowerAssertion::setInstance(nullptr);
        VnUpgradeModule::reset();
    }
}

TEST(UpgradeControllerBase, DeletionClearsItsModelsFilesOnly)
{
    VnUpgradeInfoModel model(toDeviceType(1), 3);
    model.addSendFile("/c/a.bin");
    {
        // A controller that never got a model: it is ready for release, still emits its signal
        // when stopped, and its destruction must leave the other model alone.
        BaseDeviceUpgradeController none;
        QSignalSpy released(&none, &BaseDeviceUpgradeController::sigReadyReleaseSelf);
        EXPECT_TRUE(none.isReadyRelease());
        none.stopUpgradeComplete();
        EXPECT_EQ(released.count(), 1);
    }
    // The path still listed shows that only a controller's own model is cleared.
    EXPECT_EQ(model.getSendFiles().size(), 1);
    {
        BaseDeviceUpgradeController c;
        // From here the controller refers to the model, which is declared outside the block and so
        // is still alive when the controller's destructor empties its list.
        EXPECT_TRUE(c.initUpgradeModel(&model));
    }
    EXPECT_TRUE(model.getSendFiles().isEmpty());
}

}  // namespace
