/*
 * Implements the audio backend over one PulseAudio connection that is opened on demand and rebuilt
 * when it is lost. A calling thread holds connectMutex_, starts a query and waits on the main loop
 * while callbacks fill a request on the caller's stack. Server events arrive on the main-loop
 * thread: added or removed sources are told to listeners right there, while volume, mute and
 * output changes are queued for a notifier thread, which can query the server before it calls
 * listeners. Those listeners run with no lock of the backend held, and removing one waits for its
 * running call. Playback is handed to openPulsePlayback.
 */
#include "VnMutex.h"
#include "linux/VnPulseAudio.h"
#include "linux/VnPulsePlayback.h"

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <thread>

namespace fs = std::filesystem;

namespace vn::os::audio {

namespace {

bool parseHex16(const char* text, uint16_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    // The whole text must be a number of at most 16 bits: "00ab" gives 0x00AB, while "00abz" and
    // "10000" are refused and leave out untouched.
    if (*end != '\0' || v > 0xFFFF)
        return false;
    out = static_cast<uint16_t>(v);
    return true;
}

// Serial number of the USB device above a sound card's sysfs path.
std::string usbSerialOf(const std::string& sysfsRoot, const char* sysfsPath)
{
    if (!sysfsPath || !*sysfsPath)
        return {};
    std::error_code ec;
    // relative_path drops the leading slash; joining an absolute path would replace sysfsRoot
    // instead of extending it.
    fs::path p = fs::path(sysfsRoot) / fs::path(sysfsPath).relative_path();
    // Climbs from the card folder through its parents until one holds idVendor, the mark of a USB
    // device folder. The depth limit and the root check end the climb for a card that is not on
    // USB.
    for (int depth = 0; depth < 16 && !p.empty() && p != p.root_path(); ++depth, p = p.parent_path()) {
        if (fs::exists(p / "idVendor", ec)) {
            // The nearest device folder decides: when it has no serial file, the serial is empty
            // and the climb does not go on to a hub above it.
            std::ifstream in(p / "serial");
            std::string serial;
            if (in)
                std::getline(in, serial);
            return serial;
        }
    }
    return {};
}

// Object ids are PulseAudio indexes plus one: 0 stays "no device" for the callers, and
// the server's first source (index 0) can still be reached.
uint32_t objectIdOf(uint32_t index)
{
    // Index 0 becomes id 1, and paIndexOf turns id 1 back into index 0. PA_INVALID_INDEX and id 0
    // stand for each other.
    return index == PA_INVALID_INDEX ? 0 : index + 1;
}

uint32_t paIndexOf(uint32_t id)
{
    return id == 0 ? PA_INVALID_INDEX : id - 1;
}

// Range of a source without a decibel volume.
constexpr double kDefaultMinDb = -60.0;
constexpr double kDefaultMaxDb = 0.0;

// What one source-info query gives.
struct SourceState {
    pa_cvolume volume{};
    pa_channel_map map{};
    int mute = 0;
    pa_source_flags_t flags{};
    pa_volume_t baseVolume = PA_VOLUME_NORM;
    uint32_t volumeSteps = 0;
};

// A float volume as a PulseAudio volume; false when it has none (NaN, negative, or above
// the largest volume PulseAudio takes).
bool toPaVolume(double normalized, pa_volume_t& out)
{
    if (!std::isfinite(normalized) || normalized < 0.0)
        return false;
    // PA_VOLUME_NORM is 65536, so 0.5 gives 32768 and 1.5 gives 98304: amplification above 1.0 is
    // accepted. The limit is checked on the double, before a cast that could not hold a larger
    // value.
    const double v = std::round(normalized * PA_VOLUME_NORM);
    if (v > static_cast<double>(PA_VOLUME_MAX))
        return false;
    out = static_cast<pa_volume_t>(v);
    return true;
}

// Lock rules: connectMutex_ comes before the main-loop lock. watchMutex_ and queueMutex_ are held
// only for short steps, never during a server query or a listener call. This matters because a
// query waits for the main-loop thread, whose callbacks themselves take resultMutex_,
// listenerMutex_ and queueMutex_; holding one of these while waiting would block both sides.
class PulseAudioBackend final : public AudioBackend {
public:
    explicit PulseAudioBackend(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}

    ~PulseAudioBackend() override
    {
        // Must come before connectMutex_ is taken: the notifier thread may be inside a query that
        // needs this mutex, and joining it while holding the mutex would never end.
        stopNotifier();
        std::lock_guard<std::mutex> lock(connectMutex_);
        disconnect();
    }

    std::vector<AudioDeviceEntry> devices() override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        std::vector<AudioDeviceEntry> out;
        if (!connect())
            return out;
        // The request lives in this stack frame and the callback writes through its pointer, so
        // the query has to be over before the function returns.
        ListRequest request{this, &out, false};
        runQuery([&] { return pa_context_get_source_info_list(ctx_, &PulseAudioBackend::onSource, &request); });
        return out;
    }

    int addDevicesListener(std::function<void()> listener) override
    {
        if (!listener)
            return 0;
        {
            std::lock_guard<std::mutex> lock(connectMutex_);
            // Connecting is what subscribes to server events. The result is not checked: the
            // listener is kept without a server too, and gets its events once a later call has
            // connected.
            connect();
        }
        std::lock_guard<std::mutex> lock(listenerMutex_);
        const int token = ++nextToken_;
        listeners_[token] = std::move(listener);
        return token;
    }

    void removeDevicesListener(int token) override
    {
        // onEvent holds this mutex while it runs the listeners, so taking it here waits for a
        // running call to end. For the same reason a listener that removed itself would block on
        // its own thread.
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listeners_.erase(token);
    }

    int getSourceVolumeRangeDb(uint32_t id, double& minDb, double& maxDb) override
    {
        SourceState st;
        if (!readSource(id, st))
            return -1;
        if (st.flags & PA_SOURCE_DECIBEL_VOLUME) {
            // From the lowest step above silence up to the base volume (the device's 0 dB).
            const pa_volume_t base =
                PA_VOLUME_IS_VALID(st.baseVolume) && st.baseVolume > 0 ? st.baseVolume : PA_VOLUME_NORM;
            // With 17 steps and a base of 65536 the lowest step is 65536 / 16 = 4096, about -72
            // dB, and the upper end is 0 dB. A step count of 0 or 1 gives no step size, so the
            // smallest volume above silence, 1, is used; volume 0 would be minus infinity.
            pa_volume_t lowest = st.volumeSteps > 1 ? base / (st.volumeSteps - 1) : 1;
            if (lowest < 1)
                lowest = 1;
            minDb = pa_sw_volume_to_dB(lowest);
            maxDb = pa_sw_volume_to_dB(base);
        } else {
            minDb = kDefaultMinDb;
            maxDb = kDefaultMaxDb;
        }
        return 0;
    }

    int getSourceVolumeScalar(uint32_t id, float& scalar) override
    {
        SourceState st;
        if (!readSource(id, st))
            return -1;
        // The channels are averaged: 65536 and 32768 give 49152, which is 0.75. An amplified
        // source reads above 1.0.
        scalar = static_cast<float>(static_cast<double>(pa_cvolume_avg(&st.volume)) / PA_VOLUME_NORM);
        return 0;
    }

    int setSourceVolumeScalar(uint32_t id, float scalar) override
    {
        pa_volume_t v = 0;
        if (!toPaVolume(scalar, v))
            return -1;
        return setVolume(id, v);
    }

    int getSourceVolumeDb(uint32_t id, float& db) override
    {
        SourceState st;
        if (!readSource(id, st))
            return -1;
        db = static_cast<float>(pa_sw_volume_to_dB(pa_cvolume_avg(&st.volume)));
        return 0;
    }

    int setSourceVolumeDb(uint32_t id, float db) override
    {
        // NaN needs its own check, because it compares false with the upper limit below and would
        // pass.
        if (std::isnan(db))
            return -1;
        // Above the largest volume: refused rather than clipped.
        if (db > pa_sw_volume_to_dB(PA_VOLUME_MAX))
            return -1;
        return setVolume(id, pa_sw_volume_from_dB(db));
    }

    int getSourceMute(uint32_t id, uint32_t& mute) override
    {
        SourceState st;
        if (!readSource(id, st))
            return -1;
        mute = st.mute ? 1 : 0;
        return 0;
    }

    int setSourceMute(uint32_t id, uint32_t mute) override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        if (id == 0 || !connect())
            return -1;
        return runSuccessOp([&](pa_context_success_cb_t cb, void* req) {
            return pa_context_set_source_mute_by_index(ctx_, paIndexOf(id), mute ? 1 : 0, cb, req);
        })
                   ? 0
                   : -1;
    }

    int addSourceListener(uint32_t id, SourceProperty property, SourceListener listener) override
    {
        if (!listener)
            return 0;
        auto entry = std::make_shared<SourceWatch>();
        entry->id = id;
        entry->property = property;
        entry->listener = std::move(listener);
        // The values the listener compares the first change with.
        SourceState st;
        // A source that cannot be read now is watched all the same. Its entry stays unknown, and
        // the first change event then only records the values without calling the listener.
        if (readSource(id, st)) {
            entry->known = true;
            entry->volume = pa_cvolume_avg(&st.volume);
            entry->mute = st.mute;
        }
        // The thread is started with the first listener that needs it; until then
        // queueSourceChange drops events.
        startNotifier();
        vn::LockGuard<vn::Mutex> lock(watchMutex_);
        const int token = ++nextWatchToken_;
        watches_[token] = std::move(entry);
        return token;
    }

    void removeSourceListener(int token) override
    {
        vn::UniqueLock lock(watchMutex_);
        // Erasing first keeps a new call from starting: dispatchChange looks the token up and
        // marks it as running under one hold of watchMutex_. Only a call already under way is left
        // to wait for.
        watches_.erase(token);
        if (std::this_thread::get_id() == notifierId_)
            return;  // from inside a listener: nothing else runs meanwhile
        // Without this wait the caller could free what the listener uses while the listener still
        // runs on the notifier thread.
        watchIdle_.wait(lock.native(), [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return runningToken_ != token; });
    }

    std::unique_ptr<AudioOutputStream> openOutput(const std::string& uid, const AudioOutputFormat& format,
                                                  AudioRenderCallback render, std::string* error) override
    {
        // Takes no lock and leaves the connection of this backend alone, so opening a stream does
        // not wait for queries in progress.
        return openPulsePlayback(uid, format, std::move(render), error);
    }

    std::vector<AudioOutputEntry> outputDevices() override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        std::vector<AudioOutputEntry> out;
        if (!connect())
            return out;
        SinkRequest request{this, &out, false};
        runQuery([&] { return pa_context_get_sink_info_list(ctx_, &PulseAudioBackend::onSink, &request); });
        return out;
    }

    int defaultOutputDevice(AudioOutputEntry& out) override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        if (!connect())
            return -1;
        // Takes two queries: the server info gives only the name of the default sink, and looking
        // up that name gives its index and description. Both run under one hold of connectMutex_.
        ServerRequest server{this, {}, false};
        runQuery([&] { return pa_context_get_server_info(ctx_, &PulseAudioBackend::onServer, &server); });
        if (server.defaultSink.empty())
            return -1;
        std::vector<AudioOutputEntry> found;
        SinkRequest request{this, &found, false};
        runQuery([&] {
            return pa_context_get_sink_info_by_name(ctx_, server.defaultSink.c_str(), &PulseAudioBackend::onSink,
                                                    &request);
        });
        // The sink can vanish between the two queries; the lookup then finds nothing and the
        // output parameter stays unwritten.
        if (found.empty())
            return -1;
        out = found.front();
        return 0;
    }

    int addOutputListener(std::function<void(OutputEvent)> listener) override
    {
        if (!listener)
            return 0;
        {
            std::lock_guard<std::mutex> lock(connectMutex_);
            // Unlike addDevicesListener, this fails when there is no server.
            if (!connect())
                return 0;
        }
        startNotifier();
        AudioOutputEntry current;
        // Queried before watchMutex_ is taken, because the call takes connectMutex_ and waits for
        // the server.
        const bool hasDefault = defaultOutputDevice(current) == 0;
        vn::LockGuard<vn::Mutex> lock(watchMutex_);
        // The remembered default is shared by all output listeners, so only the first one sets it.
        // A later one must not overwrite it, or a change not yet dispatched would look like no
        // change to the earlier listeners.
        if (outputListeners_.empty())
            lastDefaultSink_ = hasDefault ? current.uid : std::string();
        const int token = ++nextWatchToken_;
        // Held by shared_ptr so that a listener which removes itself stays alive until its own
        // call has returned.
        outputListeners_[token] = std::make_shared<std::function<void(OutputEvent)>>(std::move(listener));
        return token;
    }

    void removeOutputListener(int token) override
    {
        vn::UniqueLock lock(watchMutex_);
        outputListeners_.erase(token);
        if (std::this_thread::get_id() == notifierId_)
            return;
        watchIdle_.wait(lock.native(), [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return runningToken_ != token; });
    }

private:
    struct SinkRequest {
        PulseAudioBackend* self;
        std::vector<AudioOutputEntry>* out;
        bool done;
    };
    struct ServerRequest {
        PulseAudioBackend* self;
        std::string defaultSink;
        bool done;
    };

    // Under connectMutex_, connected: starts the query and waits for its end; false when
    // it did not start. libpulse's own locks are invisible to thread checkers: the result
    // is also handed over under a mutex of ours.
    template <class Start> bool runQuery(Start start)
    {
        pa_threaded_mainloop_lock(loop_);
        {
            // Taking and releasing the mutex publishes the request, filled in by this thread, to
            // the callback that locks it next.
            std::lock_guard<std::mutex> handover(resultMutex_);
        }
        pa_operation* op = start();
        if (op) {
            // The wait releases the main-loop lock and can wake for other reasons, such as a state
            // change, so the operation is checked again each time. The context check ends the wait
            // when the connection breaks and no final callback will come.
            while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && isContextGood())
                pa_threaded_mainloop_wait(loop_);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
        std::lock_guard<std::mutex> handover(resultMutex_);
        return op != nullptr;
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* user)
    {
        auto* request = static_cast<SinkRequest*>(user);
        std::lock_guard<std::mutex> handover(request->self->resultMutex_);
        // A list callback runs once per entry and once more with eol set (negative on an error)
        // and no entry. Only that last call wakes the waiting thread.
        if (eol || !info) {
            request->done = true;
            pa_threaded_mainloop_signal(request->self->loop_, 0);
            return;
        }
        AudioOutputEntry entry;
        entry.id = objectIdOf(info->index);
        entry.uid = info->name ? info->name : "";
        // A sink without a description is shown under its sink name.
        entry.name = info->description && *info->description ? info->description : entry.uid;
        request->out->push_back(std::move(entry));
    }

    static void onServer(pa_context*, const pa_server_info* info, void* user)
    {
        auto* request = static_cast<ServerRequest*>(user);
        std::lock_guard<std::mutex> handover(request->self->resultMutex_);
        if (info && info->default_sink_name)
            request->defaultSink = info->default_sink_name;
        request->done = true;
        pa_threaded_mainloop_signal(request->self->loop_, 0);
    }

    struct ListRequest {
        PulseAudioBackend* self;
        std::vector<AudioDeviceEntry>* out;
        bool done;
    };

    bool isContextGood() const
    {
        // FAILED and TERMINATED are the states left out: from these a context does not recover,
        // and connect() has to build a new one.
        const pa_context_state_t s = pa_context_get_state(ctx_);
        return s == PA_CONTEXT_READY || s == PA_CONTEXT_CONNECTING || s == PA_CONTEXT_AUTHORIZING ||
               s == PA_CONTEXT_SETTING_NAME || s == PA_CONTEXT_UNCONNECTED;
    }

    // Under connectMutex_.
    bool connect()
    {
        // A context in any other state is not repaired: the old one is torn down and everything is
        // built anew, including the subscription.
        if (ctx_ && pa_context_get_state(ctx_) == PA_CONTEXT_READY)
            return true;
        disconnect();
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return false;
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "VANTREL STUDIO");
        if (!ctx_) {
            disconnect();
            return false;
        }
        pa_context_set_state_callback(ctx_, &PulseAudioBackend::onState, this);
        pa_context_set_subscribe_callback(ctx_, &PulseAudioBackend::onEvent, this);
        // NOAUTOSPAWN keeps the library from starting a server of its own when none is running;
        // the call then simply fails.
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            disconnect();
            return false;
        }
        // Locked before the thread starts, so that no state callback can run between reading the
        // state below and waiting for its change.
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            disconnect();
            return false;
        }
        pa_context_state_t s;
        while ((s = pa_context_get_state(ctx_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(s))
            pa_threaded_mainloop_wait(loop_);
        const bool ready = s == PA_CONTEXT_READY;
        if (ready) {
            // Each new connection needs its own subscription, since the server ties it to the
            // client. Nobody waits for the reply, so the operation is released at once.
            pa_operation* op = pa_context_subscribe(ctx_,
                                                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                                        PA_SUBSCRIPTION_MASK_SINK |
                                                                                        PA_SUBSCRIPTION_MASK_SERVER),
                                                    nullptr, nullptr);
            if (op)
                pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
        // Only after the unlock: disconnect() stops the main loop, which joins its thread, and
        // that thread needs the lock to finish.
        if (!ready)
            disconnect();
        return ready;
    }

    // Under connectMutex_.
    void disconnect()
    {
        // Stopping comes first: it waits for the main-loop thread to end, so no callback runs
        // while the context is released, and no main-loop lock is needed below. It must therefore
        // not be called on the main-loop thread, and a callback must not wait for connectMutex_.
        if (loop_)
            pa_threaded_mainloop_stop(loop_);
        if (ctx_) {
            pa_context_set_state_callback(ctx_, nullptr, nullptr);
            pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
            ctx_ = nullptr;
        }
        if (loop_) {
            // The context uses the API of this loop, so the loop is freed after it.
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

    static void onState(pa_context*, void* user)
    {
        auto* self = static_cast<PulseAudioBackend*>(user);
        // Wakes connect(), which waits for READY, and also runQuery, which has to notice a
        // connection lost in mid-query.
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* user)
    {
        auto* self = static_cast<PulseAudioBackend*>(user);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink that merely changes, in its volume for instance, is not an output change and
        // falls through to the return below. A server event can mean a new default sink or
        // something else; dispatchOutputChange finds out which.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
            (facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE)) {
            self->queueOutputChange(facility == PA_SUBSCRIPTION_EVENT_SINK);
            return;
        }
        if (facility != PA_SUBSCRIPTION_EVENT_SOURCE)
            return;
        if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
            // Handed on because the new values must be queried, and the main-loop thread cannot
            // wait for a reply that it would have to deliver itself.
            self->queueSourceChange(objectIdOf(index));
            return;
        }
        // Sources that were added or removed are reported on this thread with the mutex held. A
        // listener that queried the backend here would wait for the very thread it runs on.
        std::lock_guard<std::mutex> lock(self->listenerMutex_);
        for (auto& entry : self->listeners_)
            entry.second();
    }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* user)
    {
        auto* request = static_cast<ListRequest*>(user);
        std::lock_guard<std::mutex> handover(request->self->resultMutex_);
        if (eol || !info) {
            request->done = true;
            pa_threaded_mainloop_signal(request->self->loop_, 0);
            return;
        }
        AudioDeviceEntry entry;
        entry.id = objectIdOf(info->index);
        entry.name = info->description ? info->description : "";
        // A source that belongs to a sink is its monitor and does not record from a microphone.
        entry.hasInput = info->monitor_of_sink == PA_INVALID_INDEX;
        const std::string sourceName = info->name ? info->name : "";
        entry.uid = sourceName;
        const char* bus = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_BUS);
        uint16_t vid = 0, pid = 0;
        // The USB form needs the bus and both ids; if one is missing or unreadable, the uid stays
        // the plain source name and modelUid stays empty.
        if (bus && std::string(bus) == "usb" &&
            parseHex16(pa_proplist_gets(info->proplist, PA_PROP_DEVICE_VENDOR_ID), vid) &&
            parseHex16(pa_proplist_gets(info->proplist, PA_PROP_DEVICE_PRODUCT_ID), pid)) {
            const std::string serial =
                usbSerialOf(request->self->root_, pa_proplist_gets(info->proplist, "sysfs.path"));
            entry.uid = makeUsbAudioUid(vid, pid, serial, sourceName);
            entry.modelUid = makeUsbAudioModelUid(vid, pid);
        }
        request->out->push_back(std::move(entry));
    }

    struct SourceWatch {
        uint32_t id = 0;
        SourceProperty property = SourceProperty::VolumeScalar;
        SourceListener listener;
        bool known = false;  // the last values below have been seen
        pa_volume_t volume = 0;
        int mute = 0;
    };

    struct InfoRequest {
        PulseAudioBackend* self;
        SourceState* out;
        bool found;
        bool done;
    };

    struct SuccessRequest {
        PulseAudioBackend* self;
        bool success;
        bool done;
    };

    static void onSourceState(pa_context*, const pa_source_info* info, int eol, void* user)
    {
        auto* request = static_cast<InfoRequest*>(user);
        std::lock_guard<std::mutex> handover(request->self->resultMutex_);
        if (eol || !info) {
            request->done = true;
            pa_threaded_mainloop_signal(request->self->loop_, 0);
            return;
        }
        request->found = true;
        request->out->volume = info->volume;
        request->out->map = info->channel_map;
        request->out->mute = info->mute;
        request->out->flags = info->flags;
        request->out->baseVolume = info->base_volume;
        request->out->volumeSteps = info->n_volume_steps;
    }

    static void onSuccess(pa_context*, int success, void* user)
    {
        auto* request = static_cast<SuccessRequest*>(user);
        std::lock_guard<std::mutex> handover(request->self->resultMutex_);
        // An operation can be carried out and still be refused by the server, so this is kept
        // apart from done.
        request->success = success != 0;
        request->done = true;
        pa_threaded_mainloop_signal(request->self->loop_, 0);
    }

    // Under connectMutex_, connected. Waits for the operation that start() begins.
    template <class Start> bool runSuccessOp(Start start)
    {
        SuccessRequest request{this, false, false};
        const bool started = runQuery([&] { return start(&PulseAudioBackend::onSuccess, &request); });
        std::lock_guard<std::mutex> handover(resultMutex_);
        // All three are needed: the operation may not have started, the connection may have broken
        // before the reply, or the server may have said no.
        return started && request.done && request.success;
    }

    // Under connectMutex_, connected.
    bool readSourceLocked(uint32_t id, SourceState& out)
    {
        if (id == 0)
            return false;
        InfoRequest request{this, &out, false, false};
        const bool started = runQuery([&] {
            return pa_context_get_source_info_by_index(ctx_, paIndexOf(id), &PulseAudioBackend::onSourceState,
                                                       &request);
        });
        std::lock_guard<std::mutex> handover(resultMutex_);
        // An unknown index yields only the closing call without an entry, so found stays false
        // although the query itself ran.
        return started && request.found;
    }

    bool readSource(uint32_t id, SourceState& out)
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        return connect() && readSourceLocked(id, out);
    }

    int setVolume(uint32_t id, pa_volume_t v)
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        if (!connect())
            return -1;
        // The current state supplies the channel count for the new volume. The read and the write
        // share one hold of connectMutex_, so no reconnect by another thread comes between them.
        SourceState st;
        if (!readSourceLocked(id, st) || st.volume.channels == 0)
            return -1;
        pa_cvolume cv;
        // Sets the same level on every channel: a source at 65536 and 32768 ends up level on both.
        pa_cvolume_set(&cv, st.volume.channels, v);
        return runSuccessOp([&](pa_context_success_cb_t cb, void* req) {
            return pa_context_set_source_volume_by_index(ctx_, paIndexOf(id), &cv, cb, req);
        })
                   ? 0
                   : -1;
    }

    // Main-loop thread: hands a source change (by object id) to the notifier thread.
    void queueSourceChange(uint32_t index)
    {
        {
            vn::LockGuard<vn::Mutex> lock(queueMutex_);
            // With no notifier thread there is no one to empty the queue, which would only grow.
            if (!notifierRunning_)
                return;
            changes_.push_back(index);
        }
        queueReady_.notify_one();
    }

    // Main-loop thread: hands an output change to the notifier thread.
    void queueOutputChange(bool deviceList)
    {
        {
            vn::LockGuard<vn::Mutex> lock(queueMutex_);
            if (!notifierRunning_)
                return;
            outputChanges_.push_back(deviceList);
        }
        queueReady_.notify_one();
    }

    // Notifier thread: a device-list change is told as it is; a server change only when
    // the default output is another one than before.
    void dispatchOutputChange(bool deviceList)
    {
        std::vector<std::pair<int, std::shared_ptr<std::function<void(OutputEvent)>>>> targets;
        std::string last;
        {
            vn::LockGuard<vn::Mutex> lock(watchMutex_);
            // Copied so that the listeners can run without the mutex and may add or remove
            // listeners themselves.
            for (const auto& entry : outputListeners_)
                targets.push_back(entry);
            last = lastDefaultSink_;
        }
        if (targets.empty())
            return;
        OutputEvent event = OutputEvent::OutputDevicesChanged;
        if (!deviceList) {
            AudioOutputEntry current;
            // Having no default counts as an empty name, so losing the last sink is a change from
            // its name to "", and is reported.
            const std::string now = defaultOutputDevice(current) == 0 ? current.uid : std::string();
            if (now == last)
                return;
            {
                vn::LockGuard<vn::Mutex> lock(watchMutex_);
                // Stored before the listeners run, so a further server event with the same default
                // is not reported twice.
                lastDefaultSink_ = now;
            }
            event = OutputEvent::DefaultOutputChanged;
        }
        for (const auto& [token, listener] : targets) {
            {
                vn::LockGuard<vn::Mutex> lock(watchMutex_);
                // The copy may be out of date: a listener removed since then, perhaps by the one
                // called just before, must not run any more. Check and mark share one hold of the
                // mutex, so a removal sees either no call or a running one.
                if (!outputListeners_.count(token))
                    continue;
                runningToken_ = token;
            }
            (*listener)(event);
            {
                vn::LockGuard<vn::Mutex> lock(watchMutex_);
                runningToken_ = 0;
            }
            watchIdle_.notify_all();
        }
    }

    void startNotifier()
    {
        vn::LockGuard<vn::Mutex> lock(queueMutex_);
        // Later calls find the thread running. It is shared by source and output listeners and
        // lasts until the destructor stops it.
        if (notifierRunning_)
            return;
        notifierRunning_ = true;
        stopping_ = false;
        notifier_ = std::thread([this] { notifierLoop(); });
    }

    void stopNotifier()
    {
        {
            vn::LockGuard<vn::Mutex> lock(queueMutex_);
            if (!notifierRunning_)
                return;
            stopping_ = true;
        }
        queueReady_.notify_one();
        // Joined without queueMutex_, which the loop needs in order to wake up and see stopping_.
        notifier_.join();
        vn::LockGuard<vn::Mutex> lock(queueMutex_);
        notifierRunning_ = false;
    }

    void notifierLoop()
    {
        {
            // Recorded before the first dispatch, so that a listener removing itself is recognised
            // by its thread and does not wait for its own end.
            vn::LockGuard<vn::Mutex> lock(watchMutex_);
            notifierId_ = std::this_thread::get_id();
        }
        for (;;) {
            uint32_t index = 0;
            bool output = false;
            bool deviceList = false;
            {
                vn::UniqueLock lock(queueMutex_);
                // The condition also catches changes queued before the wait began, whose
                // notification woke nobody.
                queueReady_.wait(lock.native(), [&]() VN_NO_THREAD_SAFETY_ANALYSIS {
                    return stopping_ || !changes_.empty() || !outputChanges_.empty();
                });
                // Stopping wins over queued work: changes still waiting are dropped.
                if (stopping_)
                    return;
                // Source changes go first; output changes wait until that queue is empty. Within
                // each queue the order of arrival is kept.
                if (!changes_.empty()) {
                    index = changes_.front();
                    changes_.pop_front();
                } else {
                    output = true;
                    deviceList = outputChanges_.front();
                    outputChanges_.pop_front();
                }
            }
            if (output)
                dispatchOutputChange(deviceList);
            else
                dispatchChange(index);
        }
    }

    // Notifier thread: runs each listener of the source whose own value changed.
    void dispatchChange(uint32_t index)
    {
        std::vector<int> tokens;
        {
            vn::LockGuard<vn::Mutex> lock(watchMutex_);
            for (const auto& [token, watch] : watches_)
                if (watch->id == index)
                    tokens.push_back(token);
        }
        // Most events concern sources without a watcher, and leaving here spares them a round trip
        // to the server.
        if (tokens.empty())
            return;
        SourceState st;
        if (!readSource(index, st))
            return;
        const pa_volume_t volume = pa_cvolume_avg(&st.volume);
        for (const int token : tokens) {
            std::shared_ptr<SourceWatch> watch;
            std::vector<SourceProperty> changed;
            {
                vn::LockGuard<vn::Mutex> lock(watchMutex_);
                // Looked up again, because the watch may have been removed during the query or by
                // a listener called earlier in this loop.
                auto it = watches_.find(token);
                if (it == watches_.end())
                    continue;
                watch = it->second;
                // Compares with the values this watch saw last, not with the event, which says
                // only that something changed. Two queued events for one change thus lead to one
                // call, as the second finds equal values.
                if (watch->known && watch->volume != volume)
                    changed.push_back(SourceProperty::VolumeScalar);
                if (watch->known && watch->mute != st.mute)
                    changed.push_back(SourceProperty::Mute);
                // Recorded even when the listener is not called. Otherwise an old mute change
                // would turn up again in the list of the next volume change.
                watch->known = true;
                watch->volume = volume;
                watch->mute = st.mute;
                bool own = false;
                for (const auto p : changed)
                    own = own || p == watch->property;
                // A volume watch is not called when only the mute changed, but when both changed
                // it gets both in the list.
                if (!own)
                    continue;
                runningToken_ = token;
            }
            // Runs unlocked, so the listener may set the volume or remove itself; the local
            // shared_ptr keeps the watch alive through the call.
            watch->listener(changed);
            {
                vn::LockGuard<vn::Mutex> lock(watchMutex_);
                runningToken_ = 0;
            }
            // Several removals may be waiting for different tokens, so all are woken and each
            // checks its own.
            watchIdle_.notify_all();
        }
    }

    // Not changed after construction, so the main-loop thread reads it without a lock.
    std::string root_;
    // Guards loop_ and ctx_ and lets one query run at a time; it is held for the whole round trip
    // to the server.
    std::mutex connectMutex_;
    std::mutex resultMutex_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;

    std::mutex listenerMutex_;
    // Called on the main-loop thread; the tokens come from nextToken_ and are unrelated to those
    // of the watches.
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 0;

    // Source-change listeners, run one at a time on the notifier thread.
    vn::Mutex watchMutex_;
    std::map<int, std::shared_ptr<SourceWatch>> watches_ VN_GUARDED_BY(watchMutex_);
    // Numbers source and output listeners together, so that a token in runningToken_ names exactly
    // one of them.
    int nextWatchToken_ VN_GUARDED_BY(watchMutex_) = 0;
    // Token of the listener running on the notifier thread, or 0. Tokens start at 1, so 0 never
    // matches a removal.
    int runningToken_ VN_GUARDED_BY(watchMutex_) = 0;
    std::thread::id notifierId_ VN_GUARDED_BY(watchMutex_);
    std::map<int, std::shared_ptr<std::function<void(OutputEvent)>>> outputListeners_ VN_GUARDED_BY(watchMutex_);
    // uid of the default sink last seen, empty for none; kept up to date only while there are
    // output listeners.
    std::string lastDefaultSink_ VN_GUARDED_BY(watchMutex_);
    std::condition_variable watchIdle_;

    vn::Mutex queueMutex_;
    std::deque<uint32_t> changes_ VN_GUARDED_BY(queueMutex_);
    // true stands for a sink added or removed, false for a server event.
    std::deque<bool> outputChanges_ VN_GUARDED_BY(queueMutex_);
    bool notifierRunning_ VN_GUARDED_BY(queueMutex_) = false;
    bool stopping_ VN_GUARDED_BY(queueMutex_) = false;
    std::condition_variable queueReady_;
    std::thread notifier_;
};

}  // namespace

std::shared_ptr<AudioBackend> makePulseAudioBackend(const std::string& sysfsRoot)
{
    return std::make_shared<PulseAudioBackend>(sysfsRoot);
}

}  // namespace vn::os::audio
