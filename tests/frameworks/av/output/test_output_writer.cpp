#include "OutputTestUtil.h"
#include "VnEncoder.h"
#include "VnMuxer.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

using namespace outtest;

namespace {

struct Output {
    std::shared_ptr<VnEncoder> encoder;
    std::shared_ptr<VnMuxer> muxer;
};

std::shared_ptr<VnMuxer> openMuxer(const std::string& url, const VnEncoder& encoder, int* startResult = nullptr)
{
    auto muxer = std::make_shared<VnMuxer>();
    if (!muxer->init(url, encoder))
        return nullptr;
    const int r = muxer->start();
    if (startResult)
        *startResult = r;
    return r == 0 ? muxer : nullptr;
}

Output openOutput(const std::string& url, const VnEncoderParamContext& p)
{
    Output o;
    o.encoder = std::make_shared<VnEncoder>();
    if (!o.encoder->init(p, VnCommonTools::getPushType(url), url))
        return {};
    o.muxer = openMuxer(url, *o.encoder);
    if (o.muxer)
        o.encoder->attachMuxer(o.muxer);
    return o;
}

// Video frames [from, to) with the audio that covers them.
void feed(VnEncoder& enc, const VnEncoderParamContext& p, int from, int to, int* audioIndex)
{
    for (int i = from; i < to; ++i) {
        AVFrame* v = makeVideoFrame(p.width, p.height, i, i);
        ASSERT_EQ(enc.encodeVideo(v), 0);
        av_frame_free(&v);
        while (int64_t(*audioIndex) * 1024 * p.fps < int64_t(i + 1) * 48000) {
            AVFrame* a = makeAudioFrame(*audioIndex);
            ASSERT_EQ(enc.encodeAudio(a), 0);
            av_frame_free(&a);
            ++*audioIndex;
        }
    }
}

void finish(Output& o)
{
    o.encoder->flushTail();
    o.encoder->detachMuxer(o.muxer);
    EXPECT_EQ(o.muxer->stop(), 0);
}

AVPacket* fakePacket(int64_t pts, bool key, int size)
{
    AVPacket* pkt = av_packet_alloc();
    av_new_packet(pkt, size);
    // One Annex B NAL unit, as x264 delivers them.
    std::memset(pkt->data, 0x55, size);
    pkt->data[0] = pkt->data[1] = pkt->data[2] = 0;
    pkt->data[3] = 1;
    pkt->data[4] = key ? 0x65 : 0x41;
    pkt->pts = pkt->dts = pts;
    pkt->duration = 1;
    if (key)
        pkt->flags |= AV_PKT_FLAG_KEY;
    return pkt;
}

// Ranges of this process advised for huge pages, as the kernel lists them.
int hugePageAdvisedRanges()
{
    std::ifstream smaps("/proc/self/smaps");
    int n = 0;
    for (std::string line; std::getline(smaps, line);)
        if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
            ++n;
    return n;
}

}  // namespace

TEST(VnEncoder, LastVideoEncoderClosedTakesTheHugePageAdviceOffTheHeap)
{
    // x264 advises its picture buffers for huge pages, and the advice outlives them on the
    // heap: an open encoder keeps it, the last one closed takes it off.
    LogSink log;
    const auto p = params(1920, 1080);
    auto a = std::make_unique<VnEncoder>();
    auto b = std::make_unique<VnEncoder>();
    ASSERT_TRUE(a->init(p, AV_PUSH_FILE, "/tmp/a.mp4"));
    ASSERT_TRUE(b->init(p, AV_PUSH_RTMP, "rtmp://127.0.0.1/live/k"));
    const int open = hugePageAdvisedRanges();
    ASSERT_GT(open, 0) << "x264 advised none of its buffers for huge pages";
    a.reset();
    EXPECT_GT(hugePageAdvisedRanges(), 0) << "the open encoder lost its advice";
    EXPECT_EQ(log.count("[ENC-MEM]"), 0);
    b.reset();
    EXPECT_EQ(hugePageAdvisedRanges(), 0);
    EXPECT_EQ(log.count("[ENC-MEM] last video encoder closed"), 1);
}

struct OptionCase {
    int width;
    int height;
    const char* url;
    const char* preset;
    const char* rc;
    const char* bframes;
    int aacBitrate;
    // x264's own account of a file's settings (its options text in the stream): the preset's
    // reference count and subpel refinement.
    const char* x264;
};

TEST(VnEncoder, OptionTableBySizeAndPushType)
{
    const OptionCase cases[] = {
        {3840, 2160, "a.mp4", "preset=veryfast(file)", "rc=capped-crf", "max_b_frames(ctx)=0", 192000,
         " ref=1 deblock=1:0:0 analyse=0x3:0x113 me=hex subme=2 "},
        {1920, 1080, "a.mp4", "preset=faster(file)", "rc=capped-crf", "max_b_frames(ctx)=0", 128000,
         " ref=2 deblock=1:0:0 analyse=0x3:0x113 me=hex subme=4 "},
        {1280, 720, "a.mp4", "preset=slow(file)", "rc=capped-crf", "max_b_frames(ctx)=0", 128000,
         " ref=5 deblock=1:0:0 analyse=0x3:0x113 me=hex subme=8 "},
        {1920, 1080, "rtmp://127.0.0.1/live/k", "preset=fast(rtmp)", "rc=abr", "tune=zerolatency(rtmp)", 128000,
         nullptr},
    };
    for (const auto& c : cases) {
        LogSink log;
        VnEncoder enc;
        auto p = params(c.width, c.height);
        ASSERT_TRUE(enc.init(p, VnCommonTools::getPushType(c.url), c.url)) << c.preset;
        const std::string line = log.first("[ENC-PARAMS] ");
        EXPECT_NE(line.find(c.preset), std::string::npos) << line;
        EXPECT_NE(line.find(c.rc), std::string::npos) << line;
        EXPECT_NE(line.find(c.bframes), std::string::npos) << line;
        // What the benches' references are given: the lookahead, the tree and the threads.
        const bool file = c.x264 != nullptr;
        for (const char* want :
             {file ? " x264_params=rc-lookahead=0:sync-lookahead=0 " : " x264_params=none ",
              file ? " mbtree=0 " : " mbtree=", file ? " thread_type(ctx)=2 " : " thread_type(ctx)="})
            EXPECT_NE(line.find(want), std::string::npos) << want << " in " << line;
        EXPECT_NE(log.first("[ENC-AUDIO-PARAMS]").find("bitrate=" + std::to_string(c.aacBitrate)), std::string::npos);
        EXPECT_EQ(enc.audioContext()->bit_rate, c.aacBitrate);
        if (!c.x264)
            continue;
        // Files: the preset's settings, and no picture held back (slice threads, no
        // lookahead, no macroblock tree).
        TempDir dir;
        const std::string path = dir.file(c.url);
        Output o = openOutput(path, p);
        ASSERT_TRUE(o.muxer);
        int ai = 0;
        feed(*o.encoder, p, 0, 2, &ai);
        finish(o);
        const std::string text = fileText(path);
        const size_t options = text.find("x264 - core");
        ASSERT_NE(options, std::string::npos);
        const std::string x264 = text.substr(options, text.find('\0', options) - options);
        for (const char* want : {c.x264, " sliced_threads=1 ", " rc_lookahead=0 ", " mbtree=0 "})
            EXPECT_NE(x264.find(want), std::string::npos) << want << " in " << x264;
    }
}

TEST(VnEncoder, FileWithoutCrfOrMaxrateStillOpens)
{
    LogSink log;
    VnEncoder enc;
    auto p = params(640, 360);
    p.crf = 0;
    p.maxrate = 0;
    p.bufsize = 0;
    ASSERT_TRUE(enc.init(p, AV_PUSH_FILE, "/tmp/a.mp4"));
    EXPECT_NE(log.first("[ENC-PARAMS] ").find(" rc=crf "), std::string::npos);
    EXPECT_NE(log.first("[ENC-PARAMS] ").find("crf=23"), std::string::npos);
    EXPECT_EQ(log.count("maxrate=0，capped CRF"), 1);
}

TEST(VnEncoder, ColourMetadataLine)
{
    const std::pair<int, const char*> cases[] = {
        {6, "colorspace=6, range=1, primaries=6, trc=13"},
        {5, "colorspace=5, range=1, primaries=6, trc=13"},
        {1, "colorspace=1, range=1, primaries=1, trc=13"},
    };
    for (const auto& [space, expected] : cases) {
        LogSink log;
        VnEncoder enc;
        auto p = params(640, 360);
        p.colorSpace = space;
        ASSERT_TRUE(enc.init(p, AV_PUSH_FILE, "/tmp/a.mp4"));
        EXPECT_EQ(log.count(std::string("Encoder color metadata: ") + expected), 1) << space;
        EXPECT_EQ(enc.videoContext()->color_primaries, space == 1 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M);
    }
}

class FileContainer : public ::testing::TestWithParam<const char*> {};

TEST_P(FileContainer, WrittenFragmentedAndReadByFfprobe)
{
    TempDir dir;
    const std::string path = dir.file(std::string("rec.") + GetParam());
    LogSink log;
    auto p = params(640, 360);
    Output o = openOutput(path, p);
    ASSERT_TRUE(o.muxer);
    int ai = 0;
    feed(*o.encoder, p, 0, 90, &ai);
    finish(o);
    EXPECT_EQ(log.count("result=ok"), 1);
    EXPECT_EQ(log.count("movflag mehd_update not known"), 1);

    const std::string streams = probeStreams(path);
    EXPECT_NE(streams.find("codec_name=h264|profile=High|codec_type=video|width=640|height=360"), std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_name=aac|profile=LC|codec_type=audio|sample_rate=48000|channels=2"),
              std::string::npos)
        << streams;
    const auto pkts = probeVideoPackets(path);
    ASSERT_EQ(pkts.size(), 90u);
    for (size_t i = 0; i < pkts.size(); ++i) {
        EXPECT_EQ(pkts[i].key, i % 30 == 0) << i;
        if (i > 0) {
            EXPECT_GT(pkts[i].pts, pkts[i - 1].pts);
        }
    }
    EXPECT_GE(moofCount(path), 3);
    EXPECT_TRUE(decodesCleanly(path));
    const std::string text = fileText(path);
    EXPECT_NE(text.find("bframes=0"), std::string::npos);
    EXPECT_NE(text.find("rc=crf"), std::string::npos);
    EXPECT_NE(text.find("keyint=30"), std::string::npos);

    // Cut before the last fragment, as a crash mid-recording would leave it.
    const size_t lastMoof = text.rfind("moof");
    ASSERT_NE(lastMoof, std::string::npos);
    const std::string cut = dir.file(std::string("cut.") + GetParam());
    {
        std::ofstream out(cut, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(lastMoof - 4));
    }
    EXPECT_TRUE(decodesCleanly(cut));
    EXPECT_GE(probeVideoPackets(cut).size(), 30u);
}

// The AAC encoder's priming (1024 samples before the first one it was given) is left out
// of the presentation by the file's edit list: played from zero, FFmpeg gives the tone
// from its first sample on, aligned with the video's first frame at zero.
TEST_P(FileContainer, AudioPresentedFromItsFirstSampleWithTheVideo)
{
    TempDir dir;
    const std::string path = dir.file(std::string("rec.") + GetParam());
    LogSink log;
    auto p = params(640, 360);
    Output o = openOutput(path, p);
    ASSERT_TRUE(o.muxer);
    int ai = 0;
    feed(*o.encoder, p, 0, 60, &ai);
    finish(o);

    EXPECT_EQ(run(std::string(VN_FFPROBE_BIN) +
                  " -v error -select_streams v -show_entries stream=start_time -of csv=p=0 '" + path + "' 2>&1"),
              "0.000000\n");
    const std::vector<float> x = audioFromZero(path);
    ASSERT_GE(x.size(), 48000u);
    double peak = 0;
    for (int n = 0; n < 480; ++n)
        peak = std::max(peak, std::abs(double(x[size_t(n)])));
    EXPECT_GT(peak, 0.2) << "the first 10 ms played are silent";
    // makeAudioFrame's tone, from n = 0.
    double best = 0;
    const int bestLag = toneLag(x, &best);
    EXPECT_GT(best, 0.99);
    EXPECT_EQ(bestLag, 0) << "the audio is played " << bestLag << " samples late";
}

INSTANTIATE_TEST_SUITE_P(Mp4AndMov, FileContainer, ::testing::Values("mp4", "mov"));

namespace {

uint64_t be(const std::string& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + size_t(i)));
    return v;
}

// Every fragment of every track as the file's boxes give it: its tfdt and the sum of its
// trun sample durations (each sample's own, else tfhd's default, else trex's).
struct Fragment {
    uint64_t tfdt = 0;
    uint64_t duration = 0;
};
std::map<uint32_t, std::vector<Fragment>> fragmentsByTrack(const std::string& f)
{
    std::map<uint32_t, uint32_t> trexDuration;
    std::map<uint32_t, std::vector<Fragment>> out;
    // Walks the boxes in [at, end); containers are entered.
    std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
        uint32_t track = 0;
        uint32_t defaultDuration = 0;
        Fragment frag;
        bool inTraf = false;
        while (at + 8 <= end) {
            uint64_t size = be(f, at, 4);
            const std::string type = f.substr(at + 4, 4);
            size_t body = at + 8;
            if (size == 1) {
                size = be(f, at + 8, 8);
                body = at + 16;
            }
            if (size < 8 || at + size > end)
                break;
            const size_t boxEnd = at + size_t(size);
            if (type == "moov" || type == "mvex" || type == "moof") {
                walk(body, boxEnd);
            } else if (type == "traf") {
                walk(body, boxEnd);
            } else if (type == "trex") {
                trexDuration[uint32_t(be(f, body + 4, 4))] = uint32_t(be(f, body + 12, 4));
            } else if (type == "tfhd") {
                inTraf = true;
                const uint32_t flags = uint32_t(be(f, body, 4)) & 0xffffff;
                track = uint32_t(be(f, body + 4, 4));
                size_t p = body + 8;
                if (flags & 0x01)
                    p += 8;
                if (flags & 0x02)
                    p += 4;
                defaultDuration = (flags & 0x08) ? uint32_t(be(f, p, 4)) : trexDuration[track];
            } else if (type == "tfdt") {
                frag.tfdt = be(f, body, 1) == 1 ? be(f, body + 4, 8) : be(f, body + 4, 4);
            } else if (type == "trun") {
                const uint32_t flags = uint32_t(be(f, body, 4)) & 0xffffff;
                const uint32_t count = uint32_t(be(f, body + 4, 4));
                size_t p = body + 8 + ((flags & 0x01) ? 4 : 0) + ((flags & 0x04) ? 4 : 0);
                for (uint32_t i = 0; i < count; ++i) {
                    if (flags & 0x100) {
                        frag.duration += be(f, p, 4);
                        p += 4;
                    } else {
                        frag.duration += defaultDuration;
                    }
                    p += ((flags & 0x200) ? 4 : 0) + ((flags & 0x400) ? 4 : 0) + ((flags & 0x800) ? 4 : 0);
                }
            }
            at = boxEnd;
        }
        if (inTraf)
            out[track].push_back(frag);
    };
    walk(0, f.size());
    return out;
}

}  // namespace

// The pictures stall for 0.37 s just as the file's first fragment is flushed with its moov
// (the sound runs ahead of them, as the syncer's does), and for 0.33 s later on: a player that plays each track's
// sample durations back to back stays on the timeline only if every fragment starts where
// the samples before it end.
TEST(VnMuxer, FragmentsStartWhereTheirTracksSamplesEnd)
{
    for (const char* ext : {"mp4", "mov"}) {
        SCOPED_TRACE(ext);
        TempDir dir;
        LogSink log;
        const std::string path = dir.file(std::string("rec.") + ext);
        VnEncoder enc;
        ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_FILE, path));
        auto m = openMuxer(path, enc);
        ASSERT_TRUE(m);
        // A second stall later on, within FFmpeg's own fragment cuts.
        std::vector<int64_t> pictures = {0, 1};
        for (int64_t i = 12; i < 90; ++i)
            if (i < 40 || i >= 50)
                pictures.push_back(i);
        int64_t audio = 0;
        for (const int64_t v : pictures) {
            // Sound up to two packets past the picture.
            while (audio * 1024 * 30 <= v * 48000 + 2 * 1024 * 30) {
                AVPacket* a = fakePacket(audio * 1024, true, 200);
                a->duration = 1024;
                ASSERT_EQ(m->pushPacket(a, false, AVRational{1, 48000}), 0);
                av_packet_free(&a);
                ++audio;
            }
            AVPacket* p = fakePacket(v, v % 30 == 0, 2000);
            ASSERT_EQ(m->pushPacket(p, true, AVRational{1, 30}), 0);
            av_packet_free(&p);
        }
        EXPECT_EQ(m->stop(), 0);
        ASSERT_EQ(log.count("[VnMuxer] moov written with the first packets"), 1);
        const auto tracks = fragmentsByTrack(fileText(path));
        ASSERT_EQ(tracks.size(), 2u);
        for (const auto& [track, frags] : tracks) {
            ASSERT_GE(frags.size(), 4u) << "track " << track;
            uint64_t end = frags.front().tfdt;
            for (size_t k = 0; k < frags.size(); ++k) {
                EXPECT_EQ(frags[k].tfdt, end) << "track " << track << " fragment " << k;
                end = frags[k].tfdt + frags[k].duration;
            }
        }
    }
}

TEST(VnMuxer, UnknownExtensionFailsInInit)
{
    LogSink log;
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_FILE, "/tmp/x.notacontainer"));
    VnMuxer muxer;
    EXPECT_FALSE(muxer.init("/tmp/x.notacontainer", enc));
    EXPECT_EQ(log.count("error_api:avformat_alloc_output_context2"), 1);
    EXPECT_EQ(muxer.stop(), 0);
}

TEST(VnEncoder, LateJoinedMuxerStartsAtForcedKeyframe)
{
    TempDir dir;
    LogSink log;
    auto p = params(320, 240);
    Output a = openOutput(dir.file("a.mp4"), p);
    ASSERT_TRUE(a.muxer);
    a.encoder->attachMuxer(a.muxer);
    EXPECT_EQ(a.encoder->muxerCount(), 1u);
    EXPECT_EQ(log.count("late join"), 0);
    int ai = 0;
    // Past x264's lookahead, so that packets have been dispatched.
    feed(*a.encoder, p, 0, 65, &ai);
    auto b = openMuxer(dir.file("b.mp4"), *a.encoder);
    ASSERT_TRUE(b);
    a.encoder->attachMuxer(b);
    EXPECT_TRUE(b->queueStats().waitKeyframe);
    feed(*a.encoder, p, 65, 100, &ai);
    a.encoder->flushTail();
    a.encoder->detachMuxer(a.muxer);
    a.encoder->detachMuxer(b);
    EXPECT_EQ(a.muxer->stop(), 0);
    EXPECT_EQ(b->stop(), 0);
    EXPECT_EQ(log.count("[VnEncoder] late join, wait keyframe and force IDR"), 1);
    EXPECT_EQ(log.count("[MUX-Q] late join started at keyframe"), 1);

    const auto pa = probeVideoPackets(dir.file("a.mp4"));
    const auto pb = probeVideoPackets(dir.file("b.mp4"));
    ASSERT_FALSE(pb.empty());
    EXPECT_TRUE(pb.front().key);
    ASSERT_EQ(pa.size(), 100u);
    // The first frame encoded after the join is an IDR, off the 30-frame grid.
    EXPECT_TRUE(pa[65].key);
    EXPECT_FALSE(pa[64].key);
    // B starts at the first keyframe dispatched after the join (x264's lookahead may
    // still deliver a regular GOP start before the forced one).
    ASSERT_LE(pb.size(), pa.size());
    EXPECT_TRUE(pa[pa.size() - pb.size()].key);
    EXPECT_LE(pb.size(), 70u);
    EXPECT_TRUE(decodesCleanly(dir.file("b.mp4")));
}

// A muxer that joins late takes nothing before the first key picture: an audio packet, a key
// packet of its own kind, does not start it.
TEST(VnMuxer, LateJoinWaitsForAKeyPictureNotAKeyAudioPacket)
{
    TempDir dir;
    LogSink log;
    VnEncoder enc;
    const std::string file = dir.file("late.mp4");
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_FILE, file));
    auto m = std::make_shared<VnMuxer>();
    ASSERT_TRUE(m->init(file, enc));
    ASSERT_EQ(m->start(), 0);
    m->setWaitKeyframe();
    auto push = [&](int64_t pts, bool isVideo, bool key) {
        AVPacket* pkt = fakePacket(pts, key, isVideo ? 2000 : 300);
        const int r =
            isVideo ? m->pushPacket(pkt, true, AVRational{1, 30}) : m->pushPacket(pkt, false, AVRational{1, 48000});
        av_packet_free(&pkt);
        return r;
    };
    // Audio packets are all key packets; the pictures before the key one are not.
    ASSERT_EQ(push(0, false, true), 0);
    ASSERT_EQ(push(0, true, false), 0);
    ASSERT_EQ(push(1600, false, true), 0);
    ASSERT_EQ(push(1, true, false), 0);
    for (int i = 2; i < 12; ++i) {
        ASSERT_EQ(push(i, true, i == 2), 0);
        ASSERT_EQ(push(int64_t(i) * 1600, false, true), 0);
    }
    EXPECT_EQ(m->stop(), 0);
    EXPECT_EQ(log.count("[MUX-Q] late join started at keyframe"), 1);
    EXPECT_EQ(log.count("droppedBeforeKey=4"), 1) << log.first("late join");
    const auto v = probeVideoPackets(file);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_TRUE(v.front().key);
}

namespace {
std::atomic<int64_t> g_fakeNow{0};
int64_t fakeNow()
{
    return g_fakeNow.load();
}
}  // namespace

TEST(VnMuxer, WriteErrorsToDevFullAreRateLimited)
{
    LogSink log;
    g_fakeNow = 1000000000;
    VnMuxer::setErrorClockForTest(&fakeNow);
    TempDir dir;
    auto p = params(320, 240);
    VnEncoder enc;
    ASSERT_TRUE(enc.init(p, AV_PUSH_FILE, dir.file("full.flv")));
    // FLV's header stays in the I/O buffer: the packet writes fail.
    const std::string flv = dir.file("full.flv");
    ASSERT_EQ(symlink("/dev/full", flv.c_str()), 0);
    auto m = openMuxer(flv, enc);
    ASSERT_TRUE(m);
    for (int i = 0; i < 400 && log.count("error_api:writeVideo") == 0; ++i) {
        AVPacket* pkt = fakePacket(i, true, 64 * 1024);
        m->pushPacket(pkt, true, AVRational{1, 30});
        av_packet_free(&pkt);
        AVPacket* a = fakePacket(i * 1600, true, 300);
        m->pushPacket(a, false, AVRational{1, 48000});
        av_packet_free(&a);
        vnWait([&] { return m->queueStats().queuedPackets < 8; });
    }
    ASSERT_TRUE(log.waitFor("error_api:write")) << [&] {
        std::string all;
        for (const auto& l : log.lines())
            all += l + "\n";
        return all;
    }();
    vnWait([&] { return m->queueStats().queuedPackets == 0; });
    const int lines = log.count("error_api:write");
    EXPECT_EQ(lines, 1);  // everything inside 10 s of the first line is suppressed
    const int err = m->takeVideoWriteError() + m->takeAudioWriteError();
    EXPECT_LT(err, 0);
    EXPECT_EQ(m->takeVideoWriteError(), 0);
    // More failures inside 10 s stay silent; the first one after 10 s names them.
    const auto failAgain = [&](int64_t pts) {
        AVPacket* pkt = fakePacket(pts, true, 64 * 1024);
        m->pushPacket(pkt, true, AVRational{1, 30});
        av_packet_free(&pkt);
        AVPacket* a = fakePacket(pts * 1600, true, 300);
        m->pushPacket(a, false, AVRational{1, 48000});
        av_packet_free(&a);
        vnWait([&] { return m->queueStats().queuedPackets == 0; });
    };
    for (int i = 0; i < 3; ++i)
        failAgain(1000 + i);
    EXPECT_EQ(log.count("error_api:write"), 1);
    g_fakeNow += 11000000;
    failAgain(2000);
    EXPECT_EQ(log.count("error_api:write"), 2);
    EXPECT_EQ(log.count(" times in last 10s)"), 1);
    failAgain(2001);
    EXPECT_EQ(log.count("error_api:write"), 2);
    m->stop();
    EXPECT_EQ(log.count("result=degraded"), 1);
    EXPECT_EQ(log.count("[REC-SUMMARY][WARN] 存在写出错误或未 drain"), 1);
    VnMuxer::setErrorClockForTest(nullptr);
}

// An MP4's moov waits for its first fragment: a full disk shows in that write, within
// half a second of media, as a write error for the syncer to raise.
TEST(VnMuxer, Mp4OnAFullDiskFailsAtItsFirstFragment)
{
    LogSink log;
    TempDir dir;
    auto p = params(320, 240);
    const std::string mp4 = dir.file("full.mp4");
    ASSERT_EQ(symlink("/dev/full", mp4.c_str()), 0);
    Output o = openOutput(mp4, p);
    ASSERT_TRUE(o.muxer);
    int ai = 0;
    feed(*o.encoder, p, 0, 45, &ai);
    o.encoder->flushTail();
    o.encoder->detachMuxer(o.muxer);
    ASSERT_TRUE(log.waitFor("error_api:write"));
    EXPECT_LT(o.muxer->takeVideoWriteError() + o.muxer->takeAudioWriteError(), 0);
    o.muxer->stop();
    EXPECT_EQ(log.count("result=degraded"), 1);
}

namespace {

// Decodes every stream with FFmpeg's -xerror: no error on the way and a zero exit.
bool playsClean(const std::string& path)
{
    int status = -1;
    const std::string err =
        run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -xerror -i '" + path + "' -map 0 -f null - 2>&1", &status);
    return status == 0 && err.empty();
}

int64_t fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

}  // namespace

// A fragmented MP4 that FFmpeg wrote, cut short anywhere (inside the header, a moof, an mdat,
// at a box boundary): cut back, it plays clean, and it keeps every fragment that was whole.
// A whole file and a file that is no MP4 are left as they are.
TEST(VnMuxer, CutToLastFragmentLeavesAFileThatPlays)
{
    TempDir dir;
    const std::string whole = dir.file("whole.mp4");
    ASSERT_EQ(run(std::string(VN_FFMPEG_BIN) +
                  " -nostdin -v error -f lavfi -i testsrc2=s=320x240:r=30:d=3 -f lavfi -i sine=f=440:d=3"
                  " -c:v libx264 -g 15 -c:a aac -movflags frag_keyframe+empty_moov -frag_duration 100000 '" +
                  whole + "' 2>&1"),
              "");
    const int64_t size = fileSize(whole);
    ASSERT_GT(size, 20000);
    // The end of ftyp and moov: a file cut back to there holds no picture.
    int64_t header = 0;
    {
        std::ifstream in(whole, std::ios::binary);
        for (int box = 0; box < 2; ++box) {
            unsigned char b[4] = {};
            in.seekg(header);
            in.read(reinterpret_cast<char*>(b), 4);
            header += (int64_t(b[0]) << 24) | (int64_t(b[1]) << 16) | (int64_t(b[2]) << 8) | b[3];
        }
    }
    ASSERT_GT(header, 100);
    EXPECT_EQ(VnMuxer::cutToLastFragment(whole), size);
    EXPECT_EQ(fileSize(whole), size);
    std::vector<int64_t> cuts{100, 1000};
    for (int i = 1; i < 20; ++i)
        cuts.push_back(size * i / 20);
    for (const int64_t at : {header - 1, header, header + 1})
        cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(size - 1);
    int64_t previous = 0;
    for (const int64_t cut : cuts) {
        const std::string part = dir.file("cut-" + std::to_string(cut) + ".mp4");
        ASSERT_EQ(run("head -c " + std::to_string(cut) + " '" + whole + "' > '" + part + "'"), "");
        const int64_t kept = VnMuxer::cutToLastFragment(part);
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size) + ", kept " +
                     std::to_string(kept));
        EXPECT_LE(kept, cut);
        EXPECT_EQ(fileSize(part), kept < 0 ? cut : kept);
        EXPECT_TRUE(kept == -1 || kept >= header);
        if (kept > header) {
            EXPECT_TRUE(playsClean(part));
            // Never less than what an earlier, shorter cut kept.
            EXPECT_GE(kept, previous);
            previous = kept;
        }
    }
    // The last cut (one byte short) loses only the last fragment: at most 0.1 s of pictures.
    EXPECT_GT(previous, size * 9 / 10);
    // A limit below the file's size: the bytes after it do not count.
    const std::string limited = dir.file("limited.mp4");
    ASSERT_EQ(run("cp '" + whole + "' '" + limited + "'"), "");
    const int64_t kept = VnMuxer::cutToLastFragment(limited, size / 2);
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, size / 2);
    EXPECT_TRUE(playsClean(limited));
    const std::string text = dir.file("notes.txt");
    ASSERT_EQ(run("printf 'not a video at all' > '" + text + "'"), "");
    EXPECT_EQ(VnMuxer::cutToLastFragment(text), -1);
    EXPECT_EQ(fileSize(text), 18);
}

// The disk fills while the muxer writes: the file it stops with ends with its last whole
// fragment and plays clean.
TEST(VnMuxer, FileCutByAFullDiskEndsWithItsLastWholeFragment)
{
    TempDir dir;
    const std::string mount = dir.file("small");
    ASSERT_EQ(::mkdir(mount.c_str(), 0700), 0);
    VN_REQUIRE_OR_SKIP(::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=512k") == 0,
                       "a tmpfs mount (mount(2) needs root)");
    LogSink log;
    {
        auto p = params(320, 240);
        const std::string mp4 = mount + "/full.mp4";
        Output o = openOutput(mp4, p);
        ASSERT_TRUE(o.muxer);
        int ai = 0;
        for (int from = 0; from < 3000 && log.count("error_api:write") == 0; from += 30)
            feed(*o.encoder, p, from, from + 30, &ai);
        o.encoder->flushTail();
        o.encoder->detachMuxer(o.muxer);
        ASSERT_TRUE(log.waitFor("error_api:write"));
        o.muxer->stop();
        EXPECT_EQ(log.count("[VnMuxer] after a write error the file ends with its last whole fragment"), 1);
        EXPECT_GT(fileSize(mp4), 100000);
        EXPECT_TRUE(playsClean(mp4)) << run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -xerror -i '" + mp4 +
                                            "' -map 0 -f null - 2>&1");
        EXPECT_GT(probeVideoPackets(mp4).size(), 30u);
    }
    ::umount(mount.c_str());
}

// A file shows in its folder only once it holds its moov and first fragment: a kill at any
// moment leaves either no file or one that plays (what is on disk is copied while the muxer
// still writes). Stopped, it plays whole.
TEST(VnMuxer, FileGetsItsNameOnceItsFirstFragmentIsWritten)
{
    TempDir dir;
    LogSink log;
    auto p = params(320, 240);
    const std::string mp4 = dir.file("named.mp4");
    Output o = openOutput(mp4, p);
    ASSERT_TRUE(o.muxer);
    EXPECT_EQ(fileSize(mp4), -1);
    int ai = 0;
    feed(*o.encoder, p, 0, 3, &ai);
    EXPECT_EQ(log.count("moov written with the first packets"), 0);
    EXPECT_EQ(fileSize(mp4), -1);
    for (int from = 3; from < 300 && log.count("moov written with the first packets") == 0; from += 3)
        feed(*o.encoder, p, from, from + 3, &ai);
    ASSERT_TRUE(log.waitFor("moov written with the first packets"));
    const std::string copy = dir.file("copy.mp4");
    ASSERT_EQ(run("cp '" + mp4 + "' '" + copy + "'"), "");
    EXPECT_GT(VnMuxer::cutToLastFragment(copy), 0);
    EXPECT_TRUE(playsClean(copy));
    EXPECT_FALSE(probeVideoPackets(copy).empty());
    feed(*o.encoder, p, 300, 330, &ai);
    finish(o);
    EXPECT_TRUE(playsClean(mp4));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy.mp4", "named.mp4"}));
}

// A file that never got a picture is not left behind: stopped with nothing written, or with
// sound only. One short enough to get its moov only with the trailer keeps its pictures.
TEST(VnMuxer, FileWithoutAPictureIsNotLeft)
{
    struct Case {
        const char* name;
        int audioPackets;
        int pictures;
        bool left;
    };
    const Case cases[] = {
        {"nothing.mp4", 0, 0, false},
        {"sound.mp4", 20, 0, false},
        {"nothing.mov", 0, 0, false},
        {"short.mp4", 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LogSink log;
        auto p = params(320, 240);
        const std::string path = dir.file(c.name);
        Output o = openOutput(path, p);
        ASSERT_TRUE(o.muxer);
        for (int i = 0; i < c.audioPackets; ++i) {
            AVFrame* a = makeAudioFrame(i);
            ASSERT_EQ(o.encoder->encodeAudio(a), 0);
            av_frame_free(&a);
        }
        int ai = 1000000;  // no sound with the pictures
        feed(*o.encoder, p, 0, c.pictures, &ai);
        finish(o);
        EXPECT_EQ(fileSize(path) >= 0, c.left);
        if (c.left) {
            EXPECT_TRUE(playsClean(path));
            EXPECT_EQ(probeVideoPackets(path).size(), size_t(c.pictures));
        } else {
            EXPECT_EQ(log.count("[VnMuxer] no picture written, no file left"), 1);
        }
    }
}

TEST(VnMuxer, DestroyedWithoutStopLogsDegraded)
{
    TempDir dir;
    LogSink log;
    auto p = params(320, 240);
    {
        Output o = openOutput(dir.file("d.mp4"), p);
        ASSERT_TRUE(o.muxer);
        int ai = 0;
        feed(*o.encoder, p, 0, 5, &ai);
        o.encoder->detachMuxer(o.muxer);
    }
    EXPECT_EQ(log.count("drain=0"), 3);  // queue line, summary and its warning
    EXPECT_EQ(log.count("result=degraded"), 1);
    EXPECT_EQ(log.count("[REC-SUMMARY][WARN] 存在写出错误或未 drain"), 1);
}

TEST(VnMuxer, RefusesPacketsBeforeStartAndAfterStop)
{
    TempDir dir;
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_FILE, dir.file("r.mp4")));
    auto m = std::make_shared<VnMuxer>();
    ASSERT_TRUE(m->init(dir.file("r.mp4"), enc));
    AVPacket* pkt = fakePacket(0, true, 100);
    EXPECT_EQ(m->pushPacket(pkt, true, AVRational{1, 30}), AVERROR_EXIT);
    ASSERT_EQ(m->start(), 0);
    EXPECT_EQ(m->pushPacket(pkt, true, AVRational{1, 30}), 0);
    EXPECT_EQ(m->stop(), 0);
    EXPECT_EQ(m->pushPacket(pkt, true, AVRational{1, 30}), AVERROR_EXIT);
    EXPECT_EQ(m->stop(), 0);
    av_packet_free(&pkt);
}

// The writer is held up by a FIFO that the test reads only when it wants to.
TEST(VnMuxer, FileProducerBlocksAt128MiBAndIsReleasedByStop)
{
    TempDir dir;
    LogSink log;
    const std::string fifo = dir.file("slow.mp4");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<int> readFd{-1};
    std::thread opener([&] { readFd = open(fifo.c_str(), O_RDONLY); });
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_FILE, fifo));
    auto m = std::make_shared<VnMuxer>();
    ASSERT_TRUE(m->init(fifo, enc));
    ASSERT_EQ(m->start(), 0);
    opener.join();
    ASSERT_GE(readFd.load(), 0);

    const int kPkt = 1024 * 1024;
    std::atomic<int> pushed{0};
    std::atomic<int> lastResult{0};
    std::thread producer([&] {
        for (int i = 0; i < 200; ++i) {
            AVPacket* a = fakePacket(int64_t(i) * 1600, true, 300);
            int r = m->pushPacket(a, false, AVRational{1, 48000});
            av_packet_free(&a);
            AVPacket* pkt = fakePacket(i, i % 30 == 0, kPkt);
            if (r == 0)
                r = m->pushPacket(pkt, true, AVRational{1, 30});
            av_packet_free(&pkt);
            lastResult = r;
            if (r != 0)
                return;
            ++pushed;
        }
    });
    ASSERT_TRUE(vnWait([&] { return m->queueStats().blocks >= 1; }))
        << m->queueStats().queuedBytes << " pushed " << pushed;
    const int before = pushed.load();
    EXPECT_GE(m->queueStats().queuedBytes, VnMuxer::kFileQueueBytes);
    // Reading lets the writer take packets: the producer goes on.
    std::vector<char> buf(4 * kPkt);
    ASSERT_TRUE(vnWait([&] {
        (void)!read(readFd, buf.data(), buf.size());
        return pushed.load() > before;
    }));
    // Stop while it is blocked again: the producer gets AVERROR_EXIT.
    ASSERT_TRUE(vnWait([&] { return m->queueStats().blocks >= 2; }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        m->stop();
        stopped = true;
    });
    producer.join();
    EXPECT_EQ(lastResult.load(), AVERROR_EXIT);
    while (!stopped)
        (void)!read(readFd, buf.data(), buf.size());
    stopper.join();
    close(readFd);
    EXPECT_EQ(log.count("drain=1"), 2);
}

TEST(VnMuxer, RtmpToClosedPortFailsInStart)
{
    LogSink log;
    const int port = freePort();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/secretkey";
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_RTMP, url));
    int r = 0;
    EXPECT_FALSE(openMuxer(url, enc, &r));
    EXPECT_LT(r, 0);
    EXPECT_EQ(log.count("error_api:avio_open"), 1);
    for (const auto& l : log.lines())
        EXPECT_EQ(l.find("secretkey"), std::string::npos) << l;
}

TEST(VnMuxer, RtmpConnectToSilentPeerTimesOut)
{
    // Accepts the connection (kernel backlog) and never answers the handshake.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(listen(fd, 4), 0);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/live/k";
    LogSink log;
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_RTMP, url));
    int r = 0;
    EXPECT_FALSE(openMuxer(url, enc, &r));
    EXPECT_LT(r, 0);
    close(fd);
}

TEST(VnMuxer, RtmpStreamReachesReceiverWithKeyMasked)
{
    TempDir dir;
    LogSink log;
    const int port = freePort();
    const std::string got = dir.file("got.flv");
    auto rx = rtmpReceiver(port, got);
    ASSERT_TRUE(rx);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/secretkey";
    auto p = params(320, 240);
    p.bitrate = 400000;
    p.maxrate = 600000;
    p.bufsize = 800000;
    Output o = openOutput(url, p);
    ASSERT_TRUE(o.muxer);
    int ai = 0;
    feed(*o.encoder, p, 0, 60, &ai);
    o.encoder->flushTail();
    o.encoder->detachMuxer(o.muxer);
    o.muxer->stop();
    ASSERT_TRUE(rx->wait(20000));
    const std::string streams = probeStreams(got);
    EXPECT_NE(streams.find("codec_name=h264|profile=Main|codec_type=video|width=320|height=240"), std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    const std::string text = fileText(got);
    EXPECT_NE(text.find("rc=abr"), std::string::npos);
    EXPECT_NE(text.find("bitrate=400"), std::string::npos);
    EXPECT_EQ(text.find("crf="), std::string::npos);
    EXPECT_GE(probeVideoPackets(got).size(), 50u);
    EXPECT_GT(log.count("live/****"), 0);
    for (const auto& l : log.lines())
        EXPECT_EQ(l.find("secretkey"), std::string::npos) << l;
}

// Audio on the pictures' timeline from zero on, as the syncer stamps it, reaching an RTMP
// output only after `late` pictures (without an audio source the syncer's silence comes
// 1.5 s in). Within FFmpeg's half-second interleaving the AAC priming, before zero, is
// still the stream's first packet; later the FLV has begun with the pictures and takes
// no audio dated before them, so the priming alone is left out. No write fails either
// way, and the receiver gets audio whose dts rise, starting where the output says.
TEST(VnMuxer, RtmpAudioStartingAfterThePictures)
{
    struct Case {
        int late;
        double audioLead;  // first picture minus first audio, s
        int earlyDrops;
    };
    const Case cases[] = {{0, 1024 / 48000.0, 0}, {10, 1024 / 48000.0, 0}, {45, 0.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        TempDir dir;
        LogSink log;
        const int port = freePort();
        const std::string got = dir.file("got.flv");
        auto rx = rtmpReceiver(port, got);
        ASSERT_TRUE(rx);
        const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/k";
        auto p = params(320, 240);
        Output o = openOutput(url, p);
        ASSERT_TRUE(o.muxer);
        int ai = 0;
        for (int i = 0; i < c.late + 60; ++i) {
            AVFrame* v = makeVideoFrame(p.width, p.height, i, i);
            ASSERT_EQ(o.encoder->encodeVideo(v), 0);
            av_frame_free(&v);
            // Audio of the pictures so far, once it comes.
            while (i >= c.late && int64_t(ai) * 1024 * p.fps < int64_t(i + 1) * 48000) {
                AVFrame* a = makeAudioFrame(ai++);
                ASSERT_EQ(o.encoder->encodeAudio(a), 0);
                av_frame_free(&a);
            }
        }
        o.encoder->detachMuxer(o.muxer);
        EXPECT_EQ(o.muxer->stop(), 0);
        ASSERT_TRUE(rx->wait(20000));
        EXPECT_EQ(o.muxer->takeAudioWriteError(), 0);
        EXPECT_EQ(o.muxer->takeVideoWriteError(), 0);
        EXPECT_EQ(log.count("FFmpegError"), 0) << log.first("FFmpegError");
        EXPECT_EQ(log.count("writeErrV=0 writeErrA=0 earlyDropA=" + std::to_string(c.earlyDrops)), 1)
            << log.first("[MUX-Q] url=");
        const auto a = probePacketTimes(got, "a", "dts_time");
        const auto v = probePacketTimes(got, "v", "dts_time");
        ASSERT_GE(a.size(), 40u);
        ASSERT_FALSE(v.empty());
        for (size_t i = 1; i < a.size(); ++i)
            EXPECT_GT(a[i], a[i - 1]) << i;
        EXPECT_GE(a.front(), 0.0);
        EXPECT_NEAR(v.front() - a.front(), c.audioLead, 0.0015);
    }
}

TEST(VnMuxer, RtmpPeerThatStopsReadingPurgesAndStopReturns)
{
    TempDir dir;
    LogSink log;
    const int port = freePort();
    auto rx = rtmpReceiver(port, dir.file("got.flv"));
    ASSERT_TRUE(rx);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/k";
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_RTMP, url));
    auto m = openMuxer(url, enc);
    ASSERT_TRUE(m);
    rx->signal(SIGSTOP);
    // Non-key video until the queue passes 90 packets and is purged.
    int64_t pts = 0;
    for (; pts < 200000 && m->queueStats().purges == 0; ++pts) {
        AVPacket* pkt = fakePacket(pts, pts == 0, 16 * 1024);
        EXPECT_EQ(m->pushPacket(pkt, true, AVRational{1, 30}), 0);
        av_packet_free(&pkt);
        if (pts % 64 == 0) {
            AVPacket* a = fakePacket(pts * 1600, true, 300);
            m->pushPacket(a, false, AVRational{1, 48000});
            av_packet_free(&a);
        }
    }
    // The writer may still be draining into the loopback buffers, so only the drop counts are
    // fixed here: the purge takes the 90 queued pictures and the one that found them, no audio.
    auto s = m->queueStats();
    ASSERT_EQ(s.purges, 1);
    EXPECT_EQ(s.queuedVideo, 0);
    EXPECT_EQ(s.dropV, 91);
    EXPECT_EQ(s.dropA, 0);
    EXPECT_EQ(s.queuedBytes, 300 * s.queuedPackets);  // what is left is audio
    // Non-key video is dropped until a keyframe, which is queued, as is what follows it.
    AVPacket* nk = fakePacket(pts++, false, 1000);
    m->pushPacket(nk, true, AVRational{1, 30});
    EXPECT_EQ(m->queueStats().dropV, 92);
    AVPacket* k = fakePacket(pts++, true, 1000);
    m->pushPacket(k, true, AVRational{1, 30});
    m->pushPacket(nk, true, AVRational{1, 30});
    s = m->queueStats();
    EXPECT_EQ(s.dropV, 92);
    EXPECT_EQ(s.purges, 1);
    av_packet_free(&nk);
    av_packet_free(&k);
    EXPECT_EQ(log.count("[MUX-Q] rtmp backlog drop"), 1);
    // stop writes nothing of what is queued.
    m->stop();
    EXPECT_EQ(log.count("drain=0"), 1);
    rx->kill(SIGKILL);
}

// The owner ends an RTMP output while packets are still on their way to a peer that has
// stopped reading: the writes the close time limit cuts short, and the trailer it keeps from
// going out, are part of that end. No write error is left for the syncer (which would raise
// an output error event), none is reported as an FFmpeg error, and one line says what
// happened.
TEST(VnMuxer, RtmpWritesCutShortByTheOwnersStopAreNoErrors)
{
    TempDir dir;
    LogSink log;
    const int port = freePort();
    auto rx = rtmpReceiver(port, dir.file("got.flv"));
    ASSERT_TRUE(rx);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/k";
    VnEncoder enc;
    ASSERT_TRUE(enc.init(params(320, 240), AV_PUSH_RTMP, url));
    auto m = openMuxer(url, enc);
    ASSERT_TRUE(m);
    rx->signal(SIGSTOP);
    m->interruptIfRtmp();
    // Two seconds of pictures and sound, far more than the loopback buffers hold: the
    // connection's writes block until the limit cuts them.
    for (int64_t i = 0; i < 60; ++i) {
        AVPacket* v = fakePacket(i, i % 30 == 0, 512 * 1024);
        EXPECT_EQ(m->pushPacket(v, true, AVRational{1, 30}), 0);
        av_packet_free(&v);
        AVPacket* a = fakePacket(i * 1600, true, 300);
        EXPECT_EQ(m->pushPacket(a, false, AVRational{1, 48000}), 0);
        av_packet_free(&a);
    }
    ASSERT_TRUE(log.waitForAny({"writeVideo", "writeAudio"}));
    EXPECT_EQ(log.count("close time limit reached"), 1);
    EXPECT_EQ(m->stop(), 0);
    EXPECT_EQ(m->takeVideoWriteError(), 0);
    EXPECT_EQ(m->takeAudioWriteError(), 0);
    EXPECT_EQ(log.count("FFmpegError"), 0) << log.first("FFmpegError");
    EXPECT_EQ(log.count("ended by the stop of the output"), 1);
    for (const std::string needle : {"ended by the stop of the output", "trailer not sent"})
        for (const int code : log.codesOf(needle))
            EXPECT_EQ(code, 0) << needle;
    EXPECT_EQ(log.count("writeErrV=0 writeErrA=0"), 1) << log.first("[MUX-Q]");
    rx->kill(SIGKILL);
}

// The server gone before the stop (its process killed, the connection reset): nothing can
// hold the close up, so the stop ends without waiting for its time limit.
TEST(VnMuxer, RtmpStopWithTheServerGoneEndsWithoutWaiting)
{
    TempDir dir;
    LogSink log;
    const int port = freePort();
    auto rx = rtmpReceiver(port, dir.file("got.flv"));
    ASSERT_TRUE(rx);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/k";
    auto p = params(320, 240);
    Output o = openOutput(url, p);
    ASSERT_TRUE(o.muxer);
    int ai = 0;
    feed(*o.encoder, p, 0, 30, &ai);
    rx->kill(SIGKILL);
    feed(*o.encoder, p, 30, 60, &ai);
    o.encoder->detachMuxer(o.muxer);
    o.muxer->stop();
    EXPECT_EQ(log.count("===VnMuxer::stop duration:"), 1);
    EXPECT_EQ(log.count("close time limit reached"), 0);
}
