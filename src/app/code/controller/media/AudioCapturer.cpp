/*
 * Runs the capture engine of one microphone and passes its frames on. startWork creates the
 * engine, wires its callbacks and queues a task that opens it; stopWork queues a task that stops
 * and destroys it. These steps hold captureMutex_ while they touch the engine, and sigStart and
 * sigClose report their outcome. Each frame goes through the gain, is copied and is then
 * delivered.
 */
#include "AudioCapturer.h"

#include "AudioCaptureImpl.h"
#include "VnThreadName.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

std::mutex g_queryMutex;
std::function<bool()> g_dialogVisible;

bool audioSetDialogVisible()
{
    // The query is copied under the lock and called outside it, so a query that installs another
    // one cannot deadlock. With no query set the answer is false.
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
    // Counts the suppressed messages too: if message 1 is printed and 39 more follow within 5 s,
    // the next printed line shows count 41.
    const int64_t count = ++g_logCount;
    std::lock_guard<std::mutex> lock(g_logTimerMutex);
    // A timer that was never started is not valid, so the first message passes at once.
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
    : QObject(parent), VnCapturerBase(TaskThread::OwnThread), VnCapturerInfo(std::move(context)),
      index_(uint32_t(index))
{}

AudioCapturer::~AudioCapturer()
{
    // Queued tasks use both members released below, so they have to finish first.
    waitTasks();
    info_.reset();
    captureImpl_.reset();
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
    // Takes no lock: onSyncCloseStream holds captureMutex_ while stop() runs, and a callback
    // waiting for that mutex could hang the stop.
    captureImpl_->registerCaptureStoppedCallback([this] {
        // A microphone whose capture ended is not working any more.
        captureEnded_ = true;
        working_ = false;
        qWarning() << "[AudioCapturer] capture thread exited, mark not working, index:" << index_;
    });
    runTask([this] { onSyncOpenStream(); });
}

void AudioCapturer::onSyncOpenStream()
{
    vnSetThreadName("[AV][audio onSyncOpenStream]");
    std::lock_guard<std::mutex> lock(captureMutex_);
    // Without an engine there is nothing to open, but the request still gets its answer.
    if (!captureImpl_) {
        emit sigStart(false);
        return;
    }
    const MicContext ctx = *info_;
    qInfo().noquote() << QStringLiteral("audio_device:%1, sampleRate:%2, channels:%3")
                             .arg(ctx.path)
                             .arg(ctx.sampleRate)
                             .arg(ctx.channels);
    // A named variable keeps the UTF-8 bytes alive for as long as open uses the pointer.
    const QByteArray path = ctx.path.toUtf8();
    if (captureImpl_->open(path.constData(), ctx.sampleRate, ctx.channels, ctx.delayMs)) {
        startOpened(*captureImpl_, captureImpl_->getMediaParams(), ctx.volume, ctx.delayMs, "AudioCapturer", "delayMs");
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
    runTask([this] { onSyncCloseStream(); });
}

void AudioCapturer::onSyncCloseStream()
{
    vnSetThreadName("[AV][audio onSyncCloseStream]");
    {
        std::lock_guard<std::mutex> lock(captureMutex_);
        // The second condition covers an engine whose capture ended by itself: the callback has
        // already cleared working_, yet the object still has to be released.
        if (working_ || (captureEnded_ && captureImpl_)) {
            qInfo() << "AudioCapturer::stopInternal 1";
            captureImpl_->stop();
            captureImpl_.reset();
            working_ = false;
            qInfo() << "AudioCapturer::stopInternal 2";
        }
    }
    // Sent after the lock is released, and also when there was nothing to close, so a stop request
    // is answered either way.
    emit sigClose();
}

void AudioCapturer::onAudioFrame(AVFrame* frame)
{
    AVFrame* gained = applyGain(frame);
    if (!gained) {
        const int64_t n = ++g_nullGainCount;
        // Limits the log to the first ten misses and then every hundredth: 1 to 10, 100, 200 and
        // so on.
        if (n <= 10 || n % 100 == 0)
            qWarning() << "[AudioCapturer] gainer_.popFrame() returned nullptr, count:" << n;
        return;
    }
    AVFrame* copy = takeCopy(gained);
    if (!copy)
        return;
    deliverAudio(index_, copy, frame, &audioSetDialogVisible);
}

void AudioCapturer::setAudioDelay(int delayMs)
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!captureImpl_)
        return;
    // Kept in the shared parameters as well, so the next opening uses the same delay.
    if (info_)
        info_->delayMs = delayMs;
    captureImpl_->setAudioDelay(delayMs);
}
