// The manager's reply router: every message the manager announces reaches the consumers
// of its head decoded, on each consumer's own thread, in the order the messages came and
// the consumers subscribed; a consumer that goes away is dropped.
#include "ManagerRig.h"
#include "VnHidCmdHelper.h"
#include "VnTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using rig::kCamPid;
using rig::kVid;

namespace {

// One handler call, copied out of the report together with the thread it ran on, so that a test
// can check it after the router's report is gone.
struct Delivery {
    QString consumer;
    QByteArray data;
    size_t length = 0;
    VnHidReply reply;
    QThread* thread = nullptr;
};

// Handlers append from the main thread and from a worker while the test reads, so each access
// takes mutex_, and the readers return copies.
class Log {
public:
    // The handler keeps a bare pointer to this Log. The tests declare the consumers after the Log,
    // so the consumers are destroyed first.
    VnHidReplyRouter::Handler handler(const QString& consumer)
    {
        return [this, consumer](const VnHidReport& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            deliveries_.push_back({consumer, r.data, r.length, r.reply, QThread::currentThread()});
        };
    }
    std::vector<Delivery> of(const QString& consumer) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Delivery> out;
        for (const Delivery& d : deliveries_)
            if (d.consumer == consumer)
                out.push_back(d);
        return out;
    }
    QStringList order() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        QStringList out;
        // An entry is the consumer and the first four data bytes in hex: 09 21 05 07 received by
        // "first" becomes "first:09210507".
        for (const Delivery& d : deliveries_)
            out << d.consumer + ":" + QString::fromLatin1(d.data.left(4).toHex());
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Delivery> deliveries_;
};

void sendFromThread(rig::Rig& r, const std::vector<char>& data)
{
    // Joining at once keeps the captured references valid and ends one announcement before the
    // next starts, which fixes the message order. The announcing thread is never a consumer's
    // thread.
    std::thread([&] { r.manager().onHidDataRecv(kVid, kCamPid, "CAM", data.data(), data.size()); }).join();
}

const std::vector<char> kCamera = {0x09, 0x21, 0x05, 0x07, 0x00, 0x02, 0x00, 0x00, char(0xAB), char(0xCD)};
const std::vector<char> kWifi = {0x09, 0x06, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
// Differs from kWifi only in the second byte, 0x26 instead of 0x06. The consumer that filters on
// the wi-fi command must not receive it.
const std::vector<char> kWifiOtherDevice = {0x09, 0x26, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};

}  // namespace

TEST(HidReplyRouter, HandsDecodedMessagesToTheirConsumersInOrder)
{
    rig::Rig r;
    Log log;
    QObject first, second;
    QThread worker;
    QObject onWorker;
    // The move comes before subscribe, and wifi.thread is later compared with this worker to show
    // that delivery follows the consumer's thread.
    onWorker.moveToThread(&worker);
    worker.start();
    VnHidReplyRouter& router = r.manager().hidReplyRouter();
    router.subscribe(&first, log.handler("first"));
    router.subscribe(&onWorker, {VnHidCmdHelper::CMD_GET_WIFI_LIST}, log.handler("wifi"));
    router.subscribe(&second, log.handler("second"));
    EXPECT_EQ(router.consumerCount(), 3);

    sendFromThread(r, kCamera);
    sendFromThread(r, kWifi);
    sendFromThread(r, kWifiOtherDevice);
    // "second" subscribed last on the main thread, so its third entry means "first" has its three
    // as well. The worker needs a condition of its own.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.of("second").size() == 3 && log.of("wifi").size() == 1; }));
    // The raw signal still carries every message.
    EXPECT_EQ(r.recorder().count("hidData"), 3);

    // The wi-fi consumer runs on the worker: only the order of the deliveries on one thread is
    // fixed, so its entries are taken out before the main thread's order is compared.
    QStringList mainOrder;
    for (const QString& e : log.order())
        if (!e.startsWith("wifi:"))
            mainOrder << e;
    EXPECT_EQ(mainOrder, (QStringList{"first:09210507", "second:09210507", "first:09060100", "second:09060100",
                                      "first:09260100", "second:09260100"}));

    const Delivery camera = log.of("first").front();
    EXPECT_EQ(camera.thread, QThread::currentThread());
    EXPECT_EQ(camera.data, QByteArray(kCamera.data(), qsizetype(kCamera.size())));
    EXPECT_EQ(camera.length, kCamera.size());
    EXPECT_EQ(camera.reply.generation, VnHidGeneration::V2);
    // The second byte 0x21 enters the key as 0x01, so 09 21 05 07 gives 0x09010507. The two bytes
    // AB CD are the payload.
    EXPECT_EQ(camera.reply.key(), 0x09010507u);
    EXPECT_EQ(camera.reply.payloadSize(), 2u);

    const Delivery wifi = log.of("wifi").front();
    EXPECT_EQ(wifi.thread, &worker);
    EXPECT_EQ(wifi.data, QByteArray(kWifi.data(), qsizetype(kWifi.size())));
    EXPECT_TRUE(wifi.reply.is(VnHidCmdHelper::CMD_GET_WIFI_LIST));

    // The worker has to finish before its QThread is destroyed, because Qt aborts when a running
    // thread object is destroyed.
    worker.quit();
    worker.wait();
}

TEST(HidReplyRouter, DropsAConsumerThatGoesAway)
{
    rig::Rig r;
    Log log;
    VnHidReplyRouter& router = r.manager().hidReplyRouter();
    QObject stays;
    router.subscribe(&stays, log.handler("stays"));
    {
        QObject leaves;
        router.subscribe(&leaves, log.handler("leaves"));
        EXPECT_EQ(router.consumerCount(), 2);
        sendFromThread(r, kCamera);
        ASSERT_TRUE(vn::test::waitUntil([&] { return log.of("leaves").size() == 1; }));
    }
    // Nothing unsubscribes explicitly: the destruction of the QObject at the end of the block is
    // enough to bring the count from 2 to 1.
    EXPECT_EQ(router.consumerCount(), 1);
    sendFromThread(r, kWifi);
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.of("stays").size() == 2; }));
    EXPECT_EQ(log.of("leaves").size(), 1u);
}
