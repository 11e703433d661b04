#include "linux/VnPulseAudio.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace vn::os::audio {

namespace {

bool parseHex16(const char* text, uint16_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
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
    fs::path p = fs::path(sysfsRoot) / fs::path(sysfsPath).relative_path();
    for (int depth = 0; depth < 16 && !p.empty() && p != p.root_path(); ++depth, p = p.parent_path()) {
        if (fs::exists(p / "idVendor", ec)) {
            std::ifstream in(p / "serial");
            std::string serial;
            if (in)
                std::getline(in, serial);
            return serial;
        }
    }
    return {};
}

class PulseAudioBackend final : public AudioBackend {
public:
    explicit PulseAudioBackend(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}

    ~PulseAudioBackend() override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        disconnect();
    }

    std::vector<AudioDeviceEntry> devices() override
    {
        std::lock_guard<std::mutex> lock(connectMutex_);
        std::vector<AudioDeviceEntry> out;
        if (!connect())
            return out;
        pa_threaded_mainloop_lock(loop_);
        ListRequest request{this, &out, false};
        // libpulse's own locks are invisible to thread checkers: the result is also
        // handed over under a mutex of ours.
        { std::lock_guard<std::mutex> handover(resultMutex_); }
        pa_operation* op = pa_context_get_source_info_list(ctx_, &PulseAudioBackend::onSource, &request);
        if (op) {
            while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && isContextGood())
                pa_threaded_mainloop_wait(loop_);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
        std::lock_guard<std::mutex> handover(resultMutex_);
        return out;
    }

    int addDevicesListener(std::function<void()> listener) override
    {
        if (!listener)
            return 0;
        {
            std::lock_guard<std::mutex> lock(connectMutex_);
            connect();
        }
        std::lock_guard<std::mutex> lock(listenerMutex_);
        const int token = ++nextToken_;
        listeners_[token] = std::move(listener);
        return token;
    }

    void removeDevicesListener(int token) override
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listeners_.erase(token);
    }

private:
    struct ListRequest {
        PulseAudioBackend* self;
        std::vector<AudioDeviceEntry>* out;
        bool done;
    };

    bool isContextGood() const
    {
        const pa_context_state_t s = pa_context_get_state(ctx_);
        return s == PA_CONTEXT_READY || s == PA_CONTEXT_CONNECTING || s == PA_CONTEXT_AUTHORIZING ||
               s == PA_CONTEXT_SETTING_NAME || s == PA_CONTEXT_UNCONNECTED;
    }

    // Under connectMutex_.
    bool connect()
    {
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
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            disconnect();
            return false;
        }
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
            pa_operation* op = pa_context_subscribe(ctx_, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr);
            if (op)
                pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
        if (!ready)
            disconnect();
        return ready;
    }

    // Under connectMutex_.
    void disconnect()
    {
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
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

    static void onState(pa_context*, void* user)
    {
        auto* self = static_cast<PulseAudioBackend*>(user);
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* user)
    {
        auto* self = static_cast<PulseAudioBackend*>(user);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility != PA_SUBSCRIPTION_EVENT_SOURCE || kind == PA_SUBSCRIPTION_EVENT_CHANGE)
            return;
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
        entry.id = info->index;
        entry.name = info->description ? info->description : "";
        entry.hasInput = info->monitor_of_sink == PA_INVALID_INDEX;
        const std::string sourceName = info->name ? info->name : "";
        entry.uid = sourceName;
        const char* bus = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_BUS);
        uint16_t vid = 0, pid = 0;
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

    std::string root_;
    std::mutex connectMutex_;
    std::mutex resultMutex_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;

    std::mutex listenerMutex_;
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 0;
};

}  // namespace

std::shared_ptr<AudioBackend> makePulseAudioBackend(const std::string& sysfsRoot)
{
    return std::make_shared<PulseAudioBackend>(sysfsRoot);
}

}  // namespace vn::os::audio
