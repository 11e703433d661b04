/*
 * Drives the camera registry with hand-moved time while sockets and Qt events run for real.
 * SetUp() puts the registry on the shared manual clock with a known link key and starts recording
 * state changes; tests then add cameras, usually pointed at a simulated one that holds the same
 * key, and step time with ticks(). The registry and the clock outlive a single test, so TearDown()
 * drops the connections and empties the registry for the next one.
 */
#pragma once

#include "NetDeviceHelper.h"
#include "NetDeviceManager.h"
#include "NetLinkSettings.h"
#include "VnClock.h"
#include "VnDevSim.h"
#include "VnNetDevice.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace vn::test {

// One manual clock for the whole test program: the registry's supply timer lives on it.
inline vn::ManualClock& netClock()
{
    // A static inside an inline function is one object across all source files that include this
    // header, so every test moves the same time.
    static vn::ManualClock clock(1'000'000);
    return clock;
}

inline QByteArray testLinkKey()
{
    // Exactly 16 bytes: simConfig() copies as many bytes as the simulator's key holds, so a
    // shorter text would be read past its end.
    return QByteArrayLiteral("test-key-0123456");
}

// A registry on the manual clock with the test key, the state pairs it reports, and
// helpers to register cameras and move time in supply ticks.
class NetLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetDeviceHelper::setClock(netClock());
        ASSERT_TRUE(NetLinkSettings::setLinkKey(testLinkKey()));
        mgr_ = NetDeviceManager::instance();
        mgr_->initialize(0);
        // ctx_ ties the connection to the fixture's lifetime: Qt removes it when ctx_ is
        // destroyed, so the long-lived registry cannot call into a finished test.
        QObject::connect(mgr_, &NetDeviceManager::connStaChgSig, &ctx_,
                         [this](QString, quint32 index, int from, int to) {
                             pairs_.append({index, {from, to}});
                         });
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // Connections are dropped while the registry still lists the devices, and the events this
        // causes are run before the next test starts.
        for (const auto& d : mgr_->getNetDevices())
            d->dropConnection();
        mgr_->clearNetDevice();
        QCoreApplication::processEvents();
    }

    static vn::sim::DevSimConfig simConfig()
    {
        vn::sim::DevSimConfig c;
        // Port 0 lets the system choose a free port; tests ask the simulator for the real one.
        c.controlPort = 0;
        c.discoveryPort = 0;
        const QByteArray k = testLinkKey();
        std::memcpy(c.key.data(), k.constData(), c.key.size());
        return c;
    }

    std::shared_ptr<VnNetDevice> addCamera(const char* id, quint16 port, const char* name = "Cam")
    {
        lib_vlink_device_discovery_probe_resp_info_s r{};
        // The record starts zeroed and each copy leaves out the last byte, so an overlong text is
        // cut and still ends in a zero.
        std::strncpy(r.src_ip, "127.0.0.1", sizeof r.src_ip - 1);
        std::strncpy(r.device_id, id, sizeof r.device_id - 1);
        std::strncpy(r.device_name, name, sizeof r.device_name - 1);
        std::strncpy(r.device_model, "VN-SIM", sizeof r.device_model - 1);
        auto d = NetDeviceHelper::getNetDeviceFromResInfo(&r);
        mgr_->onNetDeviceArrived(0, d);
        // The port is set after registration and must be in place before the test calls
        // connectManually().
        d->setPort(port);
        return d;
    }

    // n supply ticks of 100 ms, events processed after each.
    void ticks(int n)
    {
        // Time moves one tick at a time, so ticks(20) gives the state machine twenty chances to
        // act rather than one jump of 2000 ms.
        for (int i = 0; i < n; ++i) {
            netClock().advance(100);
            QCoreApplication::processEvents();
        }
    }

    QList<std::pair<int, int>> pairsOf(quint32 index) const
    {
        // The registry reports changes for all its cameras in one signal, so the list is filtered
        // by index, keeping the order of arrival.
        QList<std::pair<int, int>> out;
        for (const auto& p : pairs_)
            if (p.first == index)
                out << p.second;
        return out;
    }

    bool waitState(const std::shared_ptr<VnNetDevice>& d, int state, int timeoutMs = 5000)
    {
        return waitUntil([&] { return d->getState() == state; }, timeoutMs);
    }

    NetDeviceManager* mgr_ = nullptr;
    QObject ctx_;
    QList<std::pair<quint32, std::pair<int, int>>> pairs_;
};

}  // namespace vn::test
