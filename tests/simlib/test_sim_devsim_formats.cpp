// vn-devsim's --push-formats text: sizes, rates and optional bitrates, and the refusals.
#include "VnDevSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vn::sim::parsePushFormats;

TEST(DevSimPushFormats, ReadsEachEntry)
{
    std::vector<lib_vlink_rist_supported_video_param_s> f;
    std::string error;
    ASSERT_TRUE(parsePushFormats("2560x1440@30,1920x1080@60:9000:6000:2000", &f, &error)) << error;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].width, 2560);
    EXPECT_EQ(f[0].height, 1440);
    EXPECT_EQ(f[0].fps, 30);
    // An entry without bitrates gets a default, 4500 for this size and rate.
    EXPECT_EQ(f[0].default_bitrate, 4500);
    EXPECT_EQ(f[0].is_supported, 1);
    EXPECT_EQ(f[1].fps, 60);
    // The three numbers after the rate are read as maximum, default and minimum.
    EXPECT_EQ(f[1].max_bitrate, 9000);
    EXPECT_EQ(f[1].default_bitrate, 6000);
    EXPECT_EQ(f[1].min_bitrate, 2000);
}

TEST(DevSimPushFormats, RefusesBadText)
{
    // Thirty-one valid entries joined by commas, one more than the parser accepts.
    std::string thirtyOne;
    for (int i = 0; i < 31; ++i)
        thirtyOne += (i ? "," : "") + std::string("1280x720@30");
    for (const std::string& text :
         {std::string(""), std::string("1920x1080"), std::string("1920x1080@30x"), std::string("1920x1080@30,"),
          std::string("1920x1080@30:1:2"), std::string("0x1080@30"), std::string("1920x1080@-30"), thirtyOne}) {
        // Starts with one element, so that a refused text which cleared or extended the output
        // would show in the size.
        std::vector<lib_vlink_rist_supported_video_param_s> f(1);
        std::string error;
        EXPECT_FALSE(parsePushFormats(text, &f, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(f.size(), 1u) << "output left alone for " << text;
    }
    std::vector<lib_vlink_rist_supported_video_param_s> f;
    std::string error;
    // Cutting behind the first comma drops one entry. The remaining 30 are accepted, so the
    // refusal above was about the count.
    EXPECT_TRUE(parsePushFormats(thirtyOne.substr(thirtyOne.find(',') + 1), &f, &error)) << error;
    EXPECT_EQ(f.size(), 30u);
}
