/*
 * Keeps a fixed set of audio line slots, each with a chunk queue, a ring and, for USB lines, a
 * drift compensator, and runs three mixing threads over them. Line ids map to slots through
 * lineMap_, while usedSlots_ marks the live ones; adding or deleting a line also updates the
 * counts that choose the mixer. One line is reset under the ingest and slot locks with rows held,
 * whereas resetRefPts starts a reset of the whole pipeline by setting a state and waking the
 * queues. Teardown joins the threads before it frees any line.
 */
#include "StreamMultipleAudioSyncHandler.h"

#include <QDebug>
#include <QString>

#include <chrono>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

// ---------------------------------------------------------------- chunk pool

AudioChunkPool::AudioChunkPool(size_t count) : storage_(count)
{
    // storage_ must never be resized afterwards: free_ holds pointers into it, and give tells pool
    // chunks from heap chunks by its address range.
    free_.reserve(count);
    for (auto& c : storage_)
        free_.push_back(&c);
}

// Falls back to the heap when the pool is empty, allocating after the lock is dropped. Either kind
// of chunk goes back through give.
AudioChunk* AudioChunkPool::take()
{
    {
        vn::LockGuard<vn::Mutex> lk(mutex_);
        if (!free_.empty()) {
            AudioChunk* c = free_.back();
            free_.pop_back();
            *c = AudioChunk{};
            return c;
        }
    }
    return new AudioChunk{};
}

void AudioChunkPool::give(AudioChunk* c)
{
    if (!c)
        return;
    // Chunks inside storage_ are reused; any other must have come from the heap fallback in take
    // and is deleted.
    if (c >= storage_.data() && c < storage_.data() + storage_.size()) {
        vn::LockGuard<vn::Mutex> lk(mutex_);
        free_.push_back(c);
    } else {
        delete c;
    }
}

size_t AudioChunkPool::freeCount() const
{
    vn::LockGuard<vn::Mutex> lk(mutex_);
    return free_.size();
}

// ---------------------------------------------------------------- handler

StreamMultipleAudioSyncHandler::StreamMultipleAudioSyncHandler(MixerType requested)
    : samplesPerBlock_(uint32_t(48000 * kBlockMs / 1000)),
      blockBytes_(uint32_t(sizeof(float) * 2 * (48000 * kBlockMs / 1000))),
      requestedType_(requested),
      pool_(100 * kMaxLines + 160)
{
    for (uint32_t s = 0; s < kMaxLines; ++s) {
        lines_[s] = std::make_unique<LineContext>();
        // A chunk dropped by a full line queue goes back to the pool and its bytes
        // leave the ring, so pool and ring stay in step.
        lines_[s]->dataQueue.setDropHandler([this, s](AudioChunk*& c) { releaseChunk(s, c, true); });
    }
    // releaseChunk recognises silent chunks by this buffer's address, so it must not be
    // reallocated while such chunks are in use.
    silence_.assign(std::max<size_t>(blockBytes_, sizeof(float) * 2 * 1024), 0);
    // Each ring holds 2000 ms of audio, one block per frame. Building it with a frame count is
    // what makes releaseFragment usable on it.
    for (auto& r : rings_)
        r = std::make_unique<Ringbuf>(blockBytes_, 2000 / kBlockMs);
    // Sized once before the row pointers are taken, since a later resize would leave them
    // dangling. Rows lie one after another: row 1, slot 2 is at kMaxLines + 2.
    lineDataStore_.resize(size_t(kRows) * kMaxLines);
    for (int r = 0; r < kRows; ++r)
        for (int s = 0; s < kMaxLines; ++s) {
            LineData& ld = lineDataStore_[size_t(r) * kMaxLines + s];
            ld.slot = s;
            rows_[r][s] = &ld;
        }
    // Dropped output frames are freed, never leaked.
    outQueue_.setDropHandler([](AVFrame*& f) { freeOutFrame(f); });
    rowQueue_.setDropHandler([this](LineData**&) { finishRow(); });
    slotCapacity_.store(kMaxLines);
}

StreamMultipleAudioSyncHandler::~StreamMultipleAudioSyncHandler() { stopMixer(); }

// av_frame_free does not free a data pointer that has no buffer reference, so the plane goes
// first. Frames passed here must own data[0] as a separate libavutil allocation.
void StreamMultipleAudioSyncHandler::freeOutFrame(AVFrame* f)
{
    if (!f)
        return;
    av_freep(&f->data[0]);
    av_frame_free(&f);
}

// Monotonic, so changes to the system time do not affect measured intervals.
int64_t StreamMultipleAudioSyncHandler::steadyNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t StreamMultipleAudioSyncHandler::wallNow() const
{
    vn::LockGuard<vn::Mutex> lk(clockMutex_);
    return wallClock_.nowMs();
}

void StreamMultipleAudioSyncHandler::setWallClock(vn::Clock clock)
{
    vn::LockGuard<vn::Mutex> lk(clockMutex_);
    wallClock_ = clock;
}

void StreamMultipleAudioSyncHandler::setAiMixer(MixerFn fn, MixerSwitchFn onLines)
{
    vn::LockGuard<vn::Mutex> lk(aiMutex_);
    aiMixer_ = std::move(fn);
    aiSwitch_ = std::move(onLines);
}

// The function is copied and called outside the lock, so it may call setAiMixer itself without
// deadlocking.
void StreamMultipleAudioSyncHandler::tellAiMixer(MixerType active, bool switched)
{
    MixerSwitchFn fn;
    {
        vn::LockGuard<vn::Mutex> lk(aiMutex_);
        fn = aiSwitch_;
    }
    if (fn)
        fn(active, switched);
}

void StreamMultipleAudioSyncHandler::setMixerOutCallback(std::function<int(AVFrame*)> cb)
{
    vn::LockGuard<vn::Mutex> lk(callbackMutex_);
    // The old callback moves into the parameter, which is destroyed after the lock is released, so
    // its captured objects are not torn down under the mutex.
    callback_.swap(cb);
}

void StreamMultipleAudioSyncHandler::setOutputBufferingQuery(std::function<bool()> q)
{
    vn::LockGuard<vn::Mutex> lk(queryMutex_);
    bufferingQuery_ = std::move(q);
}

void StreamMultipleAudioSyncHandler::setOutputLevelQuery(std::function<unsigned()> q)
{
    vn::LockGuard<vn::Mutex> lk(queryMutex_);
    levelQuery_ = std::move(q);
}

// Works once per object: repeated calls, and calls after stopMixer, return 0 without starting
// threads.
int StreamMultipleAudioSyncHandler::startMixer()
{
    if (threadsStarted_ || stopped_)
        return 0;
    threadsStarted_ = true;
    mixInThread_ = std::thread([this] { mixInTask(); });
    mixProcThread_ = std::thread([this] { mixProcTask(); });
    mixOutThread_ = std::thread([this] { mixOutTask(); });
    return 0;
}

// The running flag falls before any wait is aborted, so a woken thread can see that it must end.
// The input thread is woken and joined last, and lines are destroyed after all three joins. It
// also works if startMixer was never called, because the threads are then not joinable.
void StreamMultipleAudioSyncHandler::stopMixer()
{
    if (stopped_)
        return;
    stopped_ = true;
    running_.store(false);
    {
        // Notifying under the lock keeps a waiter that tests its condition under it from missing
        // the wake-up between test and wait.
        vn::LockGuard<vn::Mutex> lk(rowMutex_);
        rowFree_.notify_all();
    }
    rowQueue_.abortWait();
    outQueue_.abortWait();
    if (mixOutThread_.joinable())
        mixOutThread_.join();
    qDebug() << "callback join over";
    if (mixProcThread_.joinable())
        mixProcThread_.join();
    qDebug() << "mix join over";
    mixBuffer_.clear();
    mixBuffer_.shrink_to_fit();
    requestQueue_.abortWait();
    if (mixInThread_.joinable())
        mixInThread_.join();
    qDebug() << "handle join over";
    {
        vn::LockGuard<vn::Mutex> lk(rowMutex_);
        // Set once the three threads have ended, to wake whoever else still waits on rowFree_.
        rowsAbandoned_ = true;
        rowFree_.notify_all();
    }
    destoryAudioLine();
    silence_.clear();
}

// Needs the mixing threads to have ended, because it frees lines and rings without taking the
// ingest lock.
void StreamMultipleAudioSyncHandler::destoryAudioLine()
{
    {
        vn::LockGuard<vn::Mutex> lk(slotMutex_);
        usedSlots_.clear();
    }
    {
        vn::LockGuard<vn::Mutex> lk(mapMutex_);
        lineMap_.clear();
    }
    const int cap = slotCapacity_.load();
    for (int s = 0; s < cap; ++s) {
        auto& lc = lines_[size_t(s)];
        if (lc) {
            // The drop handler reaches into this slot's ring, so it is removed first; the chunks
            // then go straight to the pool, as the whole ring is about to be freed.
            lc->dataQueue.setDropHandler({});
            AudioChunk* c = nullptr;
            while (lc->dataQueue.tryPop(c))
                pool_.give(c);
            swr_free(&lc->swr);
            if (lc->conv) {
                av_freep(&lc->conv->data[0]);
                av_frame_free(&lc->conv);
            }
            lc.reset();
        }
        rings_[size_t(s)].reset();
    }
    // Removed first so that clearing the queue cannot call finishRow.
    rowQueue_.setDropHandler({});
    rowQueue_.clear();
    AVFrame* f = nullptr;
    while (outQueue_.tryPop(f))
        freeOutFrame(f);
    // With a capacity of 0, addAudioLine finds no slot and resetRefPts visits no line.
    slotCapacity_.store(0);
    mixerStarted_.store(false);
    refLine_.store(-1);
}

// ---------------------------------------------------------------- registry

int StreamMultipleAudioSyncHandler::lookupSlot(uint64_t lineId) const
{
    vn::LockGuard<vn::Mutex> lk(mapMutex_);
    auto it = lineMap_.find(lineId);
    return it == lineMap_.end() ? -1 : int(it->second);
}

// Returns a copy, so callers can loop over it without holding slotMutex_.
std::set<uint32_t> StreamMultipleAudioSyncHandler::usedSlots() const
{
    vn::LockGuard<vn::Mutex> lk(slotMutex_);
    return usedSlots_;
}

std::set<uint32_t> StreamMultipleAudioSyncHandler::getAudioLine() const { return usedSlots(); }

bool StreamMultipleAudioSyncHandler::isAudioLineExist(uint64_t lineId) const
{
    const int slot = lookupSlot(lineId);
    if (slot < 0)
        return false;
    vn::LockGuard<vn::Mutex> lk(slotMutex_);
    return usedSlots_.count(uint32_t(slot)) > 0;
}

// Refuses id 0, an id already mapped and a full table with -1. Otherwise the lowest free slot is
// taken: with 0 and 2 in use, the line gets 1.
int StreamMultipleAudioSyncHandler::addAudioLine(uint64_t lineId, AudioLineType type)
{
    if (lineId == 0 || lookupSlot(lineId) >= 0)
        return -1;
    const int cap = slotCapacity_.load();
    int slot = -1;
    for (int s = 0; s < cap; ++s) {
        vn::LockGuard<vn::Mutex> lk(slotMutex_);
        if (!usedSlots_.count(uint32_t(s))) {
            slot = s;
            break;
        }
    }
    if (slot < 0 || !lines_[size_t(slot)])
        return -1;
    qDebug() << "[mixer] device index:" << qulonglong(lineId);
    qDebug() << "[mixer] add new line:" << slot << "type:" << (type == AUDIO_LINE_USB ? "USB" : "Network");
    LineContext& lc = *lines_[size_t(slot)];
    lc.type = type;
    lc.ptsOffset = 0;
    lc.offsetValid = false;
    // At 48000 Hz these settings ignore errors up to 240 samples, or 5 ms, and correct by at most
    // 240 samples per second.
    if (type == AUDIO_LINE_USB) {
        SRCDriftConfig cfg;
        cfg.tag = "mixer:L" + std::to_string(lineId) + ":USB";
        cfg.mode = 0;
        cfg.sampleRate = sampleRate_;
        cfg.evalIntervalMs = 1000;
        cfg.thresholdSamples = 240;
        cfg.correctionGain = 0.3;
        cfg.maxPpm = 5000.0;
        cfg.emaAlpha = 0.1;
        cfg.capacity = 0;
        lc.compensator = std::make_unique<SRCDriftCompensator>(cfg);
        // Deleting a line leaves its converter in the slot, so a reused slot may already have one
        // to bind. Otherwise the compensator just counts feeds until it is bound.
        if (lc.swr)
            lc.compensator->setSwrContext(lc.swr);
    }
    // USB lines have no counter of their own; resetBufferDepth derives their number from the
    // total.
    if (type == AUDIO_LINE_NETWORK)
        netLineCount_.fetch_add(1);
    else if (type == AUDIO_LINE_BUS)
        busLineCount_.fetch_add(1);
    {
        vn::LockGuard<vn::Mutex> lk(mapMutex_);
        lineMap_[lineId] = uint32_t(slot);
    }
    {
        vn::LockGuard<vn::Mutex> lk(slotMutex_);
        usedSlots_.insert(uint32_t(slot));
    }
    totalLineCount_.fetch_add(1);
    // Last, because the choice reads the slot set and the counters updated above.
    updateMixerType();
    return 0;
}

// The id is unmapped first, so lookups by id fail before the slot is taken apart. The ingest lock,
// the held rows and the slot lock then follow in that order, as in resetMixer.
void StreamMultipleAudioSyncHandler::delAudioLine(uint64_t lineId)
{
    uint32_t slot = 0;
    {
        vn::LockGuard<vn::Mutex> lk(mapMutex_);
        auto it = lineMap_.find(lineId);
        if (it == lineMap_.end())
            return;
        slot = it->second;
        lineMap_.erase(it);
    }
    {
        vn::LockGuard<vn::Mutex> ingest(ingestMutex_);
        holdRows();
        {
            vn::LockGuard<vn::Mutex> lk(slotMutex_);
            if (usedSlots_.count(slot) && lines_[slot]) {
                qDebug() << "[mixer] device index:" << qulonglong(lineId);
                qDebug() << "[mixer] delete line:" << slot;
                LineContext& lc = *lines_[slot];
                if (lc.type == AUDIO_LINE_BUS) {
                    if (busLineCount_.load() > 0)
                        busLineCount_.fetch_sub(1);
                } else if (lc.type == AUDIO_LINE_NETWORK) {
                    if (netLineCount_.load() > 0)
                        netLineCount_.fetch_sub(1);
                }
                // Cleared before the reset below, which would otherwise keep a network line's
                // offset for the slot's next user.
                lc.ptsOffset = 0;
                lc.offsetValid = false;
                usedSlots_.erase(slot);
                const int before = totalLineCount_.fetch_sub(1);
                resetMixerInternal(slot);
                // fetch_sub returns the count before the subtraction, so 1 means the last line has
                // gone and pending xrun flags no longer apply.
                if (before == 1) {
                    xrunRestart_.store(false);
                    xrunMark_.store(false);
                }
            }
        }
        releaseRows();
    }
    // Called with the locks released, because it takes slotMutex_ again through usedSlots.
    updateMixerType();
}

// Leaves the given line as the sole one, adding it as USB if it is unknown.
void StreamMultipleAudioSyncHandler::selAudioLine(uint64_t lineId)
{
    if (lineId == 0)
        return;
    if (lookupSlot(lineId) < 0)
        addAudioLine(lineId, AUDIO_LINE_USB);
    // Collected first because delAudioLine locks mapMutex_ and erases from lineMap_, which must
    // not happen during the loop over it.
    std::vector<uint64_t> others;
    {
        vn::LockGuard<vn::Mutex> lk(mapMutex_);
        for (const auto& [id, s] : lineMap_)
            if (id != lineId)
                others.push_back(id);
    }
    for (uint64_t id : others)
        delAudioLine(id);
}

// The ring bytes are released before the chunk is given back, since another thread may take the
// chunk at once and overwrite its data pointer. Silent chunks own no ring bytes.
void StreamMultipleAudioSyncHandler::releaseChunk(uint32_t slot, AudioChunk* c, bool discardBytes)
{
    if (!c)
        return;
    if (discardBytes && slot < kMaxLines && rings_[slot] && c->data && c->data != silence_.data()) {
        // Exactly this chunk's bytes: older ones may still be in a mixing row.
        rings_[slot]->releaseFragment(c->data);
    }
    pool_.give(c);
}

// Keeps the position twice: exact microseconds for the ingesting thread and an atomic millisecond
// value for other readers. 20 ms is stored as 20000 and 20.
void StreamMultipleAudioSyncHandler::setLinePts(LineContext& lc, int64_t ms)
{
    lc.linePtsUs = ms * 1000;
    lc.linePts.store(ms);
}

// Called with the ingest and slot locks held, between holdRows and releaseRows.
void StreamMultipleAudioSyncHandler::resetMixerInternal(uint32_t slot)
{
    if (slot >= kMaxLines || !lines_[slot] || !rings_[slot])
        return;
    LineContext& lc = *lines_[slot];
    AudioChunk* c = nullptr;
    // Chunks are drained before the ring is cleared, so none is left queued pointing at bytes a
    // later put may overwrite. clear frees those bytes all at once, so no fragment is released
    // singly.
    while (lc.dataQueue.tryPop(c))
        pool_.give(c);
    rings_[slot]->clear();
    lc.started.store(false);
    setLinePts(lc, 0);
    if (lc.compensator)
        lc.compensator->reset();
    // A USB line has to establish its offset again, whereas a network line carries its offset
    // across the reset.
    if (lc.type == AUDIO_LINE_USB) {
        lc.offsetValid = false;
    } else if (lc.offsetValid) {
        qInfo().noquote() << QString("[NET-PTS-RESET] Preserving ptsOffset across mixer reset | lineId=%1 | ptsOffset=%2ms")
                                 .arg(slot)
                                 .arg(lc.ptsOffset);
    }
    // The mixer is marked stopped when no live line is still started; otherwise the remaining
    // lines carry on. The slot set is read directly, as the caller already holds its lock.
    bool anyStarted = false;
    for (uint32_t s : usedSlots_)
        if (lines_[s] && lines_[s]->started.load())
            anyStarted = true;
    if (!anyStarted)
        mixerStarted_.store(false);
}

void StreamMultipleAudioSyncHandler::resetMixer(int slot)
{
    if (slot < 0 || slot >= kMaxLines)
        return;
    vn::LockGuard<vn::Mutex> ingest(ingestMutex_);
    resetLine(uint32_t(slot));
}

// ingestMutex_ must already be held; resetMixer is the entry that takes it. Slots not in use are
// left alone.
void StreamMultipleAudioSyncHandler::resetLine(uint32_t slot)
{
    holdRows();
    {
        vn::LockGuard<vn::Mutex> lk(slotMutex_);
        if (usedSlots_.count(slot))
            resetMixerInternal(slot);
    }
    releaseRows();
}

// The AI mixer needs at least two lines, at least one of them network, and no bus line. One USB
// plus one network line selects it; two USB lines, or any bus line, select the general mixer.
void StreamMultipleAudioSyncHandler::updateMixerType()
{
    const int lines = int(usedSlots().size());
    const int net = netLineCount_.load();
    const int bus = busLineCount_.load();
    if (lines < 2 || net == 0 || bus != 0) {
        if (activeMixerType_.load() == MIXER_GENERAL)
            return;
        activeMixerType_.store(MIXER_GENERAL);
        tellAiMixer(MIXER_GENERAL, true);
        qInfo() << "[MIXER] GeneralMixer enabled"
                << "| reason:" << (lines < 2 ? "single-device" : "pure-USB") << "| networkLineCount:" << net
                << "| totalLines:" << lines;
        return;
    }
    if (activeMixerType_.load() == MIXER_AI) {
        // Already active, but the set of lines may have changed, so the mixer is told with
        // switched set to false.
        tellAiMixer(MIXER_AI, false);
        return;
    }
    activeMixerType_.store(MIXER_AI);
    tellAiMixer(MIXER_AI, true);
    constexpr int kMaxAi = 8;
    // This just logs; nothing here limits the number of lines.
    if (lines > kMaxAi) {
        qWarning() << "[MIXER WARNING] Device count exceeds AI_MIXER_MAX_CHANNELS!"
                   << "| totalLines:" << lines << "| maxSupported:" << kMaxAi << "| note: Only first" << kMaxAi
                   << "channels will be used";
    } else if (lines > 4) {
        qInfo() << "[MIXER INFO] Using" << lines << "channels for BeamformIt"
                << "| note: More channels = higher CPU usage";
    }
    qInfo() << "[MIXER] AiMixer (BeamformIt) enabled"
            << "| mode:" << (lines == net ? "Pure-Network" : "Mixed(USB+Network)") << "| networkLines:" << net
            << "| usbLines:" << lines - net << "| totalLines:" << lines << "| maxChannels:" << kMaxAi;
}

void StreamMultipleAudioSyncHandler::resetBufferDepth()
{
    const int total = totalLineCount_.load();
    const int net = netLineCount_.load();
    // addAudioLine raises the network count before the total, so the difference can briefly be -1.
    const int usb = std::max(0, total - net);
    // A lone line gets depth 0 for both kinds. One USB with one network line gives 1 and 4; three
    // USB lines give 2 and 4.
    const int newUsb = total < 2 ? 0 : (usb < 2 ? 1 : 2);
    const int newNet = total < 2 ? 0 : 4;
    const int oldUsb = usbSafety_.exchange(newUsb);
    const int oldNet = netSafety_.exchange(newNet);
    if (oldUsb != newUsb || oldNet != newNet) {
        qInfo() << "[DEVICE] Buffer depth reset | singleDevice:" << (total < 2 ? "true" : "false")
                << "| multiUsb:" << (usb > 1 ? "true" : "false") << "(usbCount=" << usb << ")"
                << "| usbSafety:" << oldUsb << "->" << newUsb << "(readyFrameNum=" << newUsb + 1 << ")"
                << "| netSafety:" << oldNet << "->" << newNet;
    }
}

// Picks the started line with the longest queue. The comparison is strict and slots come in
// ascending order, so a tie keeps the lowest slot; with no line started the result is -1.
int StreamMultipleAudioSyncHandler::selectBestReferenceChannel() const
{
    int best = -1;
    size_t bestCount = 0;
    for (uint32_t s : usedSlots()) {
        const auto& lc = lines_[s];
        if (!lc || !lc->started.load())
            continue;
        const size_t n = lc->dataQueue.size();
        if (best < 0 || n > bestCount) {
            best = int(s);
            bestCount = n;
        }
    }
    return best;
}

void StreamMultipleAudioSyncHandler::pushRequest() { requestQueue_.push(true); }

void StreamMultipleAudioSyncHandler::requestMixFrame()
{
    if (mixerStarted_.load() && busLineCount_.load() == 0)
        pushRequest();
}

// Clearing mixerStarted_ makes further reports return early until the mixer has started again, so
// a burst of xruns does not reset the pipeline repeatedly. The flags are set before resetRefPts
// wakes the threads.
void StreamMultipleAudioSyncHandler::notifyXrun(XrunType type)
{
    if (!mixerStarted_.load())
        return;
    const int n = xrunCount_.fetch_add(1) + 1;
    qInfo() << "[XRUN]" << (type == OVERRUN ? "OVERRUN" : "UNDERRUN") << "Reset #" << n
            << "| usbSafety:" << usbSafety_.load() << "(ready=" << usbSafety_.load() + 1 << ")"
            << "| netSafety:" << netSafety_.load() << "(ready=" << netSafety_.load() + 1 << ")";
    xrunPending_.store(true);
    mixerStarted_.store(false);
    xrunRestart_.store(true);
    resetRefPts();
}

void StreamMultipleAudioSyncHandler::resetRefPts()
{
    // State first: whoever sees the new generation also sees the reset under way.
    resetState_.store(RstStateMixProc);
    resetGeneration_.fetch_add(1);
    AVFrame* f = nullptr;
    while (outQueue_.tryPop(f))
        freeOutFrame(f);
    const int cap = slotCapacity_.load();
    for (int s = 0; s < cap; ++s) {
        auto& lc = lines_[size_t(s)];
        if (!lc)
            continue;
        // Waits are aborted after the state and generation are set, so a thread woken here can
        // already see the reset.
        lc->dataQueue.abortWait();
        lc->started.store(false);
        lc->linePts.store(0);
        // The exact position and the compensator belong to the ingesting thread: it
        // rewinds them when it completes the reset (state 3).
    }
    mixerStarted_.store(false);
    requestQueue_.abortWait();
    rowQueue_.abortWait();
    outQueue_.abortWait();
}

int64_t StreamMultipleAudioSyncHandler::linePts(uint64_t lineId) const
{
    const int s = lookupSlot(lineId);
    return (s < 0 || !lines_[size_t(s)]) ? 0 : lines_[size_t(s)]->linePts.load();
}

// Adds the audio still in the ring that has not been cut into chunks: a line at 40 ms with half a
// block waiting is at 40 plus half of kBlockMs.
double StreamMultipleAudioSyncHandler::linePosition(uint64_t lineId) const
{
    const int s = lookupSlot(lineId);
    if (s < 0 || !lines_[size_t(s)] || !rings_[size_t(s)])
        return 0;
    return double(lines_[size_t(s)]->linePtsUs) / 1000.0 +
           double(rings_[size_t(s)]->getUnfragmentedSize()) / double(blockBytes_) * kBlockMs;
}

size_t StreamMultipleAudioSyncHandler::lineQueueSize(uint64_t lineId) const
{
    const int s = lookupSlot(lineId);
    return (s < 0 || !lines_[size_t(s)]) ? 0 : lines_[size_t(s)]->dataQueue.size();
}

// Includes blocks handed out as chunks and not yet released, so it can exceed what is still
// waiting to be cut.
size_t StreamMultipleAudioSyncHandler::lineRingUsed(uint64_t lineId) const
{
    const int s = lookupSlot(lineId);
    return (s < 0 || !rings_[size_t(s)]) ? 0 : rings_[size_t(s)]->usedSize();
}

// The line owns the object: stopMixer destroys it and a new USB line in the same slot replaces it,
// so the pointer must not be kept. Null if the id is unknown or the line has none.
const SRCDriftCompensator* StreamMultipleAudioSyncHandler::lineCompensator(uint64_t lineId) const
{
    const int s = lookupSlot(lineId);
    return (s < 0 || !lines_[size_t(s)]) ? nullptr : lines_[size_t(s)]->compensator.get();
}
