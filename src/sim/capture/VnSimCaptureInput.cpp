/*
 * Serves FFmpeg raw bytes from a scripted queue, and describes simulated cameras and microphones
 * as inputs FFmpeg can open. A test thread queues frames, errors or an end in a SimScriptedSource
 * while the capture side drains it through read, with mutex_ guarding the state they share.
 * SimCaptureInputBackend keeps the added devices and looks one up by id when an input is asked
 * for. The entry's flag and source then decide between a byte reader with raw format options and a
 * lavfi graph in the url.
 */
#include "VnSimCaptureInput.h"

#include "VnLockedAccess.h"
#include "VnSimFlashBeep.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vn::os::capture {

namespace {

// The ids of a list of inputs, in order.
template <class T> std::vector<std::string> idsOf(const std::vector<T>& inputs, std::string T::*id)
{
    // The member pointer lets one loop serve Camera::id and Mic::uid. The strings are copied, so
    // the result stays valid after the caller's lock is released.
    std::vector<std::string> out;
    for (const T& input : inputs)
        out.push_back(input.*id);
    return out;
}

}  // namespace

SimScriptedSource::SimScriptedSource(int width, int height) : width_(width), height_(height) {}

// Depends only on n and the fixed size and takes no lock, so the push methods can call it while
// holding mutex_. A 4x2 frame is 8 luma bytes followed by 4 chroma bytes.
std::vector<uint8_t> SimScriptedSource::frameBytes(int n) const
{
    const size_t luma = size_t(width_) * size_t(height_);
    std::vector<uint8_t> bytes(luma + luma / 2);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            bytes[size_t(y) * size_t(width_) + size_t(x)] = uint8_t(x + 2 * y + 5 * n);
    for (int y = 0; y < height_ / 2; ++y)
        for (int x = 0; x < width_ / 2; ++x) {
            // NV12 interleaves U and V, so a chroma row is as long as a luma row. In a 4x2 frame
            // the two pairs start at bytes 8 and 10.
            uint8_t* uv = &bytes[luma + size_t(y) * size_t(width_) + size_t(2 * x)];
            uv[0] = uint8_t(64 + x + n);
            uv[1] = uint8_t(192 - y - n);
        }
    return bytes;
}

void SimScriptedSource::pushFrames(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // pushed_ carries on across calls, so the pattern keeps moving: pushing 2 frames and then 1
    // queues frames 0, 1 and 2.
    for (int i = 0; i < count; ++i)
        items_.push_back({frameBytes(pushed_++), 0, 0});
    cv_.notify_all();
}

void SimScriptedSource::pushBadPackets(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> half = frameBytes(0);
        half.resize(half.size() / 2);
        items_.push_back({std::move(half), 0, 0});
        // Ends the short packet here. Without this answer the reader could fill the missing half
        // from the next item and take later frames from the wrong offset.
        items_.push_back({{}, 0, AVERROR(EAGAIN)});
    }
    cv_.notify_all();
}

VN_LOCKED_SETTER(SimScriptedSource::setBlocking, bool, mutex_, blocking_)

void SimScriptedSource::pushError(int code)
{
    // The code must not be 0: read takes an item with error 0 for data and would answer 0 bytes.
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back({{}, 0, code});
    cv_.notify_all();
}

void SimScriptedSource::end()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Items still queued are delivered first, because read looks at this flag only when the queue
    // is empty.
    ended_ = true;
    cv_.notify_all();
}

VN_LOCKED_GETTER(bool SimScriptedSource::readWaiting, mutex_, waiting_)

VN_LOCKED_GETTER(int SimScriptedSource::framesPushed, mutex_, pushed_)

int SimScriptedSource::read(uint8_t* buffer, int size, const std::function<bool()>& interrupted)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (items_.empty()) {
        // Tested before blocking_, so a blocking source that has ended answers end-of-file instead
        // of stalling.
        if (ended_)
            return AVERROR_EOF;
        if (!blocking_)
            return AVERROR(EAGAIN);
        // Runs with mutex_ held, so the callback must not call into this source or it would
        // deadlock.
        if (interrupted && interrupted()) {
            waiting_ = false;
            return AVERROR_EXIT;
        }
        waiting_ = true;
        // The timeout makes the loop ask interrupted again about every 2 ms even when nothing is
        // pushed. A push or end only wakes it sooner.
        cv_.wait_for(lock, std::chrono::milliseconds(2));
    }
    waiting_ = false;
    Item& item = items_.front();
    if (item.error != 0) {
        // Copied out first, since pop_front destroys the item that the reference points to.
        const int code = item.error;
        items_.pop_front();
        return code;
    }
    // One read never crosses into the next item, and a negative size counts as 0. A 12-byte frame
    // read with a size of 8 gives 8 bytes, then 4, and only then leaves the queue.
    const size_t n = std::min(size_t(std::max(size, 0)), item.bytes.size() - item.offset);
    std::copy_n(item.bytes.data() + item.offset, n, buffer);
    item.offset += n;
    if (item.offset >= item.bytes.size())
        items_.pop_front();
    return int(n);
}

// With no source and flash left false, videoInput falls through to the generated picture.
// Duplicate ids are not refused: the id list shows both, but a lookup finds the first.
VN_LOCKED_DO(SimCaptureInputBackend::addCamera(const std::string& uniqueId), mutex_,
             cameras_.push_back({uniqueId, nullptr}))

VN_LOCKED_DO(SimCaptureInputBackend::addFlashCamera(const std::string& uniqueId), mutex_,
             cameras_.push_back({uniqueId, nullptr, true}))

VN_LOCKED_DO(SimCaptureInputBackend::addBeepMicrophone(const std::string& uid), mutex_,
             mics_.push_back({uid, 0, nullptr, SimFlashBeepPattern::kSampleRate, true}))

VN_LOCKED_DO(SimCaptureInputBackend::addScriptedCamera(const std::string& uniqueId,
                                                       std::shared_ptr<SimScriptedSource> source),
             mutex_, cameras_.push_back({uniqueId, std::move(source)}))

VN_LOCKED_DO(SimCaptureInputBackend::addMicrophone(const std::string& uid, int frequency), mutex_,
             mics_.push_back({uid, frequency, nullptr, 44100}))

void SimCaptureInputBackend::addScriptedMicrophone(const std::string& uid, std::shared_ptr<CaptureInputReader> source,
                                                   int sampleRate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The frequency of 0 goes unused as long as source is set; a null source would fall through to
    // the tone in audioInput.
    mics_.push_back({uid, 0, std::move(source), sampleRate});
}

void SimCaptureInputBackend::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    cameras_.clear();
    mics_.clear();
}

std::vector<std::string> SimCaptureInputBackend::videoInputIds()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return idsOf(cameras_, &Camera::id);
}

std::vector<std::string> SimCaptureInputBackend::audioInputIds()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return idsOf(mics_, &Mic::uid);
}

std::optional<CaptureInput> SimCaptureInputBackend::videoInput(const std::string& uniqueId, int width, int height,
                                                               int fps)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(cameras_.begin(), cameras_.end(), [&](const Camera& c) { return c.id == uniqueId; });
    // An empty id is refused even if a camera was added under one.
    if (uniqueId.empty() || it == cameras_.end())
        return std::nullopt;
    const int rate = fps > 0 ? fps : 30;
    CaptureInput in;
    if (it->flash) {
        // The same defaulted size goes to the reader and to the options. Raw video has no header,
        // so FFmpeg cuts frames by video_size and pixel_format alone, and a mismatch would shear
        // the picture.
        const int w = width > 0 ? width : 1280;
        const int h = height > 0 ? height : 720;
        in.format = "rawvideo";
        in.reader = std::make_shared<SimFlashCamera>(w, h, rate);
        in.options = {{"video_size", std::to_string(w) + "x" + std::to_string(h)},
                      {"pixel_format", "nv12"},
                      {"framerate", std::to_string(rate)},
                      {"fpsprobesize", "0"},
                      {"max_ts_probe", "0"}};
        return in;
    }
    if (it->source) {
        in.format = "rawvideo";
        // The reader is shared, not created per call as for the flash camera, so two inputs opened
        // on this id would drain one queue between them.
        in.reader = it->source;
        in.options = {{"video_size", std::to_string(it->source->width()) + "x" + std::to_string(it->source->height())},
                      {"pixel_format", "nv12"},
                      {"framerate", std::to_string(rate)},
                      // Nothing is read while the stream is probed: every read is the script's.
                      {"fpsprobesize", "0"},
                      {"max_ts_probe", "0"}};
        return in;
    }
    // realtime: a camera delivers at its rate, not as fast as the generator runs.
    in.format = "lavfi";
    // Unlike the flash camera, width and height have no default here, so they must be positive.
    // 640, 480 and an fps of 0 give "testsrc2=size=640x480:rate=30,format=nv12,realtime".
    in.url = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(rate) +
             ",format=nv12,realtime";
    return in;
}

std::optional<CaptureInput> SimCaptureInputBackend::audioInput(const std::string& uid, int, int)
{
    // The requested rate and channel count are ignored: each microphone is mono at its own rate,
    // and the options or the graph tell FFmpeg so.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(mics_.begin(), mics_.end(), [&](const Mic& m) { return m.uid == uid; });
    if (uid.empty() || it == mics_.end())
        return std::nullopt;
    CaptureInput in;
    if (it->beep) {
        in.format = "f32le";
        in.reader = std::make_shared<SimBeepMicrophone>();
        in.options = {{"sample_rate", std::to_string(it->sampleRate)}, {"ch_layout", "mono"}};
        return in;
    }
    if (it->source) {
        in.format = "f32le";
        in.reader = it->source;
        in.options = {{"sample_rate", std::to_string(it->sampleRate)}, {"ch_layout", "mono"}};
        return in;
    }
    // arealtime paces the tone like a device; without it the samples would arrive as fast as they
    // can be computed.
    in.format = "lavfi";
    in.url = "sine=frequency=" + std::to_string(it->frequency) +
             ":sample_rate=44100,aformat=sample_fmts=flt:channel_layouts=mono,arealtime";
    return in;
}

}  // namespace vn::os::capture
