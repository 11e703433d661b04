#pragma once

// The UVC controller of the flashing path: one camera with the vendor extension unit,
// its standard controls and raw transfers on the extension unit.

#include "UvcControlRows.h"
#include "UvcControllerCore.h"

#define VN_UVC_DECLARE_NAME(group, ending, ...) extern const char* const UVC##group##ending;
VN_UVC_STANDARD_ROWS(VN_UVC_DECLARE_NAME)
VN_UVC_EXTENSION_ROWS(VN_UVC_DECLARE_NAME)
#undef VN_UVC_DECLARE_NAME

class UVCController;

class UVCControl final : public UvcControlBase {
public:
    // Reads GET_LEN first; the current value, or none when that fails.
    std::optional<UVCValue> currentValueLength();
    bool readIntoCurrentLength();

private:
    friend class UVCController;
    using UvcControlBase::UvcControlBase;
};

class UVCController final : public UvcControllerBase {
public:
    // The 48 rows.
    static const UvcControlTable& controlTable();

    // Every camera with the extension unit; empty when none.
    static std::vector<std::shared_ptr<UVCController>> uvcControllers();
    static std::shared_ptr<UVCController> uvcControllerWithService(const vn::os::uvc::UvcCameraIdentity& service);
    static std::shared_ptr<UVCController> uvcControllerWithLocationId(uint32_t locationId);
    static std::shared_ptr<UVCController> uvcControllerWithVendorId(uint16_t vendorId, uint16_t productId);

    const std::string& serialNumber() const { return identity_.serialNumber; }
    uint64_t registryEntryId() const { return identity_.sessionId; }
    const std::optional<std::vector<uint8_t>>& extensionUnitSourceIDAvailable() const
    {
        return info_.extensionSourceIds;
    }
    const std::optional<std::vector<uint8_t>>& extensionUnitControlsAvailable() const
    {
        return info_.extensionControls;
    }

    // The camera is still on the bus (the walk has its session id) and reachable.
    bool isConnected() const;
    std::shared_ptr<UVCControl> controlWithName(const std::string& name);
    bool getLength(UVCValue& value, size_t index);

    // One raw transfer on the extension unit: SET_CUR, GET_CUR or GET_LEN (length 2)
    // of an extension command; an IOKit status.
    IOReturn transferExtensionControl(const std::string& name, uint8_t request, uint8_t* data, uint16_t length);

private:
    UVCController(vn::os::uvc::UvcCameraIdentity identity, std::shared_ptr<vn::os::uvc::UvcCameraLink> link,
                  UvcVideoControlInfo info);
    std::unique_ptr<UvcControlBase> makeControl(size_t index, std::shared_ptr<const UVCType> type,
                                                uint64_t capabilities) override;
};
