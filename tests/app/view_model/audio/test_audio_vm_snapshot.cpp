// getMicVolume and getMicDelay from a reader thread while the GUI thread adds, changes
// and removes rows: every answer is one the rows held or the defaults.
#include "AudioVMTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(AudioVMSnapshot, ReaderThreadWhileRowsComeAndGo)
{
    AudioVMHarness h;
    auto vm = h.make();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            for (quint32 index = 1; index <= 4; ++index) {
                const int v = vm->getMicVolume(index);
                const double d = vm->getMicDelay(index);
                // Rows only ever hold 100 or 10 * index, and delay 0 or index / 10.
                if ((v != 100 && v != int(10 * index)) || (d != 0.0 && d != index / 10.0))
                    ++bad;
            }
            ++reads;
        }
    });
    for (int round = 0; round < 300; ++round) {
        h.devices.clear();
        for (quint32 index = 1; index <= 4; ++index) {
            if ((round + index) % 3 != 0)
                h.devices.append(AudioVMHarness::camera(QString("cam-%1").arg(index), index, "Cam"));
        }
        vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
        for (AudioInputItem* row : vm->inputDeviceList()) {
            row->setDelay(row->micIndex() / 10.0);
            vm->on_InputValudChanged(row->micIndex(), int(10 * row->micIndex()));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // At least some reads overlapped the changes.
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(vm->getMicVolume(99), 100);
    EXPECT_EQ(vm->getMicDelay(99), 0.0);
}
