/*
 * Runs the camera extension as a separate process and keeps a small JSON record of it, so that
 * later runs can find, replace or stop it. Each submit method does its blocking work (file reads,
 * socket attempts, waits) on a detached thread that holds a shared pointer to the object, and
 * reports to the delegate through the configured post function. By default that is postToGui,
 * which uses one process-wide inbox, guarded by a mutex and tied to the current application
 * object. Whether the extension counts as running is decided by its socket answering; the recorded
 * pid serves only to stop it.
 */
#include "CameraExtensionProgram.h"

#include "FileStoreManager.h"
#include "VcamGroupDefaults.h"
#include "VcamSocket.h"
#include "VnSafeFile.h"
#include "VnTaskInbox.h"
#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Pause between two socket attempts in waitAnswering.
constexpr auto kPoll = std::chrono::milliseconds(50);

}  // namespace

QString CameraExtensionProgram::defaultProgram()
{
    // The folder of this executable (the application object may not exist yet).
    const QString beside =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/vantrel-vcam");
    // The neighbour wins only if it can be executed. With no build-tree path compiled in, the same
    // path is returned even when nothing is there, so the miss shows up later, when the program is
    // used.
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef VN_VCAM_BUILD_PROGRAM
    return QStringLiteral(VN_VCAM_BUILD_PROGRAM);
#else
    return beside;
#endif
}

std::shared_ptr<CameraExtensionProgram> CameraExtensionProgram::create()
{
    return create(Config());
}

std::shared_ptr<CameraExtensionProgram> CameraExtensionProgram::createForSession()
{
    Config config;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // For uid 1000 the folder must resolve to /run/user/1000. An unset variable or a missing
    // folder resolves to an empty path, which never matches, so the program is then not started.
    config.mayStartProgram = QFileInfo(runtime).canonicalFilePath() == QStringLiteral("/run/user/%1").arg(getuid());
    if (!config.mayStartProgram)
        qInfo() << "camera extension: not started by this program outside the login session's runtime folder";
    return create(config);
}

std::shared_ptr<CameraExtensionProgram> CameraExtensionProgram::create(Config config)
{
    // The constructor is private, which rules out make_shared. Shared ownership is required
    // because the submit methods call shared_from_this.
    return std::shared_ptr<CameraExtensionProgram>(new CameraExtensionProgram(std::move(config)));
}

CameraExtensionProgram::CameraExtensionProgram(Config config) : config_(std::move(config))
{
    // The program path is settled first because the default infoPath is built from it.
    if (config_.program.isEmpty())
        config_.program = defaultProgram();
    if (config_.infoPath.isEmpty())
        config_.infoPath = config_.program + QStringLiteral(".info");
    if (config_.recordPath.isEmpty()) {
        // Without a group container recordPath stays empty: readRecord then finds nothing and
        // writeRecord returns false, so activation ends in failed.
        const std::string container = vn::vcam::groupContainerPath();
        if (!container.empty())
            config_.recordPath = QString::fromStdString(container) + QStringLiteral("/camera-extension.json");
    }
    // The default check opens a viewer connection and drops it at once; only whether it could be
    // made counts.
    if (!config_.answering)
        config_.answering = [] { return bool(vn::vcam::connectToService(vn::vcam::wire::Role::Viewer)); };
    if (!config_.post) {
        postToGui([] {});  // makes the hand-over when made on the GUI thread
        config_.post = [](std::function<void()> f) { postToGui(std::move(f)); };
    }
}

namespace {

// The hand-over to the GUI thread of the application object of the moment: its notifier
// belongs to that object's event loop, so it is made with it and goes with it.
struct GuiAnswers {
    vn::Mutex mutex;
    QObject* context VN_GUARDED_BY(mutex) = nullptr;
    VnTaskInbox* inbox VN_GUARDED_BY(mutex) = nullptr;
    std::vector<std::function<void()>> early VN_GUARDED_BY(mutex);  // while there is no application object
};

GuiAnswers& guiAnswers()
{
    static auto* answers = new GuiAnswers;  // posts may come while the process ends
    return *answers;
}

// Called by the application object's destructor, on its thread: what is still in the inbox
// goes with it, as queued events go with their loop.
void closeInbox()
{
    GuiAnswers& a = guiAnswers();
    // Both pointers return to null under the lock, so a later postToGui sees that there is no
    // inbox instead of using a deleted one.
    vn::LockGuard<vn::Mutex> g(a.mutex);
    delete a.inbox;
    a.inbox = nullptr;
    delete a.context;
    a.context = nullptr;
}

// On the application object's thread.
void openInbox(GuiAnswers& a) VN_REQUIRES(a.mutex)
{
    a.context = new QObject;
    a.inbox = new VnTaskInbox(a.context);
    // Registered with each inbox that is opened, since Qt runs a clean-up routine once, for the
    // application object being destroyed.
    qAddPostRoutine(closeInbox);
    // The caller holds the mutex, so the early calls enter the inbox in their original order and
    // ahead of any new post.
    for (auto& f : a.early)
        a.inbox->post(std::move(f));
    a.early.clear();
}

// Called by the application object's constructor: the hand-over, and what came before it.
void handOverEarlyAnswers()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Qt may run a start-up routine at once on the registering thread when an application object
    // already exists. On a worker thread nothing is opened here, because the inbox has to be
    // created on the GUI thread.
    if (!app || QThread::currentThread() != app->thread())
        return;
    GuiAnswers& a = guiAnswers();
    vn::LockGuard<vn::Mutex> g(a.mutex);
    if (!a.inbox)
        openInbox(a);
}

}  // namespace

void CameraExtensionProgram::postToGui(std::function<void()> f)
{
    static std::once_flag registered;
    // Done before the mutex is taken: the routine may run inside this call and locks the same
    // mutex.
    std::call_once(registered, [] { qAddPreRoutine(handOverEarlyAnswers); });
    GuiAnswers& a = guiAnswers();
    QCoreApplication* app = nullptr;
    {
        vn::LockGuard<vn::Mutex> g(a.mutex);
        // Three cases without an inbox: no application object, so f is kept in early; the GUI
        // thread, which opens the inbox and uses it; another thread, which falls through to the
        // queued call below. Both branches that move f return, so f is still intact there.
        if (!a.inbox) {
            app = QCoreApplication::instance();
            if (!app) {
                // Until there is a GUI loop: it runs them once it exists.
                a.early.push_back(std::move(f));
                return;
            }
            if (QThread::currentThread() == app->thread())
                openInbox(a);
        }
        if (a.inbox) {
            a.inbox->post(std::move(f));
            return;
        }
    }
    QMetaObject::invokeMethod(app, vn::tsanPosted(std::move(f)), Qt::QueuedConnection);
}

void CameraExtensionProgram::answer(std::function<void()> f) const
{
    config_.post(std::move(f));
}

std::optional<CameraExtensionProperties> CameraExtensionProgram::embeddedVersions()
{
    QByteArray info;
    if (vn::readRegularFile(config_.infoPath, info, nullptr, 1 << 16) != vn::ReadResult::Ok)
        return std::nullopt;
    CameraExtensionProperties p;
    for (const QByteArray& raw : info.split('\n')) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without one
        // (-1) or with nothing before it (0) are skipped. "CFBundleVersion = 12" gives the value
        // "12"; if a key is repeated, the last one counts.
        const int eq = raw.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed();
        const QString value = QString::fromUtf8(raw.mid(eq + 1).trimmed());
        if (key == "CFBundleVersion")
            p.bundleVersion = value;
        else if (key == "CFBundleShortVersionString")
            p.bundleShortVersion = value;
    }
    // Both versions are needed, because activation compares both with the record; with one missing
    // it reports that the package has no extension.
    if (p.bundleVersion.isEmpty() || p.bundleShortVersion.isEmpty())
        return std::nullopt;
    return p;
}

std::optional<CameraExtensionProgram::Record> CameraExtensionProgram::readRecord() const
{
    QJsonObject o;
    if (config_.recordPath.isEmpty() ||
        FileStoreManager::readSettingsObject(config_.recordPath, o, 1 << 16) != FileStoreManager::SettingsRead::Ok)
        return std::nullopt;
    // Missing keys or values of the wrong type do not fail the read; they become empty strings,
    // false or 0. A pid of 0 makes stopRunning do nothing.
    Record r;
    r.versions.bundleVersion = o.value(QStringLiteral("CFBundleVersion")).toString();
    r.versions.bundleShortVersion = o.value(QStringLiteral("CFBundleShortVersionString")).toString();
    r.program = o.value(QStringLiteral("program")).toString();
    r.enabled = o.value(QStringLiteral("enabled")).toBool();
    r.pid = o.value(QStringLiteral("pid")).toInteger();
    return r;
}

bool CameraExtensionProgram::writeRecord(const Record& r) const
{
    if (config_.recordPath.isEmpty())
        return false;
    // The keys must stay the same as those in readRecord.
    QJsonObject o;
    o.insert(QStringLiteral("CFBundleVersion"), r.versions.bundleVersion);
    o.insert(QStringLiteral("CFBundleShortVersionString"), r.versions.bundleShortVersion);
    o.insert(QStringLiteral("program"), r.program);
    o.insert(QStringLiteral("enabled"), r.enabled);
    o.insert(QStringLiteral("pid"), r.pid);
    // Written beside and renamed over the old one.
    return vn::SafeFileWriter::save(config_.recordPath, QJsonDocument(o).toJson());
}

bool CameraExtensionProgram::waitAnswering(bool wanted) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.answerTimeoutMs);
    while (true) {
        // Checked before the deadline, so even a timeout of 0 gets one attempt. With the default
        // 5000 ms and a 50 ms pause that is about 100 quick attempts; a slow attempt can carry the
        // wait past the limit.
        if (config_.answering() == wanted)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

void CameraExtensionProgram::stopRunning(const Record& r) const
{
    // Zero and negative values must not reach kill, where they address process groups or every
    // process that may be signalled.
    if (r.pid <= 0)
        return;
    // Only the recorded program: a pid taken over by another process is left alone.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(r.pid)).canonicalFilePath();
    // An empty path means the process is gone or its link cannot be resolved. Testing that first
    // keeps it from matching a recorded program that also resolves to nothing.
    if (exe.isEmpty() || exe != QFileInfo(r.program).canonicalFilePath())
        return;
    ::kill(pid_t(r.pid), SIGTERM);
    // Watches the socket rather than the process, which may come from an earlier run and so not be
    // a child that waitpid accepts.
    waitAnswering(false);
}

// Returns the new pid, or 0 when the spawn fails. A pid does not yet mean the extension is ready,
// so activation waits for the socket as well.
qint64 CameraExtensionProgram::startDetached() const
{
    const QByteArray program = QFile::encodeName(config_.program);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input, output and error go to /dev/null, so the long-lived child does not hold on
    // to the application's terminal or pipes.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: it outlives the application.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.constData(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1. A failed exec may instead surface as a
    // child that exits with 127, which activation notices when the socket stays silent.
    if (rc != 0)
        return 0;
    // Reaped when it ends, so it never lingers as a zombie of ours.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return pid;
}

void CameraExtensionProgram::submitProperties(std::shared_ptr<Delegate> delegate)
{
    auto self = shared_from_this();
    std::thread([self, delegate] {
        std::vector<CameraExtensionProperties> found;
        if (const auto r = self->readRecord()) {
            CameraExtensionProperties p = r->versions;
            // A record marked as not enabled skips the socket attempt. With no record the delegate
            // gets an empty list.
            p.isEnabled = r->enabled && self->config_.answering();
            found.push_back(p);
        }
        self->answer([delegate, found] { delegate->foundProperties(found); });
    }).detach();
}

void CameraExtensionProgram::submitActivation(std::shared_ptr<Delegate> delegate)
{
    auto self = shared_from_this();
    std::thread([self, delegate] {
        const auto embedded = self->embeddedVersions();
        if (!embedded) {
            self->answer([delegate] { delegate->failed(QStringLiteral("no camera extension in the package")); });
            return;
        }
        const auto old = self->readRecord();
        // A replacement needs a running extension that differs in either version or in program
        // path. If the old one does not answer, there is nothing to stop and the new one is simply
        // started below.
        if (old && self->config_.answering() &&
            (old->versions.bundleVersion != embedded->bundleVersion ||
             old->versions.bundleShortVersion != embedded->bundleShortVersion ||
             old->program != self->config_.program)) {
            self->answer([delegate, o = old->versions, e = *embedded] { delegate->replacing(o, e); });
            self->stopRunning(*old);
        }
        Record r;
        r.versions = *embedded;
        r.program = self->config_.program;
        r.enabled = true;
        // An extension that keeps running keeps its recorded pid. One that answers without a
        // record gets 0, and stopRunning will not signal it.
        r.pid = old ? old->pid : 0;
        // Asked again because the old program may just have been stopped; a matching one that
        // still answers is kept and not started twice.
        if (!self->config_.answering()) {
            if (!self->config_.mayStartProgram) {
                self->answer([delegate] { delegate->failed(QStringLiteral("the camera extension is not running")); });
                return;
            }
            r.pid = self->startDetached();
            if (r.pid <= 0 || !self->waitAnswering(true)) {
                self->answer([delegate] { delegate->failed(QStringLiteral("the camera extension did not start")); });
                return;
            }
        }
        // Written only once the extension answers, so a failed start leaves the previous record as
        // it was.
        if (!self->writeRecord(r)) {
            self->answer(
                [delegate] { delegate->failed(QStringLiteral("the camera extension could not be recorded")); });
            return;
        }
        self->answer([delegate] { delegate->finished(0); });
    }).detach();
}

void CameraExtensionProgram::submitDeactivation(std::shared_ptr<Delegate> delegate)
{
    auto self = shared_from_this();
    std::thread([self, delegate] {
        const auto r = self->readRecord();
        if (!r) {
            self->answer([delegate] { delegate->failed(QStringLiteral("Camera Extension is not installed")); });
            return;
        }
        // Stopped before the record is removed, since the pid and program path needed for it come
        // from there.
        self->stopRunning(*r);
        QFile::remove(self->config_.recordPath);
        self->answer([delegate] { delegate->finished(0); });
    }).detach();
}
