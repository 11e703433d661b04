#include "AiMixer.h"

#include "AudioInOut.h"
#include "BeamformIt.h"
#include "DelaySum.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
std::atomic<uint64_t> g_runs{0};
}

AiMixer::AiMixer(MixFn generalMixer, Beamformer beamformer, vn::Clock clock)
    : general_(std::move(generalMixer)), beamformer_(std::move(beamformer)), clock_(clock),
      history_(StreamMultipleAudioSyncHandler::kMaxLines), tail_(StreamMultipleAudioSyncHandler::kMaxLines)
{
    if (!beamformer_)
        beamformer_ = [](AudioInOut* io) { exec_beamformlt(io); };
}

void AiMixer::install(StreamMultipleAudioSyncHandler& handler)
{
    StreamMultipleAudioSyncHandler* h = &handler;
    auto mixer = std::make_shared<AiMixer>([h](float* out, float** in, uint32_t n, uint32_t ch, uint32_t samples) {
        return h->generalMixerProc(out, in, n, ch, samples);
    });
    handler.setAiMixer([mixer](float* out, float** in, uint32_t n, uint32_t ch,
                               uint32_t samples) { return mixer->aiMixerProc(out, in, n, ch, samples); },
                       [mixer](MixerType active, bool switched) { mixer->onMixerSwitch(active, switched); });
}

uint64_t AiMixer::runCount()
{
    return g_runs.load();
}

void AiMixer::onMixerSwitch(MixerType active, bool switched)
{
    if (switched)
        clearRequested_.store(true);
    if (active == MIXER_AI) {
        delaysStale_.store(true);
        if (switched)
            fadeInRequested_.store(true);
    }
}

void AiMixer::applyPending()
{
    if (clearRequested_.exchange(false)) {
        clearHistories(uint32_t(history_.size()));
        clearTails();
    }
    if (fadeInRequested_.exchange(false))
        fadeIn_ = true;
}

void AiMixer::clearHistories(uint32_t inputCount)
{
    const uint32_t n = std::min<uint32_t>(inputCount, uint32_t(history_.size()));
    for (uint32_t k = 0; k < n; ++k)
        history_[k].clear();
    blockCounter_ = 0;
}

void AiMixer::clearTails()
{
    for (auto& t : tail_)
        t.clear();
}

uint32_t AiMixer::serve(float* out, uint32_t channels, uint32_t samples)
{
    const uint32_t want = channels * samples;
    const uint32_t q = std::min(pendingLength_ - pendingRead_, want);
    std::memcpy(out, pending_.data() + pendingRead_, sizeof(float) * q);
    std::fill(out + q, out + want, 0.0f);
    pendingRead_ += q;
    return q;
}

uint32_t AiMixer::aiMixerProc(float* out, float** inputs, uint32_t inputCount, uint32_t channels, uint32_t samples)
{
    applyPending();
    inputCount = std::min<uint32_t>(inputCount, uint32_t(history_.size()));
    const uint32_t want = channels * samples;

    uint32_t present = 0;
    for (uint32_t k = 0; k < inputCount; ++k)
        if (inputs[k])
            ++present;
    if (present < 2) {
        if (blockCounter_ != 0)
            clearHistories(inputCount);
        return general_(out, inputs, inputCount, channels, samples);
    }

    for (uint32_t k = 0; k < inputCount; ++k) {
        const float* in = inputs[k];
        if (!in)
            continue;
        std::vector<float>& h = history_[k];
        const size_t base = h.size();
        h.resize(base + samples);
        for (uint32_t i = 0; i < samples; ++i)
            h[base + i] = (in[channels * i] + in[channels * i + 1]) * 0.5f;
    }
    ++blockCounter_;

    if (pendingRead_ < pendingLength_) {
        serve(out, channels, samples);
        return samples;
    }
    if (blockCounter_ < kBlocksPerRun) {
        std::fill(out, out + want, 0.0f);
        return samples;
    }

    std::vector<uint32_t> listed;
    for (uint32_t k = 0; k < inputCount && listed.size() < kMaxChannels; ++k)
        if (!history_[k].empty())
            listed.push_back(k);
    const uint32_t w = listed.empty() ? 0 : uint32_t(history_[listed.front()].size());
    if (listed.size() < 2 || w == 0) {
        clearHistories(inputCount);
        return general_(out, inputs, inputCount, channels, samples);
    }

    const uint32_t u = w > 1921 ? w / 2 : kMinOverlap;
    uint32_t ext = w + u <= kMaxWindow ? u : (w < kMaxWindow ? kMaxWindow - w : 0);
    for (uint32_t k : listed)
        ext = std::min<uint32_t>(ext, uint32_t(tail_[k].size()));
    const uint64_t call = ++g_runs;

    // Each channel: the last ext samples of its tail, then W samples of history; a
    // shorter history (a line that missed blocks) is padded with zeros, never overread.
    const uint32_t len = w + ext;
    std::vector<std::vector<float>> buffers(listed.size(), std::vector<float>(len, 0.0f));
    std::vector<AudioData> data(listed.size());
    std::vector<AudioData*> list(listed.size());
    for (size_t c = 0; c < listed.size(); ++c) {
        const std::vector<float>& t = tail_[listed[c]];
        const std::vector<float>& h = history_[listed[c]];
        std::copy(t.end() - ext, t.end(), buffers[c].begin());
        std::copy_n(h.begin(), std::min<size_t>(h.size(), w), buffers[c].begin() + ext);
        data[c].data = buffers[c].data();
        data[c].length = len;
        list[c] = &data[c];
    }

    // The smoothed delays belong to the lines behind the channel positions.
    if (delaysStale_.exchange(false) || listed != lastChannels_)
        beamformer_reset_delay_histories();
    lastChannels_ = listed;

    AudioInOut io(&list, int(kSampleRate), int(len));
    const int64_t begin = clock_.nowMs();
    beamformer_(&io);
    const int64_t took = clock_.nowMs() - begin;
    float* result = io.getResultAudioData();

    float peak = 0.0f;
    for (uint32_t i = 0; result && i < len; ++i)
        peak = std::max(peak, std::fabs(result[i]));
    std::vector<float> average;
    if (!result || len == 0 || peak < kSilence) {
        qInfo() << "[AI_MIXER] BeamformIt output is zero, fallback to channel average"
                << "| call:" << qulonglong(call) << "| extLength:" << len << "| activeCount:" << int(listed.size());
        average.assign(len, 0.0f);
        for (uint32_t i = 0; i < len; ++i) {
            float sum = 0.0f;
            for (const auto& b : buffers)
                sum += b[i];
            average[i] = sum / float(buffers.size());
        }
        result = average.data();
    }

    const uint32_t skip = std::min(len / 2, ext);
    const uint32_t start = len > skip ? skip : 0;
    const uint32_t n = std::min(len - start, w);

    if (took >= kSlowRunMs)
        qWarning() << "[AI_MIXER PERF WARNING] BeamformIt processing time excessive!"
                   << "| duration_ms:" << qlonglong(took) << "| channels:" << int(listed.size()) << "| samples:" << w
                   << "| extLength:" << len;

    for (uint32_t k : listed)
        tail_[k] = history_[k];

    pendingLength_ = n * channels;
    if (pending_.size() != pendingLength_)
        pending_.assign(pendingLength_, 0.0f);
    for (uint32_t i = 0; i < n; ++i) {
        float* frame = pending_.data() + size_t(i) * channels;
        std::fill(frame, frame + channels, 0.0f);
        frame[0] = result[start + i];
        if (channels > 1)
            frame[1] = result[start + i];
    }
    pendingRead_ = 0;

    const uint32_t q = serve(out, channels, samples);
    if (fadeIn_) {
        const uint32_t m = std::min(q / 2, kMaxFadeIn);
        if (q >= 2) {
            for (uint32_t l = 0; l < m; ++l)
                for (uint32_t c = 0; c < channels; ++c)
                    out[size_t(l) * channels + c] *= float(l) / float(m);
        }
        fadeIn_ = false;
        qInfo() << "[AI_MIXER] Applied fade-in | samples:" << m;
    }

    clearHistories(inputCount);
    return samples;
}
