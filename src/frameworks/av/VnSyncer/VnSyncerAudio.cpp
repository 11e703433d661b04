// Audio side of the syncer: intake into the FIFO, silence for holes and stalls, and
// the send thread that drains the FIFO into the shared encoder.
#include "VnEncoder.h"
#include "VnFFmpegHelper.h"
#include "VnMuxer.h"
#include "VnSyncer.h"
#include "VnThreadName.h"

#include <algorithm>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Shared by all syncers: the recorder and the pusher feed from different threads.
std::atomic<uint64_t> g_audioDiagCounter{0};
// Both counters run across all syncers in the process, so the [LEAD-HOLE] lines show the first 5
// accepted frames and first 12 output chunks overall, not those of each syncer.
std::atomic<uint64_t> g_leadHoleFrames{0};
std::atomic<uint64_t> g_leadHoleChunks{0};

constexpr int kAudioDiagPeriod = 25;
// Upper bound for one head or gap fill. In runGapRules the part of a gap beyond it is booked in
// capLeakMs_ and not written.
constexpr int64_t kFillCapMs = 1500;
constexpr int64_t kAvDeltaCapMs = 200;
constexpr int64_t kLedgerPeriodMs = 2000;
constexpr int64_t kHeadWindowMs = 3000;
constexpr int64_t kAudioTimeoutMs = 1500;
constexpr int64_t kHeadGraceMs = 300;
constexpr int64_t kTimeoutFillMs = 1000;
constexpr int64_t kRebuildWindowMs = 4999;

// Sample count to ms at 48 kHz, halves away from zero.
int64_t frameDurMs(int64_t samples)
{
    // 1024 samples are 21.33 ms and give 21; 1000 samples are 20.83 ms and also give 21.
    // acceptAudioFrame tracks the error this leaves in roundErrUs_.
    return av_rescale_rnd(samples, 1, 48, AV_ROUND_NEAR_INF);
}

std::string s(int64_t v)
{
    return std::to_string(v);
}

}  // namespace

// ---- Intake ----

void VnSyncer::pushAudioFrame(AVFrame* frame) VN_NO_THREAD_SAFETY_ANALYSIS
{
    // Takes ownership of the frame: from here on it is freed, parked in preRoll_, or handed to
    // acceptAudioFrame, which frees it on each of its paths. The caller must not touch it
    // afterwards.
    if (!frame)
        return;
    const int64_t pts = frame->pts;
    const int64_t nb = frame->nb_samples;
    const int64_t arrival = clock_.nowMs();
    const int64_t wallNow = wallMs();
    // Frame pts are compared directly with wall-clock milliseconds, so the difference is the age
    // of the sound on arrival.
    if (pts > 0)
        audioInstLatencyMs_ = wallNow - pts;
    ++audioInFrames_;
    audioInSamples_ += nb;
    if (firstFrameSamples_ < 0)
        firstFrameSamples_ = nb;
    else if (nb != firstFrameSamples_)
        ++audioInOddCnt_;
    // Repeated pts are only counted here; the drop itself happens in acceptAudioFrame, against the
    // last accepted pts.
    if (pts == prevAudioPts_)
        ++audioInDupCnt_;
    prevAudioPts_ = pts;
    if (prevArrivalMs_ >= 0) {
        const int64_t gap = arrival - prevArrivalMs_;
        if (aGapMin_ < 0 || gap < aGapMin_)
            aGapMin_ = gap;
        if (gap > aGapMax_)
            aGapMax_ = gap;
    }
    prevArrivalMs_ = arrival;

    // Zero can't be let through as a timestamp: audioPtsOriginPre_, dupRing_ and fwdDropRing_ all
    // use 0 to mean "nothing here".
    if (pts == 0) {
        log("pushAudioFrame pts = 0");
        av_frame_free(&frame);
        return;
    }
    if (++g_audioDiagCounter % kAudioDiagPeriod == 0)
        log("[DIAG_AVWALL][A] wallMs=" + s(wallNow) + ", recvPts=" + s(pts) + ", dWall=" + s(wallNow - pts));
    if (!audioFirstEventSent_) {
        audioFirstEventSent_ = true;
        onPusherEvent("", PUSHER_EVENT_AUDIO_FIRST_RECV, 0);
    }

    vn::UniqueLock lock(audioMtx_);
    if (sharedOrigin() && audioEnable_ && started_ && sendRunning_ && videoPtsFirst_ == 0) {
        // Sound from before the first picture waits for it: its part from the picture on
        // belongs to the output.
        preRoll_.push_back(frame);
        // The pre-roll is bounded both by frame count and by its span up to the newest pts, and
        // the oldest sound goes first.
        while (preRoll_.size() > kPreRollFrames || pts - preRoll_.front()->pts > kPreRollMs) {
            av_frame_free(&preRoll_.front());
            preRoll_.pop_front();
        }
        return;
    }
    // Frames parked before the first picture go ahead of the current one, in arrival order.
    // Swapping empties preRoll_ in one step, so no frame can be handed over twice.
    std::deque<AVFrame*> waiting;
    waiting.swap(preRoll_);
    waiting.push_back(frame);
    for (AVFrame* f : waiting)
        acceptAudioFrame(f, wallNow);
}

// Cuts the first ms of a packed frame in place. False means the cut would take the whole frame,
// which is left unchanged for the caller to drop; true is also returned, with the frame untouched,
// when its layout or format can't be cut this way. At 48000 Hz, 10 ms off 1024 samples removes
// 480, leaves 544 and moves pts by 10; 100 ms asks for 4800 and returns false.
bool VnSyncer::trimAudioHead(AVFrame* frame, int64_t ms)
{
    if (frame->sample_rate <= 0 || frame->format != inSampleFmt_ || frame->ch_layout.nb_channels <= 0 ||
        av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)))
        return true;
    const int64_t cut = ms * frame->sample_rate / 1000;
    if (cut >= frame->nb_samples)
        return false;
    const int bytes =
        av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format)) * frame->ch_layout.nb_channels;
    // Only the data pointer moves. The buffer reference of the frame still covers the whole
    // allocation, so av_frame_free releases it as usual.
    frame->data[0] += cut * bytes;
    frame->nb_samples -= int(cut);
    frame->pts += ms;
    return true;
}

// Runs with audioMtx_ held and owns the frame. The order matters: trim, gate, drop early or late
// frames, set the baseline, fill gaps, and only then write, because each step relies on the pts
// and counters left by the one before.
void VnSyncer::acceptAudioFrame(AVFrame* frame, int64_t wallNow)
{
    // The result can be ignored: a frame wholly before the picture keeps its old pts and is freed
    // by the pts test further down.
    if (sharedOrigin() && videoPtsFirst_ > 0 && frame->pts < videoPtsFirst_)
        // The samples before the first picture are not the output's.
        trimAudioHead(frame, videoPtsFirst_ - frame->pts);
    // Applies only until the first real samples are written. With silence written up to 500 ms and
    // a sound that belongs at 490, over is 10 and the first 10 ms are cut; a frame lying wholly
    // under the silence is dropped.
    if (sharedOrigin() && baselineSet_ && realSamples_ == 0) {
        // Silence already stands for the start of this sound: the sound keeps its own time.
        const int64_t over = audioEndMs_ - (frame->pts - audioPtsBegin_);
        if (over > 0 && !trimAudioHead(frame, over)) {
            av_frame_free(&frame);
            return;
        }
    }
    const int64_t pts = frame->pts;
    const int64_t nb = frame->nb_samples;
    if (!audioEnable_ || !started_ || !sendRunning_ || videoPtsFirst_ == 0 || pts < videoPtsFirst_) {
        av_frame_free(&frame);
        return;
    }
    if (!anchor0Logged_) {
        anchor0Logged_ = true;
        // Age is wall time minus pts for each stream. A vAge of -1 stands for an unknown video
        // age, and the skew is then logged as 0.
        const int64_t aAge = wallNow - pts;
        const int64_t vAge = (firstVideoWallMs_ > 0 && videoPtsFirst_ > 0) ? firstVideoWallMs_ - videoPtsFirst_ : -1;
        log("[ANCHOR0] aPts0=" + s(pts) + ", aWall0=" + s(wallNow) + ", vPts0=" + s(videoPtsFirst_) +
            ", vWall0=" + s(firstVideoWallMs_) + ", aAge0=" + s(aAge) + "ms, vAge0=" + s(vAge) +
            "ms, skew0=" + s(vAge < 0 ? 0 : aAge - vAge) + "ms");
    }
    const int64_t dur = frameDurMs(nb);
    // Half a frame is the tolerance below which runGapRules doesn't regard a distance as a gap.
    const int64_t half = dur / 2;
    if (audioPtsOriginPre_ > 0) {
        const int64_t delta = pts - audioPtsOriginPre_;
        // Only logs; whether the frame is dropped is decided by the fwdGap test below.
        if (delta > dur + dur / 2 && delta <= 150) {
            log("[OOO-SYNCIN] fwd jump pts=" + s(pts) + ", originPre=" + s(audioPtsOriginPre_) + ", delta=" + s(delta) +
                "ms, expect=" + s(dur) + "ms");
        }
        // Looks for a frame that was dropped as too early and has now come back within 5 ms of its
        // old pts. The slot is cleared so that one drop is confirmed only once.
        for (auto& slot : fwdDropRing_) {
            if (slot != 0 && std::llabs(slot - pts) <= 5) {
                log("[FWD-CONFIRM] dropped-early pts=" + s(slot) + " re-arrived as pts=" + s(pts) +
                    " -> duplicate confirmed, zero content loss");
                slot = 0;
                break;
            }
        }
        // A jump of more than one frame but under 121 ms is dropped at most twice in a row. With
        // dur 21, last pts 1000 and a streak of 0, pts 1063 gives fwdGap 42 and is dropped, 1084
        // gives 63 and is dropped, and 1105 gives 84 but passes because the streak is now 2.
        // audioPtsOriginPre_ stays put during the drops, so the gap is measured from the last
        // accepted frame.
        const int64_t fwdGap = pts - (audioPtsOriginPre_ + dur);
        if (fwdGap > dur && fwdGap < 121 && fwdJumpStreak_ <= 1) {
            ++fwdJumpStreak_;
            log("[FWD-JUMP] early frame dropped (suspected out-of-order dup), pts=" + s(pts) +
                ", originPre=" + s(audioPtsOriginPre_) + ", fwdGap=+" + s(fwdGap) + "ms, streak=" + s(fwdJumpStreak_));
            fwdDropRing_[fwdDropNext_] = pts;
            fwdDropNext_ = (fwdDropNext_ + 1) % fwdDropRing_.size();
            ++fwdDropCnt_;
            fwdDropMs_ += fwdGap;
            av_frame_free(&frame);
            return;
        }
        // Only a frame that follows on closely ends the streak, so a lasting jump can't start a
        // new round of drops.
        if (fwdGap <= dur)
            fwdJumpStreak_ = 0;
    }
    // Anything not later than the last accepted pts is dropped. That includes sound arriving for a
    // time audioCheckFunc has already covered with silence, since it advances audioPtsOriginPre_
    // by its fill.
    if (pts <= audioPtsOriginPre_) {
        log("pushAudioFrame drop manually, audioPtsOriginPre_:" + s(audioPtsOriginPre_) + ", ptsCur:" + s(pts));
        dropBackMs_ += dur;
        ++dropBackCnt_;
        bool found = false;
        // A pts found among recently accepted ones was a repeat and costs nothing; one not found
        // was real sound, and its duration is booked as lost.
        for (int64_t p : dupRing_)
            found = found || (p != 0 && p == pts);
        if (found) {
            ++dupHits_;
        } else {
            ++dupMisses_;
            dupMissMs_ += dur;
            log("[DUPRING] genuine late frame killed (not a dup): pts=" + s(pts) +
                ", originPre=" + s(audioPtsOriginPre_) + ", back=" + s(audioPtsOriginPre_ - pts) +
                "ms, lost=" + s(dur) + "ms, missTotal=" + s(dupMissMs_) + "ms");
        }
        av_frame_free(&frame);
        return;
    }

    if (!audioAcceptedEventSent_) {
        audioAcceptedEventSent_ = true;
        onPusherEventRaw("", PUSHER_EVENT_AUDIO_FIRST_ACCEPTED, 0);
    }
    // The added 1 keeps the value apart from 0, which audioCheckFunc reads as "nothing active
    // yet"; it subtracts the 1 again when it measures the timeout.
    audioLastActiveTime_ = clock_.nowMs() + 1;
    if (!baselineSet_) {
        establishAudioBaseline(pts);
        // The second pass finds baselineSet_ true and realSamples_ 0, so the trim at the top
        // applies and the baseline isn't set again. The recursion therefore goes one level deep.
        if (sharedOrigin() && pts - audioPtsBegin_ < audioEndMs_) {
            // The head silence outran the sound: its first samples go under it.
            acceptAudioFrame(frame, wallNow);
            return;
        }
    }
    // Position of the frame on the output's timeline in ms, directly comparable with audioEndMs_,
    // the end of what has been written.
    const int64_t rebased = pts - audioPtsBegin_;
    const uint64_t n = ++g_leadHoleFrames;
    if (n <= 5) {
        log("[LEAD-HOLE] aFrame#" + std::to_string(n) + " adjPts=" + s(rebased) + " begin=" + s(audioPtsBegin_) +
            " writeEnd=" + s(audioEndMs_));
    }
    // Error in microseconds from rounding dur to whole ms: 1024 samples give 21000 - 21333 = -333,
    // while 960 samples give exactly 0.
    const int64_t term = dur * 1000 - nb * 1000000 / 48000;
    roundErrUs_ += term;
    (term > 0 ? roundPos_ : term < 0 ? roundNeg_ : roundZero_)++;
    if (nbSmpMin_ == 0 || nb < nbSmpMin_)
        nbSmpMin_ = nb;
    if (nb > nbSmpMax_)
        nbSmpMax_ = nb;

    // Silence has to enter the FIFO before the frame it precedes. The exchange consumes the xrun
    // flag, so one xrun influences one accepted frame. audioEndMs_ still holds the old end here
    // and catches up after the write below.
    const int64_t filled = runGapRules(xrunPending_.exchange(false), rebased, dur, half);
    if (anchorHeadActive_ && !anchorHeadDone_) {
        anchorHeadFillMs_ += filled;
        const int64_t elapsed = clock_.nowMs() - anchorStartMs_;
        // After 3000 ms the video-anchored head is judged once: a remaining distance within 20 ms
        // either way is logged as ok. Nothing is corrected here.
        if (elapsed >= kHeadWindowMs) {
            anchorHeadDone_ = true;
            const int64_t residual = rebased - audioEndMs_;
            log(std::string("[VN-REC-ANCHOR] head window ") + (residual >= -20 && residual <= 20 ? "ok" : "MISMATCH") +
                ": skewMs=" + s(anchorSkewMs_) + " headFillMs=" + s(anchorHeadFillMs_) +
                " residualGapMs=" + s(residual) + " rectifyStreak=" + s(wobbleStreak_) + " windowMs=" + s(elapsed));
        }
    }
    audioPtsOriginPre_ = pts;
    dupRing_[dupNext_] = pts;
    dupNext_ = (dupNext_ + 1) % dupRing_.size();
    writeToAudioFifo(frame);
    // Derived from the total sample count, silence included, so rounding doesn't add up: three
    // frames of 1024 at 48000 Hz end at 64 ms, whereas adding 21 three times would give 63.
    if (outSampleRate_ > 0)
        audioEndMs_ = fifoWriteSamples_ * 1000 / outSampleRate_;
    unfilledMs_ = rebased + dur - audioEndMs_;
    audioRealMs_ += dur;
    realSamples_ += nb;
    if (firstRebasedPts_ < 0) {
        firstRebasedPts_ = rebased;
        firstAcceptMs_ = clock_.nowMs();
    }
    if (lastLedgerMs_ < 0 || clock_.nowMs() - lastLedgerMs_ >= kLedgerPeriodMs) {
        lastLedgerMs_ = clock_.nowMs();
        audioLedgerLine(rebased);
    }
    audioCv_.notify_one();
    // The FIFO write has copied the samples, so the frame is no longer needed.
    av_frame_free(&frame);
    ++recvAudioFrames_;
}

// Chooses which pts counts as zero on the output's timeline, once, at the first accepted frame.
// With a shared origin the distance to the first picture is filled here; when anchored to video it
// is left to runGapRules; otherwise the sound starts at its own first pts.
void VnSyncer::establishAudioBaseline(int64_t pts)
{
    baselineSet_ = true;
    if (sharedOrigin()) {
        const int64_t skew = pts - videoPtsFirst_;
        // Silence that audioCheckFunc has already written counts towards the head. With the first
        // picture at 1000, sound at 1400 and nothing written, 400 ms are added and the zero point
        // is 1000. With sound at 3000 the fill stops at 1500, and the zero point becomes 3000 -
        // 1500 = 1500.
        int64_t head = skew - audioEndMs_;
        if (head > 0) {
            head = std::min(head, kFillCapMs);
            if (writeSilenceToAudioFifo(head))
                audioEndMs_ += head;
        }
        // A sound later than the cap keeps its distance; one that the head silence outran
        // still starts at its own time after the first picture.
        audioPtsBegin_ = std::max(pts - audioEndMs_, videoPtsFirst_);
        log("[VNTP-REC-ORIGIN] skewMs=" + s(skew) + " audioStartMs=" + s(audioEndMs_) +
            " headSilenceMs=" + s(fillHeadMs_) + " videoPts=" + s(videoPtsFirst_) + " audioPts=" + s(pts));
    } else if (recAnchorVideo_ && videoPtsFirst_ > 0 && pts >= videoPtsFirst_) {
        // The first frame's rebased pts now equals the skew, which runGapRules sees as a gap. Its
        // fills are summed in anchorHeadFillMs_ for comparison with anchorSkewMs_ when the head
        // window closes.
        audioPtsBegin_ = videoPtsFirst_;
        anchorHeadActive_ = true;
        anchorSkewMs_ = pts - videoPtsFirst_;
        anchorStartMs_ = clock_.nowMs();
        log("[VN-REC-ANCHOR] mode=video vFirstPts=" + s(videoPtsFirst_) + " aFirstPts=" + s(pts) +
            " skewMs=" + s(anchorSkewMs_) + " expectHeadFillMs=" + s(anchorSkewMs_));
    } else {
        // Reached when anchoring was asked for but there is no first picture yet, or the sound is
        // older than it.
        if (recAnchorVideo_) {
            ++anchorFallbackCount_;
            log("[VN-REC-ANCHOR] mode=video requested, fallback own-first: vFirstPts=" + s(videoPtsFirst_) +
                " aFirstPts=" + s(pts) + " cnt=" + s(anchorFallbackCount_));
        }
        audioPtsBegin_ = pts;
        log("[REC-ALIGN] audio baseline=own first pts=" + s(pts) + " (video-anchored base disabled)");
    }
    if (videoPtsFirst_ > 0) {
        const int64_t predLag = sharedOrigin() ? videoPtsFirst_ - audioPtsBegin_ : videoPtsFirst_ - pts;
        log("[REC-BASELINE] vFirstPts=" + s(videoPtsFirst_) + " aFirstPts=" + s(pts) +
            " skewMs=" + s(pts - videoPtsFirst_) + " predLagMs=" + s(predLag));
    }
    audioPtsFirst_ = pts;
}

void VnSyncer::audioLedgerLine(int64_t pts)
{
    // Only reads state and logs it. The pts argument is already rebased, and firstRebasedPts_
    // takes it back to the first accepted frame.
    const int64_t vElapsed = videoPtsRecvPre_ - videoPtsFirst_;
    // Nominal play time of the pictures sent: 90 frames at 30 fps are 3000 ms. The test on fps_
    // avoids a division by zero.
    const int64_t vFrm = fps_ < 1 ? 0 : sentVideoFrames_.load() * 1000 / fps_;
    const int64_t fifoLvl = audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
    log("[LEDGER_SYNC] vElapsed=" + s(vElapsed) + "ms, aEnd=" + s(audioEndMs_) +
        "ms, lag(v-a)=" + s(vElapsed - audioEndMs_) + "ms, real=" + s(audioRealMs_) + "ms, fillXrun=" + s(fillXrunMs_) +
        "ms, fillAvDelta=" + s(fillAvDeltaMs_) + "ms, fillMidGap=" + s(fillMidGapMs_) +
        "ms, fillTimeout=" + s(fillTimeoutMs_) + "ms, capLeak=" + s(capLeakMs_) + "ms, dropBack=" + s(dropBackMs_) +
        "ms/" + s(dropBackCnt_) + "cnt, unfilled=" + s(unfilledMs_) + "ms, avdCapSkip=" + s(avdCapSkipMs_) + "ms/" +
        s(avdCapSkipCnt_) + "cnt, avdRbSup=" + s(avdRbSupMs_) + "ms/" + s(avdRbSupCnt_) +
        "cnt, rectify=" + s(rectifyMs_) + "ms/" + s(rectifyCnt_) + "cnt, aPts=" + s(pts - firstRebasedPts_) +
        "ms, vFrm=" + s(vFrm) + "ms, wall=" + s(clock_.nowMs() - firstAcceptMs_) + "ms, vInst=" + s(videoLatencyMs_) +
        "ms, aInst=" + s(audioInstLatencyMs_) + "ms, vSplice=" + s(videoMicroSpliceCnt_.load()) +
        ", vDupSkip=" + s(videoDupPtsSkipCnt_.load()) + ", aIn=" + s(ms48(audioInSamples_)) + "ms/" +
        s(audioInFrames_) + "f, aOut=" + s(ms48(audioOutSamples_)) + "ms, aInDup=" + s(audioInDupCnt_) +
        "cnt, aInOdd=" + s(audioInOddCnt_) + "cnt, fifoWReal=" + s(ms48(fifoWriteRealSamples_)) + "ms, fifoWSil=" +
        s(ms48(fifoWriteSilenceSamples_)) + "ms, fifoDrain=" + s(fifoDrainMs_) + "ms, fwdDrop=" + s(fwdDropMs_) +
        "ms/" + s(fwdDropCnt_) + "cnt, realSmp=" + s(ms48(realSamples_)) + "ms, roundErr=" + s(roundErrUs_ / 1000) +
        "ms(" + s(roundErrUs_) + "us)/pos " + s(roundPos_) + "/neg " + s(roundNeg_) + "/zero " + s(roundZero_) +
        ", nbSmp=" + s(nbSmpMin_) + ".." + s(nbSmpMax_) + ", wrSmp=" + s(ms48(fifoWriteSamples_)) +
        "ms, dup=" + s(dupHits_) + "hit/" + s(dupMisses_) + "miss/" + s(dupMissMs_) +
        "ms, fifoLvl=" + s(ms48(fifoLvl)) + "ms, aGap=" + s(aGapMin_ < 0 ? 0 : aGapMin_) + ".." + s(aGapMax_) + "ms");
}

// Pops whole output frames until `needed` samples fit; a single pop is not enough
// for frames above 1024 samples, and the FIFO would grow instead.
bool VnSyncer::makeFifoRoom(int64_t needed)
{
    // The oldest sound is sacrificed for the newest. False means no room could be made, either
    // because less than one output frame is left to pop or because the buffer could not grow.
    int64_t space = audioFifoLimit() - av_audio_fifo_size(audioFifo_);
    while (space < needed) {
        log("========Audio dropped frame!" + s(audioDropCnt_));
        ++audioDropCnt_;
        log("Pop before push, space:" + s(space));
        if (av_audio_fifo_size(audioFifo_) < frameSize_ || av_audio_fifo_drain(audioFifo_, frameSize_) < 0) {
            log("av_audio_fifo_drain failed, dstNbSamples_:" + s(frameSize_));
            return false;
        }
        // Popped samples count as written although they never reach the encoder. In counter mode
        // the next frame's pts therefore skips them, and later sound keeps its place in time
        // instead of sliding forward.
        audioWriteNbSamples_ += frameSize_;
        fifoDrainMs_ += ms48(frameSize_);
        space = audioFifoLimit() - av_audio_fifo_size(audioFifo_);
    }
    return growAudioFifo(needed);
}

// Doubles the buffer until `needed` more samples fit, never beyond the limit; FFmpeg's
// own growth on write would go past it.
bool VnSyncer::growAudioFifo(int64_t needed)
{
    const int held = av_audio_fifo_size(audioFifo_);
    // Held plus free samples is the current capacity. With capacity 4096, 4000 held and 1024
    // needed, the request is max(5024, 8192) = 8192, cut to the limit if that is lower.
    const int room = held + av_audio_fifo_space(audioFifo_);
    if (held + needed <= room)
        return true;
    const int64_t want = std::min<int64_t>(audioFifoLimit(), std::max<int64_t>(held + needed, int64_t(room) * 2));
    if (held + needed > want || av_audio_fifo_realloc(audioFifo_, int(want)) < 0) {
        log("av_audio_fifo_realloc failed, samples:" + s(want));
        return false;
    }
    return true;
}

bool VnSyncer::writeToAudioFifo(AVFrame* frame)
{
    if (!audioFifo_ || !makeFifoRoom(frame->nb_samples))
        return false;
    const int written = av_audio_fifo_write(audioFifo_, reinterpret_cast<void**>(frame->data), frame->nb_samples);
    if (written > 0) {
        // fifoWriteSamples_ is the basis of audioEndMs_, so it must grow by what was really
        // written, for real sound and silence alike.
        fifoWriteSamples_ += written;
        fifoWriteRealSamples_ += written;
    }
    if (written == frame->nb_samples) {
        audioCv_.notify_one();
        return true;
    }
    log("nbsamples != frame->nb_samples");
    return false;
}

bool VnSyncer::writeSilenceToAudioFifo(int64_t ms)
{
    if (!audioFifo_)
        return false;
    // Writes ms of silence in pieces of at most frameSize_, since silenceBuf_ is reused for each
    // piece and has to hold that many samples. 100 ms at 48000 Hz are 4800 samples: with a frame
    // size of 1024, four full pieces and one of 704.
    const int64_t total = ms * inSampleRate_ / 1000;
    int64_t remaining = total;
    int64_t written = 0;
    while (remaining > 0) {
        const int chunk = static_cast<int>(std::min<int64_t>(remaining, frameSize_));
        // On an early return the pieces already written remain in the FIFO and in
        // fifoWriteSamples_, so an end computed from that counter still matches the buffer.
        // silenceSamplesCnt_ counts complete fills only.
        if (!makeFifoRoom(chunk))
            return false;
        void* planes[1] = {silenceBuf_[0]};
        const int w = av_audio_fifo_write(audioFifo_, planes, chunk);
        if (w > 0) {
            fifoWriteSamples_ += w;
            fifoWriteSilenceSamples_ += w;
            written += w;
        }
        remaining -= chunk;
    }
    if (written == total) {
        silenceSamplesCnt_ += total;
        return true;
    }
    log("nbsamples != frame->nb_samples");
    return false;
}

// ---- Gap filling ----

int64_t VnSyncer::runGapRules(bool xrun, int64_t pts, int64_t dur, int64_t half)
{
    (void)dur;
    // Decides how much silence goes before the current frame, writes it and returns its length in
    // ms. It leaves audioEndMs_ alone; acceptAudioFrame recomputes it from the sample count once
    // the frame is written too.
    const int64_t end = audioEndMs_;
    if (xrun) {
        const int64_t vElapsed = videoPtsRecvPre_ - videoPtsFirst_;
        const int64_t aElapsed = audioPtsFirst_ > 0 ? audioPtsOriginPre_ - audioPtsFirst_ : 0;
        const int64_t avDelta = vElapsed - aElapsed;
        // A real hole in the pts takes precedence over the drift between video and audio, which is
        // then only logged.
        if (end + half < pts) {
            const int64_t gap = pts - end;
            log("xrun actual-gap fill: audioDelay:" + s(gap) + ", ptsCur:" + s(pts) + ", ptsPre:" + s(end) +
                " (avDelta=" + s(avDelta) + "ms ignored)");
            // Capped like the mid-gap fill: a jump of many seconds would otherwise replace
            // the buffered audio with silence; the rest stays a hole for the next frames.
            const int64_t fillMs = std::min(gap, kFillCapMs);
            // A gap of 4000 ms writes 1500 and books 2500 as leak.
            writeSilenceToAudioFifo(fillMs);
            fillXrunMs_ += fillMs;
            if (gap > kFillCapMs) {
                capLeakMs_ += gap - kFillCapMs;
                log("[LEDGER_SYNC] CAP_UNDERFILL gap=" + s(gap) + "ms, filled=" + s(fillMs) +
                    "ms, leak=" + s(gap - kFillCapMs) + "ms, capLeakTotal=" + s(capLeakMs_) + "ms");
            }
            return fillMs;
        }
        // For 4999 ms after a rebuild starts, a video lead is recorded but not filled with
        // silence.
        if (rebuildWindowStartMs_ > 0 && clock_.nowMs() - rebuildWindowStartMs_ <= kRebuildWindowMs &&
            videoPtsFirst_ > 0 && vElapsed > 0 && avDelta > half) {
            log("[LEDGER_SYNC] AVDELTA_REBUILD_SUPPRESS avDelta=" + s(avDelta) + "ms within rebuild window, skip fill");
            avdRbSupMs_ += avDelta;
            ++avdRbSupCnt_;
            return 0;
        }
        if (videoPtsFirst_ <= 0 || vElapsed <= 0)
            return 0;
        if (avDelta > half && avDelta <= kAvDeltaCapMs) {
            log("xrun avDelta fill: vPtsElapsed=" + s(vElapsed) + ", aPtsElapsed=" + s(aElapsed) +
                ", avDelta=" + s(avDelta) + "ms");
            writeSilenceToAudioFifo(avDelta);
            // Moving the first audio pts back makes the audio's elapsed time longer by the amount
            // just filled. After a fill of 80 ms the same 80 ms no longer show up in avDelta, so
            // the next xrun doesn't fill them again.
            audioPtsFirst_ -= avDelta;
            fillAvDeltaMs_ += avDelta;
            return avDelta;
        }
        if (avDelta > kAvDeltaCapMs) {
            log("[LEDGER_SYNC] AVDELTA_CAP_SKIP avDelta=" + s(avDelta) + "ms > cap=200ms, no pts hole, skip fill");
            avdCapSkipMs_ += avDelta;
            ++avdCapSkipCnt_;
        }
        return 0;
    }
    // With half at 10 and the end at 1000, a frame at 1010 counts as seamless and one at 1011 has
    // a gap of 11.
    if (end + half >= pts)
        return 0;
    const int64_t gap = pts - end;
    log("audioDelay:" + s(gap) + ", ptsCur:" + s(pts) + ", ptsPre:" + s(end) + ", diffTh:" + s(half));
    // Bit 0 of audioCompFlags_ fills any gap beyond the tolerance at once; without it, gaps under
    // 150 ms go through the steady-gap count below.
    if ((audioCompFlags_ & 1u) || gap >= 150) {
        const int64_t fillMs = std::min(gap, kFillCapMs);
        log("MidGapFill: write silence fillMs:" + s(fillMs) + ", audioDelay:" + s(gap));
        writeSilenceToAudioFifo(fillMs);
        fillMidGapMs_ += fillMs;
        if (gap > kFillCapMs) {
            const int64_t leak = gap - kFillCapMs;
            capLeakMs_ += leak;
            log("[LEDGER_SYNC] CAP_UNDERFILL gap=" + s(gap) + "ms, filled=" + s(fillMs) + "ms, leak=" + s(leak) +
                "ms, capLeakTotal=" + s(capLeakMs_) + "ms");
        }
        return fillMs;
    }
    // A small gap is filled only if it persists. Each one is compared with the gap before it, so a
    // slow drift continues the streak, while a change of 6 ms or more restarts it. A frame without
    // a gap returned earlier and leaves the streak as it was.
    if (wobbleGapMs_ < 0 || std::llabs(wobbleGapMs_ - gap) >= 6) {
        wobbleStreak_ = 1;
        wobbleGapMs_ = gap;
        return 0;
    }
    // The old value is tested: the first gap sets the streak to 1, so the 50th matching one sees
    // 49 and triggers the fill.
    const int64_t before = wobbleStreak_++;
    wobbleGapMs_ = gap;
    if (before < 49)
        return 0;
    log("[LEDGER_SYNC] WOBBLE_RECTIFY steady gap=" + s(gap) + "ms x" + s(wobbleStreak_) +
        " frames, fill once to reconcile");
    writeSilenceToAudioFifo(gap);
    rectifyMs_ += gap;
    ++rectifyCnt_;
    wobbleStreak_ = 0;
    wobbleGapMs_ = -1;
    return gap;
}

void VnSyncer::audioCheckFunc() VN_NO_THREAD_SAFETY_ANALYSIS
{
    vnSetThreadName("[VnSyncer][audioCheckFunc_]");
    // Wakes about every 100 ms and writes silence when sound is missing, in two situations: before
    // the first sound of a shared-origin output, and after accepted audio has stopped for 1500 ms.
    // audioMtx_ is held for the whole pass, so a pass can't interleave with acceptAudioFrame.
    while (sendRunning_) {
        {
            vn::LockGuard a(audioMtx_);
            const int64_t now = clock_.nowMs();
            if (audioLastActiveTime_ == 0) {
                // Neither a kept video frame nor accepted audio yet.
            } else if (sharedOrigin() && !baselineSet_ && audioEnable_ && videoPtsFirst_ > 0) {
                // An output before its first sound: silence keeps up with the pictures,
                // so that the writer never waits for a sound track that has not begun. It
                // stays a little behind them: sound already captured may still be on its way.
                const int64_t behind = (videoPtsRecvPre_ - videoPtsFirst_) - kHeadGraceMs - audioEndMs_;
                if (behind > 0 && writeSilenceToAudioFifo(behind)) {
                    if (outSampleRate_ > 0)
                        audioEndMs_ = fifoWriteSamples_ * 1000 / outSampleRate_;
                    fillHeadMs_ += behind;
                    audioCv_.notify_one();
                }
                audioLastActiveTime_ = now + 1;
            } else if (!audioEnable_) {
                // While audio is disabled the timer is kept fresh, so enabling it again doesn't
                // meet an expired timeout straight away.
                audioLastActiveTime_ = now + 1;
            } else if (now - (audioLastActiveTime_ - 1) >= kAudioTimeoutMs) {
                const int64_t vElapsed = videoPtsRecvPre_ - videoPtsFirst_;
                const int64_t aBehindV = vElapsed - audioEndMs_;
                // Less than 500 ms behind the pictures there is little to bridge; the timer
                // restarts and the question comes up again after another full timeout.
                if (videoPtsFirst_ > 0 && aBehindV < 500) {
                    log("Timeout fill skipped (video also stalled): aBehindV=" + s(aBehindV) +
                        "ms, vElapsed=" + s(vElapsed) + ", aEnd=" + s(audioEndMs_));
                    audioLastActiveTime_ = now + 1;
                } else {
                    // A sound 700 ms behind gets 700 ms; one 1000 ms or more behind, or without
                    // any picture to compare with, gets 1000.
                    const int64_t fillMs =
                        (videoPtsFirst_ > 0 && aBehindV < kTimeoutFillMs) ? aBehindV : kTimeoutFillMs;
                    log("Write silence when over, before audioPtsOriginPre_:" + s(audioPtsOriginPre_) +
                        ", audioPtsWritePreEnd_:" + s(audioEndMs_) + ", fillMs:" + s(fillMs) +
                        ", aBehindV:" + s(aBehindV));
                    writeSilenceToAudioFifo(fillMs);
                    if (audioPtsOriginPre_ != 0) {
                        // Counts the silence as received time, so late frames for this stretch are
                        // dropped at intake and pts derived from audioPtsOriginPre_ advance with
                        // the FIFO.
                        audioPtsOriginPre_ += fillMs;
                    } else {
                        log("Audio addSender too late");
                        audioPtsOriginPre_ = videoPtsFirst_;
                    }
                    if (outSampleRate_ > 0)
                        audioEndMs_ = fifoWriteSamples_ * 1000 / outSampleRate_;
                    // Advanced by the fill and not set to now, so silence flows at real-time pace:
                    // after 1500 ms without sound and a fill of 1000, 500 ms of the timeout are
                    // already used up and the next fill is due 1000 ms later.
                    audioLastActiveTime_ += fillMs;
                    fillTimeoutMs_ += fillMs;
                    log("Write silence when over, after audioPtsOriginPre_:" + s(audioPtsOriginPre_) +
                        ", audioPtsWritePreEnd_:" + s(audioEndMs_));
                    audioCv_.notify_one();
                }
            }
            ++checkPasses_;
        }
        // audioMtx_ is released before this wait, so intake and sending go on meanwhile. The
        // predicate lets a stop end the pause early once checkCv_ is notified.
        vn::UniqueLock c(checkMtx_);
        checkCv_.wait_for(c.native(), std::chrono::milliseconds(100), [&] { return !sendRunning_.load(); });
    }
}

// ---- Send ----

void VnSyncer::audioSendThread() VN_NO_THREAD_SAFETY_ANALYSIS
{
    vnSetThreadName("[VnSyncer][audioSendThread]");
    log("========Thread [audioSendThread] startded!");
    vn::UniqueLock lock(audioMtx_);
    // A shared-origin output keeps what is in the FIFO, because silence written for its head may
    // already be there.
    if (!sharedOrigin() && audioFifo_)
        av_audio_fifo_reset(audioFifo_);
    while (sendRunning_) {
        // encoder_ changes only under both locks.
        audioCv_.wait(lock.native(), [&]() VN_NO_THREAD_SAFETY_ANALYSIS {
            // A stop always passes the predicate, so the thread can't sleep through it. With a
            // shared origin, sound also waits in the FIFO until an encoder exists.
            const bool go = !sendRunning_ || (audioFifo_ && av_audio_fifo_size(audioFifo_) >= frameSize_ &&
                                              (!sharedOrigin() || encoder_) && audioMayGo());
            // Set inside the predicate, under audioMtx_, so that audioSendIdleForTest sees a value
            // that matches the FIFO.
            audioSendWaiting_ = !go;
            return go;
        });
        if (sendRunning_ && !consumeAudioFifo(lock, true))
            return;
    }
    // After a stop the remaining whole frames are sent without waiting for the pictures; a rest
    // shorter than frameSize_ stays behind.
    if (!consumeAudioFifo(lock, false))
        return;
    lock.unlock();
    log("========Thread [audioSendThread] exited!");
}

bool VnSyncer::audioMayGo() const
{
    // Only sample-counted output with a segment length is held back to the pictures; in other
    // modes sound flows freely.
    if (!countsSamples() || segmentDurationMs_ <= 0)
        return true;
    // A stall of the pictures holds the sound back for at most this long.
    constexpr int64_t kHoldSamples = 2 * 48000;
    // Sound may start only before the end of the video sent so far. With that end at sample 48000,
    // a frame starting at 47104 goes and one at 48128 waits, unless more than 96000 samples have
    // piled up. A negative end means no video end is known.
    const int64_t end = videoSentEndSample_.load();
    return (end >= 0 && audioWriteNbSamples_ < end) || (audioFifo_ && av_audio_fifo_size(audioFifo_) > kHoldSamples);
}

bool VnSyncer::consumeAudioFifo(vn::UniqueLock& lock, bool gated)
{
    // The conditions are checked again for each frame because sendAFrame can release the lock
    // during encoding, and the FIFO or the video position may change in that time.
    while (audioFifo_ && av_audio_fifo_size(audioFifo_) >= frameSize_ && (!gated || audioMayGo())) {
        if (!readAudioFrame()) {
            failAudioSend(AVERROR(EIO));
            return false;
        }
        sendAFrame(&lock);
    }
    return true;
}

// The thread cannot go on: every output hears of it instead of silently losing audio.
void VnSyncer::failAudioSend(int code) VN_NO_THREAD_SAFETY_ANALYSIS
{
    // The URLs are copied first, so that the loop raising events doesn't walk senders_ itself.
    std::vector<std::string> urls;
    for (const auto& [url, muxer] : senders_)
        urls.push_back(url);
    for (const auto& url : urls)
        onPusherEventRaw(url, PUSHER_EVENT_AUDIO_ERROR, code);
}

bool VnSyncer::readAudioFrame()
{
    const int n = frameSize_;
    // Now and then one sample more than a frame is read, and audioResample squeezes the n + 1
    // samples into n. This works off drift without an audible cut, and fifoReadFrame_ needs room
    // for the extra sample.
    const int extra = audioDropExtraForNextFrame() ? 1 : 0;
    fifoReadFrame_->nb_samples = n + extra;
    const int got = av_audio_fifo_read(audioFifo_, reinterpret_cast<void**>(fifoReadFrame_->data), n + extra);
    if (got < n + extra) {
        log("av_audio_fifo_read failed");
        return false;
    }
    return audioResample(fifoReadFrame_, n + extra);
}

bool VnSyncer::audioResample(AVFrame* input, int count)
{
    if (!input || !swrc_)
        return false;
    // The encoder may still hold a reference to the samples of the last frame; this gives
    // outAFrame_ its own buffer in that case, so they aren't overwritten.
    int ret = av_frame_make_writable(outAFrame_);
    if (ret < 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(ret).c_str(),
                                       "av_frame_make_writable", ret),
            ret);
        return false;
    }
    if (count <= 0)
        count = frameSize_;
    if (count != frameSize_) {
        // For 1025 samples in and 1024 out, the resampler is told to drop 1 sample spread over
        // 1024. A failure is counted and logged once, and conversion goes on without compensation.
        ret = swr_set_compensation(swrc_, frameSize_ - count, frameSize_);
        if (ret < 0) {
            if (compErr_++ == 0)
                log("[VN-ADROP] swr_set_compensation failed: " + VnCommonTools::ffmpegErr2str(ret));
        } else if (compApplied_++ % 1000 == 0) {
            log("[VN-ADROP] applied=" + s(compApplied_) + " ppm=" + std::to_string(audioDropPpm_.load()) +
                " short=" + s(compShort_) + " stale=" + s(compStale_) + " compErr=" + s(compErr_));
        }
    }
    const uint8_t* in[1] = {input->data[0]};
    int converted = swr_convert(swrc_, outAFrame_->data, frameSize_, in, count);
    if (converted <= 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(converted).c_str(),
                                       "swr_convert", converted),
            converted);
        return false;
    }
    // The resampler can return less than a frame. The missing samples are read from the FIFO and
    // converted into the space behind the first part; input's buffer can be reused because its
    // samples have been consumed.
    if (converted < frameSize_) {
        ++compShort_;
        const int missing = frameSize_ - converted;
        if (av_audio_fifo_size(audioFifo_) >= missing &&
            av_audio_fifo_read(audioFifo_, reinterpret_cast<void**>(input->data), missing) == missing) {
            const int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(outSampleFmt_));
            const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(outSampleFmt_));
            uint8_t* out[AV_NUM_DATA_POINTERS] = {};
            const int planes = planar ? outChLayout_.nb_channels : 1;
            // Distance between samples within one plane. For packed 16-bit stereo it is 4 bytes,
            // so after 1000 converted samples writing resumes at byte 4000; planar output advances
            // each channel's plane separately.
            const int step = planar ? bps : bps * outChLayout_.nb_channels;
            for (int p = 0; p < planes && p < AV_NUM_DATA_POINTERS; ++p)
                out[p] = outAFrame_->data[p] + static_cast<size_t>(converted) * step;
            const uint8_t* more[1] = {input->data[0]};
            const int r = swr_convert(swrc_, out, missing, more, missing);
            if (r > 0)
                converted += r;
        }
        if (converted < frameSize_)
            ++compStale_;
    }
    // Counter mode stamps the frame with its first sample: the encoder's packets then put
    // its priming before zero, where the file's edit list leaves it out of the playback.
    const int64_t firstSample = audioWriteNbSamples_;
    // sendAFrame compares this position with audioCutSample_ to decide which file the frame
    // belongs to.
    lastFirstSample_ = firstSample;
    audioWriteNbSamples_ += converted;
    const int64_t left = av_audio_fifo_size(audioFifo_);
    int64_t pts = 0;
    // Bit 2 of audioCompFlags_ selects stamping by sample count, relative to the segment's first
    // sample.
    if (audioCompFlags_ & 4u) {
        pts = firstSample - audioSegBaseSamples_;
    } else {
        // Counts back from the newest accepted sound: 1000 ms at 48000 Hz are sample 48000, and
        // with 2048 samples still in the FIFO, a frame of 1024 and a segment base of 0, the pts is
        // 44928.
        pts = av_rescale_rnd(audioPtsOriginPre_ - audioPtsBegin_, outSampleRate_, 1000, AV_ROUND_NEAR_INF) -
              (audioSegBaseSamples_ + frameSize_ + left);
    }
    outAFrame_->pts = pts;
    outAFrame_->time_base = AVRational{1, outSampleRate_};
    const uint64_t k = ++g_leadHoleChunks;
    if (k <= 12) {
        log("[LEAD-HOLE] chunk#" + std::to_string(k) + " outPts=" + s(pts) + " writeNb=" + s(audioWriteNbSamples_) +
            " segBase=" + s(audioSegBaseSamples_) + " originAdjMs=" + s(audioPtsOriginPre_ - audioPtsBegin_) +
            " fifoAfter=" + s(left) + " mode=" + ((audioCompFlags_ & 4u) ? "counter" : "origin"));
    }
    return true;
}

void VnSyncer::sendAFrame(vn::UniqueLock* lock) VN_NO_THREAD_SAFETY_ANALYSIS
{
    // encoder_, senders_ and the callback change only under both locks, so audioMtx_
    // (held here) is enough to read them.
    std::shared_ptr<VnEncoder> encoder = encoder_;
    // These local copies remain usable after audioMtx_ is released for encoding, even if the
    // members are replaced meanwhile.
    auto senders = senders_;
    const EventCallback cb = eventCallback_;
    if (tailEncoder_ && countsSamples()) {
        // The first sample alone decides, so a frame that straddles the cut goes whole to the
        // earlier file: with the cut at 48000, one starting at 47104 still belongs there, and its
        // pts is counted from that file's base.
        if (lastFirstSample_ < audioCutSample_) {
            // Captured before the cut: the sound of the file before it.
            encoder = tailEncoder_;
            senders.clear();
            if (tailMuxer_)
                senders[tailUrl_] = tailMuxer_;
            outAFrame_->pts = lastFirstSample_ - tailBaseSamples_;
        } else {
            // The first frame at or after the cut shows that the earlier file has all its sound;
            // this frame then goes to the current encoder.
            retireTail();
        }
    }
    if (senders.empty() || !encoder) {
        if (droppedBeforeAttach_++ < 5) {
            log("[NO-ENC-DROP] audio chunk dropped, no encoder attached, pts=" + s(outAFrame_ ? outAFrame_->pts : -1) +
                ", dropCnt=" + s(droppedBeforeAttach_));
        }
        // The samples were already counted in audioResample, so sound sent after an encoder is
        // attached still has its right position in counter mode.
        return;
    }
    int64_t pts = outAFrame_->pts;
    const int32_t lead = audioLeadMs_.load();
    if (lead > 0 && outSampleRate_ > 0) {
        // Moves the sound earlier by the lead and drops what would fall before zero. A lead of 100
        // ms at 48000 Hz is 4800 samples: frames at 0 to 4096 are dropped and the one at 5120
        // becomes 320.
        pts -= int64_t(lead) * outSampleRate_ / 1000;
        if (pts < 0) {
            ++leadDropCnt_;
            leadPendingSamples_ += outAFrame_->nb_samples;
            return;
        }
        if (leadPendingSamples_ > 0) {
            log("[VN-ALEAD] seg#" + std::to_string(segIndex_) + " leadMs=" + s(lead) + " dropped=" +
                s(ms48(leadPendingSamples_)) + "ms, firstPts=" + s(ms48(pts)) + "ms, dropCntTotal=" + s(leadDropCnt_));
            leadPendingSamples_ = 0;
        }
    }
    // Without a lead, a negative pts means the sound lies before the start of this segment, so it
    // has no place in its file.
    if (pts < 0) {
        log("[SEG-DROP] in-transit audio dropped pts=" + s(pts) + " (" + s(ms48(pts)) + "ms)");
        return;
    }
    const int64_t stamped = outAFrame_->pts;
    outAFrame_->pts = pts;
    // encodeMtx_ is taken before audioMtx_ is released, which keeps frames in FIFO order. Intake
    // can then continue during the encode, with audioSendFrame_ holding a reference to the
    // samples. If that reference can't be made, encoding runs with audioMtx_ still held.
    vn::UniqueLock enc(encodeMtx_);
    bool referenced = false;
    if (lock && av_frame_ref(audioSendFrame_, outAFrame_) == 0) {
        referenced = true;
        lock->unlock();
    }
    const int rc = encoder->encodeAudio(referenced ? audioSendFrame_ : outAFrame_);
    ++sentAudioFrames_;
    const auto raise = [&](const std::string& url, int code) {
        if (cb)
            cb(url, PUSHER_EVENT_AUDIO_ERROR, PusherErrInfo_T{PUSHER_ERR_AUDIO_SEND, code});
    };
    if (rc < 0) {
        // An encoder failure concerns every output, while a write error is reported only to the
        // URL whose muxer had it. The callback runs with encodeMtx_ held.
        for (const auto& [url, muxer] : senders)
            raise(url, rc);
    } else {
        for (const auto& [url, muxer] : senders) {
            const int werr = muxer->takeAudioWriteError();
            if (werr < 0)
                raise(url, werr);
        }
    }
    if (referenced) {
        av_frame_unref(audioSendFrame_);
        // encodeMtx_ must go before audioMtx_ is taken again. The order elsewhere in this method
        // is audioMtx_ first, and waiting for it while holding encodeMtx_ could deadlock.
        enc.unlock();
        lock->lock();
    }
    // Puts back the pts from before the lead shift, so the shift applies to the encoded frame
    // only.
    outAFrame_->pts = stamped;
    audioOutSamples_ += outAFrame_->nb_samples;
    const int64_t nFrame = ++segAudioFrames_;
    if (nFrame <= 5) {
        log("[SEG-A#" + std::to_string(segIndex_) + "] frame#" + s(nFrame) + " pts=" + s(pts) + " (" + s(ms48(pts)) +
            "ms)");
    }
}

void VnSyncer::retireTail()
{
    if (!tailEncoder_ && !tailMuxer_)
        return;
    log("[SEG-TAIL] file before the cut complete: " + tailUrl_ + " cutSample=" + s(audioCutSample_) +
        " lastFirstSample=" + s(lastFirstSample_));
    // Does nothing without a tail, so it may be called repeatedly. The encoder and muxer are
    // handed over to the job, while the URL is copied because the member is cleared just below.
    enqueueRetireJob(SegmentRetireJob{std::move(tailEncoder_), std::move(tailMuxer_), tailUrl_});
    tailEncoder_.reset();
    tailMuxer_.reset();
    tailUrl_.clear();
    audioCutSample_ = -1;
}

bool VnSyncer::audioSendIdleForTest()
{
    vn::LockGuard a(audioMtx_);
    // Both conditions are needed: the flag stays true after new samples arrive until the send
    // thread wakes, and the FIFO level reveals that there is still work.
    return audioSendWaiting_ && (!audioFifo_ || av_audio_fifo_size(audioFifo_) < frameSize_);
}

VnSyncer::AudioCounters VnSyncer::audioCounters()
{
    // One lock covers the whole snapshot, so the intake counters agree with each other. The sent
    // count is raised while audioMtx_ may be released, so it can be a frame ahead of the rest.
    vn::LockGuard a(audioMtx_);
    AudioCounters c;
    c.recv = recvAudioFrames_;
    c.sent = sentAudioFrames_.load();
    c.dropCnt = audioDropCnt_;
    c.silenceSamples = silenceSamplesCnt_;
    c.writeNbSamples = audioWriteNbSamples_;
    c.fifoWriteSamples = fifoWriteSamples_;
    c.writeEndMs = audioEndMs_;
    c.ptsBegin = audioPtsBegin_;
    c.fillXrun = fillXrunMs_;
    c.fillAvDelta = fillAvDeltaMs_;
    c.fillMidGap = fillMidGapMs_;
    c.fillTimeout = fillTimeoutMs_;
    c.capLeak = capLeakMs_;
    c.rectifyMs = rectifyMs_;
    c.rectifyCnt = rectifyCnt_;
    c.avdCapSkipCnt = avdCapSkipCnt_;
    c.avdRbSupCnt = avdRbSupCnt_;
    c.dropBackCnt = dropBackCnt_;
    c.dupHits = dupHits_;
    c.dupMisses = dupMisses_;
    c.fwdDropCnt = fwdDropCnt_;
    c.inDup = audioInDupCnt_;
    c.inOdd = audioInOddCnt_;
    c.droppedBeforeAttach = droppedBeforeAttach_;
    c.checkPasses = checkPasses_;
    c.fifoSize = audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
    return c;
}
