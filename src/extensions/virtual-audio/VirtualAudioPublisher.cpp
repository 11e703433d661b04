#include "VirtualAudioPublisher.h"

#include "VirtualAudioVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <chrono>
#include <pulse/pulseaudio.h>

namespace vn::vaudio {

namespace {

struct SinkInfo {
    bool found = false;
    std::string name;
    uint32_t ownerModule = PA_INVALID_INDEX;
    std::string monitor;
    std::string publisher;
    pa_sample_spec sampleFormat{};
};

struct SourceInfo {
    bool found = false;
    float gain = 1.0f;
    bool muted = false;
};

template <class T> struct Reply {
    bool done = false;
    T value{};
};

}  // namespace

// One connection to the sound server, driven on the calling thread.
struct VirtualAudioPublisher::Pulse {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    ~Pulse()
    {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    // Runs the loop until done() or the deadline; false on timeout or a lost server.
    template <class F> bool runUntil(F done, std::chrono::steady_clock::time_point deadline)
    {
        while (!done()) {
            const pa_context_state_t s = pa_context_get_state(context);
            if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }

    // Waits for an operation whose callback sets *done.
    bool wait(pa_operation* op, const bool& done, std::chrono::steady_clock::time_point deadline)
    {
        if (!op)
            return false;
        const bool ok = runUntil([&done] { return done; }, deadline);
        if (!ok)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return ok;
    }
};

namespace {

std::string lastError(pa_context* c, const char* what)
{
    return std::string(what) + ": " + (c ? pa_strerror(pa_context_errno(c)) : "no connection");
}

void onSuccess(pa_context*, int success, void* data)
{
    auto* r = static_cast<Reply<bool>*>(data);
    r->value = success != 0;
    r->done = true;
}

}  // namespace

VirtualAudioPublisher::VirtualAudioPublisher(QString storagePath, int timeoutMs)
    : storagePath_(storagePath.isEmpty() ? defaultStoragePath() : std::move(storagePath)), timeoutMs_(timeoutMs)
{}

VirtualAudioPublisher::~VirtualAudioPublisher() = default;

QString VirtualAudioPublisher::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel-vaudio/storage.json");
}

bool VirtualAudioPublisher::acquired() const
{
    QFile f(storagePath_);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QJsonValue v = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(kAcquiredKey));
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return int32_t(int64_t(v.toDouble())) != 0;
    return true;
}

bool VirtualAudioPublisher::storeAcquired(bool acquired, std::string* error)
{
    QJsonObject all;
    {
        QFile f(storagePath_);
        if (f.open(QIODevice::ReadOnly))
            all = QJsonDocument::fromJson(f.readAll()).object();
    }
    all.insert(QLatin1String(kAcquiredKey), acquired);
    QDir().mkpath(QFileInfo(storagePath_).absolutePath());
    QSaveFile out(storagePath_);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson()) < 0 || !out.commit()) {
        if (error)
            *error = storagePath_.toStdString() + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<DeviceState> VirtualAudioPublisher::state(std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    auto fail = [error](std::string why) -> std::optional<DeviceState> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!pulse_) {
        auto p = std::make_unique<Pulse>();
        p->loop = pa_mainloop_new();
        p->context = p->loop ? pa_context_new(pa_mainloop_get_api(p->loop), "vantrel-vaudio") : nullptr;
        if (!p->context)
            return fail("cannot create a sound server client");
        if (pa_context_connect(p->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return fail(lastError(p->context, "cannot reach the sound server"));
        pa_context* c = p->context;
        if (!p->runUntil([c] { return pa_context_get_state(c) == PA_CONTEXT_READY; }, deadline))
            return fail(lastError(c, "cannot reach the sound server"));
        pulse_ = std::move(p);
    }
    Reply<SinkInfo> sink;
    pa_operation* op = pa_context_get_sink_info_by_name(
        pulse_->context, kDeviceUid,
        [](pa_context*, const pa_sink_info* i, int eol, void* data) {
            auto* r = static_cast<Reply<SinkInfo>*>(data);
            if (i && !r->value.found) {
                r->value.found = true;
                r->value.name = i->name;
                r->value.ownerModule = i->owner_module;
                r->value.monitor = i->monitor_source_name ? i->monitor_source_name : "";
                const char* who = pa_proplist_gets(i->proplist, kPublisherProperty);
                r->value.publisher = who ? who : "";
                r->value.sampleFormat = i->sample_spec;
            }
            if (eol != 0)
                r->done = true;
        },
        &sink);
    if (!pulse_->wait(op, sink.done, deadline)) {
        const std::string why = lastError(pulse_->context, "the sound server did not answer");
        pulse_.reset();
        return fail(why);
    }
    DeviceState s;
    s.acquired = acquired();
    s.present = sink.value.found;
    if (!s.present)
        return s;
    s.ours = sink.value.publisher == kPublisherValue;
    s.rate = int(sink.value.sampleFormat.rate);
    s.channels = sink.value.sampleFormat.channels;
    s.format = pa_sample_format_to_string(sink.value.sampleFormat.format);
    s.monitor = sink.value.monitor;
    Reply<SourceInfo> source;
    op = pa_context_get_source_info_by_name(
        pulse_->context, s.monitor.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
            auto* r = static_cast<Reply<SourceInfo>*>(data);
            if (i && !r->value.found) {
                r->value.found = true;
                r->value.gain = float(pa_sw_volume_to_linear(pa_cvolume_avg(&i->volume)));
                r->value.muted = i->mute != 0;
            }
            if (eol != 0)
                r->done = true;
        },
        &source);
    if (!pulse_->wait(op, source.done, deadline) || !source.value.found)
        return fail(lastError(pulse_->context, "cannot read the monitor of the sink"));
    s.gain = source.value.gain;
    s.muted = source.value.muted;
    return s;
}

// The name goes in both keys: PulseAudio shows device.description, PipeWire's pulse
// server names the node by node.description and falls back to the UID without it.
Result VirtualAudioPublisher::load(int rate, std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    const std::string args = std::string("sink_name=") + kDeviceUid +
                             " format=float32le channels=2 rate=" + std::to_string(rate) +
                             " sink_properties='device.description=\"" + kDeviceName + "\" node.description=\"" +
                             kDeviceName + "\" device.vendor.name=\"" + kManufacturer + "\" device.model_uid=\"" +
                             kModelUid + "\" " + kPublisherProperty + "=\"" + kPublisherValue + "\"'";
    Reply<uint32_t> loaded;
    pa_operation* op = pa_context_load_module(
        pulse_->context, "module-null-sink", args.c_str(),
        [](pa_context*, uint32_t index, void* data) {
            auto* r = static_cast<Reply<uint32_t>*>(data);
            r->value = index;
            r->done = true;
        },
        &loaded);
    if (!pulse_->wait(op, loaded.done, deadline) || loaded.value == PA_INVALID_INDEX) {
        if (error)
            *error = lastError(pulse_->context, "cannot load the sink");
        return Result::Failed;
    }
    return Result::Ok;
}

namespace {
// The sink that holds the device's name, if any: its module and whether we loaded it.
struct NameHolder {
    bool answered = false;
    bool found = false;
    uint32_t module = PA_INVALID_INDEX;
    bool ours = false;
};

NameHolder holderOf(VirtualAudioPublisher::Pulse& pulse, std::chrono::steady_clock::time_point deadline)
{
    struct Lookup {
        bool done = false;
        NameHolder value;
    } lookup;
    pa_operation* op = pa_context_get_sink_info_by_name(
        pulse.context, kDeviceUid,
        [](pa_context*, const pa_sink_info* i, int eol, void* data) {
            auto* r = static_cast<Lookup*>(data);
            if (i && !r->value.found) {
                const char* who = pa_proplist_gets(i->proplist, kPublisherProperty);
                r->value.found = true;
                r->value.module = i->owner_module;
                r->value.ours = who && std::string(who) == kPublisherValue;
            }
            if (eol != 0)
                r->done = true;
        },
        &lookup);
    lookup.value.answered = pulse.wait(op, lookup.done, deadline);
    return lookup.value;
}

Result unloadOurs(VirtualAudioPublisher::Pulse& pulse, std::string* error, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const NameHolder held = holderOf(pulse, deadline);
    if (!held.found || !held.ours)
        return Result::Ok;
    Reply<bool> done;
    pa_operation* op = pa_context_unload_module(pulse.context, held.module, onSuccess, &done);
    if (!pulse.wait(op, done.done, deadline) || !done.value) {
        if (error)
            *error = lastError(pulse.context, "cannot unload the sink");
        return Result::Failed;
    }
    // The server answers before it unloads; until then the old sink keeps the name, and a
    // sink loaded meanwhile would get another one.
    for (;;) {
        const NameHolder now = holderOf(pulse, deadline);
        if (!now.answered) {
            if (error)
                *error = lastError(pulse.context, "the unloaded sink did not go");
            return Result::Failed;
        }
        if (!now.found || now.module != held.module)
            return Result::Ok;
    }
}
}  // namespace

Result VirtualAudioPublisher::publish(std::string* error)
{
    const auto s = state(error);
    if (!s)
        return Result::Failed;
    if (!s->acquired)
        return s->ours ? unloadOurs(*pulse_, error, timeoutMs_) : Result::Ok;
    if (s->present)
        return Result::Ok;  // ours already, or one we use as it is
    return load(kDefaultRate, error);
}

Result VirtualAudioPublisher::setAcquired(bool acquired, std::string* error)
{
    if (!storeAcquired(acquired, error))
        return Result::Failed;
    return publish(error);
}

Result VirtualAudioPublisher::setRate(int rate, std::string* error)
{
    if (rate != 44100 && rate != 48000) {
        if (error)
            *error = "the rate " + std::to_string(rate) + " is not supported (44100 or 48000)";
        return Result::Refused;
    }
    const auto s = state(error);
    if (!s)
        return Result::Failed;
    if (!s->present || !s->acquired) {
        if (error)
            *error = "the device is not published";
        return Result::Refused;
    }
    if (s->rate == rate)
        return Result::Ok;
    if (!s->ours) {
        if (error)
            *error = std::string("the sink ") + kDeviceUid + " was not loaded by us; its rate stays";
        return Result::Refused;
    }
    if (const Result r = unloadOurs(*pulse_, error, timeoutMs_); r != Result::Ok)
        return r;
    if (const Result r = load(rate, error); r != Result::Ok)
        return r;
    // The new monitor keeps the gain and mute of the old one.
    if (const Result r = setGain(s->gain, error); r != Result::Ok)
        return r;
    return setMuted(s->muted, error);
}

namespace {
// Issues a success-reporting call on the published device's monitor source and waits
// for it; `issue` gets the context, the monitor's name, its channels and the reply.
// `connection` is read after state(), which connects on demand.
template <class Issue>
Result onMonitor(VirtualAudioPublisher& publisher, const std::unique_ptr<VirtualAudioPublisher::Pulse>& connection,
                 int timeoutMs, const char* failure, std::string* error, Issue issue)
{
    const auto s = publisher.state(error);
    if (!s)
        return Result::Failed;
    VirtualAudioPublisher::Pulse& pulse = *connection;
    if (!s->present) {
        if (error)
            *error = "the device is not published";
        return Result::Refused;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Reply<bool> done;
    pa_operation* op = issue(pulse.context, s->monitor.c_str(), s->channels, &done);
    if (!pulse.wait(op, done.done, deadline) || !done.value) {
        if (error)
            *error = lastError(pulse.context, failure);
        return Result::Failed;
    }
    return Result::Ok;
}
}  // namespace

Result VirtualAudioPublisher::setGain(float gain, std::string* error)
{
    return onMonitor(*this, pulse_, timeoutMs_, "cannot set the volume", error,
                     [gain](pa_context* context, const char* monitor, auto channels, Reply<bool>* done) {
                         pa_cvolume volume;
                         pa_cvolume_set(&volume, uint8_t(channels),
                                        gain <= 0.0f ? PA_VOLUME_MUTED : pa_sw_volume_from_linear(gain));
                         return pa_context_set_source_volume_by_name(context, monitor, &volume, onSuccess, done);
                     });
}

Result VirtualAudioPublisher::setScalar(float scalar, std::string* error)
{
    return setGain(gainOfScalar(scalar), error);
}

Result VirtualAudioPublisher::setDecibels(float decibels, std::string* error)
{
    return setGain(gainOfDecibels(decibels), error);
}

Result VirtualAudioPublisher::setMuted(bool muted, std::string* error)
{
    return onMonitor(*this, pulse_, timeoutMs_, "cannot set the mute", error,
                     [muted](pa_context* context, const char* monitor, auto, Reply<bool>* done) {
                         return pa_context_set_source_mute_by_name(context, monitor, muted ? 1 : 0, onSuccess, done);
                     });
}

}  // namespace vn::vaudio
