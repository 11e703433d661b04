// The bus worker: output path, receiver draining, vntp delivery continuity, mix-out
// and the xrun policy.

#include "AudioResample.h"
#include "AudioSyncHandlerWrapper.h"
#include "SRCDriftCompensator.h"
#include "VnAudioMixer.h"
#include "VnMediaTool.h"
#include "VnQaudioOutput.h"
#include "VnThreadName.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Samples per bus block: 480 are 10 ms at 48 kHz. The largest gap that is filled, 9600 samples, is
// 20 such blocks or 200 ms.
constexpr uint64_t kBusBlock = 480;
constexpr uint64_t kMaxFillGap = 9600;
// This limit and the next two are compared with >=, so a step of 101 ms counts as a jump and one
// of 100 ms does not.
constexpr int64_t kPtsJumpMs = 101;
constexpr int64_t kOutOfOrderMs = 61;
constexpr int64_t kResumeMs = 5001;
constexpr int64_t kAgeLogMs = 30000;
constexpr int64_t kDepthLogMs = 2000;
constexpr int64_t kBusReportMs = 5000;

// Process-wide, kept across stops and starts.
std::atomic<int64_t> g_lastInputAgeLog{0};
std::atomic<int64_t> g_lastDepthLog{0};
// Survives a restart of the worker, so the first block after a stop is compared with the last one
// before it.
std::atomic<int64_t> g_lastHandedPts{0};
std::atomic<int64_t> g_lastOutputAgeLog{0};
std::atomic<bool> g_firstOutputLogged{false};
std::atomic<bool> g_depthSiteLogged{false};

SRCDriftConfig busDriftConfig()
{
    // At 48 kHz the threshold of 480 samples is 10 ms, and 200 ppm comes to 9.6 samples per
    // second.
    SRCDriftConfig c;
    c.tag = "dac";
    c.mode = 1;
    c.sampleRate = 48000;
    c.evalIntervalMs = 2000;
    c.thresholdSamples = 480;
    c.correctionGain = 0.5;
    c.maxPpm = 200.0;
    c.emaAlpha = 0.1;
    c.capacity = 7.0;
    return c;
}

// The worker asks for a higher priority; a refusal changes nothing.
void raiseThreadPriority()
{
    // The kernel's thread id, because a nice value belongs to a single thread on Linux and only
    // the worker is to be raised.
    const auto tid = id_t(syscall(SYS_gettid));
    // getpriority may return -1 as a valid nice value, so only errno tells a failure, and it has
    // to be cleared first.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        (void)setpriority(PRIO_PROCESS, tid, current - 5);
}

// A silent copy of the frame's samples; the caller frees it. Null when the copy fails.
AVFrame* silentCopy(const AVFrame* src)
{
    // The clone shares the source's sample buffers but has its own pts and format fields. Making
    // it writable gives it buffers of its own whenever they are shared, so the silence is not
    // written into the source frame.
    AVFrame* copy = av_frame_clone(src);
    if (!copy)
        return nullptr;
    if (av_frame_make_writable(copy) < 0) {
        av_frame_free(&copy);
        return nullptr;
    }
    av_samples_set_silence(copy->data, 0, copy->nb_samples, copy->ch_layout.nb_channels, AVSampleFormat(copy->format));
    return copy;
}

}  // namespace

// Lives for one run of the worker and needs no lock. Entries stay when a receiver is deleted, so
// an index that is created again is compared with its earlier frames.
struct VnAudioMixer::WorkerState {
    std::unordered_map<quint32, int64_t> lastPts;
    std::unordered_map<quint32, int64_t> lastArrival;
};

void VnAudioMixer::requestMix()
{
    // Held during the whole call: shutdownOutputPath clears the pointer under the same lock before
    // it destroys the handler, so a request in progress finishes on a live object and a later one
    // finds null.
    vn::LockGuard<vn::Mutex> lk(handlerMutex_);
    if (activeHandler_)
        activeHandler_->requestMixFrame();
}

// The worker's whole life: build the output path, then sleep until there is a receiver and a push,
// copy the receiver list under the lock, and drain the queues without it. The synchroniser calls
// mixOut by itself; this loop only feeds its lines.
void VnAudioMixer::asyncMixAudioTask()
{
    vnSetThreadName("[AV][mixer asyncMixAudioTask]");
    raiseThreadPriority();
    {
        std::ostringstream id;
        id << std::this_thread::get_id();
        qInfo() << "[Thread] VnAudioMixer started in thread:" << id.str().c_str();
    }
    buildOutputPath();

    WorkerState ws;
    std::vector<SnapshotEntry> snapshot;
    while (working_.load()) {
        // Drops the last round's shared pointers before sleeping, so a receiver deleted meanwhile
        // is not kept alive by an idle worker.
        snapshot.clear();
        {
            vn::UniqueLock lk(receiversMutex_);
            if (indexAudioReceiverMap_.empty()) {
                // A stop also ends this wait. The continue then goes back to the loop's test,
                // which sees the cleared flag.
                while (indexAudioReceiverMap_.empty() && working_.load())
                    receiversChanged_.wait(lk.native());
                continue;
            }
            while (!dataReady_.load() && working_.load())
                dataCond_.wait(lk.native());
            // Cleared before the queues are read, not after: a push that arrives during the drain
            // sets it again and brings another round, so its frame is not left waiting.
            dataReady_.store(false);
            if (!working_.load())
                break;
            snapshot.reserve(indexAudioReceiverMap_.size());
            // The copied shared pointers keep each stream and bus state valid while
            // deleteAudioReceiver changes the map during the drain.
            for (const auto& [index, entry] : indexAudioReceiverMap_)
                snapshot.push_back({index, entry.receiver, entry.busState});
        }
        // A producer faster than the mix would keep the drain going for ever: a stop
        // ends it between two frames.
        for (const SnapshotEntry& e : snapshot) {
            vn::FramePointer frame;
            while (working_.load() && e.receiver->queue().tryPop(frame))
                handleInputFrame(ws, e, std::move(frame));
        }
    }
    snapshot.clear();
    shutdownOutputPath();
}

// Builds resampler, drift compensator and synchroniser, in that order, because each later part
// uses the earlier ones. Worker thread only, as the writer of syncHandler_, which is why it may
// test it without the lock.
void VnAudioMixer::buildOutputPath()
{
    if (syncHandler_)
        return;
    if (!outputResampler_) {
        // Input and output formats are the same; the resampler is there so that the compensator
        // can stretch or shrink the sound through its context.
        outputResampler_ = std::make_unique<AudioResample>(pcmParams_, pcmParams_);
        const int ret = outputResampler_->Initialize();
        qInfo() << "[SRC_DIAG] outputResampler Initialize ret=" << ret
                << "swrContext=" << static_cast<const void*>(outputResampler_->swrContext())
                << "outParams sr=" << pcmParams_.sampleRate << "fmt=" << pcmParams_.sampleFormat
                << "chLayout=" << qulonglong(pcmParams_.channelLayout);
        vn::LockGuard<vn::Mutex> lk(driftMutex_);
        driftCompensator_ = std::make_unique<SRCDriftCompensator>(busDriftConfig());
        driftCompensator_->setSwrContext(outputResampler_->swrContext());
    }
    // Started before it is published, so that every line registered through it reaches
    // a running synchroniser.
    auto facade = std::make_unique<AudioSyncHandlerWrapper>(pcmParams_);
    // The report counters move into the callback, so each start begins with fresh ones.
    facade->startHandle([this, st = MixOutState{}](AVFrame* block) mutable { return mixOut(st, block); });
    VnQaudioOutput* player = player_.get();
    // A plain pointer is enough: the mixer keeps player_ until after its destructor has stopped
    // the worker, and the worker destroys the synchroniser before it ends.
    facade->setOutputBufferingQuery([player] { return player ? player->isOutputBuffering() : true; });
    facade->setOutputLevelQuery([player] { return player ? player->pullBufferFrameCount() : 0u; });
    // Publishing the facade and registering the existing receivers happen under one hold of the
    // lock. With a gap between them, a receiver created in it would be added twice. Where both
    // locks are needed, handlerMutex_ is taken inside receiversMutex_.
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    syncHandler_ = std::move(facade);
    {
        vn::LockGuard<vn::Mutex> hl(handlerMutex_);
        activeHandler_ = syncHandler_.get();
    }
    // Receivers created before this start (or kept across a stop) become lines too.
    for (const auto& [index, entry] : indexAudioReceiverMap_) {
        // The bus state is tested first, because a bus index is in networkLineIndexes_ as well and
        // would otherwise be registered as a network line.
        const AudioLineType type = entry.busState                     ? AUDIO_LINE_BUS
                                   : networkLineIndexes_.count(index) ? AUDIO_LINE_NETWORK
                                                                      : AUDIO_LINE_USB;
        syncHandler_->addAudioLine(index, type);
        qInfo() << "[VnAudioMixer] Registered existing receiver as audio line | index:" << index << "type:" << type;
    }
}

// Undoes buildOutputPath in reverse and keeps the receivers, so a later start can register them
// again.
void VnAudioMixer::shutdownOutputPath()
{
    std::unique_ptr<AudioSyncHandlerWrapper> facade;
    {
        vn::LockGuard<vn::Mutex> lk(receiversMutex_);
        if (syncHandler_)
            for (const auto& [index, entry] : indexAudioReceiverMap_) {
                (void)entry;
                syncHandler_->delAudioLine(index);
            }
        {
            vn::LockGuard<vn::Mutex> hl(handlerMutex_);
            activeHandler_ = nullptr;
        }
        // Moved out under the lock but destroyed after it is released: the destruction stops
        // threads, and producers and the controller should not wait on receiversMutex_ for that.
        facade = std::move(syncHandler_);
    }
    // Stops the synchroniser's threads: no mix-out runs after this.
    facade.reset();
    {
        vn::LockGuard<vn::Mutex> lk(driftMutex_);
        // Goes before the resampler, whose context it was given, and under driftMutex_, because an
        // xrun callback may be resetting it.
        driftCompensator_.reset();
    }
    outputResampler_.reset();
}

// Logs timing oddities, passes bus frames through the delivery check, and feeds the line. The
// timing checks drop nothing. syncHandler_ is used without the lock, which only the worker may do.
void VnAudioMixer::handleInputFrame(WorkerState& ws, const SnapshotEntry& e, vn::FramePointer frame)
{
    if (!frame)
        return;
    const quint32 index = e.index;
    AVFrame* av = frame->frame;
    if (av) {
        const int64_t pts = av->pts;
        auto last = ws.lastPts.find(index);
        // A previous pts of zero or less gives no reference, so the frame after it is not judged.
        if (last != ws.lastPts.end() && last->second > 0) {
            const int64_t prev = last->second;
            const int64_t delta = pts - prev;
            // With a previous pts of 1000, a pts of 1101 is logged as a jump. One of 1100 goes to
            // the branch below, which logs steps of 61 to 100 ms and steps backwards.
            if (delta >= kPtsJumpMs) {
                qInfo().noquote() << QString(
                                         "[STREAM_PTS_JUMP] index=%1 | pts=%2 | prev=%3 | delta=%4ms | queueSize=%5")
                                         .arg(index)
                                         .arg(pts)
                                         .arg(prev)
                                         .arg(delta)
                                         .arg(e.receiver->size());
            } else if (av->sample_rate > 0) {
                const int64_t expect = int64_t(av->nb_samples) * 1000 / av->sample_rate;
                if (delta < 0 || delta >= kOutOfOrderMs)
                    qInfo().noquote()
                        << QString("[OOO-MIXIN] index=%1 | pts=%2 | prev=%3 | delta=%4ms | expect=%5ms | queueSize=%6")
                               .arg(index)
                               .arg(pts)
                               .arg(prev)
                               .arg(delta)
                               .arg(expect)
                               .arg(e.receiver->size());
            }
        }
        ws.lastPts[index] = pts;

        const int64_t wall = wall_.nowMs();
        // One limit for all lines together: the exchange lets a single caller claim each 30 s
        // period, so the index in the log is whichever line came first.
        int64_t lastAge = g_lastInputAgeLog.load();
        if (wall - lastAge >= kAgeLogMs && g_lastInputAgeLog.compare_exchange_strong(lastAge, wall))
            qInfo().noquote()
                << QString("[A-AGE] index=%1 | wall=%2 | pts=%3 | age=%4ms | srcDepth=%5 | wm=%6 | queueSize=%7")
                       .arg(index)
                       .arg(wall)
                       .arg(pts)
                       .arg(wall - pts)
                       .arg(player_ ? player_->pullBufferDepthF() : -1.0)
                       .arg(player_ ? qlonglong(player_->watermarkDepth()) : -1LL)
                       .arg(e.receiver->size());

        // Silence is measured on the steady clock, so a change of the system time does not look
        // like a pause.
        const int64_t now = steady_.nowMs();
        auto arrival = ws.lastArrival.find(index);
        if (arrival == ws.lastArrival.end())
            qInfo() << "[CHAIN] audio line data start | index:" << index << "| pts:" << pts;
        else if (now - arrival->second >= kResumeMs)
            qInfo() << "[CHAIN] audio line data resume | index:" << index << "| silentMs:" << now - arrival->second
                    << "| pts:" << pts;
        ws.lastArrival[index] = now;
    }

    // Comes after the checks above, so a bus frame that is dropped here has still updated the
    // line's last pts and arrival.
    if (e.busState && !applyBusDelivery(e, frame))
        return;
    if (!av)
        return;
    if (!frame->enabled) {
        // A muted source keeps its line running on silence. The frame itself may be
        // shared with other sinks, so a copy is silenced.
        AVFrame* silent = silentCopy(av);
        if (silent) {
            syncHandler_->addAudioLineData(index, silent);
            av_frame_free(&silent);
        }
        return;
    }
    syncHandler_->addAudioLineData(index, av);
}

// Judges a block by generation, sequence and sample position, and moves the state on for every
// block it accepts. It takes no lock; the state belongs to the worker.
VntpBusDecision decideVntpBusDelivery(VntpBusDeliveryState& st, uint64_t g, uint64_t s, uint64_t p, int samples)
{
    // Generation 0 is not valid, and a block must have exactly 480 samples. The last test keeps p
    // + kBusBlock from wrapping, which would put nextPosition near zero.
    if (g == 0 || samples != int(kBusBlock) || p > UINT64_MAX - kBusBlock)
        return {VntpBusDecision::Drop, 0};
    const auto accept = [&] {
        st.valid = true;
        st.generation = g;
        st.sequence = s;
        st.nextPosition = p + kBusBlock;
    };
    // The first block sets the reference; there is nothing to measure a gap against, whatever its
    // position.
    if (!st.valid) {
        accept();
        return {VntpBusDecision::Feed, 0};
    }
    if (g < st.generation)
        return {VntpBusDecision::Drop, 0};
    // A newer generation starts its own count, so its sequence and position may be lower than the
    // stored ones. It has to be handled before the comparison below, which would drop such a
    // block.
    if (g > st.generation) {
        accept();
        return {VntpBusDecision::Discontinuity, 0};
    }
    // Repeated, late or overlapping blocks. Past this line both subtractions below are of a larger
    // or equal value, so they cannot wrap.
    if (s <= st.sequence || p < st.nextPosition)
        return {VntpBusDecision::Drop, 0};
    const uint64_t gap = p - st.nextPosition;
    const uint64_t steps = s - st.sequence;
    // Position and sequence must agree on what is lost. With sequence 7 and nextPosition 4800
    // stored, a block with sequence 10 at 5760 has a gap of 960 and 3 steps, which equals 960 /
    // 480 + 1, so two blocks are filled. Sequence 9 at the same position gives 2 steps and is a
    // discontinuity. A gap of 0 needs exactly one step.
    const bool follows = gap <= kMaxFillGap && gap % kBusBlock == 0 && steps == gap / kBusBlock + 1;
    // Overwrites the state, so gap and steps have to be taken before it.
    accept();
    if (!follows)
        return {VntpBusDecision::Discontinuity, 0};
    return gap == 0 ? VntpBusDecision{VntpBusDecision::Feed, 0} : VntpBusDecision{VntpBusDecision::FillThenFeed, gap};
}

// Carries out the decision and tells the caller whether to feed the frame. Filling happens first,
// so the silence enters the line ahead of the frame.
bool VnAudioMixer::applyBusDelivery(const SnapshotEntry& e, const vn::FramePointer& frame)
{
    if (!frame->frame)
        return false;
    const VntpBusDecision d = decideVntpBusDelivery(*e.busState, frame->deliveryGeneration, frame->blockSequence,
                                                    frame->firstSamplePosition, frame->frame->nb_samples);
    switch (d.action) {
    case VntpBusDecision::Drop: return false;
    case VntpBusDecision::Feed: return true;
    case VntpBusDecision::FillThenFeed: fillDeliveryGap(e.index, frame, d.gap); return true;
    case VntpBusDecision::Discontinuity: break;
    }
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    // The worker's snapshot may be out of date: the receiver may have been deleted, or replaced
    // under the same index. Adding a line then would leave one without its receiver, or reset the
    // new receiver's line.
    auto it = indexAudioReceiverMap_.find(e.index);
    if (it == indexAudioReceiverMap_.end() || it->second.receiver != e.receiver)
        return false;
    // Removing and adding the line starts it afresh, and the current frame becomes its first.
    syncHandler_->delAudioLine(e.index);
    syncHandler_->addAudioLine(e.index, AUDIO_LINE_BUS);
    qWarning() << "[VNTP] Delivery discontinuity, reset bus" << qulonglong(frame->blockSequence);
    return true;
}

void VnAudioMixer::fillDeliveryGap(quint32 index, const vn::FramePointer& frame, uint64_t gap)
{
    // Copied from the incoming frame, so the silence has the same format and the 480 samples
    // already checked. If the copy fails, the gap stays open and the frame is still fed.
    AVFrame* filler = silentCopy(frame->frame);
    if (!filler)
        return;
    const uint64_t n = gap / kBusBlock;
    const int64_t pts = frame->frame->pts;
    for (uint64_t k = 0; k < n; ++k) {
        // Counts back from the frame's own pts. For a gap of 960 samples before a frame at 1000
        // ms, the fillers get 980 and 990. The multiplication comes before the division, so no
        // whole milliseconds are lost to rounding.
        filler->pts = pts - int64_t((gap - kBusBlock * k) * 1000 / 48000);
        syncHandler_->addAudioLineData(index, filler);
    }
    qInfo() << "[VNTP] Filled delivery gap, samples:" << qulonglong(gap);
    av_frame_free(&filler);
}

// The synchroniser's output callback: applies the volume, gives the resampled block to the player,
// feeds the drift control, and hands the block to the senders last. Returns the byte size of the
// block after the gain, or 0 if it could not be produced, in which case neither the player nor a
// sender gets anything.
int VnAudioMixer::mixOut(MixOutState& st, AVFrame* block)
{
    // The value 1 in opaque is a flag, not an address. It is read and cleared at once, because the
    // frame is used again, and travels on as xrun.
    const bool marker = block->opaque == reinterpret_cast<void*>(intptr_t(1));
    block->opaque = nullptr;
    if (!g_firstOutputLogged.exchange(true))
        qInfo() << "[CHAIN] mixOut first output | pts:" << block->pts;

    // The block is the facade's reused frame; the gainer's buffer source leaves the old
    // channel-layout field set on the frames it is given, which makes it refuse that frame
    // on the next push. It gets a fresh copy each time.
    AVFrame* input = VnAudioConvert::PCMCopy(block);
    outputGainer_.pushFrame(input);
    VnAudioConvert::PCMFree(input);
    AVFrame* processed = outputGainer_.popFrame();
    if (!processed) {
        qCritical() << "processedFrame == nullptr";
        return 0;
    }
    // The gainer hands back a frame of its own, so the block's time has to be put on it again.
    processed->pts = block->pts;
    processed->time_base = block->time_base;
    const int size = int(vn::CalculateAudioDataSize(processed));
    // Measured after the volume and before the resampler, so the levels follow the output volume.
    const auto levels = vn::CalculateLinerVolume(processed);

    AVFrame* result = outputResampler_ ? outputResampler_->Resample(processed) : nullptr;
    // Without a resampled block the player gets the gained one: uncorrected drift is better than a
    // missing block.
    if (!result)
        result = processed;
    auto out = std::make_shared<vn::Frame>();
    out->index = 0;
    out->kind = vn::Frame::AUDIO;
    // The shared frame needs samples of its own, because processed is freed below while the player
    // and the senders may still hold it.
    out->frame = VnAudioConvert::PCMCopy(result);
    if (!out->frame) {
        av_frame_free(&processed);
        qCritical() << "[VnAudioMixer] mixOut: copy of the mixed block failed";
        return 0;
    }
    out->frame->pts = block->pts;
    out->frame->time_base = block->time_base;
    out->ownsSamples = true;
    out->pts = block->pts;
    out->enabled = audioEnabled_.load();
    out->levelLeft = levels.first;
    out->levelRight = levels.second;
    out->xrun = marker;
    // The output resampler stretches the sound to the speaker's clock; the senders (recorder,
    // push, virtual microphone) keep the mix's own samples, on the capture clock.
    vn::FramePointer sent = out;
    // When the resampler gave nothing, player and senders share one frame. If this second copy
    // fails, the senders get the player's block instead of a gap.
    if (result != processed) {
        auto own = std::make_shared<vn::Frame>();
        own->frame = VnAudioConvert::PCMCopy(processed);
        if (own->frame) {
            own->frame->pts = block->pts;
            own->frame->time_base = block->time_base;
            own->index = out->index;
            own->kind = out->kind;
            own->ownsSamples = true;
            own->pts = out->pts;
            own->enabled = out->enabled;
            own->levelLeft = out->levelLeft;
            own->levelRight = out->levelRight;
            own->xrun = out->xrun;
            sent = std::move(own);
        }
    }
    av_frame_free(&processed);

    const int bytes = player_ ? player_->play(out) : 0;

    if (hasVntpBus_.load()) {
        ++st.blockCount;
        st.maxLevel = std::max({st.maxLevel, double(levels.first), double(levels.second)});
        const int64_t now = steady_.nowMs();
        // nextReportMs starts at 0, so the first block reports at once; later reports cover about
        // 250 blocks of 20 ms. The peak starts again with each report.
        if (now >= st.nextReportMs) {
            qInfo() << "[VNTP-AUDIO-OUT] frames:" << st.blockCount << "maxLevel:" << st.maxLevel
                    << "sinkBytes:" << bytes << "sinkFrames:" << (player_ ? player_->pullBufferFrameCount() : 0u)
                    << "buffering:" << (player_ && player_->isOutputBuffering() ? "true" : "false")
                    << "enabled:" << (out->enabled ? "true" : "false");
            st.nextReportMs = now + kBusReportMs;
            st.blockCount = 0;
            st.maxLevel = 0.0;
        }
    }

    std::function<bool()> latencyEnabled;
    std::function<void(long long, double)> reportAudio;
    {
        // Copied under the lock and called outside it, so a report may take its time or call
        // setNeighbours.
        vn::LockGuard<vn::Mutex> lk(neighboursMutex_);
        latencyEnabled = neighbours_.latencyEnabled;
        reportAudio = neighbours_.reportAudio;
    }
    if (latencyEnabled && reportAudio && latencyEnabled()) {
        const int rate = out->frame->sample_rate;
        // Buffered time is block length times depth in blocks: 960 samples at 48 kHz are 20 ms,
        // and a depth of 3.5 makes 70 ms.
        const double blockMs = rate > 0 ? double(out->frame->nb_samples) * 1000.0 / rate : 20.0;
        reportAudio(out->pts, blockMs * (player_ ? player_->pullBufferDepthF() : 0.0));
    }

    {
        // handleXrun resets the compensator from the player's callback, and shutdownOutputPath
        // destroys it; both take this lock.
        vn::LockGuard<vn::Mutex> lk(driftMutex_);
        if (!g_depthSiteLogged.exchange(true))
            qInfo() << "[SRC_DIAG] mixOut callback reached feedBufferDepth site | hasCompensator="
                    << (driftCompensator_ ? "true" : "false") << "hasPlayer=" << (player_ ? "true" : "false");
        if (driftCompensator_ && player_) {
            const double depth = player_->pullBufferDepthF();
            const auto wm = player_->watermarkDepth();
            // Aims one frame above the watermark, so a watermark of 4 gives a target of 5. It is
            // read again for each block, because an underrun raises the watermark.
            const int target = int(wm) + 1;
            const int64_t now = steady_.nowMs();
            if (now - g_lastDepthLog.load() >= kDepthLogMs) {
                g_lastDepthLog.store(now);
                qInfo() << "[SRC_DEPTH] currentDepth=" << depth << "targetDepth=" << target << "watermarkFrames=" << wm;
            }
            driftCompensator_->feedBufferDepth(depth, target, 20.0, now);
        }
    }

    const int64_t prev = g_lastHandedPts.load();
    const int rate = out->frame->sample_rate;
    if (prev > 0 && rate > 0) {
        const int64_t expect = int64_t(out->frame->nb_samples) * 1000 / rate;
        const int64_t delta = out->pts - prev;
        // Logs only. A 20 ms block allows a step of up to 30 ms; 31 ms or a step backwards is
        // reported.
        if (delta < 0 || delta > expect + expect / 2)
            qInfo().noquote() << QString("[OOO-MIXOUT] pts=%1 | prev=%2 | delta=%3ms | expect=%4ms | depth=%5 | wm=%6")
                                     .arg(out->pts)
                                     .arg(prev)
                                     .arg(delta)
                                     .arg(expect)
                                     .arg(player_ ? player_->pullBufferDepthF() : -1.0)
                                     .arg(player_ ? qlonglong(player_->watermarkDepth()) : -1LL);
    }
    g_lastHandedPts.store(out->pts);
    const int64_t wall = wall_.nowMs();
    if (wall - g_lastOutputAgeLog.load() >= kAgeLogMs) {
        g_lastOutputAgeLog.store(wall);
        qInfo().noquote()
            << QString("[MIXOUT-AGE] wall=%1 | pts=%2 | age=%3ms").arg(wall).arg(out->pts).arg(wall - out->pts);
    }
    {
        // A sender that asked for the recent blocks gets them first, then joins the others
        // with this one.
        vn::LockGuard<vn::Mutex> lk(recentMutex_);
        for (const vn::FrameSenderPointer& h : wantRecent_) {
            if (const auto s = h.lock()) {
                for (const vn::FramePointer& f : recent_)
                    s->push(f);
            }
            senders_.insert(h);
        }
        wantRecent_.clear();
        // Added only after the new senders have had the older blocks. Earlier, they would get this
        // block twice: once from recent_ and once from the delivery below.
        recent_.push_back(sent);
        while (recent_.size() > kRecentBlocks)
            recent_.pop_front();
    }
    // Outside recentMutex_, so a slow sender does not hold up an insert or a removal of a recent
    // request.
    senders_.deliver(sent);
    return size;
}

// Either way the compensator is reset before the player is, because what it learned from the old
// buffer depth no longer holds once the buffer starts over.
void VnAudioMixer::handleXrun(XrunType type)
{
    if (type == UNDERRUN) {
        // The speaker's underrun is the player's alone: re-anchoring the synchroniser would
        // drop the buffered mix and jump the timeline of every sender, a gap in the
        // recording. The player buffers again from the blocks that keep coming.
        {
            vn::LockGuard<vn::Mutex> lk(driftMutex_);
            if (driftCompensator_)
                driftCompensator_->reset();
        }
        size_t lines = 0;
        {
            vn::LockGuard<vn::Mutex> lk(receiversMutex_);
            lines = indexAudioReceiverMap_.size();
        }
        qInfo() << "[XRUN-CONSERVE] UNDERRUN: input queues KEPT (ptsTooLate will drop stale),"
                << "lines:" << lines;
        if (player_) {
            // Only an underrun raises the watermark, and it does so before the reset, so that the
            // refill already works towards the higher mark. The drift target in mixOut rises with
            // it.
            player_->increaseWatermark();
            player_->stopAndReset();
        }
        return;
    }
    {
        // Every type other than UNDERRUN ends up here. The watermark stays as it is, because too
        // much was buffered, not too little.
        vn::LockGuard<vn::Mutex> lk(driftMutex_);
        if (driftCompensator_)
            driftCompensator_->reset();
    }
    if (player_)
        player_->stopAndReset();
    qInfo() << "[XRUN] OVERRUN (isolated): player buffer reset only, mixer/input queues kept";
}
