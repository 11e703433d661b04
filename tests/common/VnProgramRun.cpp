/*
 * Prepares a private environment for a program under test, runs the program in it and judges its
 * output and its end. ProgramHome collects files and variables, and ProgramRun::start() turns them
 * into the environment of that one start. From then on read() moves the child's output into the
 * run's own buffers, and the waits and checks work on those. The checks of the exit status need an
 * ended run, so a wait for the exit or stop() comes first.
 */
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace vn::test {

namespace {

// The line break belongs to the match, so a line that has only partly arrived does not count.
const QByteArray kExitLine = "] APP exit 0\n";

// Loopback up, the helper and the program; SIGTERM ends the program, then the helper.
// $1 how the helper starts (now, ready, file), $2 its log, $3 its ready line or start
// file, $4 the number of its words; then its words and the program's.
const char kNamespaceScript[] = R"(ip link set lo up || exit 3
mode=$1 log=$2 arg=$3 n=$4
shift 4
helper=("${@:1:n}")
shift "$n"
if [ "$mode" != file ]; then
  "${helper[@]}" >"$log" 2>&1 & D=$!
  if [ "$mode" = ready ]; then
    until grep -qF -- "$arg" "$log"; do kill -0 $D || exit 4; sleep 0.1; done
  fi
fi
"$@" & A=$!
if [ "$mode" = file ]; then
  (until [ -e "$arg" ]; do kill -0 $A 2>/dev/null || exit 0; sleep 0.05; done
   exec "${helper[@]}" >"$log" 2>&1) & D=$!
fi
trap 'kill -TERM $A; wait $A; kill $D 2>/dev/null; wait $D; exit 0' TERM
wait $A
kill $D 2>/dev/null
)";

}  // namespace

// Counts the plain occurrences, then adds the repeats from summaries whose place also logged the
// text. With three lines holding the text and a summary of 5 repeats from the same place the
// result is 8; a summary from another place adds nothing. Summaries are matched after the whole
// scan, so the order of lines does not matter.
int loggedCount(const QByteArray& out, const QByteArray& text)
{
    // "[time][level(][category)][thread][file:line][function] text": the place is all but
    // the time and the thread.
    static const QRegularExpression line(
        QStringLiteral(R"(^\[[0-9:.]+\]((?:\[[^\]\n]*\])*?)\[\d+\](\[[^\]\n]+:\d+\]\[[^\]\n]*\]) (.*)$)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression repeated(QStringLiteral(R"(^\x{2026} repeated (\d+) times in \d+ s$)"));
    const QString all = QString::fromUtf8(out);
    const QString wanted = QString::fromUtf8(text);
    QSet<QString> places;
    QList<std::pair<QString, int>> summaries;
    for (auto it = line.globalMatch(all); it.hasNext();) {
        const auto m = it.next();
        const QString place = m.captured(1) + m.captured(2);
        const auto r = repeated.match(m.captured(3));
        if (r.hasMatch())
            summaries.append({place, r.captured(1).toInt()});
        else if (m.captured(3).contains(wanted))
            places.insert(place);
    }
    int n = int(out.count(text));
    for (const auto& [place, count] : summaries)
        if (places.contains(place))
            n += count;
    return n;
}

ProgramHome::ProgramHome()
{
    EXPECT_TRUE(tmp_.isValid());
}

QString ProgramHome::appDataDir() const
{
    return dataHome() + "/VANTREL STUDIO";
}

QString ProgramHome::logDir() const
{
    return stateHome() + "/VANTREL STUDIO/Logs";
}

QStringList ProgramHome::logFiles() const
{
    return QDir(logDir()).entryList({"VNSTUDIO_*.log"}, QDir::Files, QDir::Name);
}

QString ProgramHome::logText(const QString& name) const
{
    // Without log files the index is -1, for which value() gives an empty string, and the text is
    // then empty.
    const QString file = name.isEmpty() ? logFiles().value(logFiles().size() - 1) : name;
    if (file.isEmpty())
        return {};
    QFile f(logDir() + "/" + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ProgramHome::writeFile(const QString& name, const QByteArray& contents) const
{
    const QString path = tmp_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
        return {};
    return path;
}

void ProgramHome::setScenario(const QString& scenario)
{
    // Unsetting also hides a VN_SIMULATE that the test process itself inherited.
    if (scenario.isEmpty())
        unsetEnv("VN_SIMULATE");
    else
        setEnv("VN_SIMULATE", scenario);
}

void ProgramHome::setNoDevices()
{
    setScenario(writeFile("no-devices.json", R"({ "version": 1, "name": "no-devices", "devices": [] })"));
}

bool ProgramHome::setStalledCamera()
{
    const QString path = writeFile(
        "stalled.json", R"({"version": 1, "name": "stalled", "devices": [{"vendorId": "0x328F", "productId": "0x0116",
  "product": "R4720", "serial": "VNSIM4720001", "bus": 1, "ports": "2",
  "video": {"node": "/dev/video0", "stalls": true,
            "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30]}]},
  "hid": {"model": "gimbal-v2", "usagePage": "0x0083", "interface": 3}}]})");
    // An empty path would make setScenario() take the variable away; returning first leaves the
    // earlier scenario in place.
    if (path.isEmpty())
        return false;
    setScenario(path);
    return true;
}

bool ProgramHome::setDriver(const QByteArray& qml, const QString& name)
{
    const QString path = writeFile(name, qml);
    if (path.isEmpty())
        return false;
    setEnv("VN_QML_DRIVER", path);
    return true;
}

void ProgramHome::setEnv(const QString& name, const QString& value)
{
    env_[name] = value;
}

void ProgramHome::unsetEnv(const QString& name)
{
    // The empty entry has to stay in the map: it tells environment() to remove an inherited
    // variable, while erasing the entry would let that one through.
    env_[name] = std::nullopt;
}

void ProgramHome::setEnglishSession()
{
    setEnv(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    setEnv(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    setEnv(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
}

QProcessEnvironment ProgramHome::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The single-instance lock is in the runtime folder: it and the temporary folder are
    // private to the home.
    env.insert("TMPDIR", tmp_.path());
    env.insert("XDG_RUNTIME_DIR", tmp_.path());
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.configHome());
    env.insert("XDG_DATA_HOME", home_.dataHome());
    env.insert("XDG_CACHE_HOME", home_.cacheHome());
    env.insert("XDG_STATE_HOME", home_.stateHome());
    // Sanitizer builds: the GL driver leaks and the uninstrumented Qt threads give reports
    // that are not ours; the unit tests check our code under the sanitizers.
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    // Applied last, so a test's own settings win over the private folders and the sanitizer
    // defaults above.
    for (const auto& [name, value] : env_) {
        if (value)
            env.insert(name, *value);
        else
            env.remove(name);
    }
    return env;
}

// The home is kept by reference: it must outlive the run, and changes made to it later reach the
// next start.
ProgramRun::ProgramRun(const ProgramHome& home, const QString& program) : home_(home), program_(program) {}

ProgramRun::~ProgramRun()
{
    if (process_.running()) {
        // SIGTERM goes first because the script of a network namespace traps it to end the program
        // and then the helper. After a SIGKILL, the destructor of process_ waits for the end.
        process_.terminate();
        if (!process_.waitForFinished(15000))
            process_.kill();
    }
}

bool ProgramRun::start(const QStringList& arguments)
{
    out_.clear();
    err_.clear();
    errAtExitLine_ = -1;
    process_.setEnvironment(home_.environment().toStringList());
    process_.setMergedChannels(!separate_);
    if (!namespace_)
        return process_.start(program_, arguments);
    const Namespace& ns = *namespace_;
    // A start file takes precedence: with both set the mode is "file" and the ready line is not
    // used.
    const QString mode = !ns.startFile.isEmpty() ? "file" : !ns.ready.isEmpty() ? "ready" : "now";
    const QString arg = !ns.startFile.isEmpty() ? ns.startFile : QString::fromUtf8(ns.ready);
    // The second "bash" becomes $0, so the mode is $1. For a helper of 3 words $4 is 3: the script
    // drops its first four arguments, takes the next 3 as the helper and is left with the program
    // and its arguments.
    QStringList args{"-n",
                     "bash",
                     "-c",
                     kNamespaceScript,
                     "bash",
                     mode,
                     home_.tmpFile("devsim.log"),
                     arg,
                     QString::number(ns.helper.size())};
    args << ns.helper << program_ << arguments;
    return process_.start("unshare", args);
}

void ProgramRun::read()
{
    const qsizetype had = out_.size();
    out_ += process_.readAllStandardOutput();
    // The search steps back by the length of the line, 13 bytes, to find one split between two
    // reads: with 1000 bytes already there it starts at 987. The mark is set before err_ grows, so
    // standard error from this same read counts as late.
    if (errAtExitLine_ < 0 && out_.indexOf(kExitLine, std::max<qsizetype>(0, had - kExitLine.size())) >= 0)
        errAtExitLine_ = err_.size();
    err_ += process_.readAllStandardError();
}

const QByteArray& ProgramRun::output()
{
    read();
    return out_;
}

const QByteArray& ProgramRun::errorOutput()
{
    read();
    return err_;
}

void ProgramRun::clearOutput()
{
    read();
    out_.clear();
    err_.clear();
    errAtExitLine_ = -1;
}

bool ProgramRun::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // The answer is what the last look saw: a look can be slow or see a moment that passes.
    bool seen = false;
    waitUntil(
        [&] {
            read();
            seen = done();
            // A program that has ended cannot write more, so there is no point in waiting out the
            // time.
            return seen || !process_.running();
        },
        timeoutMs);
    return seen && process_.running();
}

bool ProgramRun::waitForOutput(const QByteArray& text, int timeoutMs, int count)
{
    // Counts from the start of the run or the last clearOutput(), so text already read can satisfy
    // the wait at once.
    return waitFor([&] { return out_.count(text) >= count; }, timeoutMs);
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    const bool ended = waitUntil(
        [&] {
            // The state is taken before the read: in the other order, output written between the
            // two could be missed by the look that finds the program ended.
            const bool finished = !process_.running();
            read();
            return finished;
        },
        timeoutMs);
    read();
    return ended;
}

bool ProgramRun::stop(int timeoutMs)
{
    // Does nothing to a program that has already ended; the wait then just collects the remaining
    // output.
    process_.terminate();
    return waitForExit(timeoutMs);
}

::testing::AssertionResult ProgramRun::exitedWith(int code)
{
    if (process_.running())
        return ::testing::AssertionFailure() << "the program still runs\n" << tail();
    if (!process_.exitedNormally())
        return ::testing::AssertionFailure() << "the program did not exit normally\n" << tail();
    if (process_.exitCode() != code)
        return ::testing::AssertionFailure() << "exit status " << process_.exitCode() << ", not " << code << "\n"
                                             << tail();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramRun::endedBySignal()
{
    if (process_.running())
        return ::testing::AssertionFailure() << "the program still runs\n" << tail();
    // A running program is ruled out above, since it too would count as not exited normally.
    if (process_.exitedNormally())
        return ::testing::AssertionFailure() << "the program exited with status " << process_.exitCode() << "\n"
                                             << tail();
    return ::testing::AssertionSuccess() << "ended by signal " << process_.termSignal();
}

::testing::AssertionResult ProgramRun::terminatesWith(int code, int timeoutMs)
{
    if (!stop(timeoutMs))
        return ::testing::AssertionFailure() << "the program did not end after SIGTERM\n" << tail();
    return exitedWith(code);
}

bool ProgramRun::sawExitLine()
{
    read();
    return out_.contains(kExitLine);
}

QByteArray ProgramRun::errorAfterExitLine()
{
    read();
    // If err_ held 40 bytes when the line showed up and holds 65 now, the last 25 are returned.
    // Empty can also mean that the line never came, so exitedCleanly() checks for the line first.
    return errAtExitLine_ >= 0 ? err_.mid(errAtExitLine_) : QByteArray();
}

::testing::AssertionResult ProgramRun::exitedCleanly()
{
    ::testing::AssertionResult status = exitedWith(0);
    if (!status)
        return status;
    // In a network namespace the status above is that of the shell, whose trap ends with exit 0,
    // so this line is what shows that the program itself reached its exit.
    if (!sawExitLine())
        return ::testing::AssertionFailure() << "no \"APP exit 0\" line\n" << tail();
    const QByteArray late = errorAfterExitLine();
    if (separate_ && !late.isEmpty())
        return ::testing::AssertionFailure() << "standard error after the exit line:\n" << late.toStdString();
    return ::testing::AssertionSuccess();
}

std::string ProgramRun::tail(qsizetype n)
{
    read();
    return out_.right(n).toStdString();
}

}  // namespace vn::test
