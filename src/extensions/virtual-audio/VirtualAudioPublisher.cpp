/*
 * Publishes a virtual audio device by loading a null sink and a microphone that remaps the sink's
 * monitor, and reads or changes their rate, gain and mute. state() connects on demand, so the
 * operations that need the server call it first and the helpers then use the open connection. Each
 * request is issued and the main loop run on the calling thread until the callback sets a done
 * flag or a deadline passes. Our modules are recognised by properties written into their load
 * arguments. A small JSON file says whether the device is wanted; publish() brings the server in
 * line with it and keeps the server's previous defaults.
 */
#include "VirtualAudioPublisher.h"

#include "VirtualAudioVolume.h"
#include "VnSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <pulse/pulseaudio.h>
#include <thread>
#include <vector>

namespace vn::vaudio {

namespace {

// The storage file holds one switch; anything larger is not ours.
constexpr qint64 kMaxStorageBytes = qint64(1) << 16;

// The storage file as a JSON object; empty when it is missing or not a readable regular file.
QJsonObject readStorage(const QString& path, bool* present = nullptr)
{
    QByteArray bytes;
    QString error;
    const ReadResult r = vn::readRegularFile(path, bytes, &error, kMaxStorageBytes);
    // Tells a file that was read from one that was not. A file with broken JSON still counts as
    // present, but yields an empty object.
    if (present)
        *present = r == ReadResult::Ok;
    if (r != ReadResult::Ok && r != ReadResult::Missing)
        qWarning().noquote() << QStringLiteral("Storage file %1 not used (%2)").arg(path, error);
    return r == ReadResult::Ok ? QJsonDocument::fromJson(bytes).object() : QJsonObject();
}

// Holds copies of what the callback sees, because libpulse's info records are valid only while the
// callback runs.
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

// Lives on the stack of the function that waits, with its address given to libpulse as user data.
// That function must not return while the callback can still run, which wait() ensures.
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
            // The context works through the loop's API, so it is disconnected and released before
            // the loop is freed.
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    // Runs the loop until done() or the deadline; false on timeout or a lost server.
    template <class F> bool runUntil(F done, std::chrono::steady_clock::time_point deadline)
    {
        // The answer is checked before the connection state, so a reply that has already come
        // counts even if the server went away right after it.
        while (!done()) {
            const pa_context_state_t s = pa_context_get_state(context);
            if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)
                return false;
            // Worked out again on each turn, so unrelated events that wake the loop cannot stretch
            // the deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // The time left is in microseconds and narrowed to int, which holds about 2147
            // seconds; timeouts have to stay below that.
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }

    // Waits for an operation whose callback sets *done.
    bool wait(pa_operation* op, const bool& done, std::chrono::steady_clock::time_point deadline)
    {
        // libpulse returns no operation when the request could not be sent at all, for example on
        // a lost connection.
        if (!op)
            return false;
        // The flag is captured by reference, because the callback changes it while the loop runs.
        const bool ok = runUntil([&done] { return done; }, deadline);
        // Cancelling keeps a late answer from calling back into a reply that has left the stack.
        if (!ok)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return ok;
    }
};

namespace {

std::string lastError(pa_context* c, const char* what)
{
    // The text comes from the context's last error. A deadline that passes here does not set one,
    // so `what` has to say which step failed.
    return std::string(what) + ": " + (c ? pa_strerror(pa_context_errno(c)) : "no connection");
}

// A refusal also sets done, so wait() tells only that the server answered; callers that need
// success look at value as well.
void onSuccess(pa_context*, int success, void* data)
{
    auto* r = static_cast<Reply<bool>*>(data);
    r->value = success != 0;
    r->done = true;
}

}  // namespace

// Stores settings only; the connection is made by the first call of state().
VirtualAudioPublisher::VirtualAudioPublisher(QString storagePath, int timeoutMs, Lifetime lifetime)
    : storagePath_(storagePath.isEmpty() ? defaultStoragePath() : std::move(storagePath)), timeoutMs_(timeoutMs),
      lifetime_(lifetime)
{}

// Defined here because the owning pointer needs the complete Pulse type to delete it.
VirtualAudioPublisher::~VirtualAudioPublisher() = default;

QString VirtualAudioPublisher::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel-vaudio/storage.json");
}

// Without a readable file the device counts as wanted, and so it does when the key is missing or
// is neither a boolean nor a number. Numbers are cut to a 32-bit integer first: 0.5 and 4294967296
// both become 0 and mean false, while 2 means true.
bool VirtualAudioPublisher::acquired() const
{
    bool present = false;
    const QJsonValue v = readStorage(storagePath_, &present).value(QLatin1String(kAcquiredKey));
    if (!present)
        return true;
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return int32_t(int64_t(v.toDouble())) != 0;
    return true;
}

bool VirtualAudioPublisher::storeAcquired(bool acquired, std::string* error)
{
    // Starts from what the file holds, so other keys in it survive the change of this one.
    QJsonObject all = readStorage(storagePath_);
    all.insert(QLatin1String(kAcquiredKey), acquired);
    QDir().mkpath(QFileInfo(storagePath_).absolutePath());
    SafeFileWriter out(storagePath_);
    if (!(out.open() && out.write(QJsonDocument(all).toJson()) && out.commit())) {
        if (error)
            *error = storagePath_.toStdString() + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

// Empty when the server cannot be reached or does not answer; a server that answers but has no
// such sink gives a state with present false. One deadline covers the connection and all the
// queries, so the call as a whole stays within the timeout.
std::optional<DeviceState> VirtualAudioPublisher::state(std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    auto fail = [error](std::string why) -> std::optional<DeviceState> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!pulse_) {
        // Kept in a local until the context is ready, so a failed attempt leaves pulse_ null and
        // the next call starts afresh.
        auto p = std::make_unique<Pulse>();
        p->loop = pa_mainloop_new();
        p->context = p->loop ? pa_context_new(pa_mainloop_get_api(p->loop), "vantrel-vaudio") : nullptr;
        if (!p->context)
            return fail("cannot create a sound server client");
        // The flag keeps libpulse from starting a sound server when none is running.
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
            // The callback comes with a record and eol 0, then once without a record and with eol
            // set, which is negative on an error such as an unknown name. A missing sink therefore
            // ends with done true and found false, not with a timeout.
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
        // The text is taken before the reset, because it is read from the context that the reset
        // destroys. Dropping the connection makes the next call connect again.
        const std::string why = lastError(pulse_->context, "the sound server did not answer");
        pulse_.reset();
        return fail(why);
    }
    DeviceState s;
    s.acquired = acquired();
    s.present = sink.value.found;
    Reply<bool> mic;
    op = pa_context_get_source_info_by_name(
        pulse_->context, kMicrophoneName,
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
            auto* r = static_cast<Reply<bool>*>(data);
            r->value = r->value || i != nullptr;
            if (eol != 0)
                r->done = true;
        },
        &mic);
    if (!pulse_->wait(op, mic.done, deadline))
        return fail(lastError(pulse_->context, "the sound server did not answer"));
    // Filled in before the early return below, so a microphone is reported even when the sink is
    // gone.
    if (mic.value)
        s.microphone = kMicrophoneName;
    if (!s.present)
        return s;
    // Decided by the publisher property, not by the name: a sink of that name loaded by someone
    // else is present but not ours.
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
                // The channels are averaged into one gain, and the server's volume becomes a
                // linear factor, with the normal volume as 1.0.
                r->value.gain = float(pa_sw_volume_to_linear(pa_cvolume_avg(&i->volume)));
                r->value.muted = i->mute != 0;
            }
            if (eol != 0)
                r->done = true;
        },
        &source);
    // A sink whose monitor cannot be read fails the whole query, since gain and mute would
    // otherwise be made-up defaults.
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
    // The property list contains spaces and double quotes, so it stands in single quotes to reach
    // the module as one argument.
    const std::string args = std::string("sink_name=") + kDeviceUid +
                             " format=float32le channels=2 rate=" + std::to_string(rate) + " sink_properties='" +
                             properties("device", kDeviceName) + " device.vendor.name=\"" + kManufacturer +
                             "\" device.model_uid=\"" + kModelUid + "\"'";
    Reply<uint32_t> loaded;
    pa_operation* op = pa_context_load_module(
        pulse_->context, "module-null-sink", args.c_str(),
        [](pa_context*, uint32_t index, void* data) {
            auto* r = static_cast<Reply<uint32_t>*>(data);
            r->value = index;
            r->done = true;
        },
        &loaded);
    // The server answers a failed load with the invalid index, so an answer alone does not mean
    // success.
    if (!pulse_->wait(op, loaded.done, deadline) || loaded.value == PA_INVALID_INDEX) {
        if (error)
            *error = lastError(pulse_->context, "cannot load the sink");
        return Result::Failed;
    }
    return Result::Ok;
}

namespace {

struct ModuleEntry {
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::string argument;
};

// The value of key="value" in a module argument, empty when it is not there.
std::string valueIn(const std::string& argument, const std::string& key)
{
    // For the argument a="x" b="y" and the key b, the lead b=" is found at 6, the value starts at
    // 9 and the closing quote is at 10, which gives y. The search is for plain text, so a key that
    // is the tail of a longer one would match there too; pass full property names.
    const std::string lead = key + "=\"";
    const size_t at = argument.find(lead);
    if (at == std::string::npos)
        return {};
    const size_t from = at + lead.size();
    const size_t to = argument.find('"', from);
    return to == std::string::npos ? std::string() : argument.substr(from, to - from);
}

bool isOurs(const ModuleEntry& m)
{
    return valueIn(m.argument, kPublisherProperty) == kPublisherValue;
}

// The entries a list query answers, each made by `make` from its info record.
template <class T, class Info> struct ListReply {
    bool done = false;
    std::vector<T> value;
    T (*make)(const Info&);
};

// Converts each record at once, while its strings are still valid.
template <class T, class Info> void onListItem(pa_context*, const Info* i, int eol, void* data)
{
    auto* r = static_cast<ListReply<T, Info>*>(data);
    if (i)
        r->value.push_back(r->make(*i));
    if (eol != 0)
        r->done = true;
}

template <class T, class Info, class Start>
std::optional<std::vector<T>> collect(VirtualAudioPublisher::Pulse& pulse,
                                      std::chrono::steady_clock::time_point deadline, Start start,
                                      T (*make)(const Info&))
{
    // An empty optional means the server did not answer in time; an empty vector means it answered
    // with no entries. Callers keep the two apart.
    ListReply<T, Info> list{false, {}, make};
    pa_operation* op = start(pulse.context, &onListItem<T, Info>, &list);
    if (!pulse.wait(op, list.done, deadline))
        return std::nullopt;
    return list.value;
}

std::optional<std::vector<ModuleEntry>> listModules(VirtualAudioPublisher::Pulse& pulse,
                                                    std::chrono::steady_clock::time_point deadline)
{
    return collect<ModuleEntry, pa_module_info>(
        pulse, deadline, pa_context_get_module_info_list, +[](const pa_module_info& i) {
            return ModuleEntry{i.index, i.name ? i.name : "", i.argument ? i.argument : ""};
        });
}

struct SinkEntry {
    std::string name;
    std::string description;
    bool ours = false;  // carries our publisher property
};

std::optional<std::vector<SinkEntry>> listSinks(VirtualAudioPublisher::Pulse& pulse,
                                                std::chrono::steady_clock::time_point deadline)
{
    return collect<SinkEntry, pa_sink_info>(
        pulse, deadline, pa_context_get_sink_info_list, +[](const pa_sink_info& i) {
            const char* who = pa_proplist_gets(i.proplist, kPublisherProperty);
            return SinkEntry{i.name ? i.name : "", i.description ? i.description : "",
                             who && std::string(who) == kPublisherValue};
        });
}

bool hasSink(const std::vector<SinkEntry>& sinks, const std::string& name)
{
    return std::any_of(sinks.begin(), sinks.end(), [&](const SinkEntry& e) { return e.name == name; });
}

// Empty when the server did not answer, otherwise whether the source exists, the three-way result
// pollUntil() works with.
std::optional<bool> hasSource(VirtualAudioPublisher::Pulse& pulse, const std::string& name,
                              std::chrono::steady_clock::time_point deadline)
{
    Reply<bool> found;
    pa_operation* op = pa_context_get_source_info_by_name(
        pulse.context, name.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
            auto* r = static_cast<Reply<bool>*>(data);
            r->value = r->value || i != nullptr;
            if (eol != 0)
                r->done = true;
        },
        &found);
    if (!pulse.wait(op, found.done, deadline))
        return std::nullopt;
    return found.value;
}

// Asks `done` again every 10 ms until it holds (true), fails to ask (nullopt) or the
// time is up (false). For what a server does a moment after it answered.
template <class F> std::optional<bool> pollUntil(F done, std::chrono::steady_clock::time_point until)
{
    for (;;) {
        // Asked at least once, even when the time is already up.
        const std::optional<bool> now = done();
        if (!now || *now)
            return now;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Unloads the modules and waits until the server lists none of them any more: it answers
// before it unloads, and until then a module's sink keeps its name.
bool unloadAndWait(VirtualAudioPublisher::Pulse& pulse, const std::vector<uint32_t>& indexes,
                   std::chrono::steady_clock::time_point deadline)
{
    for (uint32_t index : indexes) {
        Reply<bool> done;
        pa_operation* op = pa_context_unload_module(pulse.context, index, onSuccess, &done);
        // Only the answer is checked, not whether it was a success: a module that had already gone
        // is no failure, because the listing below decides.
        if (!pulse.wait(op, done.done, deadline))
            return false;
    }
    // There is no pause here, since each turn waits for the server's answer. The loop ends at the
    // latest when the deadline makes listModules() fail. With no indexes, the first listing ends
    // it.
    for (;;) {
        const auto modules = listModules(pulse, deadline);
        if (!modules)
            return false;
        if (std::none_of(modules->begin(), modules->end(), [&](const ModuleEntry& m) {
                return std::find(indexes.begin(), indexes.end(), m.index) != indexes.end();
            }))
            return true;
    }
}

bool loadModule(VirtualAudioPublisher::Pulse& pulse, const char* name, const std::string& args,
                std::chrono::steady_clock::time_point deadline)
{
    Reply<uint32_t> loaded;
    pa_operation* op = pa_context_load_module(
        pulse.context, name, args.c_str(),
        [](pa_context*, uint32_t index, void* data) {
            auto* r = static_cast<Reply<uint32_t>*>(data);
            r->value = index;
            r->done = true;
        },
        &loaded);
    return pulse.wait(op, loaded.done, deadline) && loaded.value != PA_INVALID_INDEX;
}

bool setDefault(VirtualAudioPublisher::Pulse& pulse, bool sink, const std::string& name,
                std::chrono::steady_clock::time_point deadline)
{
    Reply<bool> done;
    pa_operation* op = sink ? pa_context_set_default_sink(pulse.context, name.c_str(), onSuccess, &done)
                            : pa_context_set_default_source(pulse.context, name.c_str(), onSuccess, &done);
    // Here a refusal counts as a failure too, unlike in unloadAndWait().
    return pulse.wait(op, done.done, deadline) && done.value;
}

// Quotes and backslashes would end the property list early.
std::string plain(std::string text)
{
    // A description such as My "Hi-Fi" becomes My Hi-Fi and can then stand between the quotes of a
    // module argument.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '"' || c == '\'' || c == '\\'; }),
               text.end());
    return text;
}

// The sink the server keeps while it has no other (its module-always-sink), empty when
// it has none.
std::string fallbackSinkOf(const std::vector<ModuleEntry>& modules)
{
    for (const ModuleEntry& m : modules) {
        if (m.name != "module-always-sink")
            continue;
        const size_t at = m.argument.find("sink_name=");
        if (at == std::string::npos)
            return kStandInName;
        // Ten is the length of "sink_name=".
        const size_t from = at + 10;
        // For "sink_name=abc x=1" the name starts at 10 and the space is at 13, so three
        // characters are taken. With no blank after the name, the difference is still larger than
        // the rest and the name runs to the end.
        return m.argument.substr(from, m.argument.find_first_of(" \t", from) - from);
    }
    return {};
}

}  // namespace

namespace {
// The sink that holds the device's name, if any: its module and whether we loaded it.
struct NameHolder {
    // Keeps a server that did not answer apart from one that has no such sink, since found is
    // false in both cases.
    bool answered = false;
    bool found = false;
    // Remembered so that a later lookup can tell the same sink from a new one under the same name.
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
    // Set after the wait, so it also covers a request that could not be sent.
    lookup.value.answered = pulse.wait(op, lookup.done, deadline);
    return lookup.value;
}

// Our microphone goes with our sink; with `standIn`, our stand-in goes first.
Result unloadOurs(VirtualAudioPublisher::Pulse& pulse, std::string* error, int timeoutMs, bool standIn = false)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto modules = listModules(pulse, deadline);
    if (!modules) {
        if (error)
            *error = lastError(pulse.context, "cannot list the modules");
        return Result::Failed;
    }
    std::vector<uint32_t> standIns, microphones;
    for (const ModuleEntry& m : *modules) {
        // Left empty for modules of others, so neither branch below picks them, whatever role text
        // they carry.
        const std::string role = isOurs(m) ? valueIn(m.argument, kRoleProperty) : std::string();
        if (role == "stand-in" && standIn)
            standIns.push_back(m.index);
        else if (role == "microphone")
            microphones.push_back(m.index);
    }
    // The microphone is fed by the sink's monitor, so it is gone before the sink is unloaded.
    if (!unloadAndWait(pulse, standIns, deadline) || !unloadAndWait(pulse, microphones, deadline)) {
        if (error)
            *error = lastError(pulse.context, "cannot unload the microphone");
        return Result::Failed;
    }
    const NameHolder held = holderOf(pulse, deadline);
    // A sink under the device's name without our publisher mark stays loaded.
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
        // Another module under the name also means that the old sink has gone.
        if (!now.found || now.module != held.module)
            return Result::Ok;
    }
}
}  // namespace

struct VirtualAudioPublisher::Defaults {
    std::string sink;
    std::string source;
    std::string sinkDescription;
    std::string fallback;  // the server's fallback sink, if it has one
};

namespace {
// Server info comes in a single callback without an end marker, so done is set whether or not
// there is a record.
void onServerInfo(pa_context*, const pa_server_info* i, void* data)
{
    auto* r = static_cast<Reply<VirtualAudioPublisher::Defaults>*>(data);
    if (i) {
        r->value.sink = i->default_sink_name ? i->default_sink_name : "";
        r->value.source = i->default_source_name ? i->default_source_name : "";
    }
    r->done = true;
}
}  // namespace

// Writes the marks that isOurs() and the role checks look for later. A description must hold no
// quotes or backslashes; text that comes from the server goes through plain() first.
std::string VirtualAudioPublisher::properties(const char* role, const std::string& description) const
{
    std::string p = "device.description=\"" + description + "\" node.description=\"" + description + "\" " +
                    kPublisherProperty + "=\"" + kPublisherValue + "\" " + kRoleProperty + "=\"" + role + "\"";
    // This mark is what unloadRun() selects by, so modules loaded with another lifetime outlast
    // it.
    if (lifetime_ == Lifetime::Run)
        p += std::string(" ") + kLifetimeProperty + "=\"run\"";
    return p;
}

// The sink has to be loaded first, because its monitor is named as the master of this source.
Result VirtualAudioPublisher::loadMicrophone(std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    const std::string args = std::string("master=") + kDeviceUid + ".monitor source_name=" + kMicrophoneName +
                             " source_properties='" + properties("microphone", kDeviceName) + " device.vendor.name=\"" +
                             kManufacturer + "\"'";
    if (!loadModule(*pulse_, "module-remap-source", args, deadline)) {
        if (error)
            *error = lastError(pulse_->context, "cannot load the microphone");
        return Result::Failed;
    }
    return Result::Ok;
}

Result VirtualAudioPublisher::keepDefaults(const Defaults& before, std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    auto fail = [&](const char* what) {
        if (error)
            *error = lastError(pulse_->context, what);
        return Result::Failed;
    };
    auto sinks = listSinks(*pulse_, deadline);
    if (!sinks)
        return fail("cannot list the sinks");
    // The fallback goes once the server sees our sink, on some servers a moment later.
    const bool fallbackWas = !before.fallback.empty() && before.sink == before.fallback;
    const auto fallbackDeadline = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    while (fallbackWas && hasSink(*sinks, before.fallback) && std::chrono::steady_clock::now() < fallbackDeadline) {
        sinks = listSinks(*pulse_, deadline);
        if (!sinks)
            return fail("cannot list the sinks");
    }
    // An empty list counts as alone as well.
    const bool alone =
        std::all_of(sinks->begin(), sinks->end(), [](const SinkEntry& e) { return e.name == kDeviceUid; });
    if (alone) {
        // Taking over the fallback's name and description lets programs that refer to the old
        // default sink by name find one again.
        const std::string name = fallbackWas ? before.fallback : std::string(kStandInName);
        const std::string description =
            fallbackWas && !before.sinkDescription.empty() ? plain(before.sinkDescription) : kStandInDescription;
        if (!loadModule(*pulse_, "module-null-sink",
                        "sink_name=" + name + " sink_properties='" + properties("stand-in", description) + "'",
                        deadline))
            return fail("cannot load the stand-in sink");
        // Some servers list a new sink's monitor a moment after they answered.
        const auto listed = pollUntil([&] { return hasSource(*pulse_, name + ".monitor", deadline); }, deadline);
        if (!listed || !*listed)
            return fail("the stand-in sink did not come");
        const bool sourceBack = !before.source.empty() && before.source == before.sink + ".monitor";
        return holdDefaults(name, sourceBack || before.source.empty() ? name + ".monitor" : before.source, true, error);
    }
    // With no source before, the default sink's monitor, as the server would have it.
    const std::string sourceBack =
        before.source.empty() && !before.sink.empty() ? before.sink + ".monitor" : before.source;
    // An earlier default sink that no longer exists is passed as an empty name, which makes
    // holdDefaults() leave the sink as the server chose it.
    return holdDefaults(hasSink(*sinks, before.sink) ? before.sink : std::string(), sourceBack, false, error);
}

// With `set`, both defaults are set at once and then watched; without it they are only watched. An
// empty name means that this default is not to be corrected.
Result VirtualAudioPublisher::holdDefaults(const std::string& sink, const std::string& source, bool set,
                                           std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    auto fail = [&](const char* what) {
        if (error)
            *error = lastError(pulse_->context, what);
        return Result::Failed;
    };
    if (set && (!setDefault(*pulse_, true, sink, deadline) || !setDefault(*pulse_, false, source, deadline)))
        return fail("cannot set the defaults");
    // A session manager may still pick one of ours a moment after they came (before their
    // ports are there): each such pick in that time is put back.
    const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    // The defaults are watched for the whole period, even if nothing changes, so a successful call
    // takes about a second when the timeout allows it. One last check is made after the period has
    // ended.
    for (;;) {
        Reply<Defaults> now;
        pa_operation* op = pa_context_get_server_info(pulse_->context, onServerInfo, &now);
        if (!pulse_->wait(op, now.done, deadline))
            return fail("the sound server did not answer");
        // Only a switch to our own sink is undone; another device chosen in the meantime stays.
        if (now.value.sink == kDeviceUid && !sink.empty() && !setDefault(*pulse_, true, sink, deadline))
            return fail("cannot set the default sink");
        // Both our microphone and the monitor of our sink count, since a server can pick either as
        // the default source.
        const bool sourceOurs =
            now.value.source == kMicrophoneName || now.value.source == std::string(kDeviceUid) + ".monitor";
        if (sourceOurs && !source.empty() && !setDefault(*pulse_, false, source, deadline))
            return fail("cannot set the default source");
        if (std::chrono::steady_clock::now() >= until)
            return Result::Ok;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Brings the server in line with the stored switch and can be called again at any time: only the
// missing half of the device is loaded, and nothing is done when both are there. The defaults are
// recorded before the load and handed to keepDefaults() after it.
Result VirtualAudioPublisher::publish(std::string* error)
{
    const auto s = state(error);
    if (!s)
        return Result::Failed;
    if (!s->acquired)
        return s->ours ? unloadOurs(*pulse_, error, timeoutMs_, true) : Result::Ok;
    if (s->present && !s->microphone.empty())
        return Result::Ok;  // ours already, or one we use as it is
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    Reply<Defaults> before;
    // Read before anything is loaded, because a new sink or source can change the defaults.
    pa_operation* op = pa_context_get_server_info(pulse_->context, onServerInfo, &before);
    // Each query is skipped when the one before it failed, so the single check of sinks covers all
    // three.
    const auto modules = pulse_->wait(op, before.done, deadline) ? listModules(*pulse_, deadline) : std::nullopt;
    auto sinks = modules ? listSinks(*pulse_, deadline) : std::nullopt;
    if (!sinks) {
        if (error)
            *error = lastError(pulse_->context, "the sound server did not answer");
        return Result::Failed;
    }
    before.value.fallback = fallbackSinkOf(*modules);
    // Just after the last sink went (ours of a crashed run) the server's fallback comes
    // back a moment later, and with it the defaults to keep.
    const auto settle = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    if (!before.value.fallback.empty() && sinks->empty()) {
        while (sinks && sinks->empty() && std::chrono::steady_clock::now() < settle)
            sinks = listSinks(*pulse_, deadline);
        // Without this reset the wait would see the flag of the first query and return at once
        // with the old defaults.
        before.done = false;
        op = pa_context_get_server_info(pulse_->context, onServerInfo, &before);
        if (!sinks || !pulse_->wait(op, before.done, deadline)) {
            if (error)
                *error = lastError(pulse_->context, "the sound server did not answer");
            return Result::Failed;
        }
    }
    // Looked up now, because the fallback and its description may be gone once our sink is there.
    for (const SinkEntry& e : *sinks)
        if (e.name == before.value.sink)
            before.value.sinkDescription = e.description;
    // A sink of someone else under the device's name is used as it is and gets only the
    // microphone.
    if (!s->present)
        if (const Result r = load(kDefaultRate, error); r != Result::Ok)
            return r;
    if (s->microphone.empty())
        if (const Result r = loadMicrophone(error); r != Result::Ok)
            return r;
    return keepDefaults(before.value, error);
}

// Unloads the modules marked as bound to a run, whichever instance or process loaded them, then
// waits for the server to settle. The count is of unloaded modules, not of devices.
Result VirtualAudioPublisher::unloadRun(int* count, std::string* error)
{
    // Set first, so the caller reads 0 on each failure path as well.
    if (count)
        *count = 0;
    // Called for the connection it opens; the state itself is not used.
    if (!state(error))
        return Result::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    const auto modules = listModules(*pulse_, deadline);
    if (!modules) {
        if (error)
            *error = lastError(pulse_->context, "cannot list the modules");
        return Result::Failed;
    }
    // The stand-in first: a fallback the server makes once ours are gone then finds its
    // name free. Done only once the server lists none of them.
    int unloaded = 0;
    // Lists again after each round, so modules that appear while others are being unloaded are
    // caught too. The first round uses the list already fetched.
    for (std::vector<ModuleEntry> listed = *modules;;) {
        std::vector<uint32_t> standIns, others;
        for (const ModuleEntry& m : listed) {
            if (!isOurs(m) || valueIn(m.argument, kLifetimeProperty) != "run")
                continue;
            (valueIn(m.argument, kRoleProperty) == "stand-in" ? standIns : others).push_back(m.index);
        }
        if (standIns.empty() && others.empty())
            break;
        if (!unloadAndWait(*pulse_, standIns, deadline) || !unloadAndWait(*pulse_, others, deadline)) {
            if (error)
                *error = lastError(pulse_->context, "cannot unload the modules");
            return Result::Failed;
        }
        unloaded += int(standIns.size() + others.size());
        auto now = listModules(*pulse_, deadline);
        if (!now) {
            if (error)
                *error = lastError(pulse_->context, "cannot list the modules");
            return Result::Failed;
        }
        listed = std::move(*now);
    }
    if (count)
        *count = unloaded;
    // Nothing was changed, so there is nothing to wait for.
    if (unloaded == 0)
        return Result::Ok;
    // Some servers drop the sinks, and bring their fallback and defaults back, a moment
    // after the modules went: what publishes next sees the server's own defaults.
    const std::string fallback = fallbackSinkOf(*modules);
    const auto settled = pollUntil(
        [&]() -> std::optional<bool> {
            const auto sinks = listSinks(*pulse_, deadline);
            if (!sinks)
                return std::nullopt;
            // Checks the sinks themselves, because a server can drop a module from its list before
            // the sink has gone.
            if (std::any_of(sinks->begin(), sinks->end(), [](const SinkEntry& e) { return e.ours; }))
                return false;
            if (fallback.empty())
                return true;
            Reply<Defaults> now;
            pa_operation* op = pa_context_get_server_info(pulse_->context, onServerInfo, &now);
            if (!pulse_->wait(op, now.done, deadline))
                return std::nullopt;
            // Settled means that the default sink exists again and the default source is no longer
            // one of the device's; rfind from position 0 tests whether the name starts with the
            // prefix.
            return hasSink(*sinks, now.value.sink) && now.value.source.rfind("VANTREL_VirtualAudio", 0) != 0;
        },
        deadline);
    // This tests whether there was an answer, not what it was: a server still unsettled when the
    // time is up does not fail the call, one that stops answering does.
    if (!settled) {
        if (error)
            *error = lastError(pulse_->context, "the sound server did not answer");
        return Result::Failed;
    }
    return Result::Ok;
}

// Stored first, because publish() reads the switch back from the file. If the server cannot be
// reached, the choice is kept for the next publish().
Result VirtualAudioPublisher::setAcquired(bool acquired, std::string* error)
{
    if (!storeAcquired(acquired, error))
        return Result::Failed;
    return publish(error);
}

// Refused means that the request does not fit the rate list or the device as it stands, and
// nothing was changed. Failed means that the server or a step of the reload did not work.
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
    // Comes before the ownership check, so a foreign sink that runs at 48000 accepts 48000 and
    // refuses only 44100.
    if (s->rate == rate)
        return Result::Ok;
    if (!s->ours) {
        if (error)
            *error = std::string("the sink ") + kDeviceUid + " was not loaded by us; its rate stays";
        return Result::Refused;
    }
    // The rate is given only when the sink is loaded, so a change means unloading and loading
    // again. The microphone depends on the sink and goes with it. If a later step fails, publish()
    // can load the missing half, with the sink then at the default rate.
    if (const Result r = unloadOurs(*pulse_, error, timeoutMs_); r != Result::Ok)
        return r;
    if (const Result r = load(rate, error); r != Result::Ok)
        return r;
    // Uses the state taken before the unload, so the microphone returns only if there was one.
    if (!s->microphone.empty())
        if (const Result r = loadMicrophone(error); r != Result::Ok)
            return r;
    // The new monitor keeps the gain and mute of the old one.
    if (const Result r = setGain(s->gain, error); r != Result::Ok)
        return r;
    // Gain and mute are set one after the other, because each is a separate request to the server.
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
    // Bound only after state() has succeeded, because state() may create the connection, or drop
    // it when the server does not answer.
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
                         // Sets all channels to the same volume, which evens out any balance set
                         // elsewhere. Zero and negative gains become the muted volume, and a gain
                         // of 1.0 becomes the server's normal volume.
                         pa_cvolume_set(&volume, uint8_t(channels),
                                        gain <= 0.0f ? PA_VOLUME_MUTED : pa_sw_volume_from_linear(gain));
                         // Set on the monitor and not on the sink, the same place state() reads
                         // the gain from.
                         return pa_context_set_source_volume_by_name(context, monitor, &volume, onSuccess, done);
                     });
}

Result VirtualAudioPublisher::setScalar(float scalar, std::string* error)
{
    // Converted to a linear gain first, so the scalar, decibel and gain setters end in the same
    // request and state() reports one unit.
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
                         // Mute is a switch apart from the volume, so the gain is still there when
                         // it is lifted.
                         return pa_context_set_source_mute_by_name(context, monitor, muted ? 1 : 0, onSuccess, done);
                     });
}

}  // namespace vn::vaudio
