#include "NetworkManage.h"
#include "VnClock.h"
#include "VnGlobalSignalSlot.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(NetworkManage, PollsEveryFiveSecondsAndTakesHubAnswers)
{
    vn::ManualClock clock;
    int queries = 0;
    NetworkManage net(NetworkManage::Options{clock.clock(), [&] { ++queries; }});
    EXPECT_TRUE(net.isComputerWifiEncrypt());
    EXPECT_FALSE(net.isComputerUseWifi());
    clock.advance(4999);
    EXPECT_EQ(queries, 0);
    clock.advance(1);
    EXPECT_EQ(queries, 1);
    clock.advance(5000);
    EXPECT_EQ(queries, 2);

    QSignalSpy name(&net, &NetworkManage::hostWifiNameChanged);
    QSignalSpy use(&net, &NetworkManage::isComputerUseWifiChanged);
    QSignalSpy enc(&net, &NetworkManage::isComputerWifiEncryptChanged);
    emit VnGlobalSignalSlot::instance()->wifiNameReady("office");
    emit VnGlobalSignalSlot::instance()->wifiNameReady("office");
    EXPECT_EQ(net.hostWifiName(), "office");
    EXPECT_EQ(name.count(), 1);
    EXPECT_TRUE(net.isComputerUseWifi());
    EXPECT_EQ(use.count(), 1);
    emit VnGlobalSignalSlot::instance()->wifiEncryptReady(false);
    EXPECT_FALSE(net.isComputerWifiEncrypt());
    EXPECT_EQ(enc.count(), 1);
    emit VnGlobalSignalSlot::instance()->wifiNameReady("");
    EXPECT_FALSE(net.isComputerUseWifi());
    EXPECT_EQ(use.count(), 2);
}
