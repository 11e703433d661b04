/*
 * Publishes the camera's source stream as a PipeWire video node. start() connects to the host,
 * runs a PipeWire thread loop and offers one format per camera mode; a consumer entering the
 * streaming state starts the source stream, and leaving that state stops it. Frames arrive through
 * onFrame, which keeps the newest in a single slot and triggers a cycle, and onProcess takes it
 * from there, mirrors it and queues it. The loop lock covers stream and format state, frameMutex
 * covers the slot, and a gate shuts the host's handlers out before teardown.
 */
#include "PipeWireCamera.h"

#include "ExtensionDeviceSource.h"
#include "VirtualCameraLogger.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>
#include <vector>

using namespace vn::vcam;

namespace {

void log(const QString& message, const char* level = "INFO")
{
    VirtualCameraLogger::write(message, QStringLiteral("pipewire"), QString::fromLatin1(level));
}

// A mode's position in Impl::modes is sent to the camera as the format index, so the list must
// keep the order of the stream's formats.
struct Mode {
    int width;
    int height;
    std::vector<int> rates;
};

// Lets the connection's handlers, which run on the host's threads, reach the camera
// until teardown; teardown waits for a handler that runs.
class HandlerGate {
public:
    // Each call that returns true needs one leave(), or close() waits forever. After close() it
    // returns false.
    bool enter()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_)
            return false;
        ++running_;
        return true;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        cv_.notify_all();
    }
    void close()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Set before the wait, so no new handler can enter and the count can only fall.
        closed_ = true;
        cv_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int running_ = 0;      // guarded by mutex_
    bool closed_ = false;  // guarded by mutex_
};

}  // namespace

struct PipeWireCamera::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    // PipeWire links this hook into the stream's listener list, so it must stay at the same
    // address while the stream lives.
    spa_hook listener{};
    // The stream's own node on the daemon, bound when a consumer first leaves.
    pw_registry* registry = nullptr;
    pw_proxy* node = nullptr;
    std::shared_ptr<Connection> connection;
    // Shared with the handlers, which may still call enter() after this object is gone.
    std::shared_ptr<HandlerGate> gate = std::make_shared<HandlerGate>();
    std::string deviceName = "VANTREL STUDIO Virtual Camera";

    // Loop thread (or under the loop lock).
    std::vector<Mode> modes;
    int width = 0, height = 0, stride = 0;
    // Index in modes of the negotiated size, or -1 while none matches.
    int formatIndex = -1;
    int fps = 30;
    // True from the start of a consumer's session to its end; makes start and stop run once per
    // session.
    bool streaming = false;

    // What became of the frames of one consumer's session, for its closing line.
    struct SessionStats {
        int frames = 0;         // handed over by the device
        int triggerFailed = 0;  // the stream refused to run a cycle for one
        int cycles = 0;         // process calls
        int otherSize = 0;      // dropped: not the negotiated size
        int noBuffer = 0;       // dropped: the consumer held every buffer
        int sent = 0;
    } stats;

    std::mutex frameMutex;
    // A single slot: a newer frame replaces one not yet taken, so a slow consumer skips frames and
    // no queue builds up.
    SampleBuffer latest;  // guarded by frameMutex
    bool haveFrame = false;

    // The order matters, and every pointer is tested because start() may give up half-way. The
    // loop lock must not be held here, since stopping the loop joins its thread.
    ~Impl()
    {
        // First, because a running handler uses both the loop and the stream.
        gate->close();
        // With the thread stopped, no PipeWire callback can run while the objects below are
        // destroyed.
        if (loop)
            pw_thread_loop_stop(loop);
        if (connection)
            connection->close();
        // Proxies and the stream belong to the core, so they go before it; the context follows the
        // core, and the loop it runs on goes last.
        if (node)
            pw_proxy_destroy(node);
        if (registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        if (stream)
            pw_stream_destroy(stream);
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    // Rebuilds modes from the source stream's formats, so other streams add nothing. Once the loop
    // runs, call it with the loop lock held. With several devices the last one's name is kept.
    void readModes()
    {
        modes.clear();
        for (const auto& d : connection->devices()) {
            deviceName = d.name;
            for (const auto& s : d.streams) {
                if (s.uuid != ExtensionDeviceSource::kSourceStreamID)
                    continue;
                for (const auto& f : s.formats) {
                    Mode m{f.description.width, f.description.height, {}};
                    for (const auto& dur : f.validFrameDurations)
                        if (dur.value > 0)
                            m.rates.push_back(int(dur.timescale / dur.value));
                    // Guarantees at least one rate, which enumFormats relies on when it calls
                    // front().
                    if (m.rates.empty())
                        m.rates.push_back(30);
                    modes.push_back(std::move(m));
                }
            }
        }
    }

    // One EnumFormat per mode.
    std::vector<const spa_pod*> enumFormats(spa_pod_builder& b)
    {
        std::vector<const spa_pod*> params;
        for (const Mode& m : modes) {
            spa_pod_frame object, choice;
            spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
            spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                                SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                                SPA_POD_Id(SPA_VIDEO_FORMAT_BGRA), 0);
            spa_rectangle size{uint32_t(m.width), uint32_t(m.height)};
            spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_size, 0);
            spa_pod_builder_rectangle(&b, size.width, size.height);
            spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_framerate, 0);
            spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
            // An Enum choice begins with its default and then lists the alternatives, so the first
            // rate is written twice: {30, 60} goes out as 30, 30, 60.
            spa_pod_builder_fraction(&b, uint32_t(m.rates.front()), 1);
            for (int r : m.rates)
                spa_pod_builder_fraction(&b, uint32_t(r), 1);
            spa_pod_builder_pop(&b, &choice);
            params.push_back(static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object)));
        }
        return params;
    }

    void applyFormat()
    {
        if (formatIndex < 0)
            return;
        // The index goes before the duration, because the source stream checks a rate against the
        // list of its active format.
        connection->setProperty(ExtensionDeviceSource::kSourceStreamID, prop::streamActiveFormatIndex(),
                                int64_t(formatIndex));
        connection->setProperty(ExtensionDeviceSource::kSourceStreamID, prop::streamFrameDuration(), Duration{1, fps});
    }

    void startSource()
    {
        // Sent before the start, so the source already has the consumer's size and rate when it
        // begins.
        applyFormat();
        const Error e = connection->startStream(ExtensionDeviceSource::kSourceStreamID);
        if (!e.ok())
            log(QStringLiteral("Cannot start the source stream: ") + QString::fromStdString(e.localizedDescription()),
                "ERROR");
    }

    // Every consumer has gone: the daemon is asked to suspend the node, which drops the
    // format and the buffers, so the next consumer negotiates new ones. A consumer that
    // went away holding buffers leaves them marked busy, and the stream would skip
    // them for as long as it kept them.
    void releaseBuffers()
    {
        const uint32_t id = pw_stream_get_node_id(stream);
        if (id == SPA_ID_INVALID)
            return;
        // The registry and the node proxy are made once, kept for later sessions and destroyed in
        // the destructor.
        if (!registry)
            registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        if (registry && !node)
            node = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        if (!node)
            return;
        const spa_command suspend = SPA_NODE_COMMAND_INIT(SPA_NODE_COMMAND_Suspend);
        pw_node_send_command(reinterpret_cast<pw_node*>(node), &suspend);
    }

    // The streaming flag turns PipeWire's states into session edges: the first branch runs on
    // entering the streaming state, the second on leaving it for any other state.
    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (error)
            log(QStringLiteral("PipeWire stream error: ") + QString::fromUtf8(error), "ERROR");
        if (state == PW_STREAM_STATE_STREAMING && !self->streaming) {
            self->streaming = true;
            log(QStringLiteral("PipeWire consumer connected"));
            self->startSource();
        } else if (state != PW_STREAM_STATE_STREAMING && self->streaming) {
            self->streaming = false;
            const SessionStats& st = self->stats;
            log(QStringLiteral("PipeWire consumer disconnected, session stats: %1 frames in, %2 cycles, %3 sent, "
                               "%4 of another size, %5 without a buffer, %6 not triggered")
                    .arg(st.frames)
                    .arg(st.cycles)
                    .arg(st.sent)
                    .arg(st.otherSize)
                    .arg(st.noBuffer)
                    .arg(st.triggerFailed));
            // Must follow the log line, since st is a reference to these counters.
            self->stats = {};
            self->connection->stopStream(ExtensionDeviceSource::kSourceStreamID);
            // Drops a frame still waiting, so the next session does not open with a picture from
            // this one.
            std::lock_guard<std::mutex> lock(self->frameMutex);
            self->latest = {};
            self->haveFrame = false;
        }
        // Just the step from streaming to paused asks for a suspend; an error or a disconnect does
        // not.
        if (state == PW_STREAM_STATE_PAUSED && old == PW_STREAM_STATE_STREAMING)
            self->releaseBuffers();
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        // A null param means the format was cleared; the last values are kept until a new format
        // arrives.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        self->width = int(info.size.width);
        self->height = int(info.size.height);
        self->stride = self->width * 4;
        // A zero denominator gives 30, and so does a rate below one, such as 1/2, which divides to
        // 0. fps thus stays at least 1 for the Duration built from it.
        self->fps = info.framerate.denom ? int(info.framerate.num / info.framerate.denom) : 30;
        if (self->fps < 1)
            self->fps = 30;
        // Cleared first, so a size that matches no mode leaves -1 and applyFormat sends nothing.
        self->formatIndex = -1;
        for (size_t i = 0; i < self->modes.size(); ++i)
            if (self->modes[i].width == self->width && self->modes[i].height == self->height)
                self->formatIndex = int(i);
        log(QStringLiteral("PipeWire format %1x%2 at %3 fps").arg(self->width).arg(self->height).arg(self->fps));
        // Covers a format change in mid-session; before a session, startSource sends the values.
        if (self->streaming)
            self->applyFormat();
        uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[1];
        // Asks for 4 buffers, within 2 to 8, each a single block of stride times height: 1920x1080
        // has a stride of 7680 and takes 8294400 bytes.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(self->stride * self->height), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(self->stride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(self->stream, params, 1);
    }

    // Runs one cycle. A cycle that finds no frame, a frame of another size or no free buffer ends
    // without sending a picture.
    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        ++self->stats.cycles;
        SampleBuffer frame;
        {
            // Held just long enough to take the frame out; the pixels are copied without it, so
            // onFrame is not kept waiting.
            std::lock_guard<std::mutex> lock(self->frameMutex);
            if (!self->haveFrame)
                return;
            frame = std::move(self->latest);
            self->latest = {};
            self->haveFrame = false;
        }
        // A frame of another size (sent before the client's format took effect) is dropped:
        // an empty buffer would reach the client as a picture of its own, black.
        if (!frame.image || frame.image->width() != self->width || frame.image->height() != self->height) {
            ++self->stats.otherSize;
            return;
        }
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
        // Not an error: the frame is dropped, and the next one tries again.
        if (!b) {
            ++self->stats.noBuffer;
            return;
        }
        spa_buffer* buf = b->buffer;
        spa_data& d = buf->datas[0];
        // Without mapped memory there is nothing to fill, but the buffer must still be queued, or
        // it would be lost to the stream.
        if (!d.data) {
            d.chunk->size = 0;
            pw_stream_queue_buffer(self->stream, b);
            return;
        }
        // The application mirrors every frame for the camera and the extension draws its
        // placeholder mirrored too; a PipeWire client shows what it gets as it is, so the
        // mirror is undone here and clients see the picture as the preview shows it.
        const int stride = self->stride;
        const uint8_t* src = frame.image->lock(true);
        auto* dst = static_cast<uint8_t*>(d.data);
        const int w = self->width;
        // Stops before a row that would run past the end of the mapped memory.
        for (int y = 0; y < self->height && size_t(y + 1) * size_t(stride) <= d.maxsize; ++y) {
            // Source rows are bytesPerRow apart, which may include padding, while output rows are
            // exactly four bytes per pixel.
            const auto* in = src + size_t(y) * size_t(frame.image->bytesPerRow());
            auto* out = dst + size_t(y) * size_t(stride);
            // Moves whole pixels, so the channel order holds: with w 4, output pixel 0 comes from
            // input pixel 3.
            for (int x = 0; x < w; ++x)
                std::memcpy(out + size_t(x) * 4, in + size_t(w - 1 - x) * 4, 4);
        }
        frame.image->unlock();
        d.chunk->offset = 0;
        d.chunk->stride = stride;
        d.chunk->size = uint32_t(stride * self->height);
        pw_stream_queue_buffer(self->stream, b);
        ++self->stats.sent;
    }

    void onFrame(const SampleBuffer& b)
    {
        {
            // Released before the loop lock is taken. onStateChanged takes frameMutex inside a
            // loop callback, so nesting the two the other way round here could deadlock.
            std::lock_guard<std::mutex> lock(frameMutex);
            latest = b;
            haveFrame = true;
        }
        pw_thread_loop_lock(loop);
        if (streaming) {
            ++stats.frames;
            // The stream drives its own cycles, so each frame has to start one. The slot was
            // filled above so that onProcess finds the frame.
            if (pw_stream_trigger_process(stream) < 0)
                ++stats.triggerFailed;
        }
        pw_thread_loop_unlock(loop);
    }

    // Offers the camera's new formats to PipeWire under the loop lock, so no callback sees a
    // half-built mode list. The pods stay valid because buffer lives to the end of the function.
    void streamsChanged()
    {
        pw_thread_loop_lock(loop);
        readModes();
        uint8_t buffer[4096];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        auto params = enumFormats(b);
        pw_stream_update_params(stream, params.data(), uint32_t(params.size()));
        if (streaming)
            startSource();
        pw_thread_loop_unlock(loop);
    }
};

namespace {
// Static, because PipeWire keeps a pointer to this table rather than a copy. Events left null are
// not delivered.
const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &PipeWireCamera::Impl::onStateChanged;
    e.param_changed = &PipeWireCamera::Impl::onParamChanged;
    e.process = &PipeWireCamera::Impl::onProcess;
    return e;
}();
}  // namespace

PipeWireCamera::PipeWireCamera(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
PipeWireCamera::~PipeWireCamera() = default;

// Builds everything in dependency order and returns null on failure, with a message if error is
// given. Each early return destroys d, whose destructor cleans up whatever exists by then.
std::unique_ptr<PipeWireCamera> PipeWireCamera::start(const std::shared_ptr<InProcessHost>& host, std::string* error)
{
    // A local static, so pw_init runs once however many cameras are started.
    static const bool initialised = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)initialised;
    auto d = std::make_unique<Impl>();
    d->connection = host->connect({0xffff'ffffull, int32_t(getpid()), uint32_t(getuid()), false});
    if (!d->connection) {
        if (error)
            *error = "the camera refused the connection";
        return nullptr;
    }
    d->loop = pw_thread_loop_new("vcam-pipewire", nullptr);
    // Stays null without a loop, so the single test below covers both failures.
    d->context = d->loop ? pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0) : nullptr;
    if (!d->context || pw_thread_loop_start(d->loop) != 0) {
        if (error)
            *error = "cannot start the PipeWire loop";
        return nullptr;
    }
    // The loop thread is running from here on, so the PipeWire calls below need its lock. Each
    // failing path unlocks before it returns, because the destructor joins that thread.
    pw_thread_loop_lock(d->loop);
    d->core = pw_context_connect(d->context, nullptr, 0);
    if (!d->core) {
        pw_thread_loop_unlock(d->loop);
        if (error)
            *error = "no PipeWire daemon";
        return nullptr;
    }
    // Comes before the properties, which use the device name it reads, and before enumFormats,
    // which uses the modes.
    d->readModes();
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                          "Capture", PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_NODE_NAME, d->deviceName.c_str(),
                          PW_KEY_NODE_DESCRIPTION, d->deviceName.c_str(), nullptr);
    // Takes ownership of props, so they are not freed here.
    d->stream = pw_stream_new(d->core, d->deviceName.c_str(), props);
    if (!d->stream) {
        pw_thread_loop_unlock(d->loop);
        if (error)
            *error = "cannot make the PipeWire stream";
        return nullptr;
    }
    // Added before the connect, so the first state changes are not missed. The raw pointer stays
    // valid when d is moved, because the Impl itself does not move.
    pw_stream_add_listener(d->stream, &d->listener, &kEvents, d.get());
    uint8_t buffer[4096];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    auto params = d->enumFormats(b);
    // The driver flag goes with the trigger call in onFrame; mapping the buffers gives onProcess a
    // pointer to write through.
    const int rc = pw_stream_connect(d->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                     pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params.data(),
                                     uint32_t(params.size()));
    pw_thread_loop_unlock(d->loop);
    if (rc < 0) {
        if (error)
            *error = "cannot connect the PipeWire stream";
        return nullptr;
    }
    Impl* raw = d.get();
    std::shared_ptr<HandlerGate> gate = d->gate;
    auto handlers = std::make_shared<Connection::Handlers>();
    handlers->frame = [raw, gate](const std::string& stream, const SampleBuffer& sb) {
        // The stream id is tested first, so a frame of another stream never enters the gate and
        // needs no leave().
        if (stream != ExtensionDeviceSource::kSourceStreamID || !gate->enter())
            return;
        raw->onFrame(sb);
        gate->leave();
    };
    handlers->streamsChanged = [raw, gate] {
        if (!gate->enter())
            return;
        raw->streamsChanged();
        gate->leave();
    };
    // Installed last, because onFrame and streamsChanged use the loop and the stream without
    // testing for null.
    d->connection->setHandlers(handlers);
    log(QStringLiteral("PipeWire camera published as \"") + QString::fromStdString(d->deviceName) + QLatin1Char('"'));
    return std::unique_ptr<PipeWireCamera>(new PipeWireCamera(std::move(d)));
}
