/*
 * Opens one audio input through libavformat, decodes it on a capture thread and passes each frame
 * through a delay filter and a resampler to the registered callback. open() holds openMutex_ while
 * it builds the demuxer, decoder, resampler and filter; startCapture() then starts the thread that
 * uses them, and stop() joins that thread before it frees them. What a failed open leaves behind
 * is also freed by stop(), which the destructor calls. The resampler, the audio callback, the log
 * callback and the stopped callback each have their own mutex.
 */
#include "AudioCaptureImpl.h"

#include "AudioDelayFilter.h"
#include "VnCaptureInput.h"
#include "VnEngineSupport.h"
#include "VnFFmpegHelper.h"
#include "VnThreadName.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr AVRational kMs{1, 1000};
constexpr int kIoBufferSize = 4096;
// Shared by every engine in the process, so the total in the log is not per microphone.
std::atomic<int64_t> g_nonAudioPackets{0};

// The capture thread asks for a higher priority; a refusal changes nothing.
void raiseThreadPriority()
{
    // Linux keeps a nice value per thread, so passing the thread id to PRIO_PROCESS changes this
    // thread and leaves the rest of the process alone. A lower value means higher priority: a
    // thread at 0 asks for -5.
    const pid_t tid = pid_t(syscall(SYS_gettid));
    const int current = getpriority(PRIO_PROCESS, id_t(tid));
    (void)setpriority(PRIO_PROCESS, id_t(tid), current - 5);
}

// For frames from createAudioFrame(). Their samples come from av_samples_alloc() and no
// AVBufferRef owns them, so av_frame_free() alone would leak them; data[0] has to go first.
void freeResampled(AVFrame* f)
{
    if (!f)
        return;
    av_freep(&f->data[0]);
    av_frame_free(&f);
}

}  // namespace

AudioCaptureImpl::AudioCaptureImpl(uint32_t index) : index_(index) {}

// Defined here, where AudioDelayFilter, AudioMerge and CaptureInput are complete types, as the
// unique_ptr members need. stop() joins the capture thread before any member is destroyed;
// destroying a joinable std::thread would terminate the process.
AudioCaptureImpl::~AudioCaptureImpl()
{
    stop();
    merger_.reset();
}

// These supply the register and unregister pairs declared in the header, each working on the
// callback member and the mutex named here.
VN_ENGINE_CALLBACK(AudioCaptureImpl, AudioCallback, audioCallback_, audioMutex_, AudioCallback)
VN_ENGINE_CALLBACK(AudioCaptureImpl, LogCallback, logCallback_, logMutex_, LogCallback)

void AudioCaptureImpl::registerCaptureStoppedCallback(CaptureStoppedCallback cb)
{
    std::lock_guard<std::mutex> lock(stoppedMutex_);
    stoppedCallback_ = std::move(cb);
}

// The callback runs with logMutex_ held, so it must not log through this engine again: the mutex
// is not recursive.
void AudioCaptureImpl::printLog(const std::string& message, int code)
{
    std::lock_guard<std::mutex> lock(logMutex_);
    if (logCallback_)
        logCallback_(message, code);
}

// After the format context is closed (a failed open has already freed it).
void AudioCaptureImpl::releaseInput()
{
    // libavformat may replace the I/O buffer while probing, so the one to free is the one the
    // context holds now, not the one first allocated. avio_context_free() does not free it.
    if (ioCtx_) {
        av_freep(&ioCtx_->buffer);
        avio_context_free(&ioCtx_);
    }
    input_.reset();
}

// The lock is held for the whole open, which is how stop() can tell that one is in flight. If
// either step fails, opened_ stays false and startCapture() does nothing.
bool AudioCaptureImpl::open(const char* device, int32_t sampleRate, int32_t channels, int32_t delayMs)
{
    if (!device || delayMs < 0)
        return false;
    std::lock_guard<std::timed_mutex> lock(openMutex_);
    if (!openAudioDevice(device, sampleRate, channels, delayMs) || !initAudio())
        return false;
    opened_ = true;
    return true;
}

bool AudioCaptureImpl::openAudioDevice(const char* device, int32_t sampleRate, int32_t channels, int32_t delayMs)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "avoid_negative_ts", "1", 0);
    // Packets are stamped with the wall clock on arrival. The latency figure in audioCapture()
    // depends on this, as it subtracts the pts from the current time.
    av_dict_set(&options, "use_wallclock_as_timestamps", "1", 0);
    const int index = vn::os::capture::audioCaptureIndex(device);
    const auto in =
        index < 0 ? std::nullopt : vn::os::capture::captureInputBackend()->audioInput(device, sampleRate, channels);
    if (!in) {
        printLog("not found capture device", 0);
        av_dict_free(&options);
        return false;
    }
    avdevice_register_all();
    inputFormat_ = av_find_input_format(in->format.c_str());
    if (!inputFormat_) {
        av_dict_free(&options);
        return false;
    }
    // The device's own options (rate, channels, fragment) come with its input.
    for (const auto& [key, value] : in->options)
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    formatContext_ = avformat_alloc_context();
    if (!formatContext_) {
        printLog("avformat_alloc_context failed", 0);
        av_dict_free(&options);
        return false;
    }
    // Set before the open, so that calls which block inside libavformat can be aborted from the
    // start.
    formatContext_->interrupt_callback.callback = &VnEngineIo<AudioCaptureImpl>::interrupt;
    formatContext_->interrupt_callback.opaque = this;
    input_ = std::make_unique<vn::os::capture::CaptureInput>(*in);
    // With a reader, libavformat pulls its bytes through VnEngineIo::read and opens no device
    // itself; without one it opens the URL of the input.
    if (input_->reader) {
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        ioCtx_ = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &VnEngineIo<AudioCaptureImpl>::read,
                                             nullptr, nullptr)
                        : nullptr;
        // The context has not yet been given to avformat_open_input(), so it is freed by hand
        // here. buffer may be null at this point, which av_free() accepts.
        if (!ioCtx_) {
            av_free(buffer);
            avformat_free_context(formatContext_);
            formatContext_ = nullptr;
            input_.reset();
            av_dict_free(&options);
            printLog("avio_alloc_context failed", 0);
            return false;
        }
        formatContext_->pb = ioCtx_;
        // Tells libavformat that pb belongs to the caller, so closing the input leaves it for
        // releaseInput().
        formatContext_->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    openInterruptCheck(av_gettime());
    setInterruptTime(5000000);
    const int ret = avformat_open_input(&formatContext_, input_->reader ? "" : in->url.c_str(), inputFormat_, &options);
    closeInterruptCheck();
    // avformat_open_input() leaves the options it did not use in the dictionary, so it is freed on
    // success as well as on failure.
    av_dict_free(&options);
    // On failure libavformat has freed the context and set formatContext_ to null, but a custom pb
    // and the reader are still ours to release.
    if (ret != 0) {
        releaseInput();
        const std::string text = VnFFmpegHelper::err2str(ret);
        printLog(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, text.c_str(), "avformat_open_input", ret), ret);
        return false;
    }
    // Created even for a delay of 0, because setAudioDelay() refuses to work without a filter.
    delayFilter_ = std::make_unique<AudioDelayFilter>(delayMs);
    printLog("Open Device Success:" + (input_->reader ? std::string("reader") : in->url), 0);
    return true;
}

// Probes the streams, takes the first audio stream and opens its decoder and the resampler. A
// false return frees nothing here; the contexts stay in their members until stop().
bool AudioCaptureImpl::initAudio()
{
    openInterruptCheck(av_gettime());
    setInterruptTime(1000000);
    const int ret = avformat_find_stream_info(formatContext_, nullptr);
    closeInterruptCheck();
    if (ret < 0)
        return false;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        if (formatContext_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioStreamIndex_ = int(i);
            break;
        }
    }
    if (audioStreamIndex_ < 0)
        return false;
    audioStream_ = formatContext_->streams[audioStreamIndex_];
    const AVCodec* codec = avcodec_find_decoder(audioStream_->codecpar->codec_id);
    codecContext_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!codecContext_ || avcodec_parameters_to_context(codecContext_, audioStream_->codecpar) < 0 ||
        avcodec_open2(codecContext_, codec, nullptr) != 0)
        return false;
    // The member defaults ask for 48000 Hz, 2 channels and format 2, which is AV_SAMPLE_FMT_S32.
    // The values put in mediaParams_ below are written out separately, so a change to one set has
    // to be made in the other.
    if (!initSwrContext(outSampleRate_, outSampleFormat_, outChannels_))
        return false;
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    mediaParams_.sampleRate = 48000;
    mediaParams_.channels = 2;
    mediaParams_.channelLayout = int64_t(stereo.u.mask);
    mediaParams_.timeBase = audioStream_->time_base;
    mediaParams_.sampleFormat = AV_SAMPLE_FMT_S32;
    return true;
}

// Needs codecContext_ to be open, since the source rate, format and layout are read from it. Any
// earlier resampler is freed first.
bool AudioCaptureImpl::initSwrContext(int rate, int format, int channels)
{
    std::lock_guard<std::mutex> lock(swrMutex_);
    swr_free(&swrContext_);
    AVChannelLayout out{}, in{};
    av_channel_layout_default(&out, channels);
    if (codecContext_->ch_layout.nb_channels > 0 && codecContext_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_copy(&in, &codecContext_->ch_layout);
    } else {
        av_channel_layout_default(&in, channels);
        printLog("Source ch_layout invalid (nb_channels=" + std::to_string(codecContext_->ch_layout.nb_channels) +
                     "), using default layout with " + std::to_string(channels) + " channels",
                 0);
    }
    const bool ok =
        vnOpenResampler(&swrContext_, &out, AVSampleFormat(format), rate, &in, codecContext_->sample_fmt,
                        codecContext_->sample_rate, [this](const char* text, int code) { printLog(text, code); });
    // av_channel_layout_copy() may allocate a channel map for a custom layout, so the copy has to
    // be released.
    av_channel_layout_uninit(&in);
    return ok;
}

// Returns a frame whose samples are a plain allocation with alignment 1, that is without padding:
// 1024 samples of stereo S32 give a line size of 1024 * 2 * 4 = 8192 bytes. Null if either
// allocation fails.
AVFrame* AudioCaptureImpl::createAudioFrame(int sampleRate, int sampleFormat, int channels, int nbSamples)
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->sample_rate = sampleRate;
    f->format = sampleFormat;
    av_channel_layout_default(&f->ch_layout, channels);
    f->nb_samples = nbSamples;
    if (av_samples_alloc(f->data, f->linesize, channels, nbSamples, AVSampleFormat(sampleFormat), 1) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    return f;
}

// Converts into a new frame that the caller frees with freeResampled(). The input frame stays with
// the caller, though an unspecified channel layout in it is replaced.
AVFrame* AudioCaptureImpl::audioResample(AVFrame* frame)
{
    std::lock_guard<std::mutex> lock(swrMutex_);
    if (!swrContext_ || !frame)
        return nullptr;
    // This is an upper bound that includes samples buffered in the resampler. swr_convert_frame()
    // then sets nb_samples of the output to the number really written.
    const int n = swr_get_out_samples(swrContext_, frame->nb_samples);
    if (n <= 0)
        return nullptr;
    AVFrame* out = createAudioFrame(outSampleRate_, outSampleFormat_, outChannels_, n);
    if (!out)
        return nullptr;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The resampler was set up with the default layout for such a source.
        const int channels = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, channels > 0 ? channels : outChannels_);
    }
    if (swr_convert_frame(swrContext_, out, frame) < 0) {
        freeResampled(out);
        return nullptr;
    }
    // swr_convert_frame() does not carry the timing over, so the stamp set in audioCapture(), with
    // any delay added, is copied here.
    out->pts = frame->pts;
    out->time_base = frame->time_base;
    return out;
}

// stopRequested_ is never cleared, so an engine that has been stopped cannot be started again.
void AudioCaptureImpl::startCapture()
{
    if (!opened_ || stopRequested_)
        return;
    running_ = true;
    captureThread_ = std::thread(&AudioCaptureImpl::audioCapture, this);
}

// Body of the capture thread: reads a packet, decodes it, and delays, resamples and delivers every
// frame it yields. It ends when stop() clears running_ or when a read error is taken as the end of
// the input.
void AudioCaptureImpl::audioCapture()
{
    vnSetThreadName("[AV][audio capture]");
    raiseThreadPriority();
    printLog("[Thread] audioCapture started", 0);
    AVPacket* packet = av_packet_alloc();
    const AVRational tb = audioStream_->time_base;
    bool ended = false;
    while (running_ && packet) {
        // The check is opened afresh around each read, so the time limit applies to a single read
        // and not to the whole capture.
        openInterruptCheck(av_gettime());
        int ret = av_read_frame(formatContext_, packet);
        closeInterruptCheck();
        if (ret < 0) {
            av_packet_unref(packet);
            // No data yet: wait 1 ms instead of spinning, and do not log it.
            if (ret == AVERROR(EAGAIN)) {
                av_usleep(1000);
                continue;
            }
            printLog("audio av_read_frame failed" + VnFFmpegHelper::err2str(ret), ret);
            if (ret == AVERROR(EIO) || ret == AVERROR(ENODEV)) {
                printLog("I/O error. Camera might be unplugged", ret);
                ended = true;
                break;
            }
            if (ret == AVERROR_EOF) {
                printLog("End of file reached", AVERROR_EOF);
                ended = true;
                break;
            }
            if (ret == AVERROR_EXIT) {
                printLog("AVERROR_EXIT, blocking function aborted", AVERROR_EXIT);
                ended = true;
                break;
            }
            // Other read errors are treated as passing: they are logged and the read is tried
            // again after 1 ms.
            av_usleep(1000);
            continue;
        }
        if (packet->stream_index != audioStreamIndex_) {
            av_packet_unref(packet);
            const int64_t n = ++g_nonAudioPackets;
            // Logs the first three and then every hundredth, so an input that also carries other
            // streams does not flood the log.
            if (n <= 3 || n % 100 == 0)
                printLog("av_read_frame return a non-audio packet, total=" + std::to_string(n), 0);
            continue;
        }
        ret = avcodec_send_packet(codecContext_, packet);
        av_packet_unref(packet);
        if (ret != 0) {
            printLog("audio avcodec_send_packet failed," + VnFFmpegHelper::err2str(ret), ret);
            continue;
        }
        // One packet may yield several frames or none. The decoder is emptied until it asks for
        // more input, so that it can accept the next packet.
        while (true) {
            AVFrame* frame = av_frame_alloc();
            ret = avcodec_receive_frame(codecContext_, frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
                av_frame_free(&frame);
                break;
            }
            if (ret < 0) {
                printLog("audio avcodec_receive_frame failed " + VnFFmpegHelper::err2str(ret), ret);
                av_frame_free(&frame);
                break;
            }
            // After a stop request the remaining frames are taken out and thrown away, without
            // delay, resampling or callback.
            if (!running_) {
                av_frame_free(&frame);
                continue;
            }
            // From here on the frame carries its pts in milliseconds. The time base is changed
            // along with it because the delay filter converts with the base stored in the frame.
            frame->pts = av_rescale_q(frame->pts, tb, kMs);
            frame->time_base = kMs;
            const int64_t nowMs = av_gettime() / 1000;
            // At most one latency line per second. It is taken before the delay filter, so the
            // configured delay is not part of the figure.
            if (nowMs - lastLatencyLogMs_ >= 1000) {
                lastLatencyLogMs_ = nowMs;
                printLog("[LAT-A0] pts=" + std::to_string(frame->pts) + " lat=" + std::to_string(nowMs - frame->pts) +
                             "ms mic=" + std::to_string(index_),
                         0);
            }
            if (delayFilter_) {
                // The filter takes the frame over and may return an older one. Null means that
                // nothing is due yet or that the frame was dropped; either way it must not be
                // touched again.
                frame = delayFilter_->handle(frame);
                if (!frame)
                    continue;
            }
            AVFrame* resampled = audioResample(frame);
            if (!resampled) {
                printLog("resampledFrame is null", 0);
            } else {
                {
                    std::lock_guard<std::mutex> lock(audioMutex_);
                    // Runs on the capture thread with audioMutex_ held, and the frame is freed
                    // right after it. A callback must copy what it wants to keep, and must not
                    // call stop(), which would join its own thread.
                    if (audioCallback_)
                        audioCallback_(resampled);
                }
                freeResampled(resampled);
            }
            av_frame_unref(frame);
            av_frame_free(&frame);
        }
    }
    av_packet_free(&packet);
    printLog("[Thread] audioCapture stopped", 0);
    // Not reached with ended set after a plain stop(), so the owner hears only of an end it did
    // not ask for. The thread stays joinable, and stop() is still needed to join it and free the
    // contexts.
    if (ended) {
        // The device is gone or silent: say so, so the owner need not wait for frames.
        running_ = false;
        vnCallUnlocked(stoppedMutex_, stoppedCallback_);
    }
}

// Joins first, because the thread uses everything freed below. A repeated call finds null pointers
// and no thread to join, so the destructor can call it again.
void AudioCaptureImpl::stop()
{
    stopRequested_ = true;
    running_ = false;
    if (captureThread_.joinable()) {
        captureThread_.join();
        std::lock_guard<std::mutex> lock(audioMutex_);
        audioCallback_ = nullptr;
    }
    // Waits at most 3 s for an open in flight (polled: a timed lock is not visible to
    // the thread checker).
    std::unique_lock<std::timed_mutex> lock(openMutex_, std::defer_lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!lock.try_lock() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // open() is still using the contexts, so nothing is freed on this path.
    if (!lock.owns_lock()) {
        printLog("stop: open still in flight after 3000ms, skip free to avoid use-after-free", 0);
        return;
    }
    {
        std::lock_guard<std::mutex> swrLock(swrMutex_);
        swr_free(&swrContext_);
    }
    // The demuxer goes before releaseInput(), since it reads through ioCtx_ until it is closed.
    avformat_close_input(&formatContext_);
    releaseInput();
    avcodec_free_context(&codecContext_);
    inputFormat_ = nullptr;
    // The stream belonged to the format context closed above.
    audioStream_ = nullptr;
    delayFilter_.reset();
}

// Refuses a negative delay, and any delay before a filter exists, that is before a successful
// device open or initAudioDelayFilter().
bool AudioCaptureImpl::setAudioDelay(int32_t delayMs)
{
    if (delayMs < 0 || !delayFilter_)
        return false;
    return delayFilter_->setAudioDelay(delayMs);
}

// With a filter, ownership of the frame passes to it and the result may be null or an older frame.
// Without one the same frame comes straight back.
AVFrame* AudioCaptureImpl::audioDelayHandle(AVFrame* frame)
{
    return delayFilter_ ? delayFilter_->handle(frame) : frame;
}

// Replaces any filter already there; frames still queued in the old one are freed with it.
void AudioCaptureImpl::initAudioDelayFilter(int32_t delayMs)
{
    delayFilter_ = std::make_unique<AudioDelayFilter>(delayMs);
}

void AudioCaptureImpl::deinitAudioDelayFilter()
{
    delayFilter_.reset();
}
