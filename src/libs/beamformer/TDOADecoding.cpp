/*
 * Cleans per-channel lists of candidate delays and then picks one candidate per channel and frame.
 * Filtering works on slot 0 of nbest_delays_ and nbest_values_. Decoding scores each channel
 * alone, moves its two winners to slots 0 and 1, and then chooses between those two slots jointly
 * over groups of channels. Both stages share one Viterbi search and leave their choice in
 * best_index_, which the write-out step turns into chosen_delays_ and chosen_values_. The
 * individual decoding must therefore run before the joint one, and write-out comes last.
 */
#include "TDOA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Casts an int index for vector access. A negative argument would wrap to a huge index, so callers
// pass only values of zero or more.
size_t z(int v)
{
    return static_cast<size_t>(v);
}

}  // namespace

// Method 2 takes the configured threshold and method 1 derives one from the data; with any other
// value the candidates stay untouched.
void TDOA::Optimum_delays_filtering()
{
    if (num_frames_ < 1 || num_channels_ < 2) {
        return;
    }
    float threshold;
    if (config_->noise_threshold_method == 2) {
        threshold = config_->noise_threshold;
    } else if (config_->noise_threshold_method == 1) {
        threshold = determine_noise_threshold();
    } else {
        return;
    }
    noise_filter(threshold);
}

// Derives the threshold from a percentile of the per-frame sums of the selected values, scaled to
// one channel. It must read the values before noise_filter changes them.
float TDOA::determine_noise_threshold()
{
    if (num_frames_ < 1 || num_channels_ < 2) {
        return 0.0f;
    }
    std::vector<float> sums(z(num_frames_), 0.0f);
    for (int f = 0; f < num_frames_; ++f) {
        for (int c = 0; c < num_channels_; ++c) {
            const float v = nbest_values_[z(c)][z(f)][z(best_index_[z(c)][z(f)])];
            // An exact 1.0f is left out of the sum; noise_filter also writes this value as a
            // marker into slot 0 of frame 0.
            if (v != 1.0f) {
                sums[z(f)] += v;
            }
        }
    }
    std::sort(sums.begin(), sums.end());
    // With 200 frames and noise_percent 10 this gives index 20 of the sorted sums. At 100 percent
    // it would be 200, one past the end, which the clamp brings back to 199.
    int i = static_cast<int>(static_cast<float>(num_frames_) * config_->noise_percent / 100.0f);
    i = std::clamp(i, 0, num_frames_ - 1);
    // The divisor counts one channel fewer than the sum loop visits. For 8 channels a sum of 1.4
    // gives a threshold of 0.2.
    return sums[z(i)] / static_cast<float>(num_channels_ - 1);
}

// Replaces the delays of frames whose slot 0 value lies below the threshold and adds 1 to their
// filter mark. A value equal to the threshold passes.
void TDOA::noise_filter(float threshold)
{
    const int k = config_->nbest_amount;
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 0; f < num_frames_; ++f) {
            auto& values = nbest_values_[z(c)][z(f)];
            if (k < 1 || !(values[0] < threshold)) {
                continue;
            }
            filter_marks_[z(c)][z(f)] += 1;
            auto& delays = nbest_delays_[z(c)][z(f)];
            // Frame 0 has no predecessor to copy, so it gets delay 0 with value 1 in slot 0, and
            // delay_margin_samples with value 0 in the other slots.
            if (f == 0) {
                for (int i = 0; i < k; ++i) {
                    delays[z(i)] = i == 0 ? 0 : config_->delay_margin_samples;
                    values[z(i)] = i == 0 ? 1.0f : 0.0f;
                }
            } else {
                // Frames run in ascending order, so the previous list is already filtered and a
                // run of weak frames repeats the last accepted delays. The values of this frame
                // stay as measured.
                delays = nbest_delays_[z(c)][z(f - 1)];
            }
        }
    }
}

// Splits the channels into consecutive groups, because the joint search has 2^size states per
// group. Fewer than six channels form a single group.
std::vector<std::pair<int, int>> TDOA::multichannel_groups(int n)
{
    std::vector<std::pair<int, int>> groups;
    if (n < 1) {
        return groups;
    }
    if (n < 6) {
        groups.emplace_back(0, n);
        return groups;
    }
    // For 11 channels this is 11 / (2 + 1), cut to 3.
    const int g = static_cast<int>(n / (std::floor(n / 5.0) + 1));
    for (int first = 0; first < n;) {
        // A group takes g channels only if another full group still fits behind it; otherwise it
        // takes the whole rest. With 11 channels and g = 3 the groups are 3, 3 and 5.
        const int size = first + 2 * g <= n ? g : n - first;
        groups.emplace_back(first, size);
        first += size;
    }
    return groups;
}

void TDOA::Optimum_delays_acoustic_modelling()
{
    if (num_frames_ < 1 || num_channels_ < 2) {
        return;
    }
    // This has to come first: it puts the two best candidates into slots 0 and 1, the only ones
    // that the joint search with base 2 considers.
    Nbest_IndivCh_decoding();
    for (const auto& [first, size] : multichannel_groups(num_channels_)) {
        segment_Nbestdelays_multichannel(2, size, first);
    }
    if (config_->do_overlap_models) {
        Compute_overlap_models();
    }
}

// Repeats only the joint search, starting from the current best_index_. It relies on slots 0 and 1
// already holding the two candidates to choose from.
void TDOA::Global_delays_decoding()
{
    if (num_frames_ < 1 || num_channels_ < 2) {
        return;
    }
    for (const auto& [first, size] : multichannel_groups(num_channels_)) {
        segment_Nbestdelays_multichannel(2, size, first);
    }
}

// Reorders each candidate list so that the decoded winner is in slot 0, the runner-up in slot 1
// and the rest follow in their old order. With winner 2 and runner-up 0, {5, 9, 7, 1} becomes {7,
// 5, 9, 1}.
void TDOA::Nbest_IndivCh_decoding()
{
    segment_Nbestdelays_2best();
    const int k = config_->nbest_amount;
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 0; f < num_frames_; ++f) {
            auto& delays = nbest_delays_[z(c)][z(f)];
            auto& values = nbest_values_[z(c)][z(f)];
            const int b = best_index_[z(c)][z(f)];
            const int s = second_index_[z(c)][z(f)];
            std::vector<int> nd{delays[z(b)], delays[z(s)]};
            std::vector<float> nv{values[z(b)], values[z(s)]};
            for (int i = 0; i < k; ++i) {
                if (i != b && i != s) {
                    nd.push_back(delays[z(i)]);
                    nv.push_back(values[z(i)]);
                }
            }
            // If both passes chose the same candidate, the list has one entry too many; cutting it
            // back keeps the length at nbest_amount.
            nd.resize(z(k));
            nv.resize(z(k));
            delays = nd;
            values = nv;
            // The winner has moved to slot 0, so the index must follow it.
            best_index_[z(c)][z(f)] = 0;
        }
    }
}

// Finds a winner and a runner-up by decoding twice, the second time with the winners' values set
// to zero. Afterwards the values and the first result are restored.
void TDOA::segment_Nbestdelays_2best()
{
    segment_Nbestdelays();
    const auto best = best_index_;
    std::vector<std::vector<float>> kept(z(num_channels_), std::vector<float>(z(num_frames_)));
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 0; f < num_frames_; ++f) {
            float& v = nbest_values_[z(c)][z(f)][z(best[z(c)][z(f)])];
            kept[z(c)][z(f)] = v;
            // A zero value scores -1000 in compute_xcorr_prob, which steers the second pass to
            // another candidate.
            v = 0.0f;
        }
    }
    segment_Nbestdelays();
    second_index_ = best_index_;
    best_index_ = best;
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 0; f < num_frames_; ++f) {
            nbest_values_[z(c)][z(f)][z(best[z(c)][z(f)])] = kept[z(c)][z(f)];
        }
    }
}

// Turns the values of one frame into log10 shares of their sum. For {0.6, 0.2, 0} the scores are
// about -0.125, -0.602 and -1000, the floor that avoids the logarithm of zero.
std::vector<double> TDOA::compute_xcorr_prob(int frame, int channel)
{
    const auto& v = nbest_values_[z(channel)][z(frame)];
    double sum = 0.0;
    for (float x : v) {
        sum += x;
    }
    std::vector<double> e(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
        e[k] = v[k] > 0.0f ? std::log10(v[k] / sum) : -1000.0;
    }
    return e;
}

// Scores the moves from candidate j of the previous frame to candidate i of this one; smaller
// delay changes score higher. Needs frame >= 1 and lists of equal length.
std::vector<std::vector<double>> TDOA::compute_trans_prob(int frame, int channel)
{
    const auto& cur = nbest_delays_[z(channel)][z(frame)];
    const auto& prev = nbest_delays_[z(channel)][z(frame - 1)];
    const size_t k = cur.size();
    std::vector<std::vector<double>> d(k, std::vector<double>(k));
    double dmax = -1000.0;
    for (size_t j = 0; j < k; ++j) {
        for (size_t i = 0; i < k; ++i) {
            d[j][i] = std::abs(static_cast<double>(cur[i]) - prev[j]);
            dmax = std::max(dmax, d[j][i]);
        }
    }
    for (auto& row : d) {
        for (double& x : row) {
            // The added 1 and 2 keep the ratio strictly between 0 and 1, so the logarithm is
            // finite. With dmax 8, no change gives log10(9/10) and a change of 8 gives
            // log10(1/10).
            x = std::log10((dmax + 1.0 - x) / (dmax + 2.0));
        }
    }
    return d;
}

// Viterbi over frames with segment starts; best[f] is the winning state of frame f and
// start[f] the first frame of its segment. transitions[f][from][to], f >= 1.
void TDOA::viterbi(int numStates, int frames, const std::vector<std::vector<double>>& emissions,
                   const std::vector<std::vector<std::vector<double>>>& transitions, double weight,
                   std::vector<int>& best, std::vector<int>& start) const
{
    best.assign(z(frames), 0);
    start.assign(z(frames), 0);
    std::vector<double> prev(z(numStates), -1000.0), cur(z(numStates), -1000.0);
    std::vector<int> prevStart(z(numStates), 0), curStart(z(numStates), 0);
    for (int k = 0; k < numStates; ++k) {
        prev[z(k)] = emissions[0][z(k)];
    }
    for (int f = 1; f < frames; ++f) {
        // A state can be entered only from itself or from the previous frame's winner, so a frame
        // costs one pass over the states instead of one over all pairs.
        const int p = best[z(f - 1)];
        const auto& t = transitions[z(f)];
        for (int k = 0; k < numStates; ++k) {
            const double stay = t[z(k)][z(k)] * weight + prev[z(k)];
            const double jump = t[z(p)][z(k)] * weight + prev[z(p)];
            // Only a strictly better jump opens a new segment at f. On a tie the state stays and
            // inherits its segment start.
            if (stay < jump) {
                cur[z(k)] = emissions[z(f)][z(k)] + jump;
                curStart[z(k)] = f;
            } else {
                cur[z(k)] = emissions[z(f)][z(k)] + stay;
                curStart[z(k)] = prevStart[z(k)];
            }
        }
        // No best state (non-finite scores) keeps the strongest candidate, index 0.
        double top = -1e30;
        int arg = 0;
        for (int k = 0; k < numStates; ++k) {
            if (cur[z(k)] > top) {
                top = cur[z(k)];
                arg = k;
            }
        }
        best[z(f)] = arg;
        start[z(f)] = curStart[z(arg)];
        std::swap(prev, cur);
        std::swap(prevStart, curStart);
    }
}

// Decodes each channel on its own over all its candidates and writes the result to best_index_
// segment by segment, from the last frame backwards.
void TDOA::segment_Nbestdelays()
{
    const int k = config_->nbest_amount;
    if (num_frames_ < 1 || k < 1) {
        return;
    }
    const double w = config_->trans_weight_nbest;
    for (int c = 0; c < num_channels_; ++c) {
        std::vector<std::vector<double>> emissions(z(num_frames_));
        std::vector<std::vector<std::vector<double>>> transitions(z(num_frames_));
        for (int f = 0; f < num_frames_; ++f) {
            emissions[z(f)] = compute_xcorr_prob(f, c);
            if (f > 0) {
                transitions[z(f)] = compute_trans_prob(f, c);
            }
        }
        std::vector<int> best, start;
        viterbi(k, num_frames_, emissions, transitions, w, best, start);
        // If start[9] is 6 in a run of 10 frames, frames 6 to 9 take best[9], and the walk goes on
        // from frame 5.
        int e = start[z(num_frames_ - 1)];
        for (int f = e; f < num_frames_; ++f) {
            best_index_[z(c)][z(f)] = best[z(num_frames_ - 1)];
        }
        // A segment start never lies after its own frame, so e shrinks on each turn and the loop
        // ends.
        while (e > 1) {
            const int e2 = start[z(e - 1)];
            for (int f = e2; f < e; ++f) {
                best_index_[z(c)][z(f)] = best[z(e - 1)];
            }
            e = e2;
        }
    }
}

// Lists base^count joint states for one frame; each row holds a candidate index for every channel.
// Channels outside the group take their current best_index_ in all rows.
std::vector<std::vector<int>> TDOA::create_delays_positions_block(int base, int count, int first, int frame)
{
    int states = 1;
    for (int i = 0; i < count; ++i) {
        states *= base;
    }
    std::vector<int> current(z(num_channels_));
    for (int c = 0; c < num_channels_; ++c) {
        current[z(c)] = best_index_[z(c)][z(frame)];
    }
    std::vector<std::vector<int>> table(z(states), current);
    for (int s = 0; s < states; ++s) {
        int rest = s;
        // The digits of s in the given base become the indices, the last channel changing fastest.
        // With base 2, count 3 and first 3, state 5 gives channels 3, 4 and 5 the indices 1, 0 and
        // 1.
        for (int i = count - 1; i >= 0; --i) {
            table[z(s)][z(first + i)] = rest % base;
            rest /= base;
        }
    }
    return table;
}

// Adds up the log10 values of the candidates that a state selects, without normalising them.
// Values of 0.5 and 0.1 give about -1.301; a value of zero or less adds nothing.
std::vector<double> TDOA::compute_xcorr_prob_multichannel(int frame, std::vector<std::vector<int>> states)
{
    std::vector<double> e(states.size(), 0.0);
    for (size_t s = 0; s < states.size(); ++s) {
        for (int c = 0; c < num_channels_; ++c) {
            const float v = nbest_values_[z(c)][z(frame)][z(states[s][z(c)])];
            if (v > 0.0f) {
                e[s] += std::log10(v);
            }
        }
    }
    return e;
}

// Scores moves between joint states as the sum of per-channel log scores. Distances are computed
// once per candidate pair, so the state loops only look them up, and dmax is shared by the
// channels included.
std::vector<std::vector<double>> TDOA::compute_trans_prob_multichannel(int frame, std::vector<std::vector<int>> states)
{
    const int k = config_->nbest_amount;
    const int used = num_channels_ - 1;
    std::vector<std::vector<std::vector<double>>> d(z(std::max(used, 0)),
                                                    std::vector<std::vector<double>>(z(k), std::vector<double>(z(k))));
    double dmax = -1.0;
    for (int c = 0; c < used; ++c) {
        const auto& cur = nbest_delays_[z(c)][z(frame)];
        const auto& prev = nbest_delays_[z(c)][z(frame - 1)];
        for (int j = 0; j < k; ++j) {
            for (int i = 0; i < k; ++i) {
                d[z(c)][z(j)][z(i)] = std::abs(static_cast<double>(cur[z(i)]) - prev[z(j)]);
                dmax = std::max(dmax, d[z(c)][z(j)][z(i)]);
            }
        }
    }
    std::vector<std::vector<double>> t(states.size(), std::vector<double>(states.size(), 0.0));
    for (size_t a = 0; a < states.size(); ++a) {
        for (size_t b = 0; b < states.size(); ++b) {
            double sum = 0.0;
            for (int c = 0; c < used; ++c) {
                const double dd = d[z(c)][z(states[a][z(c)])][z(states[b][z(c)])];
                sum += std::log10((dmax + 1.0 - dd) / (dmax + 2.0));
            }
            t[a][b] = sum;
        }
    }
    return t;
}

// Joint Viterbi decoding of one channel group. All scores are gathered before best_index_ is
// written, so they rest on the choices made before this call.
void TDOA::segment_Nbestdelays_multichannel(int base, int count, int first)
{
    // State digits are used as candidate indices, so base must not exceed the length of the
    // candidate lists.
    if (num_frames_ < 1 || count < 1 || base < 1 || base > config_->nbest_amount) {
        return;
    }
    const double w = config_->trans_weight_multichannel;
    std::vector<std::vector<double>> emissions(z(num_frames_));
    std::vector<std::vector<std::vector<double>>> transitions(z(num_frames_));
    std::vector<std::vector<int>> table;
    for (int f = 0; f < num_frames_; ++f) {
        table = create_delays_positions_block(base, count, first, f);
        emissions[z(f)] = compute_xcorr_prob_multichannel(f, table);
        if (f > 0) {
            transitions[z(f)] = compute_trans_prob_multichannel(f, table);
        }
    }
    std::vector<int> best, start;
    viterbi(static_cast<int>(table.size()), num_frames_, emissions, transitions, w, best, start);
    auto assign = [&](int from, int to, int state) {
        for (int f = from; f < to; ++f) {
            for (int c = 0; c < num_channels_; ++c) {
                best_index_[z(c)][z(f)] = table[z(state)][z(c)];
            }
        }
    };
    int e = start[z(num_frames_ - 1)];
    assign(e, num_frames_, best[z(num_frames_ - 1)]);
    while (e > 1) {
        const int e2 = start[z(e - 1)];
        assign(e2, e, best[z(e - 1)]);
        e = e2;
    }
}

// Looks for a candidate near the previous frame's slot 0 when this frame's slot 0 jumps by more
// than delay_variance. Frames go in order, so each comparison uses an already corrected
// predecessor.
void TDOA::continuity_filter()
{
    if (num_frames_ < 1 || num_channels_ < 2) {
        return;
    }
    const int k = config_->nbest_amount;
    const int var = config_->delay_variance;
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 1; f < num_frames_; ++f) {
            auto& delays = nbest_delays_[z(c)][z(f)];
            auto& values = nbest_values_[z(c)][z(f)];
            const int prev = nbest_delays_[z(c)][z(f - 1)][0];
            if (k < 1 || values[0] == 1.0f || std::abs(delays[0] - prev) <= var) {
                continue;
            }
            for (int i = 1; i < k; ++i) {
                if (std::abs(delays[z(i)] - prev) < var) {
                    // Moves candidate i to the front and shifts the ones before it back by one.
                    // With previous delay 10 and variance 5, {40, 22, 12} becomes {12, 40, 22}.
                    // The values rotate alike to stay paired with their delays.
                    std::rotate(delays.begin(), delays.begin() + i, delays.begin() + i + 1);
                    std::rotate(values.begin(), values.begin() + i, values.begin() + i + 1);
                    // Adding 2, where noise_filter adds 1, lets a mark of 3 show that both filters
                    // acted when each has run once.
                    filter_marks_[z(c)][z(f)] += 2;
                    break;
                }
            }
        }
    }
}

// Flags stretches where the candidates that were not chosen have high values on average. The
// geometric mean and entropy are only logged; the decision uses the arithmetic mean.
std::vector<int> TDOA::Compute_overlap_models()
{
    std::vector<int> flags(z(std::max(num_frames_, 0)), 0);
    const int ref = config_->reference_channel;
    if (num_frames_ < 1 || num_channels_ < 2 || config_->nbest_amount < 2) {
        return flags;
    }
    std::vector<double> mean(z(num_frames_), 0.0), geo(z(num_frames_), 0.0), ent(z(num_frames_), 0.0);
    for (int f = 0; f < num_frames_; ++f) {
        int n = 0;
        double logSum = 0.0;
        for (int c = 0; c < num_channels_; ++c) {
            if (c == ref) {
                continue;
            }
            // Takes the strongest slot not selected by index: slot 1 if slot 0 was chosen,
            // otherwise slot 0. This is why at least two candidates are required.
            const int other = best_index_[z(c)][z(f)] == 0 ? 1 : 0;
            const double v = nbest_values_[z(c)][z(f)][z(other)];
            mean[z(f)] += v;
            if (v > 0.0) {
                logSum += std::log(v);
                ent[z(f)] -= v * std::log(v);
            }
            ++n;
        }
        mean[z(f)] /= n;
        geo[z(f)] = std::exp(logSum / n);
        char line[96];
        std::snprintf(line, sizeof line, "frame %d mean %f geo %f ent %f\n", f, mean[z(f)], geo[z(f)], ent[z(f)]);
        info_.print_this(line, 1);
    }
    std::vector<double> sorted = mean;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[z(std::min(num_frames_ - 1, static_cast<int>(num_frames_ * 0.9)))];
    char text[64];
    std::snprintf(text, sizeof text, "Xcorr at 90 percent : %f\n", p90);
    info_.print_this(text, 1);
    // Half-width of the window in frames: a scroll_size of 10 gives 50 on each side. A scroll_size
    // of zero or less gives 0, which avoids the division.
    const int span = config_->scroll_size > 0 ? 500 / config_->scroll_size : 0;
    std::vector<int> raw(z(num_frames_), 0);
    for (int f = 0; f < num_frames_; ++f) {
        double sum = 0.0;
        int n = 0;
        for (int g = std::max(0, f - span); g <= std::min(num_frames_ - 1, f + span); ++g) {
            sum += mean[z(g)];
            ++n;
        }
        // Compares the windowed average with the 90 percent point of the unsmoothed means. The
        // comparison is strict, so a constant signal raises no flag.
        raw[z(f)] = sum / n > p90 ? 1 : 0;
    }
    for (int f = 0; f < num_frames_; ++f) {
        if (!raw[z(f)]) {
            continue;
        }
        // Widens each hit by the same span. Writing to flags rather than raw keeps a widened frame
        // from spreading further.
        for (int g = std::max(0, f - span); g <= std::min(num_frames_ - 1, f + span); ++g) {
            flags[z(g)] = 1;
        }
    }
    return flags;
}

// Stores the selected delay first and the alternative second. Any index other than 0 is read as
// slot 1, which fits the two-candidate joint decoding.
void TDOA::Optimum_delays_write_out()
{
    for (int c = 0; c < num_channels_; ++c) {
        for (int f = 0; f < num_frames_; ++f) {
            const auto& d = nbest_delays_[z(c)][z(f)];
            const auto& v = nbest_values_[z(c)][z(f)];
            if (d.empty()) {
                continue;
            }
            // A list with a single candidate supplies it for both entries.
            const size_t second = d.size() > 1 ? 1 : 0;
            const bool first = best_index_[z(c)][z(f)] == 0;
            chosen_delays_[z(c)][z(f)] = first ? std::vector<int>{d[0], d[second]} : std::vector<int>{d[second], d[0]};
            chosen_values_[z(c)][z(f)] =
                first ? std::vector<float>{v[0], v[second]} : std::vector<float>{v[second], v[0]};
        }
    }
}
