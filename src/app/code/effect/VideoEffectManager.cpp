#include "VideoEffectManager.h"

#include "CanvasCapture.h"
#include "ObsCompat.h"
#include "ObsInjectPacer.h"
#include "ObsPrivateFilters.h"
#include "VnMediaTool.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <obs.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

namespace {

std::atomic<uint64_t> g_nullSourceCount{0};
std::atomic<uint64_t> g_flowCount{0};
std::atomic<long long> g_firstPts{-1};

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

bool nearlyOne(double f)
{
    return std::fabs(f - 1.0) * 1e12 <= std::min(std::fabs(f), 1.0);
}

}  // namespace

bool VideoEffectManager::avframeToObsFrame(const AVFrame* frame, obs_source_frame2* out)
{
    if (!frame || !out)
        return false;
    for (int i = 0; i < MAX_AV_PLANES; ++i) {
        out->data[i] = frame->data[i];
        out->linesize[i] = frame->linesize[i] > 0 ? static_cast<uint32_t>(frame->linesize[i]) : 0;
    }
    out->width = static_cast<uint32_t>(frame->width);
    out->height = static_cast<uint32_t>(frame->height);
    out->format = obsFormat(frame->format);
    out->range = frame->color_range == AVCOL_RANGE_JPEG ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
    out->flip = false;
    out->trc = static_cast<uint8_t>(obsTrc(frame->color_trc));
    if (out->format == VIDEO_FORMAT_NONE)
        return false;
    const video_colorspace cs = obsColorspace(frame);
    if (!video_format_get_parameters_for_format(cs, out->range, out->format, out->color_matrix, out->color_range_min,
                                                out->color_range_max)) {
        blog(LOG_ERROR, "Failed to get video format parameters for video format %u", static_cast<unsigned>(cs));
        return false;
    }
    return true;
}

VideoEffectManager::VideoEffectManager(quint32 camIndex, std::pair<int, int> inputSize, const QString& uuid,
                                       QObject* parent, bool vntpSource)
    : QObject(parent), camIndex_(camIndex), uuid_(uuid)
{
    getObsSource(vntpSource);
    qInfo() << "VideoEffectManager: camIndex:" << camIndex_ << "uuid:" << uuid_ << "obsSrc_:" << obsSrc_;
    input_ = std::make_shared<vn::FrameStream>();
    inputResolution_ = inputSize;
    outputResolution_ = inputSize;
}

VideoEffectManager::~VideoEffectManager()
{
    stopWork();
    if (obsSrc_) {
        CanvasCapture::setVntpSource(obsSrc_, false);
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
        obs_source_set_async_unbuffered(obsSrc_, true);
        CanvasCapture::setVntpSource(obsSrc_, vntpSource);
    }
    ObsFrameTap::attachTo(obsSrc_, true, static_cast<int>(camIndex_));
    colorTrcAttached_ = false;
    if (!obsFrame_)
        obsFrame_ = std::make_unique<obs_source_frame2>();
    qInfo() << "[OBS-BUF] source ready, start unbuffered; targetBufferFrames=" << 0 << "stabilizeFrames=" << 60
            << "cam=" << camIndex_;
}

vn::FrameSenderPointer VideoEffectManager::getVideoSender() const
{
    std::lock_guard lock(workMutex_);
    return input_ ? vn::FrameSenderPointer(input_) : vn::FrameSenderPointer();
}

void VideoEffectManager::insertVideoSender(vn::FrameSenderPointer sender)
{
    if (sender.expired())
        return;
    std::lock_guard lock(sendersMutex_);
    senders_.insert(sender);
}

void VideoEffectManager::removeVideoSender(vn::FrameSenderPointer sender)
{
    std::lock_guard lock(sendersMutex_);
    senders_.erase(sender);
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

void VideoEffectManager::startWork()
{
    std::lock_guard lock(workMutex_);
    if (input_ && input_->isRunning())
        return;
    if (!input_)
        input_ = std::make_shared<vn::FrameStream>();
    ObsInjectPacer::instance().registerChannel(camIndex_, [this](AVFrame* f) { forwardFrameToObs(f); });
    input_->start([this](vn::FramePointer&& f) { onFrame(std::move(f)); });
}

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
            obs_source_output_video2(obsSrc_, nullptr);
            qInfo() << "[VEM-CLEAR] output_video2(nullptr) done, camIndex:" << camIndex_;
        }
    } else if (obsSrc_) {
        obs_source_output_video2(obsSrc_, nullptr);
        qInfo() << "[VEM-CLEAR] output_video2(nullptr) done (not-working path), camIndex:" << camIndex_;
    }
}

void VideoEffectManager::ensureEffectResolution(int width, int height)
{
    std::lock_guard lock(effectMutex_);
    if (width > 0 && height > 0 && std::make_pair(width, height) != inputResolution_) {
        inputResolution_ = {width, height};
        outputResolution_ = inputResolution_;
    }
}

void VideoEffectManager::onFrame(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::VIDEO || !frame->frame)
        return;
    ensureEffectResolution(frame->frame->width, frame->frame->height);
    ObsInjectPacer::instance().submitFrame(camIndex_, frame->frame);
    processScreenshot(frame->frame);
}

void VideoEffectManager::forwardFrameToObs(AVFrame* frame)
{
    if (!obsSrc_) {
        const uint64_t n = g_nullSourceCount.fetch_add(1) + 1;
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
    if (!colorTrcAttached_)
        colorTrcAttached_ = ObsColorTrc::attachIfNeeded(obsSrc_, frame->color_trc);
    *obsFrame_ = obs_source_frame2{};
    if (!avframeToObsFrame(frame, obsFrame_.get())) {
        qCritical() << "avframeToObsFrame failed, format=" << frame->format;
        return;
    }
    obsFrame_->timestamp =
        static_cast<uint64_t>(av_rescale_q(frame->pts, AVRational{1, 1000}, AVRational{1, 1000000000}));
    long long expected = -1;
    g_firstPts.compare_exchange_strong(expected, frame->pts);
    const uint64_t n = g_flowCount.fetch_add(1) + 1;
    if (n % 150 == 1)
        qDebug() << "[FLOW-VEM] frameN=" << n << "pts=" << frame->pts << "elapsed=" << frame->pts - g_firstPts.load()
                 << "ms";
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
    screenshotRequested_.store(true);
    qInfo() << "Screenshot requested for camera:" << camIndex_;
}

void VideoEffectManager::processScreenshot(AVFrame* frame)
{
    if (!screenshotRequested_.exchange(false))
        return;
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
    const QString path = QStringLiteral("%1/%2.%3").arg(dir, name, format);
    const QString lower = format.toLower();
    bool success = false;
    if (!name.contains('/') && name != QLatin1String("..") &&
        (lower == QLatin1String("png") || lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) &&
        QDir().mkpath(dir))
        success = VnVideoConvert::saveI420ToImage(frame, path.toStdString()) == 0;
    qInfo() << "Screenshot saved:" << path << "success:" << success;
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

std::pair<int, int> VideoEffectManager::getScaledResolution(double factor) const
{
    const double f = factor == 0.0 ? scaleFactor_ : factor;
    const auto out = getOutputResolution();
    return {static_cast<int>(out.first / f), static_cast<int>(out.second / f)};
}

std::pair<int, int> VideoEffectManager::getScaledSpace() const
{
    const double f = scaleFactor_;
    if (nearlyOne(f))
        return {0, 0};
    const auto out = getOutputResolution();
    return {(out.first - static_cast<int>(out.first / f)) / 2 + outputOrigin_.first,
            (out.second - static_cast<int>(out.second / f)) / 2 + outputOrigin_.second};
}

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
