#pragma once

// The output the virtual microphone plays through: a facade over two back ends on the
// platform's playback stream. The audio-unit one hands each render request straight to
// the fetch block; the queue one keeps three buffers that the fetch block refills in
// turn. Set-up, play and stop on the GUI thread; the fetch block runs on the output's
// thread.

#include "VnAudioPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// 1 s16 interleaved, 2 float interleaved, 3 s16 planar, 4 float planar.
enum MRSampleFormat : int {
    MRSampleFormatS16 = 1,
    MRSampleFormatFloat = 2,
    MRSampleFormatS16Planar = 3,
    MRSampleFormatFloatPlanar = 4,
};

// Writes up to byteSize bytes into each given plane (planes[1] may be null) and
// answers the bytes written.
using MRFetchBlock = std::function<uint32_t(uint8_t* const planes[2], uint32_t byteSize)>;

class MRAudioRendererImpProtocol {
public:
    virtual ~MRAudioRendererImpProtocol() = default;
    virtual std::string name() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setupAudioRender(int sampleFmt, double sampleRate, const std::string& deviceUid) = 0;
    virtual void onFetchSamples(MRFetchBlock block) = 0;
    virtual void outputVolume(float volume) = 0;
    // Whether the device's playback stream is open.
    virtual bool isOpen() const = 0;
};

// What both back ends share: the fetch block and the playback stream, which renders
// through render() on the output's thread.
class MRAudioStreamRenderer : public MRAudioRendererImpProtocol {
public:
    void pause() override;
    void onFetchSamples(MRFetchBlock block) override { fetchBlock_ = std::move(block); }

    bool isOpen() const override { return output_ != nullptr; }

protected:
    // The playback stream of the device (none when it cannot be opened), named after
    // name() in the log.
    void openStream(int sampleFmt, double sampleRate, const std::string& deviceUid);
    virtual void render(void* data, size_t bytes) = 0;

    MRFetchBlock fetchBlock_;
    std::unique_ptr<vn::os::audio::AudioOutputStream> output_;
};

class MRAudioUnitRenderer final : public MRAudioStreamRenderer {
public:
    ~MRAudioUnitRenderer() override;
    std::string name() const override { return "AudioUnit"; }
    void play() override;
    void stop() override;
    void setupAudioRender(int sampleFmt, double sampleRate, const std::string& deviceUid) override;
    void outputVolume(float volume) override;

    bool isPacket = false;

private:
    void render(void* data, size_t bytes) override;
};

class MRAudioQueueRenderer final : public MRAudioStreamRenderer {
public:
    ~MRAudioQueueRenderer() override;
    std::string name() const override { return "AudioQueue"; }
    void play() override;
    void stop() override;
    void setupAudioRender(int sampleFmt, double sampleRate, const std::string& deviceUid) override;
    void outputVolume(float volume) override;

    // Fills one buffer through the fetch block (a whole buffer of silence when it gives
    // nothing); answers the bytes the buffer plays.
    uint32_t renderFramesToBuffer(int buffer);

private:
    struct Buffer {
        std::vector<uint8_t> data;
        uint32_t size = 0;  // bytes to play
        uint32_t read = 0;  // bytes played
    };
    void render(void* data, size_t bytes) override;

    Buffer buffers_[3];
    int current_ = 0;  // the buffer playing; the render thread's once playing
};

class MRAudioRenderer {
public:
    MRAudioRenderer(int sampleFmt, bool preferredAudioQueue, int sampleRate, const std::string& deviceUid);
    // Stops the back end and drops it.
    ~MRAudioRenderer();
    MRAudioRenderer(const MRAudioRenderer&) = delete;
    MRAudioRenderer& operator=(const MRAudioRenderer&) = delete;

    std::string name() const { return imp_->name(); }
    void onFetchSamples(MRFetchBlock block) { imp_->onFetchSamples(std::move(block)); }
    void play() { imp_->play(); }
    void pause() { imp_->pause(); }
    void stop() { imp_->stop(); }
    // False when the device was not there (or refused the stream) at the set-up.
    bool isOpen() const { return imp_->isOpen(); }
    void setOutputVolume(float volume);
    float outputVolume() const { return outputVolume_; }
    bool preferredAudioQueue() const { return preferredAudioQueue_; }
    int sampleFmt() const { return sampleFmt_; }
    MRAudioRendererImpProtocol* audioRendererImp() const { return imp_.get(); }

private:
    float outputVolume_ = 1.0f;
    const bool preferredAudioQueue_;
    const int sampleFmt_;
    std::unique_ptr<MRAudioRendererImpProtocol> imp_;
};
