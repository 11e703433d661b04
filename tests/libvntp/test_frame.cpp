// Library frame: status texts, ABI check, version record, log callback, last error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include "vntp/vntp.h"
// Checks the library's frame through what a caller can observe: return codes, exact message texts,
// untouched bytes and log output. A refused call is followed at once by a look at the last error,
// because the next failure on that thread replaces it. Log tests watch two outlets together, the
// registered callback filling a Captured and fd 2 redirected by StderrCapture. The callback
// registration outlives the call that makes it, so the test that registers a local Captured
// removes the callback before that object goes away.
#define VNTP_LOG_SRC "src/core/vntp_test"
#include "core/vntp_log.h"
}

namespace {

struct Captured {
    std::vector<std::pair<int, std::string>> lines;
};

// user must point to a live Captured. The text is copied into a string, so the test can read it
// after the logging call has returned.
void capture_cb(void *user, int32_t level, const char *msg)
{
    static_cast<Captured *>(user)->lines.emplace_back(level, msg);
}

// Redirects fd 2 into a temporary file for the lifetime of the object.
class StderrCapture {
public:
    StderrCapture()
    {
        // Text still buffered from earlier must reach the real stderr before fd 2 is switched, or
        // it would land in the capture.
        fflush(stderr);
        file_ = tmpfile();
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture()
    {
        // Only needed when text() was not called; otherwise fd 2 is already back and saved_ is -1.
        if (saved_ >= 0) restore();
        fclose(file_);
    }
    std::string text()
    {
        // Ends the capture for good: restoring flushes what is still buffered into the file before
        // it is read. Later stderr output goes to the original target.
        if (saved_ >= 0) restore();
        std::string out;
        // fd 2 was a duplicate of the file's descriptor and shares its offset, which now stands at
        // the end of the written text.
        rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        return out;
    }

private:
    void restore()
    {
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        // Marks the capture as ended, so neither a second text() nor the destructor closes the
        // descriptor again.
        saved_ = -1;
    }
    FILE *file_ = nullptr;
    int saved_ = -1;
};

} // namespace

TEST(VntpFrame, StatusTexts)
{
    // Covers 0 to -12 and the first code beyond each end, 1 and -13, which get the fallback text.
    const std::vector<std::pair<int, const char *>> table = {
        {0, "ok"}, {-1, "invalid parameter"}, {-2, "invalid state"}, {-3, "out of memory"},
        {-4, "socket error"}, {-5, "buffer too small"}, {-6, "unsupported"}, {-7, "busy"},
        {-8, "timeout"}, {-9, "try again"}, {-10, "version mismatch"}, {-11, "io error"},
        {-12, "closed"}, {1, "unknown status"}, {-13, "unknown status"},
    };
    for (auto &[code, text] : table) EXPECT_STREQ(vntp_status_string(code), text) << code;
}

// Each enumerator's name, its value as the interface fixes it, and the fallback outside the range.
TEST(VntpFrame, StatusNames)
{
// #e turns the enumerator into its own spelling, so the expected name cannot drift from the code
// it stands beside.
#define VNTP_STATUS_ROW(e, v) {e, v, #e}
    const struct {
        int code;
        int value;
        const char *name;
    } table[] = {
        VNTP_STATUS_ROW(VNTP_OK, 0),          VNTP_STATUS_ROW(VNTP_ERR_INVALID, -1),
        VNTP_STATUS_ROW(VNTP_ERR_STATE, -2),  VNTP_STATUS_ROW(VNTP_ERR_NOMEM, -3),
        VNTP_STATUS_ROW(VNTP_ERR_SOCKET, -4), VNTP_STATUS_ROW(VNTP_ERR_BUFFER_TOO_SMALL, -5),
        VNTP_STATUS_ROW(VNTP_ERR_UNSUPPORTED, -6), VNTP_STATUS_ROW(VNTP_ERR_BUSY, -7),
        VNTP_STATUS_ROW(VNTP_ERR_TIMEOUT, -8), VNTP_STATUS_ROW(VNTP_ERR_AGAIN, -9),
        VNTP_STATUS_ROW(VNTP_ERR_VERSION, -10), VNTP_STATUS_ROW(VNTP_ERR_IO, -11),
        VNTP_STATUS_ROW(VNTP_ERR_CLOSED, -12),
    };
#undef VNTP_STATUS_ROW
    for (auto &r : table) {
        EXPECT_EQ(r.code, r.value) << r.name;
        EXPECT_STREQ(vntp_status_name(r.code), r.name) << r.code;
    }
    // The two extremes matter to a lookup that negates the code to get an index: -INT32_MIN does
    // not fit in 32 bits.
    for (int code : {1, -13, INT32_MIN, INT32_MAX}) EXPECT_STREQ(vntp_status_name(code), "unknown status") << code;
}

TEST(VntpFrame, VersionAndAbi)
{
    EXPECT_STREQ(vntp_version(), "1.0.0");
    EXPECT_EQ(vntp_get_capabilities(), 0xFFu);
    EXPECT_EQ(vntp_check_abi(VNTP_ABI_VERSION), 0);
    // Zero is refused as an invalid parameter (-1), while a wrong but nonzero version below gives
    // the mismatch status (-10).
    EXPECT_EQ(vntp_check_abi(0), -1);
    EXPECT_STREQ(vntp_last_error_message(), "ABI 检查需要调用方传入 VNTP_ABI_VERSION（收到 0）");
    EXPECT_EQ(vntp_check_abi(0x00010001), -10);
    EXPECT_EQ(vntp_last_error_status(), -10);
    EXPECT_STREQ(vntp_last_error_message(),
                 "ABI 不一致：头=0x00010001，库=0x00010000（请用同一版本的头与二进制）");
}

TEST(VntpFrame, VersionInfoRecordSizes)
{
    // Twice the 32 bytes that version 1.0 needs, prefilled so that a write outside the record
    // shows up.
    unsigned char buf[64];
    memset(buf, 0xAB, sizeof buf);
    auto *info = reinterpret_cast<vntp_version_info_s *>(buf);
    info->struct_size = 31;
    EXPECT_EQ(vntp_get_version_info(info), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_get_version_info: struct_size=31 小于 1.0 所需 32");
    EXPECT_EQ(buf[8], 0xAB); // refused: untouched

    // A caller with a larger record is accepted: the size field stays 64, and bytes 32 to 63 keep
    // their fill.
    info->struct_size = 64;
    ASSERT_EQ(vntp_get_version_info(info), 0);
    EXPECT_EQ(info->struct_size, 64u);
    EXPECT_EQ(info->major, 1u);
    EXPECT_EQ(info->minor, 0);
    EXPECT_EQ(info->abi_version, 0x00010000u);
    EXPECT_STREQ(info->version, "1.0.0");
    for (int i = 32; i < 64; i++) EXPECT_EQ(buf[i], 0xAB) << i;

    EXPECT_EQ(vntp_get_version_info(nullptr), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_get_version_info: out 为 NULL");
}

TEST(VntpFrame, LastErrorIsPerThreadAndSticky)
{
    vntp_check_abi(0x00020000);
    std::string other;
    std::thread t([&] {
        other = vntp_last_error_message();
        // Fails with -1 on this thread only; if the state were shared, the -10 expected after the
        // join would be gone.
        vntp_check_abi(0);
    });
    t.join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(vntp_last_error_status(), -10);
    EXPECT_EQ(vntp_check_abi(VNTP_ABI_VERSION), 0);
    EXPECT_EQ(vntp_last_error_status(), -10); // success leaves the old failure
}

TEST(VntpFrame, LogCallbackRefusals)
{
    vntp_log_cfg_s cfg{};
    cfg.struct_size = 2;
    cfg.cb = capture_cb;
    EXPECT_EQ(vntp_set_log_callback(&cfg), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_set_log_callback: cfg->struct_size=2 非法（0 或 < 4）");
    // Size 0 passes the size check, so the refusal now comes from the null cb.
    cfg.struct_size = 0;
    cfg.cb = nullptr;
    EXPECT_EQ(vntp_set_log_callback(&cfg), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_set_log_callback: cb 为 NULL；清除回调请传 cfg=NULL");
    cfg.cb = capture_cb;
    cfg.level = 4;
    EXPECT_EQ(vntp_set_log_callback(&cfg), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_set_log_callback: level=4 越界（合法 0..3）");
    cfg.level = -1;
    EXPECT_EQ(vntp_set_log_callback(&cfg), -1);
}

TEST(VntpFrame, LogThresholdsAndFormat)
{
    Captured cap;
    vntp_log_cfg_s cfg{};
    cfg.struct_size = sizeof cfg;
    cfg.cb = capture_cb;
    cfg.user = &cap;
    cfg.level = 3;
    ASSERT_EQ(vntp_set_log_callback(&cfg), 0);

    std::string err;
    {
        StderrCapture sc;
        vntp_log_write(3, "src/core/vntp_session", 42, "debug %d", 1);
        vntp_log_write(0, "src/core/vntp_session", 7, "error %s", "x");
        // Level -1 is below the callback's threshold of 3 and is delivered there, yet it must not
        // appear on stderr.
        vntp_log_write(-1, "src/core/vntp_session", 8, "negative");
        std::string longmsg(700, 'a');
        vntp_log_write(1, "src/util/vntp_rate_stats", 9, "%s", longmsg.c_str());
        err = sc.text();
    }
    ASSERT_EQ(cap.lines.size(), 4u);
    EXPECT_EQ(cap.lines[0], std::make_pair(3, std::string("debug 1")));
    EXPECT_EQ(cap.lines[1], std::make_pair(0, std::string("error x")));
    EXPECT_EQ(cap.lines[2].first, -1); // signed comparison lets negative levels reach the callback
    // The callback's text is cut to 511 characters, while stderr below carries all 700.
    EXPECT_EQ(cap.lines[3].second.size(), 511u);

    EXPECT_EQ(err.find("debug 1"), std::string::npos); // stderr stays at level 2
    EXPECT_NE(err.find("[vntp/E src/core/vntp_session:7] error x\n"), std::string::npos);
    EXPECT_EQ(err.find("negative"), std::string::npos);
    EXPECT_NE(err.find("[vntp/W src/util/vntp_rate_stats:9] " + std::string(700, 'a') + "\n"), std::string::npos);

    // Threshold 0 keeps warnings away from the callback.
    cap.lines.clear();
    cfg.level = 0;
    ASSERT_EQ(vntp_set_log_callback(&cfg), 0);
    {
        StderrCapture sc;
        VNTP_LOGW("warn");
        VNTP_LOGE("err");
    }
    ASSERT_EQ(cap.lines.size(), 1u);
    EXPECT_EQ(cap.lines[0].second, "err");

    // A null cfg removes the callback; cap is a local, so this must happen before the test
    // returns.
    ASSERT_EQ(vntp_set_log_callback(nullptr), 0);
    {
        StderrCapture sc;
        VNTP_LOGE("after removal");
    }
    EXPECT_EQ(cap.lines.size(), 1u);
}

TEST(VntpFrame, CfgSpan)
{
    // A size of 0 takes the second argument instead, and larger sizes are capped at 312. Sizes too
    // small to count give 0, as 3 does here and as the substituted 2 does in the last row.
    EXPECT_EQ(vntp_cfg_span(0, 312, 312), 312u);
    EXPECT_EQ(vntp_cfg_span(3, 312, 312), 0u);
    EXPECT_EQ(vntp_cfg_span(200, 312, 312), 200u);
    EXPECT_EQ(vntp_cfg_span(1000, 312, 312), 312u);
    EXPECT_EQ(vntp_cfg_span(0, 2, 312), 0u);
}
