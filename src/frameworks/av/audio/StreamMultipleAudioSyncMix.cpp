// The three mixing threads and the general mixer.
#include "StreamMultipleAudioSyncHandler.h"

#include "VnThreadName.h"

#include <QDebug>
#include <QString>

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// out[i] = (fresh ? 0 : out[i]) + lines[0][i] + lines[1][i] + ..., added left to right.
// From sample `from` on.
void sumLinesPlain(float* out, const float* const* lines, uint32_t m, uint32_t n, bool fresh, uint32_t from = 0)
{
    uint32_t i = from;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128 a = fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + i);
        __m128 b = fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + i + 4);
        for (uint32_t k = 0; k < m; ++k) {
            a = _mm_add_ps(a, _mm_loadu_ps(lines[k] + i));
            b = _mm_add_ps(b, _mm_loadu_ps(lines[k] + i + 4));
        }
        _mm_storeu_ps(out + i, a);
        _mm_storeu_ps(out + i + 4, b);
    }
#endif
    // Samples that do not fill a step of eight are added one by one here; without SSE2 this loop
    // does all of them.
    for (; i < n; ++i) {
        float acc = fresh ? 0.0f : out[i];
        for (uint32_t k = 0; k < m; ++k)
            acc += lines[k][i];
        out[i] = acc;
    }
}

#if defined(__x86_64__)
// The same additions in the same order, 32 samples a step.
__attribute__((target("avx"))) void sumLinesAvx(float* out, const float* const* lines, uint32_t m, uint32_t n,
                                                bool fresh)
{
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256 a = fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(out + i);
        __m256 b = fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(out + i + 8);
        __m256 c = fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(out + i + 16);
        __m256 d = fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(out + i + 24);
        for (uint32_t k = 0; k < m; ++k) {
            const float* l = lines[k] + i;
            a = _mm256_add_ps(a, _mm256_loadu_ps(l));
            b = _mm256_add_ps(b, _mm256_loadu_ps(l + 8));
            c = _mm256_add_ps(c, _mm256_loadu_ps(l + 16));
            d = _mm256_add_ps(d, _mm256_loadu_ps(l + 24));
        }
        _mm256_storeu_ps(out + i, a);
        _mm256_storeu_ps(out + i + 8, b);
        _mm256_storeu_ps(out + i + 16, c);
        _mm256_storeu_ps(out + i + 24, d);
    }
    // Blocks of 8 follow the blocks of 32, and the plain version takes the rest from index i. For
    // n = 77 the first loop covers 0 to 63, this one 64 to 71, and the last five samples are added
    // singly.
    for (; i + 8 <= n; i += 8) {
        __m256 a = fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(out + i);
        for (uint32_t k = 0; k < m; ++k)
            a = _mm256_add_ps(a, _mm256_loadu_ps(lines[k] + i));
        _mm256_storeu_ps(out + i, a);
    }
    sumLinesPlain(out, lines, m, n, fresh, i);
}
#endif

void sumLines(float* out, const float* const* lines, uint32_t m, uint32_t n, bool fresh)
{
#if defined(__x86_64__)
    // The CPU is asked once, on the first call; the AVX code may run only where this test
    // succeeded.
    static const bool avx = __builtin_cpu_supports("avx") != 0;
    if (avx) {
        sumLinesAvx(out, lines, m, n, fresh);
        return;
    }
#endif
    sumLinesPlain(out, lines, m, n, fresh);
}
}  // namespace

// Sums the interleaved inputs into `out`, skipping null entries, and limits the result only while
// a bus line exists. `out` must hold channels * samples floats, and so must every non-null input.
uint32_t StreamMultipleAudioSyncHandler::generalMixerProc(float* out, float** inputs, uint32_t inputCount,
                                                          uint32_t channels, uint32_t samples)
{
    const uint32_t n = channels * samples;
    // The lines present, summed into each sample in line order from zero: the same
    // additions in the same order as summing one line after the other.
    const float* lines[kMaxLines];
    uint32_t m = 0;
    bool fresh = true;
    for (uint32_t j = 0; j < inputCount; ++j) {
        if (!inputs[j])
            continue;
        // The pointer array is full and another line is still to come, so the batch is summed now.
        // Clearing `fresh` makes the next batch add to that sum instead of overwriting it.
        if (m == uint32_t(kMaxLines)) {
            sumLines(out, lines, m, n, fresh);
            fresh = false;
            m = 0;
        }
        lines[m++] = inputs[j];
    }
    sumLines(out, lines, m, n, fresh);
    // Without bus lines the raw sum is returned, even above 1.0. The gain goes back to 1 so that a
    // later limited mix does not start from an old reduction.
    if (busLineCount_.load() == 0) {
        limiterGain_ = 1.0f;
        return samples;
    }
    // Starting at 1.0 keeps the target gain at or below 1, so quiet blocks are never amplified.
    float peak = 1.0f;
    uint32_t i = 0;
#if defined(__SSE2__)
    // max(|x|, peak) keeps peak when x is NaN, as std::max(peak, |x|) does
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 vp = _mm_set1_ps(1.0f);
    for (; i + 4 <= n; i += 4)
        vp = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(out + i), absMask), vp);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, vp);
    for (float l : lanes)
        peak = std::max(peak, l);
#endif
    for (; i < n; ++i)
        peak = std::max(peak, std::fabs(out[i]));
    const float target = 1.0f / peak;
    // The gain drops at once but recovers by at most 0.02 per block. A peak of 2.0 gives a target
    // of 0.5, which applies to that same block; if the next blocks peak at 1.0 or less, the gain
    // goes 0.52, 0.54 and so on, reaching 1.0 after about 25 blocks.
    if (target < limiterGain_)
        limiterGain_ = target;
    else
        limiterGain_ = std::min(limiterGain_ + 0.02f, target);
    for (i = 0; i < n; ++i)
        out[i] *= limiterGain_;
    return samples;
}

// Tags the samples with the generation current at this call, whereas mixDataProc passes the
// generation its row was built under.
int StreamMultipleAudioSyncHandler::mixOutProc(float* samples, uint32_t sampleCount, int64_t pts, AVRational timeBase)
{
    queueOutFrame(samples, sampleCount, pts, timeBase, resetGeneration_.load());
    return 0;
}

// Copies the samples into a new stereo frame and hands it to the output queue, so the caller may
// reuse its buffer at once. When an allocation fails, the block is dropped without a report.
void StreamMultipleAudioSyncHandler::queueOutFrame(float* samples, uint32_t sampleCount, int64_t pts,
                                                   AVRational timeBase, uint64_t generation)
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return;
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = sampleRate_;
    av_channel_layout_from_mask(&f->ch_layout, AV_CH_LAYOUT_STEREO);
    f->nb_samples = int(sampleCount);
    // This allocates plain memory rather than a reference-counted frame buffer, so av_frame_free
    // alone would not release the samples of a queued frame. On failure there are no samples yet,
    // and freeing the frame is enough. The alignment of 1 leaves no padding, so 960 samples take
    // 960 * 2 * 4 = 7680 bytes.
    if (av_samples_alloc(f->data, f->linesize, 2, int(sampleCount), AV_SAMPLE_FMT_FLT, 1) < 0) {
        av_frame_free(&f);
        return;
    }
    std::memcpy(f->data[0], samples, sizeof(float) * 2 * sampleCount);
    f->pts = pts;
    f->time_base = timeBase;
    // Until delivery `opaque` carries the generation; the output thread replaces
    // it with the xrun mark.
    f->opaque = reinterpret_cast<void*>(uintptr_t(generation));
    outQueue_.push(f);
}

// ---------------------------------------------------------------- mix-in

void StreamMultipleAudioSyncHandler::mixInTask()
{
    vnSetThreadName("[AV][mixer mixInTask]");
    qDebug() << "mixInTask start!!!";
    while (running_.load())
        mixInProc();
    qDebug() << "mixInTask over!!!";
}

// Handles one mix request: picks for each used line the chunk that belongs at mixerPts_, or
// silence, and queues the row of them for mixDataProc. It also carries out the RstStateMicIn stage
// of a reset.
void StreamMultipleAudioSyncHandler::mixInProc()
{
    const int32_t state = resetState_.load();
    // A reset moves from thread to thread through resetState_: mixDataProc drains its rows and
    // sets RstStateMicIn, and this branch empties the requests, rows and line queues before it
    // passes on RstStateDataIn. The state must be stored last, since it tells the next stage that
    // the draining is done.
    if (state == RstStateMicIn) {
        qDebug() << "RstStateMicIn";
        bool dummy = false;
        while (requestQueue_.tryPop(dummy)) {
        }
        // Rows built before the reset must not reach the mixer afterwards.
        LineData** r = nullptr;
        // Each queued row was counted in rowsInFlight_ when it was reserved, so each one dropped
        // needs its own finishRow.
        while (rowQueue_.tryPop(r))
            finishRow();
        for (uint32_t s : usedSlots()) {
            if (!lines_[s])
                continue;
            AudioChunk* c = nullptr;
            while (lines_[s]->dataQueue.tryPop(c))
                pool_.give(c);
        }
        resetState_.store(RstStateDataIn);
        return;
    }
    // Another stage of the reset is under way; the short sleep keeps mixInTask from spinning until
    // the state changes.
    if (state != RstStateIdle) {
        sleepMs(1);
        return;
    }
    // The popped value is ignored. A reset also aborts this wait, and such a wake-up is turned
    // away by the state check made under rowMutex_ below.
    const bool req = requestQueue_.waitAndPop();
    (void)req;
    if (!running_.load())
        return;
    const std::set<uint32_t> used = usedSlots();
    if (used.empty() || !mixerStarted_.load())
        return;

    // Without bus lines a request is served only if the output level is below 3 or some line holds
    // more than its safety depth plus one chunks. With a depth of 2 that means at least 4 queued.
    // Otherwise the request is consumed and nothing is mixed; with no levelQuery_ set the output
    // counts as needing data.
    if (busLineCount_.load() == 0) {
        bool outputNeeds = true;
        {
            vn::LockGuard<vn::Mutex> lk(queryMutex_);
            if (levelQuery_)
                outputNeeds = levelQuery_() < 3;
        }
        bool ahead = false;
        for (uint32_t s : used) {
            if (!lines_[s])
                continue;
            const int depth = lines_[s]->type == AUDIO_LINE_NETWORK ? netSafety_.load() : usbSafety_.load();
            if (int(lines_[s]->dataQueue.size()) > depth + 1)
                ahead = true;
        }
        if (!outputNeeds && !ahead)
            return;
    }

    // The generation is read before the state is confirmed idle: a reset that
    // begins after this point leaves the row with the old generation.
    const uint64_t generation = resetGeneration_.load();
    // Wait for a free row: a row still queued for the mixer is never refilled. The row
    // counts as in flight from here, so a ring is not cleared under its blocks.
    {
        vn::UniqueLock lk(rowMutex_);
        // The wait ends when a row is free and nobody holds the rows, or when a stop or reset
        // makes waiting pointless; the test after it tells these cases apart.
        while (!((rowsInFlight_ < kRows && rowHolds_ == 0) || !running_.load() || resetState_.load() != RstStateIdle))
            rowFree_.wait(lk.native());
        if (!running_.load() || resetState_.load() != RstStateIdle)
            return;
        // From here on the reservation must be given back exactly once: by finishRow below if all
        // lines are empty, otherwise by whichever thread takes the row off the queue.
        ++rowsInFlight_;
    }

    const int64_t M = mixerPts_.load();
    const int64_t d = kBlockMs;
    const AVRational tb{tbNum_.load(), tbDen_.load()};
    auto& row = rows_[size_t(nextRow_)];
    bool productive = false;
    std::array<int, kMaxLines> kind{};  // 0 empty, 1 real, 2 silence

    for (uint32_t s : used) {
        if (!lines_[s] || !rings_[s])
            continue;
        LineContext& lc = *lines_[s];
        LineData& ld = *row[s];
        ld.slot = int32_t(s);
        ld.channels = 2;
        ld.pts = M;
        ld.timeBase = tb;
        // Null data marks the line as empty for this row, and generalMixerProc skips null inputs.
        ld.data = nullptr;
        ld.size = 0;
        kind[s] = 0;
        SlotLedger& lg = ledger_[s];
        for (;;) {
            AudioChunk* c = nullptr;
            // Only a chunk with pts at or before M is taken. A later one stays at the front of the
            // queue for a coming row.
            const int got = lc.dataQueue.popIf([M](AudioChunk* const& x) { return x && x->pts <= M; }, c);
            if (got == 0)
                break;  // empty
            if (got == 2) {
                // The front chunk is still in the future.
                ld.data = silence_.data();
                ld.size = blockBytes_;
                kind[s] = 2;
                productive = true;
                break;
            }
            if (!c)
                break;
            // Set before the lateness test, so a pass that finds nothing but late chunks still
            // moves the mix point on.
            productive = true;
            // A chunk may lie up to one block behind the mix point. With M = 1000 and d = 20, a
            // pts of 980 is used while 979 counts as late.
            if (c->pts >= M - d && c->pts <= M + d) {
                lg.tagErrSum += c->pts - M;
                lg.tagErrCount += 1;
                ld.data = c->data;
                ld.size = c->size;
                kind[s] = 1;
                // Only the chunk record goes back to the pool. The row keeps the pointer to the
                // samples, whose ring bytes mixDataProc releases after mixing.
                pool_.give(c);
                break;
            }
            if (c->pts > M + d) {
                qCritical().noquote() << QString("UNEXPECTED: popIf returned data with pts > mixerPts_! chunk->pts=%1 > mixerPts_=%2, Δpts=%3, audioLine=%4")
                                             .arg(c->pts).arg(M).arg(c->pts - M).arg(s);
                pool_.give(c);
                ld.data = silence_.data();
                ld.size = blockBytes_;
                kind[s] = 2;
                break;
            }
            // Late chunk.
            ++lg.lateCount;
            const int64_t now = steadyNow();
            if (lg.lateTimer < 0 || now - lg.lateTimer >= 1000) {
                lg.lateTimer = now;
                qInfo().noquote() << QString("[PTS_TOO_LATE] lineId=%1 | count/sec=%2 | chunk.pts=%3 | mixerPts=%4 | delta=%5ms")
                                         .arg(s).arg(lg.lateCount).arg(c->pts).arg(M).arg(M - c->pts);
                lg.lateCount = 0;
            }
            // The pointer is read first because the chunk must not be touched once the pool has it
            // back.
            const uint8_t* lateData = c->data;
            pool_.give(c);
            lg.lateMs += 20;
            // Only this chunk's bytes: the rows still being mixed hold older ones.
            if (rings_[s]->releaseFragment(lateData) < 0)
                qWarning() << "mix in ringbuf discard failed, something wrong happen !!!  lineId:" << s;
        }
    }

    if (productive) {
        allEmptyRetries_ = 0;
        // The mix point advances by one block per queued row, converted to the time base in use:
        // 20 ms would be 20 units at 1/1000 and 960 at 1/48000. An all-empty pass leaves it where
        // it is.
        mixerPts_.store(M + av_rescale_q(kBlockMs, AVRational{1, 1000}, tb.den > 0 ? tb : AVRational{1, 1000}));
        for (uint32_t s : used) {
            SlotLedger& lg = ledger_[s];
            if (kind[s] == 2)
                lg.silenceMs += 20;
            else if (kind[s] == 1)
                lg.realMs += 20;
            else
                lg.emptyMs += 20;
        }
        const int64_t now = steadyNow();
        if (ledgerTimer_ < 0 || now - ledgerTimer_ >= 2000) {
            ledgerTimer_ = now;
            for (uint32_t s : used) {
                SlotLedger& lg = ledger_[s];
                qInfo().noquote() << QString("[LEDGER_MIX] lineId=%1 | real=%2ms | silence=%3ms | empty=%4ms | tooLateDrop=%5ms | tagErr=%6ms/%7 | mixerPts=%8 | linePts=%9 | dataQueue=%10")
                                         .arg(s).arg(lg.realMs).arg(lg.silenceMs).arg(lg.emptyMs).arg(lg.lateMs)
                                         .arg(lg.tagErrCount ? lg.tagErrSum / lg.tagErrCount : 0)
                                         .arg(lg.tagErrCount).arg(mixerPts_.load())
                                         .arg(lines_[s] ? lines_[s]->linePts.load() : 0)
                                         .arg(lines_[s] ? lines_[s]->dataQueue.size() : 0);
                // Only the tag error starts afresh after each report; the millisecond figures keep
                // growing as running totals.
                lg.tagErrSum = lg.tagErrCount = 0;
            }
        }
        // The generation must be in place before the push, because mixDataProc compares it as soon
        // as it has the row.
        rowGeneration_[size_t(nextRow_)] = generation;
        rowQueue_.push(row.data());
        nextRow_ = (nextRow_ + 1) % kRows;
        return;
    }

    // Nothing was found, so the reserved row is returned and nextRow_ stays put; the next pass
    // fills the same row again.
    finishRow();
    ++allEmptyPerSec_;
    ++allEmptyRetries_;
    const int64_t now = steadyNow();
    if (allEmptyTimer_ < 0 || now - allEmptyTimer_ >= 1000) {
        allEmptyTimer_ = now;
        qDebug().noquote() << QString("[MIXIN_ALL_EMPTY] All channels empty, return request | count/sec=%1 | mixerPts=%2 | requestQueue=%3 | retry=%4")
                                  .arg(allEmptyPerSec_).arg(M).arg(requestQueue_.size()).arg(allEmptyRetries_);
        allEmptyPerSec_ = 0;
    }
    // The first ten empty passes in a row put the request back and wait 2 ms each, about 20 ms in
    // total. The eleventh drops the request and restarts the count.
    if (allEmptyRetries_ >= 11) {
        allEmptyRetries_ = 0;
        qWarning() << "[MIXIN_ALL_EMPTY] All channels empty, retry 10 times and failed!";
    } else {
        requestQueue_.push(true);
        sleepMs(2);
    }
}

// ---------------------------------------------------------------- mixing

void StreamMultipleAudioSyncHandler::finishRow()
{
    vn::LockGuard<vn::Mutex> lk(rowMutex_);
    if (rowsInFlight_ > 0)
        --rowsInFlight_;
    // mixInProc and holdRows wait on the same condition for different things, so all waiters are
    // woken and each tests its own.
    rowFree_.notify_all();
}

// Raising the hold count first stops mixInProc from reserving further rows, so the wait for those
// in flight can end; rowsAbandoned_ cuts it short. Holds are counted, and each needs its
// releaseRows. The mixing thread must not call this while it has a row, as it would wait for
// itself.
void StreamMultipleAudioSyncHandler::holdRows()
{
    vn::UniqueLock lk(rowMutex_);
    ++rowHolds_;
    while (rowsInFlight_ > 0 && !rowsAbandoned_)
        rowFree_.wait(lk.native());
}

void StreamMultipleAudioSyncHandler::releaseRows()
{
    vn::LockGuard<vn::Mutex> lk(rowMutex_);
    if (rowHolds_ > 0)
        --rowHolds_;
    rowFree_.notify_all();
}

void StreamMultipleAudioSyncHandler::mixProcTask()
{
    vnSetThreadName("[AV][mixer mixProcTask]");
    qDebug() << "mixProcTask start!!!";
    while (running_.load())
        mixDataProc();
    qDebug() << "mixProcTask over!!!";
}

// Mixes one row and queues the result. Each path that took a row calls finishRow, since a missed
// call would use up a row for good and leave holdRows waiting.
void StreamMultipleAudioSyncHandler::mixDataProc()
{
    LineData** row = rowQueue_.waitAndPop();
    const int32_t state = resetState_.load();
    if (state == RstStateMixProc) {
        if (row)
            finishRow();
        LineData** r = nullptr;
        while (rowQueue_.tryPop(r))
            finishRow();
        // The new state is stored before the wait is aborted, so mixInProc finds RstStateMicIn
        // when it next looks.
        resetState_.store(RstStateMicIn);
        requestQueue_.abortWait();
        sleepMs(1);
        return;
    }
    if (state != RstStateIdle) {
        if (row)
            finishRow();
        sleepMs(1);
        return;
    }
    if (!row)
        return;
    // A row built before the latest reset is stale.
    size_t rowIndex = kRows;
    // The queue carries only a pointer, so the row's index, needed for its generation, is found by
    // comparing addresses. kRows stands for not found.
    for (size_t r = 0; r < kRows; ++r)
        if (rows_[r].data() == row)
            rowIndex = r;
    if (rowIndex == kRows || rowGeneration_[rowIndex] != resetGeneration_.load()) {
        finishRow();
        return;
    }

    if (mixBuffer_.size() != size_t(blockBytes_ / sizeof(float)))
        mixBuffer_.assign(blockBytes_ / sizeof(float), 0.0f);
    // Slots not in use stay null and are skipped by the general mixer; the index is the slot
    // number.
    std::array<float*, kMaxLines> inputs{};
    int64_t pts = 0;
    AVRational tb{1, 1000};
    const std::set<uint32_t> used = usedSlots();
    const int ref = refLine_.load();
    for (uint32_t s : used) {
        LineData* ld = row[s];
        inputs[s] = reinterpret_cast<float*>(ld->data);
        // The output frame takes its time from the reference line. If that line is not in use, pts
        // stays 0 in a 1/1000 time base.
        if (int(s) == ref) {
            pts = ld->pts;
            tb = ld->timeBase;
        }
    }
    const uint32_t cap = uint32_t(slotCapacity_.load());
    MixerFn ai;
    // The function is copied under the lock and called after it is released, so replacing aiMixer_
    // does not wait for a mix. If none is set, the general mixer does the work.
    if (activeMixerType_.load() == MIXER_AI) {
        vn::LockGuard<vn::Mutex> lk(aiMutex_);
        ai = aiMixer_;
    }
    if (ai) {
        ai(mixBuffer_.data(), inputs.data(), cap, 2, samplesPerBlock_);
        pts -= 80;
    } else {
        generalMixerProc(mixBuffer_.data(), inputs.data(), cap, 2, samplesPerBlock_);
    }
    // A reset may begin while this block is mixed, after the output queue was
    // emptied: the row's generation keeps the block from being delivered after it.
    queueOutFrame(mixBuffer_.data(), samplesPerBlock_, pts, tb, rowGeneration_[rowIndex]);

    // The ring bytes are released only now because the mixer read straight from them. The shared
    // silence block belongs to no ring and is skipped.
    for (uint32_t s : used) {
        LineData* ld = row[s];
        if (!ld->data || ld->data == silence_.data() || !rings_[s])
            continue;
        Ringbuf& ring = *rings_[s];
        const unsigned fs = ring.getFrameSize();
        if (fs && ld->size % fs != 0)
            qWarning() << "data not alian with frameSize lineData->size: " << ld->size << "getFrameSize" << fs;
        if (ring.getOutPtr(ld->size) && ring.releaseFragment(ld->data) < 0)
            qWarning() << "mix data ringbuf discard failed, something wrong happen !!!  lineId:" << s;
    }
    // This comes after the ring release, so once holdRows sees no rows in flight, no mix is still
    // using the rings.
    finishRow();
}

// ---------------------------------------------------------------- output

void StreamMultipleAudioSyncHandler::mixOutTask()
{
    vnSetThreadName("[AV][mixer mixOutTask]");
    qDebug() << "mixOutTask start!!!";
    while (running_.load()) {
        AVFrame* f = outQueue_.waitAndPop();
        if (!f)
            continue;
        // Frames are dropped during a reset or stop, and so are frames whose generation is no
        // longer current.
        if (resetState_.load() != RstStateIdle || !running_.load() ||
            uint64_t(reinterpret_cast<uintptr_t>(f->opaque)) != resetGeneration_.load()) {
            freeOutFrame(f);
            continue;
        }
        // The mark is taken and cleared in one step, and only by a frame that will be delivered,
        // so a dropped frame does not use it up.
        f->opaque = reinterpret_cast<void*>(intptr_t(xrunMark_.exchange(false) ? 1 : 0));
        {
            vn::LockGuard<vn::Mutex> lk(callbackMutex_);
            // The frame is freed as soon as the callback returns, so the callback must copy what
            // it wants to keep. callbackMutex_ is held throughout the call.
            if (callback_)
                callback_(f);
        }
        freeOutFrame(f);
    }
    qDebug() << "mixOutTask over!!!";
}
