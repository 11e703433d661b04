// The camera extension installer: the start-up decision over a fake service (the
// version order checked against sort -V), and the real extension program brought up in
// a private home and runtime folder.

#include "CameraExtensionProgram.h"
#include "VcamAppFixture.h"
#include "VcamSocket.h"
#include "VnChildProcess.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <thread>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

CameraExtensionProperties props(const char* build, const char* marketing, bool enabled = true)
{
    return {QString::fromLatin1(build), QString::fromLatin1(marketing), enabled};
}

// Runs the blocking decision on a thread of its own while this one serves the answers.
struct Decision {
    // True when an activation was requested and went through. False with no error means there was
    // nothing to do.
    bool result = false;
    std::optional<CameraExtensionError> error;
};
// The decision blocks until its answers arrive, and those are delivered on the calling thread.
// Joining straight away would therefore stop both, so this waits on a flag first and joins after.
Decision decide(VirtualCameraExtension& ext)
{
    Decision d;
    std::atomic<bool> done{false};
    std::thread t([&] {
        d.result = ext.installOrUpdateIfNeeded(&d.error);
        // Set last, so result and error are complete once the flag is seen.
        done.store(true);
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 20000));
    t.join();
    return d;
}

}  // namespace

TEST(CameraExtensionDecision, Table)
{
    struct Case {
        const char* name;
        std::vector<CameraExtensionProperties> installed;
        CameraExtensionProperties embedded;
        bool result;
        int activations;
        // Part of the log line that must appear exactly once; it tells apart cases with the same
        // result and count.
        const char* line;
    };
    // The build version decides first: 1.10 is newer than 1.9 because 10 > 9, though as text it
    // sorts earlier. With equal builds the marketing versions are compared for difference, so 1.2
    // against 1.2.0 is an update. A matching record that is not enabled still asks for activation.
    const std::vector<Case> cases = {
        {"update",
         {props("1.9", "1.9")},
         props("1.10", "1.10"),
         true,
         1,
         "Camera Extension update requested: 1.9 -> 1.10"},
        {"no downgrade", {props("2.0", "2.0")}, props("1.9", "1.9"), false, 0, "downgrade skipped"},
        {"marketing differs",
         {props("7", "1.2")},
         props("7", "1.2.0"),
         true,
         1,
         "Camera Extension short-version update requested: 1.2 -> 1.2.0"},
        {"current", {props("7", "1.2")}, props("7", "1.2"), false, 0, "Camera Extension is current at 7"},
        {"no record", {}, props("7", "1.2"), true, 1, "Camera Extension is not installed; requesting activation"},
        {"not running",
         {props("7", "1.2", false)},
         props("7", "1.2"),
         true,
         1,
         "Camera Extension is disabled; requesting activation"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new service for each case, so the activation count starts at zero.
        auto service = std::make_shared<FakeExtensionService>();
        service->embedded = k.embedded;
        service->installed = k.installed;
        VirtualCameraExtension ext(service);
        LogCapture log;
        const Decision d = decide(ext);
        EXPECT_EQ(d.result, k.result);
        EXPECT_FALSE(d.error.has_value());
        EXPECT_EQ(service->activations, k.activations);
        EXPECT_EQ(log.count(QString::fromLatin1(k.line)), 1);
    }
}

TEST(CameraExtensionDecision, Failures)
{
    auto service = std::make_shared<FakeExtensionService>();
    VirtualCameraExtension ext(service);
    // Nothing is embedded yet, so the decision must fail before it asks what is installed.
    Decision d = decide(ext);
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->code, CameraExtensionError::InvalidEmbeddedExtension);
    EXPECT_EQ(service->propertyRequests, 0);

    // The same extension object is used again: an earlier failure must not stick. The installed
    // list is still empty, so this run goes as far as the activation, which then fails.
    service->embedded = props("7", "1.2");
    service->failActivation = QStringLiteral("no room");
    LogCapture log;
    d = decide(ext);
    EXPECT_FALSE(d.result);
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->description, QStringLiteral("no room"));
    EXPECT_TRUE(log.contains(QStringLiteral("request failed: no room")));
}

// The order of build versions is the one of sort -V.
TEST(CameraExtensionDecision, VersionOrderAgreesWithSortV)
{
    const QStringList versions = {"1.9",   "1.10",  "1.2",   "1.2.0",  "2.0",   "1.9.1", "10.0",
                                  "1.02",  "1.1a",  "1.1b",  "0.9.12", "0.9.2", "3",     "1.0.0.1",
                                  "2.0.1", "1.10a", "1.100", "1.2.10", "1.2.9", "4.0"};
    vn::test::ChildProcess sort;
    // The argument after the script becomes $0, so the extra "sh" keeps the first version from
    // being swallowed. printf repeats its format for each version, giving one per line, and
    // LC_ALL=C keeps the user's locale out of the order.
    QStringList args = {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$@\" | LC_ALL=C sort -V"),
                        QStringLiteral("sh")};
    args += versions;
    ASSERT_TRUE(sort.start(QStringLiteral("sh"), args));
    ASSERT_TRUE(sort.waitForFinished(10000));
    const QStringList sorted = QString::fromUtf8(sort.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Without this a short or empty output would pass, as the loop below would have few or no
    // pairs to compare.
    ASSERT_EQ(sorted.size(), versions.size());
    // Checks the 19 neighbouring pairs of the 20 versions. The comparison is strict, so different
    // spellings such as 1.2 and 1.2.0 must not come out equal.
    for (int i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(VirtualCameraExtension::compareVersions(sorted[i], sorted[i + 1]), 0)
            << sorted[i].toStdString() << " " << sorted[i + 1].toStdString();
    EXPECT_EQ(VirtualCameraExtension::compareVersions(QStringLiteral("1.9"), QStringLiteral("1.9")), 0);
}

// The real program: a first start brings it up, a second finds it current; removal
// stops it and forgets it.
TEST(CameraExtensionProgramTest, FirstStartThenCurrent)
{
    vn::test::PrivateHome home;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The XDG rules want the runtime folder open to its owner only.
    chmod(runtime.path().toUtf8().constData(), 0700);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Tries a real connection as a viewer and drops it at once, so it tells whether a program is
    // serving at that moment.
    const auto answering = [] { return bool(vn::vcam::connectToService(vn::vcam::wire::Role::Viewer)); };
    {
        // The service and the extension object live inside this block, so they are gone before the
        // runtime folder is switched back.
        CameraExtensionProgram::Config config;
        config.program = QStringLiteral(VN_VCAM_PROGRAM);
        auto service = CameraExtensionProgram::create(config);
        ASSERT_TRUE(service->embeddedVersions());
        VirtualCameraExtension ext(service);
        // Shows that the private folders keep out any extension already running; the later checks
        // mean nothing without it.
        EXPECT_FALSE(answering());

        LogCapture log;
        Decision d = decide(ext);
        EXPECT_TRUE(d.result);
        EXPECT_FALSE(d.error.has_value()) << (d.error ? d.error->description.toStdString() : "");
        EXPECT_EQ(log.count(QStringLiteral("Camera Extension is not installed; requesting activation")), 1);
        EXPECT_TRUE(answering());

        // The log from the first decision goes on, so the line counted below can only come from
        // this one.
        d = decide(ext);
        EXPECT_FALSE(d.result);
        EXPECT_EQ(
            log.count(QStringLiteral("Camera Extension is current at ") + service->embeddedVersions()->bundleVersion),
            1);

        std::optional<CameraExtensionError> removed;
        std::atomic<bool> done{false};
        // Removal blocks for its answer just as the decision does, so it needs the same thread and
        // flag.
        std::thread t([&] {
            removed = ext.uninstallExtension();
            done.store(true);
        });
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, 20000));
        t.join();
        EXPECT_FALSE(removed.has_value());
        EXPECT_FALSE(answering());
        // The record must go along with the process, or a removed extension would still be on
        // file.
        EXPECT_FALSE(QFile::exists(service->config().recordPath));
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

// Not allowed to start the program: activation fails while none runs, nothing started.
TEST(CameraExtensionProgramTest, NoStartOutsideTheSession)
{
    vn::test::PrivateHome home;
    CameraExtensionProgram::Config config;
    config.program = QStringLiteral(VN_VCAM_PROGRAM);
    // The program path is valid, so the failure below comes from this setting and not from a
    // missing program.
    config.mayStartProgram = false;
    auto service = CameraExtensionProgram::create(config);
    VirtualCameraExtension ext(service);
    LogCapture log;
    const Decision d = decide(ext);
    EXPECT_FALSE(d.result);
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->description, QStringLiteral("the camera extension is not running"));
    EXPECT_FALSE(bool(vn::vcam::connectToService(vn::vcam::wire::Role::Viewer)));
    // A failed activation must leave no record behind.
    EXPECT_FALSE(QFile::exists(service->config().recordPath));
}
