/*
 * Measures how old a frame is at each node of the video path, and sums latencies, gaps and counts
 * until a snapshot averages them and starts a new window. The frame's timestamp is also its
 * identity: report() looks it up in the previous node's ring to get the time spent between the
 * two, so it must travel unchanged along the path. Each node has its own mutex, and two of them
 * are never held at once.
 */
#include "LatencyStats.h"

#include "VnCaptureProbes.h"

namespace {

// Indexed by Node, so a new node needs its name at the same position here.
const char16_t* const kNodeNames[LatencyStats::NodeCount] = {
    u"T0 采集到达",  u"T1a 解码完成", u"T1b 转换完成", u"T2 入队列",   u"T3 出队列",  u"T4 特效完成", u"T5 注入 OBS",
    u"T5b OBS 出队", u"T6a 渲染入口", u"T6b 纹理缩放", u"T6 共享拷贝", u"T7 Qt 提交", u"T8 上屏",
};

void storeDecodeCost(int64_t microseconds)
{
    LatencyStats::Instance().setLastDecodeCostUs(microseconds);
}

void reportStage(av::LatencyStage stage, int64_t timestampMs)
{
    LatencyStats::Node node = LatencyStats::ConvertDone;
    if (stage == av::LatencyStage::Arrived)
        node = LatencyStats::CaptureArrival;
    else if (stage == av::LatencyStage::Decoded)
        node = LatencyStats::DecodeDone;
    LatencyStats::Instance().report(node, timestampMs);
}

}  // namespace

LatencyStats::LatencyStats() : clock_(vn::Clock::wall()) {}

// Zero marks a start or last report not yet set. Reports at 1000, 1033 and 1070 give the gaps 33
// and 37, thus gapSum 70, gapMin 33 and gapMax 37.
void LatencyStats::ReportWindow::note(qint64 t)
{
    if (windowStart == 0)
        windowStart = t;
    if (lastReport != 0) {
        const double gap = double(t - lastReport);
        gapSum += gap;
        if (gapMin == 0 || gapMin > gap)
            gapMin = gap;
        if (gap > gapMax)
            gapMax = gap;
    }
    lastReport = t;
}

void LatencyStats::ReportWindow::restart(qint64 t)
{
    gapSum = 0;
    gapMin = 0;
    gapMax = 0;
    windowStart = t;
}

namespace {

LatencyStats* makeStats()
{
    return new LatencyStats();
}

// Initialized at compile time, so code that runs during static initialization elsewhere finds it
// ready.
constinit vn::Installed<LatencyStats> g_installed{"LatencyStats", &makeStats};

}  // namespace

LatencyStats& LatencyStats::Instance()
{
    return *g_installed.get();
}

vn::Installed<LatencyStats>& LatencyStats::installed()
{
    return g_installed;
}

QString LatencyStats::nodeName(Node node)
{
    if (node < 0 || node >= NodeCount)
        return QStringLiteral("?");
    return QString::fromUtf16(kNodeNames[node]);
}

void LatencyStats::installAvProbe()
{
    // The probes look up Instance() on each call and keep no pointer to the statistics.
    av::setDecodeCostProbe(&storeDecodeCost);
    av::setLatencyProbe(&reportStage);
}

void LatencyStats::report(Node node, qint64 timestampMs)
{
    if (!enabled() || node < 0 || node >= NodeCount || timestampMs <= 0)
        return;
    const qint64 t = now();
    const double lat = double(t - timestampMs);

    bool haveSeg = false;
    double seg = 0;
    // A frame with timestamp 1000 that leaves decoding at 1012 and conversion at 1015 has
    // latencies 12 and 15, so the conversion segment is 3 ms. Only the last 64 reports of the
    // previous node can match; without a match the latency still counts but no segment does, which
    // is why segCount is kept apart from frames. Unused ring entries hold 0 and cannot match a
    // positive timestamp.
    if (node > 0) {
        Slot& prev = slots_[node - 1];
        vn::LockGuard<vn::Mutex> lock(prev.mutex);
        for (const Entry& e : prev.ring) {
            if (e.ts == timestampMs) {
                seg = lat - e.lat;
                haveSeg = true;
                break;
            }
        }
    }

    Slot& s = slots_[node];
    vn::LockGuard<vn::Mutex> lock(s.mutex);
    if (haveSeg) {
        s.segSum += seg;
        ++s.segCount;
    }
    s.ring[s.pos] = {timestampMs, lat};
    s.pos = (s.pos + 1) % kRingSize;
    ++s.frames;
    s.latSum += lat;
    s.window.note(t);
}

std::array<LatencyStats::NodeStats, LatencyStats::NodeCount> LatencyStats::takeSnapshot()
{
    std::array<NodeStats, NodeCount> out;
    for (int i = 0; i < NodeCount; ++i) {
        NodeStats& r = out[i];
        r.name = nodeName(Node(i));
        Slot& s = slots_[i];
        const qint64 t = now();
        vn::LockGuard<vn::Mutex> lock(s.mutex);
        const qint64 elapsed = s.window.elapsed(t);
        // elapsed is 0 before the first report, and can be 0 or less when a report opens the
        // window after t was read; this keeps it from being a divisor.
        if (s.frames > 0 && elapsed > 0) {
            r.active = true;
            r.frames = s.frames;
            r.fps = double(s.frames) * 1000.0 / double(elapsed);
            r.latMs = s.latSum / s.frames;
            if (s.segCount > 0)
                r.segMs = s.segSum / s.segCount;
            if (s.frames >= 2) {
                r.gapAvgMs = s.window.gapSum / (s.frames - 1);
                r.gapMinMs = s.window.gapMin;
                r.gapMaxMs = s.window.gapMax;
            }
        }
        // Reset for idle nodes too: their window then starts at this snapshot, and the next rate
        // covers the whole time between snapshots.
        s.frames = 0;
        s.latSum = 0;
        s.segSum = 0;
        s.segCount = 0;
        s.window.restart(t);
    }
    return out;
}

void LatencyStats::reportAudio(qint64 timestampMs, double sinkMs)
{
    if (timestampMs <= 0 || !enabled())
        return;
    const qint64 t = now();
    vn::LockGuard<vn::Mutex> lock(audio_.mutex);
    ++audio_.reports;
    audio_.mixSum += double(t - timestampMs);
    audio_.sinkSum += sinkMs;
    audio_.window.note(t);
}

LatencyStats::AudioStats LatencyStats::takeAudioSnapshot()
{
    AudioStats r;
    const qint64 t = now();
    vn::LockGuard<vn::Mutex> lock(audio_.mutex);
    const qint64 elapsed = audio_.window.elapsed(t);
    if (audio_.reports > 0 && elapsed > 0) {
        r.valid = true;
        r.fps = 1000.0 * audio_.reports / double(elapsed);
        r.mixMs = audio_.mixSum / audio_.reports;
        r.sinkMs = audio_.sinkSum / audio_.reports;
        // The mean delay up to the mix plus the mean sink delay passed in by the caller: 20 and 15
        // give 35 ms.
        r.totalMs = r.mixMs + r.sinkMs;
        if (audio_.reports >= 2) {
            r.gapAvgMs = audio_.window.gapSum / (audio_.reports - 1);
            r.gapMaxMs = audio_.window.gapMax;
        }
    }
    audio_.reports = 0;
    audio_.mixSum = 0;
    audio_.sinkSum = 0;
    audio_.window.restart(t);
    return r;
}

void LatencyStats::reportCaptureDrop()
{
    // Relaxed order is enough, as the counter publishes no other data.
    dropTotal_.fetch_add(1, std::memory_order_relaxed);
}

LatencyStats::CaptureDropStats LatencyStats::takeCaptureDropSnapshot()
{
    CaptureDropStats r;
    r.total = dropTotal_.load(std::memory_order_relaxed);
    const qint64 t = now();
    vn::LockGuard<vn::Mutex> lock(drop_.mutex);
    // The first call has no earlier time and leaves perSec at 0. A total going from 100 to 112 in
    // 1500 ms gives 12 * 1000 / 1500 = 8.
    if (drop_.prevTime > 0 && drop_.prevTime < t)
        r.perSec = quint32((r.total - drop_.prevTotal) * 1000 / (t - drop_.prevTime));
    drop_.prevTotal = r.total;
    drop_.prevTime = t;
    return r;
}

void LatencyStats::resetCaptureDrop()
{
    vn::LockGuard<vn::Mutex> lock(drop_.mutex);
    dropTotal_.store(0, std::memory_order_relaxed);
    // Cleared along with the total; an old value of 100 against a new total of 0 would make the
    // next difference negative and wrap to a huge unsigned rate.
    drop_.prevTotal = 0;
    drop_.prevTime = now();
}
