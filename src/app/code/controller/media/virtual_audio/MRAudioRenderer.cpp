/*
 * Plays interleaved stereo audio, pulled from a fetch callback, into the one output device with a
 * given uid. The facade picks one of two renderers in its constructor and passes calls on to it.
 * Both open a backend stream whose callback lands in render: the audio unit one fetches straight
 * into the stream's block, the audio queue one copies from a ring of three buffers and refills
 * each as it runs out. If no stream could be opened, output_ stays null: play, pause and volume
 * calls then report a failure and stop does nothing.
 */
#include "MRAudioRenderer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

using vn::os::audio::AudioOutputFormat;
using vn::os::audio::OutputSampleType;

// The multi-value arg fills all places in one pass, so a percent sign in why stays plain text.
// Without why the line ends at "failed", as in "[VirtualAudio][AudioUnit] play failed".
void reportFailure(const char* renderer, const char* call, const std::string& why = {})
{
    qWarning().noquote() << QString("[VirtualAudio][%1] %2 failed%3")
                                .arg(renderer, call, why.empty() ? QString() : ": " + QString::fromStdString(why));
}

// The stream for the device: the first output of the uid, never another one.
std::unique_ptr<vn::os::audio::AudioOutputStream> openFor(const char* renderer, int sampleFmt, double sampleRate,
                                                          const std::string& deviceUid,
                                                          vn::os::audio::AudioRenderCallback render)
{
    AudioOutputFormat format;
    switch (sampleFmt) {
    case MRSampleFormatS16: format.type = OutputSampleType::Int16; break;
    case MRSampleFormatFloat: format.type = OutputSampleType::Float32; break;
    case MRSampleFormatS16Planar:
    case MRSampleFormatFloatPlanar:
        // The platform's playback streams are interleaved only.
        qWarning().noquote()
            << QString("[VirtualAudio][%1] planar sample format %2 is not supported here").arg(renderer).arg(sampleFmt);
        return nullptr;
    default:
        qWarning().noquote() << QString("[VirtualAudio][%1] unsupported sample format %2").arg(renderer).arg(sampleFmt);
        return nullptr;
    }
    format.channels = 2;
    format.rate = int(sampleRate);
    auto backend = vn::os::audio::audioBackend();
    if (!backend) {
        reportFailure(renderer, "audioBackend");
        return nullptr;
    }
    const auto outputs = backend->outputDevices();
    const bool found = std::any_of(outputs.begin(), outputs.end(), [&](const auto& d) { return d.uid == deviceUid; });
    if (!found) {
        qWarning().noquote() << QString("[VirtualAudio][%1] Virtual microphone device not found: %2; no output")
                                    .arg(renderer, QString::fromStdString(deviceUid));
        return nullptr;
    }
    qInfo().noquote() << "Virtual microphone device found";
    std::string error;
    auto output = backend->openOutput(deviceUid, format, std::move(render), &error);
    if (!output)
        reportFailure(renderer, "openOutput", error);
    return output;
}

}  // namespace

// ---- both back ends ----

void MRAudioStreamRenderer::pause()
{
    if (!output_ || output_->pause() != 0)
        reportFailure(name().c_str(), "pause");
}

void MRAudioStreamRenderer::openStream(int sampleFmt, double sampleRate, const std::string& deviceUid)
{
    // The callback holds a bare this and ends in the derived class's render, so each derived class
    // stops the stream in its own destructor, while its members still exist.
    output_ = openFor(name().c_str(), sampleFmt, sampleRate, deviceUid,
                      [this](void* data, size_t bytes) { render(data, bytes); });
}

// ---- audio unit ----

MRAudioUnitRenderer::~MRAudioUnitRenderer()
{
    stop();
}

void MRAudioUnitRenderer::setupAudioRender(int sampleFmt, double sampleRate, const std::string& deviceUid)
{
    stop();
    openStream(sampleFmt, sampleRate, deviceUid);
}

void MRAudioUnitRenderer::render(void* data, size_t bytes)
{
    // Zero is silence for both sample types, and the count the fetch returns isn't used: if 4096
    // bytes are asked for and 1024 come, the other 3072 play as silence.
    std::memset(data, 0, bytes);
    uint8_t* const planes[2] = {static_cast<uint8_t*>(data), nullptr};
    if (fetchBlock_)
        fetchBlock_(planes, uint32_t(bytes));
}

void MRAudioUnitRenderer::play()
{
    if (!output_ || output_->play() != 0)
        reportFailure("AudioUnit", "play");
}

void MRAudioUnitRenderer::stop()
{
    if (!output_)
        return;
    // A failed stop is reported but the stream is still released, so a repeated stop, as from the
    // facade and then the destructor, returns early.
    if (output_->stop() != 0)
        reportFailure("AudioUnit", "stop");
    output_.reset();
}

void MRAudioUnitRenderer::outputVolume(float volume)
{
    if (!output_ || output_->setVolume(volume) != 0)
        reportFailure("AudioUnit", "setVolume");
}

// ---- audio queue ----

MRAudioQueueRenderer::~MRAudioQueueRenderer()
{
    stop();
}

void MRAudioQueueRenderer::setupAudioRender(int sampleFmt, double sampleRate, const std::string& deviceUid)
{
    stop();
    if (sampleFmt == MRSampleFormatS16Planar || sampleFmt == MRSampleFormatFloatPlanar) {
        qWarning().noquote() << "[VirtualAudio][AudioQueue] Audio Queue Support packet fmt only!";
        return;
    }
    // The ratio is cut to a whole number before the multiplication: 48000 / 44100 gives 1 and 4096
    // bytes a buffer, 96000 gives 2 and 8192.
    const size_t capacity = size_t(int(sampleRate / 44100) * 4096);
    for (auto& b : buffers_) {
        b.data.assign(capacity, 0);
        b.size = b.read = 0;
    }
    current_ = 0;
    openStream(sampleFmt, sampleRate, deviceUid);
}

uint32_t MRAudioQueueRenderer::renderFramesToBuffer(int buffer)
{
    Buffer& b = buffers_[buffer];
    uint8_t* const planes[2] = {b.data.data(), nullptr};
    uint32_t filled = fetchBlock_ ? fetchBlock_(planes, uint32_t(b.data.size())) : 0;
    // An empty fetch becomes a whole buffer of silence; with a size of 0, render would go round
    // the ring asking again within the same request. A partial fetch is not padded: 1000 bytes of
    // 4096 give a size of 1000.
    if (filled == 0) {
        std::fill(b.data.begin(), b.data.end(), uint8_t(0));
        filled = uint32_t(b.data.size());
    }
    b.size = filled;
    b.read = 0;
    return filled;
}

void MRAudioQueueRenderer::render(void* data, size_t bytes)
{
    auto* out = static_cast<uint8_t*>(data);
    // One request can span buffers: with full 4096-byte buffers, 6000 bytes take all of the first,
    // refill it, then take 1904 from the second. The refilled one plays again after the other two.
    while (bytes > 0) {
        Buffer& b = buffers_[current_];
        if (b.read >= b.size) {
            // Played out: refill it and go on with the next one.
            renderFramesToBuffer(current_);
            current_ = (current_ + 1) % 3;
            continue;
        }
        const size_t k = std::min<size_t>(bytes, b.size - b.read);
        std::memcpy(out, b.data.data() + b.read, k);
        b.read += uint32_t(k);
        out += k;
        bytes -= k;
    }
}

void MRAudioQueueRenderer::play()
{
    if (!output_) {
        reportFailure("AudioQueue", "play");
        return;
    }
    // All three are filled before the stream starts so that the first render finds data, and
    // current_ is set before the stream's play because render may run from then on.
    for (int i = 0; i < 3; ++i)
        renderFramesToBuffer(i);
    current_ = 0;
    if (output_->play() != 0)
        reportFailure("AudioQueue", "play");
}

void MRAudioQueueRenderer::stop()
{
    if (!output_)
        return;
    output_->stop();
    output_.reset();
}

void MRAudioQueueRenderer::outputVolume(float volume)
{
    const int status = output_ ? output_->setVolume(volume) : -1;
    if (status != 0)
        qWarning().noquote() << QString("AudioQueueSetParameter returned %1 when setting the volume.").arg(status);
}

// ---- facade ----

MRAudioRenderer::MRAudioRenderer(int sampleFmt, bool preferredAudioQueue, int sampleRate, const std::string& deviceUid)
    : preferredAudioQueue_(preferredAudioQueue), sampleFmt_(sampleFmt)
{
    if (preferredAudioQueue) {
        if (sampleFmt == MRSampleFormatS16 || sampleFmt == MRSampleFormatFloat)
            imp_ = std::make_unique<MRAudioQueueRenderer>();
        else
            qInfo().noquote() << "audio queue not support planar fmt, will use audio unit!";
    }
    // A planar format with the queue preferred lands here too, but openFor refuses planar data for
    // either renderer, so there is no stream.
    if (!imp_)
        imp_ = std::make_unique<MRAudioUnitRenderer>();
    imp_->setupAudioRender(sampleFmt, double(sampleRate), deviceUid);
}

MRAudioRenderer::~MRAudioRenderer()
{
    imp_->stop();
    imp_.reset();
}

void MRAudioRenderer::setOutputVolume(float volume)
{
    outputVolume_ = volume;
    imp_->outputVolume(volume);
}
