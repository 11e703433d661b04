// The public interface as a host sees it: only vntp/vntp.h and libvntp.so.
#include <gtest/gtest.h>

#include "vntp/vntp.h"

TEST(VntpShared, InterfaceThroughSharedLibrary)
{
    EXPECT_EQ(vntp_check_abi(VNTP_ABI_VERSION), VNTP_OK);
    EXPECT_STREQ(vntp_version(), "1.0.0");
    vntp_config_s cfg;
    vntp_config_default(&cfg);
    // Pins the config layout that hosts compile against; a field that changes the size fails here.
    EXPECT_EQ(cfg.struct_size, 312u);
    vntp_url_s url;
    ASSERT_EQ(vntp_url_parse("vntp://10.0.0.2:5004?ssrc=0x11110000", &url), 0);
    EXPECT_EQ(url.ssrc, 0x11110000u);
    vntp_rate_stats_s rs;
    ASSERT_EQ(vntp_rate_stats_init(&rs, 1000, 8000.0f), 0);
    // Times 10 to 1009 span 1000 ms with both ends counted, so the window holds both updates: 2000
    // * 8000 / 1000 = 16000.
    vntp_rate_stats_update(&rs, 1000, 10);
    vntp_rate_stats_update(&rs, 1000, 1009);
    EXPECT_EQ(vntp_rate_stats_rate_or_zero(&rs, 1009), 16000);
    vntp_rate_stats_destroy(&rs);
    int64_t t0 = vntp_clock_now_us();
    EXPECT_GE(vntp_clock_now_us(), t0);
}
