#pragma once

#include "VnIOInterrupt.h"
#include "VnMediaParams.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

template <class Engine> struct VnEngineIo;
struct AVCodecContext;
struct AVIOContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVStream;
struct SwrContext;
class AudioDelayFilter;
class AudioMerge;
namespace vn::os::capture {
struct CaptureInput;
}

// Capture engine of one microphone: opens its capture input at once, stamps every frame
// from the first in wall-clock ms, runs it through the delay line and hands it on
// resampled to 48 kHz stereo S32 interleaved, on its capture thread. Used once:
// construct, register, open, startCapture, stop.
class AudioCaptureImpl : public VnIOInterrupt {
public:
    using LogCallback = std::function<void(const std::string&, int)>;
    using AudioCallback = std::function<void(AVFrame*)>;
    using CaptureStoppedCallback = std::function<void()>;

    explicit AudioCaptureImpl(uint32_t index);
    ~AudioCaptureImpl() override;

    void registerAudioCallback(AudioCallback cb);
    void unregisterAudioCallback();
    void registerLogCallback(LogCallback cb);
    void unregisterLogCallback();
    // Told once when the capture thread ends by itself (device gone, read aborted).
    void registerCaptureStoppedCallback(CaptureStoppedCallback cb);
    void printLog(const std::string& message, int code);

    bool open(const char* device, int32_t sampleRate, int32_t channels, int32_t delayMs);
    void startCapture();
    void stop();
    bool setAudioDelay(int32_t delayMs);
    const VnSrcMediaParamContext& getMediaParams() const { return mediaParams_; }
    AVFrame* audioDelayHandle(AVFrame* frame);
    void initAudioDelayFilter(int32_t delayMs);
    void deinitAudioDelayFilter();
    static AVFrame* createAudioFrame(int sampleRate, int sampleFormat, int channels, int nbSamples);
    bool isRunning() const { return running_.load(); }

private:
    bool openAudioDevice(const char* device, int32_t sampleRate, int32_t channels, int32_t delayMs);
    bool initAudio();
    bool initSwrContext(int rate, int format, int channels);
    AVFrame* audioResample(AVFrame* frame);
    void audioCapture();
    friend struct VnEngineIo<AudioCaptureImpl>;
    void releaseInput();

    const uint32_t index_;
    int64_t lastLatencyLogMs_ = 0;
    bool opened_ = false;
    int32_t audioStreamIndex_ = -1;
    VnSrcMediaParamContext mediaParams_;
    int32_t outSampleRate_ = 48000;
    int32_t outSampleFormat_ = 2;
    int32_t outChannels_ = 2;
    const AVInputFormat* inputFormat_ = nullptr;
    AVFormatContext* formatContext_ = nullptr;
    AVIOContext* ioCtx_ = nullptr;  // a reader standing in for the device
    std::unique_ptr<vn::os::capture::CaptureInput> input_;
    AVCodecContext* codecContext_ = nullptr;
    AVStream* audioStream_ = nullptr;
    std::mutex swrMutex_;
    SwrContext* swrContext_ = nullptr;
    LogCallback logCallback_;
    std::mutex logMutex_;
    AudioCallback audioCallback_;
    std::mutex audioMutex_;
    CaptureStoppedCallback stoppedCallback_;
    std::mutex stoppedMutex_;
    std::thread captureThread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::timed_mutex openMutex_;
    std::unique_ptr<AudioDelayFilter> delayFilter_;
    std::unique_ptr<AudioMerge> merger_;
};
