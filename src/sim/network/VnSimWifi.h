/*
 * Answers Wi-Fi queries with the network last given to setActive(), or with none before that,
 * under a mutex so that a test can change it while another thread asks.
 */
#pragma once

#include "VnNetworkPlatform.h"

#include <mutex>

namespace vn::os::network {

// A scripted Wi-Fi connection; counts the queries.
class SimWifiBackend final : public WifiBackend {
public:
    void setActive(std::optional<WifiNetwork> network)
    {
        std::lock_guard l(mutex_);
        network_ = std::move(network);
    }
    int queries() const
    {
        std::lock_guard l(mutex_);
        return queries_;
    }
    std::optional<WifiNetwork> activeWifi() override
    {
        std::lock_guard l(mutex_);
        // Counted even when there is no network to return.
        ++queries_;
        return network_;
    }

private:
    // Mutable so that the const queries() can lock it.
    mutable std::mutex mutex_;
    std::optional<WifiNetwork> network_;
    int queries_ = 0;
};

}  // namespace vn::os::network
