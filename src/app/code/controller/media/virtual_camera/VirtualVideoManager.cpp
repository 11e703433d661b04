/*
 * Feeds canvas frames to the virtual camera client and keeps the sink's size in step with them.
 * sendVideoFrame() rebuilds the converter when a frame has a new size, sends the frame, then has
 * publishCanvas() write the size to the shared defaults and, while streaming, queue a sink restart
 * on reconnectQueue_. Starts and stops raise sessionGeneration_, by which a queued restart learns
 * that it was overtaken. Locks nest in the order scaleMutex_, sinkMutex_, stateMutex_,
 * defaultsMutex_. A canvas size must be published before startCameraExtension(), and
 * stopCameraExtension() clears it again.
 */
#include "VirtualVideoManager.h"

#include "VnMediaConvert.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <QDebug>

namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;

// Planar 4:2:0 in a matrix the one-pass converter has (untagged is the canvas's BT.709).
bool planesOf(const AVFrame* f, VirtualCameraManager::YuvPlanes* p)
{
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P)
        return false;
    // BT470BG and SMPTE170M share the BT.601 coefficients, so one flag covers both. A matrix such
    // as BT.2020 returns false, and the frame goes through the scaler instead.
    switch (f->colorspace) {
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT709: p->bt709 = true; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: p->bt709 = false; break;
    default: return false;
    }
    // The J format means full range even where the range tag is unset.
    p->fullRange = f->format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG;
    for (int i = 0; i < 3; ++i) {
        // Only pointers are handed on, so the planes last no longer than the caller's frame.
        p->data[i] = f->data[i];
        p->linesize[i] = f->linesize[i];
    }
    p->width = f->width;
    p->height = f->height;
    return true;
}

}  // namespace

VirtualVideoManager& VirtualVideoManager::shared()
{
    // Never deleted, so its destructor does not run at process exit.
    static VirtualVideoManager* manager = new VirtualVideoManager(Environment{});
    return *manager;
}

VirtualVideoManager::VirtualVideoManager(Environment environment)
    : env_(std::move(environment)), camera_(env_.camera ? env_.camera : &VirtualCameraManager::shared())
{
    if (!env_.openDefaults)
        env_.openDefaults = [] { return vn::vcam::GroupDefaults::open(); };
}

VirtualVideoManager::~VirtualVideoManager()
{
    // A queued reconnect uses this object's members, so it must finish before they are destroyed.
    reconnectQueue_.drain();
}

bool VirtualVideoManager::isRunning() const
{
    vn::LockGuard<vn::Mutex> g(stateMutex_);
    return isRunning_;
}

bool VirtualVideoManager::reconnecting() const
{
    vn::LockGuard<vn::Mutex> g(stateMutex_);
    return reconnecting_;
}

int VirtualVideoManager::videoWidth() const
{
    vn::LockGuard<vn::Mutex> g(stateMutex_);
    return videoWidth_;
}

int VirtualVideoManager::videoHeight() const
{
    vn::LockGuard<vn::Mutex> g(stateMutex_);
    return videoHeight_;
}

void VirtualVideoManager::changeResolution(int width, int height)
{
    publishCanvas(width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight);
    setupVideoScale();
}

void VirtualVideoManager::publishCanvas(int w, int h)
{
    uint64_t generation = 0;
    {
        vn::LockGuard<vn::Mutex> g(stateMutex_);
        const bool unchanged = w == videoWidth_ && h == videoHeight_;
        videoWidth_ = w;
        videoHeight_ = h;
        {
            vn::LockGuard<vn::Mutex> d(defaultsMutex_);
            if (!userDefaults_)
                userDefaults_ = env_.openDefaults();
            // If the defaults cannot be opened, the canvas is still recorded and the next call
            // tries to open them again.
            if (userDefaults_) {
                userDefaults_->setInteger("ResolutionNextWidth", w);
                userDefaults_->setInteger("ResolutionNextHeight", h);
                userDefaults_->setInteger("ResolutionNextSwitch", 1);
                userDefaults_->synchronize();
            }
        }
        // The size is already published at this point. A stopped sink has nothing to restart, and
        // a restart under way is not queued twice.
        if (unchanged || !isRunning_ || reconnecting_)
            return;
        qInfo().noquote() << QStringLiteral(
                                 "[VirtualCamera] canvas changed to %1x%2 while streaming, reconnecting sink")
                                 .arg(w)
                                 .arg(h);
        reconnecting_ = true;
        isRunning_ = false;
        generation = sessionGeneration_;
    }
    reconnectQueue_.async([this, generation] {
        {
            vn::LockGuard<vn::Mutex> g(stateMutex_);
            // A stop or start since the queuing raised the counter, say from 3 to 4, so this job
            // leaves the sink alone.
            if (sessionGeneration_ != generation) {
                reconnecting_ = false;
                return;
            }
        }
        {
            vn::LockGuard<vn::Mutex> s(sinkMutex_);
            camera_->stopCameraExtension();
        }
        // Takes the size stored now, which may be newer than the one that queued this job.
        setupVideoScale();
        bool ok = false;
        {
            vn::LockGuard<vn::Mutex> s(sinkMutex_);
            ok = camera_->startCameraExtension();
        }
        // Counts failed starts too, but not jobs that ended early above.
        ++reconnects_;
        bool stale = false;
        {
            vn::LockGuard<vn::Mutex> g(stateMutex_);
            reconnecting_ = false;
            if (sessionGeneration_ == generation) {
                isRunning_ = ok;
                qInfo().noquote() << QStringLiteral("[VirtualCamera] sink reconnected after canvas change: %1")
                                         .arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"));
            } else {
                // A start in the meantime has set isRunning_ and keeps the sink; without one, the
                // sink started here has to be stopped again.
                stale = ok && !isRunning_;
            }
        }
        // A stop came while the sink restarted: the sink stays stopped.
        if (stale) {
            vn::LockGuard<vn::Mutex> s(sinkMutex_);
            // Asked again under sinkMutex_, because a start may have set isRunning_ since the
            // check above.
            if (!isRunning())
                camera_->stopCameraExtension();
        }
    });
}

std::unique_ptr<VnFFVideoScale> VirtualVideoManager::makeVideoScale(int width, int height)
{
    const int src = MRPixelFormat2AV(1);
    const int dst = MRPixelFormat2AV(15);
    if (!VnFFVideoScale::checkCanConvert(src, dst)) {
        qCritical().noquote() << QStringLiteral("can't scale from %1 to %2")
                                     .arg(QLatin1String(av_pixel_fmt_to_string(src)),
                                          QLatin1String(av_pixel_fmt_to_string(dst)));
        return nullptr;
    }
    // Source and target size are the same, so only the pixel format changes.
    return VnFFVideoScale::create(src, dst, width, height);
}

void VirtualVideoManager::setupVideoScale()
{
    int w = 0, h = 0;
    {
        vn::LockGuard<vn::Mutex> g(stateMutex_);
        w = videoWidth_ > 0 ? videoWidth_ : kDefaultWidth;
        h = videoHeight_ > 0 ? videoHeight_ : kDefaultHeight;
    }
    // Built without a lock held, then swapped in under scaleMutex_. A null result is stored as
    // well; the next frame with a valid size then tries to build one.
    auto scale = makeVideoScale(w, h);
    vn::LockGuard<vn::Mutex> g(scaleMutex_);
    videoScale_ = std::move(scale);
    scaleWidth_ = w;
    scaleHeight_ = h;
}

int VirtualVideoManager::sendVideoFrame(const AVFrame* input)
{
    int result = kScaleFailed;
    if (!input)
        return result;
    // Read in place: the caller holds the frame for the call (a clone of a frame
    // without reference-counted planes would copy them).
    const AVFrame* copy = input;
    bool sizeChanged = false;
    const int w = copy->width;
    const int h = copy->height;
    {
        vn::LockGuard<vn::Mutex> g(scaleMutex_);
        if (w > 0 && h > 0) {
            if (!videoScale_ || scaleWidth_ != w || scaleHeight_ != h) {
                // On failure the previous converter and size stay, so neither branch below matches
                // this frame and the call returns kScaleFailed.
                if (auto scale = makeVideoScale(w, h)) {
                    videoScale_ = std::move(scale);
                    scaleWidth_ = w;
                    scaleHeight_ = h;
                    sizeChanged = true;
                }
            }
            AVFrame* out = nullptr;
            VirtualCameraManager::YuvPlanes planes;
            if (videoScale_ && scaleWidth_ == w && scaleHeight_ == h && planesOf(copy, &planes)) {
                // Converted and mirrored straight into the sink's buffer.
                vn::LockGuard<vn::Mutex> s(sinkMutex_);
                result = camera_->sendYuvToVirtualCameraWith(planes);
            } else if (videoScale_ && scaleWidth_ == w && scaleHeight_ == h && videoScale_->rescaleFrame(copy, &out)) {
                // The converter owns `out` and overwrites it on its next call, so scaleMutex_
                // stays held until the image has been sent.
                const QImage image = FFTConvertUtil::imageFromRGB32orBGR32Frame(out);
                if (image.isNull()) {
                    result = kImageFailed;
                } else {
                    vn::LockGuard<vn::Mutex> s(sinkMutex_);
                    result = camera_->sendImageToVirtualCameraWith(image);
                }
            }
        }
    }
    // Runs after scaleMutex_ is released, so writing the defaults does not hold up other
    // conversions. When streaming at 1280x720, a first 1920x1080 frame is sent before the restart
    // for its size is queued.
    if (sizeChanged)
        publishCanvas(w, h);
    return result;
}

void VirtualVideoManager::startCameraExtension()
{
    {
        vn::LockGuard<vn::Mutex> g(stateMutex_);
        // Without a published canvas the start does nothing, and isRunning_ keeps its value.
        if (videoWidth_ == 0 || videoHeight_ == 0)
            return;
        ++sessionGeneration_;
    }
    setupVideoScale();
    camera_->setUseHMirror(true);
    bool ok = false;
    {
        vn::LockGuard<vn::Mutex> s(sinkMutex_);
        ok = camera_->startCameraExtension();
    }
    vn::LockGuard<vn::Mutex> g(stateMutex_);
    isRunning_ = ok;
}

void VirtualVideoManager::stopCameraExtension()
{
    {
        // The state changes before the sink is stopped, so a reconnect that checks the generation
        // from here on sees that it was overtaken.
        vn::LockGuard<vn::Mutex> g(stateMutex_);
        ++sessionGeneration_;
        reconnecting_ = false;
        isRunning_ = false;
        videoWidth_ = 0;
        videoHeight_ = 0;
    }
    vn::LockGuard<vn::Mutex> s(sinkMutex_);
    camera_->stopCameraExtension();
}

void VirtualVideoManager::installCameraExtension()
{
    camera_->installExtensionIfNotInstalled();
}

void VirtualVideoManager::uninstallCameraExtension()
{
    camera_->uninstallExtension();
}

bool VirtualVideoManager::checkCameraExtensionInstalled()
{
    vn::LockGuard<vn::Mutex> s(sinkMutex_);
    return camera_->checkIsInstalled();
}

void VirtualVideoManager::openCameraExtensionSetting()
{
    qInfo() << "openCameraExtensionSetting: this platform has no settings page for camera extensions";
}
