/*
 * Builds repeatable multichannel signals and drives the beamformer on them, either as a whole or
 * stage by stage. Noise and chirps come from seeded generators, and shifting one gives a channel
 * with a known delay. A Call keeps the channels alive and can run the complete entry, stop after
 * delay estimation, or go on through decoding. The stages share one configuration and one set of
 * delay tables, so they have to run in that order.
 */
#pragma once

#include "BeamformIt.h"
#include "DelaySum.h"
#include "TDOA.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace bftest {

inline std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> dist(0.0f, 0.3f);
    std::vector<float> v(n);
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}

// Speech-like: a few gliding tones with a syllable envelope over a weak breath noise.
inline std::vector<float> chirp(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> breath(0.0f, 0.01f);
    std::uniform_real_distribution<double> f0(150.0, 400.0);
    std::vector<float> v(n, 0.0f);
    for (int h = 1; h <= 3; ++h) {
        // The tone glides from a to b over the signal. Scaled by h, the ranges of the three tones
        // start at 150, 300 and 450 Hz.
        const double a = f0(rng), b = f0(rng) * 2.0;
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / n;
            // The phase is summed step by step, so it stays continuous while the frequency
            // changes.
            phase += 2.0 * M_PI * h * (a + (b - a) * t) / 48000.0;
            // Four syllables a second, swinging between 0 and 1.
            const double env = 0.5 + 0.5 * std::sin(2.0 * M_PI * 4.0 * i / 48000.0);
            v[i] += static_cast<float>(0.2 / h * env * std::sin(phase));
        }
    }
    for (float& x : v) {
        x += breath(rng);
    }
    return v;
}

// x shifted so that out[t] = x[t - d] (d > 0 delays, d < 0 advances); zeros outside.
inline std::vector<float> shifted(const std::vector<float>& x, long d, size_t n)
{
    std::vector<float> out(n, 0.0f);
    for (size_t t = 0; t < n; ++t) {
        const long s = static_cast<long>(t) - d;
        if (s >= 0 && s < static_cast<long>(x.size())) {
            out[t] = x[static_cast<size_t>(s)];
        }
    }
    return out;
}

// Owns channel data and runs the call's objects the way the entry does.
struct Call {
    // Pointers run from io to ptrs, from there to records and on to data, so a Call must stay
    // where it was built and these vectors must not be resized afterwards.
    std::vector<std::vector<float>> data;
    std::vector<AudioData> records;
    std::vector<AudioData*> ptrs;
    std::unique_ptr<AudioInOut> io;
    Configuration config;
    std::unique_ptr<TDOA> tdoa;
    std::unique_ptr<DelaySum> sum;

    // nullChannels: indices given a null pointer.
    Call(std::vector<std::vector<float>> channels, int length, std::vector<int> nullChannels = {})
        : data(std::move(channels))
    {
        // Sized in full before addresses are taken; growing it inside the loop would move the
        // records and leave ptrs dangling.
        records.resize(data.size());
        for (size_t c = 0; c < data.size(); ++c) {
            records[c] = AudioData{data[c].data(), data[c].size()};
            ptrs.push_back(&records[c]);
        }
        for (int c : nullChannels) {
            ptrs[static_cast<size_t>(c)] = nullptr;
        }
        io = std::make_unique<AudioInOut>(&ptrs, 48000, length);
    }

    float* run()
    {
        exec_beamformlt(io.get());
        return io->getResultAudioData();
    }

    // Entry steps up to the end of estimation.
    void estimate()
    {
        io->set_config(&config);
        tdoa = std::make_unique<TDOA>(io.get(), &config);
        sum = std::make_unique<DelaySum>(&config, tdoa.get(), io.get());
        io->init();
        sum->Set_Show_Parameters();
        sum->init();
        // Comes after sum->init() because it takes the start offset from sum.
        tdoa->init(io->num_channels_, sum->start_offset_);
        config.reference_channel = 0;
        for (int i = 0; i < tdoa->num_frames_; ++i) {
            const long start = sum->get_start_frame(i);
            // -1 means no further full window starts here, so the remaining frames are left
            // without estimates.
            if (start == -1) {
                break;
            }
            sum->computeTDOAValues(start, i);
        }
    }

    // Estimation plus decoding, as the entry does before the sum.
    std::vector<int> decode()
    {
        estimate();
        tdoa->Optimum_delays_filtering();
        tdoa->Optimum_delays_acoustic_modelling();
        tdoa->Optimum_delays_write_out();
        std::vector<int> d;
        // Takes the best delay of frame 0 for each channel. Without frames there is no entry to
        // read and the result is empty.
        for (int c = 0; c < tdoa->num_channels_ && tdoa->num_frames_ > 0; ++c) {
            d.push_back(tdoa->chosen_delays_[static_cast<size_t>(c)][0][0]);
        }
        return d;
    }
};

}  // namespace bftest
