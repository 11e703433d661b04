#include "AudioCapturer.h"

#include "AudioCaptureImpl.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaTool.h"
#include "VnThreadName.h"

#include <QDebug>
#include <QElapsedTimer>

#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

std::mutex g_queryMutex;
std::function<bool()> g_dialogVisible;

bool audioSetDialogVisible()
{
    std::function<bool()> query;
    {
        std::lock_guard<std::mutex> lock(g_queryMutex);
        query = g_dialogVisible;
    }
    return query && query();
}

std::atomic<int64_t> g_nullGainCount{0};
std::atomic<int64_t> g_logCount{0};
std::mutex g_logTimerMutex;
QElapsedTimer g_logTimer;

// One engine line every 5 s over all microphones.
void engineLog(const std::string& message, int code)
{
    const int64_t count = ++g_logCount;
    std::lock_guard<std::mutex> lock(g_logTimerMutex);
    if (g_logTimer.isValid() && g_logTimer.elapsed() < 5000)
        return;
    g_logTimer.restart();
    qInfo() << "AudioCapturer:" << message.c_str() << code << "| count:" << count;
}

}  // namespace

void AudioCapturer::setAudioSetDialogVisibleQuery(std::function<bool()> query)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_dialogVisible = std::move(query);
}

AudioCapturer::AudioCapturer(unsigned long long index, std::shared_ptr<MicContext> context, QObject* parent)
    : QObject(parent), srcParams_(vn::CreateDefaultMediaContext()), index_(uint32_t(index)),
      context_(std::move(context))
{
    initialized_ = context_ != nullptr;
}

AudioCapturer::~AudioCapturer()
{
    {
        std::unique_lock<std::mutex> lock(tasksMutex_);
        tasksDone_.wait(lock, [this] { return pendingTasks_ == 0; });
    }
    context_.reset();
    captureImpl_.reset();
}

void AudioCapturer::runTask(void (AudioCapturer::*task)())
{
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        ++pendingTasks_;
    }
    // A thread of its own: an open can block for its whole time-out, which would hold
    // a thread of the pool the rest of the program shares.
    std::thread([this, task] {
        (this->*task)();
        std::lock_guard<std::mutex> lock(tasksMutex_);
        --pendingTasks_;
        tasksDone_.notify_all();
    }).detach();
}

void AudioCapturer::init(std::shared_ptr<MicContext> context)
{
    context_ = std::move(context);
    initialized_ = true;
}

std::shared_ptr<MicContext> AudioCapturer::context() const
{
    return context_ ? std::make_shared<MicContext>(*context_) : std::make_shared<MicContext>();
}

void AudioCapturer::startWork()
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!initialized_) {
        qInfo() << "start failed uninitialization...";
        return;
    }
    captureImpl_ = std::make_unique<AudioCaptureImpl>(index_);
    captureEnded_ = false;
    captureImpl_->registerAudioCallback([this](AVFrame* frame) { onAudioFrame(frame); });
    captureImpl_->registerLogCallback(&engineLog);
    captureImpl_->registerCaptureStoppedCallback([this] {
        // A microphone whose capture ended is not working any more.
        captureEnded_ = true;
        working_ = false;
        qWarning() << "[AudioCapturer] capture thread exited, mark not working, index:" << index_;
    });
    runTask(&AudioCapturer::onSyncOpenStream);
}

void AudioCapturer::onSyncOpenStream()
{
    vnSetThreadName("[AV][audio onSyncOpenStream]");
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!captureImpl_) {
        emit sigStart(false);
        return;
    }
    const MicContext ctx = *context_;
    qInfo().noquote() << QStringLiteral("audio_device:%1, sampleRate:%2, channels:%3")
                             .arg(ctx.path)
                             .arg(ctx.sampleRate)
                             .arg(ctx.channels);
    const QByteArray path = ctx.path.toUtf8();
    if (captureImpl_->open(path.constData(), ctx.sampleRate, ctx.channels, ctx.delayMs)) {
        qInfo() << "AudioCapturer::open succeeded";
        srcParams_ = captureImpl_->getMediaParams();
        {
            std::lock_guard<std::mutex> gain(gainMutex_);
            gainer_.setInputFormat(
                {srcParams_.sampleFormat, srcParams_.sampleRate, uint64_t(srcParams_.channelLayout)});
            gainer_.setVolumeSettingMode(VOLUME_LINEAR);
            gainer_.setVolume(ctx.volume);
        }
        qInfo() << "AudioCapturer initial volume:" << ctx.volume;
        if (ctx.delayMs > 0) {
            captureImpl_->setAudioDelay(ctx.delayMs);
            qInfo() << "AudioCapturer initial delayMs:" << ctx.delayMs;
        }
        captureImpl_->startCapture();
        working_ = true;
        emit sigStart(true);
        return;
    }
    qCritical() << "AudioCapturer::open failed";
    working_ = false;
    emit sigStart(false);
}

void AudioCapturer::stopWork()
{
    runTask(&AudioCapturer::onSyncCloseStream);
}

void AudioCapturer::onSyncCloseStream()
{
    vnSetThreadName("[AV][audio onSyncCloseStream]");
    {
        std::lock_guard<std::mutex> lock(captureMutex_);
        if (working_ || (captureEnded_ && captureImpl_)) {
            qInfo() << "AudioCapturer::stopInternal 1";
            captureImpl_->stop();
            captureImpl_.reset();
            working_ = false;
            qInfo() << "AudioCapturer::stopInternal 2";
        }
    }
    emit sigClose();
}

void AudioCapturer::onAudioFrame(AVFrame* frame)
{
    AVFrame* gained = nullptr;
    {
        std::lock_guard<std::mutex> lock(gainMutex_);
        gainer_.pushFrame(frame);
        gained = gainer_.popFrame();
    }
    if (!gained) {
        const int64_t n = ++g_nullGainCount;
        if (n <= 10 || n % 100 == 0)
            qWarning() << "[AudioCapturer] gainer_.popFrame() returned nullptr, count:" << n;
        return;
    }
    gained->pts = frame->pts;
    gained->time_base = frame->time_base;
    AVFrame* copy = VnAudioConvert::PCMCopy(gained);
    av_frame_free(&gained);
    if (!copy)
        return;
    copy->pts = frame->pts;
    copy->time_base = frame->time_base;
    auto record = std::make_shared<vn::Frame>();
    record->index = index_;
    record->kind = vn::Frame::AUDIO;
    record->frame = copy;
    record->pts = copy->pts;
    record->enabled = isAudioEnabled();
    record->ownsSamples = true;
    const auto levels = vn::CalculateLinerVolume(copy);
    record->levelLeft = levels.first;
    record->levelRight = levels.second;
    if (audioSetDialogVisible()) {
        const auto input = vn::CalculateLinerVolume(frame);
        emit VnGlobalSignalSlot::instance()->sigVolumeChanged(index_, input.first, input.second);
    }
    const vn::FramePointer shared = record;
    audioSenders_.deliver(shared);
}

bool AudioCapturer::isWorking() const
{
    return working_;
}

void AudioCapturer::insertAudioSender(vn::FrameSenderPointer sender)
{
    audioSenders_.insert(sender);
}

void AudioCapturer::removeAudioSender(vn::FrameSenderPointer sender)
{
    audioSenders_.remove(sender);
}

void AudioCapturer::setAudioEnabled(bool enabled)
{
    audioEnabled_ = enabled;
}

bool AudioCapturer::isAudioEnabled() const
{
    return audioEnabled_;
}

void AudioCapturer::setVolume(double volume)
{
    std::lock_guard<std::mutex> lock(gainMutex_);
    gainer_.setVolume(volume);
}

double AudioCapturer::getVolume() const
{
    std::lock_guard<std::mutex> lock(gainMutex_);
    return gainer_.getVolume();
}

void AudioCapturer::setAudioDelay(int delayMs)
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!captureImpl_)
        return;
    if (context_)
        context_->delayMs = delayMs;
    captureImpl_->setAudioDelay(delayMs);
}
