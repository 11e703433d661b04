#pragma once

// Simulated capture inputs: a camera is FFmpeg's generated test picture (NV12 at the
// requested size and rate), a microphone a 44.1 kHz mono float tone; a scripted
// camera is a byte source whose reads a test feeds, stalls, fails or ends, a scripted
// microphone a byte source of raw samples.

#include "VnCaptureInput.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace vn::os::capture {

// Raw NV12 frames read by FFmpeg's rawvideo input, one read answer at a time.
class SimScriptedSource final : public CaptureInputReader {
public:
    SimScriptedSource(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The bytes of frame n of the moving pattern pushFrames queues.
    std::vector<uint8_t> frameBytes(int n) const;

    // Script (any thread). While nothing is queued a read answers "no data yet", like
    // a non-blocking device; a blocking source makes it wait instead (a stalled device).
    void setBlocking(bool blocking);
    void pushFrames(int count);
    // Packets the decoder refuses: half a frame each, cut short by a "no data" answer.
    void pushBadPackets(int count);
    // One read answers with this negative FFmpeg error code.
    void pushError(int code);
    // Once the queue is empty, reads answer end-of-file.
    void end();

    // Observation.
    bool readWaiting() const;
    int framesPushed() const;

    int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) override;

private:
    struct Item {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        int error = 0;
    };
    const int width_;
    const int height_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> items_;
    bool ended_ = false;
    bool blocking_ = false;
    bool waiting_ = false;
    int pushed_ = 0;
};

class SimCaptureInputBackend final : public CaptureInputBackend {
public:
    // A camera of generated frames.
    void addCamera(const std::string& uniqueId);
    // A camera showing the flash of the flash-and-beep pattern, at the size and rate asked.
    void addFlashCamera(const std::string& uniqueId);
    // A camera read from a scripted source (at the source's size, whatever is asked).
    void addScriptedCamera(const std::string& uniqueId, std::shared_ptr<SimScriptedSource> source);
    // A microphone: a tone of `frequency` Hz.
    void addMicrophone(const std::string& uid, int frequency = 1000);
    // A microphone hearing the beep of the flash-and-beep pattern.
    void addBeepMicrophone(const std::string& uid);
    // A microphone read from a byte source: mono float32 little-endian at `sampleRate`.
    void addScriptedMicrophone(const std::string& uid, std::shared_ptr<CaptureInputReader> source,
                               int sampleRate = 44100);
    void clear();

    std::vector<std::string> videoInputIds() override;
    std::vector<std::string> audioInputIds() override;
    std::optional<CaptureInput> videoInput(const std::string& uniqueId, int width, int height, int fps) override;
    std::optional<CaptureInput> audioInput(const std::string& uid, int sampleRate, int channels) override;

private:
    struct Camera {
        std::string id;
        std::shared_ptr<SimScriptedSource> source;
        bool flash = false;
    };
    struct Mic {
        std::string uid;
        int frequency = 1000;
        std::shared_ptr<CaptureInputReader> source;
        int sampleRate = 44100;
        bool beep = false;
    };
    mutable std::mutex mutex_;
    std::vector<Camera> cameras_;
    std::vector<Mic> mics_;
};

}  // namespace vn::os::capture
