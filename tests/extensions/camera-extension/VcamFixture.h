/*
 * Runs the extension's provider against a clock that moves only when a test says so, which makes
 * timing repeatable. A test may store defaults, then calls start() to build and publish the
 * provider; dev() and connect() need that done first. advance() then moves time and runs the
 * queued work, while log lines collect through the sink set in SetUp for the search helpers to
 * read.
 */
#pragma once

// A camera extension in the test process: private home, manual clock, driven timer and
// main queues, the in-process host, and the extension's log lines.

#include "ExtensionProviderSource.h"
#include "VcamGroupDefaults.h"
#include "VcamHost.h"
#include "VirtualCameraLogger.h"
#include "VnTestSupport.h"

#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#ifndef VN_VCAM_PLACEHOLDER
#error "VN_VCAM_PLACEHOLDER must name the placeholder PNG"
#endif

class VcamFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualCameraLogger::setSystemLogSink([this](int, const QString& category, const QString& message) {
            QMutexLocker lock(&mutex_);
            lines_ << ("[" + category + "] " + message);
        });
    }
    void TearDown() override
    {
        // Clients go before the provider, and the sink is removed last, so lines flushed here can
        // still be recorded. The sink holds this and must not outlive the fixture.
        connections_.clear();
        provider_.reset();
        VirtualCameraLogger::flush();
        VirtualCameraLogger::setSystemLogSink(nullptr);
    }

    // Without withSwitch the switch key is not written at all, rather than set to 0. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void writeDefaults(int64_t w, int64_t h, bool withSwitch = true)
    {
        auto d = vn::vcam::GroupDefaults::open();
        ASSERT_TRUE(d);
        d->setInteger("ResolutionNextWidth", w);
        d->setInteger("ResolutionNextHeight", h);
        if (withSwitch)
            d->setInteger("ResolutionNextSwitch", 1);
        ASSERT_TRUE(d->synchronize());
    }
    bool defaultsHave(const std::string& key) { return vn::vcam::GroupDefaults::open()->hasKey(key); }

    // Builds the provider, the device and its streams, and publishes them.
    void start(QString placeholder = QStringLiteral(VN_VCAM_PLACEHOLDER))
    {
        ExtensionDeviceSource::Environment env;
        env.clock = &clock_;
        env.timerQueue = &timerQueue_;
        env.mainQueue = &mainQueue_;
        env.placeholderPath = placeholder;
        provider_ = std::make_unique<ExtensionProviderSource>(nullptr, env);
        host_ = vn::vcam::InProcessHost::create();
        ASSERT_TRUE(host_->publish(provider_->provider()).ok());
        // Runs timer work already due without moving the clock; work on mainQueue_ waits for
        // advance().
        timerQueue_.runDue();
    }
    ExtensionDeviceSource& dev() { return *provider_->deviceSource(); }

    std::shared_ptr<vn::vcam::Connection> connect(bool sinkToken = false)
    {
        // Braces evaluate left to right, so the first client gets 1 and 1001, the second 2 and
        // 1002.
        auto c = host_->connect({++nextClient_, 1000 + int(nextClient_), 1000, sinkToken});
        connections_.push_back(c);
        return c;
    }

    // Moves the clock on by `ns` in frame-tick steps, running the queues at each.
    void advance(uint64_t ns)
    {
        const uint64_t step = ExtensionDeviceSource::kFrameTickNs;
        while (ns > 0) {
            // The last step may be shorter: with a tick of 10, advancing 25 gives steps of 10, 10
            // and 5, with the queues run three times. The main queue runs second, so work the
            // timer queue hands it can run in the same step.
            const uint64_t d = std::min(ns, step);
            clock_.advanceNs(d);
            ns -= d;
            timerQueue_.runDue();
            mainQueue_.runDue();
        }
    }

    QStringList lines()
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    int count(const QString& needle)
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.contains(needle) ? 1 : 0;
        return n;
    }
    // Gives the position of the first match, or -1; comparing two positions tells which line was
    // logged first, as long as clearLines() did not come between.
    int indexOf(const QString& needle)
    {
        const QStringList l = lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(needle))
                return i;
        return -1;
    }
    void clearLines()
    {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }

    // Declared first, so the private home is in place before the other members are built and is
    // restored after they are gone.
    vn::test::PrivateHome home_;
    vn::vcam::ManualClock clock_;
    // The queues refer to clock_ and the provider gets pointers to all three, so the order of
    // these members matters.
    vn::vcam::SerialQueue timerQueue_{"timerQueue", vn::vcam::SerialQueue::Mode::Driven, clock_};
    vn::vcam::SerialQueue mainQueue_{"main", vn::vcam::SerialQueue::Mode::Driven, clock_};
    std::unique_ptr<ExtensionProviderSource> provider_;
    std::shared_ptr<vn::vcam::InProcessHost> host_;
    std::vector<std::shared_ptr<vn::vcam::Connection>> connections_;
    uint64_t nextClient_ = 0;
    QMutex mutex_;
    QStringList lines_;
};

inline const char* kSrc = ExtensionDeviceSource::kSourceStreamID;
inline const char* kSink = ExtensionDeviceSource::kSinkStreamID;
inline const char* kDev = ExtensionDeviceSource::kDeviceID;
