#include "CanvasCapture.h"

#include "FramePool.h"
#include "VnFrame.h"
#include "VnMediaTool.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <obs.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

// One row of interleaved chroma (U, V, U, V, ...) split into its two planes, n samples each.
void splitChromaRow(const uint8_t* uv, uint8_t* u, uint8_t* v, int n)
{
    int x = 0;
#if defined(__SSE2__)
    // Sixteen pairs at a time: the even bytes are the low halves of the 16-bit lanes, the odd
    // ones the high halves.
    const __m128i low = _mm_set1_epi16(0x00ff);
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(uv + 2 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(uv + 2 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x),
                         _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
#endif
    for (; x < n; ++x) {
        u[x] = uv[2 * x];
        v[x] = uv[2 * x + 1];
    }
}

struct RingEntry {
    std::atomic<long long> key{0};
    std::atomic<long long> value{0};
};

std::array<RingEntry, CanvasCapture::kRingSize> s_tapRing;
std::atomic<int32_t> s_tapRingIdx{CanvasCapture::kRingSize - 1};
std::atomic<long long> s_renderedPtsMs{0};
std::atomic<uint64_t> s_tapForeignDropCnt{0};
std::atomic<const void*> s_displayedSource{nullptr};
std::atomic<long long> s_gpuLatencyMs{-1};

std::mutex s_vntpMutex;
std::unordered_set<const void*> s_vntpSources;

std::mutex s_obsInputMutex;
std::unordered_map<long long, std::pair<long long, long long>> s_obsInputs;
std::atomic<long long> s_obsInputSeq{0};

QString defaultScreenshotDir()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

}  // namespace

CanvasCapture::CanvasCapture(QObject* parent)
    : QObject(parent),
      timing_([this](const std::string& m) { log(m, 0); }, CanvasFrameTiming::obsMonotonic(), vn::Clock::wall())
{
    connect(this, &CanvasCapture::sigVideoFrameComing, this, &CanvasCapture::onVideoFrameComing, Qt::DirectConnection);
}

CanvasCapture::~CanvasCapture()
{
    stopWork();
}

void CanvasCapture::setClocks(vn::Clock steady, vn::Clock obsMono, vn::Clock wall)
{
    steady_.store(steady);
    timing_.setClocks(obsMono, wall);
}

void CanvasCapture::log(const std::string& message, int code)
{
    std::lock_guard lock(logMutex_);
    if (logCallback_)
        logCallback_(message, code);
    else
        qInfo() << "[CanvasCapture]" << message.c_str() << "code:" << code;
}

void CanvasCapture::setLogCallback(const std::function<void(const std::string&, int)>& cb)
{
    std::lock_guard lock(logMutex_);
    logCallback_ = cb;
}

void CanvasCapture::setResolution(int width, int height)
{
    std::lock_guard lock(controlMutex_);
    width_.store(width);
    height_.store(height);
}

void CanvasCapture::setVideoEnabled(bool enabled)
{
    videoEnabled_.store(enabled);
}

bool CanvasCapture::isVideoEnabled() const
{
    return videoEnabled_.load();
}

bool CanvasCapture::isWorking() const
{
    return working_.load();
}

void CanvasCapture::startWork()
{
    std::lock_guard lock(controlMutex_);
    if (working_.load()) {
        log("CanvasCapture already started", -1);
        return;
    }
    video_t* video = obs_initialized() ? obs_get_video() : nullptr;
    if (!video) {
        log("Failed to get OBS video output", -1);
        return;
    }
    const video_output_info* info = video_output_get_info(video);
    if (!info) {
        log("Failed to get video output info", -1);
        return;
    }
    if (width_.load() < 1)
        width_.store(static_cast<int>(info->width));
    if (height_.load() < 1)
        height_.store(static_cast<int>(info->height));
    // A canvas already in NV12 or I420 at the tap's size is taken as it is, and copied
    // into the pool's I420 in one pass; libobs then keeps no converted frames of its own.
    const bool sameSize =
        static_cast<uint32_t>(width_.load()) == info->width && static_cast<uint32_t>(height_.load()) == info->height;
    const bool native = sameSize && (info->format == VIDEO_FORMAT_NV12 || info->format == VIDEO_FORMAT_I420);
    inputNv12_.store(native && info->format == VIDEO_FORMAT_NV12);
    video_scale_info conversion{};
    conversion.format = VIDEO_FORMAT_I420;
    conversion.width = static_cast<uint32_t>(width_.load());
    conversion.height = static_cast<uint32_t>(height_.load());
    conversion.range = VIDEO_RANGE_DEFAULT;
    conversion.colorspace = VIDEO_CS_DEFAULT;
    frameCount_.store(0);
    poolEmptyTotal_.store(0);
    poolEmptyAtReport_ = 0;
    obsTicksAtStart_ = obs_get_total_frames();
    obsLaggedAtStart_ = obs_get_lagged_frames();
    startedMs_ = steady_.load().nowMs();
    working_.store(true);
    obs_add_raw_video_callback(native ? nullptr : &conversion, &CanvasCapture::rawVideoCallback, this);
    connect(this, &CanvasCapture::sigVideoFrameComing, this, &CanvasCapture::onVideoFrameComing,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    log("CanvasCapture started: " + std::to_string(width_.load()) + "x" + std::to_string(height_.load()), 0);
}

void CanvasCapture::stopWork()
{
    std::lock_guard lock(controlMutex_);
    if (!working_.exchange(false))
        return;
    obs_remove_raw_video_callback(&CanvasCapture::rawVideoCallback, this);
    disconnect(this, &CanvasCapture::sigVideoFrameComing, this, &CanvasCapture::onVideoFrameComing);
    // Only the outputs take the canvas's frames: what they took is given back with them.
    FramePoolManager::instance()->release(kSourceIndex);
    width_.store(0);
    height_.store(0);
    log("CanvasCapture stopped, total frames: " + std::to_string(frameCount_.load()) +
            ", frame pool empty total: " + std::to_string(poolEmptyTotal_.load()),
        0);
    // Ticks libobs had no time to render gave a copy of the picture before.
    const uint32_t ticks = obs_get_total_frames() - obsTicksAtStart_;
    const uint32_t lagged = obs_get_lagged_frames() - obsLaggedAtStart_;
    const long long ms = steady_.load().nowMs() - startedMs_;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", ms > 0 ? double(ticks - lagged) * 1000.0 / double(ms) : 0.0);
    log("CanvasCapture canvas ticks: " + std::to_string(ticks) + ", lagged: " + std::to_string(lagged) +
            ", composed per second: " + rate,
        0);
    emit sigStopped();
}

void CanvasCapture::insertVideoSender(vn::FrameSenderPointer sender)
{
    if (sender.expired()) {
        qInfo() << "CanvasCapture::insertVideoSender: video_sender is null";
        return;
    }
    if (!senders_.insert(sender))
        qInfo() << "CanvasCapture::insertVideoSender: already exists, count=" << senders_.size();
}

void CanvasCapture::removeVideoSender(vn::FrameSenderPointer sender)
{
    if (!senders_.remove(sender))
        qInfo() << "CanvasCapture::removeVideoSender: not found, count=" << senders_.size();
}

void CanvasCapture::rawVideoCallback(void* param, video_data* frame)
{
    if (param)
        static_cast<CanvasCapture*>(param)->handleVideoFrame(frame);
}

void CanvasCapture::reportPoolEmpty()
{
    const uint64_t total = poolEmptyTotal_.fetch_add(1) + 1;
    const long long now = steady_.load().nowMs();
    if (lastPoolReportMs_ >= 0 && (now - lastPoolReportMs_) / 1000 < poolReportSeconds_)
        return;
    log("No more frame in pool, count in last " + std::to_string(poolReportSeconds_) +
            "s: " + std::to_string(total - poolEmptyAtReport_) + ", total: " + std::to_string(total),
        -1);
    lastPoolReportMs_ = now;
    poolEmptyAtReport_ = total;
}

void CanvasCapture::convertToAVFrame(video_data* frame, AVFrame* out)
{
    out->format = AV_PIX_FMT_YUV420P;
    out->width = width_.load();
    out->height = height_.load();
    for (int i = 0; i < 3; ++i) {
        out->data[i] = frame->data[i];
        out->linesize[i] = static_cast<int>(frame->linesize[i]);
    }
    out->pts = timing_.next(frame->timestamp);
    out->time_base = AVRational{1, 1000};
}

AVFrame* CanvasCapture::copyIntoPool(uint8_t* const planes[3], const uint32_t linesizes[3], int width, int height)
{
    AVFrame* pooled = FramePoolManager::instance()->getFrame(kSourceIndex, width, height);
    if (!pooled)
        return nullptr;
    // The pooled frame keeps the pool's own line sizes (its planes are laid out for
    // them); OBS rows may be padded, so the pixels are copied row by row, once.
    pooled->format = AV_PIX_FMT_YUV420P;
    for (int i = 0; i < 3; ++i) {
        const int rowBytes = i == 0 ? width : (width + 1) / 2;
        const int rows = i == 0 ? height : (height + 1) / 2;
        if (int(linesizes[i]) == pooled->linesize[i])  // unpadded rows: one block
            memcpy(pooled->data[i], planes[i], size_t(rowBytes) * size_t(rows));
        else
            av_image_copy_plane(pooled->data[i], pooled->linesize[i], planes[i], int(linesizes[i]), rowBytes, rows);
    }
    return pooled;
}

AVFrame* CanvasCapture::copyNv12IntoPool(uint8_t* const planes[2], const uint32_t linesizes[2], int width, int height)
{
    AVFrame* pooled = FramePoolManager::instance()->getFrame(kSourceIndex, width, height);
    if (!pooled)
        return nullptr;
    pooled->format = AV_PIX_FMT_YUV420P;
    av_image_copy_plane(pooled->data[0], pooled->linesize[0], planes[0], int(linesizes[0]), width, height);
    const int chromaWidth = (width + 1) / 2;
    const int chromaRows = (height + 1) / 2;
    for (int y = 0; y < chromaRows; ++y)
        splitChromaRow(planes[1] + size_t(y) * linesizes[1], pooled->data[1] + size_t(y) * size_t(pooled->linesize[1]),
                       pooled->data[2] + size_t(y) * size_t(pooled->linesize[2]), chromaWidth);
    return pooled;
}

void CanvasCapture::handleVideoFrame(video_data* frame)
{
    if (!frame || !working_.load())
        return;
    const int w = width_.load();
    const int h = height_.load();
    AVFrame* pooled = inputNv12_.load() ? copyNv12IntoPool(frame->data, frame->linesize, w, h)
                                        : copyIntoPool(frame->data, frame->linesize, w, h);
    if (!pooled) {
        reportPoolEmpty();
        return;
    }
    AVFrame borrowed{};
    convertToAVFrame(frame, &borrowed);
    pooled->pts = borrowed.pts;
    pooled->time_base = borrowed.time_base;
    if (screenshotPending_.exchange(false))
        takeScreenshot(pooled);
    emit sigVideoFrameComing(pooled);
    frameCount_.fetch_add(1);
}

void CanvasCapture::onVideoFrameComing(AVFrame* frame)
{
    auto shared = std::make_shared<vn::Frame>();
    shared->index = kSourceIndex;
    shared->kind = vn::Frame::VIDEO;
    shared->frame = frame;
    shared->pts = frame ? frame->pts : 0;
    shared->enabled = isVideoEnabled();
    shared->fromPool = true;
    shared->levelLeft = -1.0;
    shared->levelRight = -1.0;
    senders_.deliver(std::move(shared));
}

void CanvasCapture::screenshot(const QString& dir, const QString& name, const QString& format)
{
    screenshotDir_ = dir;
    screenshotName_ = name;
    screenshotFormat_ = format;
    screenshotPending_.store(true);
    if (!working_.load())
        startWork();
}

void CanvasCapture::takeScreenshot(AVFrame* frame)
{
    const QString dir = screenshotDir_.isEmpty() ? defaultScreenshotDir() : screenshotDir_;
    QString name = screenshotName_;
    if (name.isEmpty()) {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = {};
        std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
        name = QStringLiteral("VANTREL-Screenshot-") + QString::fromLatin1(stamp);
    }
    const QString format = screenshotFormat_.isEmpty() ? QStringLiteral("png") : screenshotFormat_;
    const QString path = dir + "/" + name + "." + format;
    int code = -1;
    const QString lower = format.toLower();
    if (name.contains('/') || name == QLatin1String("..") ||
        (lower != QLatin1String("png") && lower != QLatin1String("jpg") && lower != QLatin1String("jpeg"))) {
        code = -22;  // refused before anything is written
    } else if (QDir().mkpath(dir)) {
        code = VnVideoConvert::saveI420ToImage(frame, path.toStdString());
    }
    emit screenshotFinished(path, code == 0);
    if (code == 0)
        log("Screenshot saved: " + path.toStdString(), 0);
    else
        log("Screenshot failed, error code: " + std::to_string(code), code);
    // Stopping from inside libobs' callback would change its input list mid-walk: the
    // owner's thread stops the capture once it still has no sender.
    if (senders_.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (senders_.empty() && !screenshotPending_.load())
                    stopWork();
            },
            Qt::QueuedConnection);
    }
}

void CanvasCapture::colorInfoFor(int obsColorspace, int obsRange, AVColorSpace& space, AVColorRange& range)
{
    space = obsColorspace == VIDEO_CS_601 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709;
    range = obsRange == VIDEO_RANGE_FULL ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
}

bool CanvasCapture::getOutputColorInfo(AVColorSpace& space, AVColorRange& range)
{
    video_t* video = obs_initialized() ? obs_get_video() : nullptr;
    if (!video)
        return false;
    const video_output_info* info = video_output_get_info(video);
    if (!info)
        return false;
    colorInfoFor(info->colorspace, info->range, space, range);
    return true;
}

void CanvasCapture::setDisplayedSource(const void* source)
{
    s_displayedSource.store(source);
}

const void* CanvasCapture::displayedSource()
{
    return s_displayedSource.load();
}

void CanvasCapture::setVntpSource(const void* source, bool isVntp)
{
    std::lock_guard lock(s_vntpMutex);
    if (isVntp)
        s_vntpSources.insert(source);
    else
        s_vntpSources.erase(source);
}

bool CanvasCapture::isDisplayingVntpSource()
{
    const void* shown = s_displayedSource.load();
    std::lock_guard lock(s_vntpMutex);
    return s_vntpSources.count(shown) != 0;
}

bool CanvasCapture::usbSourceAxisEnabled()
{
    static const bool enabled = [] {
        // On unless set to a value starting with "0": a USB camera's pictures keep their
        // capture time, the clock its microphone's sound is stamped with.
        const char* v = std::getenv("VN_CANVAS_USB_SRC_PTS");
        return !v || v[0] != '0';
    }();
    return enabled;
}

void CanvasCapture::pushRenderedPts(long long wallMs, long long ptsMs, const void* source)
{
    const void* shown = s_displayedSource.load();
    if (source && shown && source != shown) {
        s_tapForeignDropCnt.fetch_add(1);
        return;
    }
    pushRenderedPts(wallMs, ptsMs);
}

void CanvasCapture::pushRenderedPts(long long wallMs, long long ptsMs)
{
    const int idx = (s_tapRingIdx.load() + 1) % kRingSize;
    RingEntry& e = s_tapRing[static_cast<size_t>(idx)];
    e.key.store(0);
    e.value.store(ptsMs);
    e.key.store(wallMs);
    s_tapRingIdx.store(idx);
    s_renderedPtsMs.store(ptsMs);
}

long long CanvasCapture::renderedPtsAt(long long wallMs)
{
    const int newest = s_tapRingIdx.load();
    for (int i = 0; i < kRingSize; ++i) {
        const RingEntry& e = s_tapRing[static_cast<size_t>((newest - i + kRingSize) % kRingSize)];
        const long long key = e.key.load();
        if (key <= 0)
            continue;
        if (key <= wallMs) {
            const long long value = e.value.load();
            // A writer may have emptied the entry meanwhile.
            if (e.key.load() == key)
                return value;
        }
    }
    return -1;
}

long long CanvasCapture::renderedPtsMs()
{
    return s_renderedPtsMs.load();
}

uint64_t CanvasCapture::tapForeignDropCount()
{
    return s_tapForeignDropCnt.load();
}

long long CanvasCapture::gpuLatencyMs()
{
    return s_gpuLatencyMs.load();
}

long long CanvasCapture::getNextObsInputSeq()
{
    return s_obsInputSeq.fetch_add(1) + 1;
}

void CanvasCapture::recordObsInput(long long seq, long long a, long long b)
{
    std::lock_guard lock(s_obsInputMutex);
    if (s_obsInputs.size() >= kObsInputMapLimit)
        s_obsInputs.clear();
    s_obsInputs[seq] = {a, b};
}

std::pair<long long, long long> CanvasCapture::getObsInputInfo(long long seq)
{
    std::lock_guard lock(s_obsInputMutex);
    auto it = s_obsInputs.find(seq);
    if (it == s_obsInputs.end())
        return {-1, -1};
    auto v = it->second;
    s_obsInputs.erase(it);
    return v;
}

void CanvasCapture::resetRecordsForTest()
{
    for (auto& e : s_tapRing) {
        e.key.store(0);
        e.value.store(0);
    }
    s_tapRingIdx.store(kRingSize - 1);
    s_renderedPtsMs.store(0);
    s_tapForeignDropCnt.store(0);
    s_displayedSource.store(nullptr);
    std::lock_guard lock(s_vntpMutex);
    s_vntpSources.clear();
}
