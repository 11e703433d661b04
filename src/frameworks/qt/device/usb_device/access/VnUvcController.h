#pragma once

// The standard-controls UVC controller through which the camera controls reach every
// camera: the camera-terminal and processing-unit rows only, for any USB device with a
// VideoControl interface.

#include "UvcControlRows.h"
#include "UvcControllerCore.h"

#define VN_UVC_DECLARE_NAME(group, ending, ...) extern const char* const VnUvc##group##ending;
VN_UVC_STANDARD_ROWS(VN_UVC_DECLARE_NAME)
#undef VN_UVC_DECLARE_NAME

class VnUvcController;

class VnUvcControl final : public UvcControlBase {
private:
    friend class VnUvcController;
    using UvcControlBase::UvcControlBase;
};

class VnUvcController final : public UvcControllerBase {
public:
    // The 39 rows.
    static const UvcControlTable& controlTable();

    static std::vector<std::shared_ptr<VnUvcController>> uvcControllers();
    static std::shared_ptr<VnUvcController> uvcControllerWithService(const vn::os::uvc::UvcCameraIdentity& service);
    static std::shared_ptr<VnUvcController> uvcControllerWithLocationId(uint32_t locationId);
    static std::shared_ptr<VnUvcController> uvcControllerWithVendorId(uint16_t vendorId, uint16_t productId);

    std::shared_ptr<VnUvcControl> controlWithName(const std::string& name);
    const std::optional<std::vector<uint8_t>>& terminalControlsAvailable() const { return info_.terminalControls; }
    const std::optional<std::vector<uint8_t>>& processingUnitControlsAvailable() const
    {
        return info_.processingUnitControls;
    }

private:
    VnUvcController(vn::os::uvc::UvcCameraIdentity identity, std::shared_ptr<vn::os::uvc::UvcCameraLink> link,
                    UvcVideoControlInfo info);
    std::unique_ptr<UvcControlBase> makeControl(size_t index, std::shared_ptr<const UVCType> type,
                                                uint64_t capabilities) override;
};
