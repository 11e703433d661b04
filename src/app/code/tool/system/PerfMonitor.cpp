#include "PerfMonitor.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kStopGraceMs = 3001;
constexpr qint64 kCaptureAliveMs = 15000;
constexpr qint64 kCaptureStaleMs = 15001;
constexpr qint64 kOutputFreshMs = 2500;
constexpr qint64 kPreviewFreshMs = 3500;
constexpr qint64 kPruneMs = 60000;

std::optional<std::vector<uint64_t>> readProcStat()
{
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PerfMonitor::parseProcStat(f.readAll());
}

// USB cameras count from 1 and network cameras have bit 31 set, so their indexes read
// negative here; 0 and -1 name no camera.
bool isCamera(int cam)
{
    return cam != 0 && cam != -1;
}

bool fresh(qint64 at, qint64 now, qint64 limit)
{
    return at != 0 && now - at <= limit;
}

}  // namespace

namespace {

PerfMonitor* makeMonitor()
{
    return new PerfMonitor();
}

constinit vn::Installed<PerfMonitor> g_installed{"PerfMonitor", &makeMonitor};

}  // namespace

PerfMonitor* PerfMonitor::instance()
{
    return g_installed.get();
}

vn::Installed<PerfMonitor>& PerfMonitor::installed()
{
    return g_installed;
}

PerfMonitor::PerfMonitor(vn::Clock clock, CpuSampler cpuSampler)
    : clock_(clock), cpuSampler_(cpuSampler ? std::move(cpuSampler) : CpuSampler(&readProcStat))
{
}

void PerfMonitor::reportCaptureFps(int cam, double fps, double expectedFps, double minGapMs, double maxGapMs)
{
    if (!isCamera(cam))
        return;
    std::lock_guard lock(mutex_);
    CamStat& s = cams_[cam];
    s.captureFps = fps;
    s.expectedFps = expectedFps;
    s.captureMinGapMs = minGapMs;
    s.captureMaxGapMs = maxGapMs;
    s.captureAt = now();
    s.attached = true;
    s.stoppedAt = 0;
}

void PerfMonitor::reportCaptureAttached(int cam)
{
    if (!isCamera(cam))
        return;
    std::lock_guard lock(mutex_);
    CamStat& s = cams_[cam];
    // A capture started again after a stop (a camera plugged in again): the figures of the
    // one before are not this one's.
    if (s.stoppedAt != 0) {
        s.captureAt = 0;
        s.outputAt = 0;
    }
    s.attached = true;
    s.stoppedAt = 0;
}

void PerfMonitor::reportCaptureStopped(int cam)
{
    std::lock_guard lock(mutex_);
    auto it = cams_.find(cam);
    if (it == cams_.end())
        return;
    it->second.attached = false;
    it->second.stoppedAt = now();
}

void PerfMonitor::reportOutputFps(int cam, double fps, double minGapMs, double maxGapMs)
{
    if (!isCamera(cam))
        return;
    std::lock_guard lock(mutex_);
    CamStat& s = cams_[cam];
    s.outputFps = fps;
    s.outputMinGapMs = minGapMs;
    s.outputMaxGapMs = maxGapMs;
    s.outputAt = now();
}

void PerfMonitor::reportPreviewFps(double fps, double minGapMs, double maxGapMs)
{
    std::lock_guard lock(mutex_);
    previewFps_ = fps;
    previewMinGapMs_ = minGapMs;
    previewMaxGapMs_ = maxGapMs;
    previewAt_ = now();
}

void PerfMonitor::reportPreviewArrivalFps(double a, double b, double c)
{
    std::lock_guard lock(mutex_);
    arrival_ = {{a, b, c}, now()};
}

void PerfMonitor::reportPreviewDispatchLag(double a, double b, double c)
{
    std::lock_guard lock(mutex_);
    dispatchLag_ = {{a, b, c}, now()};
}

void PerfMonitor::reportPreviewFrameAge(double a, double b, double c)
{
    std::lock_guard lock(mutex_);
    frameAge_ = {{a, b, c}, now()};
}

void PerfMonitor::reportPreviewRepeatMax(int count)
{
    std::lock_guard lock(mutex_);
    previewRepeatMax_ = count;
    previewRepeatAt_ = now();
}

void PerfMonitor::setSelectedCam(int cam, double fps)
{
    std::lock_guard lock(mutex_);
    selectedCam_ = isCamera(cam) ? cam : -1;
    selectionMade_ = true;
    if (isCamera(cam) && fps > 0) {
        CamStat& s = cams_[cam];
        if (!(s.captureAt != 0 && s.expectedFps > 0))
            s.expectedFps = fps;
    }
}

int PerfMonitor::selectedCam() const
{
    std::lock_guard lock(mutex_);
    return selectedCam_;
}

int PerfMonitor::healthPercent(double actualFps, double expectedFps)
{
    const int e = static_cast<int>(std::max(actualFps, 0.0) + 0.5);
    long k = std::lround(expectedFps);
    if (k < 2)
        k = 1;
    const long p = std::lround(e * 100.0 / static_cast<double>(k));
    return static_cast<int>(std::clamp<long>(p, 0, 100));
}

bool PerfMonitor::snapshotLocked(int cam, const CamStat& s, qint64 t, PerfStreamFps* out) const
{
    const bool dead = !s.attached && s.stoppedAt != 0 && t - s.stoppedAt >= kStopGraceMs;
    const bool alive = !dead && (fresh(s.captureAt, t, kCaptureAliveMs) || fresh(s.outputAt, t, kOutputFreshMs));
    if (!(s.expectedFps > 0) || !alive)
        return false;

    PerfStreamFps r;
    r.cam = cam;
    r.expectedFps = s.expectedFps;
    const bool captureStale = s.captureAt == 0 || t - s.captureAt >= kCaptureStaleMs;
    const bool outputFresh = fresh(s.outputAt, t, kOutputFreshMs);
    const bool selected = cam == selectedCam_;
    auto counts = [&](qint64 at) { return selected && fresh(at, t, kPreviewFreshMs); };

    if (!captureStale) {
        r.captureFps = s.captureFps;
        r.captureMinGapMs = s.captureMinGapMs;
        r.captureMaxGapMs = s.captureMaxGapMs;
    }
    if (outputFresh) {
        r.outputFps = s.outputFps;
        r.outputMinGapMs = s.outputMinGapMs;
        r.outputMaxGapMs = s.outputMaxGapMs;
    }
    if (counts(previewAt_)) {
        r.previewFps = previewFps_;
        r.previewMinGapMs = previewMinGapMs_;
        r.previewMaxGapMs = previewMaxGapMs_;
    }
    if (counts(previewRepeatAt_))
        r.previewRepeatMax = previewRepeatMax_;
    const std::pair<const Triple*, double*> triples[] = {
        {&arrival_, r.previewArrival}, {&dispatchLag_, r.previewDispatchLag}, {&frameAge_, r.previewFrameAge}};
    for (const auto& [src, dst] : triples) {
        if (counts(src->at))
            std::copy(src->v, src->v + 3, dst);
    }

    double a = (captureStale || s.captureFps < 0) ? -1 : s.captureFps;
    if (r.outputFps >= 0)
        a = a < 0 ? r.outputFps : std::min(a, r.outputFps);
    double p = r.previewFps;
    if (r.previewRepeatMax < 2 && p >= 0.875 * s.expectedFps && p < s.expectedFps)
        p = s.expectedFps;
    if (p >= 0)
        a = a < 0 ? p : std::min(a, p);
    if (a < 0)
        return false;
    r.actualFps = a;
    r.percent = healthPercent(a, s.expectedFps);
    if (out)
        *out = r;
    return true;
}

bool PerfMonitor::currentStream(PerfStreamFps* out) const
{
    std::lock_guard lock(mutex_);
    const qint64 t = now();
    if (isCamera(selectedCam_)) {
        auto it = cams_.find(selectedCam_);
        return it != cams_.end() && snapshotLocked(it->first, it->second, t, out);
    }
    if (selectionMade_)
        return false;
    PerfStreamFps found;
    int valid = 0;
    for (const auto& [cam, stat] : cams_) {
        PerfStreamFps r;
        if (snapshotLocked(cam, stat, t, &r)) {
            if (++valid > 1)
                return false;
            found = r;
        }
    }
    if (valid != 1)
        return false;
    if (out)
        *out = found;
    return true;
}

bool PerfMonitor::hasActiveStream() const
{
    return currentStream(nullptr);
}

QList<PerfStreamFps> PerfMonitor::streams() const
{
    std::lock_guard lock(mutex_);
    const qint64 t = now();
    QList<PerfStreamFps> list;
    for (const auto& [cam, stat] : cams_) {  // the map keeps cam order
        PerfStreamFps r;
        if (snapshotLocked(cam, stat, t, &r))
            list.append(r);
    }
    return list;
}

void PerfMonitor::pruneStaleStreams()
{
    std::lock_guard lock(mutex_);
    const qint64 t = now();
    for (auto it = cams_.begin(); it != cams_.end();) {
        const qint64 last = std::max(it->second.captureAt, it->second.outputAt);
        if (last == 0 || t - last > kPruneMs)
            it = cams_.erase(it);
        else
            ++it;
    }
}

std::optional<std::vector<uint64_t>> PerfMonitor::parseProcStat(const QByteArray& text)
{
    std::vector<uint64_t> ticks;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QList<QByteArray> f = rawLine.simplified().split(' ');
        // "cpuN user nice system idle [iowait irq softirq steal ...]"; the summed "cpu"
        // line is not a processor.
        if (f.size() < 5 || !f[0].startsWith("cpu") || f[0].size() == 3)
            continue;
        bool digits = true;
        f[0].mid(3).toUInt(&digits);
        if (!digits)
            continue;
        uint64_t v[8] = {};
        bool ok = true;
        for (int i = 1; i < f.size() && i <= 8; ++i) {
            v[i - 1] = f[i].toULongLong(&ok);
            if (!ok)
                break;
        }
        if (!ok)
            return std::nullopt;
        const uint64_t user = v[0], nice = v[1], system = v[2], idle = v[3];
        const uint64_t iowait = v[4], irq = v[5], softirq = v[6], steal = v[7];
        ticks.push_back(user);
        ticks.push_back(system + irq + softirq + steal);
        ticks.push_back(idle + iowait);
        ticks.push_back(nice);
    }
    if (ticks.empty())
        return std::nullopt;
    return ticks;
}

std::optional<double> PerfMonitor::cpuPercentBetween(const std::vector<uint64_t>& previous,
                                                     const std::vector<uint64_t>& current)
{
    if (previous.empty() || previous.size() != current.size() || current.size() % 4 != 0)
        return std::nullopt;
    uint64_t total = 0, busy = 0;
    for (size_t i = 0; i < current.size(); ++i) {
        const uint64_t d = current[i] >= previous[i] ? current[i] - previous[i] : 0;
        total += d;
        if (i % 4 != 2)  // idle
            busy += d;
    }
    if (total == 0)
        return std::nullopt;
    return std::clamp(static_cast<double>(busy) * 100.0 / static_cast<double>(total), 0.0, 100.0);
}

void PerfMonitor::updateSystemMetrics()
{
    if (const auto sample = cpuSampler_()) {
        if (const auto pct = cpuPercentBetween(previousCpu_, *sample))
            cpuPercent_ = *pct;
        previousCpu_ = *sample;
    }
    gpuPercent_ = -1;
    gpuName_.clear();
}
