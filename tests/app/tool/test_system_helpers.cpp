/*
 * Checks the helpers that touch the operating system: the vcam log link, camera and microphone
 * permission, the palette and the open-file limit. The link tests work on real folders and
 * symlinks in a temporary tree, while the permission tests swap in a simulated capture backend and
 * recording callbacks. Those replacements hold for the whole process, so small scope objects
 * install them on construction and undo them on destruction. Denial alerts come through the event
 * loop, so a test has to call processEvents before it looks at them. The limit test changes the
 * real limit of the process and puts it back at the end.
 */
#include "CameraPermissionHelper.h"
#include "MacSystemConfig.h"
#include "MediaPermissionTool.h"
#include "OpenFileLimit.h"
#include "VcamLogLink.h"
#include "VnSimCapture.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vn::os::capture;

namespace {

// A temporary tree for one test. The log folder exists from the start, the group folder and the
// link do not, so a test adds just the state that ensureLink should find. logDir ends in a slash,
// which is why names are appended to it directly.
struct LinkTree {
    QTemporaryDir tmp;
    QString logDir, groupLogDir, link;
    LinkTree()
    {
        logDir = tmp.path() + "/Logs/VANTREL STUDIO/";
        groupLogDir = tmp.path() + "/group/Logs/vcam";
        QDir().mkpath(logDir);
        link = logDir + "vcam";
    }
};

// Installs a new simulated backend for one scope. setCaptureBackend returns the backend it
// replaces, and the destructor puts that one back, so scopes in a loop do not affect each other.
struct SimScope {
    std::shared_ptr<SimCaptureBackend> backend = std::make_shared<SimCaptureBackend>();
    std::shared_ptr<CaptureBackend> previous;
    SimScope() { previous = setCaptureBackend(backend); }
    ~SimScope() { setCaptureBackend(previous); }
};

// Takes the place of the alert window and of the settings opener. An alert is stored and then
// answered at once with the button index in answer: 1, the default, is the cancel button, and 0 is
// the one that opens the settings.
struct AlertRecorder {
    struct Alert {
        QString title, message;
        QStringList buttons;
    };
    QList<Alert> alerts;
    int answer = 1;
    int opened = 0;
    AlertRecorder()
    {
        CameraPermissionHelper::setAlertPresenter(
            [this](const QString& t, const QString& m, const QStringList& b, std::function<void(int)> chosen) {
                alerts.append({t, m, b});
                chosen(answer);
            });
        CameraPermissionHelper::setSettingsOpener([this] { ++opened; });
    }
    // Both callbacks capture this, so they have to be replaced before the recorder goes away; a
    // later alert would otherwise write into a destroyed object.
    ~AlertRecorder()
    {
        CameraPermissionHelper::setAlertPresenter({});
        CameraPermissionHelper::setSettingsOpener({});
    }
};

}  // namespace

TEST(VcamLogLink, MissingEntryGetsTheLinkAndTheGroupFolder)
{
    LinkTree t;
    // The last argument is the millisecond stamp for the name of an entry that has to be set
    // aside. Nothing occupies the link's place here, so no such name comes up.
    ASSERT_TRUE(vcam_log_link::ensureLink(t.logDir, t.groupLogDir, 1700000000123));
    EXPECT_TRUE(QFileInfo(t.groupLogDir).isDir());
    EXPECT_EQ(QFileInfo(t.link).symLinkTarget(), t.groupLogDir);
    EXPECT_EQ(QFile::symLinkTarget(t.link), QDir::cleanPath(t.groupLogDir));
}

TEST(VcamLogLink, RightLinkAbsoluteOrRelativeIsLeftAlone)
{
    for (const bool relative : {false, true}) {
        LinkTree t;
        QDir().mkpath(t.groupLogDir);
        // Both spellings name the right folder but differ as text from groupLogDir: one is
        // relative, the other has a trailing slash. A plain string comparison would take either
        // for a wrong link.
        const QString target = relative ? QDir(t.logDir).relativeFilePath(t.groupLogDir) : t.groupLogDir + "/";
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(t.link).constData()), 0);
        struct stat before {};
        ::lstat(QFile::encodeName(t.link).constData(), &before);
        EXPECT_TRUE(vcam_log_link::ensureLink(t.logDir, t.groupLogDir, 1));
        char buf[4096];
        // readlink gives the stored text unresolved and without a closing null, so n has to bound
        // the string. Qt's symLinkTarget would return an absolute path and hide a change of
        // spelling.
        const ssize_t n = ::readlink(QFile::encodeName(t.link).constData(), buf, sizeof buf);
        EXPECT_EQ(QFile::decodeName(QByteArray(buf, int(n))), target) << "link rewritten";
        struct stat after {};
        ::lstat(QFile::encodeName(t.link).constData(), &after);
        // A link removed and made again with the same text would pass the check above; the inode
        // number is compared to notice that too.
        EXPECT_EQ(before.st_ino, after.st_ino);
    }
}

TEST(VcamLogLink, WrongOrBrokenLinkIsReplaced)
{
    for (const char* other : {"/elsewhere", "/does/not/exist"}) {
        LinkTree t;
        QDir().mkpath(t.tmp.path() + other);
        ASSERT_TRUE(QFile::link(t.tmp.path() + other, t.link));
        EXPECT_TRUE(vcam_log_link::ensureLink(t.logDir, t.groupLogDir, 1));
        EXPECT_EQ(QFile::symLinkTarget(t.link), QDir::cleanPath(t.groupLogDir));
        // The condition matters for the first name alone: replacing a link must not remove the
        // folder it pointed to. For the second name the right-hand side is already true.
        EXPECT_TRUE(QFileInfo::exists(t.tmp.path() + "/elsewhere") || QString(other) != "/elsewhere");
    }
}

TEST(VcamLogLink, RealFolderOrFileIsSetAsideUnderTheFirstFreeName)
{
    LinkTree t;
    // A real folder sits where the link belongs. The file put inside lets the test follow the
    // content to its new name.
    QDir().mkpath(t.link);
    QFile f(t.link + "/old.log");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The millisecond name and its first counter are taken.
    QDir().mkpath(t.logDir + "vcam-legacy-1700000000123");
    // One name is taken by a folder and this one by a file, as either kind makes a name unusable.
    // The plain stamp and "-1" are passed over, so "-2" is the first free name.
    QFile taken(t.logDir + "vcam-legacy-1700000000123-1");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    ASSERT_TRUE(vcam_log_link::ensureLink(t.logDir, t.groupLogDir, 1700000000123));
    EXPECT_TRUE(QFileInfo(t.link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(t.logDir + "vcam-legacy-1700000000123-2/old.log"));

    // A plain file in the link's place goes the same way.
    LinkTree u;
    QFile plain(u.link);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(vcam_log_link::ensureLink(u.logDir, u.groupLogDir, 42));
    // With stamp 42 nothing is in the way, so the name gets no counter. isFile shows that the
    // entry was moved as it was, not turned into a folder.
    EXPECT_TRUE(QFileInfo(u.logDir + "vcam-legacy-42").isFile());
}

TEST(VcamLogLink, UnavailableContainerOrLogFolder)
{
    LinkTree t;
    // An override that holds a null string means there is no container, which is different from
    // std::nullopt further down, which removes the override. The directory is then empty and no
    // link may be made.
    vcam_log_link::setGroupContainerOverride(QString());
    EXPECT_EQ(vcamAppGroupLogDirectory(), "");
    EXPECT_FALSE(ensureVcamLogDirectoryLink(t.logDir));
    EXPECT_FALSE(QFileInfo(t.link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(t.link));

    vcam_log_link::setGroupContainerOverride(t.tmp.path() + "/group");
    EXPECT_EQ(vcamAppGroupLogDirectory(), t.tmp.path() + "/group/Logs/vcam");
    EXPECT_FALSE(ensureVcamLogDirectoryLink(""));
    // The log folder itself is not created here.
    EXPECT_FALSE(ensureVcamLogDirectoryLink(t.tmp.path() + "/no-such-log-folder/"));
    EXPECT_TRUE(ensureVcamLogDirectoryLink(t.logDir));
    // The override is global, so it is removed before the default path is checked and before other
    // tests run.
    vcam_log_link::setGroupContainerOverride(std::nullopt);

    // The default path is built from the data home, so a private one makes the expected value
    // independent of the account running the test.
    vn::test::PrivateHome home;
    EXPECT_EQ(vcamAppGroupLogDirectory(), home.dataHome() + "/group.vantrel.studio/Logs/vcam");
}

TEST(CameraPermission, StatusTable)
{
    // userAnswer counts in the NotDetermined rows, where the user is asked. In the other rows it
    // is the opposite of expected, so a helper that took the user's answer there would fail.
    const struct {
        AuthorizationStatus status;
        bool userAnswer;
        bool expected;
        int alerts;
    } cases[] = {
        {AuthorizationStatus::Authorized, false, true, 0},
        {AuthorizationStatus::Denied, true, false, 1},
        {AuthorizationStatus::Restricted, true, false, 1},
        {AuthorizationStatus::NotDetermined, true, true, 0},
        {AuthorizationStatus::NotDetermined, false, false, 1},
    };
    for (const auto& c : cases) {
        SimScope sim;
        AlertRecorder rec;
        sim.backend->setCameraAuthorization(c.status);
        sim.backend->setRequestAnswer(c.userAnswer);
        int calls = 0;
        // Starts as the opposite of the expected value, so a callback that did not run cannot pass
        // by chance.
        bool answer = !c.expected;
        CameraPermissionHelper::requestCameraPermission([&](bool g) {
            ++calls;
            answer = g;
        });
        // Decided at once; the alert only queued.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(rec.alerts.isEmpty());
        // The system is asked only while the status is undetermined; a settled status is answered
        // without a request.
        EXPECT_EQ(sim.backend->requestCount(), c.status == AuthorizationStatus::NotDetermined ? 1 : 0);
        QCoreApplication::processEvents();
        // ASSERT rather than EXPECT, because the first alert is read right after and must exist.
        ASSERT_EQ(rec.alerts.size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(rec.alerts[0].title, "VANTREL STUDIO");
            EXPECT_EQ(rec.alerts[0].message,
                      QStringLiteral("相机访问已被拒绝。\n请前往「系统设置 > 隐私与安全性 > 相机」，开启访问权限后重启应用。"));
            EXPECT_EQ(rec.alerts[0].buttons, QStringList({"打开系统设置", "取消"}));
            EXPECT_EQ(rec.opened, 0);  // the second button only closes
        }
    }
}

TEST(CameraPermission, DeferredAnswerAndEmptyCallback)
{
    SimScope sim;
    AlertRecorder rec;
    rec.answer = 0;
    sim.backend->setCameraAuthorization(AuthorizationStatus::NotDetermined);
    // The second argument holds the refusal back until answerPendingRequests, like a user who has
    // not yet answered the prompt.
    sim.backend->setRequestAnswer(false, true);
    int calls = 0;
    CameraPermissionHelper::requestCameraPermission([&](bool) { ++calls; });
    CameraPermissionHelper::requestCameraPermission({});  // empty: never called, no crash
    EXPECT_EQ(calls, 0);
    sim.backend->answerPendingRequests();
    EXPECT_EQ(calls, 1);
    QCoreApplication::processEvents();
    // Two requests give two alerts, so the refusal is shown even for the request whose callback
    // was empty.
    EXPECT_EQ(rec.alerts.size(), 2);
    EXPECT_EQ(rec.opened, 2);  // the first button opens the settings

    // Called directly, the alert takes the caller's title and message unchanged and still waits
    // for the event loop.
    CameraPermissionHelper::showPermissionDeniedAlert("T", "M");
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.alerts.last().title, "T");
    EXPECT_EQ(rec.alerts.last().message, "M");
}

TEST(CameraPermission, MicrophoneAndLinuxGrants)
{
    // An undetermined microphone status counts as permitted, unlike a denial or a restriction.
    const struct {
        AuthorizationStatus s;
        bool ok;
    } cases[] = {{AuthorizationStatus::Authorized, true},
                 {AuthorizationStatus::NotDetermined, true},
                 {AuthorizationStatus::Denied, false},
                 {AuthorizationStatus::Restricted, false}};
    for (const auto& c : cases) {
        SimScope sim;
        sim.backend->setMicrophoneAuthorization(c.s);
        EXPECT_EQ(MacPermissionUtil::checkMicrophonePermission(), c.ok);
    }
    // The platform's own layer grants both.
    EXPECT_TRUE(MacPermissionUtil::checkMicrophonePermission());
    bool granted = false;
    // granted is read straight after the call with no events processed, so the answer has to come
    // before the call returns.
    CameraPermissionHelper::requestCameraPermission([&](bool g) { granted = g; });
    EXPECT_TRUE(granted);
}

TEST(SystemConfig, AppearanceSwitchesThePalette)
{
    MacSystemConfig::configAppearance(true);
    const QColor dark = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255. A dark window colour alone would not do: the text has to be
    // light as well, or it could not be read on it.
    EXPECT_LT(dark.lightness(), 80);
    EXPECT_GT(QGuiApplication::palette().color(QPalette::WindowText).lightness(), 180);
    MacSystemConfig::configAppearance(false);
    EXPECT_GT(QGuiApplication::palette().color(QPalette::Window).lightness(), dark.lightness());
}

TEST(MediaPermission, StatusTableAndPanes)
{
    // The numbers are cast to the status type, so 7 and -1 match no named value. They have to be
    // refused and logged as unknown.
    const struct {
        int status;
        bool ok;
        const char* word;
    } cases[] = {{0, true, "notDetermined"}, {1, false, "restricted"}, {2, false, "denied"},
                 {3, true, "authorized"},    {7, false, "unknown"},    {-1, false, "unknown"}};
    for (const auto& c : cases) {
        SimScope sim;
        sim.backend->setCameraAuthorization(static_cast<AuthorizationStatus>(c.status));
        sim.backend->setMicrophoneAuthorization(static_cast<AuthorizationStatus>(c.status));
        vn::test::LogCapture log;
        EXPECT_EQ(MediaPermissionTool::checkCameraPermission(), c.ok) << c.status;
        EXPECT_EQ(MediaPermissionTool::checkMicrophonePermission(), c.ok) << c.status;
        EXPECT_EQ(MacPermissionUtil::checkMicrophonePermission(), c.ok) << c.status;
        const QString word = QString::fromLatin1(c.word);
        if (word == QLatin1String("unknown")) {
            // Each of the three checks above logs its status once. Known words split into one
            // video line and two audio lines, as both microphone checks write one.
            EXPECT_EQ(log.count(word), 3) << log.messages().join('\n').toStdString();
        } else {
            EXPECT_EQ(log.count(QStringLiteral("video ") + word), 1);
            EXPECT_EQ(log.count(QStringLiteral("audio ") + word), 2);
        }
    }
    EXPECT_EQ(MediaPermissionTool::cameraPermissionURL(), MediaPermissionTool::cameraPermissionURL());
    EXPECT_EQ(MediaPermissionTool::cameraPermissionURL().toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"));
    EXPECT_TRUE(
        MediaPermissionTool::microphonePermissionURL().toString().endsWith(QStringLiteral("Privacy_Microphone")));
}

TEST(OpenFileLimit, RaisedToTheHardLimitWithinTheBoundAndNeverLowered)
{
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    // The rows below set soft limits of up to 600, and setrlimit refuses a soft limit above the
    // hard one.
    ASSERT_GE(own.rlim_max, rlim_t(1024));
    const rlim_t hard = own.rlim_max;
    // With a hard limit of 4096, the first bound is 4097 and the hard limit wins; in the second
    // row the bound 512 wins; in the third, 600 is already above the bound and stays. For an
    // unlimited hard limit adding one would wrap around, so 4096 serves as bound and result.
    const struct {
        rlim_t soft, bound, expected;
    } cases[] = {{256, hard == RLIM_INFINITY ? 4096 : hard + 1, hard == RLIM_INFINITY ? 4096 : hard},
                 {256, 512, 512},
                 {600, 512, 600}};
    vn::test::LogCapture log;
    for (const auto& c : cases) {
        // Starts from the process's own values and changes the soft limit alone. An ordinary
        // process cannot raise its hard limit again once it is lowered.
        rlimit l = own;
        l.rlim_cur = c.soft;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &l), 0);
        const vn::OpenFileLimit r = vn::raiseOpenFileLimit(c.bound);
        rlimit now{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(now.rlim_cur, c.expected) << c.soft << " " << c.bound;
        EXPECT_EQ(r.after, c.expected);
        EXPECT_EQ(r.before, c.soft);
    }
    // One capture spans all the rows, so the count also shows that the raise from 256 to 512 was
    // logged once.
    EXPECT_EQ(log.count("open-file limit: 512 (was 256, hard "), 1);
    // The limit belongs to the process, so later tests would otherwise run with the 600 of the
    // last row.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
}
