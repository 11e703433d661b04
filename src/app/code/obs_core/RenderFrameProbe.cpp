/*
 * Measures whether the preview shows new content at a steady pace and logs what it finds. Between
 * two swaps the note functions fill one record under g_mutex; onFrameSwapped judges that record,
 * adds it to the running window, may write an ABN line, and clears it for the next frame. About
 * every five seconds emitSummary writes the window's figures with a verdict. Nearly all entry
 * points return at once until start has run. Lines are logged with the mutex held, so a message
 * handler must not call back into functions that take it.
 */
#include "RenderFrameProbe.h"

#include "VnLogLimiter.h"
#include "VnTsanPostedCall.h"

#include <QByteArray>
#include <QDebug>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Frame interval in microseconds, 26 ms; only a longer one counts as over budget.
constexpr long long kDtBudgetUs = 26000;
// Both lag limits are inclusive: a frame age of 60 ms can set the summary's verdict but gives no
// ABN line.
constexpr long long kLagAbnMs = 61;
constexpr long long kLagVerdictMs = 60;
constexpr long long kAbnGapNs = 200'000'000;
constexpr long long kSummaryNs = 5'000'000'000;
// Samples kept per window for the percentiles. Five seconds reach it above about 204 frames per
// second; the maxima and counts still take in later frames.
constexpr size_t kStored = 1024;

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<vnprobe::NowFn> g_now{&steadyNs};
std::atomic<bool> g_enabled{false};
std::atomic<long long> g_t0{0};
// -1 stands for nothing seen yet, so the first report differs from it and is logged.
std::atomic<int> g_lastVisible{-1};
std::atomic<int> g_lastExposed{-1};
std::atomic<bool> g_cameraTaken{false};

// What is known about the frame now being made. The defaults mean that nothing was reported for
// it.
struct FrameRec {
    bool newFrame = false;
    long long shownSeq = -1;
    long long shownAgeNs = 0;
    unsigned long long signature = 0;
    int meanLuma = -1;
    bool contentValid = false;
    bool newSeq = false;
};

// Counters of the current window, along with state that outlives it: the previous content and the
// times of the last swap and last ABN line.
struct Stats {
    FrameRec rec;
    unsigned long long prevSignature = 0;
    int prevLuma = -1;
    bool prevValid = false;
    long long n = 0, dup = 0, run = 0, hold = 0, nf0 = 0, dtov = 0;
    std::vector<double> dt;      // us
    std::vector<long long> lag;  // ms
    double dtMax = 0;
    long long lagMax = 0;
    long long windowStart = 0, lastSwap = 0, lastAbn = 0;
};

std::mutex g_mutex;
Stats g_stats;
// A preview that stays abnormal gives an ABN line every 200 ms: a few of each kind per
// window are written, the rest counted.
std::unique_ptr<VnLogLimiter> g_abnLines = std::make_unique<VnLogLimiter>();

void logHeldBack(const std::vector<VnLogLimiter::HeldBack>& due)
{
    for (const VnLogLimiter::HeldBack& h : due)
        qInfo().noquote().nospace() << "[FRAMEPROBE] held " << h.count << " ABN lines like \""
                                    << QString::fromStdString(h.shape) << "\" in " << (h.windowMs + 500) / 1000 << " s";
}

long long now()
{
    return g_now.load()();
}

double sinceT0(long long t)
{
    return double(t - g_t0.load()) / 1e9;
}

// Takes a copy because it sorts, while the caller's samples stay in order of arrival. The index is
// rounded down: 300 samples at 0.99 give 299 * 0.99 = 296.01, so element 296. `p` must lie between
// 0 and 1.
template <typename T> T percentile(std::vector<T> v, double p)
{
    if (v.empty())
        return T{};
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(double(v.size() - 1) * p)];
}

// Expects g_mutex to be held by the caller.
void emitSummary(Stats& s, long long t)
{
    std::vector<VnLogLimiter::HeldBack> due;
    g_abnLines->takeDue(t / 1'000'000, &due);
    logHeldBack(due);
    const long long elapsedNs = t - s.windowStart;
    // Guards the divisions below: elapsedMs is at least 1 and n is not 0 after this.
    if (elapsedNs < 1'000'000 || s.n == 0) {
        s.windowStart = t;
        return;
    }
    const char* verdict = "";
    // The first match wins. A freeze also raises the duplicate count, so it is tested before it.
    // The factor 20 means more than 5 percent: of 300 frames, 16 duplicates count (320 > 300) and
    // 15 do not.
    if (s.hold >= 3)
        verdict = " | content freeze (dup run >= 3)";
    else if (s.dup * 20 > s.n)
        verdict = " | content repeated (fps normal)";
    else if (s.dtov * 20 > s.n)
        verdict = " | render stall (frame interval over budget)";
    else if (s.lagMax >= kLagVerdictMs)
        verdict = " | present underrun (frame age spike)";
    // The rate uses the real length of the window, which exceeds five seconds when swaps come
    // late.
    const long long elapsedMs = elapsedNs / 1'000'000;
    char line[512];
    std::snprintf(line, sizeof(line),
                  "[FRAMEPROBE] 5s n=%lld %.1ffps dup=%lld(%.1f%%) hold=%lld dt=%.1f/%.1f/%.1f lag=%lld/%lld/%lld "
                  "nf0=%lld dtov=%lld%s",
                  s.n, 1000.0 * double(s.n) / double(elapsedMs), s.dup, 100.0 * double(s.dup) / double(s.n), s.hold,
                  percentile(s.dt, 0.5) / 1000.0, percentile(s.dt, 0.99) / 1000.0, s.dtMax / 1000.0,
                  percentile(s.lag, 0.5), percentile(s.lag, 0.99), s.lagMax, s.nf0, s.dtov, verdict);
    qInfo().noquote().nospace() << line;
    s.windowStart = t;
    // The run is cleared too, so a freeze that spans two windows is counted from 0 again in the
    // second.
    s.n = s.dup = s.nf0 = s.run = s.hold = s.dtov = 0;
    s.dtMax = 0;
    s.lagMax = 0;
    s.dt.clear();
    s.lag.clear();
}

}  // namespace

namespace vnprobe {

void start()
{
    if (g_enabled.load())
        return;
    const QByteArray v = qgetenv("VN_FRAME_PROBE");
    // Only the exact value "0" keeps the probe off; an unset variable leaves it on.
    if (v == "0")
        return;
    // Set before the probe is enabled, so that no event is timed against the old start.
    g_t0.store(now());
    qInfo().noquote().nospace() << "[FRAMEPROBE] resident content probe started  pid=" << getpid()
                                << "  output=5s summary + ABN lines (qInfo only)";
    g_enabled.store(true);
}

bool enabled()
{
    return g_enabled.load();
}

void event(const char* text)
{
    vn_probe_event(text);
}

bool envOn(const char* name)
{
    if (!name || !*name)
        return false;
    // Each name is read from the environment once; a later change is not noticed. A value that is
    // not an integer counts as off, so "1" is on while "0" and "yes" are off.
    static std::mutex mutex;
    static std::map<std::string, bool> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return cache[name] = ok && v != 0;
}

void markNewFrame()
{
    if (!g_enabled.load())
        return;
    std::lock_guard lock(g_mutex);
    g_stats.rec.newFrame = true;
}

void noteShownFrame(long long seq, long long ageNs)
{
    if (!g_enabled.load())
        return;
    std::lock_guard lock(g_mutex);
    g_stats.rec.shownSeq = seq;
    g_stats.rec.shownAgeNs = ageNs;
}

void noteShownContent(unsigned long long signature, int meanLuma, bool newSeq)
{
    if (!g_enabled.load())
        return;
    std::lock_guard lock(g_mutex);
    g_stats.rec.signature = signature;
    g_stats.rec.meanLuma = meanLuma;
    g_stats.rec.contentValid = true;
    g_stats.rec.newSeq = newSeq;
}

void noteUpdateRequested(const QQuickWindow* window)
{
    if (!g_enabled.load() || !window)
        return;
    const int visible = window->isVisible() ? 1 : 0;
    const int exposed = window->isExposed() ? 1 : 0;
    if (g_lastVisible.exchange(visible) == visible && g_lastExposed.exchange(exposed) == exposed)
        return;
    // When visibility changed, the && above skipped the second exchange. From visible 1, exposed 0
    // to visible 0, exposed 1, the old exposed value would stay without this store.
    g_lastExposed.store(exposed);
    char text[64];
    std::snprintf(text, sizeof(text), "window vis=%d exposed=%d", visible, exposed);
    vn_probe_event(text);
}

void traceFirstFrame(QQuickWindow* window)
{
    if (!g_enabled.load() || !window)
        return;
    // Render-thread stages; each logs its first pass only.
    struct Stage {
        void (QQuickWindow::*signal)();
        const char* name;
    };
    static constexpr Stage kStages[] = {
        {&QQuickWindow::sceneGraphInitialized, "first frame: scene graph initialized"},
        {&QQuickWindow::beforeSynchronizing, "first frame: sync begins"},
        {&QQuickWindow::afterSynchronizing, "first frame: sync done"},
        {&QQuickWindow::beforeRendering, "first frame: render begins"},
        {&QQuickWindow::afterRendering, "first frame: render done"},
        {&QQuickWindow::frameSwapped, "first frame: swapped"},
    };
    for (const Stage& stage : kStages) {
        // An atomic cannot be copied, but the connected callable can be, so its copies share one
        // flag. Calling traceFirstFrame again for a window adds further connections with fresh
        // flags.
        auto once = std::make_shared<std::atomic<bool>>(false);
        const char* name = stage.name;
        // Called on the render thread: the call is marked as handed over by the connect.
        QObject::connect(window, stage.signal, window, vn::tsanPosted([once, name] {
                             if (!once->exchange(true))
                                 vn_probe_event(name);
                         }),
                         Qt::DirectConnection);
    }
}

void onFrameSwapped()
{
    if (!g_enabled.load())
        return;
    const long long t = now();
    std::lock_guard lock(g_mutex);
    Stats& s = g_stats;
    // The first swap has no interval to measure and only sets the starting point.
    if (s.lastSwap == 0) {
        s.lastSwap = t;
        return;
    }
    if (s.windowStart == 0)
        s.windowStart = t;
    ++s.n;
    if (!s.rec.newFrame)
        ++s.nf0;
    bool dup = false;
    if (s.rec.contentValid) {
        // A frame repeats when its sequence is not new, or when its signature matches and the mean
        // luma is within 6: 100 and 105 match, 100 and 107 do not. A negative previous luma leaves
        // the signature to decide. Frames without a content report are not duplicates and end a
        // run.
        dup = !s.rec.newSeq || (s.prevValid && s.prevSignature == s.rec.signature &&
                                (s.prevLuma < 0 || std::abs(s.prevLuma - s.rec.meanLuma) <= 6));
        s.prevSignature = s.rec.signature;
        s.prevLuma = s.rec.meanLuma;
        s.prevValid = true;
    }
    if (dup) {
        ++s.dup;
        ++s.run;
        s.hold = std::max(s.hold, s.run);
    } else {
        s.run = 0;
    }
    // Microseconds, while the lag beside it is in milliseconds.
    const double dt = double(t - s.lastSwap) / 1000.0;
    const long long lag = s.rec.shownAgeNs > 0 ? s.rec.shownAgeNs / 1'000'000 : 0;
    if (s.dt.size() < kStored) {
        s.dt.push_back(dt);
        s.lag.push_back(lag);
    }
    s.dtMax = std::max(s.dtMax, dt);
    s.lagMax = std::max(s.lagMax, lag);
    if (dt > double(kDtBudgetUs))
        ++s.dtov;
    const char* reason = nullptr;
    // One reason per frame, repeated content first. The third duplicate in a row turns "dup" into
    // "hold".
    if (dup)
        reason = s.run < 3 ? "dup" : "hold";
    else if (dt > double(kDtBudgetUs))
        reason = "dt";
    else if (lag >= kLagAbnMs)
        reason = "lag";
    if (reason && (s.lastAbn == 0 || t - s.lastAbn >= kAbnGapNs)) {
        // Set before the limiter is asked, so a line it holds back also starts the 200 ms gap.
        s.lastAbn = t;
        char line[256];
        std::snprintf(line, sizeof(line), "[FRAMEPROBE] ABN t=%.3f seq=%lld r=%s run=%lld dt=%.1f lag=%lld nf=%d",
                      sinceT0(t), s.rec.shownSeq, reason, s.run, dt / 1000.0, lag, s.rec.newFrame ? 1 : 0);
        std::vector<VnLogLimiter::HeldBack> due;
        const bool pass = g_abnLines->admit(line, t / 1'000'000, &due);
        logHeldBack(due);
        if (pass)
            qInfo().noquote().nospace() << line;
    }
    // Checked on swaps alone: while nothing is swapped no summary appears, and the next swap
    // closes the long window.
    if (t - s.windowStart >= kSummaryNs)
        emitSummary(s, t);
    s.lastSwap = t;
    s.rec = FrameRec{};
}

void noteCameraFrameTaken()
{
    // The cheap read spares a write for each camera frame once the flag is set. The flag works
    // whether or not the probe is enabled, and stop clears it.
    if (!g_cameraTaken.load(std::memory_order_relaxed))
        g_cameraTaken.store(true, std::memory_order_release);
}

bool cameraFrameTaken()
{
    return g_cameraTaken.load(std::memory_order_acquire);
}

void stop()
{
    // Turned off first, so calls that arrive from now on return before they reach the state
    // cleared below.
    g_enabled.store(false);
    g_cameraTaken.store(false);
    g_lastVisible.store(-1);
    g_lastExposed.store(-1);
    std::lock_guard lock(g_mutex);
    g_stats = Stats{};
    g_abnLines = std::make_unique<VnLogLimiter>();
}

void resetForTest(NowFn fn)
{
    // The clock is set before the reset; null brings back the steady clock. The probe is off
    // afterwards, and start takes its zero time from the new clock.
    g_now.store(fn ? fn : &steadyNs);
    stop();
}

}  // namespace vnprobe

extern "C" long long vn_probe_now_ns(void)
{
    // The clock the probe itself uses, including one set by resetForTest; it answers while the
    // probe is off as well.
    return now();
}

extern "C" void vn_probe_event(const char* text)
{
    if (!g_enabled.load() || !text)
        return;
    char head[48];
    // Only the time goes through the small buffer; the text follows it unformatted and uncut. No
    // mutex is taken here, so threads holding g_mutex may call this.
    std::snprintf(head, sizeof(head), "[FRAMEPROBE] EVT t=%.3f ", sinceT0(now()));
    qInfo().noquote().nospace() << head << text;
}
