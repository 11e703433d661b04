/*
 * Checks how repeated FFmpeg lines are held back, counted, masked and given a log level. Two lines
 * are similar when keyOf() makes the same key of them, with their digit runs replaced by a mark.
 * The first line of a key is let through and opens a window of 5 s; repeats inside it are only
 * counted, and the next line after it carries that count. admit() returns the text to log, or an
 * empty string for a line held back, and filter() writes to the log. Most tests drive a manual
 * clock, so windows end only when the test advances it.
 */
#include "VnClock.h"
#include "VnFFmpegLogFilter.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <regex>
#include <thread>
#include <vector>

namespace {

// A digit-free distinct line per index.
std::string lineFor(int i)
{
    // Letters in base 26, lowest place first: 0 gives "error a", 26 gives "error ab", 128 gives
    // "error ye". Digits would not do, since numbered lines would share one key.
    std::string s = "error ";
    // The body runs once even for 0, which would otherwise get no letter.
    do {
        s += char('a' + i % 26);
        i /= 26;
    } while (i > 0);
    return s;
}

}  // namespace

TEST(FFmpegLogFilterTest, RepeatsHeldBackPerWindow)
{
    vn::ManualClock clock(1000);
    VnFFmpegLogFilter f({}, vn::Clock(&clock));
    vn::test::LogCapture log;
    f.filter("decode error at 12 pts 3400");
    f.filter("decode error at 13 pts 3500");
    // Now 5999, which is 4999 ms after the line logged at 1000: still inside the window.
    clock.advance(4999);
    f.filter("decode error at 14 pts 3600");
    EXPECT_EQ(log.count(QStringLiteral("FFmpeg log:"), QtCriticalMsg), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("FFmpeg log: decode error at 12 pts 3400")));
    // At 6000 exactly 5000 ms have passed, and the window is over. The note counts the two lines
    // held back, those with 13 and 14.
    clock.advance(1);
    f.filter("decode error at 15 pts 3700");
    EXPECT_EQ(log.count(QStringLiteral("FFmpeg log:"), QtCriticalMsg), 2);
    EXPECT_TRUE(
        log.contains(QStringLiteral("FFmpeg log: decode error at 15 pts 3700 (suppressed 2 similar logs in last 5s)")));

    // The window restarts at the logged line: one repeat, then 5 s later the note carries 1 and 5.
    f.filter("decode error at 16 pts 1");
    clock.advance(5000);
    // The window opened at 6000 held back one line, so the count starts anew with each logged
    // line.
    EXPECT_EQ(f.admit("decode error at 17 pts 2"),
              QStringLiteral("FFmpeg log: decode error at 17 pts 2 (suppressed 1 similar logs in last 5s)"));
    EXPECT_EQ(VnFFmpegLogFilter::keyOf("a 12 b3c 4"), "a # b#c #");
    EXPECT_EQ(VnFFmpegLogFilter::keyOf("0x55d9 \xd9\xa3 7"), "#x#d# \xd9\xa3 #");  // ASCII digits only
}

TEST(FFmpegLogFilterTest, TableEmptiedPastItsBound)
{
    // Never advanced here: a line let through a second time can only mean that its key was
    // forgotten.
    vn::ManualClock clock;
    VnFFmpegLogFilter f({}, vn::Clock(&clock));
    EXPECT_FALSE(f.admit(lineFor(0)).isEmpty());
    for (int i = 1; i < VnFFmpegLogFilter::kMaxKeys; ++i) {
        EXPECT_FALSE(f.admit(lineFor(i)).isEmpty());
    }
    EXPECT_EQ(f.keyCount(), 128);
    EXPECT_TRUE(f.admit(lineFor(0)).isEmpty());  // 128 keys: still remembered
    // The bound is looked at before the new key goes in: with 128 keys the table is not yet past
    // it, so this one makes 129.
    EXPECT_FALSE(f.admit(lineFor(128)).isEmpty());
    EXPECT_EQ(f.keyCount(), 129);
    EXPECT_FALSE(f.admit(lineFor(0)).isEmpty());  // 129 keys: table emptied first
    EXPECT_EQ(f.keyCount(), 1);
}

TEST(FFmpegLogFilterTest, DroppedFramesCountedEvenWhenHeldBack)
{
    vn::ManualClock clock;
    int drops = 0;
    // The callback runs for lines with the dropped-frame text whether or not they are logged: the
    // second line is held back and still counted, the fourth lacks the text and is not.
    VnFFmpegLogFilter f([&] { ++drops; }, vn::Clock(&clock));
    EXPECT_FALSE(f.admit("real-time buffer too full! frame dropped!").isEmpty());
    EXPECT_TRUE(f.admit("real-time buffer too full! frame dropped!").isEmpty());
    EXPECT_FALSE(f.admit("real-time buffer 91% full! frame dropped!").isEmpty());  // another key
    f.admit("something else");
    EXPECT_EQ(drops, 3);
}

TEST(FFmpegLogFilterTest, OneLinePerWindowAcrossThreads)
{
    vn::ManualClock clock;
    // The callback runs on the four calling threads, so the count must be atomic.
    std::atomic<int> drops{0};
    VnFFmpegLogFilter f([&] { drops.fetch_add(1); }, vn::Clock(&clock));
    std::atomic<int> admitted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // The 2000 numbers differ, but the key is the same for all of them, "packet #
                // frame dropped". With the clock at rest they share one window, so one line gets
                // through.
                if (!f.admit("packet " + std::to_string(t * 1000 + i) + " frame dropped").isEmpty()) {
                    admitted.fetch_add(1);
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(admitted.load(), 1);
    EXPECT_EQ(drops.load(), 2000);
}

// FFmpeg prints the outputs it opens: no stream key reaches the log.
TEST(FFmpegLogFilterTest, StreamKeysMasked)
{
    // The mask covers the rest of the address after the application name, query included, up to a
    // blank or the closing quote. Text without an rtmp address stays as it is.
    const struct {
        const char* line;
        const char* logged;
    } rows[] = {
        {"[flv @ 0x1] Opening 'rtmp://127.0.0.1:1935/live/sk-123' for writing",
         "FFmpeg log: [flv @ 0x1] Opening 'rtmp://127.0.0.1:1935/live/****' for writing"},
        {"rtmps://a.example.invalid/app/sk?x=1: I/O error", "FFmpeg log: rtmps://a.example.invalid/app/**** I/O error"},
        {"two rtmp://h/a/k1 and rtmp://h/b/k2", "FFmpeg log: two rtmp://h/a/**** and rtmp://h/b/****"},
        {"rtmp server closed", "FFmpeg log: rtmp server closed"},
        {"file /tmp/rec.mp4 written", "FFmpeg log: file /tmp/rec.mp4 written"},
    };
    for (const auto& r : rows) {
        // A new filter per row, so that no earlier row can hold this one back.
        VnFFmpegLogFilter f;
        EXPECT_EQ(f.admit(r.line).toStdString(), r.logged);
    }
}

// The key against a plain regular-expression rewrite, on lines of every length with
// digit runs at every offset (across sixteen-byte blocks too), UTF-8 and high bytes.
TEST(FFmpegLogFilterTest, KeyIsEveryDigitRunAsOneMark)
{
    const std::regex digits("[0-9]+");
    // Neighbouring digit pieces join into one run: "42" then "7" must give one mark, not two. The
    // sixteen nines can fill a whole block.
    const std::string pieces[] = {"0",  "7",        "42",   "0x55d9", " ", "a",
                                  "MB", "\xc3\xa9", "\xff", ":",      "/", "9999999999999999"};
    // A fixed seed: a failing line comes back on the next run.
    std::mt19937 rng(55);
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        // From 0 to 39 pieces, so the line may also be empty.
        const size_t parts = rng() % 40;
        for (size_t p = 0; p < parts; ++p) {
            line += pieces[rng() % std::size(pieces)];
        }
        ASSERT_EQ(VnFFmpegLogFilter::keyOf(line), std::regex_replace(line, digits, "#")) << line;
    }
}

// Plain ASCII, UTF-8 and a stray byte past the first blocks all reach the log as UTF-8 would.
TEST(FFmpegLogFilterTest, LoggedTextKeepsItsEncoding)
{
    const std::string rows[] = {
        "[h264 @ 0x55d] error while decoding MB 1 7, bytestream 3 (plain ASCII)",
        "[dshow @ 0x1] could not open \xc3\xa9\xc3\xa8 device number 12345678901234",
        "[alsa @ 0x2] card name \xe6\x97\xa5\xe6\x9c\xac past sixteen bytes",
        "[x @ 0x3] bad byte \xff at 17",
    };
    for (const std::string& line : rows) {
        VnFFmpegLogFilter f;
        // fromUtf8 puts a replacement character for the stray 0xff byte, so the rest of that line
        // must still arrive.
        EXPECT_EQ(f.admit(line),
                  QStringLiteral("FFmpeg log: ") + QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
}

// Lines as VnFFmpegHelper hands them over: "[letter] text" from FFmpeg's log, and its version line.
TEST(FFmpegLogFilterTest, LevelFollowsFFmpegsOwnLevel)
{
    // The level is read from a leading letter in brackets followed by a blank. Lines without that
    // form count as errors, as "[W]no blank" does; the version report is the exception, at info
    // level.
    const struct {
        const char* line;
        QtMsgType type;
    } cases[] = {
        {"FFmpeg version:7.1 logLevel=16[E]", QtInfoMsg},
        {"[P] [h264 @ 0x55d9] panic", QtCriticalMsg},
        {"[F] fatal text", QtCriticalMsg},
        {"[E] [h264 @ 0x55d9] error while decoding MB 12 4", QtCriticalMsg},
        {"[W] [mpegts @ 0x55d9] Packet corrupt (stream = 0, dts = 1)", QtWarningMsg},
        {"[I] [rist @ 0x55d9] connected", QtInfoMsg},
        {"[V] verbose text", QtInfoMsg},
        {"[D] debug text", QtInfoMsg},
        {"[T] trace text", QtInfoMsg},
        {"decode error at 12", QtCriticalMsg},
        {"[W]no blank", QtCriticalMsg},
    };
    for (const auto& c : cases) {
        vn::ManualClock clock(1000);
        VnFFmpegLogFilter f({}, vn::Clock(&clock));
        vn::test::LogCapture log;
        f.filter(c.line);
        // Counted by type and by the whole text, so the level prefix must also stay in the logged
        // line.
        EXPECT_EQ(log.count(QStringLiteral("FFmpeg log: ") + QString::fromUtf8(c.line), c.type), 1) << c.line;
    }
}
