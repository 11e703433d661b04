// Delay estimation: the record types, the candidate search, GCC-PHAT against NumPy and
// known delays.
#include "BeamformerTestUtil.h"
#include "RealFft.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using bftest::Call;

TEST(AudioInOut, ReadsClipToTheChannelAndNullReadsNothing)
{
    std::vector<float> a(10);
    for (int i = 0; i < 10; ++i) {
        a[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    AudioData rec{a.data(), a.size()};
    std::vector<AudioData*> chans{&rec, nullptr};
    AudioInOut io(&chans, 48000, 8);
    float dst[16];
    std::fill(std::begin(dst), std::end(dst), -7.0f);
    // Ten samples less an offset of 6 leave 4, so only the values 7 to 10 are copied. The -7 fill
    // shows that the rest of the buffer is not padded with zeros.
    EXPECT_EQ(io.readChanData(0, dst, 6, 16), 4);
    EXPECT_EQ(dst[0], 7.0f);
    EXPECT_EQ(dst[3], 10.0f);
    EXPECT_EQ(dst[4], -7.0f);
    // An offset at the end and one beyond it both read nothing; the remaining length must not go
    // negative.
    EXPECT_EQ(io.readChanData(0, dst, 10, 4), 0);
    EXPECT_EQ(io.readChanData(0, dst, 11, 4), 0);
    EXPECT_EQ(io.readChanData(1, dst + 8, 0, 4), 0);
    EXPECT_EQ(dst[8], -7.0f);
    EXPECT_EQ(io.readChanData(2, dst, 0, 4), 0);  // out of range: no exception
    // A missing channel list is treated like a missing channel.
    AudioInOut none(nullptr, 48000, 8);
    EXPECT_EQ(none.readChanData(0, dst, 0, 4), 0);
}

TEST(AudioInOut, OutputStartsZeroAndRefusesWritesPastTheEnd)
{
    std::vector<AudioData*> chans;
    AudioInOut io(&chans, 48000, 100);
    // 48000 samples a second are 48 per millisecond.
    EXPECT_EQ(io.samples_per_ms_, 48);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(io.getResultAudioData()[i], 0.0f);
    }
    std::vector<float> src(20, 1.5f);
    // 90 + 11 = 101 passes the end by one sample. The write is refused as a whole: position 90
    // stays zero although it would have fitted.
    EXPECT_EQ(io.writeChanData(90, src.data(), 11), -1);
    EXPECT_EQ(io.getResultAudioData()[90], 0.0f);
    // 80 + 20 = 100 ends exactly at the last sample and is accepted.
    EXPECT_EQ(io.writeChanData(80, src.data(), 20), 20);
    EXPECT_EQ(io.getResultAudioData()[99], 1.5f);
    EXPECT_EQ(io.getResultAudioData()[79], 0.0f);
}

namespace {

struct Search {
    std::vector<int> delays;
    std::vector<float> values;
};

// Runs the peak search alone on a hand-made correlation of 2 * margin + 1 values. An entry at
// index i stands for the delay i - margin - 1.
Search search(std::vector<float> e, int margin, int k = 4)
{
    Configuration config;
    TDOA tdoa(nullptr, &config);
    // The fill values 99 and 9.0 differ from what the tests expect, so a slot the search leaves
    // unwritten shows up.
    Search s{std::vector<int>(static_cast<size_t>(k), 99), std::vector<float>(static_cast<size_t>(k), 9.0f)};
    tdoa.find_nbest_maximums(s.delays.data(), s.values.data(), k, e.data(), margin, 0);
    return s;
}

}  // namespace

TEST(FindNbestMaximums, PeakRules)
{
    const int m = 50;
    auto flat = std::vector<float>(2 * m + 1, 0.0f);

    // No peak at all: every slot holds delay -1 with 0.0001.
    Search s = search(flat, m);
    EXPECT_EQ(s.delays, (std::vector<int>{-1, -1, -1, -1}));
    for (float v : s.values) {
        EXPECT_FLOAT_EQ(v, 0.0001f);
    }

    // Peaks 3 apart merge (only the higher stays), 5 apart both stay; fewer than K
    // separate peaks repeat slot 0.
    auto e = flat;
    e[60] = 0.9f;  // lag 60 - 51 = 9
    e[63] = 0.5f;  // 3 away: dropped
    e[68] = 0.4f;  // 8 away from 60, 5 away from 63: kept
    s = search(e, m);
    // Index 68 gives 68 - 51 = 17. Only two separate peaks remain, so the last two slots repeat
    // the best one with its value.
    EXPECT_EQ(s.delays, (std::vector<int>{9, 17, 9, 9}));
    EXPECT_FLOAT_EQ(s.values[1], 0.4f);
    EXPECT_FLOAT_EQ(s.values[3], 0.9f);

    e = flat;
    e[60] = 0.9f;
    e[65] = 0.5f;  // exactly 5 away: kept
    e[56] = 0.7f;  // exactly 4 away: dropped
    // The 0.7 at index 56 is stronger than the 0.5 at 65 but lies too close to the best peak, so
    // the second slot goes to 65 - 51 = 14.
    s = search(e, m);
    EXPECT_EQ(s.delays[0], 9);
    EXPECT_EQ(s.delays[1], 14);

    // Equal values: the earliest wins. Positions 2M-1 and 2M are never searched.
    e = flat;
    e[20] = 0.3f;
    e[30] = 0.3f;
    e[2 * m - 1] = 0.99f;
    e[2 * m] = 0.98f;
    s = search(e, m);
    // The two largest values sit at the unsearched indices 99 and 100, so the results are 20 - 51
    // = -31 and 30 - 51 = -21. Including either end would put its delay first.
    EXPECT_EQ(s.delays[0], 20 - m - 1);
    EXPECT_EQ(s.delays[1], 30 - m - 1);
}

namespace {

// Runs the estimation of frame 0 of a block and returns the candidates of every channel.
struct Estimate {
    std::vector<std::vector<int>> delays;
    std::vector<std::vector<float>> values;
};

// The candidates are copied out because the tables go away with the Call at the end of this
// function.
Estimate estimate(std::vector<std::vector<float>> channels, int length)
{
    Call call(std::move(channels), length);
    call.estimate();
    Estimate out;
    for (int c = 0; c < call.tdoa->num_channels_; ++c) {
        out.delays.push_back(call.tdoa->nbest_delays_[static_cast<size_t>(c)][0]);
        out.values.push_back(call.tdoa->nbest_values_[static_cast<size_t>(c)][0]);
    }
    return out;
}

}  // namespace

TEST(TdoaEstimation, IdenticalDelayedAdvancedAndSilent)
{
    const auto x = bftest::noise(7200, 1);
    const Estimate e = estimate(
        {x, x, bftest::shifted(x, 100, 7200), bftest::shifted(x, -100, 7200), std::vector<float>(7200, 0.0f)}, 7200);
    // Channel 0 is the reference and is not correlated with itself: it has the fixed delay 0 with
    // value 1 and empty alternatives. Channel 1 has the same content but goes through the real
    // correlation, hence the tolerance on its value.
    EXPECT_EQ(e.delays[0], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(e.values[0], (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(e.delays[1][0], 0);
    EXPECT_NEAR(e.values[1][0], 1.0f, 1e-4);
    // A channel that lags the reference has a positive delay, one that leads it a negative delay.
    EXPECT_EQ(e.delays[2][0], 100);
    EXPECT_EQ(e.delays[3][0], -100);
    // Silence has no peak, so it gets the same fallback as a flat correlation.
    EXPECT_EQ(e.delays[4], (std::vector<int>{-1, -1, -1, -1}));
    for (float v : e.values[4]) {
        EXPECT_FLOAT_EQ(v, 0.0001f);
    }
}

TEST(TdoaEstimation, KnownDelaysAreRecoveredExactly)
{
    // Both signs are covered, from one sample up to 2000, which stays inside the search margin of
    // 2400.
    const int delays[] = {1, -1, 2, -3, 7, -29, 100, -100, 513, -777, 1500, -1500, 2000, -2000};
    for (int kind = 0; kind < 2; ++kind) {
        const auto x = kind == 0 ? bftest::noise(12000, 7) : bftest::chirp(12000, 7);
        // The reference sits in the middle of a longer signal so that an advance has content.
        std::vector<float> ref(x.begin() + 2400, x.begin() + 2400 + 7200);
        for (int d : delays) {
            std::vector<float> ch(7200);
            for (int t = 0; t < 7200; ++t) {
                // Equals ref[t - d] wherever that exists. With d between -2000 and 2000 the index
                // runs from 400 to 11599, within the 12000 samples of x, so the channel holds real
                // signal at both ends instead of zeros.
                ch[static_cast<size_t>(t)] = x[static_cast<size_t>(2400 + t - d)];
            }
            const Estimate e = estimate({ref, ch, std::vector<float>(7200, 0.0f)}, 7200);
            EXPECT_EQ(e.delays[1][0], d) << (kind == 0 ? "noise" : "chirp") << " delay " << d;
            EXPECT_EQ(e.delays[2][0], -1);
        }
    }
}

TEST(TdoaEstimation, MatchesNumpyGccPhat)
{
    const int w = 4800, m = 2400, k = 4;
    const auto x = bftest::noise(12000, 3);
    const auto y = bftest::chirp(12000, 4);
    std::vector<std::vector<float>> windows;
    windows.emplace_back(x.begin() + 3000, x.begin() + 3000 + w);
    // Starting 321 samples earlier in x makes the same content appear 321 samples later in the
    // window, hence the positive delay. The next window starts later and is negative in the same
    // way.
    windows.emplace_back(x.begin() + 3000 - 321, x.begin() + 3000 - 321 + w);    // +321
    windows.emplace_back(x.begin() + 3000 + 1234, x.begin() + 3000 + 1234 + w);  // -1234
    windows.push_back(bftest::noise(static_cast<size_t>(w), 9));                 // unrelated
    windows.emplace_back(y.begin(), y.begin() + w);                              // unrelated chirp
    auto mixed = windows[0];
    auto other = bftest::noise(static_cast<size_t>(w), 11);
    for (int i = 0; i < w; ++i) {
        // The reference at 0.3 under unrelated noise of full strength: the correct peak has to be
        // found although most of the window does not match.
        mixed[static_cast<size_t>(i)] = 0.3f * mixed[static_cast<size_t>(i)] + other[static_cast<size_t>(i)];
    }
    windows.push_back(mixed);  // weak match at 0

    Configuration config;
    config.window_samples = w;
    config.delay_margin_samples = m;
    TDOA tdoa(nullptr, &config);
    // The frame count is set before init() and the windows are passed in directly, so no
    // AudioInOut is needed.
    tdoa.num_frames_ = 1;
    tdoa.init(static_cast<int>(windows.size()), 0.0f);
    tdoa.xcorrelation_FFTReal_full(0, windows);

    char path[] = "/tmp/bf_oracle_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used only to get a unique file name; the data is written through a stream below.
    close(fd);
    {
        // The inner scope closes the stream, so that all samples are on disk before the script is
        // started.
        std::ofstream f(path, std::ios::binary);
        for (const auto& win : windows) {
            // Windows follow one another as raw 32-bit floats with no header. The script learns
            // their number and length from its arguments.
            f.write(reinterpret_cast<const char*>(win.data()), static_cast<std::streamsize>(win.size() * 4));
        }
    }
    const std::string cmd = std::string("/usr/bin/python3 ") + BF_ORACLE_SCRIPT + " " + path + " " +
                            std::to_string(windows.size()) + " " + std::to_string(w) + " " + std::to_string(m) + " " +
                            std::to_string(k);
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Reads up to the end of the output before pclose, so the script cannot block on a full pipe.
    while (size_t n = fread(buf, 1, sizeof buf, p)) {
        out.append(buf, n);
    }
    ASSERT_EQ(pclose(p), 0) << out;
    std::remove(path);

    std::istringstream lines(out);
    std::string line;
    size_t c = 0;
    // One line per channel with k pairs of delay and value, best first. The channel index doubles
    // as a line count, which is checked after the loop so that short output cannot pass.
    for (; std::getline(lines, line); ++c) {
        ASSERT_LT(c, windows.size());
        std::istringstream items(line);
        for (int i = 0; i < k; ++i) {
            int d;
            double v;
            ASSERT_TRUE(items >> d >> v) << line;
            EXPECT_EQ(tdoa.nbest_delays_[c][0][static_cast<size_t>(i)], d) << "channel " << c << " slot " << i;
            EXPECT_NEAR(tdoa.nbest_values_[c][0][static_cast<size_t>(i)], v, 1e-4) << "channel " << c << " slot " << i;
        }
    }
    EXPECT_EQ(c, windows.size());
    // The known shifts are checked as well, since agreement with the script alone would miss an
    // error common to both.
    EXPECT_EQ(tdoa.nbest_delays_[1][0][0], 321);
    EXPECT_EQ(tdoa.nbest_delays_[2][0][0], -1234);
    EXPECT_EQ(tdoa.nbest_delays_[5][0][0], 0);
}

TEST(RealFft, MatchesTheDefinitionAndRoundTripsToNTimes)
{
    for (int n : {4, 8, 64, 1024}) {
        const auto x = bftest::noise(static_cast<size_t>(n), static_cast<unsigned>(n));
        RealFft fft(n);
        // The spectrum of real input is symmetric, so n / 2 + 1 bins hold all of it: 5 for n = 8.
        std::vector<std::complex<float>> spectra(static_cast<size_t>(n / 2 + 1));
        fft.forward(x.data(), spectra.data());
        for (int k = 0; k <= n / 2; ++k) {
            std::complex<double> ref = 0.0;
            for (int t = 0; t < n; ++t) {
                // The transform summed directly from its definition in double precision, with a
                // negative exponent for the forward direction.
                ref += static_cast<double>(x[static_cast<size_t>(t)]) * std::polar(1.0, -2.0 * M_PI * k * t / n);
            }
            // The tolerance grows with n because a bin is a sum of n products.
            ASSERT_NEAR(spectra[static_cast<size_t>(k)].real(), ref.real(), 1e-4 * n) << n << " bin " << k;
            ASSERT_NEAR(spectra[static_cast<size_t>(k)].imag(), ref.imag(), 1e-4 * n) << n << " bin " << k;
        }
        std::vector<float> back(static_cast<size_t>(n));
        fft.inverse(spectra.data(), back.data());
        for (int t = 0; t < n; ++t) {
            // The inverse does not divide by n: with n = 4 a sample of 0.25 comes back as 1.0, and
            // callers have to scale it themselves.
            ASSERT_NEAR(back[static_cast<size_t>(t)], n * x[static_cast<size_t>(t)], 1e-4 * n) << n << " sample " << t;
        }
    }
}
