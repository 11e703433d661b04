/*
 * Checks the table that links a resolution's name, its pixel size and its enum number, and the
 * stream settings object built on it. The constructor looks a size up in that table, while the two
 * setResolution overloads each fill one side: the name overload sets the size, the size overload
 * sets the name. Sorting relies on the object's own comparison, size before frame rate.
 */
#include "PushPullParam.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(PushPullParamTest, NamesAndSizes)
{
    const PushPullParam hd(1920, 1080, 30, 0, 0, 0);
    EXPECT_EQ(hd.name(), QStringLiteral("1080P"));
    // A size outside the table loses its name, width and height together, while fps and the
    // bitrates are kept.
    const PushPullParam odd(1280, 960, 30, 8000, 4000, 1000);
    EXPECT_TRUE(odd.name().isEmpty());
    EXPECT_EQ(odd.width(), 0u);
    EXPECT_EQ(odd.height(), 0u);
    EXPECT_EQ(odd.fps(), 30u);
    EXPECT_EQ(odd.maxBitrate(), 8000u);
    // The size must match exactly: the 480P entry is 864 by 486, so 480 lines miss it.
    EXPECT_EQ(PushPullParam(864, 480, 30, 0, 0, 0).width(), 0u);
    EXPECT_EQ(PushPullParam(864, 486, 30, 0, 0, 0).name(), QStringLiteral("480P"));

    EXPECT_EQ(PushPullParam::resolutionTranslation(QStringLiteral("1080p")), (std::pair<int, int>(1920, 1080)));
    EXPECT_EQ(PushPullParam::resolutionTranslation(QStringLiteral("960P")), (std::pair<int, int>(1820, 960)));
    EXPECT_EQ(PushPullParam::resolutionTranslation2QSize(QStringLiteral("600P")), QSize(800, 600));
    EXPECT_EQ(PushPullParam::resolutionTranslation(static_cast<VideoResolution>(4)), (std::pair<int, int>(864, 486)));
    EXPECT_EQ(PushPullParam::resolutionTranslation(static_cast<VideoResolution>(0)), (std::pair<int, int>(3840, 2160)));
    // Number 6 has no entry and gives 0 by 0, while an unknown name below gives 1920 by 1080.
    EXPECT_EQ(PushPullParam::resolutionTranslation(static_cast<VideoResolution>(6)), (std::pair<int, int>(0, 0)));
    EXPECT_EQ(PushPullParam::fpsTranslation(static_cast<VideoFps>(25)), 30);
    EXPECT_EQ(PushPullParam::fpsTranslation(static_cast<VideoFps>(30)), 30);
    EXPECT_EQ(PushPullParam::fpsTranslation(static_cast<VideoFps>(60)), 60);
    EXPECT_TRUE(hd.is16_9Resolution());
    EXPECT_FALSE(PushPullParam(1820, 960, 30, 0, 0, 0).is16_9Resolution());
    // Here the size is 0 by 0. Comparing width * 9 with height * 16 would call that a match, so
    // zero needs its own answer.
    EXPECT_FALSE(odd.is16_9Resolution());
    EXPECT_EQ(hd.print(), QStringLiteral("name:1080P width:1920 height:1080 fps:30 maxBitrate:0 defaultBitrate:0 minBitrate:0 "));
}

TEST(PushPullParamTest, EqualityAndOrder)
{
    PushPullParam a(1920, 1080, 30, 0, 0, 0);
    PushPullParam b = a;
    EXPECT_TRUE(a == b);
    b.setName(QStringLiteral("other"));
    EXPECT_FALSE(a == b);
    QList<PushPullParam> list = {PushPullParam(1920, 1080, 30, 0, 0, 0), PushPullParam(1280, 720, 30, 0, 0, 0),
                                 PushPullParam(1920, 1080, 60, 0, 0, 0)};
    // std::sort needs a strict order, so > must be false for equal items. Height or width decides
    // first, then fps: 1080 at 60, 1080 at 30, 720.
    std::sort(list.begin(), list.end(), [](const PushPullParam& x, const PushPullParam& y) { return x > y; });
    EXPECT_EQ(list[0].fps(), 60u);
    EXPECT_EQ(list[2].height(), 720u);
    PushPullParam tall;
    EXPECT_TRUE(tall.setResolution(QStringLiteral("4K")));
    EXPECT_FALSE(tall.setResolution(QStringLiteral("nope")));
    EXPECT_TRUE(tall.name().isEmpty());  // the name-based setter keeps the name
    // Also shows that the failed call with "nope" left the 4K size in place.
    EXPECT_TRUE(tall > PushPullParam(1920, 1080, 60, 0, 0, 0));
}

TEST(PushPullParamTest, SizeSetterNamesOnly)
{
    PushPullParam p;
    EXPECT_TRUE(p.setResolution(1920u, 1080u));
    EXPECT_EQ(p.name(), QStringLiteral("1080P"));
    EXPECT_EQ(p.width(), 0u);  // the size-based setter keeps the size fields
    // An unknown size returns false and leaves the earlier name standing.
    EXPECT_FALSE(p.setResolution(854u, 480u));
    EXPECT_EQ(p.name(), QStringLiteral("1080P"));
    EXPECT_EQ(PushPullParam::resolutionTranslation(std::pair<int, int>(1024, 576)), QStringLiteral("576P"));
    EXPECT_TRUE(PushPullParam::resolutionTranslation(std::pair<int, int>(864, 480)).isEmpty());
    EXPECT_EQ(PushPullParam::resolutionTranslation2QSize(QStringLiteral("x")), QSize(1920, 1080));
}
