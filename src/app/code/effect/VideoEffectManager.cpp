/*
 * Takes one camera's frames from an input stream, corrects their perspective if asked to, and
 * passes them to an OBS source. A frame enters at onFrame, which follows size changes, builds maps
 * and buffers on first need, warps a copy and submits it to the pacer; the pacer later calls
 * forwardFrameToObs, which fills an OBS frame record and outputs it. UI slots, the whiteboard
 * search thread and the frame thread meet through atomics for the correction type, whiteboard
 * state and rebuild request, while effectMutex_ guards the corners, maps and sizes. startWork must
 * come before frames flow, and stopWork ends the flow before buffers and the source go away.
 */
#include "VideoEffectManager.h"

#include "CanvasCapture.h"
#include "ObsCompat.h"
#include "ObsInjectPacer.h"
#include "ObsPrivateFilters.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaTool.h"
#include "VnThreadName.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <obs.h>

extern "C" {
#include "convex_quad_to_rect_perspective_api.h"
#include "merge_remap_image.h"

#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

namespace {

// These values belong to the process, not to one stage, so the logged numbers mix the frames of
// all cameras.
std::atomic<uint64_t> g_nullSourceCount{0};
std::atomic<uint64_t> g_flowCount{0};
// -1 means that no frame has been forwarded yet. The first forwarded frame of whichever camera
// comes first sets it, and the elapsed time in the flow log counts from there.
std::atomic<long long> g_firstPts{-1};
// Guards the two callbacks below. Readers copy a callback under the lock and call it after
// release, since the mutex is not recursive and a callback that used one of the static setters
// would deadlock.
std::mutex g_controlledMutex;
std::function<quint32()> g_controlledIndex;
VideoEffectManager::DeskModeConnector g_deskModeConnector;  // under g_controlledMutex

// Passes plane pointers alone; line sizes do not travel with them.
image_planes_s planesOf(const AVFrame* f)
{
    return image_planes_s{f->data[0], f->data[1], f->data[2]};
}

// The J variants share an entry with their plain forms because full range is told to OBS
// separately, from color_range in avframeToObsFrame. A format without an entry gives
// VIDEO_FORMAT_NONE, which makes the caller refuse the frame.
video_format obsFormat(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: return VIDEO_FORMAT_I420;
    case AV_PIX_FMT_NV12: return VIDEO_FORMAT_NV12;
    case AV_PIX_FMT_YVYU422: return VIDEO_FORMAT_YVYU;
    case AV_PIX_FMT_YUYV422: return VIDEO_FORMAT_YUY2;
    case AV_PIX_FMT_UYVY422: return VIDEO_FORMAT_UYVY;
    case AV_PIX_FMT_RGBA: return VIDEO_FORMAT_RGBA;
    case AV_PIX_FMT_BGRA: return VIDEO_FORMAT_BGRA;
    case AV_PIX_FMT_BGR0: return VIDEO_FORMAT_BGRX;
    case AV_PIX_FMT_GRAY8: return VIDEO_FORMAT_Y800;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P: return VIDEO_FORMAT_I422;
    case AV_PIX_FMT_YUV420P10LE: return VIDEO_FORMAT_I010;
    case AV_PIX_FMT_P010LE: return VIDEO_FORMAT_P010;
    default: return VIDEO_FORMAT_NONE;
    }
}

// BT.2020 content is taken as HLG if the transfer curve says so and as PQ in every other case, an
// unspecified curve included. When the matrix is not in the list, BT.2020 primaries alone are
// enough to choose an HDR colour space; otherwise libobs picks its default.
video_colorspace obsColorspace(const AVFrame* f)
{
    const bool hlg = f->color_trc == AVCOL_TRC_ARIB_STD_B67;
    switch (f->colorspace) {
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M: return VIDEO_CS_601;
    case AVCOL_SPC_BT2020_NCL: return hlg ? VIDEO_CS_2100_HLG : VIDEO_CS_2100_PQ;
    case AVCOL_SPC_BT709: return f->color_trc == AVCOL_TRC_IEC61966_2_1 ? VIDEO_CS_SRGB : VIDEO_CS_709;
    default:
        if (f->color_primaries == AVCOL_PRI_BT2020)
            return hlg ? VIDEO_CS_2100_HLG : VIDEO_CS_2100_PQ;
        return VIDEO_CS_DEFAULT;
    }
}

// The listed SDR curves are all folded into sRGB; PQ and HLG stay distinct because they need HDR
// handling.
video_trc obsTrc(int trc)
{
    switch (trc) {
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_GAMMA22:
    case AVCOL_TRC_GAMMA28:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_SMPTE240M:
    case AVCOL_TRC_IEC61966_2_1: return VIDEO_TRC_SRGB;
    case AVCOL_TRC_SMPTE2084: return VIDEO_TRC_PQ;
    case AVCOL_TRC_ARIB_STD_B67: return VIDEO_TRC_HLG;
    default: return VIDEO_TRC_DEFAULT;
    }
}

// Relative comparison with a tolerance of about 1e-12. For 1 + 5e-13 the left side is about 0.5,
// which is below 1, so it matches; 1.00001 gives about 1e7 and does not. Zero never matches, which
// leaves 0 free to mean "use the stored factor" in the geometry methods.
bool nearlyOne(double f)
{
    return std::fabs(f - 1.0) * 1e12 <= std::min(std::fabs(f), 1.0);
}

}  // namespace

// Leaves the timestamp to the caller and does not clear the record first. On false the record may
// already be partly filled, so it must not be output.
bool VideoEffectManager::avframeToObsFrame(const AVFrame* frame, obs_source_frame2* out)
{
    if (!frame || !out)
        return false;
    for (int i = 0; i < MAX_AV_PLANES; ++i) {
        out->data[i] = frame->data[i];
        // The OBS field is unsigned, so a negative line size, which FFmpeg uses for bottom-up
        // pictures, becomes 0 instead of a huge number.
        out->linesize[i] = frame->linesize[i] > 0 ? static_cast<uint32_t>(frame->linesize[i]) : 0;
    }
    out->width = static_cast<uint32_t>(frame->width);
    out->height = static_cast<uint32_t>(frame->height);
    out->format = obsFormat(frame->format);
    // An unspecified range counts as partial, the usual case for video; only an explicit JPEG
    // range is full.
    out->range = frame->color_range == AVCOL_RANGE_JPEG ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
    out->flip = false;
    out->trc = static_cast<uint8_t>(obsTrc(frame->color_trc));
    if (out->format == VIDEO_FORMAT_NONE)
        return false;
    const video_colorspace cs = obsColorspace(frame);
    // The matrix and range limits depend on the range and pixel format as well as the colour
    // space, so this has to follow the assignments above.
    if (!video_format_get_parameters_for_format(cs, out->range, out->format, out->color_matrix, out->color_range_min,
                                                out->color_range_max)) {
        blog(LOG_ERROR, "Failed to get video format parameters for video format %u", static_cast<unsigned>(cs));
        return false;
    }
    return true;
}

// Finds the source and prepares the stream but starts nothing; frames flow after startWork. Both
// resolutions begin at the given size and are corrected by ensureEffectResolution if the first
// frame differs.
VideoEffectManager::VideoEffectManager(quint32 camIndex, std::pair<int, int> inputSize, const QString& uuid,
                                       QObject* parent, bool vntpSource)
    : QObject(parent), camIndex_(camIndex), uuid_(uuid)
{
    getObsSource(vntpSource);
    qInfo() << "VideoEffectManager: camIndex:" << camIndex_ << "uuid:" << uuid_ << "obsSrc_:" << obsSrc_;
    input_ = std::make_shared<vn::FrameStream>();
    inputResolution_ = inputSize;
    outputResolution_ = inputSize;
    auto* hub = VnGlobalSignalSlot::instance();
    // Passing this as the context object makes Qt drop the connection when the stage is destroyed.
    // The handlers compare the index, because the hub's signals are shared by all cameras.
    connect(hub, &VnGlobalSignalSlot::sigWhiteBoardToggled, this,
            [this](uint index, bool on) { onWhiteBoardToggled(index, on); });
    connect(hub, &VnGlobalSignalSlot::sigManualWhiteBoardChecked, this,
            [this](uint index, QVariant points) { onManualWhiteBoardChecked(static_cast<int>(index), points); });
    DeskModeConnector deskMode;
    {
        std::lock_guard lock(g_controlledMutex);
        deskMode = g_deskModeConnector;
    }
    if (deskMode)
        deskMode(this);
}

VideoEffectManager::~VideoEffectManager()
{
    // Must come first: it takes the channel out of the pacer, whose callback captures this and
    // writes to obsSrc_. A virtual call in a destructor runs this class's version, so an override
    // in a subclass is not reached from here.
    stopWork();
    if (obsSrc_) {
        CanvasCapture::setVntpSource(obsSrc_, false);
        // Gives back the reference held since getObsSource; the pointer must not be used for
        // output after this.
        obs_source_release(obsSrc_);
        obsSrc_ = nullptr;
    }
}

void VideoEffectManager::getObsSource(bool vntpSource)
{
    if (!obsSrc_) {
        obsSrc_ = vn::obs::sourceByUuid(uuid_.toStdString());
        if (!obsSrc_)
            qCritical() << "obs_get_source_by_uuid failed, uuid:" << uuid_;
    }
    if (obsSrc_) {
        // Unbuffered mode makes libobs show the newest frame rather than queue frames by
        // timestamp.
        obs_source_set_async_unbuffered(obsSrc_, true);
        CanvasCapture::setVntpSource(obsSrc_, vntpSource);
    }
    ObsFrameTap::attachTo(obsSrc_, true, static_cast<int>(camIndex_));
    // Makes forwardFrameToObs try the colour filter again for this source.
    colorTrcAttached_ = false;
    // One record is kept for the life of the stage and cleared for each frame, which avoids an
    // allocation per frame.
    if (!obsFrame_)
        obsFrame_ = std::make_unique<obs_source_frame2>();
    qInfo() << "[OBS-BUF] source ready, start unbuffered; targetBufferFrames=" << 0 << "stabilizeFrames=" << 60
            << "cam=" << camIndex_;
}

// The capturer pushes frames into the returned object, which is the input stream itself. The
// caller shares ownership, so the stream can outlive the stage.
vn::FrameSenderPointer VideoEffectManager::getVideoSender() const
{
    std::lock_guard lock(workMutex_);
    return input_ ? vn::FrameSenderPointer(input_) : vn::FrameSenderPointer();
}

void VideoEffectManager::insertVideoSender(vn::FrameSenderPointer sender)
{
    senders_.insert(sender);
}

void VideoEffectManager::removeVideoSender(vn::FrameSenderPointer sender)
{
    senders_.remove(sender);
}

void VideoEffectManager::setVideoEnabled(bool enabled)
{
    videoEnabled_.store(enabled);
}

bool VideoEffectManager::isVideoEnabled() const
{
    return videoEnabled_.load();
}

bool VideoEffectManager::isWorking() const
{
    std::lock_guard lock(workMutex_);
    return input_ && input_->isRunning();
}

// Does nothing if the stream already runs, so repeated calls do not register the channel twice.
void VideoEffectManager::startWork()
{
    std::lock_guard lock(workMutex_);
    if (input_ && input_->isRunning())
        return;
    if (!input_)
        input_ = std::make_shared<vn::FrameStream>();
    init();
    // Registered before the stream starts, so that the first frame onFrame submits already has its
    // channel. The callback holds a bare this, which is why stopWork has to unregister it.
    ObsInjectPacer::instance().registerChannel(camIndex_, [this](AVFrame* f) { forwardFrameToObs(f); });
    input_->start([this](vn::FramePointer&& f) { onFrame(std::move(f)); });
}

// The order matters: the input stops first so that no new frame is submitted, then the pacer
// channel goes, then the source is blanked, and last the detector and buffers are freed, as
// onFrame would still use them while the stream ran.
void VideoEffectManager::stopWork()
{
    std::lock_guard lock(workMutex_);
    const bool working = input_ && input_->isRunning();
    qInfo() << "[VEM-CLEAR] stopWork enter, camIndex:" << camIndex_ << "uuid:" << uuid_ << "isWorking:" << working
            << "obsSrc:" << obsSrc_;
    if (working) {
        input_->stop();
        ObsInjectPacer::instance().unregisterChannel(camIndex_);
        if (obsSrc_) {
            // A null frame tells libobs to stop showing the last picture, which would otherwise
            // stay frozen on the canvas.
            obs_source_output_video2(obsSrc_, nullptr);
            qInfo() << "[VEM-CLEAR] output_video2(nullptr) done, camIndex:" << camIndex_;
        }
        deinit();
    } else if (obsSrc_) {
        // Reached when the stage never started or was stopped before, for instance in the
        // destructor after an explicit stopWork.
        obs_source_output_video2(obsSrc_, nullptr);
        qInfo() << "[VEM-CLEAR] output_video2(nullptr) done (not-working path), camIndex:" << camIndex_;
    }
}

// Called for every frame and returns at once while the size is unchanged. On a change it remakes
// what exists; if no correction has been on, it just records the size, and
// ensureCorrectionResources allocates for it later.
void VideoEffectManager::ensureEffectResolution(int width, int height)
{
    bool hasMaps = false;
    {
        std::lock_guard lock(effectMutex_);
        if (width < 1 || height < 1 || std::make_pair(width, height) == inputResolution_)
            return;
        qInfo() << "VideoEffectManager: reinit effect resolution" << inputResolution_.first << "x"
                << inputResolution_.second << "=>" << width << "x" << height;
        inputResolution_ = {width, height};
        outputResolution_ = inputResolution_;
        // Frames and maps are replaced together under one lock, because a remap with a map of one
        // size and buffers of another would read or write outside the planes.
        if (workFrame_ || effectFrame_) {
            VnVideoConvert::i420Free(workFrame_);
            VnVideoConvert::i420Free(effectFrame_);
            workFrame_ = VnVideoConvert::i420New(width, height, AV_PIX_FMT_YUV420P);
            effectFrame_ = VnVideoConvert::i420New(width, height, AV_PIX_FMT_YUV420P);
            createRemapTasks(width, height);
        }
        hasMaps = deskTask_ != nullptr;
    }
    // Called after the block above because perspectiveInit takes effectMutex_ itself and the mutex
    // is not recursive.
    if (hasMaps)
        perspectiveInit({width, height}, true, false);
    // The whiteboard map is rebuilt only from corners that were set: unset corners fail
    // the library's check, which would switch an active desk correction off.
    const int wb = wbState_.load();
    if (wb == WbCornersSet || wb == WbCorrecting)
        rebuild_.store(true);
}

// The caller holds effectMutex_. New tasks still need their mapping: both callers update the desk
// one straight afterwards through perspectiveInit, while the whiteboard one waits for corners and
// rebuild_.
void VideoEffectManager::createRemapTasks(int width, int height)
{
    merge_remap_task_destory(&deskTask_);
    merge_remap_task_destory(&wbTask_);
    merge_remap_task_create(width, height, 0, -1, kMarginFill, &deskTask_);
    merge_remap_task_create(width, height, 0, 0, kMarginFill, &wbTask_);
}

// Nothing is prepared up front; onFrame makes the detector and the correction buffers when they
// are first needed.
bool VideoEffectManager::init()
{
    return true;
}

// The keypoint network (a few MB of weights) and its thread are made when a whiteboard
// search first starts, not for every camera. Frame thread; deinit joins after it stopped.
void VideoEffectManager::ensureDetector()
{
    // The detector and its thread stay until deinit, so later searches reuse them.
    if (detector_)
        return;
    detector_ = WhiteboardDetector::create();
    // Set before the thread starts, since the thread's loop tests it and would otherwise end at
    // once.
    detecting_.store(true);
    detectThread_ = std::thread([this] { whiteboardDetectTask(); });
}

// The remap maps and work frames (about 21 MB each at 1080p) are made when a correction
// is first on, not for every camera. Frame thread.
void VideoEffectManager::ensureCorrectionResources()
{
    std::pair<int, int> size;
    {
        std::lock_guard lock(effectMutex_);
        // All four must exist. If one is missing, both maps are made anew, while a frame that is
        // already there is kept.
        if (workFrame_ && effectFrame_ && deskTask_ && wbTask_)
            return;
        size = inputResolution_;
        createRemapTasks(size.first, size.second);
        if (!workFrame_)
            workFrame_ = VnVideoConvert::i420New(size.first, size.second, AV_PIX_FMT_YUV420P);
        if (!effectFrame_)
            effectFrame_ = VnVideoConvert::i420New(size.first, size.second, AV_PIX_FMT_YUV420P);
    }
    perspectiveInit(size, true, false);
    // Corners set before the maps existed are applied now.
    const int wb = wbState_.load();
    if (wb == WbCornersSet || wb == WbCorrecting)
        rebuild_.store(true);
}

// Lets onFrame skip a rebuild when there are no maps to write into.
bool VideoEffectManager::hasCorrectionResources() const
{
    std::lock_guard lock(effectMutex_);
    return workFrame_ && effectFrame_ && deskTask_ && wbTask_;
}

void VideoEffectManager::deinit()
{
    // Clearing the flag before snapExit means the loop test fails once the detector's run returns.
    // The exchange lets one caller alone do the join, and the join must precede detector_.reset
    // because the thread uses the detector.
    if (detecting_.exchange(false) && detectThread_.joinable()) {
        if (detector_)
            detector_->snapExit();
        detectThread_.join();
    }
    detector_.reset();
    // Taken after the join: the search thread locks this mutex when it stores corners, so holding
    // it while waiting for that thread could deadlock.
    std::lock_guard lock(effectMutex_);
    merge_remap_task_destory(&deskTask_);
    merge_remap_task_destory(&wbTask_);
    VnVideoConvert::i420Free(workFrame_);
    VnVideoConvert::i420Free(effectFrame_);
    // Null pointers make hasCorrectionResources report false and let ensureCorrectionResources
    // allocate again after a restart.
    workFrame_ = nullptr;
    effectFrame_ = nullptr;
}

// Recomputes the desk map, the whiteboard map or both. The tasks must exist, and effectMutex_ must
// not be held by the caller.
void VideoEffectManager::perspectiveInit(std::pair<int, int> size, bool desk, bool whiteboard)
{
    bool failed = false;
    {
        std::lock_guard lock(effectMutex_);
        const int w = size.first, h = size.second;
        if (desk) {
            // Input and output sizes are equal, so the correction changes the picture but not the
            // frame's dimensions. The angles are constants, so this map changes with the size
            // alone.
            const int r = pitch_quad_perspective_task_mmap_update(deskTask_, w, h, w, h, kDeskFov, kDeskPitch);
            qDebug() << (r == 0 ? "pitch_quad_perspective_task_mmap_update success"
                                : "pitch_quad_perspective_task_mmap_update failed");
        }
        // A rebuild asked for by an earlier search's corners must not end a search begun
        // since (or a whiteboard switched off): only set corners are applied.
        const int wb = wbState_.load();
        if (whiteboard && (wb == WbCornersSet || wb == WbCorrecting)) {
            point_s corners[4];
            std::copy(std::begin(corners_), std::end(corners_), corners);
            // The library refuses corners that do not form a usable quadrilateral. The correction
            // then goes fully off, so the picture continues unwarped.
            if (general_quad_perspective_task_mmap_update(wbTask_, w, h, w, h, corners, -1.0f, 0) != 0) {
                qDebug() << "whiteboard convex_quad_verification failed";
                correctionType_.store(CorrectionNone);
                wbState_.store(WbIdle);
                failed = true;
            } else {
                qDebug() << "whiteboard general_quad_perspective_task_mmap_update success";
                // The one place that enters WbCorrecting; perspectiveProcess uses the whiteboard
                // map in no other state, so a map that was never filled is not run.
                wbState_.store(WbCorrecting);
            }
        }
    }
    // Emitted after the lock is released, because a directly connected slot may call a getter that
    // locks effectMutex_. A search that reported success can still be followed by this false if
    // its corners are refused here.
    if (failed)
        emit sigWhiteboardDetectFinish(camIndex_, false);
}

// Corrects the frame in place. It returns false when no map applies, which is normal while a
// whiteboard search is still running.
bool VideoEffectManager::perspectiveProcess(AVFrame* frame, int type)
{
    // During a search the detector is fed from here, before effectMutex_ is taken, so the search
    // does not hold up threads waiting for that lock.
    if (type == CorrectionWhiteboard && wbState_.load() == WbDetecting && detector_)
        detector_->put(planesOf(frame), frame->width, frame->height);
    std::lock_guard lock(effectMutex_);
    merge_remap_task_s* task = nullptr;
    if (type == CorrectionWhiteboard && wbState_.load() == WbCorrecting)
        task = wbTask_;
    else if (type == CorrectionDesk)
        task = deskTask_;
    if (!task || !workFrame_ || !workFrame_->data[0] || !frame->data[0]) {
        qDebug() << "merge_remap_image_task_run failed";
        return false;
    }
    // The remap works between two separate buffers: a warped pixel comes from elsewhere in the
    // picture, so a pass within one buffer would read pixels it had already overwritten.
    VnVideoConvert::i420Copy(workFrame_, frame, false);
    if (merge_remap_image_task_run(task, planesOf(workFrame_), planesOf(frame)) != 0) {
        qDebug() << "remap faile";
        qDebug() << "merge_remap_image_task_run failed";
        return false;
    }
    const int r = VnVideoConvert::i420Copy(frame, workFrame_, true);
    if (r < 0) {
        qDebug() << "av_frame_copy ret < 0" << r;
        return false;
    }
    return true;
}

// Stores four corners but leaves the state alone, and perspectiveInit ignores corners unless the
// state is WbCornersSet or WbCorrecting. A caller starting from another state must follow with
// setWhiteboardStateMachineType(WbCornersSet), which raises the rebuild request again.
int VideoEffectManager::setWhiteboardCornerPoint(const point_s* corners)
{
    std::lock_guard lock(effectMutex_);
    for (int i = 0; i < 4; ++i) {
        corners_[i] = corners[i];
        qDebug() << "x:" << corners[i].x << "y:" << corners[i].y;
    }
    rebuild_.store(true);
    return 0;
}

// Corners, their state and (when given) the correction type in one step, so that the
// frame thread never rebuilds from a part of them.
void VideoEffectManager::applyWhiteboardCorners(const point_s* corners, bool whiteboardType)
{
    {
        std::lock_guard lock(effectMutex_);
        std::copy(corners, corners + 4, corners_);
        wbState_.store(WbCornersSet);
        // Manual corners switch the correction on. Detected corners leave the type as it is, since
        // the user may have chosen another correction while the search ran.
        if (whiteboardType)
            correctionType_.store(CorrectionWhiteboard);
    }
    // Raised after corners and state are stored, so the frame that takes the request finds both in
    // place.
    rebuild_.store(true);
    qDebug() << "whiteboard corners set:" << corners[0].x << corners[0].y << corners[1].x << corners[1].y
             << corners[2].x << corners[2].y << corners[3].x << corners[3].y;
}

std::array<point_s, 4> VideoEffectManager::whiteboardCorners() const
{
    // The lock keeps the four points from one set; without it a caller could get a mix of old and
    // new corners.
    std::lock_guard lock(effectMutex_);
    return {corners_[0], corners_[1], corners_[2], corners_[3]};
}

void VideoEffectManager::setWhiteboardStateMachineType(WhiteboardStateMachineType t)
{
    std::lock_guard lock(effectMutex_);
    wbState_.store(t);
    // Reaching this state by hand asks for a map from whatever corners are stored.
    if (t == WbCornersSet)
        rebuild_.store(true);
    qDebug() << "whiteboard type:" << int(t);
}

void VideoEffectManager::setPersepctiveType(PerspectiveType t)
{
    std::lock_guard lock(effectMutex_);
    correctionType_.store(t);
    qDebug() << "effect type:" << int(t);
}

namespace {
std::atomic<VideoEffectManager::LatencyReportFn> g_latencyReport{nullptr};

void reportLatency(int node, int64_t ptsMs)
{
    // Read for every frame at three points. Relaxed order is enough because only the function
    // pointer itself is exchanged, with no data published alongside it.
    if (const auto report = g_latencyReport.load(std::memory_order_relaxed))
        report(node, ptsMs);
}
}  // namespace

void VideoEffectManager::setLatencyReport(LatencyReportFn report)
{
    g_latencyReport.store(report);
}

void VideoEffectManager::setControlledDeviceIndexSource(std::function<quint32()> source)
{
    std::lock_guard lock(g_controlledMutex);
    g_controlledIndex = std::move(source);
}

// Affects stages constructed afterwards; those that already exist are not connected.
void VideoEffectManager::setDeskModeConnector(DeskModeConnector connect)
{
    std::lock_guard lock(g_controlledMutex);
    g_deskModeConnector = std::move(connect);
}

void VideoEffectManager::onWhiteBoardToggled(quint32 camIndex, bool on)
{
    qDebug() << "sigWhiteBoardToggled checked:" << on;
    if (camIndex != camIndex_)
        return;
    // Switching on starts a new search even if corners are known from before. One type value
    // serves both corrections, so switching the whiteboard on replaces the desk correction, and
    // switching it off ends either.
    setPersepctiveType(on ? CorrectionWhiteboard : CorrectionNone);
    setWhiteboardStateMachineType(on ? WbDetecting : WbIdle);
}

void VideoEffectManager::onManualWhiteBoardChecked(int camIndex, QVariant points)
{
    if (static_cast<quint32>(camIndex) != camIndex_)
        return;
    // A variant of another type yields an empty list, which the size check then refuses.
    QList<QPoint> list = points.value<QList<QPoint>>();
    if (list.size() != 4) {
        qDebug() << "manual point data error!";
        return;
    }
    const auto [w, h] = getInputResolution();
    const std::array<point_s, 4> corners = clampCorners(list, w, h);
    for (int i = 0; i < 4; ++i)
        list[i] = QPoint(corners[size_t(i)].x, corners[size_t(i)].y);
    qInfo() << "list point =" << list << "clamped to" << w << "x" << h;
    // Goes straight to WbCornersSet without a search; the state test in whiteboardDetectTask then
    // skips results of a search still under way.
    applyWhiteboardCorners(corners.data(), true);
}

// Missing points stay at 0,0 and points after the fourth are ignored. The upper bound is
// inclusive: for 1920 x 1080, the point (-5, 1100) becomes (0, 1080).
std::array<point_s, 4> VideoEffectManager::clampCorners(const QList<QPoint>& points, int width, int height)
{
    std::array<point_s, 4> out{};
    for (int i = 0; i < 4 && i < points.size(); ++i) {
        int x = points[i].x(), y = points[i].y();
        if (width >= 1)
            x = std::clamp(x, 0, width);
        if (height >= 1)
            y = std::clamp(y, 0, height);
        out[size_t(i)] = point_s{x, y};
    }
    return out;
}

void VideoEffectManager::onDeskModeToggled(bool on)
{
    qDebug() << "sigDeskModeToggled checked:" << on;
    std::function<quint32()> controlled;
    {
        std::lock_guard lock(g_controlledMutex);
        controlled = g_controlledIndex;
    }
    // The toggle carries no camera index, so the stage acts only if it is the controlled camera.
    // With no index source set, the toggle is ignored.
    if (controlled && controlled() == camIndex_)
        setPersepctiveType(on ? CorrectionDesk : CorrectionNone);
}

// Body of the search thread. It runs until deinit clears detecting_ and stores its findings for
// the frame thread, which builds the map.
void VideoEffectManager::whiteboardDetectTask()
{
    vnSetThreadName("[AV][effect whiteboardDetectTask]");
    WhiteboardDetector::Result result;
    while (detecting_.load()) {
        // A nonzero result brings nothing to use; continuing re-tests detecting_, which is how the
        // thread leaves after snapExit.
        if (!detector_ || detector_->run(result) != 0)
            continue;
        // The search may have been switched off or replaced by manual corners while the detector
        // worked, so its result is dropped.
        if (wbState_.load() != WbDetecting)
            continue;
        qDebug() << "whiteboard detect_num:" << result.count;
        if (result.count < 1) {
            setWhiteboardStateMachineType(WbIdle);
            setPersepctiveType(CorrectionNone);
        } else {
            point_s corners[4];
            // The result is a flat list of x,y pairs: corner 2 takes elements 4 and 5. The cast
            // cuts off any fraction.
            for (int i = 0; i < 4; ++i)
                corners[i] = point_s{static_cast<int32_t>(result.corners[size_t(2 * i)]),
                                     static_cast<int32_t>(result.corners[size_t(2 * i + 1)])};
            applyWhiteboardCorners(corners, false);
        }
        // Emitted on the search thread; with Qt's automatic connection, receivers living in
        // another thread get it through their event loop.
        emit sigWhiteboardDetectFinish(camIndex_, result.count > 0);
    }
}

// Runs on the stream's receiving thread. The steps build on each other: the size must be known
// before buffers are made, buffers must exist before a map is rebuilt, and the map must be ready
// before the frame is warped.
void VideoEffectManager::onFrame(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::VIDEO || !frame->frame)
        return;
    // The still request is taken before the correction type is read, so a still asked for
    // after a correction was switched on shows the correction.
    const bool still = screenshotRequested_.exchange(false);
    // Read once, so that a toggle in mid-frame cannot make the steps below disagree.
    const int type = correctionType_.load();
    reportLatency(4, frame->pts);
    ensureEffectResolution(frame->frame->width, frame->frame->height);
    if (type != CorrectionNone)
        ensureCorrectionResources();
    if (type == CorrectionWhiteboard && wbState_.load() == WbDetecting)
        ensureDetector();
    // Without maps there is nothing to rebuild; they are built when a correction starts.
    if (rebuild_.exchange(false) && hasCorrectionResources())
        perspectiveInit(getInputResolution(), false, true);
    AVFrame* out = frame->frame;
    if (type != CorrectionNone) {
        AVFrame* effect = nullptr;
        {
            std::lock_guard lock(effectMutex_);
            effect = effectFrame_;
        }
        // The correction works on a copy, so the capturer's frame stays untouched. av_frame_copy
        // fails when pixel formats differ, and effectFrame_ is made as YUV420P, so with a
        // correction on, input in another format is dropped here.
        const int r = effect ? av_frame_copy(effect, frame->frame) : AVERROR(EINVAL);
        if (r < 0) {
            qCritical() << "av_frame_copy failed for perspective:" << r;
            // Puts the still request back, so the next frame that gets through serves it.
            if (still)
                screenshotRequested_.store(true);
            return;
        }
        // av_frame_copy copies picture data only. Without these fields the copy would go to OBS
        // with an old timestamp and wrong colours.
        effect->pts = frame->frame->pts;
        effect->time_base = frame->frame->time_base;
        effect->color_range = frame->frame->color_range;
        effect->colorspace = frame->frame->colorspace;
        effect->color_trc = frame->frame->color_trc;
        effect->color_primaries = frame->frame->color_primaries;
        // The result is not tested: while a search runs there is no map to apply, and the plain
        // copy goes on so that the picture does not stop.
        perspectiveProcess(effect, type);
        out = effect;
    }
    reportLatency(5, frame->pts);
    ObsInjectPacer::instance().submitFrame(camIndex_, out);
    // Saving happens on this thread, after the frame has gone to the pacer, so encoding the image
    // does not delay this frame.
    if (still)
        saveScreenshot(out);
}

// The pacer's callback, registered in startWork.
void VideoEffectManager::forwardFrameToObs(AVFrame* frame)
{
    if (!obsSrc_) {
        const uint64_t n = g_nullSourceCount.fetch_add(1) + 1;
        // Logs the 1st, 101st, 201st and so on, to keep a missing source from flooding the log at
        // frame rate.
        if (n % 100 == 1)
            qCritical() << "obsSrc_ is nullptr, camIndex:" << camIndex_ << "uuid:" << uuid_ << "cnt:" << n;
        return;
    }
    if (!frame)
        return;
    if (!firstFrameLogged_) {
        firstFrameLogged_ = true;
        qInfo() << "forwardFrameToObs: first frame, camIndex:" << camIndex_ << "obsSrc_:" << obsSrc_
                << "size:" << frame->width << "x" << frame->height;
    }
    if (!frame->data[0] || frame->width <= 0 || frame->height <= 0) {
        qCritical() << "Invalid frame for OBS: data=" << static_cast<const void*>(frame->data[0])
                    << "width=" << frame->width << "height=" << frame->height;
        return;
    }
    // Asked again with every frame until it reports success, since the transfer curve is known
    // only from the frames.
    if (!colorTrcAttached_)
        colorTrcAttached_ = ObsColorTrc::attachIfNeeded(obsSrc_, frame->color_trc);
    *obsFrame_ = obs_source_frame2{};
    // The record was cleared just before, so nothing from an earlier frame remains in fields the
    // conversion does not set.
    if (!avframeToObsFrame(frame, obsFrame_.get())) {
        qCritical() << "avframeToObsFrame failed, format=" << frame->format;
        return;
    }
    // Frame stamps are in milliseconds and OBS expects nanoseconds: a pts of 40 becomes 40000000.
    obsFrame_->timestamp =
        static_cast<uint64_t>(av_rescale_q(frame->pts, AVRational{1, 1000}, AVRational{1, 1000000000}));
    long long expected = -1;
    g_firstPts.compare_exchange_strong(expected, frame->pts);
    const uint64_t n = g_flowCount.fetch_add(1) + 1;
    if (n % 150 == 1)
        qDebug() << "[FLOW-VEM] frameN=" << n << "pts=" << frame->pts << "elapsed=" << frame->pts - g_firstPts.load()
                 << "ms";
    reportLatency(6, frame->pts);
    // libobs copies the picture during this call, so the borrowed planes need to stay valid only
    // until it returns.
    obs_source_output_video2(obsSrc_, obsFrame_.get());
}

void VideoEffectManager::requestScreenshot(const QString& dir, const QString& name, const QString& format)
{
    {
        std::lock_guard lock(screenshotMutex_);
        screenshotDir_ = dir;
        screenshotName_ = name;
        screenshotFormat_ = format;
    }
    // Raised after the three strings are stored, so the frame that takes the request reads the
    // matching names. A second request made before a frame arrives replaces the first, and one
    // file results.
    screenshotRequested_.store(true);
    qInfo() << "Screenshot requested for camera:" << camIndex_;
}

// Copies the settings under the lock and then works without it, so a slow disk does not block
// requestScreenshot.
void VideoEffectManager::saveScreenshot(AVFrame* frame)
{
    QString dir, name, format;
    {
        std::lock_guard lock(screenshotMutex_);
        dir = screenshotDir_;
        name = screenshotName_;
        format = screenshotFormat_;
    }
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (dir.isEmpty())
            dir = QDir::homePath();
    }
    if (name.isEmpty())
        name = QStringLiteral("VANTREL-Screenshot-") + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    if (format.isEmpty())
        format = QStringLiteral("png");
    // The three-argument form fills all places in one pass, so a "%2" inside the directory name is
    // not replaced.
    const QString path = QStringLiteral("%1/%2.%3").arg(dir, name, format);
    const QString lower = format.toLower();
    bool success = false;
    // Names are checked before mkpath, so a refused request creates no directory. The format is
    // compared in lower case, but the file keeps the case given: "PNG" is accepted and ends in
    // ".PNG".
    if (!name.contains('/') && name != QLatin1String("..") &&
        (lower == QLatin1String("png") || lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) &&
        QDir().mkpath(dir))
        success = VnVideoConvert::saveI420ToImage(frame, path.toStdString()) == 0;
    qInfo() << "Screenshot saved:" << path << "success:" << success;
    // Sent for failures as well, so a requester can stop waiting.
    emit sigScreenshotSaved(camIndex_, success, path);
}

std::pair<int, int> VideoEffectManager::getInputResolution() const
{
    std::lock_guard lock(effectMutex_);
    return inputResolution_;
}

std::pair<int, int> VideoEffectManager::getOutputResolution() const
{
    std::lock_guard lock(effectMutex_);
    return outputResolution_;
}

std::pair<int, int> VideoEffectManager::getOutputOrigin() const
{
    return outputOrigin_;
}

// A factor of 0 stands for the stored one. With an output of 1920 x 1080, factor 1.5 gives 1280 x
// 720; fractions are cut off.
std::pair<int, int> VideoEffectManager::getScaledResolution(double factor) const
{
    const double f = factor == 0.0 ? scaleFactor_ : factor;
    const auto out = getOutputResolution();
    return {static_cast<int>(out.first / f), static_cast<int>(out.second / f)};
}

// The offset that centres the scaled area in the output, moved by the output origin. For 1920 x
// 1080 at factor 2 the area is 960 x 540, so the margins are 480 and 270. At factor 1 the origin
// is left out and the result is 0,0.
std::pair<int, int> VideoEffectManager::getScaledSpace() const
{
    const double f = scaleFactor_;
    if (nearlyOne(f))
        return {0, 0};
    const auto out = getOutputResolution();
    return {(out.first - static_cast<int>(out.first / f)) / 2 + outputOrigin_.first,
            (out.second - static_cast<int>(out.second / f)) / 2 + outputOrigin_.second};
}

// Centres the new area within the previous one. From 1920 x 1080 at factor 2 to factor 4, the
// areas are 960 x 540 and 480 x 270, giving 240 and 135; zooming out gives negative values. Here
// lastFactor must not be 0, as it has no stored fallback.
std::pair<int, int> VideoEffectManager::getScaleOriginByLast(std::pair<int, int> lastSize, double factor,
                                                             double lastFactor) const
{
    if (nearlyOne(factor))
        return {0, 0};
    const double f = factor == 0.0 ? scaleFactor_ : factor;
    const auto out = getOutputResolution();
    return {(static_cast<int>(lastSize.first / lastFactor) - static_cast<int>(out.first / f)) / 2 + outputOrigin_.first,
            (static_cast<int>(lastSize.second / lastFactor) - static_cast<int>(out.second / f)) / 2 +
                outputOrigin_.second};
}

void VideoEffectManager::onScalingFactorChanged(quint32, double) {}

void VideoEffectManager::onScalingOriginChanged(std::pair<int, int>) {}
