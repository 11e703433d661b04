// Line ingestion: timestamps onto the mixer timeline, conversion, ring and chunks.
#include "StreamMultipleAudioSyncHandler.h"

#include <QDebug>
#include <QString>

#include <cstdlib>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

int StreamMultipleAudioSyncHandler::addAudioData(uint64_t lineId, AVFrame* frame)
{
    if (!running_.load() || !frame)
        return -1;
    vn::LockGuard<vn::Mutex> ingest(ingestMutex_);
    const int slotIdx = lookupSlot(lineId);
    if (slotIdx < 0)
        return -1;
    if (!passResetGate())
        return -1;

    const uint32_t slot = uint32_t(slotIdx);
    if (slot >= kMaxLines)
        return -1;
    if (!lines_[slot] || !rings_[slot]) {
        qWarning() << "node is null for lineId:" << slot;
        return -1;
    }
    LineContext& lc = *lines_[slot];
    Ringbuf& ring = *rings_[slot];
    const bool isNet = lc.type == AUDIO_LINE_NETWORK;
    const int64_t wall = wallNow();

    if (isNet)
        applyNetworkOffset(lc, slot, frame, wall);
    const int64_t pts = frame->pts;
    const uint64_t mask = normaliseChannelLayout(frame);
    if (!ensureResampler(lc, frame, mask))
        return -1;
    const int64_t threshold = isNet ? 600 : 400;
    checkImplausiblePts(lc, slot, pts, threshold);
    if (lc.type == AUDIO_LINE_USB)
        feedDrift(lc, ring, slot, pts);
    int bytes = 0;
    if (!convertFrame(lc, frame, bytes))
        return -1;
    anchorLine(lc, slot, pts, wall);
    checkDiscontinuity(lc, slot, pts, threshold);
    if (isNet && lc.started.load() && lc.linePts.load() > 0)
        fillNetworkGap(lc, ring, slot, pts);
    storeConverted(lc, ring, lineId, slot, bytes);
    cutBlocks(lc, ring, lineId, slot, frame->ch_layout.nb_channels, isNet);

    const int ready = (lc.type == AUDIO_LINE_USB ? usbSafety_.load() : netSafety_.load()) + 1;
    if (!lc.started.load() && int(lc.dataQueue.size()) >= ready)
        lc.started.store(true);
    if (!mixerStarted_.load() && int(lc.dataQueue.size()) > 2 * ready)
        trimAtStartup(lc, ring, slot, ready);
    // The bus's blocks clock the mix when it has one, so the mix starts on the bus's
    // position: a line a block behind it is still in time.
    if (lc.started.load() && !mixerStarted_.load() && (busLineCount_.load() == 0 || lc.type == AUDIO_LINE_BUS))
        startMixStream(lc, slot, ready, wall);
    return 0;
}

// A reset the mix-in thread handed over (state 3) is completed here; the frame
// that completes it is dropped, as is every frame while a reset is under way.
bool StreamMultipleAudioSyncHandler::passResetGate()
{
    const int32_t state = resetState_.load();
    if (state == RstStateDataIn) {
        const std::set<uint32_t> used = usedSlots();
        const bool pending = xrunPending_.exchange(false);
        holdRows();
        for (uint32_t s : used) {
            if (rings_[s])
                rings_[s]->clear();
            if (auto& lc = lines_[s]) {
                setLinePts(*lc, 0);
                lc->started.store(false);
                if (lc->compensator)
                    lc->compensator->reset();
                if (pending)
                    lc->reanchorXrun = true;
            }
        }
        releaseRows();
        if (pending) {
            qInfo() << "[XRUN] streamOn reset, re-buffering with readyFrameNum USB:" << usbSafety_.load() + 1
                    << "Net:" << netSafety_.load() + 1 << "| linePts KEPT (content conserve)";
        }
        resetState_.store(RstStateIdle);
        return false;
    }
    return state == RstStateIdle;
}

// Network pts onto the local timeline: once per line, the offset is chosen and
// then added to every frame.
void StreamMultipleAudioSyncHandler::applyNetworkOffset(LineContext& lc, uint32_t slot, AVFrame* frame, int64_t wall)
{
    if (!lc.offsetValid) {
        const int64_t raw = wall - frame->pts;
        if (std::llabs(raw) < 5000) {
            lc.ptsOffset = 0;
            qInfo().noquote()
                << QString(
                       "[NET-PTS-SYNC] NTP synced, using device PTS directly | lineId=%1 | rtpPts=%2ms | epochTime=%3ms | diff=%4ms")
                       .arg(slot)
                       .arg(frame->pts)
                       .arg(wall)
                       .arg(raw);
        } else {
            bool found = false;
            int64_t ref = 0;
            for (uint32_t s : usedSlots()) {
                if (s == slot || s >= kMaxLines || !lines_[s])
                    continue;
                if (lines_[s]->type == AUDIO_LINE_NETWORK && lines_[s]->offsetValid) {
                    ref = lines_[s]->ptsOffset;
                    found = true;
                    break;
                }
            }
            if (found) {
                lc.ptsOffset = ref;
                qInfo().noquote()
                    << QString(
                           "[NET-PTS-SYNC] Using reference offset from existing line | lineId=%1 | refOffset=%2ms | rawOffset=%3ms | diff=%4ms")
                           .arg(slot)
                           .arg(ref)
                           .arg(raw)
                           .arg(raw - ref);
            } else {
                lc.ptsOffset = raw;
                qInfo().noquote()
                    << QString("[NET-PTS-SYNC] First network line, using arrival-time offset | lineId=%1 | offset=%2ms")
                           .arg(slot)
                           .arg(raw);
            }
        }
        lc.offsetValid = true;
    }
    frame->pts += lc.ptsOffset;
}

// An unspecified layout becomes the default one for its channel count; returns
// the native channel mask (0 when the layout has none).
uint64_t StreamMultipleAudioSyncHandler::normaliseChannelLayout(AVFrame* frame)
{
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int n = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, n);
    }
    return frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
}

// Rebuilds the line's converter to 48 kHz stereo float when the input format
// changed; false when it cannot be allocated.
bool StreamMultipleAudioSyncHandler::ensureResampler(LineContext& lc, const AVFrame* frame, uint64_t mask)
{
    if (lc.swr && lc.inMask == mask && lc.inRate == frame->sample_rate && lc.inFormat == frame->format)
        return true;
    qDebug() << "mixer input avframe parameter changed!";
    if (lc.compensator)
        lc.compensator->reset();
    swr_free(&lc.swr);
    lc.swr = swr_alloc();
    if (!lc.swr) {
        if (lc.compensator)
            lc.compensator->setSwrContext(nullptr);
        return false;
    }
    AVChannelLayout stereo{};
    av_channel_layout_from_mask(&stereo, AV_CH_LAYOUT_STEREO);
    av_opt_set_chlayout(lc.swr, "in_chlayout", &frame->ch_layout, 0);
    av_opt_set_int(lc.swr, "in_sample_rate", frame->sample_rate, 0);
    av_opt_set_sample_fmt(lc.swr, "in_sample_fmt", AVSampleFormat(frame->format), 0);
    av_opt_set_chlayout(lc.swr, "out_chlayout", &stereo, 0);
    av_opt_set_int(lc.swr, "out_sample_rate", sampleRate_, 0);
    av_opt_set_sample_fmt(lc.swr, "out_sample_fmt", AV_SAMPLE_FMT_FLT, 0);
    swr_init(lc.swr);
    av_channel_layout_uninit(&stereo);
    lc.inMask = mask;
    lc.inRate = frame->sample_rate;
    lc.inFormat = frame->format;
    lc.inTimeBase = frame->time_base.den > 0 ? frame->time_base : AVRational{1, 1000};
    if (lc.compensator)
        lc.compensator->setSwrContext(lc.swr);
    return true;
}

// The previous frame jumped too far ahead of the line: the line is reset.
void StreamMultipleAudioSyncHandler::checkImplausiblePts(LineContext& lc, uint32_t slot, int64_t pts, int64_t threshold)
{
    if (lc.ptsDelta <= threshold)
        return;
    qWarning().noquote() << QString("Invalid audio PTS, reset Mixer | linePts=%1 | pts=%2 | Δ=%3 | threshold=%4")
                                .arg(lc.linePts.load())
                                .arg(pts)
                                .arg(lc.ptsDelta)
                                .arg(threshold);
    resetLine(slot);
    lc.ptsDelta = 0;
}

// USB lines: feeds the compensator the distance of the frame from the line's
// exact position, or counts the skipped feed.
void StreamMultipleAudioSyncHandler::feedDrift(LineContext& lc, const Ringbuf& ring, uint32_t slot, int64_t pts)
{
    const int64_t lp = lc.linePts.load();
    if (pts > 0 && lp > 0 && lc.compensator) {
        // The line's exact position: its next block's start plus the samples
        // already stored but not yet cut into a block. Whole blocks alone would
        // feed the compensator a phantom error of up to 20 ms whenever frames
        // are not block-sized.
        const double pendingMs = double(ring.getUnfragmentedSize()) / double(blockBytes_) * kBlockMs;
        const double position = double(lc.linePtsUs) / 1000.0 + pendingMs;
        lc.compensator->feedError(double(pts) - position, pts);
        return;
    }
    ++lc.skippedFeeds;
    const int64_t now = steadyNow();
    if (lc.lastSkipLog < 0 || now - lc.lastSkipLog >= 5000) {
        qInfo().noquote() << QString("[SRC_HB][mixer:line%1] feed skipped: skips=%2 pts=%3 linePts=%4 compensator=%5")
                                 .arg(slot)
                                 .arg(lc.skippedFeeds)
                                 .arg(pts)
                                 .arg(lp)
                                 .arg(lc.compensator ? "ok" : "NULL");
        lc.lastSkipLog = now;
    }
}

// Converts the frame into the line's conversion buffer; `bytes` is the size of
// the converted samples. False (converter and buffer freed) when it fails.
bool StreamMultipleAudioSyncHandler::convertFrame(LineContext& lc, const AVFrame* frame, int& bytes)
{
    const int out = swr_get_out_samples(lc.swr, frame->nb_samples);
    if (out > 0 && (!lc.conv || lc.conv->nb_samples != out)) {
        if (lc.conv) {
            av_freep(&lc.conv->data[0]);
            av_frame_free(&lc.conv);
        }
        lc.conv = av_frame_alloc();
        if (lc.conv) {
            lc.conv->format = AV_SAMPLE_FMT_FLT;
            lc.conv->sample_rate = sampleRate_;
            av_channel_layout_from_mask(&lc.conv->ch_layout, AV_CH_LAYOUT_STEREO);
            lc.conv->nb_samples = out;
            if (av_samples_alloc(lc.conv->data, lc.conv->linesize, 2, out, AV_SAMPLE_FMT_FLT, 1) < 0) {
                av_frame_free(&lc.conv);
            } else {
                lc.convLinesize = lc.conv->linesize[0];
            }
        }
    }
    // With nothing to convert into, `converted` stays -1: a failed conversion.
    int converted = -1;
    if (out > 0 && lc.conv)
        converted = swr_convert(lc.swr, lc.conv->data, out, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    const int64_t delay = lc.swr ? swr_get_delay(lc.swr, frame->sample_rate) : 0;
    if (delay > frame->nb_samples / 4)
        qDebug() << "swrFreeNbSamples too large:" << delay << ", expected <" << frame->nb_samples / 4;
    if (converted < 0) {
        swr_free(&lc.swr);
        if (lc.compensator)
            lc.compensator->setSwrContext(nullptr);
        if (lc.conv) {
            av_freep(&lc.conv->data[0]);
            av_frame_free(&lc.conv);
        }
        return false;
    }
    bytes = converted > 0 ? av_samples_get_buffer_size(nullptr, 2, converted, AV_SAMPLE_FMT_FLT, 1) : 0;
    return true;
}

// Line timing against the mixer: an anchored line records its jump and is
// snapped forward when it lags; an unanchored one is anchored at this frame.
void StreamMultipleAudioSyncHandler::anchorLine(LineContext& lc, uint32_t slot, int64_t pts, int64_t wall)
{
    const int64_t mixerPts = mixerPts_.load();
    if (lc.linePts.load() != 0) {
        lc.ptsDelta = pts - lc.linePts.load();
        if (mixerPts > 0 && mixerPts - lc.linePts.load() > kBlockMs) {
            qInfo().noquote() << QString("[FIX_LINEPTS_CATCH_UP] lineId=%1 | lag=%2ms | linePts=%3 | mixerPts=%4 | snap linePts forward")
                                     .arg(slot).arg(mixerPts - lc.linePts.load()).arg(lc.linePts.load()).arg(mixerPts);
            setLinePts(lc, mixerPts);
            if (lc.compensator)
                lc.compensator->reset();
        }
        return;
    }
    lc.ptsDelta = 0;
    int64_t candidate = pts;
    if (lc.reanchorXrun) {
        lc.reanchorXrun = false;
        qInfo().noquote()
            << QString("[REANCHOR-XRUN] lineId=%1 | devicePts=%2 | mixerPts=%3 | delta=%4ms | gapSinceLastValid=%5ms")
                   .arg(slot)
                   .arg(pts)
                   .arg(mixerPts)
                   .arg(mixerPts - pts)
                   .arg(lc.lastPts > 0 ? pts - lc.lastPts : -1);
    }
    if (mixerPts > 0 && candidate < mixerPts - kBlockMs) {
        qInfo().noquote()
            << QString("[FIX_DELAY_ALIGN] lineId=%1 | avframe.pts=%2 | mixerPts=%3 | delta=%4ms | snap to mixerPts")
                   .arg(slot)
                   .arg(pts)
                   .arg(mixerPts)
                   .arg(mixerPts - pts);
        candidate = mixerPts;
    }
    setLinePts(lc, candidate);
    qInfo().noquote() << QString("[FIRST_FRAME] lineId=%1 | linePts=%2 | mixerPts=%3 | gap=%4ms | mixerStarted=%5")
                             .arg(slot)
                             .arg(candidate)
                             .arg(mixerPts)
                             .arg(candidate - mixerPts)
                             .arg(mixerStarted_.load() ? 1 : 0);
    qInfo().noquote() << QString("[REANCHOR] lineId=%1 | newLinePts=%2 | oldMixerPts=%3 | wall=%4 | lagWall=%5ms")
                             .arg(slot)
                             .arg(candidate)
                             .arg(mixerPts)
                             .arg(wall)
                             .arg(wall - candidate);
}

// A pts going backwards is counted; one going back beyond the threshold rewinds
// the line.
void StreamMultipleAudioSyncHandler::checkDiscontinuity(LineContext& lc, uint32_t slot, int64_t pts, int64_t threshold)
{
    if (lc.lastPts > 0 && pts < lc.lastPts) {
        ++lc.discontinuities;
        qWarning() << "PTS discontinuity detected! lineId:" << slot << "current:" << pts << "last:" << lc.lastPts
                   << "count:" << lc.discontinuities;
        if (pts < lc.lastPts - threshold) {
            qWarning() << "PTS severe discontinuity, resetting line state. lineId:" << slot;
            setLinePts(lc, 0);
            lc.ptsDelta = 0;
            if (lc.compensator)
                lc.compensator->reset();
        }
    }
    lc.lastPts = pts;
}

// Started network lines: a gap of more than 60 ms ahead of the line is filled
// with silent blocks (at most 30).
void StreamMultipleAudioSyncHandler::fillNetworkGap(LineContext& lc, Ringbuf& ring, uint32_t slot, int64_t pts)
{
    const int64_t gap = pts - lc.linePts.load();
    if (gap < 61)
        return;
    const int64_t n = std::min<int64_t>((gap - 10) / kBlockMs, 30);
    int inserted = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (ring.putIn(silence_.data(), blockBytes_) < 0)
            break;
        ++inserted;
    }
    if (inserted > 0)
        qInfo().noquote() << QString(
                                 "[CL_SILENT_INSERT] lineId=%1 | type=%2 | delta=%3ms | threshold=%4ms | inserted=%5")
                                 .arg(slot)
                                 .arg("NET")
                                 .arg(gap)
                                 .arg(60)
                                 .arg(inserted);
}

// Makes room by evicting the oldest chunks, then stores the converted samples;
// what still does not fit is lost and counted.
void StreamMultipleAudioSyncHandler::storeConverted(LineContext& lc, Ringbuf& ring, uint64_t lineId, uint32_t slot,
                                                    int bytes)
{
    int evicted = 0;
    while (bytes > 0 && uint64_t(ring.usedSize()) + uint64_t(bytes) > ring.totalSize()) {
        // Evicting makes room only when the chunk's bytes start the ring; while a
        // mixing row still holds older bytes no eviction can, so none is done.
        AudioChunk* c = nullptr;
        if (lc.dataQueue.popIf([&ring](AudioChunk* const& x) { return x && x->data == ring.getOutPtr(x->size); }, c) != 1)
            break;
        releaseChunk(slot, c, true);
        ++evicted;
    }
    if (evicted > 0) {
        lc.evictCount += evicted;
        const int64_t now = steadyNow();
        if (lc.evictTimer < 0 || now - lc.evictTimer >= 5000) {
            lc.evictTimer = now;
            qWarning().noquote() << QString("[RINGBUF_EVICT] lineId=%1 | evicted=%2 in 5s | thisCall=%3 | ringUsed=%4/%5 | dataQueue=%6")
                                        .arg(slot).arg(lc.evictCount).arg(evicted).arg(ring.usedSize())
                                        .arg(ring.totalSize()).arg(lc.dataQueue.size());
            lc.evictCount = 0;
        }
    }
    if (bytes > 0 && ring.putIn(lc.conv->data[0], unsigned(bytes)) < 0) {
        ++lc.overflowCount;
        const int64_t now = steadyNow();
        if (lc.overflowTimer < 0 || now - lc.overflowTimer >= 5000) {
            lc.overflowTimer = now;
            qWarning().noquote() << QString("[DIAG_OVERFLOW] index=%1, lineId=%2, linePts=%3, mixerPts_=%4, gap=%5, ringUsed=%6, ringTotal=%7, overflowCount=%8")
                                        .arg(lineId).arg(slot).arg(lc.linePts.load()).arg(mixerPts_.load())
                                        .arg(lc.linePts.load() - mixerPts_.load()).arg(ring.usedSize())
                                        .arg(ring.totalSize()).arg(lc.overflowCount);
        }
    }
}

// Cuts every whole block the ring holds into a chunk stamped with the line's
// position, advances the line and asks for a mix when the line is deep enough.
void StreamMultipleAudioSyncHandler::cutBlocks(LineContext& lc, Ringbuf& ring, uint64_t lineId, uint32_t slot,
                                               int channels, bool isNet)
{
    const unsigned frameSize = ring.getFrameSize();
    while (frameSize > 0 && ring.getUnfragmentedSize() >= frameSize) {
        auto* ptr = static_cast<uint8_t*>(ring.getNextFragmentedPtr());
        if (!ptr) {
            qWarning() << "getNextFragmentedPtr overflow when fragment data !!! index:" << qulonglong(lineId)
                       << "lineId:" << slot;
            break;
        }
        AudioChunk* c = pool_.take();
        c->data = ptr;
        c->size = frameSize;
        c->channels = channels;
        c->pts = lc.linePts.load();
        advanceLine(lc);
        lc.dataQueue.push(c);
        if (mixerStarted_.load())
            requestForLine(lc, isNet);
    }
}

// Advances by the exact block length in µs; the compensator's correction
// (samples per second) scales it. Whole ms would turn any negative correction
// into a 19 ms step.
void StreamMultipleAudioSyncHandler::advanceLine(LineContext& lc)
{
    int64_t advanceUs = int64_t(kBlockMs) * 1000;
    if (lc.compensator && lc.compensator->isActive() && sampleRate_ > 0)
        advanceUs = int64_t(double(kBlockMs) * 1000.0 *
                            (1.0 + double(lc.compensator->currentCorrection()) / double(sampleRate_)));
    lc.linePtsUs += advanceUs;
    lc.linePts.store(lc.linePtsUs / 1000);
}

// A bus line asks for a mix per block; other lines only while no bus line
// exists and their queue is deeper than their safety depth plus a margin.
void StreamMultipleAudioSyncHandler::requestForLine(const LineContext& lc, bool isNet)
{
    if (lc.type == AUDIO_LINE_BUS) {
        pushRequest();
    } else if (busLineCount_.load() == 0) {
        const int depth = isNet ? netSafety_.load() : usbSafety_.load();
        int margin = 1;
        {
            vn::LockGuard<vn::Mutex> lk(queryMutex_);
            if (bufferingQuery_ && !bufferingQuery_())
                margin = 3;
        }
        if (int(lc.dataQueue.size()) > depth + margin)
            pushRequest();
    }
}

// Before the mix stream starts, a line more than twice its ready depth deep is
// trimmed to it.
void StreamMultipleAudioSyncHandler::trimAtStartup(LineContext& lc, const Ringbuf& ring, uint32_t slot, int ready)
{
    int trimmed = 0;
    while (int(lc.dataQueue.size()) > ready) {
        AudioChunk* c = nullptr;
        if (!lc.dataQueue.tryPop(c))
            break;
        releaseChunk(slot, c, true);
        ++trimmed;
    }
    trimTotal_ += trimmed;
    const int64_t now = steadyNow();
    if (trimTimer_ < 0 || now - trimTimer_ >= 5000) {
        trimTimer_ = now;
        qWarning().noquote()
            << QString(
                   "[STARTUP_TRIM] lineId=%1 | trimmed=%2 | total=%3 | dataQueue=%4 | readyFrameNum=%5 | ringUsed=%6/%7")
                   .arg(slot)
                   .arg(trimmed)
                   .arg(trimTotal_)
                   .arg(lc.dataQueue.size())
                   .arg(ready)
                   .arg(ring.usedSize())
                   .arg(ring.totalSize());
    }
}

// The first started line (the bus, when there is one) starts the mix stream at the time
// of its newest queued block, drops the older ones (too old for the mix) and becomes the
// reference line. The line's position is already one block past that block: a start
// there would stamp each block with the time of the one after it.
void StreamMultipleAudioSyncHandler::startMixStream(LineContext& lc, uint32_t slot, int ready, int64_t wall)
{
    const AudioChunk* newest = lc.dataQueue.back();
    mixerPts_.store(newest ? newest->pts : lc.linePts.load());
    while (lc.dataQueue.size() > 1) {
        AudioChunk* c = nullptr;
        if (!lc.dataQueue.tryPop(c))
            break;
        releaseChunk(slot, c, true);
    }
    tbNum_.store(lc.inTimeBase.num);
    tbDen_.store(lc.inTimeBase.den);
    refLine_.store(int(slot));
    if (xrunRestart_.exchange(false))
        xrunMark_.store(true);
    mixerStarted_.store(true);
    pushRequest();
    qInfo() << "[PULL_MODE] Mixer stream init | refLine:" << slot << "| mixerPts:" << mixerPts_.load()
            << "| readyFrameNum:" << ready << "| preFill:" << 1 << "| linePts:" << lc.linePts.load();
    qInfo().noquote() << QString("[REANCHOR_APPLY] refLine=%1 | mixerPts=%2 | wall=%3 | lagWall=%4ms")
                             .arg(slot)
                             .arg(mixerPts_.load())
                             .arg(wall)
                             .arg(wall - mixerPts_.load());
}
