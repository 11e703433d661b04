// Encoder parameters of recordings and live streams and the recorder's USB audio timing.

#include "VnOutputPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vn::output;

namespace {

// The colour values 5 and 2 differ from the 1 and 1 that an unknown colour falls back to, so a
// test that reads them back shows that they came from the canvas.
CanvasState canvas(int w, int h, int fps, bool portrait = false)
{
    CanvasState c;
    c.width = w;
    c.height = h;
    c.fps = fps;
    c.portrait = portrait;
    c.colorKnown = true;
    c.colorSpace = 5;
    c.colorRange = 2;
    return c;
}

// The CRF table stands apart: the test only checks what it is asked.
int fakeCrf(int side, int fps, bool high)
{
    // Side, rate and quality each shift the sum, so a wrong argument shows in the result:
    // fakeCrf(2160, 30, true) is 21 + 30 + 1000 = 1051. The division drops the remainder, so 360
    // gives 3.
    return side / 100 + fps + (high ? 1000 : 2000);
}

}  // namespace

// Each row builds one canvas and one choice, and checks that the recording keeps the canvas size
// after any portrait swap, with size, rate and quality together deciding the bit rate.
TEST(RecordContext, Table)
{
    struct Row {
        int w, h, fps;
        bool portrait;
        int quality;
        int inW, inH, outFps, crf;
        int64_t rate, bufsize;
    };
    // Portrait swaps the sides, and the CRF table is asked with the shorter side and the output
    // rate: 3840x2160 at 60 is recorded at 30, so it is asked for (2160, 30), while 2560x1440
    // stays at 60. A canvas already given as 2160x3840 is treated by its shorter side too. Quality
    // 0 bypasses the table with CRF 16 and 200 Mbit/s at both sizes tried; 7 asks the table with
    // high false, as 2 does. The buffer is twice the rate throughout.
    const Row rows[] = {
        {3840, 2160, 60, false, 1, 3840, 2160, 30, fakeCrf(2160, 30, true), 100000000, 200000000},
        {2560, 1440, 60, false, 1, 2560, 1440, 60, fakeCrf(1440, 60, true), 64000000, 128000000},
        {1920, 1080, 30, true, 1, 1080, 1920, 30, fakeCrf(1080, 30, true), 32000000, 64000000},
        {1920, 1080, 30, false, 2, 1920, 1080, 30, fakeCrf(1080, 30, false), 24000000, 48000000},
        {1280, 720, 60, false, 1, 1280, 720, 60, fakeCrf(720, 60, true), 18000000, 36000000},
        {1280, 720, 30, false, 7, 1280, 720, 30, fakeCrf(720, 30, false), 12000000, 24000000},
        {640, 360, 30, false, 1, 640, 360, 30, fakeCrf(360, 30, true), 8000000, 16000000},
        {640, 360, 30, false, 2, 640, 360, 30, fakeCrf(360, 30, false), 4800000, 9600000},
        {2160, 3840, 60, false, 2, 2160, 3840, 30, fakeCrf(2160, 30, false), 72000000, 144000000},
        {1440, 2560, 50, false, 2, 1440, 2560, 50, fakeCrf(1440, 50, false), 48000000, 96000000},
        {3840, 2160, 60, false, 0, 3840, 2160, 30, 16, 200000000, 400000000},
        {640, 360, 30, true, 0, 360, 640, 30, 16, 200000000, 400000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << "@" << r.fps << " q" << r.quality);
        RecordChoice choice;
        choice.quality = r.quality;
        choice.config.audioChannels = 2;
        choice.config.segmentTime = 900;
        choice.crfFor = fakeCrf;
        VnEncoderParamContext base;
        // Set on the base context and not mentioned in the choice, so the last check of the loop
        // can tell that it was carried through.
        base.flagA = false;
        const VnEncoderParamContext c = recordContext(base, canvas(r.w, r.h, r.fps, r.portrait), choice);
        EXPECT_EQ(c.inWidth, r.inW);
        EXPECT_EQ(c.inHeight, r.inH);
        // The encoded size equals the input size: a recording is not scaled, unlike a live stream.
        EXPECT_EQ(c.width, r.inW);
        EXPECT_EQ(c.height, r.inH);
        EXPECT_EQ(c.fps, r.outFps);
        EXPECT_EQ(c.crf, r.crf);
        EXPECT_EQ(c.bitrate, r.rate);
        EXPECT_EQ(c.maxrate, r.rate);
        EXPECT_EQ(c.bufsize, r.bufsize);
        EXPECT_EQ(c.audioChannels, 2);
        EXPECT_EQ(c.segmentTime, 900);
        EXPECT_EQ(c.colorSpace, 5);
        EXPECT_EQ(c.colorRange, 2);
        EXPECT_FALSE(c.flagA);  // fields the recording does not decide keep the recorder's
    }
}

TEST(RecordContext, UnknownColourFallsBackToBt709Limited)
{
    CanvasState c = canvas(1920, 1080, 30);
    // The canvas still holds 5 and 2, so the flag alone must make the result ignore them.
    c.colorKnown = false;
    const VnEncoderParamContext r = recordContext({}, c, RecordChoice{});
    EXPECT_EQ(r.colorSpace, 1);
    EXPECT_EQ(r.colorRange, 1);
    EXPECT_EQ(r.crf, 23);  // no CRF table given
}

TEST(RecordPath, OneSlashBeforeTheName)
{
    // A folder with or without its trailing slash gives the same form, and a doubled slash inside
    // the folder is reduced to one as well.
    EXPECT_EQ(recordPath("/a/b/", "VANTREL-REC-x", "mp4"), "/a/b/VANTREL-REC-x.mp4");
    EXPECT_EQ(recordPath("/a/b", "VANTREL-REC-x", "mov"), "/a/b/VANTREL-REC-x.mov");
    EXPECT_EQ(recordPath("/a//b/", "n", "mkv"), "/a/b/n.mkv");
}

TEST(LiveContext, Table)
{
    struct Row {
        int res, rateChoice;
        std::pair<int, int> size;
        bool portrait;
        int outW, outH;
        int64_t rate;
    };
    // The resolution choice selects a set of rates and the rate choice an entry in it: for
    // resolution 3, choices 0, 2 and 3 give 3.8, 2.8 and 1.8 Mbit/s, and the out-of-range 9 gives
    // the same as 0. Resolutions 0 and 1 give 10 Mbit/s with the choices tried here, as does the
    // unknown resolution 9, whose 0x0 size is passed on unchanged.
    const Row rows[] = {
        {3, 3, {1280, 720}, true, 720, 1280, 1800000},     {3, 0, {1280, 720}, false, 1280, 720, 3800000},
        {3, 2, {1280, 720}, false, 1280, 720, 2800000},    {3, 9, {1280, 720}, false, 1280, 720, 3800000},
        {2, 1, {1920, 1080}, false, 1920, 1080, 6000000},  {2, 2, {1920, 1080}, false, 1920, 1080, 4500000},
        {2, 3, {1920, 1080}, true, 1080, 1920, 3000000},   {0, 3, {3840, 2160}, false, 3840, 2160, 10000000},
        {1, 2, {2560, 1440}, false, 2560, 1440, 10000000}, {9, 0, {0, 0}, false, 0, 0, 10000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "res " << r.res << " rate " << r.rateChoice);
        LiveChoice choice;
        choice.liveResolution = r.res;
        choice.liveBitrateChoice = r.rateChoice;
        // Given in landscape form; a portrait canvas swaps it, so 1280x720 comes out as 720x1280.
        choice.outputSize = r.size;
        choice.config.crf = 21;
        // Not related to any rate in the table, so the check shows that live takes the configured
        // buffer instead of deriving twice the rate as a recording does.
        choice.config.bufsize = 12345;
        choice.config.audioChannels = 1;
        choice.config.segmentTime = 7200;
        const VnEncoderParamContext c = liveContext({}, canvas(1920, 1080, 60, r.portrait), choice);
        EXPECT_EQ(c.width, r.outW);
        EXPECT_EQ(c.height, r.outH);
        // The input size follows the canvas and not the chosen output size, so the two may differ
        // and the picture is then scaled.
        EXPECT_EQ(c.inWidth, r.portrait ? 1080 : 1920);
        EXPECT_EQ(c.inHeight, r.portrait ? 1920 : 1080);
        EXPECT_EQ(c.fps, 60);  // live keeps the canvas rate
        EXPECT_EQ(c.bitrate, r.rate);
        EXPECT_EQ(c.maxrate, r.rate);
        EXPECT_EQ(c.crf, 21);
        EXPECT_EQ(c.bufsize, 12345);
        EXPECT_EQ(c.audioChannels, 1);
        EXPECT_EQ(c.segmentTime, 7200);
    }
}

TEST(UsbAudioTiming, Table)
{
    using Env = std::map<std::string, QByteArray>;
    struct Row {
        const char* what;
        std::vector<QString> keys;
        bool net, vntp;
        Env env;
        double ppm;
        int lead;
        bool anchor;
        QString key;
    };
    // The number before the first underscore is the product: a and b share 294, and other is a
    // different one.
    const QString a = "294_1234_ab", b = "294_99_cd", other = "295_1_x";
    // With only product 294 present, the drop defaults to 20 ppm and the first key is reported.
    // Unreadable numbers fall back to the defaults, and only the exact text "1" turns the anchor
    // on. A drop of 0, a second product or the vntp bus clears the key too. A network line keeps
    // drop and key but ignores lead and anchor.
    const Row rows[] = {
        {"two 294 microphones", {a, b}, false, false, {}, 20.0, 0, false, a},
        {"switches",
         {a, b},
         false,
         false,
         {{"VN_USB_AUDIO_DROP_PPM", "35.5"}, {"VN_USB_AUDIO_LEAD_MS", "-40"}, {"VN_REC_ANCHOR_USB", "1"}},
         35.5,
         -40,
         true,
         a},
        {"unreadable switches",
         {a},
         false,
         false,
         {{"VN_USB_AUDIO_DROP_PPM", "fast"}, {"VN_USB_AUDIO_LEAD_MS", "x"}},
         20.0,
         0,
         false,
         a},
        {"anchor true", {a}, false, false, {{"VN_REC_ANCHOR_USB", "true"}}, 20.0, 0, false, a},
        {"anchor 01", {a}, false, false, {{"VN_REC_ANCHOR_USB", "01"}}, 20.0, 0, false, a},
        {"ppm switched to zero", {a}, false, false, {{"VN_USB_AUDIO_DROP_PPM", "0"}}, 0.0, 0, false, ""},
        {"another product beside",
         {a, other},
         false,
         false,
         {{"VN_USB_AUDIO_LEAD_MS", "40"}, {"VN_REC_ANCHOR_USB", "1"}},
         0.0,
         0,
         false,
         ""},
        {"another product alone", {other}, false, false, {{"VN_REC_ANCHOR_USB", "1"}}, 0.0, 0, false, ""},
        {"network line",
         {a, b},
         true,
         false,
         {{"VN_USB_AUDIO_LEAD_MS", "40"}, {"VN_REC_ANCHOR_USB", "1"}},
         20.0,
         0,
         false,
         a},
        {"vntp bus", {a}, false, true, {{"VN_REC_ANCHOR_USB", "1"}}, 0.0, 0, false, ""},
        {"no key", {}, false, false, {}, 0.0, 0, false, ""},
        {"key without product", {"abc_1", "abc_1"}, false, false, {}, 0.0, 0, false, ""},
        {"unknown device", {""}, false, false, {}, 0.0, 0, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Env env = r.env;
        const UsbAudioTiming t = usbAudioTiming(r.keys, r.net, r.vntp, [&env](const char* name) {
            const auto it = env.find(name);
            // An unset name yields a null array, as qgetenv does, so the rows never depend on the
            // environment of the test process.
            return it == env.end() ? QByteArray() : it->second;
        });
        EXPECT_DOUBLE_EQ(t.dropPpm, r.ppm);
        EXPECT_EQ(t.leadMs, r.lead);
        EXPECT_EQ(t.anchorVideo, r.anchor);
        EXPECT_EQ(t.key, r.key);
    }
}

TEST(UsbAudioTiming, ProductIdOfKey)
{
    EXPECT_EQ(productIdOfKey("294_1_a"), 294u);
    EXPECT_EQ(productIdOfKey("294"), 294u);
    // Only decimal digits count: 0x126 is 294 in hexadecimal, yet it must not pass for that
    // product. Zero stands for no product, which is also the answer for a negative or empty key.
    EXPECT_EQ(productIdOfKey("0x126_1"), 0u);
    EXPECT_EQ(productIdOfKey("-3_1"), 0u);
    EXPECT_EQ(productIdOfKey(""), 0u);
}
