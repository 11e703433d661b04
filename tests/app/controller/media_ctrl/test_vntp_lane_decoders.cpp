// The vntp lane decoders against FFmpeg's own decode of the same streams.

#include "VntpLaneDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/md5.h>
}

namespace {

// One packet as the demuxer gave it, video or audio, with its own copy of the bytes. The key flag
// is what push() later tells the decoder.
struct Unit {
    std::vector<uint8_t> data;
    bool key = false;
};

// Fixtures live for the process and are removed with it.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a literal.
        char tmpl[] = "/tmp/vn-lane-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~TempDir()
    {
        // If no directory could be made, path is the shared /tmp itself, which must not be
        // deleted.
        if (path != "/tmp")
            std::filesystem::remove_all(path);
    }
};

std::string tempDir()
{
    // Made on the first call and destroyed at process exit, so all tests share one directory and
    // its fixtures.
    static TempDir dir;
    return dir.path;
}

// Returns what the command wrote to stdout. A failed popen gives the same empty string as a
// command without output, and the exit status is not reported.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // Appends by byte count, so zero bytes survive; the AAC test reads raw PCM through here.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Encodes a short test pattern once per name.
std::string fixture(const std::string& name, const std::string& args)
{
    // A file that already exists under this name is returned as it is and args is ignored, so
    // different arguments need a different name.
    const std::string path = tempDir() + "/" + name;
    std::ifstream probe(path);
    if (!probe.good())
        run("ffmpeg -v error -y " + args + " " + path + " 2>&1");
    return path;
}

std::string h264File()
{
    // The overflow test relies on this stream opening with a key frame followed by a non-key one.
    // Without B-frames, decoding order is also display order, so picture i belongs to unit i.
    return fixture("v.h264", "-f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 45 -c:v libx264 -bf 0 -g 15 "
                             "-pix_fmt yuv420p");
}

std::string h265File()
{
    return fixture("v.hevc", "-f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 20 -c:v libx265 "
                             "-x265-params log-level=error:bframes=0 -pix_fmt yuv420p");
}

std::string aacFile()
{
    // The two channels carry different tones, 440 and 660 Hz, so a mono result that took just one
    // of them would not match ffmpeg's downmix. One second is about 47 packets of 1024 samples,
    // well over the 20 the test asks for.
    return fixture("a.aac", "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi "
                            "-i sine=frequency=660:sample_rate=48000 -filter_complex amerge=inputs=2 "
                            "-t 1 -c:a aac -b:a 128k -f adts");
}

// Access units as FFmpeg's demuxer splits them.
std::vector<Unit> readUnits(const std::string& path)
{
    std::vector<Unit> units;
    AVFormatContext* fmt = nullptr;
    // A file that cannot be opened gives an empty list.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return units;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        // The packet's bytes go away with av_packet_unref, so they are copied out first.
        units.push_back({std::vector<uint8_t>(pkt->data, pkt->data + pkt->size), (pkt->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return units;
}

// The md5 column of `ffmpeg -f framemd5`.
std::vector<std::string> ffmpegFrameMd5(const std::string& path)
{
    std::vector<std::string> sums;
    const std::string out = run("ffmpeg -v error -i " + path + " -f framemd5 - 2>/dev/null");
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        // The last line may come without a newline; it then runs to the end of the output.
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // The sum is the last comma-separated field, and the padding before it is cut off: "0, 3,
        // 3, 1, 115200, ab12" gives " ab12" and then "ab12".
        sums.push_back(line.substr(line.rfind(',') + 1));
        sums.back().erase(0, sums.back().find_first_not_of(' '));
    }
    return sums;
}

// Hashes the picture packed with alignment 1, so the padding at the end of each row in linesize
// stays out and the sum can equal framemd5's. A 320x240 yuv420p picture is 76800 + 2 * 19200 =
// 115200 bytes.
std::string frameMd5(const AVFrame* f)
{
    const int size = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
    // av_image_get_buffer_size returns a negative number on error, which must not turn into a huge
    // size_t.
    std::vector<uint8_t> buf(size_t(size > 0 ? size : 0));
    av_image_copy_to_buffer(buf.data(), size, f->data, f->linesize, AVPixelFormat(f->format), f->width, f->height, 1);
    uint8_t digest[16];
    av_md5_sum(digest, buf.data(), size);
    // 32 hex digits and the terminator. Each snprintf writes two digits and a zero that the next
    // one overwrites; the last, at offset 30, leaves its zero at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Holds values and a checksum but no frame pointer, so it stays valid after the picture has been
// given back.
struct Delivered {
    int64_t pictureId;
    int64_t captureUs;
    int32_t tag;
    int32_t corrupt;
    std::string md5;
};

// Stands in for the library's picture sink: records each picture and gives it back.
struct Sink {
    std::mutex mutex;
    std::vector<Delivered> pictures;
    int nullPictures = 0;

    static void onPicture(vntp_session_s* s, const vntp_picture_s* rec)
    {
        // The session pointer is really the Sink that startVideo() passed in; it is cast back here
        // and never used as a session.
        Sink* sink = reinterpret_cast<Sink*>(s);
        std::lock_guard<std::mutex> lock(sink->mutex);
        // A record without a picture is only counted: there is nothing to hash or to release.
        if (!rec->picture) {
            ++sink->nullPictures;
            return;
        }
        const AVFrame* f = static_cast<const AVFrame*>(rec->picture);
        // The identity given to push() comes back in these fields: id in beat, capture time in
        // capture_us, tag in reserved1. The checksum has to be taken before the release below,
        // after which the frame may be gone.
        sink->pictures.push_back({rec->beat, rec->capture_us, rec->reserved1, rec->skip, frameMd5(f)});
        VntpLaneDecoders::videoRelease(nullptr, rec->picture);
    }

    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.size();
    }
};

// Polls until done() holds or 20 s have passed. Callers must not hold Sink::mutex, since done()
// may call count(), which locks it.
bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The sink's address travels as the session pointer, so the sink must outlive the decoder. The
// tests declare it before the decoder, which is therefore destroyed first.
void startVideo(VntpLaneDecoders& d, Sink& sink, int payloadType)
{
    vntp_pic_sink_s out{reinterpret_cast<vntp_session_s*>(&sink), &Sink::onPicture};
    ASSERT_EQ(VntpLaneDecoders::videoStart(&d, payloadType, 0, 0, &out, nullptr), 0);
}

// Derives every identity field from id by a different rule, so mixed-up fields show: id 3 goes in
// with capture time 3000 and tag 10.
int32_t push(VntpLaneDecoders& d, const Unit& u, int64_t id)
{
    return VntpLaneDecoders::videoPush(&d, u.data.data(), uint32_t(u.data.size()), 0, id, 1000 * id, u.key ? 1 : 0,
                                       int32_t(id + 7));
}

// Decodes a whole file and compares picture i with ffmpeg's sum i. Being void, it can use ASSERT
// macros, but a failed one leaves only this function and not the calling test.
void decodeAll(const std::string& path, int payloadType)
{
    const std::vector<Unit> units = readUnits(path);
    ASSERT_FALSE(units.empty()) << path;
    const std::vector<std::string> oracle = ffmpegFrameMd5(path);
    // One sum for each unit is what lets the same index i stand for unit, picture and sum below.
    ASSERT_EQ(oracle.size(), units.size());

    Sink sink;
    auto d = VntpLaneDecoders::create();
    startVideo(*d, sink, payloadType);
    for (size_t i = 0; i < units.size(); ++i) {
        // Paced so the queue never overflows: the point here is the pictures.
        ASSERT_TRUE(waitFor([&] { return d->queuedUnits() < 4; }));
        ASSERT_EQ(push(*d, units[i], int64_t(i)), 0) << i;
    }
    // Without B-frames every unit gives its picture at once.
    ASSERT_TRUE(waitFor([&] { return sink.count() == units.size(); })) << sink.count();
    // Taken only after the wait, because count() locks the same mutex.
    std::lock_guard<std::mutex> lock(sink.mutex);
    for (size_t i = 0; i < sink.pictures.size(); ++i) {
        const Delivered& p = sink.pictures[i];
        EXPECT_EQ(p.pictureId, int64_t(i));
        EXPECT_EQ(p.captureUs, int64_t(1000 * i));
        EXPECT_EQ(p.tag, int32_t(i + 7));
        EXPECT_EQ(p.corrupt, 0);
        EXPECT_EQ(p.md5, oracle[i]) << "picture " << i;
    }
}

}  // namespace

TEST(VntpLaneDecoders, H264PicturesEqualFfmpegsAndCarryTheirIdentity)
{
    decodeAll(h264File(), 96);
}

TEST(VntpLaneDecoders, PayloadType97DecodesH265)
{
    decodeAll(h265File(), 97);
}

TEST(VntpLaneDecoders, QueueOverflowAndResetWaitForAKeyFrame)
{
    const std::vector<Unit> units = readUnits(h264File());
    ASSERT_GE(units.size(), 15u);
    ASSERT_TRUE(units[0].key);
    ASSERT_FALSE(units[1].key);
    // These two units are pushed again and again under new ids. That works because decoding is
    // held in this test: only the queue's bookkeeping is looked at, not the pictures.
    const Unit& key = units[0];
    const Unit& delta = units[1];

    struct Case {
        const char* name;
        bool thirteenthIsKey;
        int32_t result;
        size_t queuedAfter;
    };
    // With 12 units queued, a non-key thirteenth is refused with -2 and leaves the queue empty,
    // while a key frame is taken with 0 and is then the only unit queued.
    for (const Case& c : {Case{"non-key", false, -2, 0}, Case{"key", true, 0, 1}}) {
        Sink sink;
        auto d = VntpLaneDecoders::create();
        startVideo(*d, sink, 96);
        // With decoding held nothing leaves the queue by itself, so the exact counts below do not
        // depend on thread timing.
        d->holdDecoding(true);
        EXPECT_EQ(push(*d, delta, 0), -2) << c.name << ": a new decoder waits for a key frame";
        ASSERT_EQ(push(*d, key, 1), 0);
        // Ids 2 to 12 are 11 units, which with the key frame make the 12 checked next.
        for (int i = 2; i < 13; ++i)
            ASSERT_EQ(push(*d, delta, i), 0);
        ASSERT_EQ(d->queuedUnits(), 12u);
        EXPECT_EQ(push(*d, c.thirteenthIsKey ? key : delta, 13), c.result) << c.name;
        EXPECT_EQ(d->queuedUnits(), c.queuedAfter) << c.name;
        if (!c.thirteenthIsKey) {
            EXPECT_EQ(push(*d, delta, 14), -2) << "still waiting after the overflow";
        }
    }

    Sink sink;
    auto d = VntpLaneDecoders::create();
    startVideo(*d, sink, 96);
    d->holdDecoding(true);
    ASSERT_EQ(push(*d, key, 0), 0);
    ASSERT_EQ(push(*d, delta, 1), 0);
    // The reset drops both queued units and brings back the wait for a key frame: 2 and 3 are
    // refused, key frame 4 ends the wait, and 5 is taken again.
    VntpLaneDecoders::videoReset(d.get());
    EXPECT_EQ(d->queuedUnits(), 0u);
    EXPECT_EQ(push(*d, delta, 2), -2);
    EXPECT_EQ(push(*d, delta, 3), -2);
    EXPECT_EQ(push(*d, key, 4), 0);
    EXPECT_EQ(push(*d, delta, 5), 0);
}

TEST(VntpLaneDecoders, RefusedVideoInput)
{
    auto d = VntpLaneDecoders::create();
    // Held, so the zero-filled unit that is accepted at the end only sits in the queue.
    d->holdDecoding(true);
    std::vector<uint8_t> big(5u << 20, 0);
    std::vector<uint8_t> limit(VntpLaneDecoders::kMaxUnitBytes, 0);
    // All four pushes carry the key flag, so a refusal here is about the data or its size (-1) and
    // not about waiting for a key frame (-2).
    EXPECT_EQ(VntpLaneDecoders::videoPush(d.get(), big.data(), 0, 0, 0, 0, 1, 0), -1) << "0 bytes";
    EXPECT_EQ(VntpLaneDecoders::videoPush(d.get(), nullptr, 10, 0, 0, 0, 1, 0), -1) << "no data";
    EXPECT_EQ(VntpLaneDecoders::videoPush(d.get(), big.data(), uint32_t(big.size()), 0, 0, 0, 1, 0), -1) << "5 MiB";
    // Exactly kMaxUnitBytes still passes, so the limit is inclusive.
    EXPECT_EQ(VntpLaneDecoders::videoPush(d.get(), limit.data(), uint32_t(limit.size()), 0, 0, 0, 1, 0), 0)
        << "4 MiB is the largest unit taken";
}

TEST(VntpLaneDecoders, PicturesAfterStopAreNotDelivered)
{
    const std::vector<Unit> units = readUnits(h264File());
    Sink sink;
    auto d = VntpLaneDecoders::create();
    startVideo(*d, sink, 96);
    // Stopped before the first push: units are still accepted and leave the queue, but none of
    // their pictures may reach the sink.
    VntpLaneDecoders::videoStop(d.get());
    for (size_t i = 0; i < 10; ++i) {
        ASSERT_TRUE(waitFor([&] { return d->queuedUnits() < 4; }));
        ASSERT_EQ(push(*d, units[i], int64_t(i)), 0);
    }
    // An empty queue does not yet mean that the last unit is done, so the count is read only after
    // the decoder is destroyed below.
    ASSERT_TRUE(waitFor([&] { return d->queuedUnits() == 0; }));
    d.reset();  // joins the decode thread: every picture it made is freed (ASan)
    EXPECT_EQ(sink.count(), 0u);
}

TEST(VntpLaneDecoders, AacGivesFfmpegsMono48kPcm)
{
    const std::string path = aacFile();
    const std::vector<Unit> packets = readUnits(path);
    ASSERT_GT(packets.size(), 20u);
    // Asks ffmpeg for the format the decoder reports below: mono, 48 kHz, signed 16-bit.
    const std::string oracleBytes = run("ffmpeg -v error -i " + path + " -ac 1 -ar 48000 -f s16le - 2>/dev/null");
    ASSERT_FALSE(oracleBytes.empty());
    std::vector<int16_t> oracle(oracleBytes.size() / 2);
    std::memcpy(oracle.data(), oracleBytes.data(), oracle.size() * 2);

    auto d = VntpLaneDecoders::create();
    ASSERT_TRUE(d->audioReady());
    // A C-style table of functions that each take ctx, used here only while d is alive.
    const vntp_audio_decoder_s rec = d->audioDecoder();
    EXPECT_EQ(rec.sample_rate_hz(rec.ctx), 48000);
    EXPECT_EQ(rec.channels(rec.ctx), 1);
    // An AAC frame is 1024 samples, about 21.3 ms at 48 kHz.
    EXPECT_EQ(rec.packet_duration(rec.ctx, nullptr, 0), 1024);
    EXPECT_EQ(rec.plc[0], nullptr);
    EXPECT_EQ(rec.fec, nullptr);

    std::vector<int16_t> pcm;
    int16_t block[4096];
    for (const Unit& p : packets) {
        int32_t speech = 0;
        const int32_t n = rec.decode(rec.ctx, p.data.data(), int32_t(p.data.size()), 48000, block,
                                     int32_t(std::size(block)), &speech);
        // 0 is allowed, since a packet may give no samples of its own; the total is compared after
        // the loop.
        ASSERT_GE(n, 0);
        EXPECT_EQ(speech, 1);
        pcm.insert(pcm.end(), block, block + n);
    }
    // Equal lengths show that no samples were lost or added, and keep the index into oracle in
    // range below.
    ASSERT_EQ(pcm.size(), oracle.size());
    int worst = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        worst = std::max(worst, std::abs(int(pcm[i]) - int(oracle[i])));
    // Leaves room for a rounding difference of one 16-bit step.
    EXPECT_LE(worst, 1) << "largest difference to ffmpeg's mono downmix";

    // A packet that decoded fine above. Each call below spoils a single argument, so the -1 can be
    // put down to that argument.
    const Unit& p = packets[3];
    const int32_t len = int32_t(p.data.size());
    EXPECT_EQ(rec.decode(rec.ctx, p.data.data(), len, 44100, block, 4096, nullptr), -1) << "44100 Hz";
    EXPECT_EQ(rec.decode(rec.ctx, p.data.data(), 0, 48000, block, 4096, nullptr), -1) << "0 bytes";
    // The packet is far shorter than the claimed 5 MiB, so the length has to be refused before any
    // byte is read.
    EXPECT_EQ(rec.decode(rec.ctx, p.data.data(), (5 << 20), 48000, block, 4096, nullptr), -1) << "5 MiB";
    EXPECT_EQ(rec.decode(rec.ctx, nullptr, len, 48000, block, 4096, nullptr), -1) << "no payload";
    EXPECT_EQ(rec.decode(rec.ctx, p.data.data(), len, 48000, nullptr, 4096, nullptr), -1) << "no output";
    EXPECT_EQ(rec.decode(rec.ctx, p.data.data(), len, 48000, block, 0, nullptr), -1) << "no room";

    // After a reset the next packets decode again.
    rec.reset(rec.ctx);
    // Passing null for the speech flag is allowed, so the refusals above were not caused by it.
    EXPECT_GT(rec.decode(rec.ctx, p.data.data(), len, 48000, block, 4096, nullptr), 0);
}
