/*
 * Plays rendered audio to one named PulseAudio sink through a threaded main loop. The factory at
 * the end checks the format, opens the stream paused and hands it over; play() then uncorks it,
 * and from there the server's requests pull data from the render callback on the loop thread.
 * Calls from outside take the loop lock, send a request and sleep until a callback signals that
 * its result is in. The playing flag, the silence count and the request result are shared between
 * both sides and rely on that lock.
 */
#include "VnPulsePlayback.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <pulse/pulseaudio.h>

namespace vn::os::audio {

namespace {

// The latency asked of the server: still short for a microphone, and enough that the loop
// thread may answer a request tens of milliseconds late on a busy machine without the
// stream running dry (each underflow is a gap and a new prebuffer).
constexpr int kTargetLatencyMs = 60;

class PulsePlayback final : public AudioOutputStream {
public:
    PulsePlayback(AudioRenderCallback render, int bytesPerFrame)
        : render_(std::move(render)), frameBytes_(bytesPerFrame)
    {}
    ~PulsePlayback() override { stop(); }

    bool open(const std::string& uid, const AudioOutputFormat& format, std::string* error)
    {
        // Releases nothing: handles created so far stay in the members, and stop(), run by the
        // destructor, frees them.
        auto fail = [&](const std::string& why) {
            if (error)
                *error = why + (ctx_ ? std::string(": ") + pa_strerror(pa_context_errno(ctx_)) : std::string());
            return false;
        };
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return fail("pa_threaded_mainloop_new");
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "VANTREL STUDIO playback");
        if (!ctx_)
            return fail("pa_context_new");
        // Set before connecting, so that no state change can pass without waking the wait below.
        pa_context_set_state_callback(ctx_, &PulsePlayback::onContextState, this);
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return fail("pa_context_connect");
        // Taken before the thread starts, so the loop cannot dispatch a callback until the wait
        // below gives the lock up.
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail("pa_threaded_mainloop_start");
        }
        started_ = true;
        pa_context_state_t cs;
        // The wait releases the lock while asleep and holds it again on return. One signal serves
        // several kinds of event, so the state is read anew after each wake-up.
        while ((cs = pa_context_get_state(ctx_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(cs))
            pa_threaded_mainloop_wait(loop_);
        if (cs != PA_CONTEXT_READY) {
            pa_threaded_mainloop_unlock(loop_);
            return fail("cannot reach the sound server");
        }
        // The first sink whose name is the uid, compared exactly.
        struct Lookup {
            PulsePlayback* self;
            const std::string* uid;
            bool found = false;
            bool done = false;
        } lookup{this, &uid};
        pa_operation* op = pa_context_get_sink_info_list(
            ctx_,
            [](pa_context*, const pa_sink_info* i, int eol, void* user) {
                auto* l = static_cast<Lookup*>(user);
                if (i && !l->found && i->name && *l->uid == i->name)
                    l->found = true;
                // Nonzero marks the end of the list (positive) or an error (negative); either way
                // no further entry comes and the waiter must wake.
                if (eol != 0) {
                    l->done = true;
                    pa_threaded_mainloop_signal(l->self->loop_, 0);
                }
            },
            &lookup);
        if (op) {
            while (!lookup.done && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(loop_);
            pa_operation_unref(op);
        }
        if (!lookup.found) {
            pa_threaded_mainloop_unlock(loop_);
            // Written directly, since fail would append the context's last error, which has
            // nothing to do with a missing name.
            if (error)
                *error = "no output device named " + uid;
            return false;
        }
        pa_sample_spec sampleFormat{};
        sampleFormat.format = format.type == OutputSampleType::Float32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
        sampleFormat.channels = uint8_t(format.channels);
        sampleFormat.rate = uint32_t(format.rate);
        stream_ = pa_stream_new(ctx_, "virtual microphone", &sampleFormat, nullptr);
        if (!stream_) {
            pa_threaded_mainloop_unlock(loop_);
            return fail("pa_stream_new");
        }
        pa_stream_set_state_callback(stream_, &PulsePlayback::onStreamState, this);
        pa_stream_set_write_callback(stream_, &PulsePlayback::onWrite, this);
        pa_buffer_attr attr;
        // Filling with 0xff sets each field to uint32_t(-1), which leaves the choice to the
        // server; only tlength is then given a value.
        std::memset(&attr, 0xff, sizeof(attr));
        // For 48000 Hz stereo float, 8 bytes a frame, 60 ms is 2880 frames, or 23040 bytes.
        attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(kTargetLatencyMs) * 1000, &sampleFormat));
        // Corked, the stream connects without playing until play(). DONT_MOVE keeps it on the sink
        // that was looked up, and ADJUST_LATENCY makes tlength count for the whole latency, the
        // sink's share included.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(stream_, uid.c_str(), &attr, flags, nullptr, nullptr) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail("pa_stream_connect_playback");
        }
        pa_stream_state_t ss;
        while ((ss = pa_stream_get_state(stream_)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(ss))
            pa_threaded_mainloop_wait(loop_);
        pa_threaded_mainloop_unlock(loop_);
        if (ss != PA_STREAM_READY)
            return fail("the playback stream did not start");
        return true;
    }

    int play() override { return cork(false); }
    int pause() override { return cork(true); }

    int stop() override
    {
        if (loop_) {
            // Without a running thread there is nothing to lock against or join, as after an open
            // that failed early.
            if (started_) {
                pa_threaded_mainloop_lock(loop_);
                if (stream_) {
                    pa_stream_set_write_callback(stream_, nullptr, nullptr);
                    pa_stream_set_state_callback(stream_, nullptr, nullptr);
                    pa_stream_disconnect(stream_);
                }
                // The lock must be released before the stop, because the loop thread needs it to
                // finish.
                pa_threaded_mainloop_unlock(loop_);
                // Joins the loop thread: no write call runs after this.
                pa_threaded_mainloop_stop(loop_);
            }
            if (stream_)
                pa_stream_unref(stream_);
            if (ctx_) {
                pa_context_set_state_callback(ctx_, nullptr, nullptr);
                pa_context_disconnect(ctx_);
                pa_context_unref(ctx_);
            }
            // Freed last, since the stream and context work through this loop's API.
            pa_threaded_mainloop_free(loop_);
        }
        const bool wasOpen = loop_ != nullptr;
        // With the handles cleared, a second call, such as the destructor's after an explicit
        // stop(), does nothing and returns -1.
        stream_ = nullptr;
        ctx_ = nullptr;
        loop_ = nullptr;
        started_ = false;
        return wasOpen ? 0 : -1;
    }

    int setVolume(float volume) override
    {
        if (!stream_ || volume < 0.0f || volume > 1.0f)
            return -1;
        pa_threaded_mainloop_lock(loop_);
        pa_cvolume cv;
        // PulseAudio's volume scale is cubic: a linear 0.5 becomes about 79% of PA_VOLUME_NORM,
        // set alike on every channel.
        pa_cvolume_set(&cv, pa_stream_get_sample_spec(stream_)->channels, pa_sw_volume_from_linear(volume));
        const bool ok = runSuccess(
            pa_context_set_sink_input_volume(ctx_, pa_stream_get_index(stream_), &cv, &PulsePlayback::onSuccess, this));
        pa_threaded_mainloop_unlock(loop_);
        return ok ? 0 : -1;
    }

private:
    int cork(bool paused)
    {
        if (!stream_)
            return -1;
        pa_threaded_mainloop_lock(loop_);
        // Set before the request, since the wait for its result lets the loop thread run onWrite,
        // which must already see the new state.
        playing_ = !paused;
        if (playing_ && !playedOnce_) {
            playedOnce_ = true;
            // The server may have settled on another tlength than the one requested, so the
            // silence is measured by the actual buffer.
            const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
            silenceDue_ = attr ? size_t(attr->tlength) : 0;
            // Whole frames only, so the silence ends on a frame boundary: 23043 bytes at 8 a frame
            // become 23040.
            silenceDue_ -= silenceDue_ % size_t(frameBytes_);
        }
        const bool ok = runSuccess(pa_stream_cork(stream_, paused ? 1 : 0, &PulsePlayback::onStreamSuccess, this));
        // Requests that came while paused were left unanswered.
        if (ok && playing_) {
            const size_t writable = pa_stream_writable_size(stream_);
            // size_t(-1) reports an error and would otherwise pass for a huge request.
            if (writable != size_t(-1) && writable > 0)
                onWrite(stream_, writable, this);
        }
        pa_threaded_mainloop_unlock(loop_);
        return ok ? 0 : -1;
    }

    // Under the loop lock: waits for an operation that reports through onSuccess.
    bool runSuccess(pa_operation* op)
    {
        if (!op)
            return false;
        // Resetting after the request was sent loses no answer: the caller holds the lock, so the
        // callback cannot run before the wait.
        success_ = -1;
        // The context check ends the wait if the connection drops; success_ is then still -1 and
        // the result is false.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_)))
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(op);
        return success_ == 1;
    }

    static void onContextState(pa_context*, void* user)
    {
        pa_threaded_mainloop_signal(static_cast<PulsePlayback*>(user)->loop_, 0);
    }
    static void onStreamState(pa_stream*, void* user)
    {
        pa_threaded_mainloop_signal(static_cast<PulsePlayback*>(user)->loop_, 0);
    }
    static void onSuccess(pa_context*, int success, void* user)
    {
        auto* self = static_cast<PulsePlayback*>(user);
        self->success_ = success ? 1 : 0;
        pa_threaded_mainloop_signal(self->loop_, 0);
    }
    static void onStreamSuccess(pa_stream*, int success, void* user) { onSuccess(nullptr, success, user); }

    // Loop thread (or play(), under the loop lock): the server asks for `requested` bytes.
    static void onWrite(pa_stream* s, size_t requested, void* user)
    {
        auto* self = static_cast<PulsePlayback*>(user);
        // Nothing is rendered before play.
        while (self->playing_ && requested > 0) {
            void* data = nullptr;
            size_t bytes = requested;
            // On return, bytes holds the room actually offered, which may be less than asked for;
            // the loop then goes round for the rest.
            if (pa_stream_begin_write(s, &data, &bytes) < 0 || !data || bytes == 0)
                return;
            bytes -= bytes % size_t(self->frameBytes_);
            if (bytes == 0) {
                // A begun write must be either written or cancelled.
                pa_stream_cancel_write(s);
                return;
            }
            // The server starts a new stream only when its sink next wakes, which may be
            // a second or two later: the first buffer after the first play is silence, so
            // that the render callback runs from the moment the device takes audio.
            if (self->silenceDue_ > 0) {
                // With 23040 bytes due and requests of 16384, the first is all silence and leaves
                // 6656; the second takes those 6656, then renders the remaining 9728.
                bytes = std::min(bytes, self->silenceDue_);
                std::memset(data, 0, bytes);
                self->silenceDue_ -= bytes;
            } else {
                // Runs with the loop lock held, so the callback must fill the buffer promptly and
                // must not call this object's play, pause, setVolume or stop.
                self->render_(data, bytes);
            }
            if (pa_stream_write(s, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            // Guards the unsigned subtraction against wrapping if more was written than asked for.
            requested = bytes < requested ? requested - bytes : 0;
        }
    }

    AudioRenderCallback render_;
    const int frameBytes_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    bool playing_ = false;  // under the loop lock
    bool playedOnce_ = false;  // under the loop lock
    size_t silenceDue_ = 0;    // under the loop lock: bytes of silence before the first render
    // Result of the latest request: -1 while unanswered, 0 refused, 1 done.
    int success_ = -1;
};

}  // namespace

std::unique_ptr<AudioOutputStream> openPulsePlayback(const std::string& uid, const AudioOutputFormat& format,
                                                     AudioRenderCallback render, std::string* error)
{
    // The channel limit also keeps the later narrowing to uint8_t lossless, and an empty render
    // callback is refused here because onWrite calls it unchecked.
    if (!render || format.channels < 1 || format.channels > 8 || format.rate <= 0) {
        if (error)
            *error = "unsupported playback format";
        return nullptr;
    }
    auto p = std::make_unique<PulsePlayback>(std::move(render), format.bytesPerFrame());
    if (!p->open(uid, format, error))
        return nullptr;
    return p;
}

}  // namespace vn::os::audio
