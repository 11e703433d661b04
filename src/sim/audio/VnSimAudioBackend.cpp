/*
 * Keeps scripted audio inputs, outputs and playback streams in memory and answers as an audio
 * platform would. Separate locks guard the device lists, the listener maps, the volume state and
 * the source watches. A change is made under its lock, which is released before listeners are
 * told, so that they can read the new state. Volume and mute calls pass one gate that counts them
 * and applies scripted failures. An opened stream and the backend share one playback object, which
 * produces audio when a caller pulls it.
 */
#include "VnSimAudioBackend.h"

#include "VnLockedAccess.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vn::sim {

void SimAudioBackend::addDevice(const vn::os::audio::AudioDeviceEntry& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        devices_.push_back(device);
    }
    notify();
}

void SimAudioBackend::addUsbMic(uint32_t id, const std::string& name, uint16_t vendorId, uint16_t productId,
                                const std::string& serial, const std::string& sourceName)
{
    vn::os::audio::AudioDeviceEntry entry;
    entry.id = id;
    entry.name = name;
    entry.uid = vn::os::audio::makeUsbAudioUid(vendorId, productId, serial, sourceName);
    entry.modelUid = vn::os::audio::makeUsbAudioModelUid(vendorId, productId);
    entry.hasInput = true;
    addDevice(entry);
}

bool SimAudioBackend::removeDevice(uint32_t id)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
        if (it == devices_.end())
            return false;
        devices_.erase(it);
    }
    notify();
    return true;
}

VN_LOCKED_GETTER(int SimAudioBackend::listenerCount, listenerMutex_, static_cast<int>(listeners_.size()))

std::vector<vn::os::audio::AudioDeviceEntry> SimAudioBackend::devices()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

// Tokens start at 1, leaving 0 to mean that an empty listener was refused. Output listeners draw
// from the same counter, so no token is in both maps.
int SimAudioBackend::addDevicesListener(std::function<void()> listener)
{
    if (!listener)
        return 0;
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_[++nextToken_] = std::move(listener);
    return nextToken_;
}

VN_LOCKED_DO(SimAudioBackend::removeDevicesListener(int token), listenerMutex_, listeners_.erase(token))

void SimAudioBackend::notify()
{
    // The lock is held through the calls, so a listener must not add or remove device listeners
    // itself.
    std::lock_guard<std::mutex> lock(listenerMutex_);
    for (auto& l : listeners_)
        l.second();
}

}  // namespace vn::sim

namespace vn::sim {

using vn::os::audio::SourceListener;
using vn::os::audio::SourceProperty;

VN_LOCKED_DO(SimAudioBackend::setSource(uint32_t id, const Source& source), sourceMutex_, sources_[id].state = source)

SimAudioBackend::Source SimAudioBackend::source(uint32_t id) const
{
    std::lock_guard<std::mutex> lock(sourceMutex_);
    auto it = sources_.find(id);
    return it == sources_.end() ? Source{} : it->second.state;
}

void SimAudioBackend::setRange(uint32_t id, double minDb, double maxDb)
{
    std::lock_guard<std::mutex> lock(sourceMutex_);
    sources_[id].state.minDb = minDb;
    sources_[id].state.maxDb = maxDb;
}

// Also creates a missing entry: a device known only through this call has default volume values,
// and its other operations succeed.
VN_LOCKED_DO(SimAudioBackend::setFailure(uint32_t id, Op op, bool failing), sourceMutex_,
             sources_[id].failing[op] = failing)

int SimAudioBackend::calls(uint32_t id, Op op) const
{
    std::lock_guard<std::mutex> lock(sourceMutex_);
    auto it = sources_.find(id);
    if (it == sources_.end())
        return 0;
    auto c = it->second.calls.find(op);
    return c == it->second.calls.end() ? 0 : c->second;
}

// The caller must hold sourceMutex_ for as long as it uses the pointer. A device without an entry
// gives null and is not counted; a scripted failure is counted first and then gives null, so
// calls() includes failed attempts.
SimAudioBackend::Source* SimAudioBackend::usable(uint32_t id, Op op)
{
    auto it = sources_.find(id);
    if (it == sources_.end())
        return nullptr;
    ++it->second.calls[op];
    auto f = it->second.failing.find(op);
    if (f != it->second.failing.end() && f->second)
        return nullptr;
    return &it->second.state;
}

// Common path of the volume and mute operations. On -1 apply does not run, so a getter leaves the
// caller's variable as it was and a setter leaves the state.
template <class F> int SimAudioBackend::onSource(uint32_t id, Op op, F&& apply)
{
    std::lock_guard<std::mutex> lock(sourceMutex_);
    Source* s = usable(id, op);
    if (!s)
        return -1;
    apply(*s);
    return 0;
}

int SimAudioBackend::getSourceVolumeRangeDb(uint32_t id, double& minDb, double& maxDb)
{
    return onSource(id, Op::Range, [&](Source& s) {
        minDb = s.minDb;
        maxDb = s.maxDb;
    });
}

int SimAudioBackend::getSourceVolumeScalar(uint32_t id, float& scalar)
{
    return onSource(id, Op::GetScalar, [&](Source& s) { scalar = s.scalar; });
}

// Stores the scalar unchecked, leaves db alone and sends no event, unlike changeVolume().
int SimAudioBackend::setSourceVolumeScalar(uint32_t id, float scalar)
{
    return onSource(id, Op::SetScalar, [&](Source& s) { s.scalar = scalar; });
}

int SimAudioBackend::getSourceVolumeDb(uint32_t id, float& db)
{
    return onSource(id, Op::GetDb, [&](Source& s) { db = s.db; });
}

int SimAudioBackend::setSourceVolumeDb(uint32_t id, float db)
{
    return onSource(id, Op::SetDb, [&](Source& s) { s.db = db; });
}

int SimAudioBackend::getSourceMute(uint32_t id, uint32_t& mute)
{
    return onSource(id, Op::GetMute, [&](Source& s) { mute = s.mute; });
}

int SimAudioBackend::setSourceMute(uint32_t id, uint32_t mute)
{
    return onSource(id, Op::SetMute, [&](Source& s) { s.mute = mute; });
}

// The property is ignored: the listener hears of every change emitted for the device and must look
// at the list it gets.
int SimAudioBackend::addSourceListener(uint32_t id, SourceProperty, SourceListener listener)
{
    if (!listener)
        return 0;
    std::lock_guard<std::mutex> lock(watchMutex_);
    watches_[++nextWatchToken_] = Watch{id, std::move(listener)};
    return nextWatchToken_;
}

// Erasing first keeps emitChange() from starting the listener again; then calls already running on
// other threads are waited for. If thread A runs token 3 and B removes it, B sleeps until A drops
// its mark. Calls on the removing thread are skipped, since a listener that removes itself would
// otherwise wait for its own return.
void SimAudioBackend::removeSourceListener(int token)
{
    std::unique_lock<std::mutex> lock(watchMutex_);
    watches_.erase(token);
    const auto self = std::this_thread::get_id();
    watchIdle_.wait(lock, [&] {
        auto [first, last] = running_.equal_range(token);
        for (auto it = first; it != last; ++it)
            if (it->second != self)
                return false;
        return true;
    });
}

int SimAudioBackend::sourceListenerCount(uint32_t id) const
{
    std::lock_guard<std::mutex> lock(watchMutex_);
    return static_cast<int>(
        std::count_if(watches_.begin(), watches_.end(), [&](const auto& w) { return w.second.id == id; }));
}

// Collects the tokens, then looks each one up again just before its call, so a listener removed
// earlier in the same round is passed over. watchMutex_ is free during a call, which lets
// listeners add, remove or emit.
void SimAudioBackend::emitChange(uint32_t id, const std::vector<SourceProperty>& changed)
{
    std::vector<int> tokens;
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        for (const auto& w : watches_)
            if (w.second.id == id)
                tokens.push_back(w.first);
    }
    for (const int token : tokens) {
        SourceListener listener;
        // The same token can be running on several threads, or nested on one. The iterator erases
        // just this call's mark and stays valid while others come and go.
        std::multimap<int, std::thread::id>::iterator mark;
        {
            std::lock_guard<std::mutex> lock(watchMutex_);
            auto it = watches_.find(token);
            if (it == watches_.end())
                continue;
            // The copy keeps the function alive if the watch is erased during the call. The mark
            // is set under the same lock as the lookup, so a removal either prevents the call or
            // sees it and waits.
            listener = it->second.listener;
            mark = running_.emplace(token, std::this_thread::get_id());
        }
        listener(changed);
        {
            std::lock_guard<std::mutex> lock(watchMutex_);
            running_.erase(mark);
        }
        watchIdle_.notify_all();
    }
}

void SimAudioBackend::changeVolume(uint32_t id, float scalar, float db)
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex_);
        sources_[id].state.scalar = scalar;
        sources_[id].state.db = db;
    }
    emitChange(id, {SourceProperty::VolumeScalar});
}

void SimAudioBackend::changeMute(uint32_t id, uint32_t mute)
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex_);
        sources_[id].state.mute = mute;
    }
    emitChange(id, {SourceProperty::Mute});
}

// The server is shared and may outlive this object, while the listener it holds captured this; so
// the listener is removed here.
SimAudioBackend::~SimAudioBackend()
{
    if (server_ && serverToken_ != 0)
        server_->removeOutputListener(serverToken_);
}

void SimAudioBackend::setOutputServer(std::shared_ptr<vn::os::audio::AudioBackend> server)
{
    server_ = std::move(server);
    if (server_)
        serverToken_ = server_->addOutputListener([this](vn::os::audio::OutputEvent e) { notifyOutput(e); });
}

void SimAudioBackend::addOutputDevice(const vn::os::audio::AudioOutputEntry& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outputs_.push_back(device);
    }
    notifyOutput(vn::os::audio::OutputEvent::OutputDevicesChanged);
}

// Handles scripted outputs only. When the default goes, its uid is cleared in the same locked
// step, so a listener told of the device change already finds no scripted default; the second
// event follows.
bool SimAudioBackend::removeOutputDevice(uint32_t id)
{
    bool defaultGone = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& d) { return d.id == id; });
        if (it == outputs_.end())
            return false;
        defaultGone = it->uid == defaultOutput_;
        if (defaultGone)
            defaultOutput_.clear();
        outputs_.erase(it);
    }
    notifyOutput(vn::os::audio::OutputEvent::OutputDevicesChanged);
    if (defaultGone)
        notifyOutput(vn::os::audio::OutputEvent::DefaultOutputChanged);
    return true;
}

bool SimAudioBackend::setDefaultOutput(const std::string& uid)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::none_of(outputs_.begin(), outputs_.end(), [&](const auto& d) { return d.uid == uid; }))
            return false;
        // Choosing the present default again succeeds without an event.
        if (defaultOutput_ == uid)
            return true;
        defaultOutput_ = uid;
    }
    notifyOutput(vn::os::audio::OutputEvent::DefaultOutputChanged);
    return true;
}

VN_LOCKED_GETTER(int SimAudioBackend::outputListenerCount, listenerMutex_, static_cast<int>(outputListeners_.size()))

std::vector<vn::os::audio::AudioOutputEntry> SimAudioBackend::outputDevices()
{
    std::vector<vn::os::audio::AudioOutputEntry> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all = outputs_;
    }
    if (server_)
        for (auto& d : server_->outputDevices())
            all.push_back(std::move(d));
    return all;
}

// Gives 0 with out filled from the scripted default, else the server's answer, else -1 with out
// untouched.
int SimAudioBackend::defaultOutputDevice(vn::os::audio::AudioOutputEntry& out)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& d : outputs_)
            if (d.uid == defaultOutput_) {
                out = d;
                return 0;
            }
    }
    return server_ ? server_->defaultOutputDevice(out) : -1;
}

int SimAudioBackend::addOutputListener(std::function<void(vn::os::audio::OutputEvent)> listener)
{
    if (!listener)
        return 0;
    std::lock_guard<std::mutex> lock(listenerMutex_);
    const int token = ++nextToken_;
    outputListeners_[token] = std::move(listener);
    return token;
}

VN_LOCKED_DO(SimAudioBackend::removeOutputListener(int token), listenerMutex_, outputListeners_.erase(token))

void SimAudioBackend::notifyOutput(vn::os::audio::OutputEvent event)
{
    // Copied first: a listener may call back into the backend.
    std::vector<std::function<void(vn::os::audio::OutputEvent)>> targets;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const auto& entry : outputListeners_)
            targets.push_back(entry.second);
    }
    for (const auto& listener : targets)
        listener(event);
}

namespace {

// The playback is shared with the backend, which can still read it after the destructor has
// stopped it. Once stopped, play() returns -1 like the other methods, so a stream cannot be
// restarted.
class SimOutputStream final : public vn::os::audio::AudioOutputStream {
public:
    explicit SimOutputStream(std::shared_ptr<SimPlayback> p) : p_(std::move(p)) {}
    ~SimOutputStream() override { p_->stop(); }
    int play() override
    {
        if (p_->isStopped())
            return -1;
        p_->setPlaying(true);
        return 0;
    }
    int pause() override
    {
        if (p_->isStopped())
            return -1;
        p_->setPlaying(false);
        return 0;
    }
    int stop() override
    {
        if (p_->isStopped())
            return -1;
        p_->stop();
        return 0;
    }
    int setVolume(float volume) override
    {
        if (p_->isStopped() || volume < 0.0f || volume > 1.0f)
            return -1;
        p_->setVolume(volume);
        return 0;
    }

private:
    std::shared_ptr<SimPlayback> p_;
};

}  // namespace

SimPlayback::SimPlayback(std::string uid, const vn::os::audio::AudioOutputFormat& format,
                         vn::os::audio::AudioRenderCallback render)
    : uid_(std::move(uid)), format_(format), render_(std::move(render))
{}

size_t SimPlayback::advance(int64_t ms)
{
    // Lock order is pullMutex_, then stateMutex_. The first keeps pulls apart and guards
    // rendered_; the second is released before render_ runs, so the callback can query the state,
    // but it must not call stop(), which takes pullMutex_.
    std::lock_guard<std::mutex> pull(pullMutex_);
    size_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!playing_ || stopped_ || ms <= 0)
            return 0;
        // Milliseconds times frames per second gives thousandths of a frame. At a rate of 44100, 1
        // ms adds 44100: 44 frames are due and 100 is carried, so ten such calls give nine times
        // 44 and once 45, or 441 frames.
        dueMicroFrames_ += ms * format_.rate;
        const int64_t frames = dueMicroFrames_ / 1000;
        dueMicroFrames_ -= frames * 1000;
        bytes = size_t(frames) * size_t(format_.bytesPerFrame());
    }
    if (bytes == 0)
        return 0;
    const size_t at = rendered_.size();
    rendered_.resize(at + bytes);
    render_(rendered_.data() + at, bytes);
    return bytes;
}

// Leaves the virtual clock and the bytes kept for takeRendered() alone.
bool SimPlayback::renderInto(void* dst, size_t bytes)
{
    std::lock_guard<std::mutex> pull(pullMutex_);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!playing_ || stopped_)
            return false;
    }
    render_(dst, bytes);
    return true;
}

std::vector<uint8_t> SimPlayback::takeRendered()
{
    std::lock_guard<std::mutex> pull(pullMutex_);
    return std::exchange(rendered_, {});
}

VN_LOCKED_GETTER(bool SimPlayback::isPlaying, stateMutex_, playing_ && !stopped_)

VN_LOCKED_GETTER(bool SimPlayback::isStopped, stateMutex_, stopped_)

VN_LOCKED_GETTER(float SimPlayback::volume, stateMutex_, volume_)

VN_LOCKED_SETTER(SimPlayback::setPlaying, bool, stateMutex_, playing_)

void SimPlayback::stop()
{
    // Waits for a pull under way; none runs the callback afterwards.
    std::lock_guard<std::mutex> pull(pullMutex_);
    std::lock_guard<std::mutex> lock(stateMutex_);
    stopped_ = true;
    playing_ = false;
}

VN_LOCKED_SETTER(SimPlayback::setVolume, float, stateMutex_, volume_)

std::unique_ptr<vn::os::audio::AudioOutputStream>
SimAudioBackend::openOutput(const std::string& uid, const vn::os::audio::AudioOutputFormat& format,
                            vn::os::audio::AudioRenderCallback render, std::string* error)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const bool found = std::any_of(outputs_.begin(), outputs_.end(), [&](const auto& d) { return d.uid == uid; });
    // A scripted output wins over a server output of the same uid. The lock is dropped before the
    // server is called, so mutex_ is not held inside it.
    if (!found && server_) {
        lock.unlock();
        return server_->openOutput(uid, format, std::move(render), error);
    }
    if (!found || !render) {
        if (error)
            *error = found ? "no render callback" : "no output device named " + uid;
        return nullptr;
    }
    // An earlier stream keeps its own playback and still works; only the backend's reference moves
    // on. The new playback renders nothing until play().
    playback_ = std::make_shared<SimPlayback>(uid, format, std::move(render));
    ++playbackCount_;
    return std::make_unique<SimOutputStream>(playback_);
}

VN_LOCKED_GETTER(std::shared_ptr<SimPlayback> SimAudioBackend::playback, mutex_, playback_)

VN_LOCKED_GETTER(int SimAudioBackend::playbackCount, mutex_, playbackCount_)

}  // namespace vn::sim
