// The settings view model over a real settings manager (its file read back by Python),
// a hotkey manager on fake neighbours, and the canvas orientation switch.

#include "FakeHotkeyServices.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "GlobalViewModel.h"
#include "HotkeyManager.h"
#include "LanguageManagerV2.h"
#include "ListItemConfig.h"
#include "VnGlobalSignalSlot.h"
#include "VnSimHotkeyBackend.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Re-serialises the file with Python, so the settings are checked by a parser other than Qt's own.
// json.dumps escapes non-ASCII characters, so the process's output encoding does not matter. A
// missing or malformed file leaves standard output empty, and the result is then an empty object.
QJsonObject pythonJson(const QString& path)
{
    QProcess py;
    py.start("python3", {"-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))", path});
    py.waitForFinished(10000);
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Drops labels and item addresses, so an option list can be compared with a literal. The
// comparison is still sensitive to order.
QList<QVariant> values(const QList<ListItemConfig*>& items)
{
    QList<QVariant> v;
    for (ListItemConfig* i : items)
        v << i->value();
    return v;
}

// Members are destroyed in reverse order, so the private home outlives the managers, and the clock
// outlives the settings manager that was given it. Each test declares its fixture before the view
// model, because the view model gets plain pointers to both managers.
struct Fixture {
    vn::test::PrivateHome home;
    vn::ManualClock clock;
    std::unique_ptr<GlobalSettingManage> settings;
    std::shared_ptr<vn::sim::SimHotkeyBackend> sim = std::make_shared<vn::sim::SimHotkeyBackend>();
    std::shared_ptr<FakeHotkeyServices> fake = std::make_shared<FakeHotkeyServices>();
    std::unique_ptr<HotkeyManager> hotkeys;

    Fixture()
    {
        // setPath affects only QSettings objects created afterwards, so it has to come before the
        // managers are built. The same goes for the hotkey backend on the next line, which is
        // process-wide state.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.configHome());
        vn::os::setHotkeyBackend(sim);
        // The 10 here and the clock step in saved() belong together: a longer delay would leave
        // the save pending when the file is read.
        settings = std::make_unique<GlobalSettingManage>(10, clock);
        hotkeys = std::make_unique<HotkeyManager>(HotkeyManager::Options{fake});
    }
    // Puts back the process-wide backend for the next test. The destructor body runs before the
    // members go, so the hotkey manager is destroyed with no simulated backend installed.
    ~Fixture() { vn::os::setHotkeyBackend(nullptr); }

    // The last dependency is a function that tells the free disk space. It stays empty here, and
    // only the free-space test supplies one.
    std::unique_ptr<GlobalViewModel> make()
    {
        return std::make_unique<GlobalViewModel>(GlobalViewModel::Deps{settings.get(), hotkeys.get(), {}});
    }
    // Lets the queued save reach the debouncer and run.
    QJsonObject saved()
    {
        // No event loop runs between the calls of a test, so the queued save is delivered by hand.
        // It must come before the clock moves: time that passes before the debouncer has been
        // asked does not count towards the save.
        QCoreApplication::sendPostedEvents(settings.get());
        clock.advance(10);
        return pythonJson(settings->globalFilePath());
    }
};

}  // namespace

TEST(GlobalViewModel, EachChoiceIsStoredAndComesBack)
{
    Fixture f;
    auto vm = f.make();
    // The key is both the name in the settings file and the label of a failed check. Every value
    // is held as an int, so the one boolean setting is listed as 1.
    struct Case {
        const char* key;
        std::function<void()> change;
        std::function<int()> property;
        int expected;
    };
    const std::vector<Case> cases = {
        {"recordSegDuration", [&] { vm->changeRecordSegDuration(900); }, [&] { return vm->recordSegDurationId(); },
         900},
        {"recordQuality", [&] { vm->changeRecordQuality(2); }, [&] { return vm->recordQualityId(); }, 2},
        {"liveResolution", [&] { vm->changeLiveResolution(3); }, [&] { return vm->liveResolutionId(); }, 3},
        {"liveBitrate", [&] { vm->changeLiveBitrate(3); }, [&] { return vm->liveBitrateId(); }, 3},
        {"themeMode", [&] { vm->changeThemeMode(0); }, [&] { return vm->themeModeId(); }, 0},
        {"landscapeModeTips", [&] { vm->changeLandscapeModeTips(true); }, [&] { return int(vm->landscapeModeTips()); },
         1},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(c.property(), c.expected) << c.key;
        // The detour through QVariant matters for the boolean: QJsonValue::toInt() gives its
        // default of 0 for a JSON true, while a QVariant holding true converts to 1.
        EXPECT_EQ(f.saved()[c.key].toVariant().toInt(), c.expected) << c.key;
    }
    // The space takes the path through the URL conversion with more than plain letters. The test
    // does not create this folder itself.
    const QString folder = f.home.path() + "/Rec Folder";
    vm->applyRecordFilePath(QUrl::fromLocalFile(folder).toString());
    EXPECT_EQ(vm->recordFilePath(), folder);
    EXPECT_EQ(f.saved()["recordFilePath"].toString(), folder);
    vm->applyRecordFilePath("https://example.invalid/x");
    EXPECT_EQ(vm->recordFilePath(), folder) << "a URL without a local path changes nothing";

    // Changing the folder only asks for a picker by signal. The signal carries the current folder
    // as a URL string, so it has to be converted back before it is compared.
    QSignalSpy dir(vm.get(), &GlobalViewModel::sigRequestSelectDirectory);
    vm->changeRecordFilePath();
    ASSERT_EQ(dir.count(), 1);
    EXPECT_EQ(QUrl(dir[0][0].toString()).toLocalFile(), folder);
}

TEST(GlobalViewModel, EqualChoiceSavesNothingAndBadQualityWarns)
{
    Fixture f;
    auto vm = f.make();
    // Flushes whatever building the view model may have queued, so the write count taken next is a
    // settled baseline.
    f.saved();
    const int writes = f.settings->globalFileWrites();
    QSignalSpy seg(vm.get(), &GlobalViewModel::recordSegDurationIdChanged);
    // Passes the current value back in, whatever the default is, so the test does not depend on a
    // particular duration.
    vm->changeRecordSegDuration(vm->recordSegDurationId());
    f.saved();
    EXPECT_EQ(seg.count(), 0);
    EXPECT_EQ(f.settings->globalFileWrites(), writes);

    vn::test::LogCapture log;
    QSignalSpy quality(vm.get(), &GlobalViewModel::recordQualityIdChanged);
    // 3 is one above the 2 that the table test stores successfully, and -1 lies below zero. Both
    // are refused with a warning that quotes the id, and neither causes a signal or a write.
    vm->changeRecordQuality(3);
    vm->changeRecordQuality(-1);
    f.saved();
    EXPECT_EQ(quality.count(), 0);
    EXPECT_EQ(f.settings->globalFileWrites(), writes);
    EXPECT_EQ(log.count("changeRecordQuality invalid id: 3", QtWarningMsg), 1);
    EXPECT_EQ(log.count("changeRecordQuality invalid id: -1", QtWarningMsg), 1);
}

TEST(GlobalViewModel, SystemLanguageAndRetranslationRebuildsThreeLists)
{
    Fixture f;
    // The fallback can be seen only while no language is stored. The view model then reports the
    // system's language and not the stored marker.
    ASSERT_EQ(f.settings->settingInfo().language(), Language_NotChosen);
    auto vm = f.make();
    EXPECT_EQ(vm->languageId(), int(LanguageManagerV2::getLocalLanguage()));
    EXPECT_NE(vm->languageId(), 0);

    // These comparisons fix the order of the entries as well as their values. The languages follow
    // a menu order that is not numeric: 2, 3, 1, 4, 6 and so on.
    EXPECT_EQ(values(vm->recordSegDurationOptions()), (QList<QVariant>{7200, 3600, 1800, 900}));
    EXPECT_EQ(values(vm->liveResolutions()), (QList<QVariant>{2, 3}));
    EXPECT_EQ(vm->liveResolutions().at(0)->label(), "1080P");
    EXPECT_EQ(values(vm->languageOptions()), (QList<QVariant>{2, 3, 1, 4, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14}));

    // Key mode switches without a translation file and announces at once.
    LanguageManagerV2* lm = LanguageManagerV2::getInstance();
    QTranslator translator;
    lm->setQTranslator(&translator);
    lm->setKeyMode(true);
    // Drains what the switch to key mode left queued before the lists are captured and the spies
    // attached, so the counts below come from changeLanguage alone.
    QCoreApplication::processEvents();

    // These copies hold item pointers. After a rebuild the old items may no longer exist, so the
    // checks below compare addresses and never read through the old pointers.
    const auto seg = vm->recordSegDurationOptions();
    const auto quality = vm->recordQualityOptions();
    const auto bits = vm->liveBitOptions();
    const auto res = vm->liveResolutions();
    const auto langs = vm->languageOptions();
    QSignalSpy segSpy(vm.get(), &GlobalViewModel::recordSegDurationOptionsChanged);
    QSignalSpy qualitySpy(vm.get(), &GlobalViewModel::recordQualityOptionsChanged);
    QSignalSpy bitsSpy(vm.get(), &GlobalViewModel::liveBitOptionsChanged);
    QSignalSpy resSpy(vm.get(), &GlobalViewModel::liveResolutionsChanged);
    QSignalSpy langSpy(vm.get(), &GlobalViewModel::languageOptionsChanged);
    vm->changeLanguage(de_DE);
    EXPECT_EQ(vm->languageId(), int(de_DE));
    EXPECT_EQ(segSpy.count(), 1);
    EXPECT_EQ(qualitySpy.count(), 1);
    EXPECT_EQ(bitsSpy.count(), 1);
    // Resolutions and languages keep their very item objects across the language change: no signal
    // comes, and the pointer lists stay equal.
    EXPECT_EQ(resSpy.count(), 0);
    EXPECT_EQ(langSpy.count(), 0);
    EXPECT_NE(vm->recordSegDurationOptions().first(), seg.first());
    EXPECT_NE(vm->recordQualityOptions().first(), quality.first());
    EXPECT_NE(vm->liveBitOptions().first(), bits.first());
    EXPECT_EQ(vm->liveResolutions(), res);
    EXPECT_EQ(vm->languageOptions(), langs);
    EXPECT_EQ(values(vm->recordSegDurationOptions()), (QList<QVariant>{7200, 3600, 1800, 900}));
    // The language manager is a process-wide singleton and the translator is a local of this test,
    // so the manager must let go of it before the function returns. Key mode is switched off so
    // that it does not carry over into later tests.
    lm->setKeyMode(false);
    lm->setQTranslator(nullptr);
    QCoreApplication::processEvents();
}

TEST(GlobalViewModel, MenusAndHotkeySwitches)
{
    Fixture f;
    auto vm = f.make();
    QSignalSpy hub(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::activeMenuChanged);
    // Three calls make two changes: to "device", then to the empty name, which counts as a menu
    // like any other. The repeated empty name returns false and sends nothing to the hub.
    EXPECT_TRUE(vm->changeActiveMenu("device"));
    EXPECT_TRUE(vm->changeActiveMenu(""));
    EXPECT_FALSE(vm->changeActiveMenu(""));
    ASSERT_EQ(hub.count(), 2);
    EXPECT_EQ(hub[1][0].toString(), "");

    QSignalSpy settingMenu(vm.get(), &GlobalViewModel::activeSettingMenuChanged);
    // Both calls return true although only one signal arrives, so here, unlike with
    // changeActiveMenu, a true result does not mean that the menu changed.
    EXPECT_TRUE(vm->changeActiveSettingMenu("AspectRatio"));
    EXPECT_TRUE(vm->changeActiveSettingMenu("Recording"));
    EXPECT_EQ(settingMenu.count(), 1);

    EXPECT_EQ(vm->hotkeyRows().size(), 10);
    // The general switch gates the global one. While it is off, a request for global hotkeys is
    // dropped without a signal, and it is not remembered: after the general switch is back on, the
    // request has to be made again.
    vm->changeHotkeysEnabled(false);
    QSignalSpy global(vm.get(), &GlobalViewModel::globalHotkeysEnabledChanged);
    vm->changeGlobalHotkeysEnabled(true);
    EXPECT_FALSE(vm->globalHotkeysEnabled());
    EXPECT_EQ(global.count(), 0);
    QSignalSpy open(vm.get(), &GlobalViewModel::hotkeysEnabledChanged);
    vm->changeHotkeysEnabled(true);
    EXPECT_EQ(open.count(), 1);
    vm->changeGlobalHotkeysEnabled(true);
    EXPECT_TRUE(vm->globalHotkeysEnabled());
    EXPECT_EQ(global.count(), 1);
    // A new QSettings object reads the stored value, which the fixture's setPath call has directed
    // to the private configuration folder.
    EXPECT_TRUE(QSettings("vantrel", "vantrel_app_studio").value("isGlobalUsedV2").toBool());

    EXPECT_EQ(GlobalViewModel::getDeviceImage(0x00C7), ":res2/data/image/background/device/kessa_device.png");
    EXPECT_EQ(GlobalViewModel::getDeviceImage(0xFFFF), ":res2/data/image/background/device/device_morrin4k.png");
}

// The switch goes through stages: the orientation flags change at once, progress runs from 0.0 to
// 1.0, the animation ends, and after a short delay the setting is stored and the applied flag
// follows.
TEST(GlobalViewModel, PortraitAnimatesThenStoresAndBackFromTheMiddle)
{
    Fixture f;
    auto vm = f.make();
    ASSERT_TRUE(vm->isLandscape());
    ASSERT_EQ(vm->aspectRatioProgress(), 0.0);
    QSignalSpy progress(vm.get(), &GlobalViewModel::aspectRatioProgressChanged);
    QSignalSpy applied(vm.get(), &GlobalViewModel::isPortraitAppliedChanged);
    QSignalSpy stored(f.settings.get(), &GlobalSettingManage::sigAspectRatioChanged);

    // What holds at the moment the animation ends.
    int storedAtEnd = -1;
    // Like the counter above, this starts at -1, a value that no check accepts, so an end of
    // animation that is never observed fails the test.
    double progressAtEnd = -1;
    // The values are sampled inside the signal, because by the time the waiting loop below
    // returns, the delayed store may already have happened.
    const auto probe = QObject::connect(vm.get(), &GlobalViewModel::aspectRatioAnimatingChanged, [&](bool on) {
        if (!on) {
            storedAtEnd = int(stored.count());
            progressAtEnd = vm->aspectRatioProgress();
        }
    });
    vm->changeAspectRatio(AspectRatio_Portrait);
    EXPECT_TRUE(vm->isPortrait());
    EXPECT_FALSE(vm->isLandscape());
    EXPECT_TRUE(vm->aspectRatioAnimating());
    EXPECT_FALSE(vm->isPortraitApplied());
    QTRY_VERIFY_WITH_TIMEOUT(!vm->aspectRatioAnimating(), 5000);
    // The lambda refers to locals that are destroyed before the view model, and the later
    // animations in this test would overwrite the sampled values.
    QObject::disconnect(probe);
    EXPECT_EQ(progressAtEnd, 1.0);
    EXPECT_GE(progress.count(), 2) << "intermediate values on the way";
    EXPECT_EQ(storedAtEnd, 0) << "stored only after the short delay";
    // QSignalSpy::wait() counts only signals that arrive during the call. If the store already
    // came while the loop above was processing events, waiting again would run into the timeout.
    if (stored.isEmpty()) {
        ASSERT_TRUE(stored.wait(5000));
    }
    EXPECT_EQ(f.settings->settingInfo().aspectRatio(), AspectRatio_Portrait);
    EXPECT_TRUE(vm->isPortraitApplied());
    EXPECT_EQ(f.saved()["aspectRatio"].toInt(), 1);

    // Back to landscape, interrupted past the middle by portrait again.
    stored.clear();
    vm->changeAspectRatio(AspectRatio_Landscape);
    // Progress now falls from 1.0 towards 0.0, so 0.6 is met on the way down. The assertion that
    // follows makes sure the animation was caught before its end.
    QTRY_VERIFY_WITH_TIMEOUT(vm->aspectRatioProgress() <= 0.6, 5000);
    ASSERT_TRUE(vm->aspectRatioAnimating());
    // No events are processed between this reading and the new request, so timers cannot move the
    // progress in between.
    const double mid = vm->aspectRatioProgress();
    progress.clear();
    vm->changeAspectRatio(AspectRatio_Portrait);
    QTRY_VERIFY_WITH_TIMEOUT(!vm->aspectRatioAnimating(), 5000);
    ASSERT_FALSE(progress.isEmpty());
    // With mid at 0.58, for example, an animation that began again from 0.0 would first report a
    // value near 0 and fail here. The small tolerance absorbs rounding.
    EXPECT_GE(progress.first().at(0).toDouble(), mid - 1e-9) << "restarted from where it was";
    EXPECT_EQ(vm->aspectRatioProgress(), 1.0);
    EXPECT_EQ(stored.count(), 0) << "the interrupted landscape switch never applied";
    EXPECT_EQ(f.settings->settingInfo().aspectRatio(), AspectRatio_Portrait);
    EXPECT_TRUE(vm->isPortrait());
}

TEST(GlobalViewModel, AlreadyAtTargetStoresAtOnce)
{
    Fixture f;
    auto vm = f.make();
    QSignalSpy animating(vm.get(), &GlobalViewModel::aspectRatioAnimatingChanged);
    QSignalSpy stored(f.settings.get(), &GlobalSettingManage::sigAspectRatioChanged);
    // A stored portrait with the progress still at 0.0: landscape is "already there".
    f.settings->updateAspectRatio(AspectRatio_Portrait, false);
    // Forces a state in which the stored orientation and the progress disagree. The target is
    // judged by the progress: landscape means 0.0, which is already reached, so there is neither
    // an animation nor a delay.
    vm->setAspectRatioProgress(0.0);
    stored.clear();
    vm->changeAspectRatio(AspectRatio_Landscape);
    EXPECT_EQ(animating.count(), 0);
    ASSERT_EQ(stored.count(), 1) << "stored synchronously";
    EXPECT_TRUE(vm->isLandscape());

    // An unknown value heads for 0.0 and sets neither flag.
    vm->changeAspectRatio(7);
    EXPECT_FALSE(vm->isLandscape());
    EXPECT_FALSE(vm->isPortrait());
}

TEST(GlobalViewModel, QuittingFlagSignalsOnce)
{
    Fixture f;
    auto vm = f.make();
    QSignalSpy quitting(vm.get(), &GlobalViewModel::appQuittingChanged);
    vm->setAppQuitting(true);
    vm->setAppQuitting(true);
    EXPECT_EQ(quitting.count(), 1);
}

// --- log archives ---

namespace {

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
// calling test. An age of 0 keeps the modification time of the write itself.
void writeFile(const QString& path, const QByteArray& bytes, int ageSeconds = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    // The age is set on a reopened file, after the close has flushed the content, since a later
    // write would renew the modification time. ReadWrite is used because WriteOnly alone would
    // truncate the file.
    if (ageSeconds) {
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
}

// Names in the archive as Python's zipfile sees them, after its integrity test.
QStringList zipNames(const QString& zip)
{
    QProcess py;
    py.start("python3", {"-c",
                         "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                         "print('\\n'.join(z.namelist()))",
                         zip});
    py.waitForFinished(10000);
    // testzip() returns None when every entry passes its checksum, so a damaged or missing archive
    // trips the assert and Python exits with an error. The marker then shows up in the failed
    // comparison as a list of one name.
    if (py.exitCode() != 0)
        return {QStringLiteral("<bad zip>")};
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A log tree with every kind of file and some that must stay out.
void makeLogTree(const QString& log)
{
    // The log path must end with a slash, since names are appended directly. "b" is written before
    // "a", while the archive is expected to list them by name.
    writeFile(log + "VNSTUDIO_b.log", "b");
    writeFile(log + "VNSTUDIO_a.log", "a");
    writeFile(log + "other.log", "x");
    writeFile(log + "vcam/VNSTUDIO_vcam1.log", "v");
    writeFile(log + "retouch-filter/beautySDK.log", "r0");
    writeFile(log + "retouch-filter/beautySDK_2.log", "r2");
    writeFile(log + "retouch-filter/beautySDK_3.log", "r3");
    // Four dated files compete for three places. The archive takes 04, 03 and 02 in that order and
    // leaves out 01.
    for (const char* n : {"2026-01-01.txt", "2026-01-02.txt", "2026-01-03.txt", "2026-01-04.txt"})
        writeFile(log + "obs/" + n, n);
    const QString crash = GlobalViewModel::getCrashLogPath();
    // The ages decide which three reports are kept: 100, 200 and 300 seconds get in, 400 does not.
    // Other_5 is the newest of all but has the wrong prefix, so names must be filtered before the
    // cut to three, or it would push out VANTREL_2.
    writeFile(crash + "/VANTREL_1.crash", "c1", 400);
    writeFile(crash + "/VANTREL_2.ips", "c2", 300);
    writeFile(crash + "/VANTREL_3.diag", "c3", 200);
    writeFile(crash + "/VANTREL_4.crash", "c4", 100);
    writeFile(crash + "/Other_5.crash", "o5", 10);
}

}  // namespace

TEST(GlobalViewModelLogs, DownloadGathersTheTreeAndSavesWithoutLoss)
{
    Fixture f;
    // The path is asked for once the fixture's private home exists, and the tree is written before
    // the download starts to gather it.
    const QString log = FileStoreManager::getLogPath();
    makeLogTree(log);
    auto vm = f.make();
    QSignalSpy ready(vm.get(), &GlobalViewModel::sigLogZipReady);
    QSignalSpy failed(vm.get(), &GlobalViewModel::sigLogZipFailed);
    vm->downloadLogZip();
    vm->downloadLogZip();  // ignored while the first runs
    EXPECT_TRUE(vm->isDownloadingLog());
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_FALSE(vm->isDownloadingLog());
    EXPECT_EQ(failed.count(), 0);
    // Lets pending events run, so a second archive's signal that is already queued would show up
    // in the count.
    QTest::qWait(0);
    EXPECT_EQ(ready.count(), 1);
    const QString zip = ready[0][0].toString();
    EXPECT_EQ(vm->logZipTempPath(), zip);
    EXPECT_TRUE(QFileInfo(zip).fileName().startsWith("VANTREL_STUDIO_Logs_"));
    EXPECT_EQ(QFileInfo(zip).absolutePath() + "/", log);
    // Entries are stored flat, without their folders, and in a fixed order of groups: 2 main logs,
    // 1 from vcam, 2 from retouch-filter, 3 from obs and 3 crash reports, 11 in all.
    EXPECT_EQ(zipNames(zip), (QStringList{"VNSTUDIO_a.log", "VNSTUDIO_b.log", "VNSTUDIO_vcam1.log", "beautySDK.log",
                                          "beautySDK_2.log", "2026-01-04.txt", "2026-01-03.txt", "2026-01-02.txt",
                                          "VANTREL_4.crash", "VANTREL_3.diag", "VANTREL_2.ips"}));

    // Saving onto an existing file replaces it; the archive leaves the log folder.
    const QString dest = f.home.path() + "/saved.zip";
    writeFile(dest, "old content");
    // The bytes have to be read before saving, because saving removes the archive from its
    // temporary place.
    const QByteArray archive = [&] {
        QFile z(zip);
        z.open(QIODevice::ReadOnly);
        return z.readAll();
    }();
    vm->saveLogZipTo(QUrl::fromLocalFile(dest).toString());
    QFile saved(dest);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), archive);
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(vm->logZipTempPath().isEmpty());
    vn::test::LogCapture capture;
    // The first save cleared the temporary path, so there is nothing left to save. The call only
    // logs that it was aborted and does not send the failure signal.
    vm->saveLogZipTo(QUrl::fromLocalFile(dest).toString());
    EXPECT_TRUE(capture.contains("[Feedback] Save log zip aborted"));
    EXPECT_EQ(failed.count(), 0);

    // Onto its own path: the archive stays.
    vm->downloadLogZip();
    ASSERT_TRUE(ready.wait(10000));
    const QString again = ready.last()[0].toString();
    // Source and destination are the same file here. Removing the destination first, as replacing
    // a file would need, would destroy the only copy, so all 11 entries must still be readable.
    vm->saveLogZipTo(QUrl::fromLocalFile(again).toString());
    EXPECT_EQ(zipNames(again).size(), 11);
    EXPECT_TRUE(vm->logZipTempPath().isEmpty());
}

TEST(GlobalViewModelLogs, FailuresAndTheFreeSpaceFloor)
{
    struct Case {
        bool files;
        qint64 freeBytes;
        QString error;  // empty: an archive is built
    };
    // The floor is inclusive: 67108864 bytes, which is 64 * 1024 * 1024, is enough, and one byte
    // less is not. The first case has ample space, so its error can come only from the lack of log
    // files.
    const std::vector<Case> cases = {
        {false, 1LL << 40, "PermissionDenied"},
        {true, 67108863, "NotEnoughDiskSpace"},
        {true, 67108864, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the log file of one case out of the next.
        Fixture f;
        const QString log = FileStoreManager::getLogPath();
        if (c.files)
            writeFile(log + "VNSTUDIO_x.log", "x");
        GlobalViewModel vm({f.settings.get(), f.hotkeys.get(), [&c](const QString&) { return c.freeBytes; }});
        QSignalSpy ready(&vm, &GlobalViewModel::sigLogZipReady);
        QSignalSpy failed(&vm, &GlobalViewModel::sigLogZipFailed);
        vm.downloadLogZip();
        // Waits on the state and not on a signal, since either outcome may come, and one sent
        // during the call itself would be missed by a spy's wait.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isDownloadingLog(), 10000);
        if (c.error.isEmpty()) {
            EXPECT_EQ(ready.count(), 1) << c.freeBytes;
            EXPECT_EQ(failed.count(), 0);
        } else {
            ASSERT_EQ(failed.count(), 1) << c.freeBytes;
            EXPECT_EQ(failed[0][0].toString(), c.error);
            EXPECT_EQ(ready.count(), 0);
        }
    }
}

TEST(GlobalViewModelLogs, ZipOfUnreadableFilesIsRemoved)
{
    vn::test::PrivateHome home;
    const QString zip = home.path() + "/out.zip";
    // When no input can be read, the result is an empty path and no empty archive is left behind.
    EXPECT_TRUE(GlobalViewModel::zipFiles({home.path() + "/missing.log"}, zip).isEmpty());
    EXPECT_FALSE(QFile::exists(zip));
    // Two files of the same name are both kept.
    writeFile(home.path() + "/a/same.log", "1");
    writeFile(home.path() + "/b/same.log", "2");
    EXPECT_EQ(GlobalViewModel::zipFiles({home.path() + "/a/same.log", home.path() + "/b/same.log"}, zip), zip);
    EXPECT_EQ(zipNames(zip), (QStringList{"same.log", "same.log"}));
}

TEST(GlobalViewModelLogs, TextOperations)
{
    Fixture f;
    auto vm = f.make();
    // Oracle: Python's unicodedata categories.
    const QString input = QStringLiteral("a.b-c_d@e+f$g=h^i\tj\nk\r 9é中ℌ😀\u0301\u00B2\u02B0");
    // The oracle works on UTF-16 units, as QString does, so the emoji's two surrogates are both
    // dropped. U+210C is a letter but falls in the excluded range 2100 to 214F. Tab, line feed and
    // carriage return are kept although they are control characters. The combining accent, the
    // superscript two and the modifier letter belong to categories that are not listed.
    QProcess py;
    py.start("python3",
             {"-c", "import sys,unicodedata\ns=sys.stdin.read()\nok={'Nd','Zs','Lu','Ll','Lt','Lo','Pc','Pd',"
                    "'Ps','Pe','Pi','Pf','Po'}\nu=s.encode('utf-16-le')\nunits=[int.from_bytes(u[i:i+2],'little')"
                    " for i in range(0,len(u),2)]\nout=''.join(chr(c) for c in units if not 0x2100<=c<=0x214F and "
                    "(c in (9,10,13) or (not 0xD800<=c<=0xDFFF and unicodedata.category(chr(c)) in ok)))\n"
                    "sys.stdout.buffer.write(out.encode('utf-8'))"});
    py.write(input.toUtf8());
    // The script reads until end of input, so without closing the channel it would wait until the
    // timeout.
    py.closeWriteChannel();
    py.waitForFinished(10000);
    const QString expected = QString::fromUtf8(py.readAllStandardOutput());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(GlobalViewModel::filterSpecialCharacters(input), expected);
    // The plus sign is a mathematical symbol and goes, while @ and the dot count as punctuation
    // and stay.
    EXPECT_EQ(GlobalViewModel::filterSpecialCharacters("user+tag@example.com"), "usertag@example.com");

    EXPECT_EQ(vm->getFileSize("https://example.invalid/a.png"), -1);
    const QString file = f.home.path() + "/t.txt";
    writeFile(file, "h\xC3\xA9llo");
    // The size is in bytes: é takes two in UTF-8, so the five characters make 6.
    EXPECT_EQ(vm->getFileSize(QUrl::fromLocalFile(file).toString()), 6);
    EXPECT_EQ(vm->readTextFile(QUrl::fromLocalFile(file).toString()), QStringLiteral("héllo"));
    EXPECT_TRUE(vm->readTextFile(f.home.path() + "/none.txt").isNull());

    EXPECT_EQ(vm->collectDeviceInfo(), "[]");
    const QJsonObject sys = QJsonDocument::fromJson(vm->collectSystemInfo().toUtf8()).object();
    EXPECT_EQ(sys["studio_version"].toString(), vm->appVersion());
    EXPECT_EQ(sys["system_version"].toString(), QSysInfo::productType() + QSysInfo::productVersion());
}

namespace {

// The German texts of `keys` as Python's XML reader finds them in the translation source.
QStringList germanTexts(const QStringList& keys)
{
    // Prints one line per key in the order asked, blank for an unknown key, so positions match the
    // input. Empty parts are kept for that reason, and the final newline adds one more empty
    // element, which is why the caller checks for at least two.
    QProcess py;
    py.start("python3", QStringList{"-c",
                                    "import sys, xml.etree.ElementTree as E\n"
                                    "t = {m.findtext('source'): m.findtext('translation') "
                                    "for m in E.parse(sys.argv[1]).iter('message')}\n"
                                    "print('\\n'.join(t.get(k, '') for k in sys.argv[2:]))",
                                    QStringLiteral(VN_TS_DIR "/VANTRELSTUDIO_de_DE.ts")} +
                            keys);
    py.waitForFinished(10000);
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n');
}

}  // namespace

// The network-class codes read "PleaseCheckNetwork" in the loaded language; a code with
// no text of its own reads "SendFailed".
TEST(GlobalViewModelFeedback, ErrorTextsFollowTheLoadedTranslation)
{
    const QStringList german = germanTexts({"PleaseCheckNetwork", "SendFailed"});
    ASSERT_GE(german.size(), 2);
    ASSERT_FALSE(german[0].isEmpty());
    ASSERT_FALSE(german[1].isEmpty());
    QTranslator de;
    ASSERT_TRUE(de.load(QStringLiteral("VANTRELSTUDIO_de_DE.qm"), QStringLiteral(VN_QM_DIR)));
    QCoreApplication::installTranslator(&de);
    for (int code : {3, 4, 7, 8, 99})
        EXPECT_EQ(GlobalViewModel::feedbackErrorMessage(code), german[0]) << code;
    EXPECT_EQ(GlobalViewModel::feedbackErrorMessage(987654), german[1]);
    QCoreApplication::removeTranslator(&de);
    // With the translator gone, code 4 has no text of its own any more, so it too falls back to
    // the SendFailed key, shown as it stands.
    EXPECT_EQ(GlobalViewModel::feedbackErrorMessage(4), "SendFailed");
}
