// The vntp receiver against libvntp's own URL parser and simulated cameras on loopback.

#include "VnSimVntpSender.h"
#include "VntpReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <vntp/vntp.h>
#include <vntp/vntp_mcam.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr const char* kInvalid = "Invalid receiver state or address";
constexpr int64_t kMs = 1000000;

// What the callbacks saw; waits are on conditions, never on a guessed time.
struct Record {
    std::mutex m;
    std::condition_variable cv;
    std::vector<VntpReceiver::AudioBlock> blocks;
    std::vector<std::pair<unsigned, int64_t>> pictures;  // index, picture pts
    std::vector<std::pair<int, int>> sizes;              // picture width, height
    std::map<unsigned, double> levels;                   // largest lane level seen

    bool waitFor(const std::function<bool()>& done, int seconds = 20)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(seconds), done);
    }

    VntpReceiver::Callbacks callbacks()
    {
        VntpReceiver::Callbacks c;
        c.onAudioBlock = [this](VntpReceiver::AudioBlock b) {
            std::lock_guard<std::mutex> lock(m);
            blocks.push_back(std::move(b));
            cv.notify_all();
        };
        c.onPicture = [this](unsigned index, std::shared_ptr<AVFrame> f) {
            std::lock_guard<std::mutex> lock(m);
            pictures.emplace_back(index, f->pts);
            sizes.emplace_back(f->width, f->height);
            cv.notify_all();
        };
        c.onLaneLevel = [this](unsigned index, double rms) {
            std::lock_guard<std::mutex> lock(m);
            levels[index] = std::max(levels[index], rms);
            cv.notify_all();
        };
        return c;
    }
};

struct ManualClock {
    std::atomic<int64_t> ns{1000 * kMs};
    VntpReceiver::SteadyClock fn()
    {
        return [this] { return ns.load(); };
    }
};

vntp_url_s parse(const std::string& url)
{
    vntp_url_s u{};
    EXPECT_EQ(vntp_url_parse(url.c_str(), &u), 0) << url;
    return u;
}

std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

struct TempDir {
    std::string path;
    TempDir()
    {
        char tmpl[] = "/tmp/vn-vrecv-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~TempDir()
    {
        if (path != "/tmp")
            std::filesystem::remove_all(path);
    }
};

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 60 frames of ffmpeg's test pattern at 30/s as Annex B H.264, a keyframe every 15.
std::vector<uint8_t> testPattern(const TempDir& dir, const std::string& size)
{
    const std::string path = dir.path + "/" + size + ".h264";
    run("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + size +
        ":rate=30 -frames:v 60 -c:v libx264 -bf 0 -g 15 -bsf:v h264_mp4toannexb -f h264 " + path + " 2>&1");
    return readAll(path);
}

// A 2 s 1 kHz tone as mono 48 kHz AAC in ADTS.
std::vector<uint8_t> tone(const TempDir& dir)
{
    const std::string path = dir.path + "/a.aac";
    run("ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -c:a aac -ac 1 -f adts " +
        path + " 2>&1");
    return readAll(path);
}

// Blocks whose positions run on 480 by 480 inside each epoch and start at 0 with every new one.
void expectContiguous(const std::vector<VntpReceiver::AudioBlock>& blocks)
{
    for (size_t i = 1; i < blocks.size(); ++i) {
        const auto& a = blocks[i - 1];
        const auto& b = blocks[i];
        if (b.epoch == a.epoch) {
            EXPECT_EQ(b.samplePosition, a.samplePosition + 480) << "block " << i;
        } else {
            EXPECT_EQ(b.samplePosition, 0u) << "block " << i;
        }
    }
}

}  // namespace

TEST(VntpReceiverTest, AddRefusesBadStateAndDuplicatesAndGivesRandomDistinctSsrcBases)
{
    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::string error;
    for (const char* bad : {"0.0.0.0", ""}) {
        error.clear();
        EXPECT_EQ(receiver.add(1, bad, "127.0.0.1", error), "") << bad;
        EXPECT_EQ(error, kInvalid) << bad;
        // Without the camera's address no session: it would take the first sender.
        error.clear();
        EXPECT_EQ(receiver.add(1, "127.0.0.1", bad, error), "") << bad;
        EXPECT_EQ(error, kInvalid) << bad;
    }
    EXPECT_TRUE(receiver.empty());

    std::vector<uint32_t> bases;
    for (uint32_t i = 0; i < 16; ++i) {
        error.clear();
        const std::string url = receiver.add(100 + i, "127.0.0.1", "127.0.0.1", error);
        ASSERT_FALSE(url.empty()) << error;
        const vntp_url_s u = parse(url);
        EXPECT_STREQ(u.host, "127.0.0.1");
        EXPECT_NE(u.port, 0u);
        ASSERT_TRUE(u.has_ssrc);
        bases.push_back(u.ssrc);
        if (i == 0) {
            error.clear();
            EXPECT_EQ(receiver.add(100, "127.0.0.1", "127.0.0.1", error), "");
            EXPECT_EQ(error, "Duplicate device");
        }
    }
    // The session's SSRCs are its base and three offsets from it, carried by the URL's base:
    // none is 0 and no two lanes share one.
    const auto ssrcsOf = [](uint32_t base) {
        return std::vector<uint32_t>{base, base + 0x11110000u, base + 0x22220000u, base + 0x33330000u};
    };
    std::set<uint32_t> inUse;
    for (uint32_t base : bases)
        for (uint32_t ssrc : ssrcsOf(base)) {
            EXPECT_NE(ssrc, 0u);
            inUse.insert(ssrc);
        }
    EXPECT_EQ(inUse.size(), 4 * bases.size());
    // Not a sequence another host could guess: bases do not follow each other by a fixed step.
    std::set<uint32_t> steps;
    for (size_t i = 1; i < bases.size(); ++i)
        steps.insert(bases[i] - bases[i - 1]);
    EXPECT_GT(steps.size(), 1u);
    error.clear();
    EXPECT_EQ(receiver.add(200, "127.0.0.1", "127.0.0.1", error), "");
    EXPECT_EQ(error, kInvalid);

    // A new lane's SSRCs clash with none of the lanes left.
    receiver.remove(103);
    EXPECT_FALSE(receiver.contains(103));
    EXPECT_TRUE(receiver.contains(104));
    const std::string url = receiver.add(103, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(url.empty()) << error;
    for (uint32_t ssrc : ssrcsOf(bases[3]))
        inUse.erase(ssrc);
    for (uint32_t ssrc : ssrcsOf(parse(url).ssrc)) {
        EXPECT_NE(ssrc, 0u);
        EXPECT_EQ(inUse.count(ssrc), 0u);
    }

    receiver.stop();
    receiver.stop();
    EXPECT_TRUE(receiver.empty());
    error.clear();
    EXPECT_EQ(receiver.add(300, "127.0.0.1", "127.0.0.1", error), "");
    EXPECT_EQ(error, kInvalid);
}

// Drawn bases that would give a session an SSRC of 0 or one of another lane's are passed
// over: the next draw is taken.
TEST(VntpReceiverTest, DrawnSsrcBasesThatClashAreDrawnAgain)
{
    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::deque<uint32_t> draws;
    int drawn = 0;
    receiver.setRandomSource([&] {
        ++drawn;
        if (draws.empty())
            return uint32_t(0x600DCAFEu + drawn);
        const uint32_t next = draws.front();
        draws.pop_front();
        return next;
    });
    // The session's SSRCs are its base plus 0, 0x11110000, 0x22220000 and 0x33330000 (mod 2^32).
    constexpr uint32_t kFirst = 0x12345678u;
    constexpr uint32_t kClean = 0x0BADF00Du;
    std::string error;
    draws = {kFirst};
    const std::string first = receiver.add(1, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_EQ(parse(first).ssrc, kFirst);

    const struct {
        const char* what;
        uint32_t draw;
    } table[] = {
        {"base 0", 0u},
        {"second SSRC 0", 0xEEEF0000u},
        {"third SSRC 0", 0xDDDE0000u},
        {"fourth SSRC 0", 0xCCCD0000u},
        {"the other lane's base", kFirst},
        {"base on the other lane's second SSRC", kFirst + 0x11110000u},
        {"second SSRC on the other lane's fourth", kFirst + 0x22220000u},
        {"fourth SSRC on the other lane's base", kFirst - 0x33330000u},
    };
    for (const auto& row : table) {
        draws = {row.draw, kClean};
        drawn = 0;
        error.clear();
        const std::string url = receiver.add(2, "127.0.0.1", "127.0.0.1", error);
        EXPECT_FALSE(url.empty()) << row.what << ": " << error;
        if (!url.empty()) {
            EXPECT_EQ(parse(url).ssrc, kClean) << row.what << ": " << url;
        }
        EXPECT_EQ(drawn, 2) << row.what;
        receiver.remove(2);
    }
}

TEST(VntpReceiverTest, LaneGainsFollowMuteAndClampedVolumeAndMoveDownOnRemove)
{
    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::string error;
    for (uint32_t index : {7u, 8u, 9u})
        ASSERT_FALSE(receiver.add(index, "127.0.0.1", "127.0.0.1", error).empty()) << error;
    EXPECT_EQ(receiver.laneGain(7), 0);  // silent until unmuted
    receiver.setVolume(7, 0.5);
    EXPECT_EQ(receiver.laneGain(7), 0);
    receiver.setMuted(7, false);
    EXPECT_EQ(receiver.laneGain(7), 16384);
    const struct {
        double volume;
        int32_t gain;
    } table[] = {{-0.5, 0}, {2.0, 32768}, {1.0, 32768}, {0.25, 8192}, {0.0, 0}};
    receiver.setMuted(9, false);
    for (const auto& row : table) {
        receiver.setVolume(9, row.volume);
        EXPECT_EQ(receiver.laneGain(9), row.gain) << row.volume;
    }
    receiver.setVolume(9, 0.75);
    receiver.remove(7);
    EXPECT_EQ(receiver.laneGain(7), -1);
    EXPECT_EQ(receiver.laneGain(8), 0);
    EXPECT_EQ(receiver.laneGain(9), 24576);
    receiver.setMuted(9, true);
    EXPECT_EQ(receiver.laneGain(9), 0);
}

TEST(VntpReceiverTest, EpochsStartWithTheGroupAndAfterStallsOfFortyMilliseconds)
{
    Record rec;
    ManualClock clock;
    VntpReceiver receiver(rec.callbacks(), clock.fn());
    EXPECT_EQ(receiver.epoch(), 0u);
    std::string error;
    ASSERT_FALSE(receiver.add(1, "127.0.0.1", "127.0.0.1", error).empty()) << error;
    EXPECT_EQ(receiver.epoch(), 1u);
    const int64_t t0 = clock.ns;
    ASSERT_TRUE(rec.waitFor([&] { return rec.blocks.size() == 1; }));

    // 39 ms behind the next tick: the due blocks come back to back in the same epoch.
    clock.ns = t0 + 10 * kMs + 39 * kMs;
    ASSERT_TRUE(rec.waitFor([&] { return rec.blocks.size() == 5; }));
    // 40 ms behind: a new epoch from position 0.
    clock.ns = t0 + 50 * kMs + 40 * kMs;
    ASSERT_TRUE(rec.waitFor([&] { return rec.blocks.size() == 6; }));
    clock.ns = t0 + 100 * kMs;
    ASSERT_TRUE(rec.waitFor([&] { return rec.blocks.size() == 7; }));
    {
        std::lock_guard<std::mutex> lock(rec.m);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(rec.blocks[i].epoch, 1u);
            EXPECT_EQ(rec.blocks[i].samplePosition, 480u * i);
        }
        EXPECT_EQ(rec.blocks[5].epoch, 2u);
        EXPECT_EQ(rec.blocks[5].samplePosition, 0u);
        EXPECT_EQ(rec.blocks[6].epoch, 2u);
        EXPECT_EQ(rec.blocks[6].samplePosition, 480u);
        for (const auto& b : rec.blocks) {
            ASSERT_TRUE(b.frame);
            EXPECT_EQ(b.frame->nb_samples, 480);
            EXPECT_EQ(b.frame->sample_rate, 48000);
            EXPECT_EQ(b.frame->ch_layout.nb_channels, 1);
            EXPECT_EQ(b.frame->format, AV_SAMPLE_FMT_S16);
        }
        // 480 samples are 10 ms of pts.
        EXPECT_EQ(rec.blocks[4].frame->pts - rec.blocks[0].frame->pts, 40);
    }

    // After the last lane the next add opens a new epoch from position 0.
    receiver.remove(1);
    EXPECT_TRUE(receiver.empty());
    ASSERT_FALSE(receiver.add(2, "127.0.0.1", "127.0.0.1", error).empty()) << error;
    EXPECT_EQ(receiver.epoch(), 3u);
    ASSERT_TRUE(rec.waitFor([&] { return rec.blocks.size() == 8; }));
    std::lock_guard<std::mutex> lock(rec.m);
    EXPECT_EQ(rec.blocks[7].epoch, 3u);
    EXPECT_EQ(rec.blocks[7].samplePosition, 0u);
}

TEST(VntpReceiverTest, PicturesGoToTheirLaneOnceAndCorruptOnesNever)
{
    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::string error;
    ASSERT_FALSE(receiver.add(4, "127.0.0.1", "127.0.0.1", error).empty()) << error;
    ASSERT_FALSE(receiver.add(5, "127.0.0.1", "127.0.0.1", error).empty()) << error;

    AVFrame* picture = av_frame_alloc();
    picture->format = 0;  // yuv420p
    picture->width = 64;
    picture->height = 48;
    ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
    auto set = [&](int64_t id0, int32_t skip0, int64_t id1, bool has1) {
        std::vector<vntp_picture_s> s(2);
        s[0].lane = 0;
        s[0].beat = id0;
        s[0].picture = picture;
        s[0].skip = skip0;
        s[1].lane = 1;
        s[1].beat = id1;
        s[1].picture = has1 ? picture : nullptr;
        return s;
    };
    auto sets = {set(10, 0, 20, true), set(10, 0, 20, true), set(11, 1, 21, false), set(12, 0, 21, true)};
    for (auto s : sets)
        receiver.takePictures(s.data(), int32_t(s.size()));
    {
        std::lock_guard<std::mutex> lock(rec.m);
        ASSERT_EQ(rec.pictures.size(), 4u);
        const unsigned want[] = {4, 5, 4, 5};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(rec.pictures[i].first, want[i]) << i;
    }
    // The delivered pictures were new references: the decoder's own is untouched and alone.
    EXPECT_EQ(av_buffer_get_ref_count(picture->buf[0]), 1);
    av_frame_free(&picture);
}

// A simulated camera pushes H.264 and an AAC tone: pictures reach its lane, its tone is in the
// mix only after unmuting, and the blocks run contiguously from an epoch above 0.
TEST(VntpReceiverTest, CameraOnLoopbackGivesPicturesAndIsSilentUntilUnmuted)
{
    TempDir dir;
    std::vector<uint8_t> video = testPattern(dir, "320x240"), audio = tone(dir);
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(audio.empty());

    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::string error;
    const std::string url = receiver.add(3, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(url.empty()) << error;
    vn::sim::VnSimVntpSender camera(video, audio);
    ASSERT_TRUE(camera.start(url));

    // The lane's own level shows its tone arrived while the mix stays silent.
    ASSERT_TRUE(rec.waitFor([&] { return rec.levels[3] > 0.05 && rec.pictures.size() >= 10; }));
    size_t mutedUpTo = 0;
    {
        std::lock_guard<std::mutex> lock(rec.m);
        mutedUpTo = rec.blocks.size();
        for (const auto& b : rec.blocks) {
            const int16_t* s = reinterpret_cast<const int16_t*>(b.frame->data[0]);
            for (int i = 0; i < 480; ++i)
                ASSERT_EQ(s[i], 0) << "muted lane audible";
        }
    }
    receiver.setMuted(3, false);
    auto loud = [&] {
        for (size_t k = mutedUpTo; k < rec.blocks.size(); ++k) {
            const int16_t* s = reinterpret_cast<const int16_t*>(rec.blocks[k].frame->data[0]);
            for (int i = 0; i < 480; ++i)
                if (std::abs(int(s[i])) > 1000)
                    return true;
        }
        return false;
    };
    ASSERT_TRUE(rec.waitFor(loud));
    camera.stop();
    // The group hands a picture again on every pull until the next; each comes once.
    {
        std::lock_guard<std::mutex> lock(rec.m);
        EXPECT_LE(rec.pictures.size(), camera.videoFramesSent());
    }
    receiver.stop();

    std::lock_guard<std::mutex> lock(rec.m);
    for (const auto& b : rec.blocks)
        EXPECT_GT(b.epoch, 0u);
    expectContiguous(rec.blocks);
    for (size_t i = 0; i < rec.pictures.size(); ++i) {
        EXPECT_EQ(rec.pictures[i].first, 3u);
        EXPECT_EQ(rec.sizes[i], std::make_pair(320, 240));
        if (i > 0) {
            EXPECT_GE(rec.pictures[i].second, rec.pictures[i - 1].second);
        }
    }
}

// Another host that knows the session's SSRCs pushes first: the receiver takes only the linked
// camera's packets, so every picture is the camera's (320x240), none the other's (160x120).
TEST(VntpReceiverTest, PacketsFromAnotherAddressWithTheSessionsSsrcAreDropped)
{
    TempDir dir;
    const std::vector<uint8_t> ours = testPattern(dir, "320x240"), theirs = testPattern(dir, "160x120"),
                               audio = tone(dir);
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    ASSERT_FALSE(audio.empty());

    Record rec;
    VntpReceiver receiver(rec.callbacks());
    std::string error;
    const std::string url = receiver.add(6, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(url.empty()) << error;
    // 127.0.0.2 is this machine too: a second address on loopback.
    vn::sim::VnSimVntpSender rogue(theirs, audio);
    ASSERT_TRUE(rogue.start(url, 30.0, "127.0.0.2"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rogue.videoFramesSent() < 15 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(rogue.videoFramesSent(), 15u);
    vn::sim::VnSimVntpSender camera(ours, audio);
    ASSERT_TRUE(camera.start(url, 30.0, "127.0.0.1"));
    ASSERT_TRUE(rec.waitFor([&] { return rec.pictures.size() >= 10; }));
    rogue.stop();
    camera.stop();
    receiver.stop();
    std::lock_guard<std::mutex> lock(rec.m);
    for (const auto& size : rec.sizes)
        EXPECT_EQ(size, std::make_pair(320, 240));
}

// A camera whose picture flashes and whose sound beeps at every whole second: each beep's pts
// follows its flash's pts by the pair's own offset (ffmpeg's decode of the AAC), also while the
// library raises the sound's playout delay to meet the pictures' in its first seconds.
TEST(VntpReceiverTest, FlashAndBeepKeepThePairsOwnOffsetWhileTheSoundDelayGrows)
{
    TempDir dir;
    const std::string h264 = dir.path + "/flash.h264", aac = dir.path + "/beep.aac";
    // Every picture a key frame: the camera's answer to a key-frame request keeps its place.
    run("ffmpeg -v error -y -f lavfi -i \"color=c=black:s=160x120:r=30:d=8,drawbox=x=0:y=0:w=iw:h=ih:"
        "color=white:t=fill:enable='lt(mod(t,1),0.1)'\" -c:v libx264 -bf 0 -g 1 -bsf:v h264_mp4toannexb -f h264 " +
        h264 + " 2>&1");
    // 375 frames of 1024 samples: 8 s, the pictures' loop.
    run("ffmpeg -v error -y -f lavfi -i \"aevalsrc='if(lt(mod(t,1),0.1),0.5*sin(2*PI*1000*t),0.02*sin(2*PI*300*t))'"
        ":s=48000:d=9\" -c:a aac -ac 1 -f adts " +
        aac + " 2>&1");
    const std::vector<uint8_t> video = readAll(h264);
    std::vector<uint8_t> audio = readAll(aac);
    const std::vector<vn::sim::VntpAccessUnit> units = vn::sim::vntpSplitAdts(audio);
    ASSERT_GE(units.size(), 375u);
    audio.resize(units[374].pos + units[374].size);
    ASSERT_FALSE(video.empty());

    // Beep onsets (ms) in samples at 48 kHz: above a quarter of full scale after 300 ms below.
    const auto onsets = [](const std::vector<int16_t>& s, double startMs) {
        std::vector<double> out;
        size_t quiet = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (std::abs(int(s[i])) > 8192) {
                if (quiet >= 14400)
                    out.push_back(startMs + double(i) * 1000.0 / 48000.0);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return out;
    };
    // The pair's own offset: the decoded AAC's first beep against the first flash at 0.
    std::vector<int16_t> decoded;
    {
        const std::string raw = dir.path + "/beep.s16";
        run("ffmpeg -v error -y -i " + aac + " -f s16le -ac 1 -ar 48000 " + raw + " 2>&1");
        const std::vector<uint8_t> b = readAll(raw);
        decoded.resize(b.size() / 2);
        std::memcpy(decoded.data(), b.data(), decoded.size() * 2);
    }
    decoded.insert(decoded.begin(), 14400, 0);
    const std::vector<double> own = onsets(decoded, -300.0);
    ASSERT_GE(own.size(), 8u);
    const double sourceOffset = own[1] - 1000.0;

    std::mutex m;
    std::condition_variable cv;
    std::vector<double> flashes, beeps;
    size_t quiet = 0;
    bool bright = true;
    VntpReceiver::Callbacks c;
    c.onPicture = [&](unsigned, std::shared_ptr<AVFrame> f) {
        int64_t sum = 0;
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x)
                sum += f->data[0][y * f->linesize[0] + x];
        const bool now = sum > int64_t(f->width) * f->height * 128;
        std::lock_guard<std::mutex> lock(m);
        if (now && !bright)
            flashes.push_back(double(f->pts));
        bright = now;
        cv.notify_all();
    };
    c.onAudioBlock = [&](VntpReceiver::AudioBlock b) {
        const int16_t* s = reinterpret_cast<const int16_t*>(b.frame->data[0]);
        std::lock_guard<std::mutex> lock(m);
        for (int i = 0; i < b.frame->nb_samples; ++i) {
            if (std::abs(int(s[i])) > 8192) {
                if (quiet >= 14400)
                    beeps.push_back(double(b.frame->pts) + i * 1000.0 / 48000.0);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    };
    VntpReceiver receiver(c);
    std::string error;
    const std::string url = receiver.add(7, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(url.empty()) << error;
    receiver.setMuted(7, false);
    vn::sim::VnSimVntpSender camera(video, audio);
    ASSERT_TRUE(camera.start(url));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(40), [&] { return flashes.size() >= 12; }));
    }
    camera.stop();
    receiver.stop();

    std::lock_guard<std::mutex> lock(m);
    std::vector<double> offsets;
    for (double f : flashes)
        for (double b : beeps)
            if (std::fabs(b - f - sourceOffset) < 400)
                offsets.push_back(b - f);
    std::string text;
    for (double o : offsets)
        text += std::to_string(int(std::lround(o))) + " ";
    std::printf("pair's offset %+.0f ms; beep after flash: %sms\n", sourceOffset, text.c_str());
    // The first flash may come before the sound; each later one has its beep.
    EXPECT_GE(offsets.size(), flashes.size() - 1);
    for (double o : offsets)
        EXPECT_NEAR(o, sourceOffset, 8.0) << text;
}
