/*
 * These tests feed display modes into VnScreenInfo through a replaceable source and check the
 * refresh rate it picks, the text it builds and the changes it logs. The source reads a shared
 * list, g_modes, at call time, so editing the list changes what the next lookup or poll sees.
 * Tests that install the source finish by setting an empty one, because it would otherwise stay in
 * place for later tests.
 */
#include "VnScreenInfo.h"
#include "VnTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {
using Mode = VnScreenInfo::DisplayMode;

QList<Mode> g_modes;
void useModes(QList<Mode> m)
{
    g_modes = std::move(m);
    VnScreenInfo::setDisplayModeSource([] { return g_modes; });
}
QRectF boundsOfPrimary(double dx = 0)
{
    // The bounds come from the live screen, so a match does not depend on the resolution of the
    // machine running the test.
    QRectF r = QGuiApplication::primaryScreen()->geometry();
    r.translate(dx, 0);
    return r;
}
}  // namespace

TEST(VnScreenInfo, Texts)
{
    EXPECT_EQ(VnScreenInfo::refreshText(60), "60.00Hz");
    EXPECT_EQ(VnScreenInfo::refreshText(59.94), "59.94Hz");
    EXPECT_EQ(VnScreenInfo::refreshText(143.999), "144.00Hz");
    EXPECT_EQ(VnScreenInfo::refreshText(0), "n/a");
    EXPECT_EQ(VnScreenInfo::refreshText(-1), "n/a");
    EXPECT_EQ(VnScreenInfo::screenName(nullptr), "-");
    EXPECT_DOUBLE_EQ(VnScreenInfo::refreshRateOf(nullptr), 0);
}

TEST(VnScreenInfo, DisplayModeMatchingAndFallback)
{
    QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_TRUE(s);
    const double windowing = s->refreshRate();
    useModes({{boundsOfPrimary(1.0), true, 75.0}});
    EXPECT_DOUBLE_EQ(VnScreenInfo::refreshRateOf(s), 75.0);  // within 1.0
    useModes({{boundsOfPrimary(1.5), true, 75.0}});
    EXPECT_DOUBLE_EQ(VnScreenInfo::refreshRateOf(s), windowing);
    useModes({{boundsOfPrimary(), false, 0}, {boundsOfPrimary(), true, 50.0}});
    EXPECT_DOUBLE_EQ(VnScreenInfo::refreshRateOf(s), 50.0);  // a match without a mode is skipped
    // A rate of 0 still settles the search: the 50.0 entry is not tried and the rate reported by
    // Qt is used.
    useModes({{boundsOfPrimary(), true, 0}, {boundsOfPrimary(), true, 50.0}});
    EXPECT_DOUBLE_EQ(VnScreenInfo::refreshRateOf(s), windowing);  // first match with a mode decides
    VnScreenInfo::setDisplayModeSource({});
}

TEST(VnScreenInfo, StartPollAndDescribe)
{
    QScreen* s = QGuiApplication::primaryScreen();
    useModes({{boundsOfPrimary(), true, 60.0}});
    vn::test::LogCapture log;
    VnScreenInfo::start();
    // The second call must add neither a startup line nor another timer; both counts below stay at
    // 1.
    VnScreenInfo::start();
    // Needs exactly one connected screen.
    EXPECT_EQ(log.count("[Display] startup count=1 "), 1);
    const QRect g = s->geometry();
    const QString desc = QStringLiteral("%1[%2x%3 60.00Hz dpr=%4]")
                             .arg(VnScreenInfo::screenName(s))
                             .arg(g.width())
                             .arg(g.height())
                             .arg(s->devicePixelRatio(), 0, 'f', 2);
    EXPECT_TRUE(log.contains("[Display] startup count=1 " + desc)) << log.messages().join('\n').toStdString();
    EXPECT_EQ(qApp->findChildren<QTimer*>().size(), 1);
    EXPECT_EQ(qApp->findChildren<QTimer*>().at(0)->interval(), 5000);

    log.clear();
    VnScreenInfo::poll();
    EXPECT_EQ(log.count("[Display]"), 0);
    g_modes[0].refreshHz = 59.94;
    VnScreenInfo::poll();
    EXPECT_EQ(log.count("[Display] refresh changed count=1 "), 1);
    EXPECT_TRUE(log.contains("59.94Hz"));
    VnScreenInfo::poll();
    EXPECT_EQ(log.count("[Display]"), 1);
    // Doubles near 59.94 lie about 7e-15 apart, so this is a different value, yet too close to be
    // logged as a change.
    g_modes[0].refreshHz = 59.94 + 1e-13;  // within the fuzzy equality
    VnScreenInfo::poll();
    EXPECT_EQ(log.count("[Display]"), 1);
    EXPECT_DOUBLE_EQ(VnScreenInfo::rememberedRates().value(s), 59.94);

    // With no window, the primary screen is described.
    EXPECT_EQ(VnScreenInfo::describe(nullptr), VnScreenInfo::screenName(s) + "@59.94Hz");
    QWindow w;
    EXPECT_EQ(VnScreenInfo::describe(&w), VnScreenInfo::screenName(s) + "@59.94Hz");
    VnScreenInfo::setDisplayModeSource({});
}
