#pragma once

// The provider of the camera extension: creates the provider and the one device,
// answers client connect and disconnect and the provider properties.

#include "ExtensionDeviceSource.h"
#include "VcamExtension.h"

#include <memory>

class ExtensionProviderSource final : public vn::vcam::ProviderSource {
public:
    static constexpr const char* kDeviceName = "VANTREL STUDIO Virtual Camera";
    static constexpr const char* kManufacturer = "VANTREL";

    // Ends the process when the provider refuses the device.
    ExtensionProviderSource(vn::vcam::SerialQueue* clientQueue, ExtensionDeviceSource::Environment environment);

    const std::shared_ptr<vn::vcam::Provider>& provider() const { return provider_; }
    const std::shared_ptr<ExtensionDeviceSource>& deviceSource() const { return deviceSource_; }

    vn::vcam::Error connect(const vn::vcam::ClientRef& client) override;
    void disconnect(const vn::vcam::ClientRef& client) override;
    vn::vcam::PropertyNames availableProperties() override;
    vn::vcam::PropertyStates providerProperties(const vn::vcam::PropertyNames& names) override;
    vn::vcam::Error setProviderProperties(const vn::vcam::PropertyValues& values) override;

private:
    std::shared_ptr<vn::vcam::Provider> provider_;
    std::shared_ptr<ExtensionDeviceSource> deviceSource_;
};
